#include "corvane_line_editor.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <string>

#include "corvane_history.h"
#include "corvane_line.h"

#ifdef TALO_HAVE_LIBEDIT
#include <histedit.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "corvane_complete.h"
#include "corvane_kwt.h"

namespace {
volatile sig_atomic_t g_interrupted = 0;

extern "C" void on_interrupt(int) { g_interrupted = 1; }

// While a command runs outside a capture and the pauses, Ctrl-C cannot cut
// its request off: it says so, once a command, and the request goes on.
volatile sig_atomic_t g_busy_told = 0;
extern "C" void on_busy_interrupt(int) {
    if (g_busy_told) return;
    g_busy_told = 1;
    static const char told[] = "\na request is in progress; it ends within the receive time-out\n";
    ssize_t ignored = ::write(STDERR_FILENO, told, sizeof told - 1);
    (void)ignored;
}

void while_a_command_runs() {
    g_busy_told = 0;
    struct sigaction busy{};
    busy.sa_handler = on_busy_interrupt;
    sigemptyset(&busy.sa_mask);
    busy.sa_flags = SA_RESTART;  // the request in flight goes on
    sigaction(SIGINT, &busy, nullptr);
}

bool same_letter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// The longest start all choices share, letter case aside (keywords may be
// typed in either case).
std::string common_start(const std::vector<std::string>& choices) {
    std::string start = choices.front();
    for (const std::string& c : choices) {
        size_t n = 0;
        while (n < start.size() && n < c.size() && same_letter(start[n], c[n])) ++n;
        start.resize(n);
    }
    return start;
}

int terminal_width() {
    struct winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

int terminal_height() {
    struct winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 24;
}

// Object paths complete one folder level at a time: a choice is cut after
// the first backslash past what is typed (the folder, still open), and the
// same folder is offered once.
std::vector<std::string> one_level(const std::vector<std::string>& choices, const std::string& typed) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& c : choices) {
        std::string shown = c;
        size_t slash = c.size() > typed.size() ? c.find('\\', typed.size()) : std::string::npos;
        // Only a name that goes on past the folder is cut (a folder's own
        // name ends in its backslash, or in it and a closing quote).
        if (slash != std::string::npos && slash + 1 < c.size() && c.compare(slash + 1, std::string::npos, "\"") != 0)
            shown = c.substr(0, slash + 1);
        if (seen.insert(shown).second) out.push_back(shown);
    }
    return out;
}

// The choices, sorted, in columns across the screen, as a shell lists them.
void list_choices(std::vector<std::string> choices) {
    std::sort(choices.begin(), choices.end());
    size_t widest = 0;
    for (const std::string& c : choices) widest = std::max(widest, c.size());
    size_t column = widest + 2;
    size_t per_line = std::max<size_t>(1, static_cast<size_t>(terminal_width()) / column);
    size_t rows = (choices.size() + per_line - 1) / per_line;
    std::fputs("\n", stdout);
    for (size_t r = 0; r < rows; ++r) {
        std::string text;
        for (size_t i = r; i < choices.size(); i += rows) {
            text += choices[i];
            if (i + rows < choices.size()) text.append(column - choices[i].size(), ' ');
        }
        std::fprintf(stdout, "%s\n", text.c_str());
    }
    std::fflush(stdout);
}
}  // namespace

struct ss_line_editor::impl {
    _parseblk* pb = nullptr;
    EditLine* el = nullptr;
    History* history = nullptr;
    std::string history_path;
    std::string prompt;
    // The line as the last Tab left it: a Tab on the same line lists.
    std::string after_last_tab;
    struct sigaction saved_interrupt{};

    static char* prompt_of(EditLine* el) {
        impl* self = nullptr;
        el_get(el, EL_CLIENTDATA, &self);
        return self->prompt.data();
    }

    static unsigned char complete(EditLine* el, int) {
        impl* self = nullptr;
        el_get(el, EL_CLIENTDATA, &self);
        return self->complete_here();
    }

    // More than a screenful is listed only when asked for, as a shell does.
    bool worth_listing(const std::vector<std::string>& choices) {
        size_t widest = 0;
        for (const std::string& c : choices) widest = std::max(widest, c.size());
        size_t per_line = std::max<size_t>(1, static_cast<size_t>(terminal_width()) / (widest + 2));
        size_t rows = (choices.size() + per_line - 1) / per_line;
        if (rows < static_cast<size_t>(terminal_height())) return true;
        std::fprintf(stdout, "\nDisplay all %zu possibilities? (y or n)", choices.size());
        std::fflush(stdout);
        for (;;) {
            wchar_t answer = 0;
            if (el_wgetc(el, &answer) != 1) return false;
            if (answer == L'y' || answer == L'Y' || answer == L' ') return true;
            if (answer == L'n' || answer == L'N' || answer == 0x7f || answer == L'\x07' || answer == 3) {
                std::fputs("\n", stdout);
                std::fflush(stdout);
                return false;
            }
        }
    }

