/*
 * Picks the hot key backend: the test factory when one is set, else the platform's own.
 */
#include "global_hotkey.h"

#include "global_hotkey_native.h"

namespace {

GlobalHotkey::Factory& test_factory() {
    // Stays empty until a test installs a factory.
    static GlobalHotkey::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<GlobalHotkey> GlobalHotkey::create(QObject* parent) {
    if (test_factory())
        return test_factory()(parent);
    return create_native_global_hotkey(parent);
}

void GlobalHotkey::set_factory_for_tests(Factory factory) {
    test_factory() = std::move(factory);
}
