// Picture decoding for textures: PNG, JPEG and TGA from bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top down
};

// Largest side a picture may have; larger ones are refused before any pixel
// memory is taken.
constexpr uint32_t kMaxImageSide = 8192;
// Largest picture file read: an uncompressed 32-bit TGA of the largest size
// with the longest id field and colour map, rounded up. A larger file is
// refused before it is read.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxImageSide) * kMaxImageSide * 4 + (1u << 20);

// Where a reader writes the pixels: called once the picture's size is known
// and checked, it returns the first of `height` rows, `stride` bytes apart
// (stride >= width * 4), or null to refuse the picture. A reader that fails
// after asking may leave the rows partly written.
using PixelTarget = std::function<uint8_t*(uint32_t width, uint32_t height, size_t& stride)>;

// Decodes by content: PNG and JPEG by their signatures, anything else as TGA.
// On failure returns false and sets error to a short reason.
bool DecodeImage(const uint8_t* data, size_t size, Image& out, std::string& error);
// The same, writing RGBA rows top down wherever the target says.
bool DecodeImageTo(const uint8_t* data, size_t size, const PixelTarget& target, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, Image& out, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, Image& out, std::string& error);

// Writes RGBA rows (top down) as a PNG file.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba);

}  // namespace kit
