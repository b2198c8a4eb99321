/*
 * Tests the two helpers around QFontDialog. font_dialog_start prepares the font the dialog opens
 * on, filling in a style name from the family's own styles. chosen_font merges what the dialog
 * returns with the font that was given to it. The style and round trip rows need the DejaVu
 * families installed, and a missing family expects an empty style name.
 */
#include "font_choice.h"

#include <QTest>

#include <functional>

// The font dialog opens on a font as it is: the style it shows is the font's
// own, not the first the family lists. The DejaVu fonts come with the build's
// packages.
class TestFontChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_style_data();
    void start_style();
    void dialog_confirmed_unchanged_gives_the_font_back_data();
    void dialog_confirmed_unchanged_gives_the_font_back();
    void chosen_font_keeps_what_was_not_changed_data();
    void chosen_font_keeps_what_was_not_changed();
};

namespace {

// The size is 10 points so that the dialog round trip can check the size it gets back.
QFont font_of(const QString& family, bool bold, bool italic) {
    QFont font(family, 10);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

// The style name must match the font's weight and slant rather than the family's first listed
// style. So an upright DejaVu Sans expects "Book", although "Oblique" comes first in the family's
// list.
void TestFontChoice::start_style_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("style");
    // DejaVu Sans lists "Oblique" first and calls its upright style "Book".
    QTest::newRow("upright") << "DejaVu Sans" << false << false << "Book";
    QTest::newRow("bold") << "DejaVu Sans" << true << false << "Bold";
    QTest::newRow("slanted") << "DejaVu Sans" << false << true << "Oblique";
    QTest::newRow("bold and slanted") << "DejaVu Sans" << true << true << "Bold Oblique";
    QTest::newRow("italic of a serif face") << "DejaVu Serif" << false << true << "Italic";
    QTest::newRow("a family that is not there") << "No Such Family" << false << false << "";
}

void TestFontChoice::start_style() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, style);
    QCOMPARE(font_dialog_start(font_of(family, bold, italic)).styleName(), style);
}

void TestFontChoice::dialog_confirmed_unchanged_gives_the_font_back_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("upright") << "DejaVu Sans" << false << false;
    QTest::newRow("bold") << "DejaVu Sans" << true << false;
    QTest::newRow("slanted") << "DejaVu Sans" << false << true;
    QTest::newRow("italic of a serif face") << "DejaVu Serif" << false << true;
}

// What OK gives without any change in the dialog: the font it was opened on.
void TestFontChoice::dialog_confirmed_unchanged_gives_the_font_back() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont font = font_of(family, bold, italic);
    // Opening the dialog on the prepared font and reading currentFont, with no input in between,
    // stands for pressing OK without a change.
    QFontDialog dialog(font_dialog_start(font));
    const QFont chosen = dialog.currentFont();
    QCOMPARE(chosen.family(), family);
    QCOMPARE(chosen.italic(), italic);
    QCOMPARE(chosen.bold(), bold);
    QCOMPARE(chosen.pointSize(), 10);
}

// chosen_font gets the font given, the font the dialog showed for it and the font the dialog
// returned. Each attribute the user left as shown comes from the given font, and each changed one
// comes from the returned font. So a face shown as Sans Serif stays the given face unless the face
// itself was changed.
void TestFontChoice::chosen_font_keeps_what_was_not_changed_data() {
    QTest::addColumn<QFont>("chosen");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    // A face that is not installed ("ＭＳ Ｐゴシック" on Linux) shows as "Sans Serif".
    const QFont shown(QStringLiteral("Sans Serif"), 9);
    const auto with = [&shown](const std::function<void(QFont&)>& edit) {
        QFont font = shown;
        edit(font);
        return font;
    };
    QTest::newRow("nothing changed") << shown << "ＭＳ Ｐゴシック" << 9 << false;
    QTest::newRow("size") << with([](QFont& f) { f.setPointSize(14); }) << "ＭＳ Ｐゴシック" << 14
                          << false;
    QTest::newRow("bold") << with([](QFont& f) { f.setBold(true); }) << "ＭＳ Ｐゴシック" << 9
                          << true;
    QTest::newRow("face") << with([](QFont& f) { f.setFamilies({QStringLiteral("DejaVu Serif")}); })
                          << "DejaVu Serif" << 9 << false;
}

void TestFontChoice::chosen_font_keeps_what_was_not_changed() {
    QFETCH(QFont, chosen);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, bold);
    // The given face stands for one the dialog cannot show, which is why the shown font is Sans
    // Serif at the same size.
    const QFont given(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    const QFont font = chosen_font(given, QFont(QStringLiteral("Sans Serif"), 9), chosen);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), size);
    QCOMPARE(font.bold(), bold);
}

QTEST_MAIN(TestFontChoice)
#include "test_font_choice.moc"
