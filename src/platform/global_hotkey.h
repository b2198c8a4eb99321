#pragma once

#include <QObject>

#include <functional>
#include <memory>

// One key combination that reaches the program from anywhere on the desktop,
// whichever window has the keyboard. The program holds one at a time.
class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    // Modifier bits of register_hotkey, the values Windows uses for them, so
    // the settings file keeps its meaning across systems.
    enum Modifier { alt = 1, ctrl = 2, shift = 4 };

    using Factory = std::function<std::unique_ptr<GlobalHotkey>(QObject* parent)>;

    // The desktop's own backend, or the one a test installed. It uses the
    // application's display connection, so it must go before the application
    // object does.
    static std::unique_ptr<GlobalHotkey> create(QObject* parent = nullptr);

    // Lets a test hand out its own backend from create(); an empty factory
    // brings back the desktop's.
    static void set_factory_for_tests(Factory factory);

    // Registers virtual_key (a Windows virtual-key code such as 120 for F9)
    // with the modifier bits, releasing the combination held before. False
    // when another program holds the combination, the key has no equivalent
    // on this desktop, or the desktop offers no global keys at all.
    virtual bool register_hotkey(int virtual_key, int modifiers) = 0;

    // Releases the combination; nothing happens when none is held.
    virtual void unregister_hotkey() = 0;

Q_SIGNALS:
    // The user pressed the registered combination.
    void activated();

protected:
    using QObject::QObject;
};
