#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Starts the real program with its own program folder under the offscreen
// platform, as a user's shell would.
class ProgramRunner {
public:
    // How one start differs from a user's plain start.
    struct Start {
        QStringList arguments;
        // Variables to set; a null value removes the variable.
        QList<QPair<QString, QString>> environment;
        // Runs in the new process before the program does.
        std::function<void()> in_child;
        // The working folder of the start; empty: the test's own.
        QString working_folder;
    };
    struct Finished {
        int exit_code; // -1: it crashed or hung
        QString output;
    };

    ProgramRunner();
    // The program file of the build.
    static QString built_program();

    QString folder() const { return dir_.path(); }
    // Starts from now on run that program file instead of the one built.
    void use_program(const QString& path) { program_ = path; }
    QString data_folder() const { return dir_.filePath("data"); }

    // Starts the running instance and waits until it serves command lines.
    bool start_instance(const QStringList& arguments = {});
    bool start_instance(const Start& start);
    // A later start: runs to its end and returns its exit code (-1: hung).
    int run_later_start(const QStringList& arguments, int timeout_ms = 30'000);
    // A start that runs to its end, with what it printed.
    Finished run(const Start& start, int timeout_ms = 30'000);
    // Starts a process without waiting for anything.
    std::unique_ptr<QProcess> launch(const QStringList& arguments);
    std::unique_ptr<QProcess> launch(const Start& start);

    // SIGTERM to the instance; returns its exit code once it ended (-1: hung).
    int terminate_instance(int timeout_ms = 30'000);
    QProcess& instance() { return *instance_; }
    QString instance_log();

private:
    QTemporaryDir dir_;
    QString program_;
    std::unique_ptr<QProcess> instance_;
    QString log_;
};
