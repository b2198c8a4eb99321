/*
 * Checks how translation files change the texts the main controller, its tray menu, its papers and
 * its dialogs show. initTestCase makes German (Germany) the default locale, so the DEU file is the
 * one read. init points QUILLOMATIC_HOME at a fresh temporary folder, where a test can drop its
 * own messages file before building a controller. The helpers in the anonymous namespace gather
 * what a translation can touch: menu captions, status tips and title-button hints, or a dialog's
 * designed captions. Other tests read the shipped files through read_translations and check that
 * each gathered text has a non-empty value, with no Japanese where that matters.
 */
#include "main_timer.h"
#include "message_box.h"
#include "tfrmcol.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "title_button.h"
#include "translate_window.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Translation files as the main controller and its papers find them.
class TestLocalization : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void file_in_program_folder_data();
    void file_in_program_folder();
    void shipped_files_cover_every_designed_text_data();
    void shipped_files_cover_every_designed_text();
    void german_file_covers_the_dialogs();
    void english_file_replaces_japanese_only_captions_data();
    void english_file_replaces_japanese_only_captions();
    void country_without_a_file_reads_its_languages();

private:
    // Replaced by each init, so every test starts from an empty folder.
    std::unique_ptr<QTemporaryDir> home;
    Clock clock;
};

namespace {

// Only direct children are searched. Menus further down, such as those under papers parented to
// the controller, are not returned.
QMenu* tray_menu(Tfrmmain& main_controller) {
    return main_controller.findChild<QMenu*>("PopupMenu1", Qt::FindDirectChildrenOnly);
}

// The captions and hints the object's menu items and buttons show.
QStringList shown_texts(QObject* owner) {
    QStringList texts;
    // Separators and actions without text are skipped. For each other action both its text and its
    // status tip go in; empty tips are dropped below.
    for (const QAction* action : owner->findChildren<QAction*>()) {
        if (!action->isSeparator() && !action->text().isEmpty())
            texts << action->text() << action->statusTip();
    }
    // Title-bar buttons contribute only their tooltip hint.
    for (const TitleButton* button : owner->findChildren<TitleButton*>())
        texts << button->toolTip();
    texts.removeAll(QString());
    return texts;
}

// The captions of a dialog's designed labels, buttons, check boxes and
// groups, and its title: what a translation file can change. Parts of
// controls (a calendar's month button) are Qt's, not captions.
QStringList dialog_captions(QWidget* dialog) {
    QStringList captions{dialog->windowTitle()};
    for (const QWidget* control : dialog->findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's own qt_-prefixed parts are skipped.
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            captions << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control);
                 button && !qobject_cast<const QRadioButton*>(button))
            captions << button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(control))
            captions << group->title();
    }
    captions.removeAll(QString());
    // The same caption on several pages needs only one entry, so duplicates go.
    captions.removeDuplicates();
    return captions;
}

bool has_japanese(const QString& text) {
    // The ranges cover CJK punctuation, hiragana and katakana, the unified CJK ideographs, and the
    // halfwidth and fullwidth forms; the expression is static, so it is built once.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

} // namespace

void TestLocalization::initTestCase() {
    // Every test runs under a German locale, so the DEU file is the one chosen; the last test
    // changes it briefly and sets it back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestLocalization::init() {
    home = std::make_unique<QTemporaryDir>();
    // A new folder per test, so a messages file written for one row doesn't reach the next.
    QVERIFY(home->isValid());
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
}

