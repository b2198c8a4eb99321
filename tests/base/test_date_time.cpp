/*
 * Tests the conversion between QDateTime and a day count, which is a double of days from day zero
 * whose fraction is the time of day. It also tests the texts built from the count: the 17-digit
 * paper id, pattern formatting, locale text and now_ms. Several tests chain to_day_count,
 * format_real8, parse_real and paper_id_of_day_count, because the count is stored with eight
 * decimals and the id must be recovered from that text. main sets TZ to a zone with daylight
 * saving before any test runs.
 */
#include "date_time.h"
#include "numbers.h"

#include <QTest>

class TestDateTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void day_count_data();
    void day_count();
    void paper_id_rounding_data();
    void paper_id_rounding();
    void id_survives_eight_decimals();
    void now_ms_counts_from_day_zero();
    void patterns_data();
    void patterns();
    void locale_text_data();
    void locale_text();
    void unreadable_locale_text_is_zero();
    void out_of_range_is_invalid();
    void paper_id_ignores_daylight_saving_data();
    void paper_id_ignores_daylight_saving();
};

void TestDateTime::day_count_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("days");
    // Each whole day adds 1 and each hour adds 1/24, so noon of the day after day zero is 1 +
    // 12/24 = 1.5.
    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon next day") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
    QTest::newRow("2000-01-01") << QDateTime(QDate(2000, 1, 1), QTime(6, 0)) << 36526.25;
    // Before day zero the whole part counts days back, and the time of day still moves away from
    // zero. So 06:00 on the day before is -1.25, not -1 + 0.25 = -0.75.
    QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
}

void TestDateTime::day_count() {
    QFETCH(QDateTime, moment);
    QFETCH(double, days);
    QCOMPARE(to_day_count(moment), days);
    // Both directions are checked, so from_day_count must undo the negative convention as well.
    QCOMPARE(from_day_count(days), moment);
}

void TestDateTime::paper_id_rounding_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("id");
    const double day = 46003; // 2025-12-12
    // One millisecond expressed as a fraction of a day.
    const double ms = 1.0 / ms_per_day;
    QTest::newRow("exact") << day + 0.5 << "20251212120000000";
    // The id rounds to the nearest millisecond: +0.4 ms stays at 000, while +0.6 ms in the next
    // row becomes 001.
    QTest::newRow("rounds down") << day + 0.5 + 0.4 * ms << "20251212120000000";
    QTest::newRow("rounds up") << day + 0.5 + 0.6 * ms << "20251212120000001";
    // 43199 s plus 999.6 ms is 11:59:59.9996. It must round up to 12:00:00.000, with the carry
    // going through seconds, minutes and hours, rather than printing 1000 ms.
    QTest::newRow("999.6 ms carries into next second")
        << day + (43199 * 1000 + 999.6) * ms << "20251212120000000";
    // 0.3 ms before midnight rounds up to midnight, so the date in the id moves to the next day.
    QTest::newRow("carries into next day") << day + 1 - 0.3 * ms << "20251213000000000";
}

void TestDateTime::paper_id_rounding() {
    QFETCH(double, days);
    QFETCH(QString, id);
    QCOMPARE(paper_id_of_day_count(days), id);
}

// The id is recomputed from the eight-decimal text written in the file and
// must name the same file, for every millisecond of a day.
void TestDateTime::id_survives_eight_decimals() {
    const QDateTime start(QDate(2026, 12, 12), QTime(0, 0));
    // The 997 ms step samples moments with many different millisecond values across the whole day
    // while keeping the loop short.
    for (qint64 ms = 0; ms < ms_per_day; ms += 997) {
        const QDateTime moment = start.addMSecs(ms);
        const double days = to_day_count(moment);
        // Eight decimals of a day resolve 1e-8 × 86,400,000 ms = 0.864 ms. The stored value is off
        // by at most 0.432 ms, so rounding, not truncating, recovers the exact millisecond.
        const auto read_back = parse_real(format_real8(days));
        QVERIFY(read_back);
        QCOMPARE(paper_id_of_day_count(*read_back), paper_id(moment));
    }
}

void TestDateTime::now_ms_counts_from_day_zero() {
    // One day, one second and five milliseconds after day zero gives ms_per_day + 1005.
    QCOMPARE(now_ms(QDateTime(QDate(1899, 12, 31), QTime(0, 0, 1, 5))), ms_per_day + 1005);
}

