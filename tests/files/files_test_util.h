// Helpers for the pack-file tests: a scratch program folder and file writing.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/pack_file_system.h"

namespace files_test {

// Makes a fresh folder the current directory (the program folder, as the
// application frame does) for the life of the object, with every pack slot
// cleared.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/q_files_XXXXXX";
    path_ = ::mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    PackFileSystem::Initialize();
  }
  ~ScratchFolder() {
    PackFileSystem::Finalize();
    PackFileSystem::Initialize();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string FixturePath(const std::string& name) {
  return std::string(Q_SOURCE_DIR) + "/tests/fixtures/files/" + name;
}

// Contents for round trips: random bytes, or text-like bytes full of repeats.
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

inline std::vector<uint8_t> RepetitiveBytes(size_t size, uint32_t seed) {
  static const char* const words[] = {"stage ", "unit ", "trap ", "0000", "\r\n", "item=", "12 "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const char* w = words[rng() % 7];
    for (const char* p = w; *p && out.size() < size; ++p) out.push_back(uint8_t(*p));
  }
  return out;
}

// Loads through the pack-file system into a vector (buffers are new[]).
inline bool LoadBytes(const char* name, std::vector<uint8_t>* out) {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  if (!PackFileSystem::Load(name, &buffer, &size)) return false;
  out->assign(buffer, buffer + size);
  delete[] buffer;
  return true;
}

}  // namespace files_test
