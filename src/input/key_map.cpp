#include "input/key_map.h"

#include <cstdio>
#include <string>

#include "assets/save_folder.h"
#include "kit/win32.h"
#include "save/save_file.h"

namespace {

constexpr const char* kSection = "CONTROLLER";

// The file's key for each pad-bound action (actions 4 to 10) and each key.
// The file numbers the last two actions the other way round: "_6" is help
// (action 10) and "_7" is the minimap (action 9).
struct Binding {
  const char* name;
  int action;
  uint8_t fallback;
};

// In the order they are read and written.
constexpr Binding kPadBindings[] = {
    {"PAD_1", ACTION_DECIDE, 0},     {"PAD_2", ACTION_CANCEL, 1},
    {"PAD_3", ACTION_STATUS, 2},     {"PAD_4", ACTION_ENEMY_RANGE, 3},
    {"PAD_5", ACTION_NEXT_UNIT, 6},  {"PAD_6", ACTION_HELP, 7},
    {"PAD_7", ACTION_MINIMAP, 8},
};

constexpr Binding kKeyBindings[] = {
    {"KEY_UP", ACTION_UP, 200},       {"KEY_DOWN", ACTION_DOWN, 208},
    {"KEY_RIGHT", ACTION_RIGHT, 205}, {"KEY_LEFT", ACTION_LEFT, 203},
    {"KEY_1", ACTION_DECIDE, 44},     {"KEY_2", ACTION_CANCEL, 45},
    {"KEY_3", ACTION_STATUS, 46},     {"KEY_4", ACTION_ENEMY_RANGE, 47},
    {"KEY_5", ACTION_NEXT_UNIT, 30},  {"KEY_6", ACTION_HELP, 31},
    {"KEY_7", ACTION_MINIMAP, 57},
};

// Only the low 8 bits of a value are kept.
uint8_t ReadByte(const std::string& path, const char* key, int fallback) {
  return static_cast<uint8_t>(GetPrivateProfileIntA(kSection, key, fallback, path.c_str()) & 0xFF);
}

}  // namespace

KeyMapRecord DefaultKeyMap() {
  KeyMapRecord map = {};
  map.padIndex = 0;
  map.keyboardMode = 0;
  for (const Binding& b : kPadBindings) map.padButtons[b.action] = b.fallback;
  for (const Binding& b : kKeyBindings) map.keys[b.action] = b.fallback;
  return map;
}

std::string KeyMapFilePath() { return SaveFolderPath() + "KeyMap.ini"; }

int CountConnectedPads() {
  int count = 0;
  LunaJoyState state;
  while (count < 3 && LunaInput::GetJoystickData(static_cast<uint32_t>(count), &state)) ++count;
  return count;
}

static_assert(kMaxProfileFileBytes == kSaveFileMaxBytes, "the key map is read like any save");

void LoadKeyMapFrom(const std::string& path) {
  // A key map that is there but cannot be read gives the defaults like a
  // missing one, and is kept: SaveKeyMap will not write over it.
  CheckSaveFileReadable(path);
  KeyMap.padIndex = static_cast<int8_t>(ReadByte(path, "PAD", 0));
  KeyMap.keyboardMode = ReadByte(path, "KEYBOARD", 0);
  // The chosen pad must be connected; a negative number (only possible in a
  // hand-edited file) is treated the same way. The stored number is kept so
  // the file reads back as it was written.
  const int pads = CountConnectedPads();
  if (KeyMap.padIndex < 0 || KeyMap.padIndex >= pads) KeyMap.keyboardMode = 1;
  for (const Binding& b : kPadBindings) KeyMap.padButtons[b.action] = ReadByte(path, b.name, b.fallback);
  for (const Binding& b : kKeyBindings) KeyMap.keys[b.action] = ReadByte(path, b.name, b.fallback);
}

void LoadKeyMap() { LoadKeyMapFrom(KeyMapFilePath()); }

bool SaveKeyMapTo(const std::string& path) {
  // The file holds only ASCII, so no locale is involved; line ends are
  // written as CR LF. It goes through the save writer, so a crash or a full
  // disk halfway leaves the previous file whole.
  std::string text = "[CONTROLLER]\r\n";
  auto line = [&text](const char* key, int value) {
    text += key;
    text += '=';
    text += std::to_string(value);
    text += "\r\n";
  };
  line("PAD", KeyMap.padIndex);
  // A keyboard-only choice is kept, so it survives a restart with a pad
  // connected; without the line the reader's default (pad and keyboard) holds.
  if (KeyMap.keyboardMode != 0) line("KEYBOARD", KeyMap.keyboardMode);
  for (const Binding& b : kPadBindings) line(b.name, KeyMap.padButtons[b.action]);
  for (const Binding& b : kKeyBindings) line(b.name, KeyMap.keys[b.action]);
  return WriteSaveFileAtomically(path, text);
}

void SaveKeyMap() { SaveKeyMapTo(KeyMapFilePath()); }

bool IsKeyboardKeyAssigned(uint32_t dikCode) {
  if (KeyMap.keyboardMode == 0) return false;
  for (uint8_t key : KeyMap.keys) {
    if (key == dikCode) return true;
  }
  return false;
}
