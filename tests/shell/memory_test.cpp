/*
 * Tests for the tracked allocator and the release helpers built on it. ss_allocate_mem hands out
 * zero-filled blocks and records each in a leak tracker; ss_deallocate_mem frees a block only if
 * the tracker holds it, then drops the record. ss_leak_count and ss_leak_capacity let the tests
 * watch the tracker. Session teardown must empty the tracker, ss_release_working_mem must keep the
 * manager and cell selection, token trees must be released without deep recursion, and
 * ss_release_objects must remove one kind from the object list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "corvane_memory.h"
#include "corvane_memory_stats.h"
#include "corvane_object.h"
#include "corvane_sentence.h"
#include "corvane_token.h"
#include "session_fixture.h"

namespace {

class MemoryTest : public SessionTest {};

// A zero-byte request gets no block and no record, and releasing null is accepted without touching
// the count.
TEST_F(MemoryTest, ZeroSizeGivesNullAndTracksNothing) {
    size_t before = ss_leak_count();
    EXPECT_EQ(ss_allocate_mem(0, "t", 1), nullptr);
    EXPECT_EQ(ss_leak_count(), before);
    ss_deallocate_mem(nullptr, "t", 1);
}

TEST_F(MemoryTest, BlocksAreZeroFilledTrackedAndReleasedOnce) {
    size_t before = ss_leak_count();
    auto* block = static_cast<unsigned char*>(ss_allocate_mem(100, "t", 1));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(ss_leak_count(), before + 1);
    ss_deallocate_mem(block, "t", 1);
    EXPECT_EQ(ss_leak_count(), before);
    ss_deallocate_mem(block, "t", 1);  // a second release does nothing
    EXPECT_EQ(ss_leak_count(), before);
}

// ss_get_mem's block is never recorded, so ss_deallocate_mem leaves it alone and ss_leak_remove
// reports false; the test has to release it with std::free itself.
TEST_F(MemoryTest, UntrackedBlocksAreNeverFreed) {
    void* untracked = ss_get_mem(16, "t", 1);
    size_t before = ss_leak_count();
    ss_deallocate_mem(untracked, "t", 1);  // must not free: we free it below
    EXPECT_EQ(ss_leak_count(), before);
    EXPECT_FALSE(ss_leak_remove(untracked));
    std::free(untracked);
}

// A hundred thousand live 8-byte blocks force the tracker past its starting capacity. Even indexes
// go through ss_deallocate_mem. Odd indexes are only unrecorded by ss_leak_remove and then freed
// directly. Once empty, ss_leak_trim must shrink the tracker back to the base capacity.
TEST_F(MemoryTest, TrackerGrowsWithLiveBlocksAndTrimGivesSpaceBack) {
    size_t base_capacity = ss_leak_capacity();
    std::vector<void*> blocks;
    for (int i = 0; i < 100000; ++i) blocks.push_back(ss_allocate_mem(8, "t", 1));
    EXPECT_GT(ss_leak_capacity(), base_capacity);
    // Release in an order unrelated to insertion to exercise deletion.
    for (size_t i = 0; i < blocks.size(); i += 2) ss_deallocate_mem(blocks[i], "t", 1);
    for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_TRUE(ss_leak_remove(blocks[i])) << i;
    for (size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
    ss_leak_trim();
    EXPECT_EQ(ss_leak_capacity(), base_capacity);
}

// The ten blocks are left allocated on purpose, and object_name is filled too; destroying the
// session must release all of them and leave the count at zero.
TEST_F(MemoryTest, LeakTestReleasesEverythingTracked) {
    for (int i = 0; i < 10; ++i) ss_allocate_mem(32, "t", 1);
    // The session records stay, the rest go; ss_leak_test empties the tracker.
    pb->state->object_name = ss_copy_string("x");
    ss_session_destroy(pb);
    EXPECT_EQ(ss_leak_count(), 0u);
    pb = ss_session_create();  // TearDown expects a session
}

// Every working field gets owned memory, including a response from new[], a sentence and a token
// with an adopted reply. After the release the working fields are null, while the manager and cell
// strings survive unchanged.
TEST_F(MemoryTest, WorkingMemoryReleaseKeepsTheSelection) {
    session_state* s = pb->state;
    s->manager_name = ss_copy_string("array:12301");
    s->cell_name = ss_copy_string("Tuvel");
    s->object_name = ss_copy_string("disk");
    s->label_path = ss_copy_string("Hosts");
    s->response = new char[4]{"abc"};
    auto* sentence = static_cast<_soap_sent_info*>(ss_allocate_mem(sizeof(_soap_sent_info), "t", 1));
    sentence->name = ss_copy_string("Type");
    sentence->value = ss_copy_string("Storage");
    s->sentences = sentence;
    // The child is carved from the root's arena with room for 5 bytes of text. Its name points
    // into that text rather than into a block of its own.
    _token_info* token = ss_allocate_token();
    token->next = ss_arena_token(token, 5);
    token->next->name = ss_token_text(token->next);
    std::memcpy(token->next->name, "Name", 4);
    ss_token_adopt_reply(token, new char[4]{"xyz"});
    s->tokens = token;

    // The five working fields are checked for null afterwards, so a partial release shows up as a
    // failure.
    ss_release_working_mem(pb);
    EXPECT_EQ(s->object_name, nullptr);
    EXPECT_EQ(s->label_path, nullptr);
    EXPECT_EQ(s->response, nullptr);
    EXPECT_EQ(s->sentences, nullptr);
    EXPECT_EQ(s->tokens, nullptr);
    EXPECT_STREQ(s->manager_name, "array:12301");
    EXPECT_STREQ(s->cell_name, "Tuvel");
}

// Two hundred thousand tokens on the next chain plus a two-hundred-thousand-deep sub chain would
// overflow the stack if release recursed per link. The count must return to its starting value.
TEST_F(MemoryTest, TokenTreesOfAnyShapeAreReleasedWithoutDeepStack) {
    size_t before = ss_leak_count();
    // A long next chain whose tokens also carry sub chains, one deep sub
    // nesting, large texts, and an adopted reply.
    _token_info* root = ss_allocate_token();
    auto make = [root](size_t text) { return ss_arena_token(root, text); };
    _token_info* tail = root;
    for (int i = 0; i < 200000; ++i) {
        tail->next = make(2);
        tail = tail->next;
        tail->value = ss_token_text(tail);
        tail->value[0] = 'v';
        // For i = 0, 1000, 2000, 3000, a sub token is made; for i = 0 and 3000 it carries 100000
        // bytes of text, and the others carry none.
        if (i % 1000 == 0) tail->sub = make(i % 3000 == 0 ? 100000 : 0);
    }
    _token_info* deep = root;
    // Each new token takes over deep's old sub (null at first) and becomes deep, so root->sub
    // leads to a single chain 200000 levels deep.
    for (int i = 0; i < 200000; ++i) {
        _token_info* below = make(0);
        below->sub = deep->sub;
        deep->sub = below;
        deep = below;
    }
    ss_token_adopt_reply(root, new char[64]{});
    // Releasing the root must also free the reply adopted at the previous line, or the count would
    // differ.
    ss_deallocate_tokens(root);
    EXPECT_EQ(ss_leak_count(), before);
}

TEST_F(MemoryTest, ReleaseObjectsOfOneKindKeepsTheOthersInOrder) {
    // Each entry is appended at the tail of object_list, so the list holds a, h1, b, h2 in that
    // order.
    auto add = [&](uint8_t kind, const char* name) {
        auto* entry = static_cast<_object_info*>(ss_allocate_mem(sizeof(_object_info), "t", 1));
        entry->kind = kind;
        entry->name = ss_copy_string(name);
        entry->id = ss_copy_string("id");
        _object_info** link = &pb->state->object_list;
        while (*link) link = &(*link)->next;
        *link = entry;
    };
    add(6, "a");
    add(4, "h1");
    add(6, "b");
    add(4, "h2");
    // Kind 6 entries a and b are unlinked and released; the kind 4 entries must stay linked in
    // their original relative order.
    ss_release_objects(pb, 6);
    std::vector<std::string> names;
    for (_object_info* e = pb->state->object_list; e; e = e->next) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"h1", "h2"}));
}

}  // namespace
