#pragma once

#include "paper_colors.h"

#include <QString>

// The largest width or height a paper can take, and how far from the origin
// it can be placed.
constexpr int max_paper_extent = 16384;
constexpr int max_paper_position = 32767;
// A repeat interval in seconds that stays countable in milliseconds.
constexpr int max_script_interval = 2'147'483;

// What a text paper remembers between runs: everything in its paper file
// apart from the rich text itself.
struct PaperRecord {
    enum ScriptOutput { to_memo_text = 0, to_popup = 1, to_log_file = 2 };
    enum ExpireAction { fade_out = 0, bring_to_front = 1 };

    int width = 160;
    int height = 80;
    int left = 100;
    int top = 100;
    bool locked = false;
    bool stay_on_top = false;
    bool visible = true;
    double created = 0;     // day count; names the paper
    double expire_date = 0; // day count; 0 = never
    PaperColors colors = new_paper_colors;
    bool scroll_bars = false;
    int script_interval = 0; // seconds; 0 = no repeat
    QString script_path;
    int rolled_height = 0; // height to unroll to; 0 = not rolled
    QString title;
    int script_output = to_memo_text;
    int expire_action = fade_out;
};
