#include "save/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "assets/save_folder.h"
#include "kit/outside_file.h"

std::string SaveFilePath(const std::string& fileName) { return SaveFolderPath() + fileName; }

// ---------------------------------------------------------------------------
// Reading

namespace {
// The line buffer holds 64 characters with its terminator.
constexpr size_t kSaveLineMax = 63;

// Save files that were there but could not be read, and those standard error
// has been told about (once each per run).
std::set<std::string>& KeptFiles() {
  static std::set<std::string> kept;
  return kept;
}
std::set<std::string>& ToldFiles() {
  static std::set<std::string> told;
  return told;
}
}  // namespace

SaveLineReader::SaveLineReader(const std::string& path) {
  std::string text;
  std::string reason;
  switch (kit::ReadOutsideFile(path, kSaveFileMaxBytes, &text, &reason)) {
    case kit::FileStatus::kOpened:
      open_ = true;
      KeptFiles().erase(path);
      break;
    case kit::FileStatus::kMissing:
      break;
    case kit::FileStatus::kRefused:
      refused_ = true;
      KeepSaveFile(path, reason);
      break;
  }
  in_ = std::make_unique<std::istringstream>(std::move(text), std::ios::binary);
}

bool CheckSaveFileReadable(const std::string& path) {
  int fd = -1;
  std::string reason;
  const kit::FileStatus status =
      kit::OpenOutsideFile(path, O_RDONLY, kSaveFileMaxBytes, &fd, nullptr, &reason);
  if (fd >= 0) ::close(fd);
  if (status == kit::FileStatus::kRefused) {
    KeepSaveFile(path, reason);
    return false;
  }
  if (status == kit::FileStatus::kOpened) KeptFiles().erase(path);
  return true;
}

void KeepSaveFile(const std::string& path, const std::string& reason) {
  if (KeptFiles().insert(path).second && ToldFiles().insert(path).second) {
    std::fprintf(stderr, "save: %s cannot be read (%s); it is left as it is and not written\n",
                 path.c_str(), reason.c_str());
  }
}

bool IsSaveFileKept(const std::string& path) { return KeptFiles().count(path) != 0; }

SaveLineReader SaveLineReader::FromText(std::string text) {
  SaveLineReader reader;
  reader.in_ = std::make_unique<std::istringstream>(std::move(text), std::ios::binary);
  reader.open_ = true;
  return reader;
}

void SaveLineReader::Rewind() {
  in_->clear();
  in_->seekg(0);
  failed_ = false;
}

std::string SaveLineReader::NextLine() {
  std::string line;
  if (!open_ || failed_) return line;
  // Characters up to the line break; a CR right before the LF belongs to the
  // break (files are written with CR LF).
  bool sawAny = false;
  bool tooLong = false;
  int c;
  std::streambuf* buf = in_->rdbuf();
  while ((c = buf->sbumpc()) != std::char_traits<char>::eof()) {
    sawAny = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (buf->sgetc() == '\n') continue;  // the LF ends the line next round
    }
    if (line.size() < kSaveLineMax) {
      line.push_back(static_cast<char>(c));
    } else {
      // One character more than the buffer holds: the reader fails here and
      // every later line reads as empty.
      tooLong = true;
      break;
    }
  }
  if (!sawAny) failed_ = true;  // past the end
  if (tooLong) failed_ = true;
  return line;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One decimal number at pos (after any blanks), within [lo, hi].
bool ScanNumber(const std::string& line, size_t& pos, int64_t lo, int64_t hi, int64_t& out) {
  size_t p = pos;
  while (p < line.size() && IsBlank(line[p])) ++p;
  bool negative = false;
  if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
    negative = line[p] == '-';
    ++p;
  }
  if (p >= line.size() || line[p] < '0' || line[p] > '9') return false;
  int64_t value = 0;
  bool overflow = false;
  while (p < line.size() && line[p] >= '0' && line[p] <= '9') {
    if (value > (int64_t{1} << 40)) overflow = true;  // far outside every field's range
    if (!overflow) value = value * 10 + (line[p] - '0');
    ++p;
  }
  if (negative) value = -value;
  if (overflow || value < lo || value > hi) return false;
  out = value;
  pos = p;
  return true;
}

}  // namespace

