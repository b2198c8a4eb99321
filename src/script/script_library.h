#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QJSEngine;

// The native half of the library every script sees: print and its kin, and
// the comma text of the Strings list. The script half is defined in the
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

private:
    std::function<void(const QString&)> stdout_sink_;
};

// Defines the library's globals in the engine: print, write, println,
// writeln and the list class Strings. Returns false when the engine refused
// them, which would be a fault of this program.
bool install_script_library(QJSEngine& engine, ScriptLibrary& native);
