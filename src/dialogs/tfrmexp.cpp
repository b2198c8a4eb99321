/*
 * The settings dialog has eight pages, but each instance shows only the one it was built for. The
 * constructor builds every page in Page order, connects all handlers, and then hides and disables
 * every other tab. A caller fills its page with the matching fill_ method, runs the dialog, and on
 * ok reads the controls back through the matching getter. The exp_pages functions turn those
 * values into settings. Buttons end the dialog with done(ok) or done(cancel), and Escape clicks
 * the shown page's cancel button. The optional callbacks preview_memo, choose_memo_font and
 * bar_height_changed are called only when set.
 */
#include "tfrmexp.h"

#include "date_time.h"
#include "dialog_frame.h"
#include "message_box.h"
#include "page_window.h"
#include "program_folder.h"
#include "settings.h"
#include "translate_window.h"
#include "virtual_key.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// The page area; the dialog's own title bar comes on top of it.
const QSize page_area(546, 540);

// Checks the choice with the id, or none for an id that has no choice.
void check_choice(QButtonGroup* choices, int id) {
    // The group has no button for -1 or for any other unknown id.
    if (QAbstractButton* choice = choices->button(id)) {
        choice->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is turned off while
    // every button is cleared and then restored.
    choices->setExclusive(false);
    for (QAbstractButton* other : choices->buttons())
        other->setChecked(false);
    choices->setExclusive(true);
}

QString default_script_file_choice(QWidget* parent, const QString& folder) {
    // The default chooser for choose_script_file; assigning another function to that member
    // replaces it.
    return QFileDialog::getOpenFileName(parent, QString(), folder);
}

} // namespace

Tfrmexp::Tfrmexp(Page page, QWidget* owner)
    : QDialog(owner), choose_script_file(default_script_file_choice), page_(page) {
    setWindowTitle(QStringLiteral("setting"));
    setModal(true);
    QFont dialog_font = font();
    dialog_font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック")});
    dialog_font.setPixelSize(12);
    setFont(dialog_font);

    // The page's own buttons end the dialog: its title bar has none.
    QVBoxLayout* contents = frame_dialog(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(windowTitle());
    // One tab shows, and there is no other page to go to.
    PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(PageControl1);
    contents->addWidget(scroll);

    // Built in tab order, which is the order of Page.
    const std::array<PageKeys, 8> keys{
        build_expiry_page(), build_script_page(), build_max_pict_page(), build_hotkey_page(),
        build_memo_page(),   build_title_page(),  build_global_page(),   build_sync_page(),
    };
    // Connecting needs the widgets of every page, so it waits until all eight pages are built.
    connect_handlers();
    // Page values index the array because the pages are built in tab order.
    show_only(page, keys[page]);
    translate_window(this);

    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the dialog is placed in an area exactly its own framed size.
    place_in(screen ? screen->availableGeometry() : QRect(QPoint(), framed_size(page_area)));
}

void Tfrmexp::place_in(const QRect& work_area) {
    // Whatever size place_in_work_area gives becomes the fixed size; the scroll area around the
    // tabs holds a page larger than that.
    const QRect place = place_in_work_area(framed_size(page_area), work_area);
    setFixedSize(place.size());
    move(place.topLeft());
}

void Tfrmexp::place_beside(const QRect& paper) {
    // The screen under the paper's centre comes first, then the owner's screen, then the primary
    // one; with no screen at all the dialog does not move.
    const QScreen* screen = QGuiApplication::screenAt(paper.center());
    if (!screen)
        screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(::place_beside(size(), paper, screen->availableGeometry()).topLeft());
}

void Tfrmexp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A tool window is not given the keyboard by every window manager; what
    // the user types at once must reach the page's first field.
    activateWindow();
}

void Tfrmexp::show_only(Page page, const PageKeys& keys) {
    for (int index = 0; index < PageControl1->count(); ++index) {
        // Disabling as well as hiding keeps keyboard shortcuts from reaching the other pages.
        PageControl1->setTabVisible(index, index == page);
        PageControl1->setTabEnabled(index, index == page);
    }
    PageControl1->setCurrentIndex(page);
    // Each page names its first field, its Enter button and its Escape button in its PageKeys.
    keys.first->setFocus();
    keys.enter->setDefault(true);
    escape_button_ = keys.escape;
}

