/*
 * Checks translate_window with one window per row. Each maker adds an object whose designed texts
 * are "Designed" and "Hint", the window is translated by a file that maps these to "Übersetzt" and
 * "Tipp", and the row compares what the object then shows. The rows fix which kinds are
 * translated: labels, buttons, group boxes, menu items and submenu titles. They also fix which
 * kinds keep their designed texts: line edits, picture labels, objects passed to keep_as_designed,
 * and dialogs the window owns. The remaining tests fix how an entry with an empty key is applied,
 * and how a label of several lines is translated line by line.
 */
#include "translate_window.h"
#include "translations.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// Which objects of a window take translations: one designed object of each
// kind, translated by a file that knows every designed text.
class TestTranslateWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void empty_key_leaves_separators_and_filled_texts();
    void label_lines_data();
    void label_lines();
};

namespace {

// Each maker builds its object inside the window, designed as "Designed" with
// the hint "Hint", and gives back what it shows as "caption|hint".
using Maker = std::function<std::function<QString()>(QWidget* window)>;

// The reader holds a raw pointer to a widget that the window owns. It must therefore be called
// while the window still exists, as kinds() does.
template <typename Widget> Maker widget_with_text() {
    return [](QWidget* window) -> std::function<QString()> {
        auto* widget = new Widget(window);
        widget->setText("Designed");
        widget->setToolTip("Hint");
        return [widget] { return widget->text() + "|" + widget->toolTip(); };
    };
}

} // namespace

// Lets QTest data columns hold Maker values.
Q_DECLARE_METATYPE(Maker)

void TestTranslateWindow::kinds_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("shown");
    QTest::newRow("label") << widget_with_text<QLabel>() << "Übersetzt|Tipp";
    QTest::newRow("push button") << widget_with_text<QPushButton>() << "Übersetzt|Tipp";
    QTest::newRow("tool button") << widget_with_text<QToolButton>() << "Übersetzt|Tipp";
    QTest::newRow("check box") << widget_with_text<QCheckBox>() << "Übersetzt|Tipp";
    // The group box's title and tooltip are translated, but the row expects the radio button
    // inside it to keep "Designed".
    QTest::newRow("group box") << Maker([](QWidget* window) -> std::function<QString()> {
        auto* group = new QGroupBox("Designed", window);
        group->setToolTip("Hint");
        auto* item = new QRadioButton("Designed", group);
        return
            [group, item] { return group->title() + "|" + group->toolTip() + "|" + item->text(); };
    }) << "Übersetzt|Tipp|Designed";
    // The action sits two levels below the window (menu, then submenu). Its status tip is expected
    // to take the translation of "Hint".
    QTest::newRow("menu item in a submenu")
        << Maker([](QWidget* window) -> std::function<QString()> {
               auto* menu = new QMenu(window);
               QAction* item = menu->addMenu("Designed")->addAction("Designed");
               item->setStatusTip("Hint");
               return [item] { return item->text() + "|" + item->statusTip(); };
           })
        << "Übersetzt|Tipp";
    QTest::newRow("submenu's own caption")
        << Maker([](QWidget* window) -> std::function<QString()> {
               QMenu* submenu = (new QMenu(window))->addMenu("Designed");
               return [submenu] { return submenu->title(); };
           })
        << "Übersetzt";
    // A line edit keeps both its text and its tooltip.
    QTest::newRow("edit field") << widget_with_text<QLineEdit>() << "Designed|Hint";
    // The pixmap's width of 4 shows that the picture survives, and the tooltip stays "Hint".
    QTest::newRow("picture label") << Maker([](QWidget* window) -> std::function<QString()> {
        auto* label = new QLabel(window);
        QPixmap picture(4, 4);
        picture.fill(Qt::red);
        label->setPixmap(picture);
        label->setToolTip("Hint");
        return
            [label] { return QString::number(label->pixmap().width()) + "|" + label->toolTip(); };
    }) << "4|Hint";
    QTest::newRow("kept as designed") << Maker([](QWidget* window) -> std::function<QString()> {
        auto* button = new QPushButton("Designed", window);
        button->setToolTip("Hint");
        keep_as_designed(button);
        return [button] { return button->text() + "|" + button->toolTip(); };
    }) << "Designed|Hint";
    // A dialog owned by the window is left alone: neither its title nor its child label is
    // translated.
    QTest::newRow("a dialog the window owns")
        << Maker([](QWidget* window) -> std::function<QString()> {
               auto* dialog = new QDialog(window);
               dialog->setWindowTitle("Designed");
               auto* label = new QLabel("Designed", dialog);
               return [dialog, label] { return dialog->windowTitle() + "|" + label->text(); };
           })
        << "Designed|Designed";
}

