// trash-bench: how long the trash can takes to list a data folder of 5,000
// trashed papers of about 20 KB each, read from a prefix of every file as the
// list does, against reading every file whole. Prints, never fails.

#include "date_time.h"
#include "paper_file.h"
#include "rtf.h"
#include "trash_scan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cstdio>
#include <random>

namespace {

// The loop in paper_file stops once a file reaches paper_bytes, so each file is at least 20,000
// bytes and may overshoot by up to one batch of twenty paragraphs.
constexpr int paper_count = 5'000;
constexpr qsizetype paper_bytes = 20'000;
constexpr int rounds = 3;

const QStringList words = {
    QStringLiteral("Einkauf"), QStringLiteral("Grüße"),    QStringLiteral("déjà"),
    QStringLiteral("12:30"),   QStringLiteral("電話する"), QStringLiteral("メモ"),
    QStringLiteral("call"),    QStringLiteral("Tuesday"),  QStringLiteral("milk"),
};

// A paper's text in paragraphs of a few words, some of them bold, until its
// file is about 20 KB.
QByteArray paper_file(std::mt19937& random, int number) {
    QTextDocument body;
    QTextCursor cursor(&body);
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    PaperRecord record;
    record.visible = false;
    // Each paper gets a distinct created value, for example paper 2500 gives 46002.5.
    record.created = 46000 + number / 1000.0;
    record.title = QStringLiteral("paper %1").arg(number);
    QByteArray bytes;
    // The body keeps growing across passes and the whole file is rebuilt after each batch of
    // twenty paragraphs until it is large enough.
    while (bytes.size() < paper_bytes) {
        for (int paragraph = 0; paragraph < 20; ++paragraph) {
            // Each paragraph has 3 to 10 words, and random() % 6 == 0 makes about one word in six
            // bold.
            for (int word = 0, count = 3 + random() % 8; word < count; ++word)
                cursor.insertText(words[random() % words.size()] + u' ',
                                  random() % 6 == 0 ? bold : plain);
            cursor.insertBlock();
        }
        bytes = paper_file_bytes(record, body, {});
    }
    return bytes;
}

bool write_papers(const QString& folder) {
    // The fixed seed makes every run write the same papers.
    std::mt19937 random(5000);
    for (int n = 0; n < paper_count; ++n) {
        // Names are the number padded with zeros to 17 digits, so paper 42 becomes
        // 00000000000000042.
        QFile file(QDir(folder).filePath(QStringLiteral("%1").arg(n, 17, 10, QChar(u'0'))));
        const QByteArray bytes = paper_file(random, n);
        // A failed open or a short write stops the writing and reports failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Parses every file completely and counts those whose header line gives a trashed paper; files
// that cannot be opened are skipped.
qsizetype read_whole(const QString& folder) {
    qsizetype listed = 0;
    for (const QFileInfo& info : files_by_modification(folder)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QTextDocument document;
        read_paper_document(file.readAll(), document);
        // has_value adds 1 or 0 to the count.
        listed += trashed_paper(rtf::take_header_line(document)).has_value();
    }
    return listed;
}

template <typename Scan> void measure(const char* name, Scan scan) {
    double best = 1e9;
    qsizetype listed = 0;
    // Keeps the fastest of the rounds in seconds, while listed holds the count from the last
    // round.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        listed = scan();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    std::printf("%-34s %6.3f s  (%lld papers listed, best of %d)\n", name, best,
                static_cast<long long>(listed), rounds);
}

} // namespace

int main(int argc, char** argv) {
    // Documents need fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // A failure only prints a message and still returns 0.
    if (!dir.isValid() || !write_papers(dir.path())) {
        std::printf("cannot write the papers\n");
        return 0;
    }
    qint64 total = 0;
    for (const QFileInfo& info : files_by_modification(dir.path()))
        total += info.size();
    std::printf("%d trashed papers, %.1f MB, %.1f KB each\n", paper_count, total / 1e6,
                total / 1e3 / paper_count);
    // Both scans run on the same folder, captured by reference.
    measure("trash list (headlines from prefixes)", [&] { return scan_trash(dir.path()).size(); });
    measure("every file read whole", [&] { return read_whole(dir.path()); });
    return 0;
}
