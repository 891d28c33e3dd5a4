/*
 * Answers the simulator's two HTTP front ends: the bridge port, which takes Basic-authenticated
 * SOAP executeTextTransport calls, and the legacy web agent, where a client fetches a login page
 * carrying a key, posts an MD5 proof to get a session cookie, and then posts element documents
 * with that cookie. Both paths pass element documents through element_reply, which may swap in a
 * fault reply and otherwise runs the engine. One mutex guards the engine, the random generator,
 * the issued login keys and the sessions, because each connection runs on its own thread. Faults
 * taken per request shape the Delivery: cut, halved, split or closed.
 */
#include "sim_service.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "sim_codec.h"

namespace talosim {

namespace {

// Keys and sessions are 56 characters; a login cookie carries the answered key plus a 32-character
// MD5 hex proof, 88 characters in all.
constexpr std::size_t key_length = 56;
// Past 256 entries the oldest is dropped, so a key not answered before 256 newer ones are issued
// is refused, and an old session stops working.
constexpr std::size_t remembered = 256;  // issued keys and sessions kept

// Under the html fault this page takes the place of the element document, so it still arrives
// inside the usual SOAP or HTTP wrapping.
constexpr std::string_view web_page =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
    "<HTML><HEAD><TITLE>Storage Management Appliance</TITLE></HEAD>\n"
    "<BODY><H1>Service unavailable</H1><P>The management server is starting or restarting.</P></BODY></HTML>\n";

std::string soap_reply(std::string_view document) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<soap:Body>\n"
        "<m:executeTextTransportResponse xmlns:m=\"urn:VELTRA-Kestrel:BridgeXMLInterface.v3\">\n"
        "<xmlPayload>";
    // The document is escaped so its markup travels as text inside xmlPayload; the client must
    // unescape it.
    body += payload_escape(document);
    body += "</xmlPayload>\n</m:executeTextTransportResponse>\n</soap:Body>\n</soap:Envelope>\n";
    return http_response("HTTP/1.1 200 OK", "text/xml; charset=utf-8", body);
}

// A 500 reply with a soap:Client fault; the text is XML-escaped before it goes into faultstring.
std::string soap_fault(std::string_view text) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n<soap:Body>\n<soap:Fault>\n"
        "<faultcode>soap:Client</faultcode>\n<faultstring>";
    body += xml_escape(text);
    body += "</faultstring>\n</soap:Fault>\n</soap:Body>\n</soap:Envelope>\n";
    return http_response("HTTP/1.1 500 Internal Server Error", "text/xml; charset=utf-8", body);
}

