// Decoding the pictures of textures about to be made on every core, while the
// program goes on with other work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Starts reading and decoding the named pictures, in this order, on worker
// threads (one per core unless set otherwise). A later
// LunaTexture::CreateFromFile of one of these paths with the same colour key
// takes the decoded picture instead of reading it, and reports a picture
// that cannot be used at that point and in the same words as a read there
// would. At most `window` pictures (0: one per worker) are held decoded and
// not yet taken. Pictures are expected to be asked for in this order: one
// passed over is dropped and, if asked for later, read as usual.
void DecodePicturesAhead(const std::vector<std::string>& paths, uint32_t colorKey = 0,
                         size_t window = 0);
// Waits for the workers and frees whatever was decoded and never asked for.
void StopDecodingAhead();
// While paused no worker runs: Pause waits for the pictures under way and
// holds the workers off until Resume. Some platform calls fork the process
// (a message box under X; opening the display or the sound server, which may
// start a D-Bus or sound daemon), and a child forked while a worker is inside
// an allocator that is not fork-safe can hang before it reaches exec.
void PauseDecodingAhead();
void ResumeDecodingAhead();
// Holds the workers off for as long as it lives.
class DecodingHeldOff {
 public:
  DecodingHeldOff() { PauseDecodingAhead(); }
  ~DecodingHeldOff() { ResumeDecodingAhead(); }
  DecodingHeldOff(const DecodingHeldOff&) = delete;
  DecodingHeldOff& operator=(const DecodingHeldOff&) = delete;
};
// Worker threads for later calls of DecodePicturesAhead: -1 (the default) one
// per core, 0 none (every picture is read where it is asked for).
void SetDecodeAheadThreads(int threads);
// The most pictures held ahead (being decoded, or decoded and not taken) at
// any moment since the last start.
size_t MostPicturesHeldAhead();

}  // namespace kit
