#include "script_engine.h"

#include "locale_code.h"
#include "process_memory.h"
#include "script_library.h"
#include "script_rules.h"
#include "translations.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Far beyond any script written by hand; a larger file is no script.
constexpr qint64 max_script_bytes = 16 << 20;

// The line of a stack trace entry "function:line:column:file".
int stack_line(const QStringList& stack) {
    if (stack.isEmpty())
        return 0;
    return stack.first().section(QLatin1Char(':'), 1, 1).toInt();
}

QString error_text(const QJSValue& error) {
    return error.isError() ? error.property(QStringLiteral("message")).toString()
                           : error.toString();
}

} // namespace

ScriptEngine::ScriptEngine(Events events)
    : events_(std::move(events)),
      watchdog_(std::make_unique<ScriptWatchdog>([this] { engine_.setInterrupted(true); },
                                                 &resident_memory_bytes)) {
    library_ = new ScriptLibrary(
        [this](const QString& text) {
            if (events_.stdout_text)
                events_.stdout_text(text);
        },
        &engine_);
    library_->text_language = locale_code();
    const bool installed = install_script_library(engine_, *library_);
    Q_ASSERT(installed);
    Q_UNUSED(installed);
    // Taken now: a script may put anything in the globals' place.
    QJSValue global = engine_.globalObject();
    function_constructor_ = global.property(QStringLiteral("Function"));
    own_property_names_ =
        global.property(QStringLiteral("Object")).property(QStringLiteral("getOwnPropertyNames"));
    for (const QString& name : global_names())
        library_globals_.insert(name, global.property(name));
}

ScriptEngine::~ScriptEngine() = default;

QStringList ScriptEngine::global_names() {
    return own_property_names_.call({engine_.globalObject()}).toVariant().toStringList();
}

void ScriptEngine::set_text_language(const QString& language_code) {
    library_->text_language = language_code;
}

void ScriptEngine::set_limits(std::chrono::milliseconds time_limit, qint64 memory_limit) {
    time_limit_ = time_limit;
    memory_limit_ = memory_limit;
}

void ScriptEngine::register_class(const QString& name, const QJSValue& constructor) {
    engine_.globalObject().setProperty(name, constructor);
    library_globals_.insert(name, constructor);
}

bool ScriptEngine::compile_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > max_script_bytes)
        return false;
    return compile(decode_text_file(file.readAll(), library_->text_language),
                   QFileInfo(path).absoluteFilePath());
}

bool ScriptEngine::compile_text(const QString& text) {
    return compile(text, QString());
}

bool ScriptEngine::compile(const QString& code, const QString& file_name) {
    program_.clear();
    program_file_.clear();
    // The Function constructor parses its body on its own and runs none of
    // it, so no text can break out of it; a script is valid exactly when it
    // is a valid body (a "return" at the top aside, which the run reports).
    if (function_constructor_.callAsConstructor({QJSValue(code)}).isError()) {
        // A body that does not parse is no script either, so evaluating it
        // stops at the parser, which tells the line and what it expected.
        evaluate(code, file_name);
        return false;
    }
    program_ = code;
    program_file_ = file_name;
    return true;
}

ScriptEnd ScriptEngine::run(const QStringList& arguments) {
    if (program_.isNull())
        return ScriptEnd::failed;
    reset();
    engine_.globalObject().setProperty(QStringLiteral("arguments"),
                                       engine_.toScriptValue(arguments));
    return evaluate(program_, program_file_);
}

ScriptEnd ScriptEngine::call_function(const QString& name, const QStringList& arguments,
                                      QString& value) {
    QJSValue function = engine_.globalObject().property(name);
    if (!function.isCallable())
        return ScriptEnd::failed;
    QJSValueList values;
    for (const QString& argument : arguments)
        values.append(QJSValue(argument));
    QJSValue result;
    ScriptEnd end = under_watch([&] { result = function.call(values); });
    // A call gives what it threw as its result.
    if (end == ScriptEnd::done && result.isError()) {
        report_error(result, {});
        end = ScriptEnd::failed;
    }
    if (end == ScriptEnd::done)
        value = result.toString();
    return end;
}

void ScriptEngine::reset() {
    QJSValue global = engine_.globalObject();
    for (const QString& name : global_names()) {
        const auto library = library_globals_.constFind(name);
        if (library != library_globals_.constEnd()) {
            if (!global.property(name).strictlyEquals(*library))
                global.setProperty(name, *library);
        } else if (!global.deleteProperty(name)) {
            // Declared variables and functions cannot be deleted; emptied,
            // they let go of what they held and read as never set.
            global.setProperty(name, QJSValue());
        }
    }
    engine_.collectGarbage();
}

ScriptEnd ScriptEngine::evaluate(const QString& code, const QString& file_name) {
    QStringList stack;
    QJSValue result;
    const ScriptEnd end =
        under_watch([&] { result = engine_.evaluate(code, file_name, 1, &stack); });
    // The engine gives a stack exactly when something was thrown: a script
    // may well end with an error object as its value.
    if (end != ScriptEnd::done || stack.isEmpty())
        return end;
    report_error(result, stack);
    return ScriptEnd::failed;
}

ScriptEnd ScriptEngine::under_watch(const std::function<void()>& run) {
    watchdog_->arm(time_limit_, memory_limit_);
    run();
    const ScriptStop stop = watchdog_->disarm();
    engine_.setInterrupted(false);
    if (stop == ScriptStop::none)
        return ScriptEnd::done;
    // The engine stops without telling where.
    report(0, abort_message(0));
    switch (stop) {
    case ScriptStop::time_limit:
        return ScriptEnd::time_limit;
    case ScriptStop::memory_limit:
        return ScriptEnd::memory_limit;
    default:
        return ScriptEnd::stopped_by_user;
    }
}

void ScriptEngine::report_error(const QJSValue& error, const QStringList& stack) {
    const bool error_object = error.isError();
    const int own_line = error_object && error.hasProperty(QStringLiteral("lineNumber"))
                             ? error.property(QStringLiteral("lineNumber")).toInt()
                             : stack_line(stack);
    const int line = reported_line(own_line, stack);
    const QString name =
        error_object ? error.property(QStringLiteral("name")).toString() : QStringLiteral("Error");
    if (error.errorType() == QJSValue::SyntaxError)
        report(line, syntax_error_message(line, error_text(error)));
    else
        report(line, exception_message(name, line, error_text(error)));
}

void ScriptEngine::report(int line, const QString& message) {
    if (events_.stderr_text)
        events_.stderr_text(message + QStringLiteral("\r\n"));
    if (events_.error)
        events_.error(line, message);
}
