// rtf-bench: read and write throughput of the RTF codec on generated
// documents of about 10 MB each, with Japanese and European text: long
// paragraphs of many formatted runs, and the many short paragraphs that notes
// hold, once with a new font and size in every run and once as notes are
// mostly written, in the paper's font with a few words emphasised.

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
// About 10 MB of RTF in paragraphs of a few words each.
constexpr int short_paragraph_count = 60'000;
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

const QStringList note_words = {
    QStringLiteral("Einkauf"),     QStringLiteral("Grüße"),   QStringLiteral("déjà"),
    QStringLiteral("rendez-vous"), QStringLiteral("12:30"),   QStringLiteral("電話する"),
    QStringLiteral("打ち合わせ"),  QStringLiteral("メモ"),    QStringLiteral("kaufen"),
    QStringLiteral("naïve"),       QStringLiteral("€ 25,00"), QStringLiteral("東京駅"),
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

QString random_words(std::mt19937& random, const QStringList& words, int most) {
    QString text;
    for (int count = 1 + random() % most; count > 0; --count)
        text += words[random() % words.size()] + u' ';
    return text;
}

// Long paragraphs, a format change every few words.
QTextDocument* long_paragraphs(QTextDocument* document) {
    std::mt19937 random(20240611);
    QTextCursor cursor(document);
    qsizetype written = 0;
    while (written < target_characters) {
        const QString run = random_words(random, sample_words, 8);
        cursor.insertText(run, random_format(random));
        written += run.size();
        if (random() % 12 == 0)
            cursor.insertBlock();
    }
    return document;
}

// The paper's own font, or now and then one emphasis.
QTextCharFormat note_format(std::mt19937& random) {
    QTextCharFormat format;
    switch (random() % 10) {
    case 0:
        format.setFontWeight(QFont::Bold);
        break;
    case 1:
        format.setFontItalic(true);
        break;
    case 2:
        format.setFontUnderline(true);
        break;
    case 3:
        format.setForeground(QColor::fromRgb(200, 0, 0));
        break;
    case 4:
        format.setFontPointSize(14);
        break;
    default:
        break;
    }
    return format;
}

// Short paragraphs of one to four runs, now and then an empty one.
QTextDocument* short_paragraphs(QTextDocument* document,
                                QTextCharFormat (*run_format)(std::mt19937&)) {
    std::mt19937 random(20250101);
    QTextCursor cursor(document);
    for (int paragraph = 0; paragraph < short_paragraph_count; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        if (random() % 10 == 0)
            continue;
        for (int runs = 1 + random() % 4; runs > 0; --runs)
            cursor.insertText(random_words(random, note_words, 6), run_format(random));
    }
    return document;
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

// The reader is timed on the writer's own bytes for the generated document.
void measure(const char* name, QTextDocument* (*generate)(QTextDocument*)) {
    QTextDocument generated;
    const QByteArray bytes = rtf::write(*generate(&generated));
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
    std::printf("%s: %.1f MB of RTF, %d paragraphs, %lld characters\n", name, megabytes,
                document.blockCount(), static_cast<long long>(document.characterCount()));
    std::printf("  read:  %.1f MB/s (best of %d: %.3f s)\n", megabytes / read_seconds, rounds,
                read_seconds);
    std::printf("  write: %.1f MB/s (best of %d: %.3f s)\n", output.size() / 1e6 / write_seconds,
                rounds, write_seconds);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    measure("long paragraphs", long_paragraphs);
    measure("short paragraphs, a new font and size in every run",
            [](QTextDocument* document) { return short_paragraphs(document, random_format); });
    measure("notes: short paragraphs in the paper's font, a few words emphasised",
            [](QTextDocument* document) { return short_paragraphs(document, note_format); });
    return 0;
}
