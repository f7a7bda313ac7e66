// A recording of kit calls, so tests can check what code queues and plays
// without looking at pixels. Off unless a test starts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/luna.h"

namespace kit {

struct RecordedCall {
  std::string op;              // "LunaSprite::DrawQuad", "Luna3D::SetBlendMode", ...
  const void* object = nullptr;  // sprite, texture or font the call was about
  LunaRect dst;
  LunaRect src;
  float z = 0;
  uint32_t color = 0;
  int32_t angle = 0;
  std::string text;            // strings drawn (raw bytes) and file names
  int32_t sound = -1;          // sound handle
  std::vector<int64_t> args;   // any other integer arguments
  float value = 0;             // a float argument (volume, ...)
};

void StartRecording();
std::vector<RecordedCall> StopRecording();
bool IsRecording();
// Appends a call when recording is on (for code outside the kit, such as the
// font front end).
void RecordCall(const RecordedCall& call);
// Shorthand for a call carrying only a name, an object and integers.
void RecordCall(const char* op, const void* object, std::vector<int64_t> args = {});

}  // namespace kit
