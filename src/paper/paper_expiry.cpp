/*
 * Builds a paper's expiry from its dialog, decides when it fires, and says what firing does to the
 * window. Any action other than bring-to-front counts as fade-out.
 */
#include "paper_expiry.h"

namespace {

int bounded_action(int action) {
    return action == PaperRecord::bring_to_front ? action : PaperRecord::fade_out;
}

} // namespace

Expiry expiry_from_dialog(double created, double chosen, int action) {
    return {chosen > created ? chosen : 0, bounded_action(action)};
}

bool expiry_due(double expire_date, double now, bool fired, bool visible) {
    return visible && !fired && expire_date != 0 && expire_date < now;
}

ExpiryEffect expiry_effect(int action, bool topmost, bool rolled) {
    if (bounded_action(action) == PaperRecord::fade_out)
        return {faded_opacity, false, false};
    // A paper already on top is left as it is, and is not unrolled even when rolled.
    return {1.0, !topmost, !topmost && rolled};
}
