/*
 * Tests the text and byte helpers: read_int and read_flag with a fallback, parse_real returning an
 * optional, percent_encode and percent_decode, and scramble_password. Input that cannot be read
 * yields the fallback, here -99, or an empty optional rather than a partial value. Encode rows are
 * also decoded back. Decode rows show that any malformed escape returns the input unchanged.
 */
#include "numbers.h"
#include "percent.h"

#include <QTest>

class TestNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_int_data();
    void read_int();
    void read_flag_data();
    void read_flag();
    void real_data();
    void real();
    void percent_encode_data();
    void percent_encode();
    void percent_decode_data();
    void percent_decode();
    void scramble_is_its_own_inverse();
};

void TestNumbers::read_int_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("hex") << "0x1F" << 31;
    QTest::newRow("hex upper X") << "0X1f" << 31;
    // Hex text may use all 32 bits and wraps into the signed range, so 0xFFFFFFFF reads as -1.
    // Decimal 2147483648 is rejected as too large.
    QTest::newRow("hex full 32 bits") << "0xFFFFFFFF" << -1;
    // A prefix with no digits fails rather than reading as 0.
    QTest::newRow("bare 0x is not hex") << "0x" << -99;
    QTest::newRow("trailing garbage") << "12abc" << -99;
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("real") << "1.5" << -99;
    QTest::newRow("too large") << "2147483648" << -99;
    // The expected value is built from a long long, because the literal 2147483648 does not fit in
    // int.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("bad hex digit") << "0x1G" << -99;
    // Only ASCII digits count.
    QTest::newRow("full-width digits") << "１２" << -99;
}

void TestNumbers::read_int() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(::read_int(text, -99), value);
}

void TestNumbers::read_flag_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("value");
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("one") << "1" << false << true;
    // Any nonzero integer is true, -1 included. Most rows pass a fallback opposite to the expected
    // value, so a wrongly returned fallback would fail the comparison.
    QTest::newRow("minus one") << "-1" << false << true;
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("junk keeps fallback") << "yes" << true << true;
}

void TestNumbers::read_flag() {
    QFETCH(QString, text);
    QFETCH(bool, fallback);
    QFETCH(bool, value);
    QCOMPARE(::read_flag(text, fallback), value);
}

void TestNumbers::real_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("day count") << "46000.50000000" << true << 46000.5;
    QTest::newRow("zero") << "0.00000000" << true << 0.0;
    QTest::newRow("negative") << "-1.25" << true << -1.25;
    // Only the dot is a decimal separator. Text with a comma is invalid, not read as 46000.
    QTest::newRow("comma is no separator") << "46000,5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    // NaN, and a number that overflows to infinity, are both rejected, so a valid result is always
    // finite.
    QTest::newRow("inf") << "1e999" << false << 0.0;
}

void TestNumbers::real() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = parse_real(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestNumbers::percent_encode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("unreserved kept") << QByteArray("aZ09-._") << QByteArray("aZ09-._");
    QTest::newRow("space") << QByteArray("a b") << QByteArray("a%20b");
    // '+' must be escaped as %2B, because percent_decode reads a bare '+' as a space.
    QTest::newRow("percent and plus") << QByteArray("%+") << QByteArray("%25%2B");
    // High bytes are escaped with uppercase hex digits.
    QTest::newRow("high byte upper hex") << QByteArray("\xE9\xff") << QByteArray("%E9%FF");
}

void TestNumbers::percent_encode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoded);
    QCOMPARE(::percent_encode(bytes), encoded);
    // Each encoded row must decode back to the original bytes.
    QCOMPARE(::percent_decode(encoded), bytes);
}

void TestNumbers::percent_decode_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("plus is space") << QByteArray("a+b") << QByteArray("a b");
    QTest::newRow("lower hex") << QByteArray("%e9") << QByteArray("\xE9");
    // A malformed escape anywhere makes decode return the whole input unchanged. The earlier %20
    // stays as text, and in the next row '+' is not turned into a space.
    QTest::newRow("ends in %4: whole input") << QByteArray("ab%20c%4") << QByteArray("ab%20c%4");
    QTest::newRow("ends in %: whole input") << QByteArray("a+b%") << QByteArray("a+b%");
    QTest::newRow("not hex: whole input") << QByteArray("%zz+x") << QByteArray("%zz+x");
}

void TestNumbers::percent_decode() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    QCOMPARE(::percent_decode(text), decoded);
}

void TestNumbers::scramble_is_its_own_inverse() {
    QByteArray all;
    // The input holds all 256 byte values once each.
    for (int c = 0; c < 256; ++c)
        all.append(static_cast<char>(c));
    const QByteArray scrambled = scramble_password(all, 318);
    // Byte c becomes (318 - c - 1) mod 256: 0 gives 61 and 'a' (97) gives 220. Applying the same
    // map twice gives c back, which the last comparison checks.
    QCOMPARE(static_cast<unsigned char>(scrambled[0]), (318 - 0 - 1) % 256);
    QCOMPARE(static_cast<unsigned char>(scrambled['a']), (318 - 'a' - 1) % 256);
    QCOMPARE(scrambled.size(), all.size());
    QCOMPARE(scramble_password(scrambled, 318), all);
}

QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
