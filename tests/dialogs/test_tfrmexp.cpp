/*
 * Checks the fixed form of the Tfrmexp settings dialog. It tests that each construction shows
 * exactly one of eight tabs, how the window is framed and placed in a work area, which field holds
 * the first focus, and which buttons and keys end it with which result code. It also checks the
 * captions, choices, number ranges and screen-reader names of its controls. Each function ending
 * in _data adds rows that the test of the same name reads with QFETCH, and a Page value also
 * serves as the index of its tab. Modal runs go through run_modal, whose lambda acts on the open
 * dialog and whose returned code is compared with Tfrmexp::ok, Tfrmexp::cancel or timed_out.
 */
#include "dialog_frame.h"
#include "modal_dialog.h"
#include "tfrmexp.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

// Registers the page enum with Qt's meta-type system so it can be a QTest::addColumn type and be
// read back with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(Tfrmexp::Page)

// The settings dialog as every caller uses it: one page per use, its
// controls, and the buttons and keys that end it.
class TestTfrmexp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void each_use_shows_only_its_page_data();
    void each_use_shows_only_its_page();
    void first_field_has_the_focus_data();
    void first_field_has_the_focus();
    void fits_a_small_work_area();
    void hotkey_field_names_the_key_data();
    void hotkey_field_names_the_key();
    void buttons_end_the_dialog_data();
    void buttons_end_the_dialog();
    void enter_and_escape_data();
    void enter_and_escape();
    void captions_data();
    void captions();
    void choices_and_defaults();
    void number_fields_data();
    void number_fields();
    void every_control_has_an_accessible_name_data();
    void every_control_has_an_accessible_name();
    void fields_are_named_after_their_labels();
    void password_shows_stars();
};

namespace {

// Returns the text a user sees on a widget, so one data table can cover labels, buttons, group
// boxes, line edits and combo boxes. Check boxes and radio buttons are QAbstractButton subclasses
// and take the button branch. Any other type gives a marker string that can never equal an
// expected caption, so a row naming such a widget fails visibly instead of comparing empty texts.
QString caption(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return QStringLiteral("<no caption>");
}

// The name a screen reader gets. Combo boxes report their text as their name
// on Linux and are found through their label; their own name is set all the same.
QString accessible_name(QWidget* widget) {
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // With no explicit name set, the name comes from Qt's accessibility interface, which can
    // derive it from the widget's text or a buddy label. A missing interface yields an empty
    // string, which the accessibility test treats as a failure.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Collects the radio button texts of a group in the order findChildren returns them, and the
// comparisons in choices_and_defaults depend on that order. The search is recursive, so buttons
// nested deeper in the group are included too.
QStringList choice_texts(const QGroupBox* group) {
    QStringList texts;
    for (const auto* choice : group->findChildren<QRadioButton*>())
        texts.append(choice->text());
    return texts;
}

} // namespace

// One row per page, in tab order: the expected tab text and the object name of the page widget.
// every_control_has_an_accessible_name reuses these rows.
void TestTfrmexp::each_use_shows_only_its_page_data() {
    QTest::addColumn<Tfrmexp::Page>("page");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("expire date") << Tfrmexp::expire_date << "expire date"
                                 << "TabSheet1";
    QTest::newRow("script") << Tfrmexp::script_settings << "Script settings"
                            << "TabSheet2";
    QTest::newRow("max pict") << Tfrmexp::max_pict_size << "Max pict size"
                              << "TabSheet3";
    QTest::newRow("hotkey") << Tfrmexp::hotkey << "Hotkey"
                            << "TabSheet4";
    QTest::newRow("memo") << Tfrmexp::memotext << "Memotext"
                          << "TabSheet5";
    QTest::newRow("title") << Tfrmexp::title << "Title"
                           << "TabSheet6";
    QTest::newRow("global") << Tfrmexp::global << "GLOBAL"
                            << "TabSheet7";
    QTest::newRow("sync") << Tfrmexp::synchronization << "Synchronization"
                          << "TabSheet8";
}

void TestTfrmexp::each_use_shows_only_its_page() {
    QFETCH(Tfrmexp::Page, page);
    QFETCH(QString, tab);
    QFETCH(QString, sheet);
    // Every page is built whichever page is asked for, which is why the tab count is 8 and why
    // other tests can reach any control from a dialog opened on a different page.
    Tfrmexp dialog(page, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("setting"));
    // The pages take 546 × 540 below the dialog's own title bar, which has
    // no buttons: the window manager draws none, nor any border.
    QCOMPARE(dialog.size(), framed_size(QSize(546, 540)));
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* caption = dialog.findChild<DialogCaption*>();
    QVERIFY(caption);
    QCOMPARE(caption->title()->text(), QStringLiteral("setting"));
    QVERIFY(!caption->close_box());
    // Papers that stay on top do not cover it.
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTabWidget* tabs = dialog.PageControl1;
    QCOMPARE(tabs->count(), 8);
    // Only the tab whose index equals the page value stays visible, so the enum values must match
    // tab positions 0 to 7.
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->isTabVisible(i), i == page);
    QCOMPARE(tabs->tabText(page), tab);
    QCOMPARE(tabs->currentWidget()->objectName(), sheet);
    // The user cannot switch to another page.
    dialog.show();
    // Arrow keys on the tab bar and Ctrl+Tab on the tab widget are the usual ways to change tabs.
    // With the other tabs hidden, none of them may move away from the page.
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), int(page));
}

