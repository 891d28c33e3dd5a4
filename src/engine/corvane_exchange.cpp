#include "corvane_exchange.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "corvane_interrupt.h"
#include "corvane_memory.h"
#include "corvane_seams.h"
#include "corvane_sentence.h"
#include "corvane_token.h"
#include "corvane_tokenizer.h"
#include "corvane_visible.h"

namespace {
constexpr unsigned retry_interval_seconds = 10;
constexpr int error_text_size = 2048;
// Whether the reply last tokenized was empty or blanks only (for the
// failure test of a read, which runs after the tree took the reply over).
bool reply_was_blank = false;

// A debug log that cannot be opened or kept to its size is told once a run
// for each of the two conditions, not after every command.
void report_client_debug_log() {
    constexpr int cannot_open = 400;  // the library's code; any other is a blocked rotation
    static bool told[2] = {};         // [1]: cannot open, [0]: rotation
    char text[error_text_size] = {};
    int code = ss_client_debug_log_status(text, error_text_size);
    if (code == 0 || told[code == cannot_open]) return;
    told[code == cannot_open] = true;
    std::fprintf(ss_out(), "\nWarning: %s", text);
}

}  // namespace

void ss_set_client_debug_level(_parseblk* pb) {
    const char* flags = pb->state->fenn_flags;
    if (!flags || !*flags) return;
    ss_client().set_debug_mode(std::strcmp(flags, "111") == 0 ? 2 : 1, nullptr);
    report_client_debug_log();
}

int ss_exchange_text(_parseblk* pb, const char* request, char** response) {
    session_state* s = pb->state;
    const uint32_t minutes_to_retry = s->options.retry_minutes;
    long countdown = static_cast<long>(minutes_to_retry) * 6;
    // Each attempt can take time of its own (the library retries a busy
    // reply by itself too), so the window is also kept by the clock: no
    // retry starts that would end past it.
    time_t started = ss_time_now();
    long window = static_cast<long>(minutes_to_retry) * 60;
    ss_set_client_debug_level(pb);
    int code = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            std::fputs(countdown + 1 == static_cast<long>(minutes_to_retry) * 6 ? "\nRetrying command" : ".",
                       ss_out());
            std::fflush(ss_out());
            ss_sleep(retry_interval_seconds);
        }
        // A request boundary: an interrupt stops the work here, never
        // inside a request.
        if (ss_report_interrupt()) return 1;
        delete[] *response;
        *response = nullptr;
        int length = 0;
        code = ss_client().command_ex(request, response, &length, 0);
        if (!*response) *response = new char[1]{};
        if (code != 0 || ss_client().retries_required(*response) == 0) break;
        if (--countdown < 0) break;
        if (static_cast<long>(ss_time_now() - started) + static_cast<long>(retry_interval_seconds) > window) break;
    }
    if (s->fenn_flags && *s->fenn_flags) report_client_debug_log();
    if (code != 0) {
        char text[error_text_size] = {};
        ss_client().get_error_description(code, text, error_text_size);
        std::fprintf(ss_out(), "\nError: %s", text);
        return 1;
    }
    if (std::strstr(*response, "<!DOCTYPE")) {
        std::fputs("\nError: Server currently down, stopped or restarting", ss_out());
        return 1;
    }
    return 0;
}

int ss_soap_exchange_retries(_parseblk* pb) {
    session_state* s = pb->state;
    return ss_exchange_text(pb, s->soap_buffer, &s->response);
}

int ss_exchange_dumped(_parseblk* pb, const char* request, char** response) {
    bool dump = pb->state->session_flags & debug_dump;
    if (dump) {
        std::fputs("\nSend SOAP command:++++++++++++++++++++", ss_out());
        std::fprintf(ss_out(), "\n\n*****%s*****\n\n", request);
    }
    if (ss_exchange_text(pb, request, response) != 0) return 1;
    if (dump) {
        std::fputs("\nSOAP response:--------------------", ss_out());
        std::fprintf(ss_out(), "\nLength of buffer = %d", static_cast<int>(std::strlen(*response)));
        std::fprintf(ss_out(), "\n\n*****%s*****\n\n", ss_visible(*response).c_str());
    }
    return 0;
}

