// The main controller's side of paper scripts: running a paper's script file
// and taking the engine's output and errors to the paper's error route.
#include "tfrmmain.h"

#include "message_box.h"
#include "program_folder.h"
#include "script_host.h"
#include "script_rules.h"
#include "suspended_scripts.h"
#include "tfrmpaper.h"
#include "tjeditor.h"
#include "whole_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextEdit>

// Script runs; off unless QT_LOGGING_RULES asks for
// "quillomatic.script.info=true".
Q_LOGGING_CATEGORY(lcScript, "quillomatic.script", QtWarningMsg)

namespace {

// Adds a line, ended by CR LF, to the end of the log file.
QString add_log_line(const QString& path, const QString& line) {
    // The log holds one report: anything larger is no log of ours.
    constexpr qint64 largest_log = 1 << 20;
    QFile log(path);
    const QByteArray before = log.open(QIODevice::ReadOnly) ? log.read(largest_log) : QByteArray();
    return write_whole_file(path, before + line.toUtf8() + "\r\n");
}

} // namespace

void Tfrmmain::create_script_engine() {
    DMS1 = new ScriptHost(this);
    DMS1->set_limits(std::chrono::seconds(settings_.scripttimeout),
                     ScriptHost::default_memory_limit);
    DMS1->OnStdout = [this](const QString& S) { DMS1Stdout(S); };
    DMS1->OnStderr = [this](const QString& S) { DMS1Stderr(S); };
    DMS1->OnError = [this](int LineNo, const QString& Msg) { DMS1Error(LineNo, Msg); };
    auto* memo = new TJEditor(
        DMS1->engine(), [this] { return script_paper(); }, ::program_folder(), this);
    memo->on_ui = [host = DMS1](const std::function<void()>& work) { return host->on_ui(work); };
    // Questions and dialogs of the paper object wait for the user, which does
    // not count against the script's time.
    memo->wait_for_user = [host = DMS1](const std::function<void()>& ask) {
        ScriptHost::UserWait wait(*host);
        ask();
    };
    DMS1->RegisterHostClass(QStringLiteral("Memo"),
                            [memo](QJSEngine&) { return memo->constructor(); });
    suspended_scripts_ =
        std::make_unique<SuspendedScripts>(program_path(QStringLiteral("ini.ini")));
}

Tfrmpaper* Tfrmmain::script_paper() const {
    return script_paper_;
}

void Tfrmmain::run_script_file(Tfrmpaper& paper, const QString& file, const QStringList& arguments,
                               ScriptRun how) {
    start_script(paper, file, arguments, how, true);
}

void Tfrmmain::run_repeat_script(Tfrmpaper& paper, qint64 now_ms) {
    paper.set_script_last_run(now_ms);
    script_paper_ = &paper;
    const QString file = paper.script_path();
    if (!file.isEmpty() && QFileInfo(file).isFile())
        start_script(paper, file, {QStringLiteral("-timer")}, ScriptRun::run, false);
}

void Tfrmmain::start_script(Tfrmpaper& paper, const QString& file, const QStringList& arguments,
                            ScriptRun how, bool by_hand) {
    // The running script's output must not change its paper.
    if (DMS1->IsBusy())
        return;
    if (by_hand && how != ScriptRun::compile_only && file == paper.script_path())
        resume_repeat(paper);
    // Before compiling: a syntax error is this paper's to report.
    script_paper_ = &paper;
    if (!DMS1->CompileScriptFile(file) || how == ScriptRun::compile_only)
        return;
    if (how == ScriptRun::run_and_remember)
        remember_recent_script(settings_.recent_scripts, file);
    // The script's own files are found from its folder; the program's are
    // all named from the program folder, so its work goes on meanwhile.
    const QString folder = QDir::currentPath();
    QDir::setCurrent(QFileInfo(file).absolutePath());
    qCInfo(lcScript, "running %s", qPrintable(file));
    paper.show_script_running(true);
    DMS1->RunScript(
        arguments,
        [this, folder, file, ran = QPointer<Tfrmpaper>(&paper)](ScriptEnd end) {
            QDir::setCurrent(folder);
            qCInfo(lcScript, "ended %s", qPrintable(file));
            if (ran)
                script_ended(*ran, file, end);
        },
        ScriptHost::AfterRun::reset_state);
}

