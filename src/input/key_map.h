// "KeyMap.ini": the bindings of KeyMap, stored in the save folder.
//
// [CONTROLLER]
// PAD=<pad index, signed>
// KEYBOARD=<keyboard-only flag> (written only while it is set)
// PAD_1..PAD_5=<pad buttons of decide, cancel, status, enemy range, next unit>
// PAD_6=<help>  PAD_7=<minimap>
// KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_1..KEY_5, KEY_6=<help>, KEY_7=<minimap>
// Lines end in CR LF. Only the low 8 bits of each value are kept (300 -> 44).
#pragma once

#include <cstdint>
#include <string>

#include "input/input.h"

// The bindings of a fresh installation.
KeyMapRecord DefaultKeyMap();

// Save folder + "KeyMap.ini".
std::string KeyMapFilePath();

// Fills every field of KeyMap from the file or the defaults, then makes the
// game keyboard-only when the chosen pad is not connected (or negative).
void LoadKeyMap();
// Writes KeyMap to the file; when the file cannot be opened nothing happens.
void SaveKeyMap();

// The same on a given file (LoadKeyMap / SaveKeyMap use KeyMapFilePath()).
void LoadKeyMapFrom(const std::string& path);
bool SaveKeyMapTo(const std::string& path);

// Pads 0, 1 and 2 tried in order up to the first that is missing: 0 to 3.
int CountConnectedPads();

// True only while KeyMap.keyboardMode is set and one of its keys is the code.
bool IsKeyboardKeyAssigned(uint32_t dikCode);
