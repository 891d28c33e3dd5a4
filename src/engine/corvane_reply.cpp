#include "corvane_reply.h"

#include <unordered_set>

#include "corvane_memory.h"

namespace {
// Never destroyed: an owner in static storage may leave it at the program's end.
std::unordered_set<ss_reply*>& owners() {
    static auto* live = new std::unordered_set<ss_reply*>;
    return *live;
}

void release_owned() { ss_reply::release_all(); }
}  // namespace

void ss_reply::enter() {
    if (owners().empty()) ss_set_fatal_cleanup(release_owned);
    owners().insert(this);
}

void ss_reply::leave() { owners().erase(this); }

void ss_reply::release_all() {
    for (ss_reply* owner : owners()) {
        ss_deallocate_tokens(owner->tree_);
        owner->tree_ = nullptr;
    }
}
