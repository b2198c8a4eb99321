#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event
// loop, so the program can save its papers before it ends. The signals are
// caught from construction on but delivered only from deliver() on: a request
// that comes while the papers are still loading waits until they all are.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Needs no application object: create it as soon as the start knows it
    // is the instance.
    explicit TerminationSignals(QObject* parent = nullptr);

    // From now on each request emits termination_requested from the event
    // loop, those that came earlier too. Needs the application object.
    void deliver();

Q_SIGNALS:
    void termination_requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
