#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// Starts the real program with its own program folder under the offscreen
// platform, as a user's shell would.
class ProgramRunner {
public:
    ProgramRunner();

    QString folder() const { return dir_.path(); }
    QString data_folder() const { return dir_.filePath("data"); }

    // Starts the running instance and waits until it serves command lines.
    bool start_instance(const QStringList& arguments = {});
    // A later start: runs to its end and returns its exit code (-1: hung).
    int run_later_start(const QStringList& arguments, int timeout_ms = 30'000);
    // Starts a process without waiting for anything.
    std::unique_ptr<QProcess> launch(const QStringList& arguments);

    // SIGTERM to the instance; returns its exit code once it ended (-1: hung).
    int terminate_instance(int timeout_ms = 30'000);
    QProcess& instance() { return *instance_; }
    QString instance_log();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> instance_;
    QString log_;
};
