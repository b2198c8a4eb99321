// The eight pages of the settings dialog: their controls with names,
// captions, ranges and defaults, laid out top to bottom.
#include "tfrmexp.h"

#include "translate_window.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the widget its object name, the string QObject::findChild matches, and hands back the same
// pointer, so that each control is created, named and stored in one expression. The name is read
// as Latin-1, so only plain one-byte characters belong in it.
template <class Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The label is made without a parent; adding it to a layout that sits on a page makes the page its
// parent, so it is deleted with the page.
QLabel* label(const char* name, const QString& text) {
    return named(new QLabel(text), name);
}

QPushButton* button(const char* name, const QString& text) {
    return named(new QPushButton(text), name);
}

QCheckBox* check_box(const char* name, const QString& text) {
    return named(new QCheckBox(text), name);
}

// With no text given, the field starts empty, as the title, server, username, password and proxy
// fields do.
QLineEdit* line_edit(const char* name, const QString& text = {}) {
    return named(new QLineEdit(text), name);
}

// The range is set before the value because QSpinBox clamps every value to its current range.
// Under the default range of 0 to 99, a value of 600 would first become 99.
QSpinBox* spin_edit(const char* name, int min, int max, int step, int value) {
    auto* spin = named(new QSpinBox, name);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

// Screen readers name a field after the label beside it.
void label_for(QLabel* label, QWidget* field) {
    // setBuddy makes the label's shortcut move the focus to the field. The accessible name is
    // copied from the label's text as it is now, so a later change to that text does not follow.
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

// A titled group of choices in two columns, the first one chosen.
QGroupBox* radio_group(const char* name, const QString& title, const QStringList& items,
                       QButtonGroup*& choices) {
    // The group box parents both the grid and the QButtonGroup, so the choices are deleted with
    // it. Each button's id is its index in items, so checkedId() gives the position of the chosen
    // entry.
    auto* group = named(new QGroupBox(title), name);
    auto* grid = new QGridLayout(group);
    choices = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i]);
        choices->addButton(item, i);
        // Two per row: items 0 and 1 fill row 0, and an item 2 would start row 1 in column 0.
        grid->addWidget(item, i / 2, i % 2);
    }
    // items must not be empty, because button(0) is used without a check. The reference parameter
    // stores the new QButtonGroup in the caller's member.
    choices->button(0)->setChecked(true);
    return group;
}

// The trailing stretch keeps the widgets at their natural width, pushed to the left. Passing false
// lets an expanding widget, such as the script path box, take the spare width instead.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch_after = true) {
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch_after)
        layout->addStretch();
    return layout;
}

// The page's buttons at its bottom right, after anything put left of them.
QHBoxLayout* button_row(std::initializer_list<QWidget*> buttons, QWidget* left = nullptr) {
    auto* layout = new QHBoxLayout;
    if (left)
        layout->addWidget(left);
    layout->addStretch();
    for (QWidget* widget : buttons)
        layout->addWidget(widget);
    return layout;
}

// Each page gets a margin of 10 on every side and spacing of 6 between rows; the global page
// lowers the spacing to 4.
QVBoxLayout* page_layout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    return layout;
}

// addTab makes the tab widget the page's parent. The caption serves as both the tab text and the
// page's accessible name.
QWidget* add_page(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* page = named(new QWidget, name);
    page->setAccessibleName(caption);
    tabs->addTab(page, caption);
    return page;
}

} // namespace

Tfrmexp::PageKeys Tfrmexp::build_expiry_page() {
    TabSheet1 = add_page(PageControl1, "TabSheet1", QStringLiteral("expire date"));
    Label1 = label("Label1", QStringLiteral("expire date:"));
    MonthCalendar1 = named(new QCalendarWidget, "MonthCalendar1");
    DateTimePicker1 = named(new QDateTimeEdit, "DateTimePicker1");
    // Shows the time of day only but holds the whole moment: the calendar
    // sets its date.
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // A label can have only one buddy, so the calendar gets it. The time field receives the same
    // accessible name directly, so both fields read as "expire date:".
    label_for(Label1, MonthCalendar1);
    DateTimePicker1->setAccessibleName(Label1->text());
    // expiry_actions_ gets ids 0 for "Fade out" and 1 for "Bring to Front", with "Fade out" chosen
    // at the start.
    RadioGroupexp = radio_group("RadioGroupexp", QStringLiteral("Action"),
                                {QStringLiteral("Fade out"), QStringLiteral("Bring to Front")},
                                expiry_actions_);
    BitBtn1 = button("BitBtn1", QStringLiteral("Set"));
    BitBtn2 = button("BitBtn2", QStringLiteral("cancel"));
    BitBtn3 = button("BitBtn3", QStringLiteral("reset"));

    auto* layout = page_layout(TabSheet1);
    layout->addWidget(Label1);
    layout->addLayout(row({MonthCalendar1}));
    layout->addLayout(row({DateTimePicker1}));
    layout->addWidget(RadioGroupexp);
    layout->addStretch();
    layout->addLayout(button_row({BitBtn1, BitBtn2, BitBtn3}));
    // The calendar takes the first focus, Enter presses Set and Escape presses cancel. The "reset"
    // button has no key.
    return {MonthCalendar1, BitBtn1, BitBtn2};
}