// The value after "Tessel-KLMD=" in a Cookie header, up to a ';' or blank.
std::string tessel_cookie(const HttpRequest& req) {
    const std::string* cookie = req.header("Cookie");
    if (cookie == nullptr) return {};
    size_t pos = cookie->find("Tessel-KLMD=");
    if (pos == std::string::npos) return {};
    // 12 is the length of "Tessel-KLMD="; with no ';' or blank after it, the value runs to the end
    // of the header.
    pos += 12;
    size_t end = cookie->find_first_of("; \t", pos);
    return cookie->substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

void remember(std::deque<std::string>& list, std::string value) {
    list.push_back(std::move(value));
    if (list.size() > remembered) list.pop_front();
}

// Removes the first equal entry; false when it is absent, which lets a caller refuse a second use
// of the same value.
bool forget(std::deque<std::string>& list, std::string_view value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// A 401 with a Basic challenge for realm "qxbridge"; sent both for the unauthorized fault and for
// real authentication failures.
std::string unauthorized_page() {
    return http_response("HTTP/1.1 401 Unauthorized", "text/html",
                         "<HTML><HEAD><TITLE>401 Unauthorized</TITLE></HEAD><BODY>Unauthorized: the user name "
                         "or password is not valid.</BODY></HTML>\n",
                         "WWW-Authenticate: Basic realm=\"qxbridge\"\r\n");
}

// engine_ is handed model_ after model_ has been moved in, which holds only if model_ is declared
// before engine_; random_ is seeded afresh, so keys differ from run to run.
Service::Service(Model model, Account account, Faults& faults, std::string v3_namespace)
    : model_(std::move(model)),
      engine_(model_, std::move(v3_namespace)),
      account_(std::move(account)),
      faults_(faults),
      random_(std::random_device{}()) {}

// The credential is base64 of the user, a colon and the uppercase hex MD5 of "user:password", not
// the password itself.
std::string Service::expected_basic_code() const {
    return base64_encode(account_.user + ":" + md5_upper_hex(account_.user + ":" + account_.password));
}

bool Service::authorized(const HttpRequest& req) const {
    const std::string* auth = req.header("Authorization");
    // The scheme must be exactly "Basic " with that case; anything else, or text that does not
    // decode, is refused.
    if (auth == nullptr || auth->compare(0, 6, "Basic ") != 0) return false;
    std::optional<std::string> text = base64_decode(std::string_view(*auth).substr(6));
    if (!text) return false;
    if (*text == account_.user + ":" + md5_upper_hex(account_.user + ":" + account_.password)) return true;
    // A client talking to its own host without a password sends the plain
    // pair; only an account without a password can match it.
    return account_.password.empty() && *text == account_.user + ":";
}

std::string Service::random_text(std::size_t length) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(length, '0');
    std::lock_guard lock(mutex_);
    // Each character is the low four bits of one draw, giving uppercase hex; the lock is needed
    // because connection threads share random_.
    for (char& c : out) c = digits[random_() & 15];
    return out;
}

std::string Service::execute(std::string_view document) {
    // The engine runs one document at a time, so concurrent bridge and legacy requests see a
    // consistent model.
    std::lock_guard lock(mutex_);
    return engine_.execute(document);
}

// Handles "file NAME BYTES|off" and "controller-data BYTES|off"; returning false for any other
// first word lets the server pass the line on to the faults. For example, "file a.bin 1024"
// answers "OK md5=" and whatever serve_file returns, while "file a.bin" answers the usage line.
bool Service::control(std::string_view line, std::string& answer) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || (words[0] != "file" && words[0] != "controller-data")) return false;
    auto size = [](const std::string& w, std::size_t& out) {
        // A size is 1 to 10 digits and at most 1000000000; signs, spaces and hex are refused
        // before stoul sees them.
        if (w.empty() || w.size() > 10 || w.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoul(w);
        return out <= 1000000000;
    };
    std::size_t bytes = 0;
    std::lock_guard lock(mutex_);
    if (words[0] == "file") {
        if (words.size() != 3 || (words[2] != "off" && !size(words[2], bytes))) {
            answer = "ERR usage: file NAME BYTES|off\n";
        } else if (words[2] == "off") {
            engine_.serve_default_file(words[1]);
            answer = "OK\n";
        } else {
            answer = "OK md5=" + engine_.serve_file(words[1], bytes) + "\n";
        }
        return true;
    }
    if (words.size() != 2 || (words[1] != "off" && !size(words[1], bytes))) {
        answer = "ERR usage: controller-data BYTES|off\n";
    } else if (words[1] == "off") {
        engine_.serve_default_controller_data();
        answer = "OK\n";
    } else {
        answer = "OK md5=" + engine_.serve_controller_data(bytes) + "\n";
    }
    return true;
}

void Service::cut_element_reply(Delivery& d) {
    // The cut counts bytes of the whole reply, HTTP header included, because it is applied after
    // the reply has been wrapped.
    if (!faults_.take(Faults::cut_reply)) return;
    d.cut_at = faults_.cut_bytes();
    d.close_after = true;
}

// Faults are tried in a fixed order, busy, html, empty, refused rediscovery, and each take
// consumes one, so at most one of them shapes a reply.
std::string Service::element_reply(std::string_view document) {
    if (faults_.take(Faults::busy)) {
        std::lock_guard lock(mutex_);
        return engine_.busy_reply(document);
    }
    if (faults_.take(Faults::html)) return std::string(web_page);
    if (faults_.take(Faults::empty)) return std::string();
    // take is reached only for a discovery document, so the rediscovery fault stays armed through
    // other requests.
    if (document.find("<discoverstoragecell") != std::string_view::npos && faults_.take(Faults::rediscover_refused)) {
        std::lock_guard lock(mutex_);
        return engine_.rediscovery_refused_reply();
    }
    return execute(document);
}

