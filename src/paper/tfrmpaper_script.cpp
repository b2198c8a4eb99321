// The text paper's script: the script button, its menu, the script settings
// and what a script's output does to the text.
#include "tfrmpaper.h"

#include "date_time.h"
#include "exp_pages.h"
#include "message_box.h"
#include "paper_editing.h"
#include "paper_host.h"
#include "text_editor.h"
#include "text_style.h"
#include "tfrmexp.h"
#include "title_button.h"

#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// An empty path, a missing file or a directory all count as absent.
bool file_exists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

void Tfrmpaper::create_script_menu() {
    // Checked while the script runs, by the program only: its own clicks
    // are taken by script_button_event.
    btn_scr->setCheckable(true);
    // The menu opens on a right-button release over the script button, through
    // script_button_event.
    PopupMenuScript = new QMenu(this);
    PopupMenuScript->addAction(QStringLiteral("Open script"), this, &Tfrmpaper::Openscript1Click);
    PopupMenuScript->addAction(QStringLiteral("Configure script (run with \"-configure\" option)"),
                               this, &Tfrmpaper::Configurescript1Click);
    PopupMenuScript->addSeparator();
    // The submenu is kept so that each opening of the menu can refill it.
    recent_scripts_menu_ = PopupMenuScript->addMenu(QStringLiteral("Recent scripts"));
    PopupMenuScript->addSeparator();
    QAction* stop = PopupMenuScript->addAction(QStringLiteral("Stop script"), this,
                                               &Tfrmpaper::Stopscript1Click);
    // The list grows while the program runs: it is read each time the menu
    // opens.
    connect(PopupMenuScript, &QMenu::aboutToShow, this, [this, stop] {
        // script_running reads the button's checked state, which show_script_running sets.
        stop->setEnabled(script_running());
        recent_scripts_menu_->clear();
        for (const QString& path : host_.recent_scripts()) {
            // Doubling '&' makes Qt show the character rather than treat it as a shortcut marker.
            // Each action captures its own copy of the path.
            QString caption = path;
            recent_scripts_menu_->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")),
                                            this, [this, path] { run_recent_script(path); });
        }
    });
}

// Press and release are consumed here; Enter only refreshes the tooltip and lets the event go on.
bool Tfrmpaper::script_button_event(QEvent* event) {
    // The button is disabled while the left button is held on it; its own
    // events then pass it by, but this filter still sees them.
    switch (event->type()) {
    case QEvent::Enter:
        btn_scr->setToolTip(script_button_hint());
        return false;
    case QEvent::MouseButtonPress:
        btn_scrMouseDown(static_cast<QMouseEvent*>(event)->button());
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* release = static_cast<QMouseEvent*>(event);
        const QPoint where = release->globalPosition().toPoint();
        btn_scrMouseUp(release->button());
        // The up handler has already run, so a right click both compiles the script and opens the
        // menu.
        if (release->button() == Qt::RightButton)
            PopupMenuScript->popup(where);
        return true;
    }
    default:
        return false;
    }
}

// While held, the button is drawn one pixel lower and disabled, which keeps its own handling out
// of the way.
void Tfrmpaper::btn_scrMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    btn_scr->move(btn_scr->pos() + QPoint(0, 1));
    btn_scr->setEnabled(false);
}

// Any non-left button always goes to run_from_button, even while a script runs.
void Tfrmpaper::btn_scrMouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton && script_running()) {
        Stopscript1Click();
    } else {
        run_from_button(button);
    }
    if (button == Qt::LeftButton) {
        // Back in place whatever the run did; the layout knows the place.
        btn_scr->setGeometry(geometry_.btn_scr);
        btn_scr->setEnabled(true);
    }
}

void Tfrmpaper::run_from_button(Qt::MouseButton button) {
    // The time is stamped even when there is no file to run.
    script_last_run_ = host_.clock().now_ms();
    if (file_exists(record_.script_path)) {
        // Only a left click runs the script, passing "-button"; any other button only compiles it,
        // with no arguments.
        if (button == Qt::LeftButton)
            host_.run_script_file(*this, record_.script_path, {QStringLiteral("-button")},
                                  ScriptRun::run);
        else
            host_.run_script_file(*this, record_.script_path, {}, ScriptRun::compile_only);
    }
}