Tfrmexp::PageKeys Tfrmexp::build_script_page() {
    TabSheet2 = add_page(PageControl1, "TabSheet2", QStringLiteral("Script settings"));
    Label2 = label("Label2", QStringLiteral("Script Path"));
    ComboBox1 = named(new QComboBox, "ComboBox1");
    // The path can be typed. With NoInsert, pressing Enter does not add the typed path to the
    // list, and Expanding lets the box fill the row beside "Select...".
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label_for(Label2, ComboBox1);
    BitBtn4 = button("BitBtn4", QStringLiteral("Select..."));
    Label3 = label("Label3", QStringLiteral("repeat every"));
    Label4 = label("Label4", QStringLiteral("secs : 0 = no-repeat"));
    // Seconds from 0 to 600000 in steps of 10. The initial value of 0 matches the label's "0 =
    // no-repeat".
    SpinEdit1 = spin_edit("SpinEdit1", 0, 600000, 10, 0);
    label_for(Label3, SpinEdit1);
    Label9 = label("Label9", QStringLiteral("Error message Output (エラー出力先)"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("MemoText")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Popup")), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("File(scripterror.log)")), "RadioButton3");
    // The group is parented to the page, and its ids 0, 1 and 2 follow the order MemoText, Popup,
    // File. Unlike radio_group, nothing here checks a button, so none is chosen until one is set
    // or clicked.
    script_outputs_ = new QButtonGroup(TabSheet2);
    script_outputs_->addButton(RadioButton1, 0);
    script_outputs_->addButton(RadioButton2, 1);
    script_outputs_->addButton(RadioButton3, 2);
    BitBtn7 = button("BitBtn7", QStringLiteral("Run"));
    BitBtn5 = button("BitBtn5", QStringLiteral("cancel"));
    BitBtn6 = button("BitBtn6", QStringLiteral("reset"));
    BitBtn11 = button("BitBtn11", QStringLiteral("Help"));

    auto* layout = page_layout(TabSheet2);
    layout->addWidget(Label2);
    layout->addLayout(row({ComboBox1, BitBtn4}, false));
    layout->addLayout(row({Label3, SpinEdit1, Label4}));
    layout->addSpacing(8);
    layout->addWidget(Label9);
    layout->addLayout(row({RadioButton1, RadioButton2, RadioButton3}));
    layout->addStretch();
    // "Help" is the left widget, so it sits alone at the bottom left, apart from Run, cancel and
    // reset.
    layout->addLayout(button_row({BitBtn7, BitBtn5, BitBtn6}, BitBtn11));
    return {ComboBox1, BitBtn7, BitBtn5};
}

Tfrmexp::PageKeys Tfrmexp::build_max_pict_page() {
    TabSheet3 = add_page(PageControl1, "TabSheet3", QStringLiteral("Max pict size"));
    Label5 = label("Label5", QStringLiteral("Set maximum picture size (px)"));
    // Pixels from 0 to 2000 in steps of 10, starting at 0.
    SpinEdit2 = spin_edit("SpinEdit2", 0, 2000, 10, 0);
    label_for(Label5, SpinEdit2);
    CheckBox_maxdefault = check_box("CheckBox_maxdefault", QStringLiteral("as Default setting"));
    Button1 = button("Button1", QStringLiteral("Set"));
    Button2 = button("Button2", QStringLiteral("cancel"));

    auto* layout = page_layout(TabSheet3);
    layout->addWidget(Label5);
    layout->addLayout(row({SpinEdit2}));
    layout->addWidget(CheckBox_maxdefault);
    layout->addStretch();
    layout->addLayout(button_row({Button1, Button2}));
    return {SpinEdit2, Button1, Button2};
}

Tfrmexp::PageKeys Tfrmexp::build_hotkey_page() {
    TabSheet4 = add_page(PageControl1, "TabSheet4", QStringLiteral("Hotkey"));
    Label6 = label("Label6", QStringLiteral("Hotkey  (0=disable)"));
    Edit2 = line_edit("Edit2", QStringLiteral("0"));
    // Read-only, so typing cannot put characters into the field; it starts at "0", the label's
    // value for a disabled hot key.
    Edit2->setReadOnly(true);
    label_for(Label6, Edit2);
    Label_hotkey_name = label("Label_hotkey_name", QString());
    // The minimum width of 80 reserves room, so the Disable button does not shift sideways when a
    // key name appears in the empty label.
    Label_hotkey_name->setMinimumWidth(80);
    // The label has no text to name it by, so it is given a fixed accessible name.
    Label_hotkey_name->setAccessibleName(QStringLiteral("Key"));
    keep_as_designed(Label_hotkey_name); // a key's name, not a caption
    Button5 = button("Button5", QStringLiteral("Disable hotkey"));
    CheckBox1 = check_box("CheckBox1", QStringLiteral("Alt"));
    CheckBox2 = check_box("CheckBox2", QStringLiteral("Ctrl"));
    CheckBox3 = check_box("CheckBox3", QStringLiteral("Shift"));
    // hotkey_actions_ gets ids 0 for "Bring to front ALL" and 1 for "Create New Paper", with the
    // first chosen.
    RadioGrouphotkey =
        radio_group("RadioGrouphotkey", QStringLiteral("Action"),
                    {QStringLiteral("Bring to front ALL"), QStringLiteral("Create New Paper")},
                    hotkey_actions_);
    Button3 = button("Button3", QStringLiteral("Set"));
    Button4 = button("Button4", QStringLiteral("cancel"));

    auto* layout = page_layout(TabSheet4);
    layout->addWidget(Label6);
    layout->addLayout(row({Edit2, Label_hotkey_name, Button5}));
    layout->addLayout(row({CheckBox1, CheckBox2, CheckBox3}));
    layout->addWidget(RadioGrouphotkey);
    layout->addStretch();
    layout->addLayout(button_row({Button3, Button4}));
    // Set is the Enter button, and the Escape slot is left null.
    return {Edit2, Button3, nullptr};
}

Tfrmexp::PageKeys Tfrmexp::build_memo_page() {
    TabSheet5 = add_page(PageControl1, "TabSheet5", QStringLiteral("Memotext"));
    Label7 = label("Label7", QStringLiteral("Memo text"));
    Memo1 = named(new QTextEdit, "Memo1");
    // Plain text only. Pasted rich text comes in without formatting.
    Memo1->setAcceptRichText(false);
    // Centring is set in the document's default text option, so it applies to every paragraph,
    // including ones typed or filled in later.
    QTextOption centred = Memo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo1->document()->setDefaultTextOption(centred);
    label_for(Label7, Memo1);
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Font..."));
    // The Font... button stays flat until the pointer passes over it.
    SpeedButton1->setAutoRaise(true);
    Button7 = button("Button7", QStringLiteral("Set"));
    Button6 = button("Button6", QStringLiteral("cancel"));

    auto* layout = page_layout(TabSheet5);
    layout->addWidget(Label7);
    // A stretch factor of 1 makes the memo take all spare height, so this page needs no trailing
    // stretch.
    layout->addWidget(Memo1, 1);
    layout->addLayout(button_row({Button7, Button6}, SpeedButton1));
    return {Memo1, Button7, Button6};
}

Tfrmexp::PageKeys Tfrmexp::build_title_page() {
    TabSheet6 = add_page(PageControl1, "TabSheet6", QStringLiteral("Title"));
    Label8 = label("Label8", QStringLiteral("Title :"));
    Edittitle = line_edit("Edittitle");
    label_for(Label8, Edittitle);
    Label10 = label("Label10", QStringLiteral("Title bar Height (GLOBAL SETTING) :"));
    Label11 = label("Label11", QStringLiteral("Pixel (Default = 15)"));
    // The 15 … 30 range and the start of 15 match Label11's "Default = 15".
    SpinEdit3 = spin_edit("SpinEdit3", 15, 30, 1, 15);
    label_for(Label10, SpinEdit3);
    BitBtn10 = button("BitBtn10", QStringLiteral("Set"));
    BitBtn8 = button("BitBtn8", QStringLiteral("cancel"));
    BitBtn9 = button("BitBtn9", QStringLiteral("clear"));

    auto* layout = page_layout(TabSheet6);
    // No trailing stretch, so the title field expands between its label and "clear".
    layout->addLayout(row({Label8, Edittitle, BitBtn9}, false));
    layout->addLayout(row({Label10, SpinEdit3, Label11}));
    layout->addStretch();
    layout->addLayout(button_row({BitBtn10, BitBtn8}));
    return {Edittitle, BitBtn10, BitBtn8};
}

Tfrmexp::PageKeys Tfrmexp::build_global_page() {
    TabSheet7 = add_page(PageControl1, "TabSheet7", QStringLiteral("GLOBAL"));
    CheckBox_ini_confirmremove =
        check_box("CheckBox_ini_confirmremove",
                  QStringLiteral("メモを剥がすときにゴミ箱へ入れるか尋ねる (default=off)"));
    Label12 = label("Label12", QStringLiteral("メモ新規作成時の位置を指定 (単位px)"));
    Label13 = label("Label13", QStringLiteral("x:"));
    Label14 = label("Label14", QStringLiteral("y:"));
    Edit_ini_posnewx = line_edit("Edit_ini_posnewx", QStringLiteral("0"));
    Edit_ini_posnewy = line_edit("Edit_ini_posnewy", QStringLiteral("0"));
    // Room for a coordinate or a port, not a sentence.
    for (QLineEdit* number : {Edit_ini_posnewx, Edit_ini_posnewy})
        number->setMaximumWidth(80);
    label_for(Label13, Edit_ini_posnewx);
    label_for(Label14, Edit_ini_posnewy);
    CheckBox_ini_horizscrollbar = check_box(
        "CheckBox_ini_horizscrollbar",
        QStringLiteral(
            "スクロールバー表示時に横スクロールバーも表示 (default=off 縦スクロールのみ)"));
    Label15 = label("Label15", QStringLiteral("Default paper color / デフォルトメモ色"));
    ComboBox2 = named(new QComboBox, "ComboBox2");
    // Editable with NoInsert, so a typed colour name stays in the edit field and is not added to
    // the five items.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->addItems({QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("Green"),
                         QStringLiteral("Blue"), QStringLiteral("Gray")});
    // No item is current, so the edit field shows only the text set by the next call until the
    // user picks or types a colour.
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QStringLiteral("default color"));
    label_for(Label15, ComboBox2);
    CheckBox_autosave =
        check_box("CheckBox_autosave", QStringLiteral("AUTO SAVE per / オートセーブ(分毎)"));
    // Minutes from 1 to 65535. The step of 10 starts from 1, so the arrows give 1, 11, 21 and so
    // on.
    edit_autosave_min = spin_edit("edit_autosave_min", 1, 65535, 10, 1);
    Label16 = label("Label16", QStringLiteral("min."));
    // The check box sits before the spin box, so "min." after it becomes its label and gives the
    // accessible name.
    label_for(Label16, edit_autosave_min);
    CheckBox_backup =
        check_box("CheckBox_backup", QStringLiteral("AUTO Backup / 自動バックアップ（１日毎）"));
    CheckBox_dontarrangelockedmemo = check_box(
        "CheckBox_dontarrangelockedmemo",
        QStringLiteral("Dont arrange locked memo / 整列時にロック状態のメモはそのままにする"));

    GroupBox1 =
        named(new QGroupBox(QStringLiteral("default settings for picture paper")), "GroupBox1");
    CheckBox_pict_usepin =
        check_box("CheckBox_pict_usepin", QStringLiteral("Use Pin / デフォルトでピンを表示"));
    CheckBox_pict_addframe = check_box("CheckBox_pict_addframe",
                                       QStringLiteral("Add Frame / デフォルトでフレームを表示"));
    // The two picture defaults stack with spacing of only 2 inside their group box.
    auto* pictures = new QVBoxLayout(GroupBox1);
    pictures->setSpacing(2);
    pictures->addWidget(CheckBox_pict_usepin);
    pictures->addWidget(CheckBox_pict_addframe);

    GroupBox2 =
        named(new QGroupBox(QStringLiteral("Network : quillomatic online setting")), "GroupBox2");
    Button9 = button("Button9", QStringLiteral("Create account / online 新規登録"));
    Button10 = button("Button10", QStringLiteral("Help?"));
    Label17 = label("Label17", QStringLiteral("server"));
    Edit_online_server = line_edit("Edit_online_server");
    Button8 = button("Button8", QStringLiteral("default"));
    Label18 = label("Label18", QStringLiteral("username"));
    Edit_online_id = line_edit("Edit_online_id");
    Label19 = label("Label19", QStringLiteral("password"));
    Edit_online_pass = line_edit("Edit_online_pass");
    // Password echo mode hides the typed characters.
    Edit_online_pass->setEchoMode(QLineEdit::Password);
    Edit_online_pass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Label20 = label("Label20", QStringLiteral("proxyアドレス"));
    Edit_online_proxy = line_edit("Edit_online_proxy");
    Label21 = label("Label21", QStringLiteral("proxy port"));
    Edit_online_proxyport = line_edit("Edit_online_proxyport");
    Edit_online_proxyport->setMaximumWidth(80);
    // The proxy is an advanced setting: its labels are greyed and its fields
    // sit on the button face colour.
    for (QLabel* grey : {Label20, Label21}) {
        QPalette palette = grey->palette();
        // The palette's disabled text colour becomes the label's normal text colour, so the label
        // looks greyed while staying enabled and readable by screen readers.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::Text));
        grey->setPalette(palette);
    }
    for (QLineEdit* field : {Edit_online_proxy, Edit_online_proxyport}) {
        QPalette palette = field->palette();
        // A field's background (Base) takes the button colour.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        field->setPalette(palette);
    }
    label_for(Label17, Edit_online_server);
    label_for(Label18, Edit_online_id);
    label_for(Label19, Edit_online_pass);
    label_for(Label20, Edit_online_proxy);
    label_for(Label21, Edit_online_proxyport);
    auto* network = new QGridLayout(GroupBox2);
    network->setVerticalSpacing(4);
    // In the grid, column 0 holds labels, column 1 fields and column 2 the "default" button. The
    // account buttons span all three columns of row 0.
    network->addLayout(row({Button9, Button10}), 0, 0, 1, 3);
    network->addWidget(Label17, 1, 0);
    network->addWidget(Edit_online_server, 1, 1);
    network->addWidget(Button8, 1, 2);
    network->addWidget(Label18, 2, 0);
    network->addWidget(Edit_online_id, 2, 1);
    network->addWidget(Label19, 3, 0);
    network->addWidget(Edit_online_pass, 3, 1);
    network->addWidget(Label20, 4, 0);
    auto* proxy = row({Edit_online_proxy}, false);
    proxy->addSpacing(12);
    proxy->addWidget(Label21);
    proxy->addWidget(Edit_online_proxyport);
    // The proxy row spans columns 1 and 2, so the port field reaches under the "default" button's
    // column.
    network->addLayout(proxy, 4, 1, 1, 2);

    BitBtn12 = button("BitBtn12", QStringLiteral("Set"));
    BitBtn13 = button("BitBtn13", QStringLiteral("cancel"));

    auto* layout = page_layout(TabSheet7);
    // Lowers the spacing from page_layout's 6 to 4 for this page, the tallest of the eight.
    layout->setSpacing(4);
    layout->addWidget(CheckBox_ini_confirmremove);
    layout->addLayout(row({Label12, Label13, Edit_ini_posnewx, Label14, Edit_ini_posnewy}));
    layout->addWidget(CheckBox_ini_horizscrollbar);
    layout->addLayout(row({Label15, ComboBox2}));
    layout->addLayout(row({CheckBox_autosave, edit_autosave_min, Label16}));
    layout->addWidget(CheckBox_backup);
    layout->addWidget(CheckBox_dontarrangelockedmemo);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    layout->addLayout(button_row({BitBtn12, BitBtn13}));
    // The first check box takes the focus, and Set and cancel answer Enter and Escape.
    return {CheckBox_ini_confirmremove, BitBtn12, BitBtn13};
}

Tfrmexp::PageKeys Tfrmexp::build_sync_page() {
    TabSheet8 = add_page(PageControl1, "TabSheet8", QStringLiteral("Synchronization"));
    Label_online = label("Label_online", QStringLiteral("Modified by online"));
    // The list starts empty; its checkable items come from fill_sync_page, and sync_page reads
    // their check marks back in the same order.
    CheckListBox_online = named(new QListWidget, "CheckListBox_online");
    label_for(Label_online, CheckListBox_online);
    btn_online = button("btn_online", QStringLiteral("Syncronize"));
    BitBtn15 = button("BitBtn15", QStringLiteral("cancel"));

    auto* layout = page_layout(TabSheet8);
    layout->addWidget(Label_online);
    // A stretch factor of 1 lets the list take the spare height, above the Syncronize and cancel
    // buttons.
    layout->addWidget(CheckListBox_online, 1);
    layout->addLayout(button_row({btn_online, BitBtn15}));
    return {CheckListBox_online, btn_online, BitBtn15};
}
