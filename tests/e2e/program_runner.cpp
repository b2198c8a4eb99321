#include "program_runner.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

ProgramRunner::ProgramRunner() : program_(built_program()) {}

QString ProgramRunner::built_program() {
    return QStringLiteral(QUILLOMATIC_BINARY);
}

namespace {

// The process that holds the program folder's lock, or 0.
qint64 lock_holder(const QString& folder) {
    QLockFile lock(folder + "/quillomatic.lock");
    qint64 pid = 0;
    QString host, application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

} // namespace

std::unique_ptr<QProcess> ProgramRunner::launch(const QStringList& arguments) {
    return launch(Start{arguments, {}, {}});
}

std::unique_ptr<QProcess> ProgramRunner::launch(const Start& start) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLOMATIC_HOME", dir_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "quillomatic.*.info=true");
    for (const auto& [name, value] : start.environment) {
        if (value.isNull())
            env.remove(name);
        else
            env.insert(name, value);
    }
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (start.in_child)
        process->setChildProcessModifier(start.in_child);
    if (!start.working_folder.isEmpty())
        process->setWorkingDirectory(start.working_folder);
    process->start(program_, start.arguments);
    process->waitForStarted();
    return process;
}

bool ProgramRunner::start_instance(const QStringList& arguments) {
    return start_instance(Start{arguments, {}, {}});
}

bool ProgramRunner::start_instance(const Start& start) {
    instance_ = launch(start);
    // The instance is the start that holds the lock; a later start launched
    // before it took the lock would become the instance itself. A killed
    // instance leaves its lock file behind, so look at who holds it.
    QDeadlineTimer deadline(10'000);
    while (lock_holder(dir_.path()) != instance_->processId()) {
        if (deadline.hasExpired() || instance_->state() != QProcess::Running)
            return false;
        QThread::msleep(10);
    }
    // A later start returns only once the instance runs its event loop; a
    // token that is no switch makes it do nothing else.
    return run_later_start({"ready?"}) == 0 && instance_->state() == QProcess::Running;
}

int ProgramRunner::run_later_start(const QStringList& arguments, int timeout_ms) {
    return run(Start{arguments, {}, {}}, timeout_ms).exit_code;
}

ProgramRunner::Finished ProgramRunner::run(const Start& start, int timeout_ms) {
    auto process = launch(start);
    if (!process->waitForFinished(timeout_ms)) {
        process->kill();
        process->waitForFinished();
        return {-1, QString::fromUtf8(process->readAll())};
    }
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return {code, QString::fromUtf8(process->readAll())};
}

int ProgramRunner::terminate_instance(int timeout_ms) {
    ::kill(static_cast<pid_t>(instance_->processId()), SIGTERM);
    if (!instance_->waitForFinished(timeout_ms)) {
        instance_->kill();
        instance_->waitForFinished();
        return -1;
    }
    return instance_->exitStatus() == QProcess::NormalExit ? instance_->exitCode() : -1;
}

QString ProgramRunner::instance_log() {
    log_ += QString::fromUtf8(instance_->readAll());
    return log_;
}
