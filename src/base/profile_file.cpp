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

ProfileLines profile_lines(const QByteArray& content) {
    ProfileLines lines = content.split('\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray profile_content(const ProfileLines& lines) {
    return lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n';
}

std::optional<QByteArray> profile_lookup(const ProfileLines& lines, const QString& section,
                                         const QString& key) {
    const auto [first, end] = section_range(lines, section);
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
        const auto entry = key_line(lines[i]);
        if (entry && same_name(entry->key, key))
            return entry->value.toByteArray();
    }
    return std::nullopt;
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

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

namespace {

// The lines of the file; none for a missing file, nothing for a file that
// exists but cannot be read.
std::optional<ProfileLines> read_lines(const QString& path) {
    if (!QFileInfo::exists(path))
        return ProfileLines();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return profile_lines(content);
}

} // namespace

std::optional<QString> ProfileSnapshot::text(const QString& section, const QString& key) const {
    const auto value = profile_lookup(lines_, section, key);
    if (!value)
        return std::nullopt;
    return cut_value(QString::fromUtf8(*value));
}

QString ProfileSnapshot::read_string(const QString& section, const QString& key,
                                     const QString& fallback) const {
    return text(section, key).value_or(fallback);
}

QByteArray ProfileSnapshot::read_bytes(const QString& section, const QString& key) const {
    const QByteArray value = profile_lookup(lines_, section, key).value_or(QByteArray());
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
    const auto [first, end] = section_range(lines_, section);
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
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

QString ProfileFile::write(const QList<Entry>& entries) const {
    // Writing over a file that could not be read would drop every line the
    // program does not write itself.
    auto lines = read_lines(path_);
    if (!lines)
        return QStringLiteral("Cannot read \"%1\"; it was left as it is").arg(path_);
    for (const Entry& entry : entries)
        profile_assign(*lines, entry.section, entry.key, entry.value);

    return write_whole_file(path_, profile_content(*lines));
}

QString ProfileFile::write_string(const QString& section, const QString& key,
                                  const QString& value) const {
    return write({{section, key, value}});
}
