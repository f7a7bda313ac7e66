// Rules every save file shares: how its path is made, how its lines are read
// back and how it is written without ever leaving a half-written file.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// Save folder path (ends in a separator) + file name.
std::string SaveFilePath(const std::string& fileName);

// The largest save file read (the key map included). Saves hold a few
// kilobytes; a slot file grows by two short lines per party item, so this
// leaves room for far more items than a game can gather.
constexpr uint64_t kSaveFileMaxBytes = 1u << 20;

// Reads a save file line by line into a 64-character buffer. A line of up to
// 63 characters is read whole (CR LF or bare LF); a longer line yields its
// first 63 characters and puts the reader into its failed state, after which
// every line reads as empty. Past the end every line reads as empty.
//
// The file is opened by the kit's rule for outside files (never waiting,
// regular files of at most kSaveFileMaxBytes) and read whole. A file that is
// there but cannot be read is refused: it reads as missing, and it is kept
// (see KeepSaveFile), so the game never writes over a save it could not read.
class SaveLineReader {
 public:
  explicit SaveLineReader(const std::string& path);
  // Reads the given file contents instead of a file.
  static SaveLineReader FromText(std::string text);
  bool IsOpen() const { return open_; }
  // The file is there but could not be read.
  bool Refused() const { return refused_; }
  // The next line (without its line break).
  std::string NextLine();
  bool Failed() const { return failed_; }
  // Back to the first line, to read the same contents again.
  void Rewind();

 private:
  SaveLineReader() = default;
  std::unique_ptr<std::istream> in_;
  bool open_ = false;
  bool refused_ = false;
  bool failed_ = false;
};

// Checks a save file that is about to be read by some other reader (the key
// map's): true when it can be read or is missing. A file that is there but
// cannot be read gives false and is kept, as by SaveLineReader.
bool CheckSaveFileReadable(const std::string& path);

// A save file that is there but could not be read is kept for the rest of the
// run: writing it fails without touching it. Standard error is told once per
// file. A later successful read of the file lifts this.
void KeepSaveFile(const std::string& path, const std::string& reason);
bool IsSaveFileKept(const std::string& path);

// Parses decimal integers from the start of a line into the given fields in
// order; stops at the end of the line or at the first item that is not a
// number in its field's range. Fields not reached keep their values.
// Returns how many fields were set.
int ScanLineInts(const std::string& line, int32_t* const* fields, int count);
int ScanLineInt(const std::string& line, int32_t& field);
int ScanLineUInt(const std::string& line, uint32_t& field);

// Writes a whole save file: the text goes to a temporary file in the same
// folder, which is flushed, synced and renamed over the target. On any
// failure the old file stays as it was, the temporary file is removed, a
// line goes to standard error and the result is false. Line breaks in text
// are written as given (callers use "\r\n"). A kept file (see KeepSaveFile)
// is not written: false, without another line.
bool WriteSaveFileAtomically(const std::string& path, const std::string& text);

// The two phases of WriteSaveFileAtomically, for writing several files
// together: write every file's temporary file first, then commit them all
// (or discard them all when one could not be written).
//
// The temporary file has a fresh name of its own beside the target
// ("<name>.<random>.tmp"), created exclusively: it never follows a link or
// reuses a file already there. Temporary files of the target left behind by
// an earlier run that ended between the two phases are removed by the next
// successful commit.
bool WriteSaveTempFile(const std::string& path, const std::string& text);
// Renames the temporary file written for path over path. False (and the
// temporary file removed) when there is none or the rename fails.
bool CommitSaveTempFile(const std::string& path);
// Removes the temporary file written for path without committing it.
void DiscardSaveTempFile(const std::string& path);
// The temporary file written for path and not yet committed; "" when none.
std::string SaveTempPath(const std::string& path);
