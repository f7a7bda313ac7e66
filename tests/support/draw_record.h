// Drawing calls recorded as short text lines, so a test can compare what a
// screen queues: "Q<slot> (src)->(dst) z<z> <colour>" per quad and
// "T'<text>' (x,y) z<z> <colour>" per string.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kit/recorder.h"

namespace harness {

// Runs fn under the kit recorder; slotOf names each sprite batch by its
// sprite-slot number (-1 for a batch it does not know).
template <typename Fn>
std::vector<std::string> RecordDrawing(const std::map<const void*, int32_t>& slotOf, Fn fn) {
  kit::StartRecording();
  fn();
  std::vector<std::string> lines;
  for (const kit::RecordedCall& c : kit::StopRecording()) {
    char buf[512];
    if (c.op == "LunaSprite::DrawQuad") {
      const auto slot = slotOf.find(c.object);
      std::snprintf(buf, sizeof buf, "Q%d (%g,%g,%g,%g)->(%g,%g,%g,%g) z%g %08X",
                    slot != slotOf.end() ? slot->second : -1, c.src.x, c.src.y, c.src.w, c.src.h,
                    c.dst.x, c.dst.y, c.dst.w, c.dst.h, c.z, c.color);
    } else if (c.op == "LunaFontSprite::DrawString") {
      std::snprintf(buf, sizeof buf, "T'%s' (%g,%g) z%g %08X", c.text.c_str(), c.dst.x, c.dst.y,
                    c.z, c.color);
    } else {
      continue;
    }
    lines.push_back(buf);
  }
  return lines;
}

}  // namespace harness
