#include "save/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "assets/save_folder.h"

std::string SaveFilePath(const std::string& fileName) { return SaveFolderPath() + fileName; }

// ---------------------------------------------------------------------------
// Reading

namespace {
// The line buffer holds 64 characters with its terminator.
constexpr size_t kSaveLineMax = 63;
}  // namespace

SaveLineReader::SaveLineReader(const std::string& path) {
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  open_ = file->is_open();
  in_ = std::move(file);
}

SaveLineReader SaveLineReader::FromText(std::string text) {
  SaveLineReader reader;
  reader.in_ = std::make_unique<std::istringstream>(std::move(text), std::ios::binary);
  reader.open_ = true;
  return reader;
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

std::string SaveTempPath(const std::string& path) { return path + ".tmp"; }

bool WriteSaveTempFile(const std::string& path, const std::string& text) {
  const std::string tmp = SaveTempPath(path);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "save: cannot create %s: %s\n", tmp.c_str(), std::strerror(errno));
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
  }
  return ok;
}

bool CommitSaveTempFile(const std::string& path) {
  const std::string tmp = SaveTempPath(path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "save: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void DiscardSaveTempFile(const std::string& path) { ::unlink(SaveTempPath(path).c_str()); }

bool WriteSaveFileAtomically(const std::string& path, const std::string& text) {
  return WriteSaveTempFile(path, text) && CommitSaveTempFile(path);
}
