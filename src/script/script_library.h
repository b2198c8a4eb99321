#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class QJSEngine;

// The native half of the library every script sees: print and its kin, the
// comma text of the Strings list and the files it reads. The script half is defined in the
// engine by install_script_library.
class ScriptLibrary : public QObject {
    Q_OBJECT
public:
    explicit ScriptLibrary(std::function<void(const QString&)> stdout_sink,
                           QObject* parent = nullptr)
        : QObject(parent), stdout_sink_(std::move(stdout_sink)) {}

    Q_INVOKABLE void out(const QString& text) { stdout_sink_(text); }
    Q_INVOKABLE QString writeCommaText(const QStringList& items) const;
    Q_INVOKABLE QStringList readCommaText(const QString& text) const;
    // The text of a file, its name taken from the current folder; undefined
    // when it cannot be read or is larger than the limit.
    Q_INVOKABLE QVariant readTextFile(const QString& name) const;

    static constexpr qint64 max_text_file_size = 16 * 1024 * 1024;

    // The language whose 8-bit code page a file that is not UTF-8 is read in.
    QString text_language;

private:
    std::function<void(const QString&)> stdout_sink_;
};

// Defines the library's globals in the engine: print, write, println,
// writeln and the list class Strings. Returns false when the engine refused
// them, which would be a fault of this program.
bool install_script_library(QJSEngine& engine, ScriptLibrary& native);