void TestTfrmexp::first_field_has_the_focus_data() {
    QTest::addColumn<Tfrmexp::Page>("page");
    QTest::addColumn<QString>("field");
    // A calendar and an editable list are expected here, so the focus may rest on an inner part of
    // them rather than on the named widget itself.
    QTest::newRow("expire date") << Tfrmexp::expire_date << "MonthCalendar1";
    QTest::newRow("script") << Tfrmexp::script_settings << "ComboBox1";
    QTest::newRow("max pict") << Tfrmexp::max_pict_size << "SpinEdit2";
    QTest::newRow("hotkey") << Tfrmexp::hotkey << "Edit2";
    QTest::newRow("memo") << Tfrmexp::memotext << "Memo1";
    QTest::newRow("title") << Tfrmexp::title << "Edittitle";
    QTest::newRow("global") << Tfrmexp::global << "CheckBox_ini_confirmremove";
    QTest::newRow("sync") << Tfrmexp::synchronization << "CheckListBox_online";
}

// What the user types right after opening a page goes to its first field.
void TestTfrmexp::first_field_has_the_focus() {
    QFETCH(Tfrmexp::Page, page);
    QFETCH(QString, field);
    Tfrmexp dialog(page, nullptr);
    QWidget* focused = nullptr;
    // The focus is read inside the modal run, after the dialog is made the active window, because
    // focusWidget only reports a widget of the active window. The dialog is then ended with cancel
    // so run_modal returns.
    run_modal(dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        focused = QApplication::focusWidget();
        dialog.done(Tfrmexp::cancel);
    });
    QVERIFY(focused);
    // A calendar's or an editable list's focus is in a part of it.
    const auto* expected = dialog.findChild<QWidget*>(field);
    // The message names the widget that actually got the focus, so a failing row shows where the
    // focus went.
    QVERIFY2(focused == expected || expected->isAncestorOf(focused),
             qPrintable(focused->objectName() + " " + focused->metaObject()->className()));
}

// On a screen whose work area is 320 pixels high the dialog stays within it,
// and the page scrolls to its buttons.
void TestTfrmexp::fits_a_small_work_area() {
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    // A 640 × 320 area starting 24 pixels down is much lower than the 540-pixel page area, so
    // place_in must shrink the dialog to exactly the area's height and keep its whole geometry
    // inside it.
    const QRect work_area(0, 24, 640, 320);
    dialog.place_in(work_area);
    dialog.show();
    QVERIFY(work_area.contains(dialog.geometry()));
    QCOMPARE(dialog.height(), 320);
    auto* scroll = dialog.findChild<QScrollArea*>();
    QVERIFY(scroll);
    // BitBtn12 is the Set button at the bottom of the GLOBAL page. After the scroll area scrolls
    // to it, its rectangle mapped into dialog coordinates must lie inside the dialog, so the
    // button can still be clicked.
    scroll->ensureWidgetVisible(dialog.BitBtn12);
    const QRect set_button(dialog.BitBtn12->mapTo(&dialog, QPoint()), dialog.BitBtn12->size());
    QVERIFY2(dialog.rect().contains(set_button), "the Set button cannot be reached");
}

