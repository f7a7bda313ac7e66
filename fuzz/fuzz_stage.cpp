// The stage reader on arbitrary bytes: it must refuse or accept, never crash,
// read out of bounds or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/stage/stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStageModel model;
  std::string error;
  TryParseStageBytes(data, size, model, &error);
  return 0;
}
