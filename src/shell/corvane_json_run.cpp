#include "corvane_json_run.h"

#include <memory>
#include <string>
#include <vector>

#include "corvane_file.h"
#include "corvane_history.h"
#include "corvane_json_text.h"
#include "corvane_loop.h"
#include "corvane_output_tee.h"
#include "corvane_result.h"
#include "corvane_state.h"

namespace {

// One command under way. Commands nest (a FILE line's commands run inside
// it): each has its own record, and its object is written when it ends.
class record final : public ss_result_sink {
public:
    record(FILE* out, std::string command, std::string source)
        : out_(out), command_(std::move(command)), source_(std::move(source)), printed_(nullptr) {
        saved_out_ = ss_out();
        saved_stdout_ = stdout;
        saved_sink_ = ss_result();
        // What the command prints, on either stream, is its messages: the
        // standard output carries nothing but the objects.
        if (printed_.stream()) {
            ss_set_out(printed_.stream());
            stdout = printed_.stream();
        }
        ss_set_result(this);
    }

    void fail() { ok_ = false; }

    // Writes the command's object; true when it succeeded.
    bool finish() {
        std::fflush(stdout);
        std::string printed = printed_.since_mark();
        ss_set_out(saved_out_);
        stdout = saved_stdout_;
        ss_set_result(saved_sink_);
        ss_json messages = ss_json_messages(printed);
        // A command that printed an error failed, whatever it returned: a
        // program reading the run is not to take it for a success.
        if (printed.find("Error: ") != std::string::npos) ok_ = false;
        if (list_open_) {
            put("]");
        } else {
            begin();
            put(",\"result\":");
            put(pending_ ? line_of(*pending_) : !fields_.empty() ? line_of(fields_) : "null");
        }
        ss_json tail = ss_json::object();
        tail["ok"] = ok_;
        tail["messages"] = std::move(messages);
        std::string text = line_of(tail);
        text.front() = ',';  // the rest of the object begun above
        put(text);
        put("\n");
        std::fflush(out_);
        return ok_;
    }

    void list() override {
        if (list_open_) return;
        begin();
        put(",\"result\":[");
        list_open_ = true;
        if (pending_) {
            member(*pending_);
            pending_.reset();
        }
    }
    using ss_result_sink::field;
    void tree(const _token_info* root) override { add(ss_json_from_tree(root)); }
    void row(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) override {
        ss_json member = ss_json::object();
        for (const auto& [name, value] : fields) member[ss_json_string(name)] = ss_json_string(value);
        add(std::move(member));
    }
    void field(std::string_view name, std::string_view text) override {
        fields_[ss_json_string(name)] = ss_json_string(text);
    }
    void field(std::string_view name, std::int64_t number) override { fields_[ss_json_string(name)] = number; }
    void field(std::string_view name, bool truth) override { fields_[ss_json_string(name)] = truth; }

private:
    static std::string line_of(const ss_json& value) {
        std::string text = ss_json_line(value);
        text.pop_back();
        return text;
    }
    void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out_); }
    // The object's opening: command and source.
    void begin() {
        if (begun_) return;
        begun_ = true;
        ss_json head = ss_json::object();
        head["command"] = ss_json_string(command_);
        head["source"] = ss_json_string(source_);
        std::string text = line_of(head);
        text.pop_back();  // left open for the result
        put(text);
    }
    // One more member: a second one makes the result a list.
    void add(ss_json value) {
        if (list_open_) {
            member(value);
        } else if (pending_) {
            list();
            member(value);
        } else {
            pending_ = std::make_unique<ss_json>(std::move(value));
        }
    }
    void member(const ss_json& value) {
        if (members_++) put(",");
        put(line_of(value));
    }

    FILE* out_;
    std::string command_, source_;
    ss_output_tee printed_;
    FILE* saved_out_;
    FILE* saved_stdout_;
    ss_result_sink* saved_sink_;
    bool ok_ = true;
    bool begun_ = false;
    bool list_open_ = false;
    size_t members_ = 0;
    std::unique_ptr<ss_json> pending_;
    ss_json fields_ = ss_json::object();
};

struct run_state {
    FILE* out = nullptr;
    FILE* saved_out = nullptr;
    FILE* saved_stdout = nullptr;
    std::vector<std::unique_ptr<record>> open;
    bool failed = false;
};
run_state* run = nullptr;

std::string source_of() {
    if (const ss_file_position* at = ss_current_file_position()) return at->name + ":" + std::to_string(at->line);
    return input_source == input_keyboard ? "keyboard" : "argument";
}

// A regression replay's commands print text into its comparison: they are
// part of the REGRESSION TEST command, not objects of their own.
bool replaying(const _parseblk* pb) { return pb->state->session_flags & regression_test; }

void on_starts(_parseblk* pb, const char* text) {
    if (replaying(pb)) return;
    run->open.push_back(std::make_unique<record>(run->out, ss_mask_passwords(text), source_of()));
}

void on_fails(_parseblk* pb) {
    if (replaying(pb)) return;
    // A command file's line that could not be read fails the FILE command.
    if (!run->open.empty()) run->open.back()->fail();
    run->failed = true;
}

void on_ends(_parseblk* pb) {
    if (replaying(pb) || run->open.empty()) return;
    if (!run->open.back()->finish()) run->failed = true;
    run->open.pop_back();
}

const ss_command_watch json_watch{on_starts, on_fails, on_ends};

}  // namespace

ss_json_run::ss_json_run(FILE* out) {
    run = new run_state;
    run->out = out;
    // What is printed outside any command (the end of the keyboard's input)
    // goes to the standard error, beside the objects rather than among them.
    run->saved_out = ss_out();
    run->saved_stdout = stdout;
    ss_set_out(stderr);
    stdout = stderr;
    ss_set_echo(false);
    ss_add_command_watch(&json_watch);
}

ss_json_run::~ss_json_run() {
    ss_remove_command_watch(&json_watch);
    ss_set_echo(true);
    // A command cut short (the program leaving in the middle) is still written.
    while (!run->open.empty()) {
        run->open.back()->finish();
        run->open.pop_back();
    }
    std::fflush(stderr);
    ss_set_out(run->saved_out);
    stdout = run->saved_stdout;
    delete run;
    run = nullptr;
}

bool ss_json_run::any_failed() const { return run->failed || ss_unreadable_command_files() != 0; }
