#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A settings ("INI") file of sections and key=value lines, read and written one
// key at a time like the classic profile functions: names match without regard
// to case, a value is seen up to 2047 characters, writing a key leaves every
// other line where it was, and a missing file reads as empty. Every call reads
// the file again, so edits by other programs between calls are kept.
//
// Writes never leave a half-written file: the new content goes to a temporary
// file in the same folder, which then replaces the file by a rename.

// The file's content at one moment, for reading many keys with one read of
// the file (the settings at start).
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(QStringList lines) : lines_(std::move(lines)) {}

    QString read_string(const QString& section, const QString& key,
                        const QString& fallback = {}) const;
    int read_int(const QString& section, const QString& key, int fallback) const;
    bool read_bool(const QString& section, const QString& key, bool fallback) const;

private:
    QStringList lines_;
};

class ProfileFile {
public:
    static constexpr qsizetype max_value_length = 2047;

    struct Entry {
        QString section;
        QString key;
        QString value;
        bool operator==(const Entry&) const = default;
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return path_; }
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
std::optional<QString> profile_lookup(const QStringList& lines, const QString& section,
                                      const QString& key);
void profile_assign(QStringList& lines, const QString& section, const QString& key,
                    const QString& value);
QStringList profile_lines(const QByteArray& content);

// Writes all of content to an open device; false unless every byte went in
// (a full disk takes part of it or none).
bool write_all(QIODevice& device, const QByteArray& content);