void Service::apply_delivery_faults(Delivery& d) {
    // close_mid wins over split; its half cut and the split pieces never apply to the same reply.
    if (faults_.take(Faults::close_mid)) {
        d.cut_mid = true;
        d.close_after = true;
    } else if (faults_.take(Faults::split)) {
        d.piece = faults_.split_piece();
        d.pause_ms = faults_.split_pause_ms();
    }
}

Delivery Service::bridge(const HttpRequest& req) {
    Delivery d;
    const std::string* connection = req.header("Connection");
    // Only the exact value "close" is honoured; the connection stays open otherwise.
    d.close_after = connection != nullptr && *connection == "close";
    // Faults come before every check, so they hit even malformed requests; the real checks then
    // run in order: method, path, credentials, length, payload.
    if (faults_.take(Faults::unauthorized)) {
        d.bytes = unauthorized_page();
    } else if (faults_.take(Faults::garbage)) {
        d.bytes = http_response("HTTP/1.1 502 Bad Gateway", "text/html",
                                "<HTML><BODY>Bad gateway: the bridge service did not answer.</BODY></HTML>\n");
    } else if (!req.method_is("POST")) {
        d.bytes = http_response("HTTP/1.1 405 Method Not Allowed", "text/plain", "Only POST is served here.\n",
                                "Allow: POST\r\n");
    } else if (req.path != "/qxbridge") {
        d.bytes = http_response("HTTP/1.1 404 Not Found", "text/plain", "No such service.\n");
    } else if (!authorized(req)) {
        d.bytes = unauthorized_page();
    } else if (req.header("Content-Length") == nullptr) {
        d.bytes = http_response("HTTP/1.1 411 Length Required", "text/plain", "Content-Length is required.\n");
        d.close_after = true;
    } else {
        size_t open = req.body.find("<xmlPayload>");
        // close is searched from open onward, so a closing tag before the opening one is not
        // taken.
        size_t close = open == std::string::npos ? open : req.body.find("</xmlPayload>", open);
        if (req.body.find("executeTextTransport") == std::string::npos || close == std::string::npos) {
            d.bytes = soap_fault("expected an executeTextTransport call with an xmlPayload");
        } else {
            // 12 is the length of "<xmlPayload>"; with open at p and the closing tag at p + 14,
            // the payload is the 2 characters from p + 12.
            std::string document = payload_unescape(std::string_view(req.body).substr(open + 12, close - open - 12));
            d.bytes = soap_reply(element_reply(document));
            cut_element_reply(d);
        }
    }
    apply_delivery_faults(d);
    return d;
}

Delivery Service::legacy(const HttpRequest& req) {
    Delivery d;
    // Every reply on this port closes the connection, whatever the route.
    if (req.method_is("GET") && req.path == "/tsllogin.htm") {
        d = login_page();
    } else if (req.method_is("POST") && req.path == "/Proxy/LoginResponse") {
        d = login_answer(req);
    } else if (req.method_is("POST") &&
               (req.path == "/ResEltTslPyrite/Fenn" || req.path == "/ResEltTslPyrite/XMLIntr")) {
        d = element_manager(req);
    } else {
        d.bytes = http_response("HTTP/1.0 404 Not Found", "text/html", "<HTML><BODY>Not found</BODY></HTML>\n");
    }
    d.close_after = true;  // the web agent answers one request per connection
    apply_delivery_faults(d);
    return d;
}

Delivery Service::login_page() {
    Delivery d;
    std::string body = "<HTML><HEAD><TITLE>Storage Management Appliance login</TITLE></HEAD><BODY>\n"
                       "<APPLET CODE=\"TesselLogin.class\" WIDTH=400 HEIGHT=200>\n";
    if (!faults_.take(Faults::login_nokey)) {
        // Characters 20 to 23 say who made the key; the client's answer
        // carries "0002" there.
        std::string key = random_text(20) + "0001" + random_text(key_length - 24);
        std::string answer = key;
        answer.replace(20, 4, "0002");
        {
            std::lock_guard lock(mutex_);
            remember(pending_answers_, answer);
        }
        // The short-key fault sends only the first 10 characters of the key, with the quote and
        // page end left off; the full answer has already been remembered.
        if (faults_.take(Faults::login_shortkey)) {
            d.bytes = http_response("HTTP/1.1 200 OK", "text/html", body + "<PARAM NAME=SessionKey VALUE=\"Tessel-KLMD=" +
                                                                         key.substr(0, 10), {}, false);
            return d;
        }
        body += "<PARAM NAME=SessionKey VALUE=\"Tessel-KLMD=" + key + "\">\n";
    }
    body += "</APPLET></BODY></HTML>\n";
    d.bytes = http_response("HTTP/1.1 200 OK", "text/html", body);
    return d;
}

