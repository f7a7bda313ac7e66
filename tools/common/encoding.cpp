/*
 * Converts text between UTF-8 and code page 932 one character at a time. decodeUtf8 splits a UTF-8
 * string into code points and encodeUtf8 builds the bytes of one. toCp932 and fromCp932 pass a
 * single character through iconv and turn any failed or partial conversion into an empty string or
 * 0.
 */
#include "encoding.h"

#include <iconv.h>

#include <stdexcept>

namespace qdata {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length and its low bits start the code point: E3 81 82 gives n =
        // 3 and cp = 3, then (3 << 6) | 1 = 0xC1, then (0xC1 << 6) | 2 = 0x3042.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the continuation bytes are read, so a cut-off sequence at the end throws
        // instead of reading past the string.
        if (i + n > s.size()) throw std::runtime_error("truncated UTF-8 text");
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Works the other way round: 0x3042 gives E3 81 82.
std::string encodeUtf8(char32_t cp) {
    std::string o;
    if (cp < 0x80) {
        o += char(cp);
    } else if (cp < 0x800) {
        o += char(0xC0 | (cp >> 6));
        o += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        o += char(0xE0 | (cp >> 12));
        o += char(0x80 | ((cp >> 6) & 0x3F));
        o += char(0x80 | (cp & 0x3F));
    } else {
        o += char(0xF0 | (cp >> 18));
        o += char(0x80 | ((cp >> 12) & 0x3F));
        o += char(0x80 | ((cp >> 6) & 0x3F));
        o += char(0x80 | (cp & 0x3F));
    }
    return o;
}

static std::string convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) throw std::runtime_error("iconv cannot convert to CP932");
    // Copied because iconv advances a mutable char pointer through its input.
    std::string src = in;
    // Holds one character's output; anything longer makes iconv fail, and the result is empty.
    char out[16];
    char* ip = src.data();
    size_t il = src.size();
    char* op = out;
    size_t ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // An error or unconverted input bytes give an empty string, which callers read as "no such
    // character".
    if (r == size_t(-1) || il != 0) return {};
    return std::string(out, size_t(op - out));
}

std::string toCp932(char32_t cp) { return convert("CP932", "UTF-8", encodeUtf8(cp)); }

char32_t fromCp932(const std::string& bytes) {
    std::string u = convert("UTF-8", "CP932", bytes);
    if (u.empty()) return 0;
    std::u32string d = decodeUtf8(u);
    // Also 0 when the bytes decode to more than one character.
    return d.size() == 1 ? d[0] : 0;
}

}  // namespace qdata
