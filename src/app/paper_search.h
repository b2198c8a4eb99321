#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Finding papers by what they say. Texts are compared in a folded form: lower
// case, accents taken off ("Café" finds "cafe" and "CAFÉ"), compatibility
// forms made plain (full-width "ＡＢＣ" is "abc"), so that a search need not
// know how a word was typed. Each paper's folded text is made once per change
// of the paper; a keystroke in the search only looks through them.

// The folded form of a text.
QString search_folded(QStringView text);

// The folded words of what the user typed, each once, in the order typed.
QStringList search_words(const QString& query);

// Whether the folded text holds every one of the words; no words match all.
bool matches_all(QStringView folded, const QStringList& words);

// Whether every text the words `after` match is also matched by `before`,
// so that a search going from one to the other need only look through what
// it found before: each word before is part of some word after. True when a
// word is typed on; false when one is deleted.
bool narrows(const QStringList& before, const QStringList& after);
