/*
 * Starts a private Xvfb server on a display number that Xvfb picks itself, then runs xdotool and
 * xrandr against that server by setting DISPLAY in each child's environment. The constructor
 * either sets name_ to ":N" or leaves it empty and stores the reason in why_not_. Every later call
 * uses name_ as it stands. geometry parses the shell-style output of xdotool, and wait_for_window
 * polls xdotool search until its deadline.
 */
#include "x_display.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

namespace {

// Runs a tool of the X server on the display; false when it failed.
bool run_on(const QString& display, const QString& program, const QStringList& arguments,
            QString* output) {
    // The tool inherits the whole system environment, with only DISPLAY replaced. A timeout of 10
    // s, a crash or a nonzero exit code all give false and leave output untouched.
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10'000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return false;
    // Trimmed, so a reply such as "12345\n" arrives as "12345".
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

XDisplay::XDisplay(QSize size) {
    // If either tool is missing, no server is started and name_ stays empty.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty()) {
        why_not_ = "Xvfb and xdotool are needed (scripts/install-deps installs them)";
        return;
    }
    // Xvfb picks a free display and writes its number to standard output.
    const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    // -noreset: monitors set by one client outlive it.
    server_.start("Xvfb",
                  {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    // The display number can arrive in pieces, so output is collected in 200 ms steps until a
    // newline shows up, 10 s pass or Xvfb exits.
    QDeadlineTimer deadline(10'000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() &&
           server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(200);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        why_not_ = "Xvfb did not start: " + server_.readAllStandardError();
        return;
    }
    // For example, "99\n" becomes ":99".
    name_ = ":" + QString::fromLatin1(number.trimmed());
}

XDisplay::~XDisplay() {
    kill();
}

QList<QPair<QString, QString>> XDisplay::environment() const {
    return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", name_}, {"XAUTHORITY", QString()}};
}

bool XDisplay::xdotool(const QStringList& arguments, QString* output) const {
    return run_on(name_, "xdotool", arguments, output);
}

bool XDisplay::xrandr(const QStringList& arguments, QString* output) const {
    return run_on(name_, "xrandr", arguments, output);
}

// Each "KEY=value" line is stored and lines without exactly one '=' are skipped. Keys that are
// absent read as 0. For example, "X=10\nY=20\nWIDTH=300\nHEIGHT=200" gives QRect(10, 20, 300,
// 200). If xdotool fails, the result is a null rect.
QRect XDisplay::geometry(const QString& window) const {
    QString shell;
    if (!xdotool({"getwindowgeometry", "--shell", window}, &shell))
        return {};
    QHash<QString, int> values;
    for (const QString& line : shell.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() == 2)
            values.insert(pair[0], pair[1].toInt());
    }
    return {values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")};
}

QString XDisplay::wait_for_window(const QString& name_pattern, int timeout_ms) const {
    QDeadlineTimer deadline(timeout_ms);
    // The search runs before any sleep, so a window that is already shown is found at once. After
    // that it retries every 100 ms, returns the first id listed, and returns an empty string on
    // timeout.
    while (!deadline.hasExpired()) {
        QString found;
        if (xdotool({"search", "--onlyvisible", "--name", name_pattern}, &found))
            return found.split('\n').first();
        QThread::msleep(100);
    }
    return {};
}

void XDisplay::kill() {
    // Because of this guard, an explicit kill followed by the destructor stops the server only
    // once.
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.kill();
    server_.waitForFinished();
}
