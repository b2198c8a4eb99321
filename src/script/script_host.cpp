/*
 * Runs the one script engine on a thread of its own and lets the user-interface thread drive it.
 * Operations that must finish before returning (compiling, registering, resetting, the text
 * language) go through run_on_engine, which posts the job to on_thread_ and serves calls_ until
 * the job sets its flag. Runs and function calls go through start_on_engine, which returns at
 * once; the job later queues finish back onto this object's thread. busy_ covers both kinds, so
 * the public operations refuse to overlap, and finished_ holds the one pending completion.
 */
#include "script_host.h"

#include <QMetaObject>

#include <utility>

#include <atomic>

// The thread must be running before the engine is made, since run_on_engine posts its job to
// on_thread_ and waits for it.
ScriptHost::ScriptHost(QObject* parent) : QObject(parent) {
    thread_.setObjectName(QStringLiteral("script engine"));
    on_thread_ = new QObject;
    on_thread_->moveToThread(&thread_);
    thread_.start();
    ScriptEngine::Events events;
    // Output goes through write rather than call, so the script does not wait for the
    // user-interface thread on every print.
    events.stdout_text = [this](const QString& S) { calls_.write(S); };
    events.stderr_text = [this](const QString& S) {
        // The script waits until the handler has run, so errors keep their order with everything
        // else the script does on the user-interface thread.
        calls_.call([&] {
            if (OnStderr)
                OnStderr(S);
        });
    };
    events.error = [this](int LineNo, const QString& Msg) {
        calls_.call([&] {
            if (OnError)
                OnError(LineNo, Msg);
        });
    };
    // The engine belongs to the thread it is made on.
    run_on_engine([&] { engine_ = std::make_unique<ScriptEngine>(std::move(events)); });
}

// Order matters: closing calls_ releases an engine thread waiting on this thread, stopping for
// good ends the job in progress, and the engine is then destroyed on its own thread, queued behind
// that job.
ScriptHost::~ScriptHost() {
    // A run that waits for the user-interface thread, or is just starting,
    // ends at once; the engine goes with its thread.
    calls_.close();
    engine_->stop_for_good();
    QMetaObject::invokeMethod(
        on_thread_, [this] { engine_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete on_thread_;
}

// Pauses the limits for exactly as long as the object lives.
ScriptHost::UserWait::UserWait(ScriptHost& host) : host_(host) {
    host_.engine_->pause_limits();
}

ScriptHost::UserWait::~UserWait() {
    host_.engine_->resume_limits();
}

void ScriptHost::RegisterHostClass(const QString& name, const QMetaObject& meta_object) {
    RegisterHostClass(
        name, [&meta_object](QJSEngine& engine) { return engine.newQMetaObject(&meta_object); });
}

void ScriptHost::RegisterHostClass(const QString& name,
                                   const std::function<QJSValue(QJSEngine&)>& make) {
    run_on_engine([&] { engine_->register_class(name, make(engine_->engine())); });
}

// busy_ is also set while run_on_engine serves calls, so a handler that tries to compile from
// inside another operation gets false.
bool ScriptHost::CompileScriptFile(const QString& path) {
    if (busy_)
        return false;
    bool compiled = false;
    run_on_engine([&] { compiled = engine_->compile_file(path); });
    return compiled;
}

bool ScriptHost::CompileScriptText(const QString& text) {
    if (busy_)
        return false;
    bool compiled = false;
    run_on_engine([&] { compiled = engine_->compile_text(text); });
    return compiled;
}

// The arguments and after are copied into the job because it runs later, on the other thread.
bool ScriptHost::RunScript(const QStringList& arguments, RunDone done, AfterRun after) {
    if (busy_)
        return false;
    start_on_engine(
        [this, arguments, after] {
            const ScriptEnd end = engine_->run(arguments);
            if (after == AfterRun::reset_state)
                engine_->reset();
            return Outcome{end, {}};
        },
        [done = std::move(done)](const Outcome& outcome) {
            if (done)
                done(outcome.end);
        });
    return true;
}

bool ScriptHost::CallScriptFunction(const QString& name, const QStringList& arguments,
                                    CallDone done) {
    if (busy_)
        return false;
    start_on_engine(
        [this, name, arguments] {
            Outcome outcome;
            outcome.end = engine_->call_function(name, arguments, outcome.value);
            return outcome;
        },
        [done = std::move(done)](const Outcome& outcome) { done(outcome.end, outcome.value); });
    return true;
}

void ScriptHost::ResetRunState() {
    if (!busy_)
        run_on_engine([this] { engine_->reset(); });
}

void ScriptHost::set_text_language(const QString& language_code) {
    run_on_engine([&] { engine_->set_text_language(language_code); });
}

// Not waited for; queued behind any job already posted, so a run already going keeps its limits.
void ScriptHost::set_limits(std::chrono::milliseconds time_limit, qint64 memory_limit) {
    // In line with the jobs: a run already going keeps the limits it began with.
    QMetaObject::invokeMethod(on_thread_, [this, time_limit, memory_limit] {
        engine_->set_limits(time_limit, memory_limit);
    });
}

void ScriptHost::stop_script() {
    engine_->stop();
}

bool ScriptHost::on_ui(const std::function<void()>& work) {
    Q_ASSERT(QThread::currentThread() == &thread_);
    return calls_.call(work);
}

// The locals can be captured by reference because this function does not return until the job has
// finished.
void ScriptHost::run_on_engine(const std::function<void()>& job) {
    // Atomic because the engine thread sets it while this thread reads it; wake lets serve_until
    // check it again.
    std::atomic<bool> finished = false;
    busy_ = true;
    QMetaObject::invokeMethod(on_thread_, [&] {
        job();
        finished = true;
        calls_.wake();
    });
    calls_.serve_until([&] { return finished.load(); });
    busy_ = false;
}

void ScriptHost::start_on_engine(std::function<Outcome()> job,
                                 std::function<void(const Outcome&)> done) {
    busy_ = true;
    finished_ = std::move(done);
    QMetaObject::invokeMethod(on_thread_, [this, job = std::move(job)] {
        const Outcome outcome = job();
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
    });
}

// Reached on this object's thread through the queued call the job posted when it ended.
void ScriptHost::finish(const Outcome& outcome) {
    // All the run wrote belongs to its paper, before its end is told.
    calls_.write_waiting_text();
    busy_ = false;
    // finished_ is cleared before done runs, so done may start the next run without its own
    // completion being overwritten.
    const auto done = std::exchange(finished_, nullptr);
    done(outcome);
}
