#include "profile_file.h"

#include "numbers.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The section name of a "[name]" line, or nothing for other lines.
std::optional<QStringView> section_name(QStringView line) {
    line = line.trimmed();
    if (line.size() < 2 || line.front() != u'[')
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> key_line(QStringView line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0 || line.trimmed().startsWith(u';'))
        return std::nullopt;
    return KeyLine{line.first(equals).trimmed(), line.sliced(equals + 1).trimmed()};
}

bool same_name(QStringView a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line index range [first, end) of the keys of a section; first == -1 when the
// section does not exist.
std::pair<qsizetype, qsizetype> section_range(const QStringList& lines, const QString& section) {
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

} // namespace

QStringList profile_lines(const QByteArray& content) {
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> profile_lookup(const QStringList& lines, const QString& section,
                                      const QString& key) {
    const auto [first, end] = section_range(lines, section);
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
        const auto entry = key_line(lines[i]);
        if (entry && same_name(entry->key, key))
            return entry->value.first(qMin(entry->value.size(), ProfileFile::max_value_length))
                .toString();
    }
    return std::nullopt;
}

void profile_assign(QStringList& lines, const QString& section, const QString& key,
                    const QString& value) {
    const QString line = key + u'=' + single_line(value);
    const auto [first, end] = section_range(lines, section);
    if (first < 0) {
        lines.append(u'[' + section + u']');
        lines.append(line);
        return;
    }
    qsizetype last_key = first - 1;
    for (qsizetype i = first; i < end; ++i) {
        const auto entry = key_line(lines[i]);
        if (!entry)
            continue;
        if (same_name(entry->key, key)) {
            lines[i] = entry->key.toString() + u'=' + single_line(value);
            return;
        }
        last_key = i;
    }
    lines.insert(last_key + 1, line);
}

bool write_all(QIODevice& device, const QByteArray& content) {
    return device.write(content) == content.size();
}

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

namespace {

QStringList read_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return profile_lines(file.readAll());
}

} // namespace

QString ProfileSnapshot::read_string(const QString& section, const QString& key,
                                     const QString& fallback) const {
    return profile_lookup(lines_, section, key).value_or(fallback);
}

int ProfileSnapshot::read_int(const QString& section, const QString& key, int fallback) const {
    const auto value = profile_lookup(lines_, section, key);
    return value ? ::read_int(*value, fallback) : fallback;
}

bool ProfileSnapshot::read_bool(const QString& section, const QString& key, bool fallback) const {
    return read_int(section, key, fallback ? 1 : 0) != 0;
}

ProfileSnapshot ProfileFile::snapshot() const {
    return ProfileSnapshot(read_lines(path_));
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
    QStringList lines = read_lines(path_);
    for (const Entry& entry : entries)
        profile_assign(lines, entry.section, entry.key, entry.value);

    // Unbuffered, so that a full disk shows in the byte count of the write
    // itself: a buffered write reports success and the commit would then put
    // an empty file in place of the old one. Without a commit the old file
    // stays as it was.
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        write_all(file, (lines.join(u'\n') + u'\n').toUtf8()) && file.commit())
        return {};
    // A write cut short by a full disk sets no error of its own.
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("only part of it could be written")
                               : file.errorString();
    return QStringLiteral("Cannot write \"%1\": %2").arg(path_, reason);
}

QString ProfileFile::write_string(const QString& section, const QString& key,
                                  const QString& value) const {
    return write({{section, key, value}});
}
