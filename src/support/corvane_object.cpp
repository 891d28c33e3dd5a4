#include "corvane_object.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvane_catalogue.h"
#include "corvane_exchange.h"
#include "corvane_memory.h"
#include "corvane_state.h"
#include "corvane_token.h"
#include "corvane_visible.h"

namespace {
const char ss_module[] = "corvane_support";

void report_empty_name(const _object_info* entry) {
    std::fputs("\nError: Zero length name string found in object being added", ss_out());
    std::fputs("\nObject being added:", ss_out());
    ss_dump_object(entry);
}
// Lookups by name, so that a command resolving a name costs the same
// however many objects are listed. One index per kind, built by a walk of
// the list on first use and valid while the kind's generation and the
// list's head are what they were then: every change to a session's list
// goes through this file, which moves the generation (or, for an append,
// takes the new entry in).
struct name_index {
    const session_state* state = nullptr;
    const _object_info* head = nullptr;
    uint64_t generation = 0;
    std::unordered_map<std::string_view, _object_info*> first;
};
name_index by_name[ss_object_kinds];
uint64_t generations[ss_object_kinds] = {};

void list_changed(int kind) {
    if (kind == kind_all)
        for (uint64_t& g : generations) ++g;
    else if (kind > 0 && kind < ss_object_kinds)
        ++generations[kind];
}

bool index_current(const _parseblk* pb, int kind) {
    const name_index& ix = by_name[kind];
    return ix.state == pb->state && ix.head == pb->state->object_list && ix.generation == generations[kind];
}

const name_index& index_of(const _parseblk* pb, int kind) {
    name_index& ix = by_name[kind];
    if (index_current(pb, kind)) return ix;
    ix.first.clear();
    for (_object_info* entry = pb->state->object_list; entry; entry = entry->next)
        if (entry->kind == kind) ix.first.try_emplace(entry->name, entry);
    ix.state = pb->state;
    ix.head = pb->state->object_list;
    ix.generation = generations[kind];
    return ix;
}
}  // namespace

// Addresses are cut to 32 bits: the printout is for reading, not for use.
void ss_dump_object(const _object_info* entry) {
    std::fprintf(ss_out(), "\n\n     %08x  %08x  %2d\n>%s<\n>%s<",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(entry)),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(entry->next)), entry->kind,
                 ss_visible(entry->name ? entry->name : "").c_str(), ss_visible(entry->id ? entry->id : "").c_str());
}

// For every name of the kind, the positions (in list order among the kind's
// entries) where it stands. The duplicate rule walks the list once, comparing
// the new name with each later entry and suffixing it on every match; the
// index answers "the next entry after position p with this name" directly.
struct ss_object_appender::index {
    std::unordered_map<std::string, std::vector<size_t>> positions;
    size_t count = 0;
    _object_info** tail = nullptr;
};

ss_object_appender::ss_object_appender(_parseblk* pb, int kind, _object_info** list)
    : pb_(pb), kind_(kind), index_(new index) {
    session_list_ = list == nullptr || list == &pb->state->object_list;
    _object_info** link = list ? list : &pb->state->object_list;
    for (; *link; link = &(*link)->next)
        if ((*link)->kind == kind) index_->positions[(*link)->name].push_back(index_->count++);
    index_->tail = link;
}

ss_object_appender::~ss_object_appender() { delete index_; }

void ss_object_appender::add(const char* name, const char* id) {
    auto* entry = static_cast<_object_info*>(ss_allocate_mem(sizeof(_object_info), ss_module, __LINE__));
    entry->kind = static_cast<uint8_t>(kind_);
    entry->name = ss_copy_string(name);
    entry->id = ss_copy_string(id);
    if (!*name) {
        report_empty_name(entry);
        // This walk's index is not tracked memory: it goes before the
        // program ends (the reply being read goes with the fatal end).
        ss_release_request_mem(pb_);
        delete index_;
        index_ = nullptr;
        ss_fatal_exit();
    }

    std::string current = name;
    size_t after = 0;  // positions before this one have been passed
    for (;;) {
        auto found = index_->positions.find(current);
        if (found == index_->positions.end()) break;
        const std::vector<size_t>& at = found->second;
        auto next = std::lower_bound(at.begin(), at.end(), after);
        if (next == at.end()) break;
        after = *next + 1;
        uint32_t& counter = pb_->state->duplicate_name_count[kind_];
        current += '{';
        current += std::to_string(++counter);
        current += '}';
    }
    if (current != name) {
        ss_deallocate_mem(entry->name, ss_module, __LINE__);
        entry->name = ss_copy_string(current.c_str());
    }
    index_->positions[current].push_back(index_->count++);
    const bool indexed = session_list_ && kind_ > 0 && kind_ < ss_object_kinds && index_current(pb_, kind_);
    *index_->tail = entry;
    index_->tail = &entry->next;
    if (!session_list_ || kind_ <= 0 || kind_ >= ss_object_kinds) return;
    // Appended last, so it is the first of its name only if none was before.
    if (indexed) {
        by_name[kind_].first.try_emplace(entry->name, entry);
        by_name[kind_].head = pb_->state->object_list;  // the first entry may be this one
    } else {
        list_changed(kind_);
    }
}

void ss_add_object(_parseblk* pb, int kind, const char* name, const char* id) {
    ss_object_appender(pb, kind).add(name, id);
}

void ss_release_list(_object_info*& list) {
    while (_object_info* entry = list) {
        list = entry->next;
        ss_deallocate_mem(entry->name, ss_module, __LINE__);
        ss_deallocate_mem(entry->id, ss_module, __LINE__);
        ss_deallocate_mem(entry, ss_module, __LINE__);
    }
}

void ss_release_objects(_parseblk* pb, int kind) {
    ss_object_list_changed(kind);  // a kept list is kept no more
    list_changed(kind);
    _object_info** link = &pb->state->object_list;
    while (_object_info* entry = *link) {
        if (kind != 0 && entry->kind != kind) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        ss_deallocate_mem(entry->name, ss_module, __LINE__);
        ss_deallocate_mem(entry->id, ss_module, __LINE__);
        ss_deallocate_mem(entry, ss_module, __LINE__);
    }
}

bool ss_find_object(_parseblk* pb, int kind) {
    for (_object_info* entry = pb->state->object_list; entry; entry = entry->next)
        if (entry->kind == kind) return true;
    return false;
}

_object_info* ss_find_object_id(_parseblk* pb, int kind, const char* name) {
    if (kind <= 0 || kind >= ss_object_kinds) return nullptr;
    const name_index& ix = index_of(pb, kind);
    auto it = ix.first.find(name);
    return it == ix.first.end() ? nullptr : it->second;
}

_object_info* ss_find_object_id_error(_parseblk* pb, int kind, const char* name) {
    _object_info* entry = ss_find_object_id(pb, kind, name);
    if (!entry) std::fprintf(ss_out(), "\nError: %s not found", ss_visible(name).c_str());
    return entry;
}