    unsigned char complete_here() {
        const LineInfo* info = el_line(el);
        std::string before(info->buffer, static_cast<size_t>(info->cursor - info->buffer));
        bool again = before == after_last_tab;
        ss_completion found = ss_complete_line(Corvane_kwt, pb, before, before.size());
        size_t start = std::min(found.word_start, before.size());
        std::string typed = before.substr(start);
        found.choices = one_level(found.choices, typed);

        auto replace_word = [&](const std::string& with) {
            el_deletestr(el, static_cast<int>(typed.size()));
            el_insertstr(el, with.c_str());
        };
        if (found.choices.size() == 1) {
            const std::string& only = found.choices.front();
            // A keyword taking a value ends in "=", a folder in its backslash:
            // what follows comes at once.
            bool goes_on = !only.empty() && (only.back() == '=' || only.back() == '\\');
            replace_word(goes_on ? only : only + " ");
            after_last_tab.clear();
            return CC_REFRESH;
        }
        if (found.choices.size() > 1) {
            std::string shared = common_start(found.choices);
            if (shared.size() > typed.size()) {
                replace_word(shared);
                after_last_tab = before.substr(0, start) + shared;
                return CC_REFRESH;
            }
            after_last_tab = before;
            if (!again) return CC_REFRESH_BEEP;
            if (!worth_listing(found.choices)) return CC_REDISPLAY;
            list_choices(found.choices);
            return CC_REDISPLAY;
        }
        after_last_tab = before;
        if (found.description.empty()) return CC_REFRESH_BEEP;
        if (!again) return CC_REFRESH_BEEP;
        std::fprintf(stdout, "\n%s\n", found.description.c_str());
        std::fflush(stdout);
        return CC_REDISPLAY;
    }
};

bool ss_line_editor_usable() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

ss_line_editor::ss_line_editor(_parseblk* pb) : impl_(std::make_unique<impl>()) {
    impl& d = *impl_;
    d.pb = pb;
    d.history = history_init();
    HistEvent ev;
    history(d.history, &ev, H_SETSIZE, 1000);
    history(d.history, &ev, H_SETUNIQUE, 1);
    d.history_path = ss_history_path();
    for (const std::string& line : ss_history_load(d.history_path)) history(d.history, &ev, H_ENTER, line.c_str());

    d.el = el_init("talo", stdin, stdout, stderr);
    el_set(d.el, EL_CLIENTDATA, &d);
    el_set(d.el, EL_EDITOR, "emacs");
    el_set(d.el, EL_PROMPT, &impl::prompt_of);
    el_set(d.el, EL_HIST, history, d.history);
    // The wide form keeps the names as given; the narrow one copies them and
    // never frees the copies.
    el_wset(d.el, EL_ADDFN, L"talo-complete", L"Complete the word from the command keywords", &impl::complete);
    el_set(d.el, EL_BIND, "^I", "talo-complete", nullptr);
    el_set(d.el, EL_BIND, "^R", "em-inc-search-prev", nullptr);

    sigaction(SIGINT, nullptr, &d.saved_interrupt);
    while_a_command_runs();
}

ss_line_editor::~ss_line_editor() {
    sigaction(SIGINT, &impl_->saved_interrupt, nullptr);
    el_end(impl_->el);
    history_end(impl_->history);
}

ss_edit_result ss_line_editor::read(const char* prompt, char* line, int* count) {
    impl& d = *impl_;
    d.prompt = prompt;
    // Nothing has Tabbed on this line yet.
    d.after_last_tab.assign(1, '\0');
    // The window may have changed size while the last command ran.
    el_resize(d.el);
    line[0] = '\0';
    *count = 0;

    // Only here does Ctrl-C do anything: without SA_RESTART the read under
    // the editor returns, and the line typed so far is dropped.
    g_interrupted = 0;
    struct sigaction catch_it{};
    catch_it.sa_handler = on_interrupt;
    sigemptyset(&catch_it.sa_mask);
    sigaction(SIGINT, &catch_it, nullptr);
    int length = 0;
    errno = 0;
    const char* text = el_gets(d.el, &length);
    int saved_errno = errno;
    while_a_command_runs();

    if (g_interrupted) {
        std::fputs("^C", stdout);
        el_reset(d.el);
        return ss_edit_result::interrupted;
    }
    if (!text) {
        errno = saved_errno;
        return length < 0 && saved_errno != 0 ? ss_edit_result::error : ss_edit_result::end;
    }
    if (length >= ss_max_line) {
        // The plain reader's count for a line this long.
        *count = ss_max_line;
        return ss_edit_result::line;
    }
    std::memcpy(line, text, static_cast<size_t>(length));
    line[length] = '\0';
    *count = length;
    return ss_edit_result::line;
}

void ss_line_editor::remember(const char* line) {
    // A line giving a password is kept out of memory too: no Up recalls it.
    if (!ss_history_keeps(line)) return;
    HistEvent ev;
    history(impl_->history, &ev, H_ENTER, line);
    ss_history_append(impl_->history_path, line);
}

#else  // a build without libedit reads plain lines only

struct ss_line_editor::impl {};

bool ss_line_editor_usable() { return false; }
ss_line_editor::ss_line_editor(_parseblk*) {}
ss_line_editor::~ss_line_editor() = default;
ss_edit_result ss_line_editor::read(const char*, char* line, int* count) {
    line[0] = '\0';
    *count = 0;
    errno = 0;
    return ss_edit_result::end;
}
void ss_line_editor::remember(const char*) {}

#endif