void Tfrmexp::connect_handlers() {
    // The set and OK buttons of several pages share one handler, since all of them end the dialog
    // with ok.
    for (QPushButton* set : {BitBtn1, BitBtn10, BitBtn12, BitBtn7, btn_online})
        connect(set, &QPushButton::clicked, this, &Tfrmexp::BitBtn1Click);
    for (QPushButton* set : {Button1, Button3, Button7})
        connect(set, &QPushButton::clicked, this, &Tfrmexp::Button1Click);
    // Every page's cancel button ends the dialog with cancel.
    for (QPushButton* cancel :
         {BitBtn2, BitBtn5, Button2, Button4, Button6, BitBtn8, BitBtn13, BitBtn15})
        connect(cancel, &QPushButton::clicked, this, &Tfrmexp::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmexp::BitBtn3Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tfrmexp::BitBtn6Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmexp::BitBtn4Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tfrmexp::BitBtn11Click);
    // The filter lets Edit2KeyDown turn key presses in the hot key field into key codes.
    Edit2->installEventFilter(this);
    // A text that is not a number converts to 0 here, and virtual_key_name is asked for 0.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& code) {
        Label_hotkey_name->setText(virtual_key_name(code.toInt()));
    });
    connect(Button5, &QPushButton::clicked, this, &Tfrmexp::Button5Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tfrmexp::BitBtn9Click);
    connect(Memo1, &QTextEdit::textChanged, this, &Tfrmexp::Memo1Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmexp::SpeedButton1Click);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, &Tfrmexp::SpinEdit3Change);
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &Tfrmexp::MonthCalendar1Click);
    connect(CheckBox_autosave, &QCheckBox::toggled, this, &Tfrmexp::CheckBox_autosaveClick);
    connect(Button8, &QPushButton::clicked, this, &Tfrmexp::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &Tfrmexp::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &Tfrmexp::Button10Click);
}

