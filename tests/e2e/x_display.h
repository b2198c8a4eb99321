#pragma once

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringList>

// An X server of the test's own (Xvfb on a free display), for what only a real
// display shows: typing into a paper, a message box to dismiss, a display
// that goes away.
class XDisplay {
public:
    explicit XDisplay(QSize size = {1024, 768});
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Empty when no X server could be started; why_not() says why.
    QString name() const { return name_; }
    const char* why_not() const { return why_not_.constData(); }

    // Environment that puts a program on this display.
    QList<QPair<QString, QString>> environment() const;

    // Runs xdotool with the arguments on this display; false when it failed.
    // What it printed goes to output.
    bool xdotool(const QStringList& arguments, QString* output = nullptr) const;
    // Runs xrandr with the arguments on this display (screens and monitors);
    // false when it failed. What it printed goes to output.
    bool xrandr(const QStringList& arguments, QString* output = nullptr) const;
    // Where a window is on the screen, from xdotool; empty when it cannot
    // tell.
    QRect geometry(const QString& window) const;
    // The first shown window whose name matches the pattern, waiting for it.
    QString wait_for_window(const QString& name_pattern, int timeout_ms = 10'000) const;

    // The display goes away, as when an X session ends.
    void kill();

private:
    QProcess server_;
    QString name_;
    QByteArray why_not_;
};
