/*
 * Keeps one process per name by holding an exclusive, non-blocking flock on a lock file in a
 * private folder. PathFor escapes the name and picks the folder, and Acquire opens and locks the
 * file. The lock lasts while fd_ stays open; Release and the destructor close it, which drops the
 * lock.
 */
#include "kit/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kit {

InstanceLock::~InstanceLock() { Release(); }

// lstat refuses a symlink even when it points at a private folder.
bool InstanceLock::IsPrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Example: the name "a b/c" becomes "a%20b%2Fc", so no name can add a folder level.
std::string InstanceLock::PathFor(const std::string& name, const std::string& fallbackFolder) {
  std::string safe;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.') {
      safe += (char)c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      safe += hex;
    }
  }
  if (safe.size() > 200) safe.resize(200);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
    return std::string(runtime) + "/" + safe + ".lock";
  std::string folder = fallbackFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (IsPrivateFolder(folder)) return folder + "/" + safe + ".lock";
  return "";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name, const std::string& fallbackFolder) {
  Release();
  std::string path = PathFor(name, fallbackFolder);
  if (path.empty()) return Result::Unavailable;
  // O_NOFOLLOW refuses a symlink planted at the lock path.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    close(fd);
    // EWOULDBLOCK means another open file holds the lock; any other failure is Unavailable.
    return e == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
  }
  fd_ = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace kit
