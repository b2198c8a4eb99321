#pragma once
// A request as the pages of the server see it, and what they answer, apart
// from the HTTP library that carries them.

#include "form.h"
#include "memory_budget.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Request {
    std::string method;
    std::string path;     // below the prefix, without the query
    std::string paper_id; // what a "*" of the route's path stands for
    std::string search;   // the query's "q"
    std::string client;   // the client's address
    std::string host;     // the Host header
    std::string session_token;
    std::string form_cookie; // the token of the login forms this browser was given
    // Said to come from a browser (an Origin or Sec-Fetch-Site header, which
    // browsers send with every form and the notes program never does).
    bool from_browser = false;
    std::optional<std::int64_t> account; // of a live session, when the page needs one
    FormFields form;                     // the decoded body of a POST
};

struct Reply {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // What a large body holds of the memory budget, until it is sent.
    MemoryBudget::Share share;
    // Why a refusal was given, for the log; empty for anything else.
    std::string log_reason;
};

// A reply of a few words: the text and a line end.
Reply text_reply(int status, const std::string& text);

Reply html_reply(int status, std::string html);

// "303 See Other": where a browser goes on after a form was taken, so that
// reloading the page does not post the form again.
Reply see_other(const std::string& location);

// What a page does with a request: answer at once, or first hash a password
// on the hashing queue, whose job gives the reply.
struct Outcome {
    Reply reply;
    std::function<Reply()> hashing;
    // Called instead of hashing when the queue is full.
    std::function<void()> not_hashed;
};

Outcome answer(Reply reply);
