// UTF-8 decoding and conversion to code page 932, the game's text encoding.
#pragma once
#include <string>

namespace qdata {

std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(char32_t cp);
// The code page 932 bytes of one character, or an empty string when it has none.
std::string toCp932(char32_t cp);
// The character a code page 932 sequence (1 or 2 bytes) stands for, or 0.
char32_t fromCp932(const std::string& bytes);

}  // namespace qdata
