// The JSON output's pieces: replies as objects, bytes as strings JSON can
// carry, printed text as messages, and passwords kept out of the command.
#include <gtest/gtest.h>

#include <string>

#include "corvane_history.h"
#include "corvane_json_text.h"
#include "corvane_memory.h"
#include "corvane_token.h"
#include "corvane_tokenizer.h"
#include "session_fixture.h"

namespace {

class JsonTextTest : public SessionTest {
protected:
    // The reply tokenized, as the output would write it.
    std::string as_json(const std::string& reply) {
        ss_deallocate_tokens(pb->state->tokens);
        pb->state->tokens = ss_allocate_token();
        EXPECT_EQ(ss_parse_soap_buffer(pb, reply.c_str(), pb->state->tokens), 0) << output();
        return ss_json_from_tree(pb->state->tokens).dump();
    }
};

TEST_F(JsonTextTest, ListsCategoriesAndRepeatedNames) {
    // A list is an array even with one row; a category is an object; a name
    // given twice holds both values, in order.
    EXPECT_EQ(as_json("<LabelName xsd:type=\"u:string\">Hosts</LabelName>"
                      "<ArrayOfString xsd:type=\"u:string[2,1]\"><Name>h1</Name><ID>1</ID></ArrayOfString>"
                      "<SuccessMsg>done</SuccessMsg>"),
              R"({"Hosts":[{"Name":"h1","ID":"1"}],"SuccessMsg":"done"})");
    EXPECT_EQ(as_json("<Name>h</Name><LabelName xsd:type=\"u:string\">Host Ports</LabelName>"
                      "<Category><Port>a</Port><Port>b</Port></Category><Port>c</Port>"),
              R"({"Name":"h","Host Ports":{"Port":["a","b"]},"Port":"c"})");
}

TEST_F(JsonTextTest, DeepNestingIsKeptAtTheLimit) {
    // 5000 levels: the object stops nesting at its limit (the dump is not
    // led down the reply's depth) and the innermost value is still there.
    std::string reply;
    for (int i = 0; i < 5000; ++i) reply += "<LabelName xsd:type=\"u:string\">C</LabelName><Category><N>v</N>";
    reply += "<Bottom>x</Bottom>";
    for (int i = 0; i < 5000; ++i) reply += "</Category>";
    std::string json = as_json(reply);
    EXPECT_NE(json.find(R"("Bottom":"x")"), std::string::npos);
    size_t depth = 0, deepest = 0;
    for (char c : json) {
        if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        if (c == '}' || c == ']') --depth;
    }
    EXPECT_LE(deepest, 70u);
    EXPECT_GE(deepest, 60u);
}

TEST(JsonText, BytesBecomeStringsJsonCarries) {
    struct {
        std::string bytes, dumped;
    } cases[] = {
        {"plain", R"("plain")"},
        {"tab\tbell\x07" "esc\x1b" "del\x7f", R"("tab\tbell\u0007esc\u001bdel\u007f")"},
        {"\xc3\xa9", R"("\u00e9")"},                    // valid UTF-8: the letter
        {"\xff\xc3", R"("\u00ff\u00c3")"},              // stray bytes: the character of their number
        {"\xe2\x82", R"("\u00e2\u0082")"},              // a sequence cut short
        {"\xc0\xaf", R"("\u00c0\u00af")"},              // an overlong form
        {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},    // a surrogate
        {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},      // four bytes, valid
        {std::string("nul\0in", 6), R"("nul\u0000in")"},
    };
    for (const auto& c : cases) {
        ss_json value = ss_json_string(c.bytes);
        std::string line = ss_json_line(value);
        EXPECT_EQ(line, c.dumped + "\n") << c.bytes;
        EXPECT_EQ(ss_json::parse(line), value);
    }
}

TEST(JsonText, PrintedTextBecomesMessages) {
    EXPECT_EQ(ss_json_messages("\nError: nope not found").dump(), R"(["nope not found"])");
    EXPECT_EQ(ss_json_messages("\n\nOptions:\n    SAFE_DELETE\n     ^\n\nError: Input stream error:\n       Success")
                  .dump(),
              R"(["Options:","SAFE_DELETE","Input stream error:","Success"])");
    EXPECT_EQ(ss_json_messages("\n  \n").dump(), "[]");
}

TEST(JsonText, PasswordsAreMaskedInTheCommand) {
    struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"SELECT MANAGER m USERNAME=u PASSWORD=secret", "SELECT MANAGER m USERNAME=u PASSWORD=********"},
        {"select manager m pass = \"two words\" username=u", "select manager m pass = ******** username=u"},
        {"SELECT MANAGER m P=x PASSWORD=y", "SELECT MANAGER m P=******** PASSWORD=********"},
        {"ADD VDISK v PREFERRED_PATH=A", "ADD VDISK v PREFERRED_PATH=A"},  // not a password
        {"SELECT MANAGER m PASSWORD=", "SELECT MANAGER m PASSWORD=********"},
    };
    for (const auto& c : cases) EXPECT_EQ(ss_mask_passwords(c.line), c.shown) << c.line;
}

}  // namespace
