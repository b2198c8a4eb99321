/*
 * Checks the pure rules behind the list of papers: the order papers are loaded in, how the z-order
 * list is updated when a paper is activated or files are gone, how a new paper gets an unused
 * creation moment, and how a long list of failures is shortened for display. main fixes the time
 * zone before any test runs, so the id rows can cross a daylight-saving gap.
 */
#include "date_time.h"
#include "registry_rules.h"

#include <QTest>

class TestRegistryRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_order_data();
    void load_order();
    void activation_moves_to_front();
    void prune();
    void unique_creation_moment_data();
    void unique_creation_moment();
    void failure_summary_data();
    void failure_summary();
};

void TestRegistryRules::load_order_data() {
    QTest::addColumn<QStringList>("zorder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("order");
    // Ids in zorder come first, in zorder order, but only those with a file; the other files
    // follow by descending name, so files 1, 2, 3, 4 with zorder 2 give 2, 4, 3, 1.
    QTest::newRow("zorder ids with files first, then newest name first")
        << QStringList{"A", "B", "C"} << QStringList{"B", "C", "D"} << QStringList{"B", "C", "D"};
    QTest::newRow("files outside zorder by descending name")
        << QStringList{"2"} << QStringList{"1", "2", "3", "4"} << QStringList{"2", "4", "3", "1"};
    QTest::newRow("no zorder") << QStringList{} << QStringList{"1", "2"} << QStringList{"2", "1"};
    QTest::newRow("no files") << QStringList{"A"} << QStringList{} << QStringList{};
    // A repeated zorder id still loads its paper only once.
    QTest::newRow("duplicate id in zorder kept once")
        << QStringList{"B", "B"} << QStringList{"B"} << QStringList{"B"};
}

void TestRegistryRules::load_order() {
    QFETCH(QStringList, zorder);
    QFETCH(QStringList, files);
    QFETCH(QStringList, order);
    QCOMPARE(paper_load_order(zorder, files), order);
}

void TestRegistryRules::activation_moves_to_front() {
    QStringList zorder{"A", "B", "C"};
    move_to_front(zorder, "C");
    QCOMPARE(zorder, (QStringList{"C", "A", "B"}));
    // An id not yet in the list is inserted at the front.
    move_to_front(zorder, "D");
    QCOMPARE(zorder, (QStringList{"D", "C", "A", "B"}));
    // Moving the id that is already in front changes nothing and adds no duplicate.
    move_to_front(zorder, "D");
    QCOMPARE(zorder, (QStringList{"D", "C", "A", "B"}));
}

void TestRegistryRules::prune() {
    // Only zorder ids that still have files remain, in zorder order; X has a file but no zorder
    // entry, so it is not added.
    QCOMPARE(prune_zorder({"A", "B", "C", "D"}, {"D", "B", "X"}), (QStringList{"B", "D"}));
    QCOMPARE(prune_zorder({"A"}, {}), QStringList{});
}

void TestRegistryRules::unique_creation_moment_data() {
    QTest::addColumn<double>("created");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("id");
    const double noon = to_day_count(QDateTime(QDate(2025, 12, 12), QTime(12, 0)));
    // Day counts are in days, so one millisecond is this fraction of a day.
    const double ms = 1.0 / ms_per_day;
    QTest::newRow("free") << noon << QStringList{"20251212120000001"} << "20251212120000000";
    // A taken moment is moved forward one millisecond at a time until its id is free.
    QTest::newRow("taken: next millisecond")
        << noon << QStringList{"20251212120000000"} << "20251212120000001";
    QTest::newRow("several taken")
        << noon << QStringList{"20251212120000000", "20251212120000001", "20251212120000002"}
        << "20251212120000003";
    // One millisecond before noon is taken, so the next millisecond carries over into the next
    // second, minute and hour.
    QTest::newRow("across a second")
        << noon - ms << QStringList{"20251212115959999"} << "20251212120000000";
    // A whole day count plus one, less a millisecond, is the last millisecond of a day; the step
    // past it rolls the date over.
    QTest::newRow("across midnight")
        << 46003 + 1 - ms << QStringList{"20251212235959999"} << "20251213000000000";
    // 2024-03-31 02:30 does not exist in Berlin: clocks jump from 02:00 to 03:00.
    QTest::newRow("in a daylight-saving gap")
        << 45382 + 2.5 / 24 << QStringList{"20240331023000000"} << "20240331023000001";
}

void TestRegistryRules::unique_creation_moment() {
    QFETCH(double, created);
    QFETCH(QStringList, taken);
    QFETCH(QString, id);
    const QSet<QString> taken_ids(taken.begin(), taken.end());
    // unique_creation_moment returns a day count, and paper_id_of_day_count formats it so each row
    // can state its result as an id.
    QCOMPARE(paper_id_of_day_count(::unique_creation_moment(created, taken_ids)), id);
}

void TestRegistryRules::failure_summary_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one") << 1 << "f0";
    QTest::newRow("five") << 5 << "f0\nf1\nf2\nf3\nf4";
    // More than five failures show the first five and a count of the rest, here 7 - 5 = 2.
    QTest::newRow("seven") << 7 << "f0\nf1\nf2\nf3\nf4\n... and 2 more";
}

void TestRegistryRules::failure_summary() {
    QFETCH(int, count);
    QFETCH(QString, summary);
    QStringList failures;
    for (int i = 0; i < count; ++i)
        failures.append(QStringLiteral("f%1").arg(i));
    QCOMPARE(::failure_summary(failures), summary);
}

int main(int argc, char* argv[]) {
    // Paper ids must not depend on daylight saving: run in a zone that has it.
    qputenv("TZ", "Europe/Berlin");
    // The zone is set before qExec, so every date conversion in every test sees the same zone.
    TestRegistryRules test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_registry_rules.moc"
