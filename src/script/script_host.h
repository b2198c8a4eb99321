#pragma once

#include "script_engine.h"
#include "ui_calls.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

// The one script engine of the program, as the user-interface thread uses
// it. The engine lives on a thread of its own, so that the program keeps
// answering while a script computes: a run is started here and its end is
// told later. What a script prints and every error arrive through the three
// events on the user-interface thread while the script waits, and so does
// every call of a native object that touches windows (on_ui): a script sees
// the program as if it ran on the user-interface thread, in the same order.
//
// A run that takes longer than its time limit, lets the process's memory
// grow beyond its memory limit, or that the user stops, is stopped and
// reported as aborted; the program goes on.
class ScriptHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_time_limit =
        ScriptEngine::default_time_limit;
    static constexpr qint64 default_memory_limit = ScriptEngine::default_memory_limit;

    explicit ScriptHost(QObject* parent = nullptr);
    // Stops a running script and waits for the engine to end.
    ~ScriptHost() override;

    // Events. OnStdout: what print, write, println and writeln wrote, in
    // pieces of one argument or more: the script goes on meanwhile.
    // OnStderr: each error's message followed by CR LF, just before OnError
    // gives it with its line.
    std::function<void(const QString& S)> OnStdout;
    std::function<void(const QString& S)> OnStderr;
    std::function<void(int LineNo, const QString& Msg)> OnError;

    // Scripts construct objects of the class by the name.
    void RegisterHostClass(const QString& name, const QMetaObject& meta_object);
    // The same for a constructor that make builds on the engine's thread.
    void RegisterHostClass(const QString& name, const std::function<QJSValue(QJSEngine&)>& make);
    // Checks the file's script for syntax errors, without running any of it,
    // and makes it the current program. False when the file cannot be read
    // or is larger than 16 MB, on a syntax error (reported through the
    // events) and while busy. Returns once the engine is done.
    bool CompileScriptFile(const QString& path);
    // The same for a script text.
    bool CompileScriptText(const QString& text);
    // True from the start of an operation of the engine to its end, for a
    // run until its end has been told.
    bool IsBusy() const { return busy_; }

    using RunDone = std::function<void(ScriptEnd end)>;
    enum class AfterRun { keep_state, reset_state };
    // Starts running the current program's top level with the arguments,
    // after resetting the run state; an uncaught error is reported and ends
    // the run. Returns at once, false when busy. Once the run has ended (and
    // with reset_state its globals are forgotten), done is called.
    bool RunScript(const QStringList& arguments, RunDone done = {},
                   AfterRun after = AfterRun::keep_state);
    using CallDone = std::function<void(ScriptEnd end, const QString& value)>;
    // Starts calling a global function the last run defined; done gets its
    // result as text. It fails when there is no such function or it throws
    // (reported). Returns at once, false when busy.
    bool CallScriptFunction(const QString& name, const QStringList& arguments, CallDone done);
    // Forgets the globals the last run left, so the next run starts afresh.
    // Nothing while busy.
    void ResetRunState();

    void set_limits(std::chrono::milliseconds time_limit, qint64 memory_limit);
    // Script files, and the files scripts read, that are not UTF-8 are read
    // in the 8-bit code page of this language (a three-letter code such as
    // "JPN"); at first the system's.
    void set_text_language(const QString& language_code);
    // Stops the running script; it is reported as aborted, and its run ends
    // with stopped_by_user.
    void stop_script();

    // For native objects, on the engine's thread: runs the work on the
    // user-interface thread and returns once it is done. False when the
    // program is ending and it did not run.
    bool on_ui(const std::function<void()>& work);

    // Held on the user-interface thread while a script waits for the user (a
    // dialog of its own): the wait does not count against the run's limits.
    class UserWait {
    public:
        explicit UserWait(ScriptHost& host);
        ~UserWait();
        UserWait(const UserWait&) = delete;
        UserWait& operator=(const UserWait&) = delete;

    private:
        ScriptHost& host_;
    };

    // For native objects that throw script errors; used on the engine's
    // thread only.
    QJSEngine& engine() { return engine_->engine(); }

private:
    struct Outcome {
        ScriptEnd end = ScriptEnd::failed;
        QString value;
    };
    // Runs the job on the engine's thread and waits for it, serving the calls
    // the job makes meanwhile.
    void run_on_engine(const std::function<void()>& job);
    // Runs the job on the engine's thread and returns at once; busy until
    // done has been called with its outcome.
    void start_on_engine(std::function<Outcome()> job, std::function<void(const Outcome&)> done);
    void finish(const Outcome& outcome);

    QThread thread_;
    // Lives on the engine's thread: the jobs are posted to it.
    QObject* on_thread_ = nullptr;
    UiCalls calls_{*this, [this](const QString& text) {
                       if (OnStdout)
                           OnStdout(text);
                   }};
    std::unique_ptr<ScriptEngine> engine_;
    bool busy_ = false;
    std::function<void(const Outcome&)> finished_;
};