void Tfrmmain::script_ended(Tfrmpaper& paper, const QString& file, ScriptEnd end) {
    paper.show_script_running(false);
    // Left to the timer, a stopped repeat would run again and be stopped
    // again, for ever.
    if (!stopped(end) || file != paper.script_path() || paper.script_interval() <= 0 ||
        suspended_scripts_->contains(paper.paper_id()))
        return;
    if (const QString error = suspended_scripts_->suspend(paper.paper_id()); !error.isEmpty())
        qCWarning(lcScript, "%s", qPrintable(error));
    qCInfo(lcScript, "suspended the repeat of %s", qPrintable(paper.paper_id()));
    tell_script_paper(repeat_suspended_notice(end, settings_.scripttimeout));
}

void Tfrmmain::resume_repeat(Tfrmpaper& paper) {
    if (const QString error = suspended_scripts_->resume(paper.paper_id()); !error.isEmpty())
        qCWarning(lcScript, "%s", qPrintable(error));
}

bool Tfrmmain::script_held(const Tfrmpaper& paper) const {
    return !repeat_scripts || suspended_scripts_->contains(paper.paper_id());
}

void Tfrmmain::stop_script(Tfrmpaper& paper) {
    if (paper.script_running())
        DMS1->stop_script();
}

void Tfrmmain::script_settings_saved(Tfrmpaper& paper) {
    resume_repeat(paper);
}

void Tfrmmain::tell_script_paper(const QString& notice) {
    Tfrmpaper* paper = script_paper_;
    if (!paper)
        return;
    switch (ScriptRoute(paper->script_output())) {
    case ScriptRoute::memo_text:
        paper->add_script_text(line_addition(paper->memo1->toPlainText(), notice), true);
        break;
    case ScriptRoute::popup:
        MessageBoxes::show(this, QMessageBox::Information, QStringLiteral("Quillomatic"), notice);
        break;
    case ScriptRoute::log_file:
        // After the report of the stop.
        if (const QString error =
                add_log_line(program_path(QStringLiteral("scripterror.log")), notice);
            !error.isEmpty())
            qCWarning(lcScript, "%s", qPrintable(error));
        break;
    }
}

void Tfrmmain::DMS1Stdout(const QString& S) {
    if (script_paper_)
        script_paper_->add_script_text(S, true);
}

void Tfrmmain::DMS1Stderr(const QString& S) {
    const QString report = stderr_report(S);
    // Nothing to tell: no change to the text, no empty box, no log without
    // its report.
    if (!script_paper_ || report.isEmpty())
        return;
    switch (ScriptRoute(script_paper_->script_output())) {
    case ScriptRoute::memo_text:
        script_paper_->add_script_text(report, false);
        break;
    case ScriptRoute::popup:
        MessageBoxes::show(this, QMessageBox::NoIcon, QStringLiteral("StdErr"), report);
        break;
    case ScriptRoute::log_file:
        write_script_log(report);
        break;
    }
}

void Tfrmmain::DMS1Error(int LineNo, const QString& Msg) {
    if (!script_paper_)
        return;
    QApplication::beep();
    const QString report = error_report(LineNo, Msg);
    switch (ScriptRoute(script_paper_->script_output())) {
    case ScriptRoute::memo_text:
        script_paper_->add_script_text(line_addition(script_paper_->memo1->toPlainText(), report),
                                       true);
        break;
    case ScriptRoute::popup:
        MessageBoxes::show(this, QMessageBox::NoIcon, QStringLiteral("ScriptErr"), report);
        break;
    case ScriptRoute::log_file:
        write_script_log(report);
        break;
    }
}

void Tfrmmain::write_script_log(const QString& report) {
    const QString error =
        write_whole_file(program_path(QStringLiteral("scripterror.log")),
                         script_log_bytes(clock_.now(), script_paper_->script_path(), report));
    // The log is where errors go when nobody is to be bothered with them.
    if (!error.isEmpty())
        qCWarning(lcScript, "%s", qPrintable(error));
}
