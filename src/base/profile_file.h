#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A settings ("INI") file of sections and key=value lines, read and written one
// key at a time like the classic profile functions: names match without regard
// to case, a value is seen up to 2047 characters, writing a key leaves every
// other line where it was, and a missing file reads as empty. Every call reads
// the file again, so edits by other programs between calls are kept.
//
// Lines are kept as the bytes they were read as. Older files hold values in a
// system code page (Latin-1, Shift-JIS) and end their lines in CR LF; a line
// the program does not change goes back into the file byte for byte. Names are
// matched and values read as UTF-8, the encoding the program writes.
//
// Writes never leave a half-written file: the new content goes to a temporary
// file in the same folder, which then replaces the file by a rename.

// The lines of a file without their "\n"; a "\r" before it stays in the line.
using ProfileLines = QList<QByteArray>;

// Where the sections and keys of a file's lines are, found in one pass, so a
// file of any length is read and written in time growing with its length
// alone. Names are matched without regard to case; only the first section of
// a name counts, and in it the first line of a key.
class ProfileIndex {
public:
    explicit ProfileIndex(const ProfileLines& lines);

    std::optional<qsizetype> line_of_key(const QString& section, const QString& key) const;
    // The last key line of the section, or its header line when it has none;
    // nothing when the file lacks the section.
    std::optional<qsizetype> last_key_line(const QString& section) const;
    // The lines of the section's keys, [first, end).
    std::optional<std::pair<qsizetype, qsizetype>> section_lines(const QString& section,
                                                                 const ProfileLines& lines) const;

private:
    struct Section {
        qsizetype header = 0;
        qsizetype last_key = 0;
    };
    static QString key_of(const QString& folded_section, const QString& key);

    QHash<QString, Section> sections_;
    QHash<QString, qsizetype> keys_;
};

// The file's content at one moment, for reading many keys with one read of
// the file (the settings at start).
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(ProfileLines lines) : lines_(std::move(lines)), index_(lines_) {}

    QString read_string(const QString& section, const QString& key,
                        const QString& fallback = {}) const;
    // The value as stored, for values that are bytes rather than text.
    QByteArray read_bytes(const QString& section, const QString& key) const;
    int read_int(const QString& section, const QString& key, int fallback) const;
    bool read_bool(const QString& section, const QString& key, bool fallback) const;
    // Every key of a section with its value, in file order.
    QList<std::pair<QString, QString>> read_section(const QString& section) const;

private:
    std::optional<QString> text(const QString& section, const QString& key) const;

    ProfileLines lines_;
    ProfileIndex index_;
};

class ProfileFile {
public:
    static constexpr qsizetype max_value_length = 2047;
    // Far more than the program ever writes. Of a larger file only the
    // lines of its first part are read, and it is never written.
    static constexpr qint64 max_file_bytes = 16 * 1024 * 1024;

    struct Entry {
        QString section;
        QString key;
        QString value;
        bool operator==(const Entry&) const = default;
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return path_; }
    bool oversized() const;
    ProfileSnapshot snapshot() const;

    QString read_string(const QString& section, const QString& key,
                        const QString& fallback = {}) const;
    int read_int(const QString& section, const QString& key, int fallback) const;
    bool read_bool(const QString& section, const QString& key, bool fallback) const;

    // Writes the entries in order as one replacement of the file. Returns an
    // empty string on success, else a message naming the file.
    QString write(const QList<Entry>& entries) const;
    QString write_string(const QString& section, const QString& key, const QString& value) const;

private:
    QString path_;
};

// The pure part, on the file's lines, for tests and the fuzz target.
ProfileLines profile_lines(const QByteArray& content);
QByteArray profile_content(const ProfileLines& lines);
// The value's bytes without the spaces around them, whole.
std::optional<QByteArray> profile_lookup(const ProfileLines& lines, const QString& section,
                                         const QString& key);
std::optional<QByteArray> profile_lookup(const ProfileLines& lines, const ProfileIndex& index,
                                         const QString& section, const QString& key);
// Sets a key. A key that already holds the value keeps its line as it is.
void profile_assign(ProfileLines& lines, const QString& section, const QString& key,
                    const QString& value);
// Sets the keys in order, as one profile_assign after the other would, in one
// pass over the lines.
void profile_assign_all(ProfileLines& lines, const QList<ProfileFile::Entry>& entries);
