#include "desktop_rules.h"

#include <QTest>

class TestDesktopRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_caption_data();
    void menu_caption();
    void shake();
};

void TestDesktopRules::menu_caption_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("title wins") << "Shopping"
                                << "milk\nbread"
                                << "Shopping";
    QTest::newRow("first line") << ""
                                << "milk\nbread"
                                << "milk";
    QTest::newRow("paragraph separator of the text control") << ""
                                                             << "call\u2029plumber"
                                                             << "call";
    QTest::newRow("line break inside a paragraph") << ""
                                                   << "a\u2028b"
                                                   << "a";
    QTest::newRow("one line") << ""
                              << "just this"
                              << "just this";
    QTest::newRow("empty paper") << ""
                                 << ""
                                 << "";
}

void TestDesktopRules::menu_caption() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(paper_menu_caption(title, text), caption);
}

void TestDesktopRules::shake() {
    // Step 0 and the last step sit at the top itself; the paper swings down
    // (greater y) first, with a shrinking amplitude.
    QCOMPARE(shake_top(300, 0), 300);
    QCOMPARE(shake_top(300, 50), 300);
    // sin(72°) × 46 = 43.749...; sin(-72° + 360°·k) the other way.
    QCOMPARE(shake_top(300, 5), 344);
    QCOMPARE(shake_top(300, 20), 300 + qRound(std::sin(qDegreesToRadians(288.0)) * 31));
    QCOMPARE(shake_top(0, 12), qRound(std::sin(qDegreesToRadians(172.8)) * 39));
    QVERIFY(shake_top(300, 1) > 300);
}

QTEST_APPLESS_MAIN(TestDesktopRules)
#include "test_desktop_rules.moc"
