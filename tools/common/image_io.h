// Writers for the picture formats of the data set. Both write nothing that
// depends on the time or the machine, so the same canvas gives the same bytes.
#pragma once
#include <string>

#include "canvas.h"

namespace qdata {

// 8-bit RGBA PNG. Throws on failure.
void writePng(const std::string& path, const Canvas& cv);
// Uncompressed 32-bit TGA with alpha, rows stored bottom-up (the format's default origin).
void writeTga(const std::string& path, const Canvas& cv);
// Creates the folders of a file path.
void makeParentDirs(const std::string& path);

}  // namespace qdata
