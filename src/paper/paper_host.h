#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class Clock;
class HueTarget;
class QMenu;
class QFont;
class QWidget;
class Tfrmpaper;
struct Settings;

// How a paper asks for its script file to be run.
enum class ScriptRun {
    run,
    // Compiles it, so that syntax errors are reported, and runs nothing.
    compile_only,
    // Runs it; once it compiled, it joins the recent scripts.
    run_and_remember,
};

// What a paper window needs from the program around it: the settings, the
// program's folders and clock, and a way to report what happened to it. The
// main controller implements it; tests can stand in for it.
class PaperHost {
public:
    virtual ~PaperHost() = default;

    virtual const Settings& settings() const = 0;
    virtual QFont default_font() const = 0;
    virtual const Clock& clock() const = 0;
    virtual QString program_folder() const = 0;
    virtual QString data_folder() const = 0;

    // The program is shutting down: papers must not start it again.
    virtual bool closing() const = 0;

    // A text paper became the active window.
    virtual void text_paper_activated(const QString& paper_id) = 0;
    // A paper window was closed by the window system: the program ends.
    virtual void paper_closed_by_system() = 0;
    // Tells the user what went wrong, for example a save that failed.
    virtual void show_error(const QString& text) = 0;
    // Shows the hue picker on the paper, which it recolours while the user
    // picks. Returns whether the user chose OK.
    virtual bool pick_custom_color(HueTarget& paper) = 0;
    // The program's menu, for desktops without a notification area to show
    // it: each paper's menu carries it. Null when the tray icon shows it.
    virtual QMenu* program_menu() const = 0;
    // The paper menu's "New paper".
    virtual void new_paper() = 0;
    // The paper menu's "All papers ...": the list of every paper.
    virtual void show_paper_list() = 0;
    // A paper sent to the trash hands its size on to the papers made next.
    virtual void set_default_paper_size(const QSize& size) = 0;
    // The rectangles of the visible text papers other than the one created at
    // `created`, in registry order, for snapping.
    virtual QList<QRect> other_paper_rectangles(double created) const = 0;
    // Sets the title bar height of every paper, 15 to 30, and lays out every
    // visible text paper again with it.
    virtual void set_bar_height(int height) = 0;
    // A balloon tip from the tray icon.
    virtual void show_tray_balloon(const QString& title, const QString& text) = 0;
    // Runs a script file for the paper, whose error route then takes its
    // errors, with the file's folder as the current folder. Nothing runs
    // while another script does.
    virtual void run_script_file(Tfrmpaper& paper, const QString& file,
                                 const QStringList& arguments, ScriptRun how) = 0;
    // Stops the script that runs for the paper; nothing when none does.
    virtual void stop_script(Tfrmpaper& paper) = 0;
    // The user confirmed the paper's script settings: a repeat suspended by
    // a stopped run goes on.
    virtual void script_settings_saved(Tfrmpaper& paper) = 0;
    // The script files run lately, most recent first.
    virtual QStringList recent_scripts() const = 0;
};
