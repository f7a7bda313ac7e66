/*
 * Loads LFD bitmap fonts from the pack files and turns them into sprite batches that queue
 * fixed-pitch text. ParseLfdHead checks a file image's size, sheet count and sheet names before
 * CFontSheet copies any table, so a refused file leaves the previous font as it was. CFontSheet
 * holds the index table, the glyph records and one texture per sheet. CFontSprite2D adds one
 * sprite per sheet with that texture attached. Objects are reference counted and delete themselves
 * when the count reaches zero, and LunaFontSprite wraps each call in a null check.
 */
#include "text/font_sprite.h"

#include <cstring>
#include <string>

#include "files/pack_file_system.h"
#include "kit/recorder.h"

namespace {

// Reads byte by byte, so the result is little-endian whatever the host's byte order and needs no
// alignment.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// These are the same lead-byte ranges LayoutFixedPitch uses to pair a byte with the one after it.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE); }

// A sheet name becomes a lookup name, so it must stay inside the data
// folders: no leading separator, no drive colon, no ".." component. Both '/'
// and '\' separate folders; a '\' that is the second byte of a double-byte
// character does not.
bool IsSafeSheetName(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  size_t componentStart = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    // The loop runs one past the end with b = 0, so the last component is checked like the others:
    // in "a/../b" the component between index 2 and 4 is "..", and the name is refused.
    const uint8_t b = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
    if (b == ':') return false;
    if (b == 0 || b == '/' || b == '\\') {
      if (name.compare(componentStart, i - componentStart, "..") == 0 && i - componentStart == 2) {
        return false;
      }
      componentStart = i + 1;
    } else if (IsLeadByte(b) && i + 1 < name.size()) {
      ++i;
    }
  }
  return true;
}

