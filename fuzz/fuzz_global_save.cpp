// Any bytes as a global save file: read line by line into the system data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "save/save_file.h"
#include "save/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveLineReader reader =
      SaveLineReader::FromText(std::string(reinterpret_cast<const char*>(data), size));
  SystemDataRecord record;
  ReadGlobalSave(reader, record);
  // Whatever was read, the line reader never hands out more than 63 characters.
  SaveLineReader again =
      SaveLineReader::FromText(std::string(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 32; ++i) {
    if (again.NextLine().size() > 63) __builtin_trap();
  }
  return 0;
}
