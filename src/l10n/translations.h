#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// The entries of a translation file: designed texts and what to show instead.
// A line with "=" is an entry, the key before the first "=" and the value
// after it; both are trimmed of spaces and control characters, and the value
// is cut to 255 characters. A key holding "=" writes it "\=". Keys match the designed text exactly,
// access-key markers included; the first entry of a key wins.
class Translations {
public:
    static Translations parse(QStringView text);

    // The text to show for a designed one, or nothing when the file has no
    // entry for it. An empty designed text is looked up as the empty key.
    std::optional<QString> find(const QString& designed) const;

    bool empty() const { return entries_.isEmpty(); }

private:
    QHash<QString, QString> entries_;
};

// The 8-bit code page of text made on a system of this language, for files
// that are not UTF-8.
int ansi_code_page(const QString& language_code);

// The text of a file a user wrote (a translation file, a script): UTF-8 when
// the bytes are valid UTF-8, otherwise the language's 8-bit code page, as
// files made on older systems are.
QString decode_text_file(const QByteArray& bytes, const QString& language_code);

// "messages_" + language code + ".prop".
QString translation_file_name(const QString& language_code);

// The translation file for the language: the program folder's own when it has
// one, else the one shipped with the program; empty when there is neither.
QString find_translation_file(const QString& language_code, const QString& program_folder,
                              const QString& shipped_folder);

// The translations for the language, read afresh; empty without a readable file.
Translations read_translations(const QString& language_code, const QString& program_folder,
                               const QString& shipped_folder);
