/*
 * Generates random runs of text and format for round-trip tests and builds a QTextDocument from
 * them. random_runs draws up to seven runs, each pairing random_text with random_format.
 * many_paragraphs appends such batches and closes each one with a "\n" run. build_document inserts
 * the runs in order through a single cursor. All randomness comes from the caller's mt19937, so a
 * fixed seed reproduces the same document.
 */
#include "document_recipe.h"

#include <QTextCursor>

namespace {

// Draws a uniform index over the whole list, with both ends included.
template <typename T> const T& pick(std::mt19937& random, const QList<T>& choices) {
    return choices[std::uniform_int_distribution<qsizetype>(0, choices.size() - 1)(random)];
}

// Returns true about once in one_in draws; one_in must be non-zero.
bool chance(std::mt19937& random, int one_in) {
    return random() % one_in == 0;
}

QString random_text(std::mt19937& random) {
    // The pieces cover RTF's own escape characters, a literal "\par x" that must stay text,
    // paragraph and line separators, several scripts, a character outside the BMP and a
    // private-use character.
    static const QList<QString> pieces = {
        QStringLiteral("a"),    QStringLiteral("Zz"),      QStringLiteral(" "),
        QStringLiteral("\\"),   QStringLiteral("{"),       QStringLiteral("}"),
        QStringLiteral("\t"),   QStringLiteral("\n"),      QString(QChar::LineSeparator),
        QStringLiteral("日本"), QStringLiteral("ｶﾅ"),      QStringLiteral("한"),
        QStringLiteral("😀"),    QStringLiteral("é"),       QStringLiteral("\u00A0"),
        QStringLiteral("?"),    QStringLiteral(";"),       QStringLiteral("\uF700"),
        QStringLiteral("1"),    QStringLiteral("\\par x"), QStringLiteral("\"q\""),
    };
    QString text;
    // Each text gets one to six pieces, so a run's text is never empty.
    for (int count = 1 + static_cast<int>(random() % 6); count > 0; --count)
        text += pick(random, pieces);
    return text;
}

QColor random_color(std::mt19937& random) {
    return QColor::fromRgb(random() % 256, random() % 256, random() % 256);
}

QTextCharFormat random_format(std::mt19937& random) {
    static const QList<QString> families = {QStringLiteral("Arial"),
                                            QStringLiteral("Times New Roman"),
                                            QStringLiteral("ＭＳ ゴシック")};
    static const QList<QString> links = {QStringLiteral("http://example.com/"),
                                         QStringLiteral("https://例え.jp/パス?q=\"1\""),
                                         QStringLiteral("file:///C:\\notes\\a b.txt")};
    static const QList<double> sizes = {8, 9.5, 10, 12, 14.5, 20};
    QTextCharFormat format;
    // Each attribute is decided independently with its own odds, so some formats set nothing and
    // stay plain.
    if (chance(random, 3))
        format.setFontWeight(QFont::Bold);
    if (chance(random, 3))
        format.setFontItalic(true);
    if (chance(random, 4))
        format.setFontUnderline(true);
    if (chance(random, 5))
        format.setFontStrikeOut(true);
    if (chance(random, 2))
        format.setFontFamilies({pick(random, families)});
    if (chance(random, 2))
        format.setFontPointSize(pick(random, sizes));
    if (chance(random, 3))
        format.setForeground(random_color(random));
    if (chance(random, 4))
        format.setBackground(random_color(random));
    // A link sets both the anchor flag and the href, and snapshot_of reads the href only when the
    // anchor flag is set.
    if (chance(random, 5)) {
        format.setAnchor(true);
        format.setAnchorHref(pick(random, links));
    }
    return format;
}

} // namespace

void build_document(QTextDocument& document, const Runs& runs) {
    // The default font is set before any text is inserted, so it applies from the first character.
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&document);
    for (const Run& run : runs)
        cursor.insertText(run.text, run.format);
}

Runs random_runs(std::mt19937& random) {
    Runs runs;
    // Draws zero to seven runs; zero runs leave the document empty.
    for (int count = static_cast<int>(random() % 8); count > 0; --count)
        runs.append({random_text(random), random_format(random)});
    return runs;
}

Runs many_paragraphs(std::mt19937& random, int documents) {
    Runs runs;
    for (int document = 0; document < documents; ++document) {
        runs += random_runs(random);
        // The closing newline carries its own random format, so paragraph ends change format as
        // well.
        runs.append({QStringLiteral("\n"), random_format(random)});
    }
    return runs;
}
