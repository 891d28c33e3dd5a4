#include "EMClientAPIReadOnly.h"

#include <cstring>
#include <string_view>

#include "EMClientAPIErrors.h"

namespace {

int read_only = 0;

// The element name that starts at `at` ("<m:Get xmlns..." gives "Get").
std::string_view element_name(std::string_view text, size_t at) {
    size_t end = text.find_first_of(" \t\r\n/>", at);
    return end == std::string_view::npos ? std::string_view() : text.substr(at, end - at);
}

}  // namespace

void EMClientAPISetReadOnly(int on) { read_only = on != 0; }
int EMClientAPIIsReadOnly() { return read_only; }

bool EMClientAPIIsReadRequest(const char* request) {
    if (request == nullptr) return false;
    std::string_view text(request);
    // Values go into the body unescaped and after the operation element, so
    // the first envelope start decides the form and the first operation
    // element after it is the request's own.
    size_t legacy = text.find("<SOAP:Envelope");
    size_t v3 = text.find("<Envelope");
    if (legacy != std::string_view::npos && (v3 == std::string_view::npos || legacy < v3)) {
        size_t op = text.find("<m:", legacy);
        return op != std::string_view::npos && element_name(text, op + 3) == "Get";
    }
    if (v3 == std::string_view::npos) return false;
    constexpr std::string_view operation = "<NsaServerOperation>";
    size_t op = text.find(operation, v3);
    if (op == std::string_view::npos) return false;
    size_t at = op + operation.size();
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr) ++at;
    if (at >= text.size() || text[at] != '<') return false;
    std::string_view name = element_name(text, at + 1);
    return name == "getproperties" || name == "getobjectlist" || name == "getsysteminfo" ||
           name == "diskexercisesummary";
}

int EMClientAPICheckReadOnly(const char* request) {
    if (!read_only || EMClientAPIIsReadRequest(request)) return 0;
    EMClientAPITNGGetErrorDescription(EMCLIENTAPITNG_READONLY_ERROR, nullptr, 0);
    return EMCLIENTAPITNG_READONLY_ERROR;
}