void TestTfrmexp::hotkey_field_names_the_key_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Each row pairs a key with the numeric code the field is expected to hold and the name shown
    // beside it. The same codes appear in the pages tests, for example 120 for F9 there as well.
    QTest::newRow("F9") << int(Qt::Key_F9) << "120"
                        << "F9";
    QTest::newRow("a letter") << int(Qt::Key_Q) << "81"
                              << "Q";
    QTest::newRow("home") << int(Qt::Key_Home) << "36"
                          << "Home";
}

// The field keeps the key's code; beside it the key's name tells the user
// what was captured.
void TestTfrmexp::hotkey_field_names_the_key() {
    QFETCH(int, key);
    QFETCH(QString, code);
    QFETCH(QString, name);
    Tfrmexp dialog(Tfrmexp::hotkey, nullptr);
    // Filling with "0" leaves the name label empty, so the later name can only come from the key
    // press.
    dialog.fill_hotkey_page({QStringLiteral("0"), false, false, false, 0});
    QCOMPARE(dialog.Label_hotkey_name->text(), QString());
    QTest::keyClick(dialog.Edit2, Qt::Key(key));
    QCOMPARE(dialog.Edit2->text(), code);
    QCOMPARE(dialog.Label_hotkey_name->text(), name);
    // Filling the page also updates the name label: a stored code of 112 shows "F1" without any
    // key press.
    dialog.fill_hotkey_page({QStringLiteral("112"), false, false, false, 0});
    QCOMPARE(dialog.Label_hotkey_name->text(), QStringLiteral("F1"));
}

void TestTfrmexp::buttons_end_the_dialog_data() {
    QTest::addColumn<Tfrmexp::Page>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    const int ok = Tfrmexp::ok;
    const int cancel = Tfrmexp::cancel;
    // Each page has its own pair of ending buttons. The rows check that the confirming one (Set,
    // Run or Syncronize) returns ok and its cancel button returns cancel.
    QTest::newRow("expiry Set") << Tfrmexp::expire_date << "BitBtn1" << ok;
    QTest::newRow("expiry cancel") << Tfrmexp::expire_date << "BitBtn2" << cancel;
    QTest::newRow("script Run") << Tfrmexp::script_settings << "BitBtn7" << ok;
    QTest::newRow("script cancel") << Tfrmexp::script_settings << "BitBtn5" << cancel;
    QTest::newRow("max pict Set") << Tfrmexp::max_pict_size << "Button1" << ok;
    QTest::newRow("max pict cancel") << Tfrmexp::max_pict_size << "Button2" << cancel;
    QTest::newRow("hotkey Set") << Tfrmexp::hotkey << "Button3" << ok;
    QTest::newRow("hotkey cancel") << Tfrmexp::hotkey << "Button4" << cancel;
    QTest::newRow("memo Set") << Tfrmexp::memotext << "Button7" << ok;
    QTest::newRow("memo cancel") << Tfrmexp::memotext << "Button6" << cancel;
    QTest::newRow("title Set") << Tfrmexp::title << "BitBtn10" << ok;
    QTest::newRow("title cancel") << Tfrmexp::title << "BitBtn8" << cancel;
    QTest::newRow("global Set") << Tfrmexp::global << "BitBtn12" << ok;
    QTest::newRow("global cancel") << Tfrmexp::global << "BitBtn13" << cancel;
    QTest::newRow("sync Syncronize") << Tfrmexp::synchronization << "btn_online" << ok;
    QTest::newRow("sync cancel") << Tfrmexp::synchronization << "BitBtn15" << cancel;
}