// The header and the sheet names of an LFD file image, checked: the file
// must hold every glyph record it counts and only safe sheet names.
bool ParseLfdHead(const uint8_t* data, size_t size, LfdHeader& header,
                  std::string (&sheetNames)[kLfdMaxSheets]) {
  // The shortest file accepted is the 12-byte header plus the 12844-entry index table (25700
  // bytes), with no names and no glyphs.
  if (data == nullptr || size < kLfdNamesOffset) return false;
  // Four bytes are compared, so the NUL after "LFD" must be present too.
  if (std::memcmp(data, "LFD", 4) != 0) return false;
  std::memcpy(header.magic, data, 4);
  header.fontSize = data[4];
  header.sheetCount = data[5];
  header.sheetWidth = ReadU16(data + 6);
  header.sheetHeight = ReadU16(data + 8);
  header.glyphCount = ReadU16(data + 10);
  if (header.sheetCount > kLfdMaxSheets) return false;
  // The sizes are computed in size_t. With S = 2 and G = 100, the names end at 25700 + 64 = 25764,
  // and the glyph records need 25764 + 1200 = 26964 bytes.
  const size_t glyphsOffset = kLfdNamesOffset + size_t{kLfdSheetNameSize} * header.sheetCount;
  const size_t needed = glyphsOffset + size_t{kLfdGlyphSize} * header.glyphCount;
  if (size < needed) return false;
  for (uint32_t i = 0; i < header.sheetCount; ++i) {
    const char* raw = reinterpret_cast<const char*>(data + kLfdNamesOffset + i * kLfdSheetNameSize);
    // strnlen stops at 32, so a name that fills its whole slot without a NUL is still read within
    // bounds.
    sheetNames[i].assign(raw, strnlen(raw, kLfdSheetNameSize));
    if (!IsSafeSheetName(sheetNames[i])) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// CFontSheet

CFontSheet::CFontSheet() = default;

CFontSheet::~CFontSheet() { ReleaseSheets(); }

void CFontSheet::ReleaseSheets() {
  // Every slot is cleared, not only those below sheetCount_, so a reload with fewer sheets keeps
  // no stale texture.
  for (LTEXTURE& t : textures_) {
    if (t != nullptr) LunaTexture::Release(t);
    t = nullptr;
  }
}

uint32_t CFontSheet::Release() {
  // refCount_ starts at 1, so one Release after construction deletes the object; nothing may use
  // it after a call that returns 0.
  const uint32_t left = --refCount_;
  if (left == 0) delete this;
  return left;
}

LTEXTURE CFontSheet::GetSheetTexture(int32_t sheet) const {
  if (sheet < 0 || sheet >= sheetCount_) return nullptr;
  return textures_[sheet];
}

const char* CFontSheet::GetSheetPictureName(int32_t sheet) const {
  // pictureNames_ stays empty until LoadFromMemory succeeds, so before that every sheet reports an
  // empty name.
  if (sheet < 0 || sheet >= sheetCount_ || pictureNames_.size() < kLfdMaxSheets * 260u) return "";
  return &pictureNames_[static_cast<size_t>(sheet) * 260u];
}

bool CFontSheet::LoadFile(const char* name, const char* suffix, uint32_t format) {
  if (name == nullptr) return false;
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  // The buffer is freed here with delete[] whether or not parsing succeeds.
  if (!PackFileSystem::Load(name, &buffer, &size)) return false;
  const bool ok = LoadFromMemory(buffer, size, suffix, format);
  delete[] buffer;
  return ok;
}

std::vector<std::string> CFontSheet::SheetPictureNames(const char* name, const char* suffix) {
  std::vector<std::string> pictures;
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  // Short-circuiting returns an empty list before the file is read when the suffix would load no
  // pictures, which is the same rule LoadFromMemory follows.
  if (name == nullptr || suffix == nullptr || suffix[0] != '.' ||
      !PackFileSystem::Load(name, &buffer, &size)) {
    return pictures;
  }
  LfdHeader header;
  std::string sheetNames[kLfdMaxSheets];
  if (ParseLfdHead(buffer, size, header, sheetNames)) {
    for (uint32_t i = 0; i < header.sheetCount; ++i) pictures.push_back(sheetNames[i] + suffix);
  }
  delete[] buffer;
  return pictures;
}

bool CFontSheet::LoadFromMemory(const uint8_t* data, size_t size, const char* suffix,
                                uint32_t format) {
  // Everything is checked before anything is changed.
  LfdHeader header;
  std::string sheetNames[kLfdMaxSheets];
  if (!ParseLfdHead(data, size, header, sheetNames)) return false;
  const size_t glyphsOffset = kLfdNamesOffset + size_t{kLfdSheetNameSize} * header.sheetCount;
  // Built locally and swapped in below. Slot i starts at i * 260 and holds at most 259 characters
  // followed by a NUL.
  std::vector<char> pictureNames(size_t{kLfdMaxSheets} * 260u, '\0');

  // Sheet textures: a suffix starting with '.' is appended to each sheet
  // name; without a suffix no pictures are loaded. (A suffix naming a picture
  // archive is not supported: those sheets get no texture.)
  ReleaseSheets();
  const bool loadPictures = suffix != nullptr && suffix[0] == '.';
  for (uint32_t i = 0; i < header.sheetCount; ++i) {
    // Without a picture suffix, every texture stays null and every name stays empty, so
    // GetSheetTexture returns null for each sheet.
    if (!loadPictures) continue;
    const std::string picture = sheetNames[i] + suffix;
    std::strncpy(&pictureNames[i * 260u], picture.c_str(), 259);
    // A picture that fails to load leaves this slot null; the font still loads, and that sheet has
    // no texture.
    textures_[i] = LunaTexture::CreateFromFile(picture.c_str(), format, 0);
  }
  pictureNames_.swap(pictureNames);

  fontSize_ = header.fontSize;
  glyphCount_ = header.glyphCount;
  sheetCount_ = header.sheetCount;
  sheetWidth_ = header.sheetWidth;
  sheetHeight_ = header.sheetHeight;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // On a little-endian host the file's table already matches the in-memory layout, so its 25688
  // bytes are copied in one block; otherwise each entry goes through ReadU16.
  std::memcpy(indexTable_, data + kLfdIndexOffset, sizeof indexTable_);
#else
  for (uint32_t i = 0; i < kLfdIndexCount; ++i) indexTable_[i] = ReadU16(data + kLfdIndexOffset + i * 2);
#endif

  // assign discards any glyphs from an earlier load. Glyph i's record sits at glyphsOffset + 12 *
  // i, which ParseLfdHead has shown lies inside the file.
  glyphs_.assign(header.glyphCount, LfdGlyph{});
  glyphUsable_.assign(header.glyphCount, 0);
  for (uint32_t i = 0; i < header.glyphCount; ++i) {
    const uint8_t* r = data + glyphsOffset + i * kLfdGlyphSize;
    LfdGlyph& g = glyphs_[i];
    g.sheet = r[0];
    g.xOffset = r[1];
    g.advance = r[2];
    g.extra = r[3];
    g.left = ReadU16(r + 4);
    g.top = ReadU16(r + 6);
    g.right = ReadU16(r + 8);
    g.bottom = ReadU16(r + 10);
    // A glyph on a sheet the font does not have, or with a turned-over
    // rectangle, is treated as missing.
    glyphUsable_[i] = g.sheet < header.sheetCount && g.right >= g.left && g.bottom >= g.top;
  }
  return true;
}

// ---------------------------------------------------------------------------
// CFontSprite2D

CFontSprite2D::CFontSprite2D() = default;

CFontSprite2D::~CFontSprite2D() {
  // Sprites are released first: this body runs before ~CFontSheet releases the textures attached
  // to them.
  for (LSPRITE& s : sprites_) {
    if (s != nullptr) LunaSprite::Release(s);
    s = nullptr;
  }
}

LSPRITE CFontSprite2D::GetSheetSprite(int32_t sheet) const {
  if (sheet < 0 || sheet >= sheetCount_) return nullptr;
  return sprites_[sheet];
}

bool CFontSprite2D::CreateFromFile(const char* name, const char* suffix, uint32_t vertexCount,
                                   bool sort, uint32_t format) {
  if (!LoadFile(name, suffix, format)) return false;
  // A sprite is made for each sheet even when its texture is null. Any sprite already in the slot
  // is released first, so a second load does not leak it.
  for (int32_t i = 0; i < sheetCount_; ++i) {
    if (sprites_[i] != nullptr) LunaSprite::Release(sprites_[i]);
    sprites_[i] = LunaSprite::Create(vertexCount, 1, sort);
    LunaSprite::AttachTexture(sprites_[i], 0, textures_[i]);
  }
  sort_ = sort;
  return true;
}

void CFontSprite2D::Begin(int32_t spacing) {
  for (int32_t i = 0; i < sheetCount_; ++i) LunaSprite::Begin(sprites_[i]);
  spacing_ = spacing;
}

void CFontSprite2D::End() {
  for (int32_t i = 0; i < sheetCount_; ++i) LunaSprite::End(sprites_[i]);
}

void CFontSprite2D::Render() {
  for (int32_t i = 0; i < sheetCount_; ++i) LunaSprite::Render(sprites_[i]);
}

void CFontSprite2D::DrawTextFixedPitch(const char* text, int32_t x, int32_t y, float z,
                                       uint32_t color) {
  LayoutFixedPitch(text, x, y, [&](const PlacedGlyph& g) {
    // The glyph's sheet picks the batch. It is always below sheetCount_, because a glyph marked
    // unusable never reaches the sink.
    LunaSprite::DrawQuad(sprites_[g.sheet], g.dst, z, g.src, color, 1);
  });
}

// ---------------------------------------------------------------------------
// LunaFontSprite

LFONTSPRITE LunaFontSprite::Create(const char* file, const char* suffix, bool /*unused*/,
                                   uint32_t vertexCount, bool sort, uint32_t format) {
  auto* font = new CFontSprite2D();
  if (!font->CreateFromFile(file, suffix, vertexCount, sort, format)) {
    // refCount_ is still 1, so this deletes the half-built font through the virtual destructor,
    // which also frees any sprites already created.
    font->CFontSheet::Release();
    return nullptr;
  }
  return font;
}

void LunaFontSprite::Release(LFONTSPRITE font) {
  if (font != nullptr) font->CFontSheet::Release();
}

void LunaFontSprite::AddRef(LFONTSPRITE font) {
  if (font != nullptr) font->AddRef();
}

void LunaFontSprite::Begin(LFONTSPRITE font, int32_t spacing) {
  if (font != nullptr) font->Begin(spacing);
}

void LunaFontSprite::End(LFONTSPRITE font) {
  if (font != nullptr) font->End();
}

void LunaFontSprite::Render(LFONTSPRITE font) {
  if (font != nullptr) font->Render();
}

void LunaFontSprite::DrawString(LFONTSPRITE font, const char* text, int32_t x, int32_t y, float z,
                                uint32_t color) {
  // Strings are recorded even for a missing font, so a screen's text can be
  // checked without the font files.
  if (kit::IsRecording()) {
    kit::RecordedCall call;
    call.op = "LunaFontSprite::DrawString";
    call.object = font;
    call.text = text != nullptr ? text : "";
    // Only the pen origin is recorded; the width and height stay 0.
    call.dst = LunaRect{static_cast<float>(x), static_cast<float>(y), 0, 0};
    call.z = z;
    call.color = color;
    kit::RecordCall(call);
  }
  // A null text is passed on; LayoutFixedPitch returns at once for it.
  if (font != nullptr) font->DrawTextFixedPitch(text, x, y, z, color);
}
