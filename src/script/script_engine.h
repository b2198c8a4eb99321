#pragma once

#include "script_rules.h"
#include "script_watchdog.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// The script engine itself and the operations scripts are run with, all on
// the one thread the engine was made on. A script compiled here is "the
// current program"; running it gives it the global array `arguments`. What
// the script prints and every error arrive through the events, on that
// thread, in the order they happen.
class ScriptLibrary;

class ScriptEngine {
public:
    struct Events {
        // Each argument of print, write, println and writeln.
        std::function<void(const QString& S)> stdout_text;
        // Each error's message followed by CR LF, just before error gives it
        // with its line.
        std::function<void(const QString& S)> stderr_text;
        std::function<void(int LineNo, const QString& Msg)> error;
    };

    static constexpr std::chrono::milliseconds default_time_limit{30'000};
    static constexpr qint64 default_memory_limit = qint64(1) << 30;

    explicit ScriptEngine(Events events);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    void register_class(const QString& name, const QJSValue& constructor);
    // Checks the script for syntax errors, without running any of it, and
    // makes it the current program. False when the file cannot be read or is
    // larger than 16 MB, and on a syntax error (reported).
    bool compile_file(const QString& path);
    bool compile_text(const QString& text);
    // Resets the run state and runs the current program's top level.
    ScriptEnd run(const QStringList& arguments);
    // Calls a global function the last run defined; value is its result as
    // text. Failed when there is no such function or it throws (reported).
    ScriptEnd call_function(const QString& name, const QStringList& arguments, QString& value);
    // Forgets the globals the last run left, so the next run starts afresh.
    void reset();

    void set_limits(std::chrono::milliseconds time_limit, qint64 memory_limit);
    // Script files, and the files scripts read, that are not UTF-8 are read
    // in the 8-bit code page of this language (a three-letter code such as
    // "JPN"); at first the system's.
    void set_text_language(const QString& language_code);
    // From any thread: stops the running script, which is then reported as
    // aborted. Nothing when none runs.
    void stop() { watchdog_->stop(); }
    // From any thread: stops the running script and every later one.
    void stop_for_good() { watchdog_->stop_for_good(); }
    // From any thread: the running script waits for the user, which does not
    // count against its limits.
    void pause_limits() { watchdog_->pause(); }
    void resume_limits() { watchdog_->resume(); }

    QJSEngine& engine() { return engine_; }

private:
    bool compile(const QString& code, const QString& file_name);
    // Evaluates a script text; reports an uncaught error or an abort.
    ScriptEnd evaluate(const QString& code, const QString& file_name);
    // Runs JavaScript under the watchdog; reports an abort.
    ScriptEnd under_watch(const std::function<void()>& run);
    void report_error(const QJSValue& error, const QStringList& stack);
    void report(int line, const QString& message);
    QStringList global_names();

    Events events_;
    QJSEngine engine_;
    std::unique_ptr<ScriptWatchdog> watchdog_;
    std::chrono::milliseconds time_limit_ = default_time_limit;
    qint64 memory_limit_ = default_memory_limit;
    QString program_;
    QString program_file_;

    // The globals of the library and the language, which every run starts
    // with.
    QHash<QString, QJSValue> library_globals_;
    ScriptLibrary* library_ = nullptr; // owned by the engine
    QJSValue function_constructor_;
    QJSValue own_property_names_;
};
