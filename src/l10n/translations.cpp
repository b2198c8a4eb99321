/*
 * Reads translation files into a table that maps each designed text to the text to show.
 * read_translations chains the steps. find_translation_file prefers the program folder's file over
 * the shipped one. decode_text_file reads the bytes as UTF-8, or else with the code page that
 * ansi_code_page gives. parse splits the text into lines and keeps the first entry of each key.
 */
#include "translations.h"

#include "code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Counted in UTF-16 code units, not characters.
constexpr qsizetype longest_value = 255;

// Blank covers every code unit up to and including space, such as tab and NUL, plus any other
// control character.
bool is_blank(QChar c) {
    return c.unicode() <= u' ' || c.category() == QChar::Other_Control;
}

// Returns a view into text without copying, so an all-blank line becomes an empty view.
QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The "=" that ends the key: the first one without a backslash before it, so
// that a designed text holding "=" ("Hotkey  (0=disable)") can be a key,
// written with "\=". -1 when the line has none.
qsizetype separator(QStringView line) {
    // For "a\=b=c", the "=" at 2 follows a backslash and is skipped, and the one at 4 is returned;
    // parse then turns the key into "a=b". An "=" at 0 gives the empty key.
    for (qsizetype at = line.indexOf(u'='); at >= 0; at = line.indexOf(u'=', at + 1)) {
        if (at == 0 || line[at - 1] != u'\\')
            return at;
    }
    return -1;
}

struct LanguageCodePage {
    const char* language_code;
    int code_page;
};

constexpr LanguageCodePage code_pages[] = {
    {"JPN", 932},  {"CHS", 936},  {"KOR", 949},  {"CHT", 950},  {"ZHH", 950},
    {"PLK", 1250}, {"CSY", 1250}, {"HUN", 1250}, {"RUS", 1251}, {"UKR", 1251},
    {"ELL", 1253}, {"TRK", 1254}, {"HEB", 1255}, {"ARA", 1256}, {"THA", 874},
};

} // namespace

Translations Translations::parse(QStringView text) {
    Translations translations;
    qsizetype start = 0;
    // A "\r\n" ending leaves an empty line between the two characters, which has no "=" and is
    // skipped.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        const qsizetype equals = separator(line);
        if (equals >= 0) {
            QStringView value = line.sliced(equals + 1);
            // The cut comes before the trim: 255 characters after the "=",
            // never half a surrogate pair.
            if (value.size() > longest_value) {
                value.truncate(longest_value);
                // Truncating can leave the first half of a surrogate pair as the last code unit.
                if (value.back().isHighSurrogate())
                    value.chop(1);
            }
            const QString key = trimmed(line.first(equals))
                                    .toString()
                                    .replace(QStringLiteral("\\="), QStringLiteral("="));
            // insert would replace an earlier value, so this check keeps the first.
            if (!translations.entries_.contains(key))
                translations.entries_.insert(key, trimmed(value).toString());
        }
        // After the last line, end equals size, so start passes it and the loop ends.
        start = end + 1;
    }
    return translations;
}

std::optional<QString> Translations::find(const QString& designed) const {
    const auto found = entries_.constFind(designed);
    if (found == entries_.constEnd())
        return std::nullopt;
    return *found;
}

int ansi_code_page(const QString& language_code) {
    for (const LanguageCodePage& entry : code_pages) {
        if (language_code == QLatin1String(entry.language_code))
            return entry.code_page;
    }
    // Languages not listed get 1252.
    return 1252;
}

QString decode_text_file(const QByteArray& bytes, const QString& language_code) {
    // Being stateless, the decoder judges the whole buffer, so any invalid sequence sends the file
    // to the code-page decoder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    rtf::CodePageDecoder decoder;
    decoder.decode(ansi_code_page(language_code), bytes, text);
    return text;
}

QString translation_file_name(const QString& language_code) {
    return QStringLiteral("messages_") + language_code + QStringLiteral(".prop");
}

QString find_translation_file(const QString& language_code, const QString& program_folder,
                              const QString& shipped_folder) {
    const QString name = translation_file_name(language_code);
    for (const QString& folder : {program_folder, shipped_folder}) {
        const QString path = QDir(folder).filePath(name);
        // An empty folder is skipped because QDir of an empty path is the current directory.
        if (!folder.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

Translations read_translations(const QString& language_code, const QString& program_folder,
                               const QString& shipped_folder) {
    QFile file(find_translation_file(language_code, program_folder, shipped_folder));
    // When no file is found, or the file won't open, the result is empty translations.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return Translations::parse(decode_text_file(file.readAll(), language_code));
}
