// packtool: makes and reads the game's pack files.
//
//   packtool build OUT.bin DIR [--raw GLOB]...
//       Packs every file under DIR, named by its path relative to DIR with
//       '/'. Entries are LZSS-compressed when that makes them smaller, except
//       those the game reads in place through streaming opens: "stage/*",
//       "SE/*", "*.wav", "*.ogg", "*.kvb" and every --raw GLOB (letter case
//       ignored, '*' also matches '/').
//   packtool list PACK
//       One line per entry: hash, data offset, stored size, decoded size (or
//       "raw") and the name when the entry keeps one.
//   packtool extract PACK NAME OUT
//       Writes the entry as a whole-file load returns it (decoded).
//   packtool lzss IN OUT
//       Compresses one file into the "LZSS" format.
//
// Names on the command line and file names under DIR are UTF-8; the game's
// names are Shift-JIS (code page 932), and the entries are hashed as such.
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/disk_path.h"
#include "files/lzss_encoder.h"
#include "files/pack_file_system.h"
#include "files/pack_writer.h"
#include "kit/outside_file.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "packtool: %s\n", message.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: packtool build OUT.bin DIR [--raw GLOB]...\n"
               "       packtool list PACK\n"
               "       packtool extract PACK NAME OUT\n"
               "       packtool lzss IN OUT\n");
  return 2;
}

bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  return files::ConvertText(to, from, in, out);
}

// Reads an input file by the game's rule for outside files: a regular file
// of at most maxBytes, opened without waiting (a pipe or a device is refused).
bool ReadWholeFile(const fs::path& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                   std::string* error) {
  std::string reason;
  switch (kit::ReadOutsideFile(path.string(), maxBytes, bytes, &reason)) {
    case kit::FileStatus::kOpened:
      return true;
    case kit::FileStatus::kMissing:
      *error = "cannot open " + path.string() + ": " + reason;
      return false;
    case kit::FileStatus::kRefused:
      break;
  }
  *error = "cannot use " + path.string() + ": " + reason;
  return false;
}

// A pack's offsets and sizes are 32-bit, so no pack is larger than this.
constexpr uint64_t kMaxPackFileBytes = uint64_t(0xFFFFFFFFu) * 2;

bool WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// A pack read whole and checked: the header, a directory that the file holds,
// sorted by hash, and entries whose data lies inside the file.
struct Pack {
  std::vector<uint8_t> bytes;
  std::vector<PackEntry> entries;
};

bool ReadPack(const std::string& path, Pack* pack, std::string* error) {
  if (!ReadWholeFile(path, kMaxPackFileBytes, &pack->bytes, error)) return false;
  const std::vector<uint8_t>& b = pack->bytes;
  PackHeader header{};
  if (b.size() < sizeof header) {
    *error = path + ": too short for a pack header (" + std::to_string(b.size()) + " bytes)";
    return false;
  }
  std::memcpy(&header, b.data(), sizeof header);
  if (header.magic != kPackMagic) {
    *error = path + ": not a pack file (no \"PACK\" magic)";
    return false;
  }
  uint64_t directoryEnd = sizeof header + uint64_t(header.count) * sizeof(PackEntry);
  if (directoryEnd > b.size()) {
    *error = path + ": cut short: its directory of " + std::to_string(header.count) +
             " entries needs " + std::to_string(directoryEnd) + " bytes, the file has " +
             std::to_string(b.size());
    return false;
  }
  pack->entries.resize(header.count);
  if (header.count) {
    std::memcpy(pack->entries.data(), b.data() + sizeof header,
                size_t(header.count) * sizeof(PackEntry));
  }
  for (uint32_t i = 0; i < header.count; ++i) {
    const PackEntry& e = pack->entries[i];
    if (uint64_t(e.offset) + e.size > b.size()) {
      *error = path + ": entry " + std::to_string(i) + " runs past the end of the file";
      return false;
    }
    if (i > 0 && e.hash < pack->entries[i - 1].hash) {
      *error = path + ": directory not sorted by hash at entry " + std::to_string(i);
      return false;
    }
  }
  return true;
}

std::string EntryName(const PackEntry& e) {
  const char* end = static_cast<const char*>(std::memchr(e.name, 0, sizeof e.name));
  if (end == nullptr || end == e.name) return "";
  std::string sjis(e.name, end), utf8;
  return Convert("UTF-8", "CP932", sjis, &utf8) ? utf8 : sjis;
}

