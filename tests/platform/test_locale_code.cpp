/*
 * Table-driven test for locale_code, which turns a QLocale into a three-letter code. The rows
 * check codes for particular countries, the fallback for a language's other countries, one code
 * that differs from the ISO one, and the fallback for languages not in the table.
 */
#include "locale_code.h"

#include <QTest>

class TestLocaleCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codes_data();
    void codes();
};

void TestLocaleCode::codes_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("Japanese") << "ja_JP"
                              << "JPN";
    QTest::newRow("American English") << "en_US"
                                      << "ENU";
    QTest::newRow("British English") << "en_GB"
                                     << "ENG";
    // An English locale without an entry of its own gets the American code ENU, not ENG.
    QTest::newRow("English elsewhere") << "en_IN"
                                       << "ENU";
    QTest::newRow("German") << "de_DE"
                            << "DEU";
    QTest::newRow("Austrian German") << "de_AT"
                                     << "DEA";
    QTest::newRow("French") << "fr_FR"
                            << "FRA";
    QTest::newRow("Canadian French") << "fr_CA"
                                     << "FRC";
    QTest::newRow("Taiwanese Chinese") << "zh_TW"
                                       << "CHT";
    QTest::newRow("Romanian: not the ISO code") << "ro_RO"
                                                << "ROM";
    // A language missing from the table gets its ISO code in capitals, so hr_HR gives HRV.
    QTest::newRow("unlisted: the ISO code in capitals") << "hr_HR"
                                                        << "HRV";
}

void TestLocaleCode::codes() {
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QCOMPARE(locale_code(QLocale(locale)), code);
}

QTEST_GUILESS_MAIN(TestLocaleCode)
#include "test_locale_code.moc"
