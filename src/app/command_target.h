/*
 * Adapts command::Target to the main controller and one hue picker, remembering the text paper it
 * last created.
 */
#pragma once

#include "command_line.h"

class Tfrmcol;
class Tfrmmain;
class Tfrmpaper;

// The command line acting on the real papers of the main controller.
class CommandTarget : public command::Target {
public:
    CommandTarget(Tfrmmain& main, Tfrmcol& hue_picker) : main_(main), hue_picker_(hue_picker) {}

    QString clipboard_text() override;
    int random_below(int bound) override;

    void create_text_paper() override;
    void set_text(const QString& text) override;
    void make_stay_on_top() override;
    void toggle_scroll_bars() override;
    void toggle_lock() override;
    void place(const command::Place& place) override;
    void attach_script(const command::Script& script) override;
    void apply_color_set(int index) override;
    void set_hue_position(int position) override;
    void relayout() override;

    void show_paper_list() override;

    bool create_picture_paper(int left, int top, const QString& file, int max_size) override;
    void make_picture_stay_on_top() override;
    void move_picture(const command::Move& move) override;

private:
    Tfrmmain& main_;
    // A shared picker, pointed at paper_ again on each set_hue_position.
    Tfrmcol& hue_picker_;
    // Null until create_text_paper runs; the text-paper methods dereference it unchecked, and each
    // later create replaces it.
    Tfrmpaper* paper_ = nullptr;
};