void TestTfrmexp::buttons_end_the_dialog() {
    QFETCH(Tfrmexp::Page, page);
    QFETCH(QString, button);
    QFETCH(int, result);
    Tfrmexp dialog(page, nullptr);
    // click comes from the modal-dialog helpers and presses the named child while the dialog is
    // running, and run_modal's return value is the code the dialog ended with.
    QCOMPARE(run_modal(dialog, [&] { click(dialog, qPrintable(button)); }), result);
}

void TestTfrmexp::enter_and_escape_data() {
    QTest::addColumn<Tfrmexp::Page>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    const int ok = Tfrmexp::ok;
    const int cancel = Tfrmexp::cancel;
    // timed_out stands for the outcome where the key left the dialog open. The test lambda ends
    // the dialog with that value itself, so a key that does nothing gives a distinct result
    // instead of hanging.
    const int stays = timed_out;
    const QList<Tfrmexp::Page> pages{Tfrmexp::expire_date,   Tfrmexp::script_settings,
                                     Tfrmexp::max_pict_size, Tfrmexp::hotkey,
                                     Tfrmexp::memotext,      Tfrmexp::title,
                                     Tfrmexp::global,        Tfrmexp::synchronization};
    for (Tfrmexp::Page page : pages) {
        QTest::addRow("page %d Enter", int(page)) << page << int(Qt::Key_Return) << ok;
        // On the hotkey page Escape is captured by the key field as an ordinary key (code 27, as
        // the pages tests show), so it does not cancel there. On every other page Escape cancels
        // and Enter confirms.
        QTest::addRow("page %d Escape", int(page))
            << page << int(Qt::Key_Escape) << (page == Tfrmexp::hotkey ? stays : cancel);
    }
}

void TestTfrmexp::enter_and_escape() {
    QFETCH(Tfrmexp::Page, page);
    QFETCH(int, key);
    QFETCH(int, result);
    Tfrmexp dialog(page, nullptr);
    const int ended = run_modal(dialog, [&] {
        // The key goes to the dialog itself. Afterwards, if it is still visible, the lambda ends
        // it so that run_modal always returns.
        QTest::keyClick(&dialog, Qt::Key(key));
        if (dialog.isVisible())
            dialog.done(timed_out); // the key did not end it
    });
    QCOMPARE(ended, result);
}

