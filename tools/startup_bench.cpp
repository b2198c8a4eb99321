// Start-up figures: writes N paper files of about 2 KB of formatted text,
// starts the program on them and prints the time until every paper is shown
// (a later start returns only once the program has loaded them all and runs
// its event loop) and the program's resident memory then.
//
//   startup-bench [N...]        default: 100 500
// The program runs on the platform of QT_QPA_PLATFORM (offscreen when unset);
// under xvfb-run set QT_QPA_PLATFORM=xcb.

#include "date_time.h"
#include "paper_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

// About 2 KB of text in a few formats, as a real note might hold.
void fill_note(QTextDocument& body, int n) {
    QTextCursor cursor(&body);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 30, 30));
    red.setFontItalic(true);
    for (int line = 0; line < 24; ++line) {
        cursor.insertText(QStringLiteral("Note %1, line %2: ").arg(n).arg(line), bold);
        cursor.insertText(QStringLiteral("things to do today, "), plain);
        cursor.insertText(QStringLiteral("会議の準備"), red);
        cursor.insertText(QStringLiteral(" and more.\n"), plain);
    }
}

void write_papers(const QString& folder, int count) {
    for (int n = 0; n < count; ++n) {
        PaperRecord record;
        record.created = 46003.25 + n / 86400.0;
        record.left = 20 + (n * 37) % 900;
        record.top = 20 + (n * 53) % 600;
        record.width = 200;
        record.height = 150;
        QTextDocument body;
        fill_note(body, n);
        save_paper_file(paper_id_of_day_count(record.created), paper_file_bytes(record, body, {}),
                        folder + "/data", folder);
    }
}

// The platform the program runs on; the benchmark itself always runs offscreen.
QString program_platform;

QProcess* start(const QString& folder, const QStringList& arguments) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLOMATIC_HOME", folder);
    env.insert("QT_QPA_PLATFORM", program_platform);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QUILLOMATIC_BINARY, arguments);
    process->waitForStarted();
    return process;
}

long resident_kb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void measure(int count) {
    QTemporaryDir folder;
    write_papers(folder.path(), count);

    QElapsedTimer timer;
    timer.start();
    QProcess* instance = start(folder.path(), {});
    // The later start can only connect once the instance holds its lock and
    // listens; it keeps trying until then and returns after the papers are up.
    QThread::msleep(50);
    QProcess* later = start(folder.path(), {QStringLiteral("ready?")});
    later->waitForFinished(120'000);
    const qint64 elapsed = timer.elapsed();
    const long rss = resident_kb(instance->processId());

    ::kill(static_cast<pid_t>(instance->processId()), SIGTERM);
    instance->waitForFinished(60'000);
    std::printf("%4d papers: shown after %6lld ms, resident memory %6.1f MB\n", count,
                static_cast<long long>(elapsed), rss / 1024.0);
    delete later;
    delete instance;
}

} // namespace

int main(int argc, char* argv[]) {
    program_platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QList<int> counts;
    for (const QString& arg : app.arguments().mid(1))
        counts.append(arg.toInt());
    if (counts.isEmpty())
        counts = {100, 500};
    std::printf("platform: %s\n", qPrintable(program_platform));
    for (int count : counts)
        measure(count);
    return 0;
}
