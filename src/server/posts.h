#pragma once
// How a submit changes an account's posts: the posts it carries are stored,
// all others stay as they are, so no submit from another desktop, a new
// installation or an empty program folder takes a paper away.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct IncomingPost {
    std::string_view paper_id;
    std::string_view xml;
    std::string digest; // of xml, to compare with the stored post
};

struct StoredPostInfo {
    std::string digest;
    std::int64_t bytes = 0;
};

// The account's stored posts by paper id; only those a submit names matter.
using StoredPosts = std::map<std::string, StoredPostInfo, std::less<>>;

struct PostUpdate {
    std::string_view paper_id;
    std::string_view xml;
    std::string digest;
    // New, or different from the stored post: its earlier state is kept in
    // the history.
    bool changed = false;
};

struct SubmitPlan {
    std::vector<PostUpdate> updates;
    std::int64_t account_bytes = 0; // what the account holds afterwards
};

// The posts of a submit, each paper once (the last post naming it wins, at
// its place), in the order they take at the end of the account's list.
// stored_bytes is what the account holds before.
SubmitPlan plan_submit(const std::vector<IncomingPost>& incoming, const StoredPosts& stored,
                       std::int64_t stored_bytes);