void TestTfrmexp::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Object names and expected visible text for every captioned control on all eight pages. The
    // texts are kept exactly as shown, with their spacing and spelling, including the double space
    // in the hotkey label and "Syncronize".
    const QList<std::pair<const char*, const char*>> captions{
        {"Label1", "expire date:"},
        {"RadioGroupexp", "Action"},
        {"BitBtn1", "Set"},
        {"BitBtn2", "cancel"},
        {"BitBtn3", "reset"},
        {"Label2", "Script Path"},
        {"BitBtn4", "Select..."},
        {"Label3", "repeat every"},
        {"Label4", "secs : 0 = no-repeat"},
        {"Label9", "Error message Output (エラー出力先)"},
        {"RadioButton1", "MemoText"},
        {"RadioButton2", "Popup"},
        {"RadioButton3", "File(scripterror.log)"},
        {"BitBtn7", "Run"},
        {"BitBtn5", "cancel"},
        {"BitBtn6", "reset"},
        {"BitBtn11", "Help"},
        {"Label5", "Set maximum picture size (px)"},
        {"CheckBox_maxdefault", "as Default setting"},
        {"Button1", "Set"},
        {"Button2", "cancel"},
        {"Label6", "Hotkey  (0=disable)"},
        {"Edit2", "0"},
        {"Button5", "Disable hotkey"},
        {"CheckBox1", "Alt"},
        {"CheckBox2", "Ctrl"},
        {"CheckBox3", "Shift"},
        {"RadioGrouphotkey", "Action"},
        {"Button3", "Set"},
        {"Button4", "cancel"},
        {"Label7", "Memo text"},
        {"SpeedButton1", "Font..."},
        {"Button7", "Set"},
        {"Button6", "cancel"},
        {"Label8", "Title :"},
        {"Label10", "Title bar Height (GLOBAL SETTING) :"},
        {"Label11", "Pixel (Default = 15)"},
        {"BitBtn10", "Set"},
        {"BitBtn8", "cancel"},
        {"BitBtn9", "clear"},
        {"CheckBox_ini_confirmremove", "メモを剥がすときにゴミ箱へ入れるか尋ねる (default=off)"},
        {"Label12", "メモ新規作成時の位置を指定 (単位px)"},
        {"Label13", "x:"},
        {"Label14", "y:"},
        {"Edit_ini_posnewx", "0"},
        {"Edit_ini_posnewy", "0"},
        {"CheckBox_ini_horizscrollbar",
         "スクロールバー表示時に横スクロールバーも表示 (default=off 縦スクロールのみ)"},
        {"Label15", "Default paper color / デフォルトメモ色"},
        {"ComboBox2", "default color"},
        {"CheckBox_autosave", "AUTO SAVE per / オートセーブ(分毎)"},
        {"Label16", "min."},
        {"CheckBox_backup", "AUTO Backup / 自動バックアップ（１日毎）"},
        {"CheckBox_dontarrangelockedmemo",
         "Dont arrange locked memo / 整列時にロック状態のメモはそのままにする"},
        {"GroupBox1", "default settings for picture paper"},
        {"CheckBox_pict_usepin", "Use Pin / デフォルトでピンを表示"},
        {"CheckBox_pict_addframe", "Add Frame / デフォルトでフレームを表示"},
        {"GroupBox2", "Network : quillomatic online setting"},
        {"Button9", "Create account / online 新規登録"},
        {"Button10", "Help?"},
        {"Label17", "server"},
        {"Button8", "default"},
        {"Label18", "username"},
        {"Label19", "password"},
        {"Label20", "proxyアドレス"},
        {"Label21", "proxy port"},
        {"BitBtn12", "Set"},
        {"BitBtn13", "cancel"},
        {"Label_online", "Modified by online"},
        {"btn_online", "Syncronize"},
        {"BitBtn15", "cancel"},
    };
    for (const auto& [name, text] : captions)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text);
}

void TestTfrmexp::captions() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    // All pages exist in every dialog, so the GLOBAL page is used for every row, including
    // controls on pages that are hidden.
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    const auto* widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(caption(widget), text);
}

void TestTfrmexp::choices_and_defaults() {
    Tfrmexp dialog(Tfrmexp::expire_date, nullptr);
    // The expiry action group offers two choices and starts on the first one. The hotkey action
    // group below follows the same pattern.
    QCOMPARE(choice_texts(dialog.RadioGroupexp),
             QStringList({QStringLiteral("Fade out"), QStringLiteral("Bring to Front")}));
    QCOMPARE(checked_choice(dialog.RadioGroupexp), 0);
    QCOMPARE(
        choice_texts(dialog.RadioGrouphotkey),
        QStringList({QStringLiteral("Bring to front ALL"), QStringLiteral("Create New Paper")}));
    QCOMPARE(checked_choice(dialog.RadioGrouphotkey), 0);
    // The default colour combo has five entries from "Red" to "Gray" and starts with no selection.
    // A current index of -1 is how the GLOBAL page keeps a colour setting it cannot show, as a
    // pages test checks.
    QCOMPARE(dialog.ComboBox2->count(), 5);
    QCOMPARE(dialog.ComboBox2->itemText(0), QStringLiteral("Red"));
    QCOMPARE(dialog.ComboBox2->itemText(4), QStringLiteral("Gray"));
    QCOMPARE(dialog.ComboBox2->currentIndex(), -1);
    QVERIFY(dialog.ComboBox1->isEditable());
    // The hotkey field is read-only, so typed characters cannot enter it. Its text changes only
    // through the dialog's own key handling and fill_hotkey_page.
    QVERIFY(dialog.Edit2->isReadOnly());
    // The time picker shows only hours, minutes and seconds. The pages tests check that its date
    // is still kept.
    QCOMPARE(dialog.DateTimePicker1->displayedSections(), QDateTimeEdit::HourSection |
                                                              QDateTimeEdit::MinuteSection |
                                                              QDateTimeEdit::SecondSection);
    QCOMPARE(dialog.Memo1->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    QVERIFY(dialog.SpeedButton1->autoRaise());
}

void TestTfrmexp::number_fields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("value");
    // Each row gives a spin box's minimum, maximum, step and starting value. The title bar height
    // starts at its minimum of 15 and the autosave minutes at 1.
    QTest::newRow("repeat interval") << "SpinEdit1" << 0 << 600000 << 10 << 0;
    QTest::newRow("picture size") << "SpinEdit2" << 0 << 2000 << 10 << 0;
    QTest::newRow("title bar height") << "SpinEdit3" << 15 << 30 << 1 << 15;
    QTest::newRow("autosave minutes") << "edit_autosave_min" << 1 << 65535 << 10 << 1;
}

