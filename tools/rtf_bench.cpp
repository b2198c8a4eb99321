// rtf-bench: read and write throughput of the RTF codec on a generated
// document of about 10 MB with mixed formatting and Japanese text.

#include "rtf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr qsizetype target_size = 10 * 1000 * 1000;
constexpr int rounds = 5;

const QStringList sample_words = {
    QStringLiteral("sticky"),
    QStringLiteral("notes"),
    QStringLiteral("remember"),
    QStringLiteral("C:\\path\\{x}"),
    QStringLiteral("会議は明日の午後三時から"),
    QStringLiteral("買い物リスト"),
    QStringLiteral("とうきょう"),
    QStringLiteral("café"),
};

QTextCharFormat random_format(std::mt19937& random) {
    const QStringList families = {QStringLiteral("Sans"), QStringLiteral("MS Gothic"),
                                  QStringLiteral("Serif")};
    QTextCharFormat format;
    format.setFontWeight(random() % 4 == 0 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(random() % 5 == 0);
    format.setFontUnderline(random() % 7 == 0);
    format.setFontFamilies({families[random() % families.size()]});
    format.setFontPointSize(9 + random() % 4);
    if (random() % 3 == 0)
        format.setForeground(QColor::fromRgb(random() % 4 * 60, 0, 128));
    return format;
}

// Builds the document by writing generated RTF and reading it, then writes
// it again: the bytes that the reader is timed on are the writer's own.
QByteArray generated_rtf() {
    std::mt19937 random(20240611);
    QTextDocument document;
    QTextCursor cursor(&document);
    qsizetype written = 0;
    while (written < target_size / 3) {
        QString run;
        for (int words = 1 + random() % 8; words > 0; --words)
            run += sample_words[random() % sample_words.size()] + u' ';
        cursor.insertText(run, random_format(random));
        written += run.size();
        if (random() % 12 == 0)
            cursor.insertBlock();
    }
    return rtf::write(document);
}

double best_seconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QByteArray bytes = generated_rtf();
    QTextDocument document;
    const double read_seconds = best_seconds([&] { rtf::read(bytes, document); });
    QByteArray output;
    const double write_seconds = best_seconds([&] { output = rtf::write(document); });

    const double megabytes = bytes.size() / 1e6;
    std::printf("document: %.1f MB of RTF, %d paragraphs, %lld characters\n", megabytes,
                document.blockCount(), static_cast<long long>(document.characterCount()));
    std::printf("read:  %.1f MB/s (best of %d: %.3f s)\n", megabytes / read_seconds, rounds,
                read_seconds);
    std::printf("write: %.1f MB/s (best of %d: %.3f s)\n", output.size() / 1e6 / write_seconds,
                rounds, write_seconds);
    return 0;
}
