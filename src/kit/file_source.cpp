#include "kit/file_source.h"

#include <cstdio>

namespace kit {
namespace {

FileLoadFn g_load;
FileResolveFn g_resolve;

std::string SlashPath(const std::string& name) {
  std::string p = name;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

}  // namespace

void SetFileSource(FileLoadFn load, FileResolveFn resolve) {
  g_load = std::move(load);
  g_resolve = std::move(resolve);
}

bool LoadFileBytes(const std::string& name, std::vector<uint8_t>& bytes) {
  return g_load ? g_load(name, bytes) : LoadPlainFile(name, bytes);
}

std::string ResolveFileName(const std::string& name) {
  return g_resolve ? g_resolve(name) : ResolvePlainFile(name);
}

bool LoadPlainFile(const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  FILE* f = std::fopen(SlashPath(name).c_str(), "rb");
  if (!f) return false;
  bool ok = true;
  uint8_t buf[65536];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f);
    bytes.insert(bytes.end(), buf, buf + n);
    if (n < sizeof buf) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}

std::string ResolvePlainFile(const std::string& name) {
  std::string p = SlashPath(name);
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return std::string();
  std::fclose(f);
  return p;
}

}  // namespace kit