void TestTfrmexp::number_fields() {
    QFETCH(QString, name);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, step);
    QFETCH(int, value);
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    const auto* field = dialog.findChild<QSpinBox*>(name);
    QVERIFY(field);
    QCOMPARE(field->minimum(), min);
    QCOMPARE(field->maximum(), max);
    QCOMPARE(field->singleStep(), step);
    QCOMPARE(field->value(), value);
}

void TestTfrmexp::every_control_has_an_accessible_name_data() {
    // Reuses the page rows. Only the page column is fetched, and the other columns are simply not
    // read.
    each_use_shows_only_its_page_data();
}

void TestTfrmexp::every_control_has_an_accessible_name() {
    QFETCH(Tfrmexp::Page, page);
    Tfrmexp dialog(page, nullptr);
    // The dialog is shown so that accessibility interfaces for its widgets are available when
    // queried.
    dialog.show();
    QWidget* sheet = dialog.PageControl1->currentWidget();
    // The page's controls sit on the page or in its groups; what lies deeper
    // is part of a control and named by Qt.
    for (QWidget* control : sheet->findChildren<QWidget*>()) {
        QWidget* parent = control->parentWidget();
        // Children nested in anything other than the page or a group box, such as the parts of a
        // spin box or calendar, are skipped.
        if (parent != sheet && !qobject_cast<QGroupBox*>(parent))
            continue;
        const QString name = control->objectName();
        QVERIFY2(!accessible_name(control).isEmpty(),
                 qPrintable(name + " " + control->metaObject()->className()));
    }
}

void TestTfrmexp::fields_are_named_after_their_labels() {
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    // These fields get the text of the label beside them as their name, as a screen reader would
    // announce it.
    QCOMPARE(accessible_name(dialog.Edit2), QStringLiteral("Hotkey  (0=disable)"));
    QCOMPARE(accessible_name(dialog.SpinEdit3),
             QStringLiteral("Title bar Height (GLOBAL SETTING) :"));
    QCOMPARE(accessible_name(dialog.Edit_online_pass), QStringLiteral("password"));
    QCOMPARE(accessible_name(dialog.ComboBox2),
             QStringLiteral("Default paper color / デフォルトメモ色"));
    // set_sync_captions changes the sync page's label and button text, and the list's name must
    // follow the new label text.
    dialog.set_sync_captions(QStringLiteral("new memo created by online"),
                             QStringLiteral("Create"));
    QCOMPARE(accessible_name(dialog.CheckListBox_online),
             QStringLiteral("new memo created by online"));
    QCOMPARE(dialog.Label_online->text(), QStringLiteral("new memo created by online"));
    QCOMPARE(dialog.btn_online->text(), QStringLiteral("Create"));
}

void TestTfrmexp::password_shows_stars() {
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    QCOMPARE(dialog.Edit_online_pass->echoMode(), QLineEdit::Password);
    const QLineEdit* field = dialog.Edit_online_pass;
    // Asks the field's own style which character it uses to mask a password; it must be '*'.
    QCOMPARE(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field),
             int('*'));
}

QTEST_MAIN(TestTfrmexp)
#include "test_tfrmexp.moc"
