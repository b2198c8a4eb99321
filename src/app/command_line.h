#pragma once

#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// A command line, from the program's own start or forwarded by a later one,
// creates at most one text paper and one picture paper and sets options on
// them. Reading the tokens is kept apart from acting on them, so that what a
// command line means can be checked without any window.

// The "/n" switch of a command line: whether to create a text paper and the
// raw text token for it, when one follows.
struct TextPaperSwitch {
    bool create = false;
    std::optional<QString> text;
};

// Only the first "/n" counts; the token after it is its text unless it is a
// two-character token starting with "/" (another switch).
TextPaperSwitch find_text_paper_switch(const QStringList& tokens);

// Replaces every "%clipboard%", in any case, by the clipboard's text.
QString replace_clipboard_word(QString token, const QString& clipboard_text);

namespace command {

struct StayOnTop {
    friend bool operator==(const StayOnTop&, const StayOnTop&) = default;
};
struct ScrollBars {
    friend bool operator==(const ScrollBars&, const ScrollBars&) = default;
};
struct Lock {
    friend bool operator==(const Lock&, const Lock&) = default;
};
// "/r": the parts not given keep the paper's current value.
struct Place {
    int left = 0;
    std::optional<int> top, width, height;
    friend bool operator==(const Place&, const Place&) = default;
};
// "/s" with a script file that exists.
struct Script {
    QString path;
    std::optional<int> interval; // seconds
    friend bool operator==(const Script&, const Script&) = default;
};
// One of the named colour sets, by its index in the paper menu.
struct ColorSet {
    int index = 0;
    friend bool operator==(const ColorSet&, const ColorSet&) = default;
};
// A hue above 0 as typed; the picker takes it in two steps.
struct Hue {
    int value = 0;
    friend bool operator==(const Hue&, const Hue&) = default;
};
struct RandomHue {
    friend bool operator==(const RandomHue&, const RandomHue&) = default;
};
// "/r" for a picture paper, whose size never comes from the command line.
struct Move {
    int left = 0;
    std::optional<int> top;
    friend bool operator==(const Move&, const Move&) = default;
};

using TextOption =
    std::variant<StayOnTop, ScrollBars, Lock, Place, Script, ColorSet, Hue, RandomHue>;
using PictureOption = std::variant<StayOnTop, Move>;

// What one command line asks for, in the order it is to be done.
struct Plan {
    TextPaperSwitch text_paper;
    // The picture paper to create and its file (empty: a paper without a
    // picture), from "/p" or from a bare picture path.
    std::optional<QString> picture;
    // Options in token order; each applies only when its paper is created.
    std::vector<TextOption> text_options;
    std::vector<PictureOption> picture_options;
    // "--list": the paper list opens once the papers are made.
    bool paper_list = false;
};

using FileExists = std::function<bool(const QString& path)>;

bool is_switch(const QString& token);
Plan plan(const QStringList& tokens, const FileExists& exists);

// The tokens with every file path (after "/p" and "/s", and a picture path
// alone) made absolute against the working folder of the start that typed
// them: the running instance has a working folder of its own, and a paper
// keeps the path for later starts.
QStringList with_absolute_paths(QStringList tokens, const QString& working_folder);

// The two positions the hue picker takes for a typed hue: one past it first,
// so that a picker already standing on the hue still recolours, then the hue
// itself; both within the picker's 0 … 359.
std::pair<int, int> hue_positions(int hue);

// Where the command line's papers are made and changed.
class Target {
public:
    virtual ~Target() = default;

    virtual QString clipboard_text() = 0;
    // A random integer from 0 to bound − 1.
    virtual int random_below(int bound) = 0;

    // The options below act on the paper created last.
    virtual void create_text_paper() = 0;
    virtual void set_text(const QString& text) = 0;
    // Puts the paper on top; one already there stays there.
    virtual void make_stay_on_top() = 0;
    virtual void toggle_scroll_bars() = 0;
    virtual void toggle_lock() = 0;
    virtual void place(const Place& place) = 0;
    virtual void attach_script(const Script& script) = 0;
    virtual void apply_color_set(int index) = 0;
    // Moves the hue picker, aimed at the text paper, to the position.
    virtual void set_hue_position(int position) = 0;
    // Lays the text paper out again with its colours and size.
    virtual void relayout() = 0;

    // Opens the list of all papers.
    virtual void show_paper_list() = 0;

    // False when no picture paper was created.
    virtual bool create_picture_paper(int left, int top, const QString& file, int max_size) = 0;
    virtual void make_picture_stay_on_top() = 0;
    virtual void move_picture(const Move& move) = 0;
};

// Where a new picture paper goes: the offsets are random, up to 79 pixels.
struct NewPicture {
    int left = 0;
    int top = 0;
    int max_size = 0;
};

void run(const Plan& plan, Target& target, const NewPicture& new_picture);

} // namespace command
