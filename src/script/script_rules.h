#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts a script's output and errors turn into, decided from values
// alone: where they go is the paper's error route, what they say is here.

// How a run or a call of a script function ended.
enum class ScriptEnd {
    done,
    // An uncaught error, reported; or nothing to run.
    failed,
    // Stopped, reported as aborted.
    time_limit,
    memory_limit,
    stopped_by_user,
};

bool stopped(ScriptEnd end);

// What a paper tells its user when a run of its repeating script was
// stopped, so that the timer runs it no more: why, and how to go on.
QString repeat_suspended_notice(ScriptEnd end, int time_limit_seconds);

// The error routes a paper can choose.
enum class ScriptRoute { memo_text = 0, popup = 1, log_file = 2 };

// What the engine says about a script, as it passes it to the error handler.
QString syntax_error_message(int line, const QString& text);
QString exception_message(const QString& name, int line, const QString& text);
QString abort_message(int line);

// The file name under which the program's own script code (the library and
// the paper object's wrapper) is compiled; no script file is named so.
QString own_code_file(const QString& part);
// The line an error is reported on. Entries of the stack read
// "function:line:column:file", the innermost first. An error raised inside
// the program's own code is the script's doing at the line that called in,
// the first entry outside that code; any other keeps its own line.
int reported_line(int own_line, const QStringList& stack);

// The report of a standard-error text: "Error " and the text when the text
// speaks of an error, else nothing.
QString stderr_report(const QString& text);
// The report of an error: the line, ":" and the message.
QString error_report(int line, const QString& message);

// The whole log file after a report: the moment and the script path, two
// spaces apart, then the report; every line ends with CR LF.
QByteArray script_log_bytes(const QDateTime& now, const QString& script_path,
                            const QString& report);

// What to add to a paper's plain text so that the line becomes its new last
// line.
QString line_addition(const QString& text, const QString& line);

// Puts a script path at the front of the recent scripts unless the list
// already holds it, whatever the case of its letters.
void remember_recent_script(QStringList& recent_scripts, const QString& path);
