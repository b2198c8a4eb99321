/*
 * Builds the pages for a logged-in user's papers: the list of cards with its search, one paper
 * shown whole, and the form that edits a paper or writes a new one. Each page takes Paper values
 * from paper_post and ends in session_page, so each carries the form token. The colour text of a
 * paper picks a CSS class or a named set through color_set_of, and links to a paper are the
 * prefix, "/papers/" and path_segment of its id.
 */
#include "paper_pages.h"

#include "html.h"
#include "pages.h"

#include <algorithm>

namespace {

// As much of a paper's text as a card carries: the script searches it,
// and the style shows its first lines.
constexpr std::size_t card_text_bytes = 2000;

// The default empty action leads to the paper's own page; "/edit" and "/delete" lead to its form
// and its delete post.
std::string paper_link(const std::string& prefix, const Paper& paper, const char* action = "") {
    return prefix + "/papers/" + path_segment(paper.id) + action;
}

// A colour that matches none of the five sets is shown with the class "custom".
std::string color_class(const Paper& paper) {
    const ColorSet* set = color_set_of(paper.color);
    return set ? set->css_class : "custom";
}

// An untitled paper gets the class "untitled" on its heading, and its label comes from
// paper_label.
std::string card(const std::string& prefix, const Paper& paper) {
    return "<li class=\"card " + color_class(paper) + "\"><a href=\"" +
           html_escape(paper_link(prefix, paper)) + "\"><h2" +
           (paper.title.empty() ? " class=\"untitled\"" : "") + ">" +
           html_escape(paper_label(paper)) + "</h2><p class=\"text\">" +
           html_escape(text_start(paper.text, card_text_bytes)) + "</p></a></li>\n";
}

// Only a count of exactly 1 takes the singular: "1 paper", but "0 papers".
std::string counted(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " paper" : " papers");
}

// name goes in unescaped; callers pass names from color_sets or fixed text.
std::string color_choice(const std::string& css_class, const std::string& value,
                         const std::string& name, bool checked) {
    return "<label class=\"swatch " + css_class +
           "\"><input type=\"radio\" name=\"color\" value=\"" + html_escape(value) + "\"" +
           (checked ? " checked" : "") + "> " + name + "</label>\n";
}

} // namespace

std::string papers_page(const std::string& prefix, const std::string& form_token,
                        std::vector<Paper> papers, std::string_view query) {
    // The total is taken before filtering, so a search can report "3 of 10 papers".
    const std::size_t total = papers.size();
    // An empty query matches every paper, because paper_matches finds no word to fail on.
    std::erase_if(papers, [query](const Paper& paper) { return !paper_matches(paper, query); });
    sort_newest_first(papers);
    std::string main =
        "<h1>Your papers</h1>\n<form method=\"get\" action=\"" + html_escape(prefix + "/") +
        "\" class=\"search\" role=\"search\"><input type=\"search\" id=\"search\" name=\"q\" "
        "value=\"" +
        html_escape(query) +
        "\" placeholder=\"Search\" aria-label=\"Search the papers\"><button>Search</button>"
        "</form>\n<p class=\"count\">";
    if (query.empty()) {
        main += counted(total);
    } else {
        main += std::to_string(papers.size()) + " of " + counted(total) + " match &ldquo;" +
                html_escape(query) + "&rdquo;. <a href=\"" + html_escape(prefix + "/") +
                "\">Show all</a>";
    }
    main += "</p>\n<ul class=\"cards\" id=\"cards\">\n";
    for (const Paper& paper : papers)
        main += card(prefix, paper);
    // The "none" paragraph is hidden whenever cards are shown.
    main += "</ul>\n<p id=\"none\"";
    if (!papers.empty())
        main += " hidden";
    // With no papers at all it invites the user to write or send one; otherwise it says the search
    // found nothing.
    main += ">" +
            std::string(total == 0 ? "No papers yet: write a new one, or send yours from "
                                     "Quillomatic with \"submit data\"."
                                   : "No paper matches.") +
            "</p>\n";
    return session_page(prefix, form_token, "Your papers", main);
}

