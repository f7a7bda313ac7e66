/*
 * Gives the tests access to the built data set. OpenDataPack registers data.bin with
 * PackFileSystem once, and after that Load reads whole entries through the game's own pack lookup.
 * The other helpers read files of the source tree and turn single UTF-8 characters into their code
 * page 932 code or code point for the font and label tests.
 */
#include "data_set.h"

#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/pack_file_source.h"
#include "files/pack_file_system.h"

namespace dataset {

const char* const kFontFiles[7] = {"font_white.lfd",   "font_blown.lfd",   "font_black20.lfd",
                                   "font_black18.lfd", "font_white18.lfd", "font_white22.lfd",
                                   "font_arasuji.lfd"};

bool OpenDataPack() {
  // These cache the first outcome. A data.bin missing on the first call stays reported as missing
  // for the rest of the run.
  static bool opened = false;
  static bool ok = false;
  if (opened) return ok;
  opened = true;
  const std::string pack = std::string(Q_BINARY_DIR) + "/game/data.bin";
  if (!std::filesystem::exists(pack)) return false;
  PackFileSystem::Initialize();
  // The loose folder does not exist, so every hit comes from the pack.
  const std::string none = std::string(Q_BINARY_DIR) + "/no-loose-data";
  PackFileSystem::RegisterPack(1, none.c_str(), pack.c_str());
  ok = true;
  return ok;
}

bool Load(const std::string& name, std::vector<uint8_t>& bytes) { return LoadThroughPacks(name, kPackLoadMaxBytes, bytes); }

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(Q_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint16_t Cp932Code(const std::string& utf8Char) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // iconv_open signals failure with (iconv_t)-1; 0 is the "no code" answer.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  std::string in = utf8Char;
  char out[8];
  char* ip = in.data();
  size_t il = in.size();
  char* op = out;
  size_t ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  const size_t n = size_t(op - out);
  // Rejects a failed conversion, input left over (more than one character, or an incomplete one)
  // and any result longer than two bytes. Two bytes put the lead byte high, so 0x82 then 0xA0 give
  // 0x82A0.
  if (r == size_t(-1) || il != 0 || n == 0 || n > 2) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(out);
  return n == 1 ? u[0] : uint16_t(u[0] << 8 | u[1]);
}

std::vector<std::string> Utf8Chars(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length. A sequence cut short at the end of the text becomes
    // a shorter last piece.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + n > text.size()) n = text.size() - i;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Masks the lead byte by sequence length and appends six bits per continuation byte. For example,
// 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9. Any other length gives 0.
char32_t CodePoint(const std::string& s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s.data());
  switch (s.size()) {
    case 1: return u[0];
    case 2: return char32_t(u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    case 3: return char32_t(u[0] & 0x0F) << 12 | char32_t(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    case 4:
      return char32_t(u[0] & 0x07) << 18 | char32_t(u[1] & 0x3F) << 12 | char32_t(u[2] & 0x3F) << 6 |
             (u[3] & 0x3F);
  }
  return 0;
}

}  // namespace dataset
