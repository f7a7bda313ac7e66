// Rules every save file shares: how its path is made, how its lines are read
// back and how it is written without ever leaving a half-written file.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// Save folder path (ends in a separator) + file name.
std::string SaveFilePath(const std::string& fileName);

// Reads a save file line by line into a 64-character buffer. A line of up to
// 63 characters is read whole (CR LF or bare LF); a longer line yields its
// first 63 characters and puts the reader into its failed state, after which
// every line reads as empty. Past the end every line reads as empty.
class SaveLineReader {
 public:
  explicit SaveLineReader(const std::string& path);
  // Reads the given file contents instead of a file.
  static SaveLineReader FromText(std::string text);
  bool IsOpen() const { return open_; }
  // The next line (without its line break).
  std::string NextLine();
  bool Failed() const { return failed_; }

 private:
  SaveLineReader() = default;
  std::unique_ptr<std::istream> in_;
  bool open_ = false;
  bool failed_ = false;
};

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
// are written as given (callers use "\r\n").
bool WriteSaveFileAtomically(const std::string& path, const std::string& text);

// The two halves of WriteSaveFileAtomically: the complete new contents in
// SaveTempPath(path), then the rename over the target.
std::string SaveTempPath(const std::string& path);
bool WriteSaveTempFile(const std::string& path, const std::string& text);
bool CommitSaveTempFile(const std::string& path);
// Removes a temporary file written for path that will not be committed.
void DiscardSaveTempFile(const std::string& path);
