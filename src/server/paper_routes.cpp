// The pages of the papers: reading, searching, editing, making and deleting
// papers in a browser. Every change goes through the store as a submit of
// the notes program does, into the same posts and history.

#include "document.h"
#include "html.h"
#include "paper_pages.h"
#include "routes.h"
#include "web_files.h"

#include <ctime>

namespace {

const std::string title_field = "title";
const std::string text_field = "text";
const std::string color_field = "color";

// Papers made within one millisecond get the next free moment's id: this
// many tries, then the page asks to try again.
constexpr int id_tries = 1000;

// Milliseconds since 1970 in the server's local time, as the notes program
// makes its paper ids from its own.
std::int64_t local_now_ms() {
    const std::int64_t now = now_ms();
    const std::time_t seconds = std::time_t(now / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return now + std::int64_t(parts.tm_gmtoff) * 1000;
}

Reply session_reply(int status, std::string html) {
    Reply reply = html_reply(status, std::move(html));
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

std::string token_of(const Request& req) {
    return session_form_token(req.session_token);
}

// The account's papers, read within the server's budget for large bodies,
// whose share the reply holds until it is sent; nothing, with the reply
// saying why, when they cannot be read.
std::optional<std::vector<Paper>> read_papers(ServerState& state, const Request& req,
                                              Reply& reply) {
    const std::optional<std::int64_t> bytes = state.store.account_bytes(*req.account);
    if (bytes && !reply.share.grow(state.budget, std::size_t(*bytes))) {
        reply = text_reply(503, "the server is busy; try again");
        reply.headers.emplace_back("Retry-After", "5");
        return std::nullopt;
    }
    const auto posts = bytes ? state.store.posts(*req.account) : std::nullopt;
    if (!posts) {
        reply = text_reply(503, "cannot read the papers; try again");
        return std::nullopt;
    }
    std::vector<Paper> papers;
    papers.reserve(posts->size());
    for (const StoredPost& post : *posts)
        papers.push_back(paper_of_post(post));
    return papers;
}

// The paper the path names; nothing, with the reply, when there is none.
std::optional<Paper> read_paper(ServerState& state, const Request& req, Reply& reply) {
    auto papers = read_papers(state, req, reply);
    if (!papers)
        return std::nullopt;
    for (Paper& paper : *papers) {
        if (paper.id == req.paper_id)
            return std::move(paper);
    }
    reply = session_reply(404, no_such_paper_page(state.options.prefix, token_of(req)));
    return std::nullopt;
}

// What stops a page from going on: no session (the login page), or a form
// without the session's token.
std::optional<Outcome> stopped(ServerState& state, const Request& req) {
    if (!req.account)
        return answer(login_reply(state, req.form_cookie, 401, "Log in to see your papers."));
    if (req.method == "POST" && !has_session_token(req))
        return answer(text_reply(403, "the form is out of date; load the page again"));
    return std::nullopt;
}

// The paper as the form posted it, for the id; problem says why it cannot
// be stored, or stays empty.
Paper posted_paper(const Request& req, const std::string& id, const std::string& kept_color,
                   std::string& problem) {
    auto value = [&req](const std::string& name) {
        const auto found = req.form.find(name);
        return found == req.form.end() ? std::string() : found->second;
    };
    Paper paper{id, value(title_field), with_crlf(value(text_field)), value(color_field)};
    if (!is_utf8(paper.title) || !is_utf8(paper.text))
        problem = "The title and the text must be UTF-8 text.";
    else if (!color_set_of(paper.color) && paper.color != kept_color)
        problem = "Choose one of the colors.";
    return paper;
}

Outcome form_again(ServerState& state, const Request& req, int status, const Paper& paper,
                   const std::string& problem) {
    return answer(session_reply(
        status, paper_form_page(state.options.prefix, token_of(req), paper, problem)));
}

std::string too_large_problem(const ServerState& state) {
    return "Not stored: the account would hold more than " + mebibytes(state.options.max_body) +
           ", the most this server keeps per account. Delete papers you no longer need.";
}

std::string paper_location(const ServerState& state, const std::string& id) {
    return state.options.prefix + "/papers/" + path_segment(id);
}

// Runs the page on the paper the path names, unless the request is stopped
// or the paper cannot be read.
Outcome on_paper(ServerState& state, const Request& req,
                 const std::function<Outcome(const Paper&)>& page) {
    if (auto refused = stopped(state, req))
        return std::move(*refused);
    Reply reply;
    const auto paper = read_paper(state, req, reply);
    if (!paper)
        return answer(std::move(reply));
    return page(*paper);
}

// Stores the paper as the form changed it, in place of its stored post.
Outcome save_paper(ServerState& state, const Request& req, const Paper& stored) {
    std::string problem;
    const Paper paper = posted_paper(req, stored.id, stored.color, problem);
    if (!problem.empty())
        return form_again(state, req, 400, paper, problem);
    const std::string post = post_of_paper(paper);
    const std::vector<PostText> posts = {{paper.id, post}};
    switch (
        state.store.submit(*req.account, posts, std::int64_t(state.options.max_body), now_ms())) {
    case Store::SubmitResult::stored:
        return answer(see_other(paper_location(state, paper.id)));
    case Store::SubmitResult::too_large:
        return form_again(state, req, 413, paper, too_large_problem(state));
    default:
        return form_again(state, req, 503, paper, "The paper could not be stored; try again.");
    }
}

} // namespace

Outcome papers_route(ServerState& state, Request& req) {
    if (!req.account)
        return answer(login_reply(state, req.form_cookie, 200, ""));
    Reply reply;
    auto papers = read_papers(state, req, reply);
    if (!papers)
        return answer(std::move(reply));
    Reply page = session_reply(
        200, papers_page(state.options.prefix, token_of(req), std::move(*papers), req.search));
    page.share = std::move(reply.share);
    return answer(std::move(page));
}

Outcome paper_route(ServerState& state, Request& req) {
    return on_paper(state, req, [&](const Paper& paper) {
        return answer(session_reply(200, paper_page(state.options.prefix, token_of(req), paper)));
    });
}

Outcome edit_paper_route(ServerState& state, Request& req) {
    return on_paper(state, req,
                    [&](const Paper& paper) { return form_again(state, req, 200, paper, ""); });
}

Outcome save_paper_route(ServerState& state, Request& req) {
    return on_paper(state, req,
                    [&](const Paper& stored) { return save_paper(state, req, stored); });
}
Outcome delete_paper_route(ServerState& state, Request& req) {
    if (auto refused = stopped(state, req))
        return std::move(*refused);
    if (!state.store.delete_posts(*req.account, {req.paper_id}, now_ms()))
        return answer(text_reply(503, "cannot delete the paper; try again"));
    return answer(see_other(state.options.prefix + "/"));
}

Outcome new_paper_route(ServerState& state, Request& req) {
    if (auto refused = stopped(state, req))
        return std::move(*refused);
    return form_again(state, req, 200,
                      Paper{{}, {}, {}, color_sets[new_paper_color_set].paper_color}, "");
}

Outcome create_paper_route(ServerState& state, Request& req) {
    if (auto refused = stopped(state, req))
        return std::move(*refused);
    std::string problem;
    Paper paper = posted_paper(req, {}, {}, problem);
    if (!problem.empty())
        return form_again(state, req, 400, paper, problem);
    const std::int64_t moment = local_now_ms();
    for (int i = 0; i < id_tries; ++i) {
        paper.id = paper_id_at(moment + i);
        const std::string post = post_of_paper(paper);
        switch (state.store.create_post(*req.account, {paper.id, post},
                                        std::int64_t(state.options.max_body), now_ms())) {
        case Store::CreateResult::created:
            return answer(see_other(paper_location(state, paper.id)));
        case Store::CreateResult::taken:
            continue;
        case Store::CreateResult::too_large:
            paper.id.clear();
            return form_again(state, req, 413, paper, too_large_problem(state));
        default:
            i = id_tries;
        }
    }
    paper.id.clear();
    return form_again(state, req, 503, paper, "The paper could not be stored; try again.");
}

Outcome web_file_route(ServerState&, Request& req) {
    const WebFile* file = web_file(std::string_view(req.path).substr(std::size("/static/") - 1));
    if (!file)
        return answer(text_reply(404, "no such page"));
    Reply reply;
    reply.content_type = std::string(file->type);
    reply.body = std::string(file->text);
    // The pages link each file with a mark of its content.
    reply.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    return answer(std::move(reply));
}
