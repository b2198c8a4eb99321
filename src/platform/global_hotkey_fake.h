#pragma once

#include "global_hotkey.h"

#include <QPointer>

#include <memory>
#include <set>
#include <utility>

// A hot key for tests that never touches the desktop: it remembers what is
// registered, refuses combinations that "another program" holds, and can be
// pressed.
class FakeGlobalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    // Combinations held elsewhere, as (virtual key, modifiers) pairs.
    using Taken = std::set<std::pair<int, int>>;

    // Fakes given the same set see the same other programs.
    explicit FakeGlobalHotkey(QObject* parent = nullptr,
                              std::shared_ptr<Taken> taken = std::make_shared<Taken>());

    bool register_hotkey(int virtual_key, int modifiers) override;
    void unregister_hotkey() override;

    bool is_registered() const { return registered_; }
    // The combination registered now; both 0 when none is.
    int virtual_key() const { return virtual_key_; }
    int modifiers() const { return modifiers_; }

    // Later registrations of this combination fail.
    void set_taken(int virtual_key, int modifiers);

    // The user presses a combination anywhere on the desktop: activated() is
    // emitted at once when it is the registered one.
    void press(int virtual_key, int modifiers);

private:
    std::shared_ptr<Taken> taken_;
    bool registered_ = false;
    int virtual_key_ = 0;
    int modifiers_ = 0;
};

// While it lives, GlobalHotkey::create hands out fakes, so code that makes its
// own hot key can be tested:
//     FakeHotkeys hotkeys;
//     hotkeys.set_taken(120, GlobalHotkey::ctrl); // before the code registers
//     Tfrmmain main_form;
//     hotkeys.last_created()->press(120, GlobalHotkey::alt);
class FakeHotkeys {
public:
    FakeHotkeys();
    ~FakeHotkeys(); // create() gives the desktop's backend again
    FakeHotkeys(const FakeHotkeys&) = delete;
    FakeHotkeys& operator=(const FakeHotkeys&) = delete;

    // Taken for every fake handed out, before and after this call.
    void set_taken(int virtual_key, int modifiers);

    // The fake handed out last; null before the first or once it is deleted.
    FakeGlobalHotkey* last_created() const { return last_created_; }

private:
    std::shared_ptr<FakeGlobalHotkey::Taken> taken_ = std::make_shared<FakeGlobalHotkey::Taken>();
    QPointer<FakeGlobalHotkey> last_created_;
};
