#pragma once
// The pages where a logged-in user reads and changes the papers: the cards
// of all papers with a search, one paper whole, and the form that edits a
// paper or writes a new one. Each reads without a script; the script only
// filters the cards while the search is typed.

#include "paper_post.h"

#include <string>
#include <string_view>
#include <vector>

// The papers as cards, newest first, each with the start of its text. With
// a query, only the papers that match it.
std::string papers_page(const std::string& prefix, const std::string& form_token,
                        std::vector<Paper> papers, std::string_view query);

// One paper whole, with the ways to edit and to delete it.
std::string paper_page(const std::string& prefix, const std::string& form_token,
                       const Paper& paper);

// The form for a paper's title, text and colour: a paper's own when editing,
// an empty id for a new paper. problem, when not empty, says why the last
// try was not stored; the form then holds what was typed.
std::string paper_form_page(const std::string& prefix, const std::string& form_token,
                            const Paper& paper, const std::string& problem);

std::string no_such_paper_page(const std::string& prefix, const std::string& form_token);
