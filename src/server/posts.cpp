/*
 * Plans a submit by walking its posts from last to first, so the last post naming a paper wins and
 * earlier duplicates are skipped. Each kept post moves the account's byte total by its size minus
 * the stored size. The updates are then reversed back into the submit's order.
 */
#include "posts.h"

#include <algorithm>
#include <set>

SubmitPlan plan_submit(const std::vector<IncomingPost>& incoming, const StoredPosts& stored,
                       std::int64_t stored_bytes) {
    SubmitPlan plan;
    plan.account_bytes = stored_bytes;
    std::set<std::string_view> seen;
    for (auto post = incoming.rbegin(); post != incoming.rend(); ++post) {
        if (!seen.insert(post->paper_id).second)
            continue;
        const auto before = stored.find(post->paper_id);
        const bool is_new = before == stored.end();
        // For a stored total of 100 with paper A stored at 30 bytes, a 50-byte A gives 100 + 50 -
        // 30 = 120; a new paper adds its full size.
        plan.account_bytes += std::int64_t(post->xml.size()) - (is_new ? 0 : before->second.bytes);
        plan.updates.push_back({post->paper_id, post->xml, post->digest,
                                is_new || before->second.digest != post->digest});
    }
    std::reverse(plan.updates.begin(), plan.updates.end());
    return plan;
}
