/*
 * Table-driven checks of the paper search helpers: search_folded lowers case and strips accents,
 * search_words turns a query into its folded distinct words, matches_all tells whether folded text
 * holds every word, and narrows tells whether a later query can only keep or shrink the matches of
 * an earlier one. The matches test folds the text and splits the query itself, so matches_all is
 * only given text and words already in the form the other helpers produce. Nothing here needs an
 * application object.
 */
#include "paper_search.h"

#include <QTest>

class TestPaperSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folded_data();
    void folded();
    void words_data();
    void words();
    void matches_data();
    void matches();
    void narrows_data();
    void narrows();
};

void TestPaperSearch::folded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("plain ASCII") << "Call ANNA at 3"
                                 << "call anna at 3";
    QTest::newRow("accents of Latin letters") << "Café Crème, ÉTÉ, Ångström, naïve"
                                              << "cafe creme, ete, angstrom, naive";
    // Greek accents and the Cyrillic breve are removed like Latin accents, so Й folds to и and the
    // accented Greek vowels lose their marks.
    QTest::newRow("Greek and Cyrillic accents") << "Άθήνα Йогурт"
                                                << "αθηνα иогурт";
    QTest::newRow("full-width letters and ligatures") << "ＡＢＣ ﬁle"
                                                      << "abc file";
    // Kana are decomposed but the combining voiced mark U+3099 is kept, so が becomes か followed by
    // that mark and stays different from か; the matches row for かかみ depends on this.
    QTest::newRow("kana keep their voicing") << "かがみ"
                                             << "か\u304b\u3099み";
    // The half-width ｶ becomes full-width カ, and its separate half-width voiced mark becomes the
    // combining U+3099, the same form as in the row above.
    QTest::newRow("half-width kana as full-width") << "ｶﾞ"
                                                   << "カ\u3099";
    QTest::newRow("ideographs as they are") << "会議の準備"
                                            << "会議の準備";
    // The bold letters need surrogate pairs, so this row checks that a pair is folded as one
    // character; the emoji has no case or accent and passes through unchanged.
    QTest::newRow("characters beyond 16 bits") << "𝐀𝐁 Note 🙂"
                                               << "ab note 🙂";
    // A lone high surrogate has no character to fold, so it is kept as it is while the letters on
    // either side are still lowered.
    QTest::newRow("a broken surrogate kept as it is")
        << QString("A") + QChar(0xD835) + "B" << QString("a") + QChar(0xD835) + "b";
}

void TestPaperSearch::folded() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(search_folded(text), folded);
}

void TestPaperSearch::words_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("nothing typed") << "" << QStringList();
    QTest::newRow("spaces only") << "  \t " << QStringList();
    // Tabs separate words like spaces, and cafe comes out once though typed with and without an
    // accent, because duplicates are compared after folding; the list is compared in order, so
    // cafe before milk is also checked.
    QTest::newRow("folded, split, each once")
        << "  Café\tMILK cafe  " << QStringList{"cafe", "milk"};
}

void TestPaperSearch::words() {
    QFETCH(QString, query);
    QFETCH(QStringList, words);
    QCOMPARE(search_words(query), words);
}

void TestPaperSearch::matches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("match");
    QTest::newRow("any case, any accent") << "Meet at the CAFÉ"
                                          << "café" << true;
    QTest::newRow("part of a word") << "dentist appointment"
                                    << "point" << true;
    QTest::newRow("every word, any order") << "buy milk and bread"
                                           << "bread milk" << true;
    QTest::newRow("one word missing") << "buy milk"
                                      << "bread milk" << false;
    // The newline does not stop the match because each word is looked for on its own, not the
    // query as one phrase.
    QTest::newRow("across a line break: words, not phrases") << "milk\nbread"
                                                             << "milk bread" << true;
    // A query of only spaces gives no words, and an empty word list matches any text.
    QTest::newRow("nothing typed matches all") << "anything"
                                               << " " << true;
    // The folded text keeps the voiced mark after the second か, so かか is not a substring of it and
    // the query fails.
    QTest::newRow("kana voicing differs") << "かがみ"
                                          << "かかみ" << false;
}

void TestPaperSearch::matches() {
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, match);
    QCOMPARE(matches_all(search_folded(text), search_words(query)), match);
}

// Each row expects true exactly when every word of the earlier query appears inside some word of
// the later one, so any text the later query matches was already matched by the earlier one.
void TestPaperSearch::narrows_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("from nothing") << ""
                                  << "m" << true;
    QTest::newRow("a letter typed on") << "mil"
                                       << "milk" << true;
    QTest::newRow("a word added") << "milk"
                                  << "milk br" << true;
    // Going from ilk to milk narrows because every text containing milk also contains ilk; a
    // letter added in front counts the same as one added at the end.
    QTest::newRow("a letter typed in front") << "ilk"
                                             << "milk" << true;
    QTest::newRow("a letter deleted") << "milk"
                                      << "mil" << false;
    QTest::newRow("a word deleted") << "milk bread"
                                    << "milk" << false;
    QTest::newRow("another word") << "milk"
                                  << "honey" << false;
    // An empty query matches everything, so clearing the query widens the results and is not a
    // narrowing.
    QTest::newRow("everything deleted") << "milk"
                                        << "" << false;
}

void TestPaperSearch::narrows() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, narrows);
    // The scope operator is needed because the slot named narrows hides the free function of the
    // same name inside the class.
    QCOMPARE(::narrows(search_words(before), search_words(after)), narrows);
}

QTEST_APPLESS_MAIN(TestPaperSearch)
#include "test_paper_search.moc"
