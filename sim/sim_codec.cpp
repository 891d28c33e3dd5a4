/*
 * Text codecs for the simulator: MD5 digests as upper-case hex through OpenSSL EVP, strict
 * standard Base64 in both directions, and two escaping schemes. One is full XML entity escaping;
 * the other is the bridge payload's narrower scheme, which touches only angle brackets. Every
 * function is stateless and returns a new string.
 */
#include "sim_codec.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace talosim {

std::string md5_upper_hex(std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Any failure in creating or driving the context yields an empty string instead of a digest.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1)
        return {};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Each digest byte becomes two digits, high nibble first, so MD5's 16 bytes give 32.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::optional<std::string> base64_decode(std::string_view code) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    int padding = 0;
    // Six bits are shifted in per character, and each fourth character flushes three bytes from
    // the 24 collected.
    for (char c : code) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = sextet(c);
        // A data character after any "=" rejects the code, so padding can only come at the end.
        if (v < 0 || padding > 0) return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Rejects a lone leftover character (six bits make no byte), more than two "=", padding with
    // nothing pending, and a short group not padded to four, so "QQ" fails while "QQ==" passes.
    if (count == 1 || padding > 2 || (count == 0 && padding > 0) || (count > 0 && count + padding != 4))
        return std::nullopt;
    // "QQ==" leaves 12 bits, 16<<6|16 = 1040, and 1040>>4 = 65 gives "A"; three leftover
    // characters hold 18 bits and give two bytes.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

std::string base64_encode(std::string_view data) {
    std::string out;
    size_t i = 0;
    // Whole three-byte groups come first; a tail of one byte gives two characters and "==", a tail
    // of two bytes three characters and "=", e.g. "A" gives "QQ==".
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                     static_cast<unsigned char>(data[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string xml_escape(std::string_view text) {
    std::string out;
    // The extra eighth only sizes the buffer up front; a longer result still grows.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::string payload_escape(std::string_view document) {
    std::string out;
    out.reserve(document.size() + document.size() / 8);
    for (char c : document) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string payload_unescape(std::string_view payload) {
    std::string out;
    out.reserve(payload.size());
    for (size_t i = 0; i < payload.size();) {
        std::string_view rest = payload.substr(i);
        // Only these two entities are undone; "&amp;" and any other "&" pass through unchanged.
        if (rest.starts_with("&lt;") || rest.starts_with("&gt;")) {
            out += rest[1] == 'l' ? '<' : '>';
            i += 4;
        } else {
            out += payload[i++];
        }
    }
    return out;
}

std::string xml_unescape(std::string_view text) {
    // Runs one pass from left to right, so "&amp;lt;" becomes "&lt;" and is not decoded again into
    // "<".
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : entities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace talosim
