#pragma once

#include "paper_record.h"

// A text paper's expiry: a moment (a day count, 0 for none) and what happens
// to the paper once it has passed.
struct Expiry {
    double date = 0;
    int action = PaperRecord::fade_out;
    bool operator==(const Expiry&) const = default;
};

// The expiry a paper created at `created` gets when its expiry dialog ends
// with OK on `chosen`: a moment not after the creation clears the expiry, so
// the dialog's reset (day 0) does too.
Expiry expiry_from_dialog(double created, double chosen, int action);

// Whether a paper's expiry fires at `now`: it is set, has passed and has not
// fired since it was last set. Hidden papers never fire.
bool expiry_due(double expire_date, double now, bool fired, bool visible);

// What firing does to the window. Fading leaves the paper translucent; a
// paper brought to front is opaque, and one not on top yet goes on top and
// unrolls.
struct ExpiryEffect {
    double opacity = 1.0;
    bool make_topmost = false;
    bool unroll = false;
    bool operator==(const ExpiryEffect&) const = default;
};

// Opacity of a faded paper: 100 of 255.
inline constexpr double faded_opacity = 100.0 / 255.0;

ExpiryEffect expiry_effect(int action, bool topmost, bool rolled);
