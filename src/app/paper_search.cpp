#include "paper_search.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The marks that accents of Latin, Greek and Cyrillic letters decompose into.
// Marks of other scripts stay: the voicing marks of kana, for one, make
// another word, not an accented one.
bool is_accent(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// The folded form of one character (one or two UTF-16 units). Folding works
// character by character, so each is worked out once and kept: a search text
// is made of a few hundred distinct characters at most.
const QString& folded_character(QStringView character) {
    thread_local QHash<char32_t, QString> known;
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                : character[0].unicode();
    auto found = known.find(code);
    if (found == known.end()) {
        QString decomposed = character.toString().normalized(QString::NormalizationForm_KD);
        decomposed.removeIf([](QChar c) { return is_accent(c.unicode()); });
        found = known.insert(code, decomposed.toCaseFolded());
    }
    return *found;
}

} // namespace

QString search_folded(QStringView text) {
    // Written in place: folding is done for every paper, and most characters
    // of a note are plain ASCII, folded by hand.
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out[length++] = QChar(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
            continue;
        }
        const qsizetype units =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString& character = folded_character(text.sliced(i, units));
        // A ligature may fold into more characters: room for them and for
        // the rest of the text, one for one.
        const qsizetype needed = length + character.size() + text.size() - i - units;
        if (needed > folded.size()) {
            folded.resize(needed);
            out = folded.data();
        }
        std::copy(character.begin(), character.end(), out + length);
        length += character.size();
        i += units - 1;
    }
    folded.truncate(length);
    return folded;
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