void TestTranslateWindow::kinds() {
    QFETCH(Maker, make);
    QFETCH(QString, shown);
    QWidget window;
    // Every row also checks that the window's own title is translated.
    window.setWindowTitle("Designed");
    const auto texts = make(&window);
    translate_window(&window, Translations::parse(u"Designed=Übersetzt\nHint=Tipp"));
    QCOMPARE(texts(), shown);
    QCOMPARE(window.windowTitle(), "Übersetzt");
}

// The single entry "=Leer" maps empty text to "Leer". The empty window title, the empty status
// tip, and the button's empty text and tooltip all take it. The item's filled text stays as it is,
// and the separator keeps its empty text and its separator kind.
void TestTranslateWindow::empty_key_leaves_separators_and_filled_texts() {
    QWidget window;
    auto* menu = new QMenu(&window);
    QAction* item = menu->addAction("Designed");
    QAction* separator = menu->addSeparator();
    auto* button = new QPushButton(&window);
    translate_window(&window, Translations::parse(u"=Leer"));
    QCOMPARE(window.windowTitle(), "Leer");
    QCOMPARE(item->text(), "Designed");
    QCOMPARE(item->statusTip(), "Leer");
    QVERIFY(separator->isSeparator());
    QCOMPARE(separator->text(), QString());
    QCOMPARE(button->text() + "|" + button->toolTip(), "Leer|Leer");
}

// The file in label_lines maps one line to nothing and also has an empty key. The rows show that a
// line mapped to nothing is removed together with its line break, and that the empty key is not
// applied to empty lines inside a label. A label with no translated line stays whole.
void TestTranslateWindow::label_lines_data() {
    QTest::addColumn<QString>("designed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "Remove this?"
                              << "Entfernen?";
    QTest::newRow("a question in two languages")
        << QStringLiteral("Remove this?\nメモを消しますか?") << "Entfernen?\nZettel entfernen?";
    QTest::newRow("a line without an entry stays")
        << QStringLiteral("Remove this?\nOther") << "Entfernen?\nOther";
    QTest::newRow("empty lines stay empty") << "Remove this?\n\nOther"
                                            << "Entfernen?\n\nOther";
    QTest::newRow("no line has an entry") << "One\nOther"
                                          << "One\nOther";
    QTest::newRow("a line translated to nothing goes")
        << QStringLiteral("Remove this?\nゴミ箱へ") << "Entfernen?";
}

// A label of several lines (a message box's text) without an entry of its
// own has its lines translated one by one.
void TestTranslateWindow::label_lines() {
    QFETCH(QString, designed);
    QFETCH(QString, shown);
    QWidget window;
    auto* label = new QLabel(designed, &window);
    // The "=Leer" entry is there so that the "empty lines stay empty" row proves blank lines skip
    // the empty-key entry.
    translate_window(&window, Translations::parse(QStringLiteral(
                                  "Remove this?=Entfernen?\n"
                                  "メモを消しますか?=Zettel entfernen?\nゴミ箱へ=\n=Leer")));
    QCOMPARE(label->text(), shown);
}

QTEST_MAIN(TestTranslateWindow)
#include "test_translate_window.moc"