void Tfrmpaper::Stopscript1Click() {
    host_.stop_script(*this);
}

void Tfrmpaper::show_script_running(bool running) {
    btn_scr->setChecked(running);
    btn_scr->setToolTip(script_button_hint());
}

bool Tfrmpaper::script_running() const {
    return btn_scr->isChecked();
}

// For example, "/scripts/clock.js" while idle gives "Run Script : clock.js".
QString Tfrmpaper::script_button_hint() const {
    return script_running()
               ? QStringLiteral("Stop script")
               : QStringLiteral("Run Script : ") + QFileInfo(record_.script_path).fileName();
}

void Tfrmpaper::set_script_interval(int seconds) {
    // A negative interval is stored as 0; for example, -5 becomes 0.
    record_.script_interval = qMax(seconds, 0);
    Q_EMIT changed();
}

void Tfrmpaper::Openscript1Click() {
    open_in_text_editor(record_.script_path);
}

void Tfrmpaper::Configurescript1Click() {
    script_last_run_ = host_.clock().now_ms();
    // Runs like a left click, but with "-configure" in the argument string.
    if (file_exists(record_.script_path))
        host_.run_script_file(*this, record_.script_path, {QStringLiteral("-button -configure")},
                              ScriptRun::run);
}

void Tfrmpaper::run_recent_script(const QString& path) {
    // A missing file leaves script_last_run_ unchanged.
    if (!file_exists(path)) {
        MessageBoxes::show(this, QMessageBox::NoIcon, QStringLiteral("Quillomatic"),
                           QStringLiteral("file not exists"));
        return;
    }
    script_last_run_ = host_.clock().now_ms();
    host_.run_script_file(*this, path, {}, ScriptRun::run);
}

void Tfrmpaper::Script1Click() {
    Tfrmexp dialog(Tfrmexp::script_settings, this);
    dialog.fill_script_page({host_.recent_scripts(), record_.script_path, record_.script_interval,
                             record_.script_output});
    if (dialog.exec() == Tfrmexp::ok) {
        const ScriptPageValues page = dialog.script_page();
        record_.script_path = page.path;
        record_.script_interval = page.interval;
        script_last_run_ = host_.clock().now_ms();
        // A negative output from the page leaves the stored output choice as it was.
        if (page.output >= 0)
            record_.script_output = page.output;
        Q_EMIT changed();
        host_.script_settings_saved(*this);
        if (file_exists(record_.script_path))
            host_.run_script_file(*this, record_.script_path, {}, ScriptRun::run_and_remember);
    }
    // Whatever the dialog's outcome, the button is shown only while the script file exists.
    btn_scr->setVisible(file_exists(record_.script_path));
}

void Tfrmpaper::add_script_text(const QString& addition, bool enable_lock) {
    memo1->show();
    if (enable_lock)
        btn_lock->setEnabled(true);
    editing->hide_html_view();
    QTextDocument* document = memo1->document();
    // Where the text changes: from its end when the addition is only added.
    int changed_from = 0;
    // The flag lets the contentsChanged watcher tell this addition apart from an edit by the user.
    // Any other change clears plain_document_, so the next addition rebuilds the text.
    adding_script_text_ = true;
    // Only memo1's signals are blocked; the document still emits contentsChanged, which is why the
    // flag is needed.
    const QSignalBlocker quiet(memo1);
    // Fast path: the document is the one filled here last and has been untouched since. With 120
    // characters already present, the addition starts at 120, and so does the URL underlining.
    if (document == plain_document_) {
        // Replacing the text empties the undo history; so does this.
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        changed_from = end.position();
        end.insertText(addition, font_format(document->defaultFont()));
        document->setUndoRedoEnabled(true);
    } else {
        // The whole text is replaced and changed_from stays 0. The old watcher is then dropped, so
        // only one watches this document.
        set_plain_text(memo1->toPlainText() + addition);
        plain_document_ = document;
        disconnect(plain_watch_);
        plain_watch_ = connect(document, &QTextDocument::contentsChanged, this, [this] {
            if (!adding_script_text_)
                plain_document_ = nullptr;
        });
    }
    adding_script_text_ = false;
    // Only text from changed_from onward is scanned for URLs.
    editing->underline_urls_later(changed_from);
}
