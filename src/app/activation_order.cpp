/*
 * Keeps the windows in a list, most recently activated first, with a hash from each window to its
 * list node, so finding, moving, adding or dropping a window needs no walk of the list.
 */
#include "activation_order.h"

void ActivationOrder::bring_to_front(QWidget* window) {
    const auto place = places_.constFind(window);
    if (place == places_.cend()) {
        add(window);
        return;
    }
    // splice relinks the node without copying it, so the iterator stored in places_ stays valid.
    windows_.splice(windows_.begin(), windows_, *place);
}

void ActivationOrder::add(QWidget* window) {
    if (contains(window))
        return;
    windows_.push_front(window);
    places_.insert(window, windows_.begin());
    connect(window, &QObject::destroyed, this, &ActivationOrder::forget);
}

void ActivationOrder::forget(QObject* window) {
    const auto place = places_.constFind(window);
    if (place == places_.cend())
        return;
    windows_.erase(*place);
    places_.erase(place);
}