int ss_soap_exchange(_parseblk* pb) {
    session_state* s = pb->state;
    return ss_exchange_dumped(pb, s->soap_buffer, &s->response);
}

int ss_exchange_into_tree(_parseblk* pb, const char* request, _token_info** tree) {
    char* response = nullptr;
    if (ss_exchange_dumped(pb, request, &response) != 0) {
        delete[] response;
        return 1;
    }
    ss_deallocate_tokens(*tree);
    *tree = ss_allocate_token();
    const char* text = response;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    reply_was_blank = *text == '\0';
    // The tree takes the reply over and points into it: a large reply is
    // held once, not once as text and again as tokens.
    return ss_parse_soap_reply_in_place(pb, response, *tree);
}

int ss_exchange_and_tokenize(_parseblk* pb) {
    session_state* s = pb->state;
    // The command's reply so far goes: the request is sent from the buffer.
    delete[] s->response;
    s->response = nullptr;
    return ss_exchange_into_tree(pb, s->soap_buffer, &s->tokens);
}

bool ss_reply_holds_elements(const _token_info* root) {
    // Iterative: reply chains can be arbitrarily long.
    for (const _token_info* row = root; row; row = row->sub)
        for (const _token_info* t = row; t; t = t->next)
            if (t->name || t->array_label || t->category || (t != row && t->sub)) return true;
    return false;
}

bool ss_reply_holds_outcome(const _token_info* root) {
    auto* tree = const_cast<_token_info*>(root);  // the search only reads
    for (const char* name : {"SuccessMsg", "NotSuccessMsg", "statuscode"})
        if (ss_tokens_find_name(tree, name)) return true;
    return false;
}

int ss_test_for_soap_failure(_parseblk* pb) { return ss_test_for_read_failure(pb->state->tokens); }

int ss_test_for_read_failure(_token_info* tokens) {
    _token_info* failure = ss_tokens_find_name(tokens, "NotSuccessMsg");
    if (failure) {
        std::fprintf(ss_out(), "\nError: %s", ss_visible(failure->value ? failure->value : "").c_str());
        return 1;
    }
    // An empty document, or one with no element in it, would otherwise
    // pass for a read that found nothing.
    if (ss_reply_holds_elements(tokens)) return 0;
    std::fputs(reply_was_blank ? "\nError: The server sent an empty reply" : ss_reply_unreadable_message, ss_out());
    return 1;
}

int ss_check_success_fail(_parseblk* pb) {
    session_state* s = pb->state;
    _token_info* success = ss_tokens_find_name(s->tokens, "SuccessMsg");
    _token_info* failure = ss_tokens_find_name(s->tokens, "NotSuccessMsg");
    if (success && failure) {
        std::fputs("\nError: Both SUCCESS and FAILURE were returned by this command", ss_out());
        return 1;
    }
    if (success) {
        s->command_flags |= request_succeeded;
        return 0;
    }
    if (failure) {
        std::fprintf(ss_out(), "\nError: %s", ss_visible(failure->value ? failure->value : "").c_str());
        s->command_flags |= request_failed;
        return 0;
    }
    std::fputs("\nError: Neither SUCCESS nor FAILURE were returned by this command", ss_out());
    return 1;
}

void ss_release_request_mem(_parseblk* pb) {
    session_state* s = pb->state;
    // A command that stopped between envelope header and trailer leaves the
    // operation name behind; release it here rather than keep it to the end.
    ss_release_text(s->soap_command);
    ss_deallocate_tokens(s->tokens);
    s->tokens = nullptr;
    ss_deallocate_soap_sentences(s->sentences);
    s->sentences = nullptr;
    delete[] s->response;
    s->response = nullptr;
}