int ScanLineInts(const std::string& line, int32_t* const* fields, int count) {
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    int64_t v = 0;
    if (!ScanNumber(line, pos, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max(), v)) {
      return i;
    }
    *fields[i] = static_cast<int32_t>(v);
  }
  return count;
}

int ScanLineInt(const std::string& line, int32_t& field) {
  int32_t* fields[1] = {&field};
  return ScanLineInts(line, fields, 1);
}

int ScanLineUInt(const std::string& line, uint32_t& field) {
  size_t pos = 0;
  int64_t v = 0;
  if (!ScanNumber(line, pos, 0, std::numeric_limits<uint32_t>::max(), v)) return 0;
  field = static_cast<uint32_t>(v);
  return 1;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Temporary files written and not yet committed, by target path.
std::map<std::string, std::string>& PendingTemps() {
  static std::map<std::string, std::string> pending;
  return pending;
}

constexpr char kTempAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kTempTagLength = 12;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A random tag for a temporary name; the exclusive create is what makes the
// file safe, the randomness only keeps names from colliding.
std::string RandomTag() {
  uint8_t bytes[kTempTagLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    static uint64_t counter = 0;
    uint64_t seed = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(std::time(nullptr)) ^
                    (++counter << 32);
    for (uint8_t& b : bytes) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      b = uint8_t(seed >> 56);
    }
  }
  std::string tag;
  for (uint8_t b : bytes) tag += kTempAlphabet[b % (sizeof kTempAlphabet - 1)];
  return tag;
}

// Whether an entry of the save folder is a temporary file of the target
// named base: "<base>.<tag>.tmp", or "<base>.tmp" as earlier versions named it.
bool IsTempNameOf(const std::string& entry, const std::string& base) {
  if (entry == base + ".tmp") return true;
  const size_t length = base.size() + 1 + kTempTagLength + 4;
  if (entry.size() != length || entry.compare(0, base.size() + 1, base + ".") != 0 ||
      entry.compare(length - 4, 4, ".tmp") != 0) {
    return false;
  }
  for (size_t i = base.size() + 1; i < length - 4; ++i) {
    if (std::strchr(kTempAlphabet, entry[i]) == nullptr) return false;
  }
  return true;
}

// Removes the target's temporary files that no write of this run is using:
// those left by a run that ended between the two phases. A link is removed
// itself, never followed.
void RemoveStaleTemps(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string base = BaseNameOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    if (IsTempNameOf(entry->d_name, base)) stale.push_back(entry->d_name);
  }
  for (const std::string& name : stale) {
    bool inUse = false;
    for (const auto& pending : PendingTemps()) {
      if (BaseNameOf(pending.second) == name) inUse = true;
    }
    if (!inUse) ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace

std::string SaveTempPath(const std::string& path) {
  auto found = PendingTemps().find(path);
  return found == PendingTemps().end() ? std::string() : found->second;
}

bool WriteSaveTempFile(const std::string& path, const std::string& text) {
  if (IsSaveFileKept(path)) return false;  // said when it was read
  DiscardSaveTempFile(path);
  // A fresh name, created exclusively and never through a link: whatever
  // stands in the folder is neither followed nor reused.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = path + "." + RandomTag() + ".tmp";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::fprintf(stderr, "save: cannot create a temporary file for %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  const int savedErrno = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "save: cannot write %s: %s\n", tmp.c_str(), std::strerror(savedErrno));
    ::unlink(tmp.c_str());
    return false;
  }
  PendingTemps()[path] = tmp;
  return true;
}

void DiscardSaveTempFile(const std::string& path) {
  auto found = PendingTemps().find(path);
  if (found == PendingTemps().end()) return;
  ::unlink(found->second.c_str());
  PendingTemps().erase(found);
}

bool CommitSaveTempFile(const std::string& path) {
  auto found = PendingTemps().find(path);
  if (found == PendingTemps().end()) {
    std::fprintf(stderr, "save: nothing written to replace %s\n", path.c_str());
    return false;
  }
  const std::string tmp = found->second;
  PendingTemps().erase(found);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "save: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  RemoveStaleTemps(path);
  return true;
}

bool WriteSaveFileAtomically(const std::string& path, const std::string& text) {
  return WriteSaveTempFile(path, text) && CommitSaveTempFile(path);
}
