// LZSS encoder: see lzss_encoder.h.
#include "files/lzss_encoder.h"

#include <algorithm>
#include <cstring>

namespace files {
namespace {

constexpr size_t kWindow = 4096;      // ring size: the farthest reference
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
constexpr uint32_t kRingStart = 0xFF0;
constexpr int kMaxHashBits = 15;
constexpr int kMaxChain = 96;         // candidates tried per position

// Works on the input preceded by kWindow zero bytes: the ring's never-written
// slots read as zero, so a run of zeros near the start can refer to them.
class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size) : text_(kWindow + size, 0), prev_(kWindow, -1) {
    // A smaller hash table for small inputs keeps their set-up cheap.
    while (hashBits_ < kMaxHashBits && (size_t(1) << hashBits_) < size) ++hashBits_;
    head_.assign(size_t(1) << hashBits_, -1);
    if (size) std::memcpy(text_.data() + kWindow, data, size);
  }

  std::vector<uint8_t> Run(size_t size) {
    out_.reserve(8 + size + size / 8 + 16);
    const uint8_t header[8] = {'L', 'Z', 'S', 'S', uint8_t(size), uint8_t(size >> 8),
                               uint8_t(size >> 16), uint8_t(size >> 24)};
    out_.insert(out_.end(), header, header + 8);

    // The zero slots just before the first byte are enough to start any
    // run of zeros.
    for (size_t p = kWindow - kMaxMatch; p < kWindow; ++p) Insert(p);

    size_t pos = kWindow;
    const size_t end = text_.size();
    size_t matchLen = 0, matchPos = 0;
    bool haveMatch = false;  // the match at pos is already known (lazy step)
    while (pos < end) {
      if (!haveMatch) FindMatch(pos, &matchLen, &matchPos);
      haveMatch = false;
      if (matchLen >= kMinMatch && matchLen < kMaxMatch && pos + 1 < end) {
        // Lazy step: a longer match one byte on is worth a literal here.
        Insert(pos);
        size_t nextLen = 0, nextPos = 0;
        FindMatch(pos + 1, &nextLen, &nextPos);
        if (nextLen > matchLen) {
          EmitLiteral(text_[pos]);
          ++pos;
          matchLen = nextLen;
          matchPos = nextPos;
          haveMatch = true;
          continue;
        }
        EmitReference(matchPos, matchLen);
        for (size_t k = 1; k < matchLen; ++k) Insert(pos + k);
        pos += matchLen;
        continue;
      }
      if (matchLen >= kMinMatch) {
        EmitReference(matchPos, matchLen);
        for (size_t k = 0; k < matchLen; ++k) Insert(pos + k);
        pos += matchLen;
      } else {
        EmitLiteral(text_[pos]);
        Insert(pos);
        ++pos;
      }
    }
    return std::move(out_);
  }

 private:
  uint32_t Hash(size_t p) const {
    uint32_t v = uint32_t(text_[p]) << 16 | uint32_t(text_[p + 1]) << 8 | text_[p + 2];
    return (v * 2654435761u) >> (32 - hashBits_);
  }

  void Insert(size_t p) {
    if (p + kMinMatch > text_.size()) return;
    uint32_t h = Hash(p);
    // prev_ is a ring over the window: a slot is reused only once its old
    // position is too far back to be referred to.
    prev_[p & (kWindow - 1)] = head_[h];
    head_[h] = int32_t(p);
  }

  void FindMatch(size_t pos, size_t* bestLen, size_t* bestPos) const {
    *bestLen = 0;
    *bestPos = 0;
    size_t limit = std::min(kMaxMatch, text_.size() - pos);
    if (limit < kMinMatch) return;
    const uint8_t* target = text_.data() + pos;
    int chain = kMaxChain;
    for (int32_t cand = head_[Hash(pos)]; cand >= 0 && chain-- > 0;
         cand = prev_[size_t(cand) & (kWindow - 1)]) {
      size_t c = size_t(cand);
      if (pos - c > kWindow) break;
      const uint8_t* source = text_.data() + c;
      if (source[*bestLen] != target[*bestLen]) continue;  // cannot beat the best
      // The copy may run into the bytes it produces: text_ already holds them.
      size_t len = 0;
      while (len < limit && source[len] == target[len]) ++len;
      if (len > *bestLen) {
        *bestLen = len;
        *bestPos = c;
        if (len == limit) break;
      }
    }
  }

  void StartItem() {
    if (flagBit_ == 8) {
      flagIndex_ = out_.size();
      out_.push_back(0);
      flagBit_ = 0;
    }
  }

  void EmitLiteral(uint8_t byte) {
    StartItem();
    out_[flagIndex_] |= uint8_t(1u << flagBit_++);
    out_.push_back(byte);
  }

  // source is an index into text_; the ring position of text_ index t is
  // (0xFF0 + t - kWindow) mod 4096.
  void EmitReference(size_t source, size_t length) {
    StartItem();
    ++flagBit_;
    uint32_t p = uint32_t(kRingStart + source - kWindow) & 0xFFF;
    out_.push_back(uint8_t(p & 0xFF));
    out_.push_back(uint8_t(((p >> 4) & 0xF0) | (length - kMinMatch)));
  }

  std::vector<uint8_t> text_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  int hashBits_ = 10;
  std::vector<uint8_t> out_;
  size_t flagIndex_ = 0;
  int flagBit_ = 8;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxEncodedSize || data == nullptr) return {};
  return Encoder(data, size).Run(size);
}

}  // namespace files
