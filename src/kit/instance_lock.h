// One running copy per application name: an advisory lock on a file named
// after the application, in a folder only this user can write (the user's
// runtime folder, else a fallback folder the caller gives, such as the save
// folder), so another local user can never take the lock first.
#pragma once

#include <string>

namespace kit {

class InstanceLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Unavailable };
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // name: the application name (any bytes; it is escaped for the file name).
  // fallbackFolder: used when there is no private runtime folder; it must be
  // a folder of this user's that nobody else can write. Empty: none.
  Result Acquire(const std::string& name, const std::string& fallbackFolder = "");
  void Release();
  // The lock file used for a name; empty when no private folder is found.
  static std::string PathFor(const std::string& name, const std::string& fallbackFolder = "");
  // True when path is a real folder (not a link) owned by this user that no
  // other user can write.
  static bool IsPrivateFolder(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace kit