bool Tfrmexp::eventFilter(QObject* watched, QEvent* event) {
    // Edit2KeyDown's answer decides whether the field still receives the key; true consumes it.
    if (watched == Edit2 && event->type() == QEvent::KeyPress)
        return Edit2KeyDown(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void Tfrmexp::keyPressEvent(QKeyEvent* event) {
    // Escape clicks the page's own cancel button, so the dialog ends through done(cancel) as with
    // a mouse click. When no escape button is set, Escape does nothing.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (escape_button_)
        escape_button_->click();
}

// Modal results.

void Tfrmexp::BitBtn1Click() {
    // The caller tells set from cancel by exec's result, ok or cancel.
    done(ok);
}

void Tfrmexp::Button1Click() {
    done(ok);
}

void Tfrmexp::BitBtn2Click() {
    done(cancel);
}

// Page "expire date".

void Tfrmexp::BitBtn3Click() {
    // Day 0: the caller takes a moment before the paper's creation as no expiry.
    DateTimePicker1->setDateTime(from_day_count(0));
    done(ok);
}

void Tfrmexp::MonthCalendar1Click() {
    // Only the date changes; the time set in the picker is kept.
    DateTimePicker1->setDateTime(
        QDateTime(MonthCalendar1->selectedDate(), DateTimePicker1->dateTime().time()));
}

void Tfrmexp::fill_expiry_page(const ExpiryPageValues& values) {
    MonthCalendar1->setSelectedDate(values.calendar_date);
    DateTimePicker1->setDateTime(values.picker);
    // An action with no matching button, such as -1, leaves both choices unchecked.
    check_choice(expiry_actions_, values.action);
}

ExpiryPageValues Tfrmexp::expiry_page() const {
    // checkedId gives -1 when no action is checked.
    return {MonthCalendar1->selectedDate(), DateTimePicker1->dateTime(),
            expiry_actions_->checkedId()};
}

// Page "Script settings".

void Tfrmexp::BitBtn6Click() {
    // An empty path is what this button stores; the dialog then closes as if set.
    ComboBox1->setEditText(QString());
    done(ok);
}

void Tfrmexp::BitBtn4Click() {
    // The chooser opens in the folder of the file currently typed, when that file exists.
    const QString folder = script_start_folder(ComboBox1->currentText(), program_folder());
    const QString chosen = choose_script_file(this, folder);
    // A cancelled chooser returns an empty name, and the typed path is kept.
    if (!chosen.isEmpty())
        ComboBox1->setEditText(chosen);
}

void Tfrmexp::BitBtn11Click() {
    const QString help = script_help_file(program_folder(), shared_folder());
    // The shipped reference may be missing as well; the user is then told so rather than shown a
    // broken page.
    if (QFileInfo(help).isFile())
        open_page(help, this);
    else
        MessageBoxes::show(this, QMessageBox::NoIcon, QString(),
                           QStringLiteral("cant find help file"));
}

void Tfrmexp::fill_script_page(const ScriptPageValues& values) {
    ComboBox1->clear();
    ComboBox1->addItems(values.recent_scripts);
    // Selecting no item keeps the list from overwriting the edit text with its first entry. The
    // path is set afterwards, whether or not it is in the list.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(values.path);
    SpinEdit1->setValue(values.interval);
    check_choice(script_outputs_, values.output);
}

ScriptPageValues Tfrmexp::script_page() const {
    QStringList recent;
    for (int i = 0; i < ComboBox1->count(); ++i)
        recent.append(ComboBox1->itemText(i));
    // The list is read back in item order together with the typed path.
    return {recent, ComboBox1->currentText(), SpinEdit1->value(), script_outputs_->checkedId()};
}

// Page "Max pict size".

void Tfrmexp::fill_max_pict_page(const MaxPictPageValues& values) {
    SpinEdit2->setValue(values.max_size);
    CheckBox_maxdefault->setChecked(values.as_default);
}

MaxPictPageValues Tfrmexp::max_pict_page() const {
    return {SpinEdit2->value(), CheckBox_maxdefault->isChecked()};
}

// Page "Hotkey".

bool Tfrmexp::Edit2KeyDown(const QKeyEvent& event) {
    // These keys keep their dialog role, so the field can still be left or the page set.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // the dialog's own keys: "Set" and moving the focus
    default:
        break;
    }
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Every other key is consumed. A key with a code replaces the field's text with that code in
    // decimal; a key without one changes nothing. The field therefore never holds typed
    // characters.
    if (const auto code = virtual_key_code(Qt::Key(event.key()), keypad))
        Edit2->setText(QString::number(*code));
    return true;
}

void Tfrmexp::Button5Click() {
    // A key of 0 is how read_hotkey_page turns the hot key off.
    Edit2->setText(QStringLiteral("0"));
    done(ok);
}

void Tfrmexp::fill_hotkey_page(const HotkeyPageValues& values) {
    Edit2->setText(values.key_text);
    CheckBox1->setChecked(values.alt);
    CheckBox2->setChecked(values.ctrl);
    CheckBox3->setChecked(values.shift);
    check_choice(hotkey_actions_, values.action);
}

HotkeyPageValues Tfrmexp::hotkey_page() const {
    return {Edit2->text(), CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
            hotkey_actions_->checkedId()};
}

// Page "Memotext".

void Tfrmexp::Memo1Change() {
    // The caller's preview follows each edit of the memo text.
    if (preview_memo)
        preview_memo(Memo1->toPlainText());
}

void Tfrmexp::SpeedButton1Click() {
    if (choose_memo_font)
        choose_memo_font();
    // The preview is redrawn so a newly chosen font shows at once, even when the text has not
    // changed.
    Memo1Change();
}

void Tfrmexp::fill_memo_page(const QString& memo_text) {
    Memo1->setPlainText(memo_text);
}

QString Tfrmexp::memo_page() const {
    return Memo1->toPlainText();
}

// Page "Title".

void Tfrmexp::BitBtn9Click() {
    // An empty title makes title_page_text show the creation moment the next time the page is
    // filled.
    Edittitle->clear();
}

void Tfrmexp::SpinEdit3Change(int value) {
    // It also runs when fill_title_page changes the value, so a callback set before filling sees
    // the stored height.
    if (bar_height_changed)
        bar_height_changed(bounded(value, int_key::paper_bar_height.range));
}

void Tfrmexp::fill_title_page(const TitlePageValues& values) {
    Edittitle->setText(values.title);
    SpinEdit3->setValue(values.bar_height);
}

TitlePageValues Tfrmexp::title_page() const {
    return {Edittitle->text(), SpinEdit3->value()};
}

// Page "GLOBAL".

void Tfrmexp::CheckBox_autosaveClick() {
    // The minutes field takes input only while autosave is on.
    edit_autosave_min->setEnabled(CheckBox_autosave->isChecked());
}

void Tfrmexp::Button8Click() {
    Edit_online_server->setText(default_online_server());
}

// The pages of the server in the field, which serves them itself.
void Tfrmexp::Button9Click() {
    QDesktopServices::openUrl(
        online_page(Edit_online_server->text(), QStringLiteral("/users/add")));
}

void Tfrmexp::Button10Click() {
    QDesktopServices::openUrl(
        online_page(Edit_online_server->text(), QStringLiteral("/pages/about")));
}

void Tfrmexp::fill_global_page(const GlobalPageValues& values) {
    CheckBox_ini_confirmremove->setChecked(values.confirmremove);
    Edit_ini_posnewx->setText(values.posnewx);
    Edit_ini_posnewy->setText(values.posnewy);
    CheckBox_ini_horizscrollbar->setChecked(values.horizscrollbar);
    // Index -1 selects no entry; the combo then shows the "default color" text instead.
    ComboBox2->setCurrentIndex(values.default_color);
    if (values.default_color < 0)
        ComboBox2->setEditText(QStringLiteral("default color"));
    CheckBox_autosave->setChecked(values.useautosave);
    // toggled is emitted only on a change of state, so the minutes field's enabled state is set
    // here directly.
    CheckBox_autosaveClick();
    // The minutes are set after enabling, whether or not autosave is on, so the value survives a
    // later toggle.
    edit_autosave_min->setValue(values.autosave_min);
    CheckBox_backup->setChecked(values.usebackup);
    CheckBox_dontarrangelockedmemo->setChecked(values.dontarrangelockedmemo);
    CheckBox_pict_usepin->setChecked(values.pict_usepin);
    CheckBox_pict_addframe->setChecked(values.pict_addframe);
    Edit_online_server->setText(values.online_server);
    Edit_online_id->setText(values.online_id);
    Edit_online_pass->setText(values.online_pass);
    Edit_online_proxy->setText(values.online_proxy);
    Edit_online_proxyport->setText(values.online_proxyport);
}

// A combo with no selection returns -1, which read_global_page takes as keeping the stored colour.
GlobalPageValues Tfrmexp::global_page() const {
    return {
        CheckBox_ini_confirmremove->isChecked(),
        Edit_ini_posnewx->text(),
        Edit_ini_posnewy->text(),
        CheckBox_ini_horizscrollbar->isChecked(),
        ComboBox2->currentIndex(),
        CheckBox_autosave->isChecked(),
        edit_autosave_min->value(),
        CheckBox_backup->isChecked(),
        CheckBox_dontarrangelockedmemo->isChecked(),
        CheckBox_pict_usepin->isChecked(),
        CheckBox_pict_addframe->isChecked(),
        Edit_online_server->text(),
        Edit_online_id->text(),
        Edit_online_pass->text(),
        Edit_online_proxy->text(),
        Edit_online_proxyport->text(),
    };
}

// Page "Synchronization".

void Tfrmexp::fill_sync_page(const QList<SyncItem>& items) {
    CheckListBox_online->clear();
    for (const SyncItem& entry : items) {
        auto* item = new QListWidgetItem(entry.text, CheckListBox_online);
        // Without ItemIsEnabled the item still shows its check but the user cannot change it.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        if (entry.enabled)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        // Only Checked and Unchecked are used, so sync_page reads each item as true or false.
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void Tfrmexp::set_sync_captions(const QString& heading, const QString& button) {
    Label_online->setText(heading);
    // The heading doubles as the list's accessible name, so screen readers announce the same text.
    CheckListBox_online->setAccessibleName(heading);
    btn_online->setText(button);
}

QList<bool> Tfrmexp::sync_page() const {
    QList<bool> checks;
    for (int i = 0; i < CheckListBox_online->count(); ++i)
        checks.append(CheckListBox_online->item(i)->checkState() == Qt::Checked);
    return checks;
}
