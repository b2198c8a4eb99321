#include "profile_file.h"

#include "whole_file.h"

#include "numbers.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A UTF-8 editor may put a byte-order mark before the first line.
QByteArrayView without_bom(QByteArrayView line) {
    return line.startsWith("\xEF\xBB\xBF") ? line.sliced(3) : line;
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<QByteArrayView> section_name(QByteArrayView line) {
    line = without_bom(line).trimmed();
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

struct KeyLine {
    QByteArrayView key;
    QByteArrayView value;
};

std::optional<KeyLine> key_line(QByteArrayView line) {
    line = without_bom(line);
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0 || line.trimmed().startsWith(';'))
        return std::nullopt;
    return KeyLine{line.first(equals).trimmed(), line.sliced(equals + 1).trimmed()};
}

bool same_name(QByteArrayView a, const QString& b) {
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Line index range [first, end) of the keys of a section; first == -1 when the
// section does not exist.
std::pair<qsizetype, qsizetype> section_range(const ProfileLines& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = section_name(lines[i]);
        if (!name || !same_name(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !section_name(lines[end]))
            ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

// A value must stay on its own line, or it would add lines of its own.
QString single_line(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// The "\r" of a line that ends in CR LF, so a changed line keeps its ending.
QByteArray carriage_return_of(const QByteArray& line) {
    return line.endsWith('\r') ? QByteArray("\r") : QByteArray();
}

QString cut_value(const QString& value) {
    return value.first(qMin(value.size(), ProfileFile::max_value_length));
}

} // namespace

ProfileIndex::ProfileIndex(const ProfileLines& lines) {
    std::optional<QString> current; // the section being read, once; none before the first
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = section_name(lines[i])) {
            const QString folded = QString::fromUtf8(*name).toCaseFolded();
            // Only a section's first occurrence counts.
            current = sections_.contains(folded) ? std::nullopt : std::optional(folded);
            if (current)
                sections_.insert(*current, {i, i});
            continue;
        }
        if (!current)
            continue;
        if (const auto entry = key_line(lines[i])) {
            Section& section = sections_[*current];
            section.last_key = i;
            keys_.insert(key_of(*current, QString::fromUtf8(entry->key)), i);
        }
    }
}

QString ProfileIndex::key_of(const QString& folded_section, const QString& key) {
    return folded_section + u'\n' + key.toCaseFolded();
}

std::optional<qsizetype> ProfileIndex::line_of_key(const QString& section,
                                                   const QString& key) const {
    const auto found = keys_.constFind(key_of(section.toCaseFolded(), key));
    return found == keys_.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<std::pair<qsizetype, qsizetype>>
ProfileIndex::section_lines(const QString& section, const ProfileLines& lines) const {
    const auto found = sections_.constFind(section.toCaseFolded());
    if (found == sections_.constEnd())
        return std::nullopt;
    qsizetype end = found->header + 1;
    while (end < lines.size() && !section_name(lines[end]))
        ++end;
    return std::pair(found->header + 1, end);
}

std::optional<qsizetype> ProfileIndex::last_key_line(const QString& section) const {
    const auto found = sections_.constFind(section.toCaseFolded());
    return found == sections_.constEnd() ? std::nullopt : std::optional(found->last_key);
}

ProfileLines profile_lines(const QByteArray& content) {
    ProfileLines lines = content.split('\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray profile_content(const ProfileLines& lines) {
    return lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n';
}

std::optional<QByteArray> profile_lookup(const ProfileLines& lines, const ProfileIndex& index,
                                         const QString& section, const QString& key) {
    const auto line = index.line_of_key(section, key);
    if (!line)
        return std::nullopt;
    return key_line(lines[*line])->value.toByteArray();
}

std::optional<QByteArray> profile_lookup(const ProfileLines& lines, const QString& section,
                                         const QString& key) {
    return profile_lookup(lines, ProfileIndex(lines), section, key);
}

void profile_assign(ProfileLines& lines, const QString& section, const QString& key,
                    const QString& value) {
    const QString text = single_line(value);
    // New lines end like the file's first line.
    const QByteArray line_end = carriage_return_of(lines.value(0));
    const QByteArray line = key.toUtf8() + '=' + text.toUtf8() + line_end;
    const auto [first, end] = section_range(lines, section);
    if (first < 0) {
        lines.append('[' + section.toUtf8() + ']' + line_end);
        lines.append(line);
        return;
    }
    qsizetype last_key = first - 1;
    for (qsizetype i = first; i < end; ++i) {
        const auto entry = key_line(lines[i]);
        if (!entry)
            continue;
        if (same_name(entry->key, key)) {
            // An unchanged value keeps the bytes it is stored as, even when
            // they are not UTF-8 and read as replacement characters.
            if (QString::fromUtf8(entry->value) != text)
                lines[i] =
                    entry->key.toByteArray() + '=' + text.toUtf8() + carriage_return_of(lines[i]);
            return;
        }
        last_key = i;
    }
    lines.insert(last_key + 1, line);
}

namespace {

// Keys the file lacks, gathered per section in the order they come.
struct AddedKeys {
    QString section;
    QList<QByteArray> lines;
    QHash<QString, qsizetype> places; // folded key to its place in lines

    void add(const QString& key, const QByteArray& line) {
        const QString folded = key.toCaseFolded();
        // A key given again keeps the spelling it was added with.
        if (const auto same = places.constFind(folded); same != places.constEnd()) {
            QByteArray& added = lines[*same];
            added = added.left(added.indexOf('=')) + line.mid(line.indexOf('='));
            return;
        }
        places.insert(folded, lines.size());
        lines.append(line);
    }
};

AddedKeys& group_of(QList<AddedKeys>& groups, const QString& section) {
    const QString folded = section.toCaseFolded();
    for (AddedKeys& group : groups) {
        if (group.section.toCaseFolded() == folded)
            return group;
    }
    groups.append({section, {}, {}});
    return groups.last();
}

} // namespace

void profile_assign_all(ProfileLines& lines, const QList<ProfileFile::Entry>& entries) {
    const ProfileIndex index(lines);
    const QByteArray line_end = carriage_return_of(lines.value(0));
    QList<AddedKeys> to_sections;  // keys of sections the file has
    QList<AddedKeys> new_sections; // sections the file lacks
    for (const ProfileFile::Entry& entry : entries) {
        const QString text = single_line(entry.value);
        if (const auto at = index.line_of_key(entry.section, entry.key)) {
            const auto old = key_line(lines[*at]);
            // An unchanged value keeps the bytes it is stored as, even when
            // they are not UTF-8 and read as replacement characters.
            if (QString::fromUtf8(old->value) != text)
                lines[*at] =
                    old->key.toByteArray() + '=' + text.toUtf8() + carriage_return_of(lines[*at]);
            continue;
        }
        const QByteArray line = entry.key.toUtf8() + '=' + text.toUtf8() + line_end;
        group_of(index.last_key_line(entry.section) ? to_sections : new_sections, entry.section)
            .add(entry.key, line);
    }
    // After each section's last key, from the bottom of the file up, so the
    // places found before any insertion stay right.
    std::sort(to_sections.begin(), to_sections.end(), [&](const AddedKeys& a, const AddedKeys& b) {
        return *index.last_key_line(a.section) > *index.last_key_line(b.section);
    });
    for (const AddedKeys& group : to_sections) {
        const qsizetype after = *index.last_key_line(group.section) + 1;
        for (auto line = group.lines.crbegin(); line != group.lines.crend(); ++line)
            lines.insert(after, *line);
    }
    for (const AddedKeys& group : new_sections) {
        lines.append('[' + group.section.toUtf8() + ']' + line_end);
        lines += group.lines;
    }
}

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

namespace {

// The lines of the file; none for a missing file, nothing for a file that
// exists but cannot be read, or is no regular file (reading a FIFO would
// wait for ever). Of an oversized file, the lines of its first
// max_file_bytes.
std::optional<ProfileLines> read_lines(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return ProfileLines();
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.read(ProfileFile::max_file_bytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (info.size() > ProfileFile::max_file_bytes)
        content.truncate(content.lastIndexOf('\n') + 1);
    return profile_lines(content);
}

} // namespace

std::optional<QString> ProfileSnapshot::text(const QString& section, const QString& key) const {
    const auto value = profile_lookup(lines_, index_, section, key);
    if (!value)
        return std::nullopt;
    return cut_value(QString::fromUtf8(*value));
}

QString ProfileSnapshot::read_string(const QString& section, const QString& key,
                                     const QString& fallback) const {
    return text(section, key).value_or(fallback);
}

QByteArray ProfileSnapshot::read_bytes(const QString& section, const QString& key) const {
    const QByteArray value = profile_lookup(lines_, index_, section, key).value_or(QByteArray());
    return value.first(qMin(value.size(), ProfileFile::max_value_length));
}

int ProfileSnapshot::read_int(const QString& section, const QString& key, int fallback) const {
    const auto value = text(section, key);
    return value ? ::read_int(*value, fallback) : fallback;
}

bool ProfileSnapshot::read_bool(const QString& section, const QString& key, bool fallback) const {
    return read_int(section, key, fallback ? 1 : 0) != 0;
}

QList<std::pair<QString, QString>> ProfileSnapshot::read_section(const QString& section) const {
    QList<std::pair<QString, QString>> entries;
    const auto [first, end] = index_.section_lines(section, lines_).value_or(std::pair(0, 0));
    for (qsizetype i = first; i < end; ++i) {
        if (const auto entry = key_line(lines_[i]))
            entries.append(
                {QString::fromUtf8(entry->key), cut_value(QString::fromUtf8(entry->value))});
    }
    return entries;
}

ProfileSnapshot ProfileFile::snapshot() const {
    return ProfileSnapshot(read_lines(path_).value_or(ProfileLines()));
}

QString ProfileFile::read_string(const QString& section, const QString& key,
                                 const QString& fallback) const {
    return snapshot().read_string(section, key, fallback);
}

int ProfileFile::read_int(const QString& section, const QString& key, int fallback) const {
    return snapshot().read_int(section, key, fallback);
}

bool ProfileFile::read_bool(const QString& section, const QString& key, bool fallback) const {
    return snapshot().read_bool(section, key, fallback);
}

bool ProfileFile::oversized() const {
    return QFileInfo(path_).size() > max_file_bytes;
}

QString ProfileFile::write(const QList<Entry>& entries) const {
    // Writing over a file that could not be read, or only in part, would
    // drop every line the program does not write itself.
    if (oversized())
        return QStringLiteral("Cannot write \"%1\": it is larger than %2 MiB; it was left as it is")
            .arg(path_)
            .arg(max_file_bytes / (1024 * 1024));
    auto lines = read_lines(path_);
    if (!lines)
        return QStringLiteral("Cannot read \"%1\"; it was left as it is").arg(path_);
    profile_assign_all(*lines, entries);

    return write_whole_file(path_, profile_content(*lines));
}

QString ProfileFile::write_string(const QString& section, const QString& key,
                                  const QString& value) const {
    return write({{section, key, value}});
}
