#pragma once

#include "activation_order.h"
#include "arrange_rules.h"
#include "date_time.h"
#include "paper_file.h"
#include "paper_host.h"
#include "picture_host.h"
#include "profile_file.h"
#include "script_rules.h"
#include "settings.h"
#include "suspended_scripts.h"
#include "tray_menu.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class GlobalHotkey;
class MainTimer;
class OnlineExchange;
class PaperFinder;
class RegistryTimerHost;
class ScreenWatch;
class ScriptHost;
class Tfrmcol;
class Tfrmpaper;
class Tfrmpict;
class UnsavedPapers;
struct PictureEntry;
struct StartReport;

// The main controller: a window that stays hidden for the whole run and owns
// the tray icon, the settings and every paper.
class Tfrmmain : public QWidget, public PaperHost, public PictureHost {
    Q_OBJECT
public:
    explicit Tfrmmain(const Clock& clock, QWidget* parent = nullptr);
    ~Tfrmmain() override;

    // Loads every paper, restores their stacking, shows the tray icon and
    // runs the start's own command line (empty: a plain start).
    void load_all_papers(const QStringList& arguments);

    // The new-paper button: an empty text paper at the new-paper position.
    Tfrmpaper* create_text_paper();
    // Creates a paper from a paper file; false when the file is no paper or
    // a paper in the trash. why_not says why a file was no paper.
    bool load_paper_file(const QString& path, QString* why_not = nullptr);
    // Shows a paper of the trash can again and writes its file as visible.
    // Returns an empty text, or why it stays in the trash can. A paper that
    // is on the screen already is only brought to the front.
    QString restore_paper_file(const QString& path);
    // Carries out a command line; false, doing nothing, once the program
    // has begun to close: its papers would be saved nowhere. An empty one
    // comes from a later start without arguments.
    bool run_command_line(const QString& comma_text);
    // A picture paper at that position showing the file; the placeholder
    // when the file is empty, missing or unreadable. It is the last entry of
    // picture_list afterwards.
    Tfrmpict* new_picture_paper(int left, int top, const QString& file, int max_size);

    // Saves every paper and writes the settings. False when a paper or the
    // settings could not be written: the program then stays open.
    bool close_query();
    // The program ends without its close query (the display went away):
    // writes what it can, saying nothing.
    void save_before_going_away();
    // Runs the close query and ends the program when it allows.
    void close_program();

    void show_balloon(int kind, const QString& title, const QString& text);

    // The list of all papers, with its search.
    PaperFinder& finder() { return *finder_; }

    // What the paper files do not hold yet.
    UnsavedPapers& unsaved() { return *unsaved_; }
    // Saves the paper unless its file holds it as it is (an untouched
    // paper's file may have been written by another version, in other
    // bytes: it stays as it is). Returns what went wrong.
    QString save_if_changed(Tfrmpaper& paper);

    // The script engine, and the paper for which a script run was last
    // begun: the engine's events and the paper object act on it.
    ScriptHost* DMS1 = nullptr;
    Tfrmpaper* script_paper() const;
    void DMS1Stdout(const QString& S);
    void DMS1Stderr(const QString& S);
    void DMS1Error(int LineNo, const QString& Msg);
    // The timer's turn of a paper with a repeating script.
    void run_repeat_script(Tfrmpaper& paper, qint64 now_ms);
    // The timer does not run the paper's script: its repeat is suspended, or
    // scripts do not repeat in this run.
    bool script_held(const Tfrmpaper& paper) const;
    // Off with --no-scripts: no script runs on its own in this run.
    bool repeat_scripts = true;

    QList<Tfrmpaper*> paper_list;
    QList<Tfrmpict*> picture_list;
    // Whether the paper has had an expiry date or a repeat since it came: the
    // timer, which asks every paper every second, reads no other paper.
    bool may_be_timed(const Tfrmpaper* paper) const { return timed_papers_.contains(paper); }
    // Holds zorder too: text paper ids, most recently activated first.
    Settings settings_;
    // Day count of the moment the main controller was created.
    double started_at = 0;
    MainTimer* main_timer = nullptr;