Delivery Service::login_answer(const HttpRequest& req) {
    Delivery d;
    std::string cookie = tessel_cookie(req);
    const std::string* user = req.header("Tessel-WBEM-UserName");
    bool proof_ok = false;
    // The deny fault comes before the proof check, so the pending key is not consumed and can
    // still answer a later login.
    if (faults_.take(Faults::login_deny)) {
        d.bytes = http_response("HTTP/1.0 401 Unauthorized", "text/html",
                                "<HTML><BODY>Login failed: permission denied.</BODY></HTML>\n");
        return d;
    }
    // The proof is the uppercase MD5 hex of "Tessel-KLMD=", the answered key, the user and the MD5
    // of "user:password"; the user header must equal the account's user.
    if (cookie.size() == key_length + 32 && user != nullptr && *user == account_.user) {
        std::string answer = cookie.substr(0, key_length);
        std::string proof = md5_upper_hex("Tessel-KLMD=" + answer + account_.user +
                                          md5_upper_hex(account_.user + ":" + account_.password));
        std::lock_guard lock(mutex_);
        // A key answers one login only.
        proof_ok = cookie.compare(key_length, 32, proof) == 0 && forget(pending_answers_, answer);
    }
    if (!proof_ok) {
        d.bytes = http_response("HTTP/1.0 401 Unauthorized", "text/html",
                                "<HTML><BODY>Login failed: permission denied.</BODY></HTML>\n");
        return d;
    }
    if (faults_.take(Faults::login_shortcookie)) {
        // Sent only after a good proof, so the key is already spent; the header has no terminating
        // blank line.
        d.bytes = "HTTP/1.0 200 Ok\r\nContent-Type: text/html\r\nSet-Cookie: Tessel-KLMD=" + random_text(10);
        return d;
    }
    std::string extra;
    // Without a Set-Cookie no session is stored, so the client's next element request gets the 401
    // page.
    if (!faults_.take(Faults::login_nocookie)) {
        std::string session = random_text(key_length);
        {
            std::lock_guard lock(mutex_);
            remember(sessions_, session);
        }
        extra = "Set-Cookie: Tessel-KLMD=" + session + "; path=/\r\n";
    }
    d.bytes = http_response("HTTP/1.0 200 Ok", "text/html", "<HTML><BODY>Login successful</BODY></HTML>\n", extra);
    return d;
}

Delivery Service::element_manager(const HttpRequest& req) {
    Delivery d;
    std::string cookie = tessel_cookie(req);
    bool valid = false;
    if (cookie.size() == key_length) {
        std::lock_guard lock(mutex_);
        // Sessions are not consumed on use; one serves any number of requests until 256 newer
        // sessions push it out.
        valid = std::find(sessions_.begin(), sessions_.end(), cookie) != sessions_.end();
    }
    if (!valid) {
        // What the web agent shows a browser without a session: its login page.
        d.bytes = http_response("HTTP/1.1 401 Unauthorized", "text/html",
                                "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<HTML><BODY>Unauthorized: "
                                "please log in.</BODY></HTML>\n",
                                {}, false);
        return d;
    }
    // older_manager is read, not taken, so it stays on for every request that carries an
    // NsaServerOperation element.
    if (faults_.older_manager() && req.body.find("<NsaServerOperation>") != std::string::npos) {
        d.bytes = http_response("HTTP/1.1 200 OK", "text/html",
                                "<HTML><BODY>Error: xmlintr - is not yet supported or known</BODY></HTML>\n",
                                "Connection: close\r\n", false);
    } else {
        d.bytes = http_response("HTTP/1.1 200 OK", "text/xml", element_reply(req.body), "Connection: close\r\n", false);
    }
    // The cut fault applies to both the older-manager error page and a normal element reply.
    cut_element_reply(d);
    return d;
}

}  // namespace talosim