void TestLocalization::file_in_program_folder_data() {
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hidden");
    // Each row writes one file and names a text that must show and one that must not. The `where`
    // column picks where to look: the window title, the tray menu or the paper's menus.
    const QString german = "messages_DEU.prop";
    QTest::newRow("tray menu item")
        << german << QByteArray("Trash can ... = Papierkorb ...") << "tray"
        << "Papierkorb ..."
        << "Trash can ...";
    // Lines end in CR LF, and a first line without an equals sign doesn't stop the next line from
    // being read.
    QTest::newRow("tray submenu item")
        << german << QByteArray("x\r\nArrange Left=Links\r\n") << "tray"
        << "Links"
        << "Arrange Left";
    // Spaces around the key and the value are trimmed.
    QTest::newRow("paper menu item")
        << german << QByteArray("  Remove this=  Weg damit  ") << "paper"
        << "Weg damit"
        << "Remove this";
    // The file is read as UTF-8; these two bytes make ü.
    QTest::newRow("text menu item") << german
                                    << QByteArray("&Undo=&Zur\xc3\xbc"
                                                  "ck")
                                    << "paper"
                                    << "&Zurück"
                                    << "&Undo";
    QTest::newRow("script button hint") << german << QByteArray("Run script=Skript") << "paper"
                                        << "Skript"
                                        << "Run script";
    // The toggles keep their own hints even when the file has an entry for them.
    QTest::newRow("title bar toggles keep their hints")
        << german << QByteArray("Lock / Unlock=Sperren") << "paper"
        << "Lock / Unlock"
        << "Sperren";
    // The hidden column is empty here, and shown_texts never holds an empty string, so only the
    // shown check tests this row.
    QTest::newRow("empty key fills the close button's hint")
        << german << QByteArray("=Leer") << "paper"
        << "Leer"
        << "";
    // Only the file matching the locale is read; a JPN file is ignored under German.
    QTest::newRow("another language's file is not read")
        << "messages_JPN.prop" << QByteArray("Trash can ...=Papierkorb") << "tray"
        << "Trash can ..."
        << "Papierkorb";
    QTest::newRow("main controller's caption")
        << german << QByteArray("Quillomatic=Zettel") << "main"
        << "Zettel"
        << "Quillomatic";
}