    // PaperHost
    const Settings& settings() const override { return settings_; }
    QFont default_font() const override;
    const Clock& clock() const override { return clock_; }
    QString program_folder() const override;
    QString data_folder() const override;
    bool closing() const override { return closing_; }
    void text_paper_activated(const QString& paper_id) override;
    void paper_closed_by_system() override;
    void show_error(const QString& text) override;
    bool pick_custom_color(HueTarget& paper) override;
    QMenu* program_menu() const override;
    void new_paper() override { create_text_paper(); }
    void show_paper_list() override;
    void set_default_paper_size(const QSize& size) override;
    QList<QRect> other_paper_rectangles(double created) const override;
    void set_bar_height(int height) override;
    // With the kind of the last balloon, none before the first.
    void show_tray_balloon(const QString& title, const QString& text) override {
        show_balloon(balloon_kind_, title, text);
    }
    void run_script_file(Tfrmpaper& paper, const QString& file, const QStringList& arguments,
                         ScriptRun how) override;
    QStringList recent_scripts() const override { return settings_.recent_scripts; }
    void stop_script(Tfrmpaper& paper) override;
    void script_settings_saved(Tfrmpaper& paper) override;

    // PictureHost
    int default_picture_size() const override { return settings_.defaultpicturesize; }
    void set_default_picture_size(int size) override;
    void create_picture_paper(int left, int top, const QString& file, int max_size) override {
        new_picture_paper(left, top, file, max_size);
    }
    void picture_paper_activated(QWidget* paper) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_tray_icon();
    void create_script_engine();
    void start_script(Tfrmpaper& paper, const QString& file, const QStringList& arguments,
                      ScriptRun how, bool by_hand);
    void script_ended(Tfrmpaper& paper, const QString& file, ScriptEnd end);
    void resume_repeat(Tfrmpaper& paper);
    // Tells the user something about the script paper's script over its
    // error route.
    void tell_script_paper(const QString& notice);
    void write_script_log(const QString& report);
    void wire_tray_menu();
    // Brings the paper at that position of the paper list into view.
    void paperspopup(int position);
    void arrange(ArrangeSide side);
    void hotkey_pressed();
    QWidget* paper_owner();
    // Ids of the papers of this run and of every paper file, trashed ones too.
    QSet<QString> taken_paper_ids() const;
    // Whether it put a balloon on its way.
    bool show_first_run_notice();
    // A start without arguments: without a notification area the papers
    // are the way in, so it shows them, or a new one.
    void act_on_plain_start(bool later_start);
    void show_no_tray_notice();
    // A message that does not hold up the start; it goes when it is read.
    void show_notice(const QString& text);
    // What the start found worth saying, in one message.
    void tell_at_start(const QString& notice, bool first_run_balloon);
    // Once the tray has placed the icon: before, a balloon has nowhere to
    // point and may not show at all.
    void show_balloon_when_placed(int kind, const QString& text);
    // Loads the papers of the data folder, those with a recovery copy from
    // it, and notes which were recovered and which skipped.
    void load_text_papers(const QHash<QString, QString>& copies, StartReport& report);
    // A paper window showing the content; enter_paper makes it one of the
    // registry's papers.
    Tfrmpaper* open_paper(PaperFileContent content);
    void enter_paper(Tfrmpaper* paper);
    // Every text paper joins paper_list here, where the timer learns of it.
    void list_paper(Tfrmpaper* paper);
    void note_timing(const Tfrmpaper* paper);
    // From the settings file, or from the copy of the entries when given.
    void load_picture_papers(const QString& copy);
    void load_picture_paper(const PictureEntry& entry);
    // Shows a new picture paper with the file's picture, or the placeholder.
    void show_picture_paper(Tfrmpict& picture, const QString& file);
    // Ids of the picture papers of this run, and with_stroke_files those of
    // the stroke files in clip too.
    QSet<QString> taken_picture_ids(bool with_stroke_files) const;
    void restore_stacking(const QStringList& zorder2);
    // The papers on the screen, text and picture papers.
    QList<QWidget*> shown_papers() const;
    QStringList window_captions() const;
    QStringList picture_entries() const;
    // Saves every shown paper and writes the settings; hides what it saved
    // when asked and the papers are active individually. Returns what went
    // wrong.
    QStringList save_everything(bool hide_saved);

    const Clock& clock_;
    ProfileFile ini_;
    bool closing_ = false;
    int balloon_kind_ = 0;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    TrayMenu* tray_menu_ = nullptr;
    std::unique_ptr<GlobalHotkey> hotkey_;
    std::unique_ptr<RegistryTimerHost> timer_host_;
    std::unique_ptr<OnlineExchange> online_;
    // One hue picker for the whole run; it keeps its position between uses.
    Tfrmcol* hue_picker_ = nullptr;
    // All program windows, most recently activated first.
    ActivationOrder activation_order_;
    UnsavedPapers* unsaved_ = nullptr;
    PaperFinder* finder_ = nullptr;
    ScreenWatch* screen_watch_ = nullptr;
    QPointer<Tfrmpaper> script_paper_;
    std::unique_ptr<SuspendedScripts> suspended_scripts_;
    QSet<const Tfrmpaper*> timed_papers_;
};
