// PNG through libpng, JPEG through libjpeg and TGA with our own reader. Every
// reader checks sizes against the bytes it was given and the side limit.
#include "kit/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace kit {
namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // pos never passes size, so size - pos cannot wrap; png_error does not return here but leaves
  // through PngError's longjmp.
  if (count > src->size - src->pos) png_error(png, "picture data cut short");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// Stores the message in the caller's error string, which was given as the error pointer at
// creation, then jumps back to the setjmp in DecodePngTo.
void PngError(png_structp png, png_const_charp msg) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = msg;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Zero sides are refused as well: 0 by 10 fails.
bool SideOk(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide; }

}  // namespace

namespace {

bool DecodePngTo(const uint8_t* data, size_t size, const PixelTarget& target, std::string& error) {
  if (size < 8 || png_sig_cmp(const_cast<png_bytep>(data), 0, 8) != 0) {
    error = "not a PNG";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  PngSource src{data, size, 0};
  // Declared before setjmp so that a longjmp leaves it in a known state.
  std::vector<png_bytep> rows;
  // If info could not be made, the short-circuit skips setjmp and cleans up at once; every later
  // png_error lands here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (error.empty()) error = "bad PNG";
    return false;
  }
  // libpng itself refuses larger sides while reading the header in png_read_info.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (!SideOk(w, h)) png_error(png, "picture too large");
  // These steps bring every layout to 8-bit RGBA: a palette picture becomes RGB and the filler
  // then adds alpha 0xFF; no filler is added where alpha already exists.
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Proves that the transforms gave 4 bytes per pixel, e.g. 4000 bytes for a row 1000 wide, before
  // any memory is asked for.
  if (png_get_rowbytes(png, info) != (size_t)w * 4) png_error(png, "unexpected row size");
  size_t stride = 0;
  uint8_t* first = target(w, h, stride);
  if (!first || stride < (size_t)w * 4) png_error(png, "no memory for the picture");
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = first + (size_t)y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// mgr comes first so that the jpeg_error_mgr pointer libjpeg holds can be cast back to the whole
// struct in JpegErrorExit.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process: the message is formatted into the
// struct and control jumps back to DecodeJpegTo's setjmp.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Silences printing only; libjpeg still counts each warning in num_warnings, which is read after
// decoding.
void JpegOutput(j_common_ptr) {}

bool DecodeJpegTo(const uint8_t* data, size_t size, const PixelTarget& target, std::string& error) {
  // Only the first two bytes, FF D8, are checked here; DecodeImageTo also wants a third FF before
  // it picks this reader.
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
    error = "not a JPEG";
    return false;
  }
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  std::memset(&cinfo, 0, sizeof cinfo);
  jerr.message[0] = 0;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = JpegErrorExit;
  jerr.mgr.output_message = JpegOutput;
  // Held through a pointer so that a longjmp cannot skip its destructor.
  std::vector<uint8_t>* row = new std::vector<uint8_t>;
  // Every later failure returns here to destroy the decompressor and free the row.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    error = jerr.message[0] ? jerr.message : "bad JPEG";
    delete row;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  // The side is checked from the header, before decompression starts and before the target is
  // asked for memory.
  if (!SideOk(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(jerr.message, sizeof jerr.message, "picture too large");
    longjmp(jerr.jump, 1);
  }
  // Asks libjpeg to deliver RGB; anything that still does not come out as three components is
  // refused below.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(jerr.message, sizeof jerr.message, "unexpected colour layout");
    longjmp(jerr.jump, 1);
  }
  const uint32_t w = cinfo.output_width;
  size_t stride = 0;
  uint8_t* first = target(w, cinfo.output_height, stride);
  if (!first || stride < (size_t)w * 4) {
    std::snprintf(jerr.message, sizeof jerr.message, "no memory for the picture");
    longjmp(jerr.jump, 1);
  }
  row->resize((size_t)w * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row->data();
    uint32_t y = cinfo.output_scanline;
    // A read that gives no line ends the loop; the warnings checked after finishing decide whether
    // the picture is refused.
    if (jpeg_read_scanlines(&cinfo, &r, 1) != 1) break;
    uint8_t* dst = first + (size_t)y * stride;
    const uint8_t* px = row->data();
    for (uint32_t x = 0; x < w; ++x) {
      dst[x * 4 + 0] = px[x * 3 + 0];
      dst[x * 4 + 1] = px[x * 3 + 1];
      dst[x * 4 + 2] = px[x * 3 + 2];
      dst[x * 4 + 3] = 0xFF;
    }
  }
  jpeg_finish_decompress(&cinfo);
  // libjpeg pads a cut stream with grey and only warns; a cut picture is refused.
  bool cut = jerr.mgr.num_warnings > 0;
  jpeg_destroy_decompress(&cinfo);
  delete row;
  if (cut) {
    error = "JPEG data cut short or damaged";
    return false;
  }
  return true;
}

// TGA: an 18-byte header, an optional id field and colour map, then pixels,
// uncompressed (type 2 colour, 3 grey) or run-length coded (10, 11).
bool DecodeTgaTo(const uint8_t* data, size_t size, const PixelTarget& target, std::string& error) {
  if (size < 18) {
    error = "TGA header cut short";
    return false;
  }
  uint8_t idLength = data[0];
  uint8_t mapType = data[1];
  uint8_t type = data[2];
  // Header fields are little-endian 16-bit words: width bytes 0x80 0x02 give 0x0280, which is 640.
  uint32_t mapLength = data[5] | (data[6] << 8);
  uint32_t mapBits = data[7];
  uint32_t w = data[12] | (data[13] << 8);
  uint32_t h = data[14] | (data[15] << 8);
  uint32_t bits = data[16];
  uint8_t descriptor = data[17];
  bool grey = type == 3 || type == 11;
  bool rle = type == 10 || type == 11;
  // A colour map is skipped and never used; map types above 1 are refused.
  if (!(type == 2 || type == 3 || type == 10 || type == 11) || mapType > 1) {
    error = "unsupported TGA type";
    return false;
  }
  if (grey ? bits != 8 : (bits != 24 && bits != 32)) {
    error = "unsupported TGA pixel size";
    return false;
  }
  if (!SideOk(w, h)) {
    error = "TGA size out of range";
    return false;
  }
  size_t pos = 18 + (size_t)idLength;
  // Map entries are rounded up to whole bytes: 256 entries of 15 bits skip 256 * 2 = 512 bytes.
  if (mapType == 1) pos += (size_t)mapLength * ((mapBits + 7) / 8);
  if (pos > size) {
    error = "TGA cut short";
    return false;
  }
  const uint32_t bpp = bits / 8;
  const size_t count = (size_t)w * h;
  // Compared by dividing the bytes left, so count * bpp is never formed; 100 by 100 pixels at 24
  // bits need 30000 bytes after pos.
  if (!rle && (size - pos) / bpp < count) {
    error = "TGA pixels cut short";
    return false;
  }
  // A run packet (a head byte and one pixel) gives at most 128 pixels, so
  // the stored bytes bound the pixels they can fill: check before the
  // picture's memory is asked for.
  if (rle && (size - pos) / (1 + bpp) < (count + 127) / 128) {
    // For example, 1000 by 1000 pixels need at least (1000000 + 127) / 128 = 7813 packets, so at
    // 32 bits at least 7813 * 5 = 39065 bytes.
    error = "TGA run data too short for the picture's size";
    return false;
  }
  size_t stride = 0;
  uint8_t* first = target(w, h, stride);
  if (!first || stride < (size_t)w * 4) {
    error = "no memory for the picture";
    return false;
  }
  // Bit 0x20 clear means the first stored row is the bottom one; bit 0x10 set means each row is
  // stored right to left.
  bool topDown = (descriptor & 0x20) != 0;
  bool rightToLeft = (descriptor & 0x10) != 0;
  // Pixels come in file order: row by row, each row from its first pixel.
  uint8_t* rowStart = nullptr;
  size_t fx = 0, fy = 0;
  // Maps file row fy to a picture row: with h = 4 and bottom-up order, fy 0 lands on row 3.
  auto startRow = [&] {
    size_t y = topDown ? fy : h - 1 - fy;
    rowStart = first + y * stride;
  };
  startRow();
  // Writes the next pixel in file order and advances fx and fy; TGA stores blue first, so bytes 0
  // and 2 swap. After the last pixel fy equals h and rowStart stays where it is.
  auto put = [&](const uint8_t* px) {
    size_t x = rightToLeft ? w - 1 - fx : fx;
    uint8_t* d = rowStart + x * 4;
    if (grey) {
      d[0] = d[1] = d[2] = px[0];
      d[3] = 0xFF;
    } else {
      d[0] = px[2];
      d[1] = px[1];
      d[2] = px[0];
      d[3] = bpp == 4 ? px[3] : 0xFF;
    }
    if (++fx == w) {
      fx = 0;
      if (++fy < h) startRow();
    }
  };
  if (!rle) {
    for (size_t i = 0; i < count; ++i) put(data + pos + i * bpp);
  } else {
    size_t i = 0;
    while (i < count) {
      if (pos >= size) {
        error = "TGA run data cut short";
        return false;
      }
      uint8_t head = data[pos++];
      // The low 7 bits plus one give 1 to 128 pixels: head 0x85 repeats one pixel 6 times, while
      // head 0x05 is followed by 6 stored pixels.
      size_t run = (size_t)(head & 0x7F) + 1;
      // A run longer than the pixels still missing is refused, so put never moves past the last
      // row.
      if (run > count - i) {
        error = "TGA run past the picture";
        return false;
      }
      if (head & 0x80) {
        if (size - pos < bpp) {
          error = "TGA run data cut short";
          return false;
        }
        for (size_t k = 0; k < run; ++k) put(data + pos);
        pos += bpp;
      } else {
        if ((size - pos) / bpp < run) {
          error = "TGA run data cut short";
          return false;
        }
        for (size_t k = 0; k < run; ++k) put(data + pos + k * bpp);
        pos += run * bpp;
      }
      i += run;
    }
  }
  return true;
}

// Decodes into a picture of its own, replacing `out` only on success.
template <typename Decoder>
bool DecodeToImage(Decoder decode, const uint8_t* data, size_t size, Image& out, std::string& error) {
  Image image;
  // Sizes rgba to exactly w * h * 4 bytes and packs the rows tightly, so a stride of w * 4 always
  // passes the decoders' width check.
  PixelTarget target = [&image](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
    image.width = w;
    image.height = h;
    image.rgba.resize((size_t)w * h * 4);
    stride = (size_t)w * 4;
    return image.rgba.data();
  };
  if (!decode(data, size, target, error)) return false;
  out = std::move(image);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
  return DecodeToImage(DecodePngTo, data, size, out, error);
}

bool DecodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
  return DecodeToImage(DecodeJpegTo, data, size, out, error);
}

bool DecodeTga(const uint8_t* data, size_t size, Image& out, std::string& error) {
  return DecodeToImage(DecodeTgaTo, data, size, out, error);
}

// TGA has no signature, so it is the fallback: the 8-byte PNG signature is tried first, then FF D8
// FF for JPEG.
bool DecodeImageTo(const uint8_t* data, size_t size, const PixelTarget& target, std::string& error) {
  if (!data || size == 0) {
    error = "empty picture";
    return false;
  }
  if (size >= 8 && png_sig_cmp(const_cast<png_bytep>(data), 0, 8) == 0)
    return DecodePngTo(data, size, target, error);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return DecodeJpegTo(data, size, target, error);
  return DecodeTgaTo(data, size, target, error);
}

bool DecodeImage(const uint8_t* data, size_t size, Image& out, std::string& error) {
  return DecodeToImage(DecodeImageTo, data, size, out, error);
}

// Writes rgba as height rows of width * 4 bytes, tightly packed, to an 8-bit RGBA PNG without
// interlacing.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // With no error function given, libpng's default error handling jumps back here, where the
  // structures and the file are released.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba + (size_t)y * width * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace kit
