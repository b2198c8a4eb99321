/*
 * Table-driven checks of two lookups: virtual_key_code turns a Qt key plus a keypad flag into a
 * numeric code, or into no value, and virtual_key_name turns such a code back into a display name,
 * empty when there is none. Each _data function fills rows that QTest feeds one at a time into its
 * test function through QFETCH, so a new case is one more newRow line.
 */
#include "virtual_key.h"

#include <QTest>

class TestVirtualKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codes_data();
    void codes();
    void names_data();
    void names();
};

// Shifted symbols share their unshifted key's code: Key_Exclam gives 49, the code of the 1 key,
// and Key_Colon gives 186 like Key_Semicolon. Function keys run in a row from F1 at 112 to F24 at
// 135 and stop there, so F25 has no code.
void TestVirtualKey::codes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("expected"); // -1: no code
    QTest::newRow("A") << int(Qt::Key_A) << false << 65;
    QTest::newRow("Q") << int(Qt::Key_Q) << false << 81;
    QTest::newRow("Z") << int(Qt::Key_Z) << false << 90;
    QTest::newRow("0") << int(Qt::Key_0) << false << 48;
    QTest::newRow("9") << int(Qt::Key_9) << false << 57;
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << false << 49;
    QTest::newRow("F1") << int(Qt::Key_F1) << false << 112;
    QTest::newRow("F9") << int(Qt::Key_F9) << false << 120;
    QTest::newRow("F12") << int(Qt::Key_F12) << false << 123;
    QTest::newRow("F24") << int(Qt::Key_F24) << false << 135;
    QTest::newRow("left") << int(Qt::Key_Left) << false << 37;
    QTest::newRow("up") << int(Qt::Key_Up) << false << 38;
    QTest::newRow("right") << int(Qt::Key_Right) << false << 39;
    QTest::newRow("down") << int(Qt::Key_Down) << false << 40;
    QTest::newRow("home") << int(Qt::Key_Home) << false << 36;
    QTest::newRow("end") << int(Qt::Key_End) << false << 35;
    QTest::newRow("insert") << int(Qt::Key_Insert) << false << 45;
    QTest::newRow("delete") << int(Qt::Key_Delete) << false << 46;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << false << 33;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << false << 34;
    QTest::newRow("space") << int(Qt::Key_Space) << false << 32;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << 27;
    QTest::newRow("pause") << int(Qt::Key_Pause) << false << 19;
    QTest::newRow("print screen") << int(Qt::Key_Print) << false << 44;
    QTest::newRow("control alone") << int(Qt::Key_Control) << false << 17;
    QTest::newRow("semicolon") << int(Qt::Key_Semicolon) << false << 186;
    QTest::newRow("colon, same key shifted") << int(Qt::Key_Colon) << false << 186;
    QTest::newRow("main plus key") << int(Qt::Key_Plus) << false << 187;
    QTest::newRow("main minus") << int(Qt::Key_Minus) << false << 189;
    // With the keypad flag set, the same Qt key gets another code: digits move to 96 plus the
    // digit, so keypad 7 is 103. Home with the flag stays 36, as without it.
    QTest::newRow("keypad 0") << int(Qt::Key_0) << true << 96;
    QTest::newRow("keypad 7") << int(Qt::Key_7) << true << 103;
    QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << true << 106;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << true << 107;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << true << 109;
    QTest::newRow("keypad decimal") << int(Qt::Key_Period) << true << 110;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << true << 111;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true << 13;
    QTest::newRow("keypad home, num lock off") << int(Qt::Key_Home) << true << 36;
    QTest::newRow("keypad 5, num lock off") << int(Qt::Key_Clear) << true << 12;
    // Unknown keys, accented letters and media keys all yield an empty optional, which the test
    // turns into -1.
    QTest::newRow("unknown") << int(Qt::Key_unknown) << false << -1;
    QTest::newRow("accented letter") << int(Qt::Key_Eacute) << false << -1;
    QTest::newRow("F25") << int(Qt::Key_F25) << false << -1;
    QTest::newRow("brightness") << int(Qt::Key_MonBrightnessUp) << false << -1;
}

void TestVirtualKey::codes() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, expected);
    QCOMPARE(virtual_key_code(Qt::Key(key), keypad).value_or(-1), expected);
}

// The name comes from the numeric code alone. For example, 101 reads as Num 5, which is 96 plus 5.
// Code 186 reads as ";" because the code cannot tell whether Shift was held. Zero, an unused code
// such as 7 and negative input all give an empty string rather than failing.
void TestVirtualKey::names_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("F9") << 120 << "F9";
    QTest::newRow("F24") << 135 << "F24";
    QTest::newRow("letter") << 81 << "Q";
    QTest::newRow("digit") << 48 << "0";
    QTest::newRow("keypad digit") << 101 << "Num 5";
    QTest::newRow("keypad plus") << 107 << "Num +";
    QTest::newRow("space") << 32 << "Space";
    QTest::newRow("home") << 36 << "Home";
    QTest::newRow("semicolon, not colon") << 186 << ";";
    QTest::newRow("tab, not back tab") << 9 << "Tab";
    QTest::newRow("no key") << 7 << "";
    QTest::newRow("negative") << -5 << "";
}

void TestVirtualKey::names() {
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(virtual_key_name(code), name);
}

// Key names come from the platform: the test runs as a GUI application.
QTEST_MAIN(TestVirtualKey)
#include "test_virtual_key.moc"
