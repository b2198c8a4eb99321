/*
 * Test doubles for GlobalHotkey. FakeHotkeys installs a factory whose fakes all share its taken
 * set, so a combination marked taken through either class is refused by every fake; last_created
 * exposes the newest fake for pressing.
 */
#include "global_hotkey_fake.h"

FakeGlobalHotkey::FakeGlobalHotkey(QObject* parent, std::shared_ptr<Taken> taken)
    : GlobalHotkey(parent), taken_(std::move(taken)) {}

bool FakeGlobalHotkey::register_hotkey(int virtual_key, int modifiers) {
    // Releasing first means a refused registration leaves nothing registered, as XcbGlobalHotkey
    // does.
    unregister_hotkey();
    // Key 0 is refused like a taken combination.
    if (virtual_key == 0 || taken_->count({virtual_key, modifiers}))
        return false;
    registered_ = true;
    virtual_key_ = virtual_key;
    modifiers_ = modifiers;
    return true;
}

void FakeGlobalHotkey::unregister_hotkey() {
    registered_ = false;
    virtual_key_ = 0;
    modifiers_ = 0;
}

void FakeGlobalHotkey::set_taken(int virtual_key, int modifiers) {
    taken_->insert({virtual_key, modifiers});
}

void FakeGlobalHotkey::press(int virtual_key, int modifiers) {
    if (registered_ && virtual_key == virtual_key_ && modifiers == modifiers_)
        Q_EMIT activated();
}

FakeHotkeys::FakeHotkeys() {
    // The lambda keeps this, so the destructor must empty the factory before the object goes away.
    GlobalHotkey::set_factory_for_tests([this](QObject* parent) {
        // Shares taken_ with the fake, so set_taken on FakeHotkeys reaches fakes already handed
        // out.
        auto hotkey = std::make_unique<FakeGlobalHotkey>(parent, taken_);
        last_created_ = hotkey.get();
        return std::unique_ptr<GlobalHotkey>(std::move(hotkey));
    });
}

FakeHotkeys::~FakeHotkeys() {
    GlobalHotkey::set_factory_for_tests({});
}

void FakeHotkeys::set_taken(int virtual_key, int modifiers) {
    taken_->insert({virtual_key, modifiers});
}
