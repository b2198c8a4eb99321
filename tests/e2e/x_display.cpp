#include "x_display.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

XDisplay::XDisplay() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty()) {
        why_not_ = "Xvfb and xdotool are needed (scripts/install-deps installs them)";
        return;
    }
    // Xvfb picks a free display and writes its number to standard output.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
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
    name_ = ":" + QString::fromLatin1(number.trimmed());
}

XDisplay::~XDisplay() {
    kill();
}

QList<QPair<QString, QString>> XDisplay::environment() const {
    return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", name_}, {"XAUTHORITY", QString()}};
}

bool XDisplay::xdotool(const QStringList& arguments, QString* output) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(10'000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return true;
}

QString XDisplay::wait_for_window(const QString& name_pattern, int timeout_ms) const {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        QString found;
        if (xdotool({"search", "--onlyvisible", "--name", name_pattern}, &found))
            return found.split('\n').first();
        QThread::msleep(100);
    }
    return {};
}

void XDisplay::kill() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.kill();
    server_.waitForFinished();
}
