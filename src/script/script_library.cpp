/*
 * Builds the library every script sees in two halves. The JavaScript source below evaluates to a
 * function, which install_script_library calls with the global object as this and a wrapper of the
 * native ScriptLibrary as its argument. The print family sends each argument to out, the line
 * variants appending CR LF. Strings keeps its items in a closure and returns a Proxy: keys such as
 * "0" or "12" (but not "01") read or write items, setting an index at or past count throws a
 * RangeError, and other names go to add, count, commaText, text and loadFromFile, or else to the
 * object itself.
 */
#include "script_library.h"

#include "comma_text.h"
#include "script_rules.h"
#include "translations.h"

#include <QFile>
#include <QJSEngine>

namespace {

// Called with the global object as this and the native half as its argument.
const char* const library_source = R"JS((function (native) {
    function printer(line_end) {
        return function () {
            for (var i = 0; i < arguments.length; i++)
                native.out(String(arguments[i]) + line_end);
        };
    }
    this.print = printer('');
    this.write = printer('');
    this.println = printer('\r\n');
    this.writeln = printer('\r\n');

    function isIndex(key) {
        return typeof key === 'string' && /^(0|[1-9][0-9]*)$/.test(key);
    }

    // A list of texts: add, count, items by index, and the whole list as
    // comma text or as lines.
    function Strings() {
        if (!(this instanceof Strings))
            return new Strings();
        var items = [];
        var members = {
            add: function (item) {
                items.push(String(item));
                return items.length - 1;
            },
            get count() { return items.length; },
            get commaText() { return native.writeCommaText(items); },
            set commaText(value) {
                items = Array.prototype.slice.call(native.readCommaText(String(value)));
            },
            get text() {
                return items.map(function (item) { return item + '\r\n'; }).join('');
            },
            set text(value) {
                items = String(value).split(/\r\n|\r|\n/);
                if (items[items.length - 1] === '')
                    items.pop();
            },
            loadFromFile: function (name) {
                var text = native.readTextFile(String(name));
                if (typeof text !== 'string')
                    return false;
                members.text = text;
                return true;
            }
        };
        return new Proxy(this, {
            get: function (target, key) {
                if (isIndex(key))
                    return items[key];
                if (key in members)
                    return members[key];
                return target[key];
            },
            set: function (target, key, value) {
                if (isIndex(key)) {
                    if (Number(key) >= items.length)
                        throw new RangeError('List index out of bounds (' + key + ')');
                    items[key] = String(value);
                } else if (key in members) {
                    members[key] = value;
                } else {
                    target[key] = value;
                }
                return true;
            }
        });
    }
    this.Strings = Strings;
}))JS";

} // namespace

// Called from the commaText getter; the native helpers build and split the comma text.
QString ScriptLibrary::writeCommaText(const QStringList& items) const {
    return write_comma_text(items);
}

QStringList ScriptLibrary::readCommaText(const QString& text) const {
    return read_comma_text(text);
}

// A text setter later splits the result on CR LF, CR or LF and drops one empty last piece, so
// "a\r\nb\r\n" gives the items "a" and "b".
QVariant ScriptLibrary::readTextFile(const QString& name) const {
    QFile file(name);
    // The size is checked before opening, and the read is capped as well, so a file that grows
    // after the check is cut at the limit.
    if (file.size() > max_text_file_size || !file.open(QIODevice::ReadOnly))
        return {};
    // An empty QVariant reaches the script as undefined, which loadFromFile tells apart by typeof
    // and answers with false.
    return decode_text_file(file.read(max_text_file_size), text_language);
}

bool install_script_library(QJSEngine& engine, ScriptLibrary& native) {
    // C++ ownership keeps the script engine's garbage collector from deleting the native half,
    // which the engine owns as its parent.
    QJSEngine::setObjectOwnership(&native, QJSEngine::CppOwnership);
    QJSValue install = engine.evaluate(QString::fromUtf8(library_source),
                                       own_code_file(QStringLiteral("library")));
    // Evaluating the source gives no function when it fails, for instance on a syntax error.
    if (!install.isCallable())
        return false;
    const QJSValue result =
        install.callWithInstance(engine.globalObject(), {engine.newQObject(&native)});
    // The install function's result is an error object exactly when it threw.
    return !result.isError();
}
