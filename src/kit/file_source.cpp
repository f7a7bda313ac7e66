/*
 * Routes asset reads and name lookups through two replaceable callbacks: SetFileSource stores a
 * loader and a resolver, and LoadFileBytes and ResolveFileName call whichever is set. While one is
 * empty, its call falls back to LoadPlainFile or ResolvePlainFile, which turn '\' into '/' and go
 * through the outside-file helpers.
 */
#include "kit/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include "kit/outside_file.h"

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

bool LoadFileBytes(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  return g_load ? g_load(name, maxBytes, bytes) : LoadPlainFile(name, maxBytes, bytes);
}

std::string ResolveFileName(const std::string& name) {
  return g_resolve ? g_resolve(name) : ResolvePlainFile(name);
}

bool LoadPlainFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  return ReadOutsideFile(SlashPath(name), maxBytes, &bytes, nullptr) == FileStatus::kOpened;
}

std::string ResolvePlainFile(const std::string& name) {
  std::string p = SlashPath(name);
  int fd = -1;
  // The file is opened only to prove that it can be, then closed at once; the slashed path itself
  // is the key, so a\b.png and a/b.png resolve alike.
  if (OpenOutsideFile(p, O_RDONLY, UINT64_MAX, &fd, nullptr, nullptr) != FileStatus::kOpened) {
    return std::string();
  }
  ::close(fd);
  return p;
}

}  // namespace kit
