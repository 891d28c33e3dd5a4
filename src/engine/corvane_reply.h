// One read's reply, owned: the token tree a read returns, released when its
// owner goes out of scope. Move-only; empty after a failed read.
#pragma once

#include <utility>

#include "corvane_token.h"

class ss_reply {
public:
    ss_reply() { enter(); }
    explicit ss_reply(_token_info* tree) : tree_(tree) { enter(); }
    ~ss_reply() {
        leave();
        ss_deallocate_tokens(tree_);
    }
    ss_reply(ss_reply&& other) noexcept : tree_(std::exchange(other.tree_, nullptr)) { enter(); }
    ss_reply& operator=(ss_reply&& other) noexcept {
        if (this != &other) {
            ss_deallocate_tokens(tree_);
            tree_ = std::exchange(other.tree_, nullptr);
        }
        return *this;
    }
    ss_reply(const ss_reply&) = delete;
    ss_reply& operator=(const ss_reply&) = delete;

    explicit operator bool() const { return tree_ != nullptr; }
    _token_info* tokens() const { return tree_; }

    // The program's fatal end unwinds nothing: every reply still owned is
    // released then, and its owner left empty.
    static void release_all();

private:
    void enter();
    void leave();
    _token_info* tree_ = nullptr;
};
