/*
 * Table-driven test for keysym_of_virtual_key: each row pairs a virtual key code with the keysym
 * it must map to, and the test slot compares the two. Rows cover letters, digits, function keys,
 * editing keys, the keypad, punctuation and media keys, then codes that must map to 0.
 */
#include "keysym_of_virtual_key.h"

#include <QTest>

class TestKeysymOfVirtualKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysym_data();
    void keysym();
};

void TestKeysymOfVirtualKey::keysym_data() {
    QTest::addColumn<int>("virtual_key");
    QTest::addColumn<uint>("keysym");
    // Letters give the unshifted keysym, the one a key carries first.
    QTest::newRow("A") << 0x41 << 0x61u;
    QTest::newRow("M") << 0x4d << 0x6du;
    QTest::newRow("Z") << 0x5a << 0x7au;
    QTest::newRow("0") << 0x30 << 0x30u;
    QTest::newRow("9") << 0x39 << 0x39u;
    // Function keys form one run: F9 is 120 (0x78), eight past F1's 0x70, and expects 0xffc6,
    // eight past 0xffbe. F13 and F24 check that the run carries on past F12.
    QTest::newRow("F1") << 0x70 << 0xffbeu;
    QTest::newRow("F9") << 120 << 0xffc6u;
    QTest::newRow("F12") << 0x7b << 0xffc9u;
    QTest::newRow("F13") << 0x7c << 0xffcau;
    QTest::newRow("F24") << 0x87 << 0xffd5u;
    QTest::newRow("left") << 0x25 << 0xff51u;
    QTest::newRow("up") << 0x26 << 0xff52u;
    QTest::newRow("right") << 0x27 << 0xff53u;
    QTest::newRow("down") << 0x28 << 0xff54u;
    QTest::newRow("space") << 0x20 << 0x20u;
    QTest::newRow("enter") << 0x0d << 0xff0du;
    QTest::newRow("escape") << 0x1b << 0xff1bu;
    QTest::newRow("tab") << 0x09 << 0xff09u;
    QTest::newRow("backspace") << 0x08 << 0xff08u;
    QTest::newRow("home") << 0x24 << 0xff50u;
    QTest::newRow("end") << 0x23 << 0xff57u;
    QTest::newRow("page up") << 0x21 << 0xff55u;
    QTest::newRow("page down") << 0x22 << 0xff56u;
    QTest::newRow("insert") << 0x2d << 0xff63u;
    QTest::newRow("delete") << 0x2e << 0xffffu;
    QTest::newRow("pause") << 0x13 << 0xff13u;
    QTest::newRow("print screen") << 0x2c << 0xff61u;
    // Keypad digits keep their offset: 0x60 plus n gives 0xffb0 plus n, so numpad 5 (0x65) gives
    // 0xffb5.
    QTest::newRow("numpad 0") << 0x60 << 0xffb0u;
    QTest::newRow("numpad 5") << 0x65 << 0xffb5u;
    QTest::newRow("numpad 9") << 0x69 << 0xffb9u;
    QTest::newRow("numpad *") << 0x6a << 0xffaau;
    QTest::newRow("numpad +") << 0x6b << 0xffabu;
    QTest::newRow("numpad -") << 0x6d << 0xffadu;
    QTest::newRow("numpad .") << 0x6e << 0xffaeu;
    QTest::newRow("numpad /") << 0x6f << 0xffafu;
    // Punctuation keys give the character the key carries unshifted, such as 0x3b for 0xba.
    QTest::newRow("OEM_1 ;") << 0xba << 0x3bu;
    QTest::newRow("OEM_PLUS =") << 0xbb << 0x3du;
    QTest::newRow("OEM_COMMA") << 0xbc << 0x2cu;
    QTest::newRow("OEM_MINUS") << 0xbd << 0x2du;
    QTest::newRow("OEM_PERIOD") << 0xbe << 0x2eu;
    QTest::newRow("OEM_2 /") << 0xbf << 0x2fu;
    QTest::newRow("OEM_3 `") << 0xc0 << 0x60u;
    QTest::newRow("OEM_4 [") << 0xdb << 0x5bu;
    QTest::newRow("OEM_5 \\") << 0xdc << 0x5cu;
    QTest::newRow("OEM_6 ]") << 0xdd << 0x5du;
    QTest::newRow("OEM_7 '") << 0xde << 0x27u;
    QTest::newRow("OEM_102 <") << 0xe2 << 0x3cu;
    QTest::newRow("volume up") << 0xaf << 0x1008ff13u;
    QTest::newRow("play/pause") << 0xb3 << 0x1008ff14u;
    // Unmapped codes give 0, including the gaps between mapped ranges (0x3a, 0x40, 0x88).
    QTest::newRow("no key") << 0 << 0u;
    QTest::newRow("unassigned 0x07") << 0x07 << 0u;
    QTest::newRow("shift alone") << 0x10 << 0u;
    QTest::newRow("between digits and letters") << 0x3a << 0u;
    QTest::newRow("before A") << 0x40 << 0u;
    QTest::newRow("after F24") << 0x88 << 0u;
    QTest::newRow("0xff") << 0xff << 0u;
    // Out-of-range input must also give 0. That includes 0x141, which shares its low byte with A,
    // so the key must not be cut down to its low byte.
    QTest::newRow("negative") << -1 << 0u;
    QTest::newRow("A plus 256") << 0x141 << 0u;
    QTest::newRow("huge") << 0x7fffffff << 0u;
}

void TestKeysymOfVirtualKey::keysym() {
    QFETCH(int, virtual_key);
    QFETCH(uint, keysym);
    // The result is converted to uint so that it matches the type of the keysym column.
    QCOMPARE(uint(keysym_of_virtual_key(virtual_key)), keysym);
}

QTEST_APPLESS_MAIN(TestKeysymOfVirtualKey)
#include "test_keysym_of_virtual_key.moc"