void TestLocalization::file_in_program_folder() {
    QFETCH(QString, file_name);
    QFETCH(QByteArray, content);
    QFETCH(QString, where);
    QFETCH(QString, shown);
    QFETCH(QString, hidden);
    QFile file(home->filePath(file_name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    // The file is written before the controller is built, and the texts are checked straight
    // after, with no further call to apply the translation.
    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    const QStringList texts = where == "main"   ? QStringList{main_controller.windowTitle()}
                              : where == "tray" ? shown_texts(tray_menu(main_controller))
                                                : shown_texts(paper);
    QVERIFY2(texts.contains(shown), qPrintable(texts.join(", ")));
    QVERIFY(!texts.contains(hidden));
    // The paper's own caption comes after the translation.
    QCOMPARE(paper->windowTitle(), paper->paper_id());
    main_controller.close_query();
}

void TestLocalization::shipped_files_cover_every_designed_text_data() {
    QTest::addColumn<QString>("language_code");
    QTest::newRow("German") << "DEU";
    QTest::newRow("Japanese") << "JPN";
}

void TestLocalization::shipped_files_cover_every_designed_text() {
    QFETCH(QString, language_code);
    const Translations translations =
        read_translations(language_code, QUILLOMATIC_SHIPPED_TRANSLATIONS, QString());
    // An empty set means the shipped file was missing or unread; this fails once here instead of
    // once per text below.
    QVERIFY(!translations.empty());

    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    // The home folder has no messages file, so these are the untranslated texts, as the check on
    // "Trash can ..." and "&Undo" below confirms.
    QStringList designed = shown_texts(tray_menu(main_controller)) + shown_texts(paper);
    // The program's name stays as it is; the title bar's toggles keep their hints.
    designed.removeAll("Quillomatic");
    for (const TitleButton* toggle : {paper->btn_lock, paper->btn_exp, paper->btn_up})
        designed.removeAll(toggle->toolTip());
    designed << "Set Maximum size ..."
             << "Stay on top"
             << "Pin"
             << "Pin color"
             << "Rotate"
             << "Frame"
             << "Open picture..."
             << "Paste picture"
             << "Memo ..."
             << "Font..."
             << "Pen color..."
             << "Pen clear"
             << "Pen undo"
             << "Remove";
    // Guards against a gathered list that comes back with the wrong texts or empty, which would
    // let the loop pass without checking anything.
    QVERIFY(designed.contains("Trash can ...") && designed.contains("&Undo"));
    for (const QString& text : designed) {
        // Each text must have an entry, and the entry must not be empty.
        const std::optional<QString> value = translations.find(text);
        QVERIFY2(value && !value->isEmpty(), qPrintable(text));
    }
    main_controller.close_query();
}

// Every caption of the settings dialog's pages, the hue picker and the
// trust question has a German entry.
void TestLocalization::german_file_covers_the_dialogs() {
    const Translations german =
        read_translations(QStringLiteral("DEU"), QUILLOMATIC_SHIPPED_TRANSLATIONS, QString());
    QStringList designed;
    // Each enum value from expire_date through synchronization is built as its own dialog page.
    for (int page = Tfrmexp::expire_date; page <= Tfrmexp::synchronization; ++page) {
        Tfrmexp dialog(Tfrmexp::Page(page), nullptr);
        designed += dialog_captions(&dialog);
    }
    Tfrmcol picker(nullptr);
    designed += dialog_captions(&picker);
    // The trust question's texts go in as written, Japanese parts included, since they are the
    // keys the file is looked up by.
    designed += {"are you sure to connect to the Internet via InternetExplorer Compornent?",
                 "Verify. 次回から確認しない", "Run Once. 今回だけ実行", "Abort. 実行しない"};
    // One Japanese designed caption and the hue picker's title must be among the gathered texts,
    // so an empty gathering can't pass.
    QVERIFY(designed.contains("メモ新規作成時の位置を指定 (単位px)") &&
            designed.contains("Color select"));
    designed.removeAll("0"); // the hue picker's number, not a caption
    for (const QString& text : designed) {
        const std::optional<QString> value = german.find(text);
        // German values must hold no Japanese, so a key copied unchanged into the file fails.
        QVERIFY2(value && !value->isEmpty() && !has_japanese(*value), qPrintable(text));
    }
}

void TestLocalization::english_file_replaces_japanese_only_captions_data() {
    QTest::addColumn<QString>("language_code");
    QTest::newRow("American") << "ENU";
    // German is checked too: its file, like the ENU one, must replace these captions.
    QTest::newRow("German") << "DEU";
}

// The captions written in Japanese alone read in the user's language; those
// with an English half may stay as they are for English readers.
void TestLocalization::english_file_replaces_japanese_only_captions() {
    QFETCH(QString, language_code);
    const Translations translations =
        read_translations(language_code, QUILLOMATIC_SHIPPED_TRANSLATIONS, QString());
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    // The entries are applied to the dialog after it has been constructed.
    translate_window(&dialog, translations);
    for (const QString& text : {dialog.CheckBox_ini_confirmremove->text(), dialog.Label12->text(),
                                dialog.CheckBox_ini_horizscrollbar->text(), dialog.Label20->text()})
        QVERIFY2(!has_japanese(text), qPrintable(text));
    const QString trust_line = QStringLiteral(
        "Internet Explorer コンポーネントにより予期しない外部との通信が可能になります。"
        "信頼の置けるスクリプトのみ実行してください。");
    // find is called a second time to read the value, once the first call shows there is one.
    QVERIFY(translations.find(trust_line) && !has_japanese(*translations.find(trust_line)));
}

// An Austrian reads the German file when there is none for Austria.
void TestLocalization::country_without_a_file_reads_its_languages() {
    // The file sits in the temporary home and holds one entry, for the key "setting".
    QFile file(home->filePath("messages_DEU.prop"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("setting=Einstellungen\n") > 0);
    file.close();
    // The Austrian locale is the default only while the dialog is built. Germany is restored at
    // once for later tests, and the title read afterwards was set during construction.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    Tfrmexp dialog(Tfrmexp::title, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
}

// QTEST_MAIN creates the application object that the widgets built here need.
QTEST_MAIN(TestLocalization)
#include "test_localization.moc"