void TestDateTime::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("list date") << "yyyy/mm/dd hh:nn"
                               << "2026-03-04 05.06";
    QTest::newRow("bracketed") << "[yy.mm.dd hh:nn]"
                               << "[26.03.04 05.06]";
    QTest::newRow("dump prefix") << "yyyy.mm.dd hh:nn  :  "
                                 << "2026.03.04 05.06  .  ";
    // zzz gives the milliseconds padded to three digits, so 89 ms prints as 089.
    QTest::newRow("paper id") << "yyyymmddhhnnsszzz"
                              << "20260304050607089";
}

void TestDateTime::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // The rows show that yy/yyyy, mm, dd, hh, nn, ss and zzz are replaced. The pair {u'-', u'.'}
    // turns '/' into '-' and ':' into '.', while spaces and brackets stay as they are.
    QCOMPARE(format_date_time(pattern, moment, {u'-', u'.'}), text);
}

void TestDateTime::locale_text_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("has_time");
    const QDateTime afternoon(QDate(2026, 12, 12), QTime(15, 4, 5));
    const QDateTime midnight(QDate(2026, 12, 12), QTime(0, 0));
    QTest::newRow("en_US afternoon") << "en_US" << afternoon << true;
    // A moment at midnight is written as a date alone, so the text holds no space. A time of day
    // is added after a space.
    QTest::newRow("en_US midnight") << "en_US" << midnight << false;
    QTest::newRow("de_DE afternoon") << "de_DE" << afternoon << true;
    QTest::newRow("ja_JP afternoon") << "ja_JP" << afternoon << true;
    // Day zero reads back as 0.0, which is also the value that unreadable text gives.
    QTest::newRow("day zero") << "en_US" << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << false;
}

void TestDateTime::locale_text() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    QFETCH(bool, has_time);
    const QLocale l(locale);
    const QString text = date_time_text(moment, l);
    QCOMPARE(text.contains(u' '), has_time);
    // The locale text must read back to the exact day count, so the seconds in 15:04:05 must
    // survive the locale's format.
    QCOMPARE(read_date_time_text(text, l), to_day_count(moment));
}

void TestDateTime::unreadable_locale_text_is_zero() {
    const QString us_text =
        date_time_text(QDateTime(QDate(2026, 12, 31), QTime(15, 4, 5)), QLocale("en_US"));
    // US-ordered text with day 31 cannot be read with German conventions. Reading it yields 0.0
    // rather than some other date.
    QCOMPARE(read_date_time_text(us_text, QLocale("de_DE")), 0.0);
    QCOMPARE(read_date_time_text("not a date", QLocale("en_US")), 0.0);
}

void TestDateTime::out_of_range_is_invalid() {
    QVERIFY(!from_day_count(1e300).isValid());
    QVERIFY(!from_day_count(std::numeric_limits<double>::quiet_NaN()).isValid());
    // A count far outside the date range gives an empty id rather than a wrong one.
    QCOMPARE(paper_id_of_day_count(-1e9), QString());
}

// A paper id is the creation moment's calendar date and time of day as
// written; a local time that daylight saving skips or repeats must still name
// its paper.
void TestDateTime::paper_id_ignores_daylight_saving_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("id");
    const double day = 45382;    // 2024-03-31, clocks go forward at 02:00 in Berlin
    const double autumn = 45592; // 2024-10-27, clocks go back at 03:00
    const double ms = 1.0 / ms_per_day;
    // 02:30 does not exist in local time on this day, yet the id must still read 023000000.
    QTest::newRow("in the spring gap") << day + 2.5 / 24 << "20240331023000000";
    QTest::newRow("last millisecond of the gap") << day + 3.0 / 24 - ms << "20240331025959999";
    // 02:30 occurs twice in local time on this day, and the id must still name it as written.
    QTest::newRow("in the repeated hour") << autumn + 2.5 / 24 << "20241027023000000";
}

void TestDateTime::paper_id_ignores_daylight_saving() {
    QFETCH(double, days);
    QFETCH(QString, id);
    QCOMPARE(paper_id_of_day_count(days), id);
    // The same id must also come out after the count makes the eight-decimal round trip.
    const auto read_back = parse_real(format_real8(days));
    QVERIFY(read_back);
    QCOMPARE(paper_id_of_day_count(*read_back), id);
}

int main(int argc, char* argv[]) {
    // Daylight saving must not matter, so the tests run in a zone that has it.
    qputenv("TZ", "Europe/Berlin");
    // qExec is called from a custom main so that TZ is already set before any test reads the time.
    TestDateTime test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_date_time.moc"
