// rtf-bench: read and write throughput of the RTF codec on a generated
// document of about 10 MB with mixed formatting and Japanese text.

#include "rtf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// About 10 MB of RTF: Japanese characters take eight bytes each as \uN?.
constexpr qsizetype target_characters = 2'500'000;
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

// The reader is timed on the writer's own bytes for a generated document.
QByteArray generated_rtf() {
    std::mt19937 random(20240611);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    qsizetype written = 0;
    while (written < target_characters) {
        QString run;
        for (int words = 1 + random() % 8; words > 0; --words)
            run += sample_words[random() % sample_words.size()] + u' ';
        cursor.insertText(run, random_format(random));
        written += run.size();
        if (random() % 12 == 0)
            cursor.insertBlock();
    }
    cursor.endEditBlock();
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
    // Each round reads into a fresh document; dropping the previous one's
    // text is no part of reading.
    std::vector<std::unique_ptr<QTextDocument>> documents;
    for (int round = 0; round < rounds; ++round)
        documents.push_back(std::make_unique<QTextDocument>());
    int round = 0;
    const double read_seconds = best_seconds([&] { rtf::read(bytes, *documents[round++]); });
    const QTextDocument& document = *documents.back();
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
