#pragma once

#include "exp_pages.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;

// The settings dialog: eight pages serving text papers, picture papers and
// the main controller, one of them shown per use. A caller creates a fresh
// dialog for its page, fills the page, runs exec(), reads the page back when
// exec() returned Tfrmexp::ok, and deletes the dialog.
class Tfrmexp : public QDialog {
    Q_OBJECT
public:
    enum Page {
        expire_date,
        script_settings,
        max_pict_size,
        hotkey,
        memotext,
        title,
        global,
        synchronization,
    };
    // What exec() returns for "Set", "Run", "Syncronize" and the other OK
    // buttons, and for "cancel". Closing the window otherwise gives 0.
    static constexpr int ok = QDialog::Accepted;
    static constexpr int cancel = -1;

    // A dialog showing only `page`, centred in the owner's screen's work
    // area and above the papers, with the focus on the page's first field.
    Tfrmexp(Page page, QWidget* owner);

    Page page() const { return page_; }
    // Puts the dialog in the middle of the work area, no larger than it: on
    // a small screen the page scrolls, so that its buttons stay in reach.
    void place_in(const QRect& work_area);
    // Puts the dialog beside the paper it works on, so that a page that
    // previews on the paper leaves it in sight.
    void place_beside(const QRect& paper);

    // Filling and reading back the pages.
    void fill_expiry_page(const ExpiryPageValues& values);
    ExpiryPageValues expiry_page() const;
    void fill_script_page(const ScriptPageValues& values);
    ScriptPageValues script_page() const;
    void fill_max_pict_page(const MaxPictPageValues& values);
    MaxPictPageValues max_pict_page() const;
    void fill_hotkey_page(const HotkeyPageValues& values);
    HotkeyPageValues hotkey_page() const;
    void fill_memo_page(const QString& memo_text);
    QString memo_page() const;
    void fill_title_page(const TitlePageValues& values);
    TitlePageValues title_page() const;
    void fill_global_page(const GlobalPageValues& values);
    GlobalPageValues global_page() const;
    void fill_sync_page(const QList<SyncItem>& items);
    // The list's heading and the OK button's caption, for the second list of
    // a fetch.
    void set_sync_captions(const QString& heading, const QString& button);
    // The check mark of every item, in list order.
    QList<bool> sync_page() const;

    // What the dialog does outside itself, supplied by the caller before it
    // fills the page (filling runs them too).
    // The title bar height, 15 … 30, for every change of the field.
    std::function<void(int)> bar_height_changed;
    // Draws the memo text on the owning picture paper, for every change.
    std::function<void(const QString&)> preview_memo;
    // The owning picture paper's font command, run by "Font...".
    std::function<void()> choose_memo_font;
    // Asks the user for a script file, starting in the folder; empty when
    // the user cancels. Tests replace it.
    std::function<QString(QWidget* parent, const QString& folder)> choose_script_file;

    // Handlers.
    void BitBtn1Click();
    void Button1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn4Click();
    void BitBtn11Click();
    // Takes a key pressed in the hot key field; returns whether it did.
    bool Edit2KeyDown(const QKeyEvent& event);
    void Button5Click();
    void BitBtn9Click();
    void Memo1Change();
    void SpeedButton1Click();
    void SpinEdit3Change(int value);
    void MonthCalendar1Click();
    void CheckBox_autosaveClick();
    void Button8Click();
    void Button9Click();
    void Button10Click();

    QTabWidget* PageControl1 = nullptr;

    // "expire date"
    QWidget* TabSheet1 = nullptr;
    QLabel* Label1 = nullptr;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QGroupBox* RadioGroupexp = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // "Script settings"
    QWidget* TabSheet2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QLabel* Label9 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn11 = nullptr;

    // "Max pict size"
    QWidget* TabSheet3 = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QCheckBox* CheckBox_maxdefault = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // "Hotkey"
    QWidget* TabSheet4 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit2 = nullptr;
    // The name of the key whose code the field holds, so the user can check
    // what was captured.
    QLabel* Label_hotkey_name = nullptr;
    QPushButton* Button5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QGroupBox* RadioGrouphotkey = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    // "Memotext"
    QWidget* TabSheet5 = nullptr;
    QLabel* Label7 = nullptr;
    QTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button6 = nullptr;

    // "Title"
    QWidget* TabSheet6 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edittitle = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QPushButton* BitBtn10 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn9 = nullptr;

    // "GLOBAL"
    QWidget* TabSheet7 = nullptr;
    QCheckBox* CheckBox_ini_confirmremove = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* Edit_ini_posnewx = nullptr;
    QLineEdit* Edit_ini_posnewy = nullptr;
    QCheckBox* CheckBox_ini_horizscrollbar = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox_autosave = nullptr;
    QSpinBox* edit_autosave_min = nullptr;
    QLabel* Label16 = nullptr;
    QCheckBox* CheckBox_backup = nullptr;
    QCheckBox* CheckBox_dontarrangelockedmemo = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox_pict_usepin = nullptr;
    QCheckBox* CheckBox_pict_addframe = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* Edit_online_server = nullptr;
    QPushButton* Button8 = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Edit_online_id = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* Edit_online_pass = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Edit_online_proxy = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* Edit_online_proxyport = nullptr;
    QPushButton* BitBtn12 = nullptr;
    QPushButton* BitBtn13 = nullptr;

    // "Synchronization"
    QWidget* TabSheet8 = nullptr;
    QLabel* Label_online = nullptr;
    QListWidget* CheckListBox_online = nullptr;
    QPushButton* btn_online = nullptr;
    QPushButton* BitBtn15 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The page's first field, which has the focus when the dialog opens, and
    // the buttons the Enter and Escape keys press on the page; Escape presses
    // nothing on the hot key page, where it is a key like any other.
    struct PageKeys {
        QWidget* first;
        QPushButton* enter;
        QPushButton* escape;
    };

    // One builder per page, each adding its tab.
    PageKeys build_expiry_page();
    PageKeys build_script_page();
    PageKeys build_max_pict_page();
    PageKeys build_hotkey_page();
    PageKeys build_memo_page();
    PageKeys build_title_page();
    PageKeys build_global_page();
    PageKeys build_sync_page();
    void connect_handlers();
    void show_only(Page page, const PageKeys& keys);

    Page page_;
    QPushButton* escape_button_ = nullptr;
    QButtonGroup* expiry_actions_ = nullptr;
    QButtonGroup* script_outputs_ = nullptr;
    QButtonGroup* hotkey_actions_ = nullptr;
};
