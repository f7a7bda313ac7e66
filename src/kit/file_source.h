// Where the kit reads picture and sound bytes from. By default plain files
// relative to the current directory; the game points it at its pack files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// Reads the whole named file into bytes; false when it cannot be found or
// read, or when it holds more than maxBytes (checked before it is read).
using FileLoadFn =
    std::function<bool(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes)>;
// Turns a name into the key under which the loaded asset is shared (two names
// for the same file give the same key). Empty means "not found".
using FileResolveFn = std::function<std::string(const std::string& name)>;

// Either function may be empty to restore the default for it.
void SetFileSource(FileLoadFn load, FileResolveFn resolve);
bool LoadFileBytes(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes);
std::string ResolveFileName(const std::string& name);

// The default readers: plain regular files, '\' taken as '/'.
bool LoadPlainFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& bytes);
std::string ResolvePlainFile(const std::string& name);

}  // namespace kit