std::string paper_page(const std::string& prefix, const std::string& form_token,
                       const Paper& paper) {
    const ColorSet* set = color_set_of(paper.color);
    // For an id that is not 17 digits this is empty, and the "Made" part is left out.
    const std::string made = made_at(paper.id);
    std::string main = "<article class=\"card whole " + color_class(paper) + "\"><h1" +
                       (paper.title.empty() ? " class=\"untitled\"" : "") + ">" +
                       html_escape(paper_label(paper)) + "</h1><p class=\"text\">" +
                       html_escape(paper.text) + "</p></article>\n<p class=\"meta\">";
    if (!made.empty())
        main += "Made " + made + " &middot; ";
    main += std::string(set ? set->name : "Custom color") +
            "</p>\n<div class=\"actions\"><a class=\"button\" href=\"" +
            html_escape(paper_link(prefix, paper, "/edit")) +
            "\">Edit</a>\n<form method=\"post\" action=\"" +
            html_escape(paper_link(prefix, paper, "/delete")) + "\" class=\"inline\">" +
            token_field(form_token) +
            "<button class=\"danger\">Delete</button></form></div>\n<p class=\"hint\">A deleted "
            "paper stays in the account's history, from which the server's operator can restore "
            "it.</p>\n";
    // The page title is the paper's label, the same text as its heading.
    return session_page(prefix, form_token, paper_label(paper), main);
}

std::string paper_form_page(const std::string& prefix, const std::string& form_token,
                            const Paper& paper, const std::string& problem) {
    // An empty id means a new paper: the form posts to "/new" and Cancel goes back to the list.
    const bool is_new = paper.id.empty();
    const std::string title = is_new ? "New paper" : "Edit paper";
    std::string main = "<h1>" + title + "</h1>\n";
    if (!problem.empty())
        main += "<p class=\"problem\">" + html_escape(problem) + "</p>\n";
    main += "<form method=\"post\" action=\"" +
            html_escape(is_new ? prefix + "/new" : paper_link(prefix, paper, "/edit")) +
            "\" class=\"paper\">\n" + token_field(form_token) +
            "\n<label for=\"title\">Title</label>\n<input id=\"title\" name=\"title\" value=\"" +
            html_escape(paper.title) +
            "\" autocomplete=\"off\">\n<label for=\"text\">Text</label>\n"
            // The line break after the tag is dropped by the browser, so a
            // text that starts with an empty line keeps it.
            "<textarea id=\"text\" name=\"text\" rows=\"12\">\n" +
            html_escape(paper.text) +
            "</textarea>\n<fieldset class=\"colors\"><legend>Color</legend>\n";
    // The radio of a set is checked when its address equals current; this works because
    // color_set_of returns pointers into color_sets.
    const ColorSet* current = color_set_of(paper.color);
    for (const ColorSet& set : color_sets)
        main += color_choice(set.css_class, set.paper_color, set.name, &set == current);
    // An unknown colour gets one more checked radio holding its own value, so saving without
    // picking a colour keeps it.
    if (!current)
        main += color_choice("custom", paper.color, "Custom color", true);
    main += "</fieldset>\n<div class=\"actions\"><button>" +
            std::string(is_new ? "Create" : "Save") + "</button>\n<a href=\"" +
            html_escape(is_new ? prefix + "/" : paper_link(prefix, paper)) +
            "\">Cancel</a></div>\n</form>\n";
    return session_page(prefix, form_token, title, main);
}

std::string no_such_paper_page(const std::string& prefix, const std::string& form_token) {
    return session_page(prefix, form_token, "No such paper",
                        "<h1>No such paper</h1>\n<p>Your account holds no such paper (any more). "
                        "<a href=\"" +
                            html_escape(prefix + "/") + "\">All papers</a></p>\n");
}
