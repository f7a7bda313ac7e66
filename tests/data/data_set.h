// Access to the built data set for the tests: the pack registered the way
// the game registers it, whole-file loads and source-tree paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dataset {

// Registers build/game/data.bin as pack slot 1 (no loose folders) once.
// Returns false when data.bin has not been built.
bool OpenDataPack();
// Loads a name through PackFileSystem::Load; empty when not found.
bool Load(const std::string& name, std::vector<uint8_t>& bytes);
// Reads a file of the source tree (path relative to the repository).
std::string ReadSource(const std::string& relative);
// The code page 932 code of one UTF-8 character (1 or 2 bytes as a number), 0 when it has none.
uint16_t Cp932Code(const std::string& utf8Char);
// Splits UTF-8 text into its characters.
std::vector<std::string> Utf8Chars(const std::string& text);
// Code point of one UTF-8 character.
char32_t CodePoint(const std::string& utf8Char);

// The seven game fonts, in font-slot order.
extern const char* const kFontFiles[7];

}  // namespace dataset
