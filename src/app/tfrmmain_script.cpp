// The main controller's side of paper scripts: running a paper's script file
// and taking the engine's output and errors to the paper's error route.
#include "tfrmmain.h"

#include "message_box.h"
#include "program_folder.h"
#include "script_host.h"
#include "script_rules.h"
#include "tfrmpaper.h"
#include "tjeditor.h"
#include "whole_file.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextEdit>

// Script runs; off unless QT_LOGGING_RULES asks for
// "quillomatic.script.info=true".
Q_LOGGING_CATEGORY(lcScript, "quillomatic.script", QtWarningMsg)

void Tfrmmain::create_script_engine() {
    DMS1 = new ScriptHost(this);
    DMS1->set_limits(std::chrono::seconds(settings_.scripttimeout),
                     ScriptHost::default_memory_limit);
    DMS1->OnStdout = [this](const QString& S) { DMS1Stdout(S); };
    DMS1->OnStderr = [this](const QString& S) { DMS1Stderr(S); };
    DMS1->OnError = [this](int LineNo, const QString& Msg) { DMS1Error(LineNo, Msg); };
    auto* memo = new TJEditor(
        DMS1->engine(), [this] { return script_paper(); }, ::program_folder(), this);
    // Questions and dialogs of the paper object wait for the user, which does
    // not count against the script's time.
    memo->wait_for_user = [this](const std::function<void()>& ask) {
        ScriptHost::UserWait wait(*DMS1);
        ask();
    };
    DMS1->RegisterHostClass(QStringLiteral("Memo"), memo->constructor());
}

Tfrmpaper* Tfrmmain::script_paper() const {
    return script_paper_;
}

void Tfrmmain::run_script_file(Tfrmpaper& paper, const QString& file, const QStringList& arguments,
                               ScriptRun how) {
    // The running script's output must not change its paper.
    if (DMS1->IsBusy())
        return;
    // Before compiling: a syntax error is this paper's to report.
    script_paper_ = &paper;
    if (!DMS1->CompileScriptFile(file) || how == ScriptRun::compile_only)
        return;
    if (how == ScriptRun::run_and_remember)
        remember_recent_script(settings_.recent_scripts, file);
    const QString folder = QDir::currentPath();
    QDir::setCurrent(QFileInfo(file).absolutePath());
    qCInfo(lcScript, "running %s", qPrintable(file));
    DMS1->RunScript(arguments);
    QDir::setCurrent(folder);
    DMS1->ResetRunState();
}

void Tfrmmain::run_repeat_script(Tfrmpaper& paper, qint64 now_ms) {
    paper.set_script_last_run(now_ms);
    script_paper_ = &paper;
    const QString file = paper.script_path();
    if (!file.isEmpty() && QFileInfo(file).isFile())
        run_script_file(paper, file, {QStringLiteral("-timer")}, ScriptRun::run);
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