bool MatchesAny(const std::vector<std::string>& globs, const std::string& name) {
  for (const std::string& g : globs) {
    if (fnmatch(g.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

int Build(const std::string& outPath, const std::string& dir, std::vector<std::string> globs) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail(dir + ": not a folder");
  std::vector<std::string> names;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec) return Fail(dir + ": " + ec.message());
  std::sort(names.begin(), names.end());

  std::vector<files::PackSource> sources;
  for (const std::string& name : names) {
    files::PackSource s;
    if (!Convert("CP932", "UTF-8", name, &s.name)) {
      return Fail("\"" + name + "\" cannot be written in code page 932");
    }
    if (s.name.size() + 1 > kPackPathMax) return Fail("\"" + name + "\": name too long");
    std::string error;
    if (!ReadWholeFile(fs::path(dir) / name, kPackLoadMaxBytes, &s.data, &error)) {
      return Fail(error);
    }
    s.raw = MatchesAny(globs, name);
    sources.push_back(std::move(s));
  }
  std::vector<uint8_t> pack;
  std::string error;
  if (!files::BuildPack(sources, &pack, &error)) return Fail(error);
  if (!WriteWholeFile(outPath, pack, &error)) return Fail(error);
  return 0;
}

int List(const std::string& path) {
  Pack pack;
  std::string error;
  if (!ReadPack(path, &pack, &error)) return Fail(error);
  for (const PackEntry& e : pack.entries) {
    const uint8_t* data = pack.bytes.data() + e.offset;
    int32_t decoded = Lzss::GetDecodedSize(data, e.size);
    std::string decodedText = decoded < 0 ? "raw" : std::to_string(uint32_t(decoded));
    std::printf("%08X %10u %10u %10s %s\n", e.hash, e.offset, e.size, decodedText.c_str(),
                EntryName(e).c_str());
  }
  return 0;
}

int Extract(const std::string& path, const std::string& name, const std::string& outPath) {
  Pack pack;
  std::string error;
  if (!ReadPack(path, &pack, &error)) return Fail(error);
  std::string sjis;
  if (!Convert("CP932", "UTF-8", name, &sjis)) {
    return Fail("\"" + name + "\" cannot be written in code page 932");
  }
  if (sjis.size() + 1 > kPackPathMax) return Fail("\"" + name + "\": name too long");
  std::string normalized(sjis.size(), '\0');
  NormalizePackName(&normalized[0], sjis.c_str());
  uint32_t offset = 0, size = 0;
  if (!PackDirectory::Find(pack.entries.data(), uint32_t(pack.entries.size()), normalized.c_str(),
                           &offset, &size, nullptr)) {
    return Fail(path + ": no entry \"" + name + "\"");
  }
  uint8_t* buffer = new uint8_t[size ? size : 1];
  std::memcpy(buffer, pack.bytes.data() + offset, size);
  if (!PackFileSystem::DecodeIfCompressed(&buffer, &size)) {
    return Fail(path + ": entry \"" + name + "\" does not decode (garbled LZSS data)");
  }
  std::vector<uint8_t> bytes(buffer, buffer + size);
  delete[] buffer;
  if (!WriteWholeFile(outPath, bytes, &error)) return Fail(error);
  return 0;
}

int CompressFile(const std::string& inPath, const std::string& outPath) {
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadWholeFile(inPath, files::kMaxEncodedSize, &data, &error)) return Fail(error);
  if (data.empty()) return Fail(inPath + ": an empty file cannot be stored compressed");
  if (data.size() > files::kMaxEncodedSize) return Fail(inPath + ": too large to compress");
  if (!WriteWholeFile(outPath, files::LzssEncode(data.data(), data.size()), &error)) {
    return Fail(error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "build" && args.size() >= 3) {
    std::vector<std::string> globs = {"stage/*", "SE/*", "*.wav", "*.ogg", "*.kvb"};
    for (size_t i = 3; i < args.size(); i += 2) {
      if (args[i] != "--raw" || i + 1 >= args.size()) return Usage();
      globs.push_back(args[i + 1]);
    }
    return Build(args[1], args[2], globs);
  }
  if (command == "list" && args.size() == 2) return List(args[1]);
  if (command == "extract" && args.size() == 4) return Extract(args[1], args[2], args[3]);
  if (command == "lzss" && args.size() == 3) return CompressFile(args[1], args[2]);
  return Usage();
}
