// Opening the game's file names on this system's disk. The game names files
// with Shift-JIS bytes, '\' or '/' between folders and any letter case, as
// Windows allows; here each name is turned into a local path (UTF-8, '/') and
// every folder and file name is matched without regard to ASCII letter case
// when the exact spelling does not exist.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The local spelling of a game path: '\' becomes '/' (double-byte characters
// kept whole) and Shift-JIS is converted to UTF-8. False when the bytes are
// not valid Shift-JIS.
bool ToLocalPath(const std::string& gamePath, std::string* localPath);

// Converts text between two iconv encodings ("CP932", "UTF-8", ...). False
// when the text is not valid in `from` or has no spelling in `to`.
bool ConvertText(const char* to, const char* from, const std::string& in, std::string* out);

// Opens a regular file by its game path, relative to the current directory.
// readOnly: read access only, else read and write. Returns the descriptor or
// -1 (missing, a folder, not a regular file, no permission). The descriptor
// is opened so that reading does not update the file's access time where the
// system allows it.
int OpenGameFile(const std::string& gamePath, bool readOnly);

}  // namespace files
