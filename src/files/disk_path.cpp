// Game paths on a case-sensitive disk: see disk_path.h.
#include "files/disk_path.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "files/pack_file_system.h"
#include "kit/outside_file.h"

namespace files {
namespace {

bool IsAscii(const std::string& s) {
  for (char c : s) {
    // A byte of 0x80 or more means the path needs converting; pure ASCII is used as it is.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool ShiftJisToUtf8(const std::string& in, std::string* out) {
  return ConvertText("UTF-8", "CP932", in, out);
}

bool EqualIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  // Only A to Z are folded, so the bytes of multi-byte names must match exactly. Both strings must
  // also end together: "ab" does not match "abc".
  for (; a[i] != 0 && i < b.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return a[i] == 0 && i == b.size();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // No doubled slash after the root: Join("/", "data") gives "/data", and an empty folder gives
  // just the name.
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Finds the spelling of a local path whose components match it without regard
// to ASCII case. Where several entries match, the exact spelling wins, else
// the one that sorts first (so the answer does not depend on listing order).
bool ResolveCase(const std::string& path, std::string* resolved) {
  std::string current;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    current = "/";
    pos = 1;
  }
  // Walks the path one component at a time. A component that exists as spelled (or is . or ..) is
  // kept; otherwise its folder is listed for a case-blind match. Empty components from a leading
  // or doubled slash are skipped.
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string component = path.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) continue;
    std::string exact = Join(current, component);
    struct stat st;
    if (component == "." || component == ".." || ::lstat(exact.c_str(), &st) == 0) {
      current = exact;
      continue;
    }
    // A relative path starts its listing in the current directory.
    DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
    if (dir == nullptr) return false;
    std::string best;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      // best > name keeps the smallest match in byte order: for the component DATA with entries
      // Data and data, Data is taken because 'D' sorts before 'd'.
      if (EqualIgnoringAsciiCase(entry->d_name, component) && (!found || best > entry->d_name)) {
        best = entry->d_name;
        found = true;
      }
    }
    ::closedir(dir);
    // A component with no match in any case ends the search, and the caller reports the file as
    // missing.
    if (!found) return false;
    current = Join(current, best);
  }
  *resolved = current;
  return !current.empty();
}

// The kit's rule for outside files: never waiting, regular files only.
int OpenRegular(const std::string& path, bool readOnly) {
  const int flags = readOnly ? O_RDONLY : O_RDWR;
  int fd = -1;
  if (kit::OpenOutsideFile(path, flags | O_NOATIME, UINT64_MAX, &fd, nullptr, nullptr) ==
      kit::FileStatus::kOpened) {
    return fd;
  }
  // Any other failure of the first try is final; only EPERM earns a second try without O_NOATIME.
  if (errno != EPERM) return -1;
  // Only the owner may ask not to update the access time.
  kit::OpenOutsideFile(path, flags, UINT64_MAX, &fd, nullptr, nullptr);
  return fd;
}

}  // namespace

bool ToLocalPath(const std::string& gamePath, std::string* localPath) {
  std::vector<char> slashed(gamePath.size() + 1, 0);
  // The zero-filled buffer is sized to the game path plus its terminator, so the copy with
  // replaced separators always ends in a null.
  ReplaceSeparator(slashed.data(), gamePath.c_str(), '/', '\\');
  std::string path(slashed.data());
  if (IsAscii(path)) {
    *localPath = path;
    return true;
  }
  return ShiftJisToUtf8(path, localPath);
}

bool ConvertText(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Leaves room for four output bytes per input byte, plus 4; a conversion that needs more makes
  // iconv fail, and the result is false.
  std::vector<char> buffer(in.size() * 4 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buffer.data();
  size_t dstLeft = buffer.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // An error or unconverted input left over fails the whole conversion; out is written only on
  // success.
  if (r == size_t(-1) || srcLeft != 0) return false;
  out->assign(buffer.data(), size_t(dst - buffer.data()));
  return true;
}

int OpenGameFile(const std::string& gamePath, bool readOnly) {
  std::string local;
  // An empty name, or one that does not convert, is refused before the disk is touched.
  if (gamePath.empty() || !ToLocalPath(gamePath, &local) || local.empty()) return -1;
  int fd = OpenRegular(local, readOnly);
  // Only a missing file or folder starts the case search; any other error, such as no permission
  // or not a regular file, is returned at once.
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  std::string resolved;
  // A resolved spelling equal to the first try would fail the same way, so it is not tried again.
  if (!ResolveCase(local, &resolved) || resolved == local) return -1;
  return OpenRegular(resolved, readOnly);
}

}  // namespace files
