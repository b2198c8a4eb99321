#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextCursor>

// What the program makes of paper files it did not write itself: copies that
// claim another paper's id, and files named otherwise than by their id.
class TestE2ePaperFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copied_file_keeps_both_texts();
    void file_named_otherwise_becomes_its_id();
};

namespace {

const double created = 46003.25;
const QString id = "20251212060000000";

void write_paper(const QString& path, const QString& text) {
    PaperRecord record;
    record.created = created;
    QTextDocument body;
    QTextCursor(&body).insertText(text);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(paper_file_bytes(record, body, {})) > 0);
}

// File name → text of every paper file.
QMap<QString, QString> papers_in(const ProgramRunner& runner) {
    QMap<QString, QString> papers;
    const QDir data(runner.data_folder());
    for (const QString& name : data.entryList(QDir::Files)) {
        const auto content = read_paper_file(data.filePath(name));
        papers.insert(name, content ? content->body->toPlainText() : "<not a paper>");
    }
    return papers;
}

void start_and_exit(ProgramRunner& runner) {
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.terminate_instance(), 0);
}

} // namespace

// A copy claims the id of the paper it was copied from: it gets an id of its
// own, so neither text overwrites the other, and files do not multiply from
// start to start.
void TestE2ePaperFiles::copied_file_keeps_both_texts() {
    ProgramRunner runner;
    QVERIFY(QDir().mkpath(runner.data_folder()));
    write_paper(runner.data_folder() + "/" + id, "original");
    write_paper(runner.data_folder() + "/" + id + " copy", "copy");

    start_and_exit(runner);
    const auto after_first = papers_in(runner);
    QCOMPARE(after_first.size(), 2);
    QCOMPARE(after_first.value(id), QString("original"));
    const QString copy_id =
        after_first.lastKey() == id ? after_first.firstKey() : after_first.lastKey();
    QCOMPARE(copy_id.size(), 17);
    QCOMPARE(after_first.value(copy_id), QString("copy"));

    start_and_exit(runner);
    QCOMPARE(papers_in(runner), after_first);
}

void TestE2ePaperFiles::file_named_otherwise_becomes_its_id() {
    ProgramRunner runner;
    QVERIFY(QDir().mkpath(runner.data_folder()));
    write_paper(runner.data_folder() + "/notes.rtf", "from elsewhere");

    start_and_exit(runner);
    const QMap<QString, QString> expected{{id, "from elsewhere"}};
    QCOMPARE(papers_in(runner), expected);
    start_and_exit(runner);
    QCOMPARE(papers_in(runner), expected);
}

QTEST_MAIN(TestE2ePaperFiles)
#include "test_e2e_paper_files.moc"
