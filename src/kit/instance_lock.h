// One running copy per application name: an advisory lock on a file named
// after the application in the user's runtime folder.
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
  Result Acquire(const std::string& name);
  void Release();
  // The lock file used for a name.
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
};

}  // namespace kit
