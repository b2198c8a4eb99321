/*
 * Turns command-line tokens into a Plan, then carries it out on a Target, so the reading can be
 * checked without windows. plan decides which papers to make: "/n" for text, "/p" or a bare path
 * for a picture. It then collects each paper's options in token order, reading numbers with
 * fallbacks bounded to ranges. run creates the papers, then sends each option through the apply
 * overloads to the Target. with_absolute_paths rewrites the file tokens against the working folder
 * of the start that typed them.
 */
#include "command_line.h"

#include "numbers.h"
#include "paper_record.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

TextPaperSwitch find_text_paper_switch(const QStringList& tokens) {
    const qsizetype at = tokens.indexOf(QStringLiteral("/n"));
    if (at < 0)
        return {};
    TextPaperSwitch found{true, std::nullopt};
    if (at + 1 < tokens.size()) {
        const QString& next = tokens[at + 1];
        // With {"/n", "/p"} the paper is created with no text. A token such as "/pp", or an empty
        // one, is taken as the text.
        if (!(next.size() == 2 && next.startsWith(u'/')))
            found.text = next;
    }
    return found;
}

QString replace_clipboard_word(QString token, const QString& clipboard_text) {
    return token.replace(QStringLiteral("%clipboard%"), clipboard_text, Qt::CaseInsensitive);
}

namespace command {

namespace {

// A command line may place a paper anywhere a paper file may, but not left
// of or above the origin; a paper never gets smaller than a usable note.
constexpr IntRange position{0, max_paper_position};
constexpr IntRange width{120, max_paper_extent};
constexpr IntRange height{90, max_paper_extent};
constexpr IntRange interval{0, max_script_interval};

// Fallbacks used when a "/r" number does not read: 100 for left and top, 200 for width and height.
// Each result is then bounded to its range.
constexpr int new_position = 100;
constexpr int new_size = 200;

// "--list" is not among these, which is why with_absolute_paths tests for it by name.
const QStringList switches{"/n", "/p", "/o", "/r", "/s", "/c"};
const QString paper_list_switch = QStringLiteral("--list");
// Compared with the lowercased suffix, so "Photo.JPG" counts.
const QStringList picture_extensions{"gif", "bmp", "jpg", "png", "jpeg"};

// Applied in this order when the argument holds several of the words.
constexpr std::pair<const char*, int> color_words[] = {
    {"red", 0}, {"yellow", 1}, {"blue", 3}, {"green", 2}, {"gray", 4}};

// The token at i when there is one.
std::optional<QString> at(const QStringList& tokens, qsizetype i) {
    return i < tokens.size() ? std::optional(tokens[i]) : std::nullopt;
}

// Gives nullopt only when no token is at i. A present token is read with the fallback and then
// bounded into the range.
std::optional<int> number_at(const QStringList& tokens, qsizetype i, int fallback, IntRange range) {
    if (const auto token = at(tokens, i))
        return bounded(read_int(*token, fallback), range);
    return std::nullopt;
}

std::optional<QString> picture_switch(const QStringList& tokens, const FileExists& exists) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // A "/p" whose file does not exist is passed over, so a later "/p" may still match. A "/p"
        // that is the last token gives an empty file: a paper without a picture.
        if (tokens[i] != QLatin1String("/p"))
            continue;
        const auto file = at(tokens, i + 1);
        if (!file)
            return QString();
        if (exists(*file))
            return file;
    }
    return std::nullopt;
}

// A path alone, as a file manager's "open with" passes it.
std::optional<QString> bare_picture(const QStringList& tokens, const FileExists& exists) {
    // Any switch anywhere rules out a bare picture, and only the first token is tried: "a.png
    // b.png" looks at a.png alone.
    if (tokens.isEmpty() || std::any_of(tokens.begin(), tokens.end(), is_switch))
        return std::nullopt;
    const QString& file = tokens[0];
    if (picture_extensions.contains(QFileInfo(file).suffix().toLower()) && exists(file))
        return file;
    return std::nullopt;
}

// The letters may come in any order, but the options are added as top, scroll bars, lock; a
// repeated letter adds its option once.
void add_letter_options(const QString& letters, std::vector<TextOption>& options) {
    if (letters.contains(u't'))
        options.emplace_back(StayOnTop{});
    if (letters.contains(u's'))
        options.emplace_back(ScrollBars{});
    if (letters.contains(u'l'))
        options.emplace_back(Lock{});
}

void add_color_options(const QString& color, std::vector<TextOption>& options) {
    // Every word found adds its set in the table's order, not the text's: "blue red" applies red,
    // then blue.
    for (const auto& [word, index] : color_words) {
        if (color.contains(QLatin1String(word)))
            options.emplace_back(ColorSet{index});
    }
    // A number in the argument, after any words, adds a Hue; "random" is added last of all.
    if (const int hue = read_int(color, 0); hue > 0)
        options.emplace_back(Hue{hue});
    if (color.contains(QLatin1String("random")))
        options.emplace_back(RandomHue{});
}

