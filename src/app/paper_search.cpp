#include "paper_search.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool is_ascii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The marks that accents of Latin, Greek and Cyrillic letters decompose into.
// Marks of other scripts stay: the voicing marks of kana, for one, make
// another word, not an accented one.
bool is_accent(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

} // namespace

QString search_folded(QStringView text) {
    // Most notes are plain ASCII, which needs no decomposition.
    if (is_ascii(text))
        return text.toString().toLower();
    QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    decomposed.removeIf([](QChar c) { return is_accent(c.unicode()); });
    return decomposed.toCaseFolded();
}

QStringList search_words(const QString& query) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words = search_folded(query).split(spaces, Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

bool matches_all(QStringView folded, const QStringList& words) {
    return std::all_of(words.begin(), words.end(),
                       [folded](const QString& word) { return folded.contains(word); });
}

bool narrows(const QStringList& before, const QStringList& after) {
    return std::all_of(before.begin(), before.end(), [&after](const QString& old) {
        return std::any_of(after.begin(), after.end(),
                           [&old](const QString& word) { return word.contains(old); });
    });
}
