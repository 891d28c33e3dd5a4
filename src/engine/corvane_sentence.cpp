/*
 * Maintains request sentence queues as singly linked lists of name/value nodes. Every public add
 * or replace form funnels into ss_queue_sentence on the session state's list. The plain forms push
 * new nodes at the head and the _V3 forms append them at the tail. The terminated-value forms
 * measure their value with length_of first. ss_deallocate_soap_sentences releases a whole list
 * node by node.
 */
#include "corvane_sentence.h"

#include <cstring>

#include "corvane_memory.h"
#include "corvane_state.h"

namespace {
// Passed with __LINE__ to each allocation and release, so memory calls from here carry this
// module's name.
const char ss_module[] = "corvane_sentence";

// A null value measures as zero, so the terminated forms can pass null straight through;
// ss_queue_sentence then substitutes an empty text.
uint32_t length_of(const char* value) {
    return value ? static_cast<uint32_t>(std::strlen(value)) : 0;
}
}  // namespace

// Queues stay short (a command line holds a few dozen values at most), so
// the linear search for a name or for the tail costs nothing worth a tail
// pointer.
void ss_queue_sentence(_soap_sent_info** head, const char* name, const char* text, uint32_t count, bool replace,
                       bool at_tail) {
    // The value is built before the search because both the in-place replace and the new node use
    // it; with null text the count is forced to 0, whatever the caller passed.
    char* value = ss_copy_count(text ? text : "", text ? count : 0);
    // The match is the first exact strcmp hit from the head. After plain adds of A=1 then A=2 the
    // queue reads A=2, A=1, so a replace changes the A=2 node; with _V3 adds it would change A=1.
    if (replace) {
        for (_soap_sent_info* s = *head; s; s = s->next) {
            if (std::strcmp(s->name, name) == 0) {
                // The old value is released only after its successor exists, and the node keeps
                // its name.
                ss_deallocate_mem(s->value, ss_module, __LINE__);
                s->value = value;
                return;
            }
        }
    }
    auto* node = static_cast<_soap_sent_info*>(ss_allocate_mem(sizeof(_soap_sent_info), ss_module, __LINE__));
    node->name = ss_copy_string(name);
    node->value = value;
    if (!at_tail) {
        node->next = *head;
        *head = node;
        return;
    }
    // Walking the link pointers rather than the nodes lets an empty queue be handled by writing
    // *head itself.
    _soap_sent_info** link = head;
    while (*link) link = &(*link)->next;
    *link = node;
}

void ss_soap_sentence_count(_parseblk* pb, const char* name, const char* text, uint32_t count,
                            bool replace) {
    ss_queue_sentence(&pb->state->sentences, name, text, count, replace, false);
}

void ss_soap_sentence_count_V3(_parseblk* pb, const char* name, const char* text, uint32_t count,
                               bool replace) {
    ss_queue_sentence(&pb->state->sentences, name, text, count, replace, true);
}

void ss_add_soap_sentence(_parseblk* pb, const char* name, const char* value) {
    ss_soap_sentence_count(pb, name, value, length_of(value), false);
}

void ss_add_soap_sentence_count(_parseblk* pb, const char* name, const char* text, uint32_t count) {
    ss_soap_sentence_count(pb, name, text, count, false);
}

void ss_replace_soap_sentence(_parseblk* pb, const char* name, const char* value) {
    ss_soap_sentence_count(pb, name, value, length_of(value), true);
}

void ss_replace_soap_sentence_count(_parseblk* pb, const char* name, const char* text,
                                    uint32_t count) {
    ss_soap_sentence_count(pb, name, text, count, true);
}

void ss_add_soap_sentence_V3(_parseblk* pb, const char* name, const char* value) {
    ss_soap_sentence_count_V3(pb, name, value, length_of(value), false);
}

void ss_add_soap_sentence_count_V3(_parseblk* pb, const char* name, const char* text,
                                   uint32_t count) {
    ss_soap_sentence_count_V3(pb, name, text, count, false);
}

void ss_replace_soap_sentence_V3(_parseblk* pb, const char* name, const char* value) {
    ss_soap_sentence_count_V3(pb, name, value, length_of(value), true);
}

void ss_replace_soap_sentence_count_V3(_parseblk* pb, const char* name, const char* text,
                                       uint32_t count) {
    ss_soap_sentence_count_V3(pb, name, text, count, true);
}

// The next pointer is read before the node is released; a null list does nothing.
void ss_deallocate_soap_sentences(_soap_sent_info* sentence) {
    while (sentence) {
        _soap_sent_info* next = sentence->next;
        ss_deallocate_mem(sentence->name, ss_module, __LINE__);
        ss_deallocate_mem(sentence->value, ss_module, __LINE__);
        ss_deallocate_mem(sentence, ss_module, __LINE__);
        sentence = next;
    }
}