std::vector<TextOption> text_options(const QStringList& tokens, const FileExists& exists) {
    std::vector<TextOption> options;
    // The loop keeps i + 1 inside the tokens, so a switch given as the last token is ignored. The
    // token consumed as an argument is read again as a possible switch: in "/c /o t", "/o" is both
    // the colour argument and a switch.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const QString& token = tokens[i];
        const QString& next = tokens[i + 1];
        if (token == QLatin1String("/o")) {
            add_letter_options(next, options);
        } else if (token == QLatin1String("/r")) {
            // The dereference holds because next exists. The four numbers after "/r" are read
            // whatever they are, so a switch among them is read as a number; missing ones stay
            // nullopt.
            options.emplace_back(Place{*number_at(tokens, i + 1, new_position, position),
                                       number_at(tokens, i + 2, new_position, position),
                                       number_at(tokens, i + 3, new_size, width),
                                       number_at(tokens, i + 4, new_size, height)});
        } else if (token == QLatin1String("/s") && exists(next)) {
            options.emplace_back(Script{next, number_at(tokens, i + 2, 0, interval)});
        } else if (token == QLatin1String("/c")) {
            add_color_options(next, options);
        }
    }
    return options;
}

std::vector<PictureOption> picture_options(const QStringList& tokens) {
    std::vector<PictureOption> options;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        // A picture paper heeds only "t" after "/o", and only left and top after "/r".
        if (tokens[i] == QLatin1String("/o") && tokens[i + 1].contains(u't'))
            options.emplace_back(StayOnTop{});
        else if (tokens[i] == QLatin1String("/r"))
            options.emplace_back(Move{*number_at(tokens, i + 1, new_position, position),
                                      number_at(tokens, i + 2, new_position, position)});
    }
    return options;
}

// Merges the lambdas into one visitor for std::visit; the deduction guide lets Overloaded{...} be
// written without template arguments.
template <class... Actions> struct Overloaded : Actions... { using Actions::operator()...; };
template <class... Actions> Overloaded(Actions...) -> Overloaded<Actions...>;

void apply(const TextOption& option, Target& target) {
    std::visit(Overloaded{[&](StayOnTop) { target.make_stay_on_top(); },
                          [&](ScrollBars) { target.toggle_scroll_bars(); },
                          [&](Lock) { target.toggle_lock(); },
                          [&](const Place& place) { target.place(place); },
                          [&](const Script& script) { target.attach_script(script); },
                          [&](ColorSet set) { target.apply_color_set(set.index); },
                          [&](Hue hue) {
                              const auto [first, last] = hue_positions(hue.value);
                              target.set_hue_position(first);
                              target.set_hue_position(last);
                              target.relayout();
                          },
                          [&](RandomHue) { target.set_hue_position(target.random_below(360)); }},
               option);
}

void apply(const PictureOption& option, Target& target) {
    std::visit(Overloaded{[&](StayOnTop) { target.make_picture_stay_on_top(); },
                          [&](const Move& move) { target.move_picture(move); }},
               option);
}

} // namespace

// An exact, case-sensitive match: "/N" is not a switch.
bool is_switch(const QString& token) {
    return switches.contains(token);
}

QStringList with_absolute_paths(QStringList tokens, const QString& working_folder) {
    const QDir folder(working_folder);
    auto make_absolute = [&](QString& token) {
        if (!token.isEmpty())
            token = QDir::cleanPath(folder.absoluteFilePath(token));
    };
    // An empty token is left empty, so "/p" followed by "" still means a paper without a picture.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] == QLatin1String("/p") || tokens[i] == QLatin1String("/s"))
            make_absolute(tokens[i + 1]);
    }
    // The first token is made absolute when no switch appears anywhere and it is not "--list",
    // even if it is not a picture file.
    if (!tokens.isEmpty() && tokens[0] != paper_list_switch &&
        std::none_of(tokens.begin(), tokens.end(), is_switch))
        make_absolute(tokens[0]);
    return tokens;
}

Plan plan(const QStringList& tokens, const FileExists& exists) {
    Plan result;
    result.text_paper = find_text_paper_switch(tokens);
    result.picture = picture_switch(tokens, exists);
    // A "/p" wins over a bare path, and bare_picture can only match when there are no switches at
    // all.
    if (!result.picture)
        result.picture = bare_picture(tokens, exists);
    if (result.text_paper.create)
        result.text_options = text_options(tokens, exists);
    if (result.picture)
        result.picture_options = picture_options(tokens);
    // "--list" counts anywhere, even as the text after "/n": {"/n", "--list"} sets both.
    result.paper_list = tokens.contains(paper_list_switch);
    return result;
}

std::pair<int, int> hue_positions(int hue) {
    constexpr int last_position = 359;
    // Hue 120 gives 121, then 120. Hue 400 gives 359, then 40. Hue 359 gives 359 twice.
    return {hue >= last_position ? last_position : hue + 1, hue % 360};
}

void run(const Plan& plan, Target& target, const NewPicture& new_picture) {
    if (plan.text_paper.create) {
        target.create_text_paper();
        // The clipboard is asked for only when "/n" has text.
        if (plan.text_paper.text)
            target.set_text(replace_clipboard_word(*plan.text_paper.text, target.clipboard_text()));
    }
    bool picture_created = false;
    if (plan.picture) {
        constexpr int spread = 80;
        // Each coordinate gets a random 0 to 79 pixels added.
        const int left = new_picture.left + target.random_below(spread);
        const int top = new_picture.top + target.random_below(spread);
        picture_created =
            target.create_picture_paper(left, top, *plan.picture, new_picture.max_size);
    }
    if (plan.text_paper.create) {
        for (const TextOption& option : plan.text_options)
            apply(option, target);
    }
    // Picture options run only when create_picture_paper reported a paper, while text options
    // follow create_text_paper without any check.
    if (picture_created) {
        for (const PictureOption& option : plan.picture_options)
            apply(option, target);
    }
    // The list opens after both papers are made and their options applied.
    if (plan.paper_list)
        target.show_paper_list();
}

} // namespace command
