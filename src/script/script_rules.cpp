/*
 * Holds the rules of scripting that are plain text: how the library's own code is named and passed
 * over when choosing the line to report, the wording of error, abort and suspension notices, and
 * the lines written to the script log, the output pane and the recent-script list.
 */
#include "script_rules.h"

#include "date_time.h"

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString own_code_prefix = QStringLiteral("quillomatic:");

// The engine names files as URLs: "file:" and the name given.
bool in_own_code(const QString& stack_entry) {
    // Section three onward keeps any colons inside the file part, so "f:3:7:file:" plus the own
    // prefix plus "library" still yields a name starting with the prefix.
    QString file = stack_entry.section(QLatin1Char(':'), 3);
    if (file.startsWith(QLatin1String("file:")))
        file.remove(0, 5);
    return file.startsWith(own_code_prefix);
}

} // namespace

QString own_code_file(const QString& part) {
    return own_code_prefix + part;
}

// An error thrown inside the library is reported at the script line that called it: with the stack
// "out:5:3" in own code, then "main:12:1:file:/x.js", the result is 12. When every entry is own
// code, own_line stands.
int reported_line(int own_line, const QStringList& stack) {
    if (stack.isEmpty() || !in_own_code(stack.first()))
        return own_line;
    for (const QString& entry : stack) {
        if (!in_own_code(entry))
            return entry.section(QLatin1Char(':'), 1, 1).toInt();
    }
    return own_line;
}

QString syntax_error_message(int line, const QString& text) {
    return QStringLiteral("SyntaxError: Line(%1) => %2").arg(line).arg(text);
}

QString exception_message(const QString& name, int line, const QString& text) {
    return QStringLiteral("Exception: %1(%2) => %3").arg(name).arg(line).arg(text);
}

QString abort_message(int line) {
    return QStringLiteral("Abort Script(%1)").arg(line);
}

bool stopped(ScriptEnd end) {
    return end == ScriptEnd::time_limit || end == ScriptEnd::memory_limit ||
           end == ScriptEnd::stopped_by_user;
}

// Only time_limit names the limit; any other end is taken to be either memory or the user.
QString repeat_suspended_notice(ScriptEnd end, int time_limit_seconds) {
    const QString why =
        end == ScriptEnd::time_limit
            ? QStringLiteral("it ran longer than %1 seconds").arg(time_limit_seconds)
        : end == ScriptEnd::memory_limit ? QStringLiteral("it used too much memory")
                                         : QStringLiteral("you stopped it");
    return QStringLiteral("The script was stopped: %1. It does not repeat until you run it "
                          "from its button or confirm its script settings.")
        .arg(why);
}

QString stderr_report(const QString& text) {
    // Only text that mentions "error", in any case, becomes a report; anything else gives an empty
    // text.
    if (!text.contains(QLatin1String("error"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("Error ") + text;
}

QString error_report(int line, const QString& message) {
    return QString::number(line) + QLatin1Char(':') + message;
}

QByteArray script_log_bytes(const QDateTime& now, const QString& script_path,
                            const QString& report) {
    // A standard-error report brings its own line end.
    const QString report_line = report.endsWith(crlf) ? report : report + crlf;
    return (date_time_text(now) + QStringLiteral("  ") + script_path + crlf + report_line).toUtf8();
}

// Starts a new line only when needed: after "abc" it adds "\nline\n", after "" or "abc\n" just
// "line\n".
QString line_addition(const QString& text, const QString& line) {
    const bool at_line_start = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    return (at_line_start ? QString() : QStringLiteral("\n")) + line + QLatin1Char('\n');
}

void remember_recent_script(QStringList& recent_scripts, const QString& path) {
    // A path already known in any case keeps its place; only a new one goes to the front.
    if (!recent_scripts.contains(path, Qt::CaseInsensitive))
        recent_scripts.prepend(path);
}
