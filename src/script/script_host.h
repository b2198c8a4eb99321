#pragma once

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class ScriptLibrary;
class ScriptWatchdog;

// The one script engine of the program and the operations the program runs
// scripts with. A script compiled here is "the current program"; running it
// gives it the global array `arguments`. What the script prints and every
// error arrive through the three event callbacks, synchronously, on the
// thread that called in (the user-interface thread).
//
// A run that takes longer than its time limit, or lets the process's memory
// grow beyond its memory limit, is stopped and reported as aborted; the
// program goes on.
class ScriptHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_time_limit{30'000};
    static constexpr qint64 default_memory_limit = qint64(1) << 30;

    explicit ScriptHost(QObject* parent = nullptr);
    ~ScriptHost() override;

    // Events. OnStdout: each argument of print, write, println and writeln.
    // OnStderr: each error's message followed by CR LF, just before OnError
    // gives it with its line.
    std::function<void(const QString& S)> OnStdout;
    std::function<void(const QString& S)> OnStderr;
    std::function<void(int LineNo, const QString& Msg)> OnError;

    // Scripts construct objects of the class by the name.
    void RegisterHostClass(const QString& name, const QMetaObject& meta_object);
    // The same for a constructor written in the engine.
    void RegisterHostClass(const QString& name, const QJSValue& constructor);
    // Checks the file's script for syntax errors, without running any of it,
    // and makes it the current program. False when the file cannot be read
    // or is larger than 16 MB, on a syntax error (reported through the
    // events) and while busy.
    bool CompileScriptFile(const QString& path);
    // The same for a script text.
    bool CompileScriptText(const QString& text);
    // True while RunScript or CallScriptFunction runs.
    bool IsBusy() const { return busy_; }
    // Resets the run state and runs the current program's top level with the
    // arguments; an uncaught error is reported and ends the run. Returns 0,
    // or -1 when it ran nothing or ended in an error.
    int RunScript(const QStringList& arguments);
    // Calls a global function the last run defined; value is its result as
    // text. False when there is no such function or it throws (reported).
    bool CallScriptFunction(const QString& name, const QStringList& arguments, QString& value);
    // Forgets the globals the last run left, so the next run starts afresh.
    void ResetRunState();

    void set_limits(std::chrono::milliseconds time_limit, qint64 memory_limit);
    // Script files, and the files scripts read, that are not UTF-8 are read
    // in the 8-bit code page of this language (a three-letter code such as
    // "JPN"); at first the system's.
    void set_text_language(const QString& language_code);

    // Held by native code while a script waits for the user (a dialog of its
    // own): the wait does not count against the run's limits.
    class UserWait {
    public:
        explicit UserWait(ScriptHost& host);
        ~UserWait();
        UserWait(const UserWait&) = delete;
        UserWait& operator=(const UserWait&) = delete;

    private:
        ScriptHost& host_;
    };

    // For native objects that throw script errors.
    QJSEngine& engine() { return engine_; }

private:
    bool compile(const QString& code, const QString& file_name);
    // Evaluates a script text; reports an uncaught error or an abort and
    // returns false then.
    bool evaluate(const QString& code, const QString& file_name);
    // Runs JavaScript under the watchdog; reports an abort and returns false
    // then.
    bool under_watch(const std::function<void()>& run);
    void report_error(const QJSValue& error, const QStringList& stack);
    void report(int line, const QString& message);

    QJSEngine engine_;
    ScriptLibrary* library_ = nullptr;
    std::unique_ptr<ScriptWatchdog> watchdog_;
    std::chrono::milliseconds time_limit_ = default_time_limit;
    qint64 memory_limit_ = default_memory_limit;
    QString program_;
    QString program_file_;
    bool busy_ = false;
    QStringList global_names();

    // The globals of the library and the language, which every run starts
    // with.
    QHash<QString, QJSValue> library_globals_;
    QJSValue function_constructor_;
    QJSValue own_property_names_;
};
