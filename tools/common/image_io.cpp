/*
 * Writes a Canvas to disk as PNG through libpng or as TGA by hand, creating the parent folders
 * first. Both read the canvas with get() and reorder each 0xAARRGGBB pixel into the file's byte
 * order: R, G, B, A for PNG and B, G, R, A for TGA. Failures are thrown as runtime_error naming
 * the path.
 */
#include "image_io.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qdata {

void makeParentDirs(const std::string& path) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
}

void writePng(const std::string& path, const Canvas& cv) {
    makeParentDirs(path);
    // The unique_ptr closes the file on every exit, including the throw from the libpng error
    // branch.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an error; the write structs are freed and the failure becomes an
    // exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed for " + path);
    }
    png_init_io(png, f.get());
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(cv.width), png_uint_32(cv.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer is reused for every row, at 4 bytes per pixel.
    std::vector<unsigned char> row(size_t(cv.width) * 4);
    for (int y = 0; y < cv.height; ++y) {
        for (int x = 0; x < cv.width; ++x) {
            uint32_t p = cv.get(x, y);
            row[size_t(x) * 4 + 0] = (p >> 16) & 0xFF;
            row[size_t(x) * 4 + 1] = (p >> 8) & 0xFF;
            row[size_t(x) * 4 + 2] = p & 0xFF;
            row[size_t(x) * 4 + 3] = (p >> 24) & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void writeTga(const std::string& path, const Canvas& cv) {
    makeParentDirs(path);
    // The 18-byte header is followed by 4 bytes per pixel. Header bytes not set stay zero: no ID
    // field, no colour map and a 0,0 origin.
    std::vector<unsigned char> out(18 + size_t(cv.width) * cv.height * 4);
    out[2] = 2;  // uncompressed true colour
    // Width and height are 16-bit little-endian values; a width of 512 is stored as 0x00, 0x02.
    out[12] = cv.width & 0xFF;
    out[13] = (cv.width >> 8) & 0xFF;
    out[14] = cv.height & 0xFF;
    out[15] = (cv.height >> 8) & 0xFF;
    out[16] = 32;
    out[17] = 8;  // 8 alpha bits, origin bottom left
    size_t o = 18;
    // Writes the bottom row first to match the bottom-left origin in byte 17.
    for (int y = cv.height - 1; y >= 0; --y)
        for (int x = 0; x < cv.width; ++x) {
            uint32_t p = cv.get(x, y);
            out[o++] = p & 0xFF;
            out[o++] = (p >> 8) & 0xFF;
            out[o++] = (p >> 16) & 0xFF;
            out[o++] = (p >> 24) & 0xFF;
        }
    // The whole image is built in memory first, so one fwrite writes it and a short write is
    // reported as a failure.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace qdata
