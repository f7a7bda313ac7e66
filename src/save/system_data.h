// The program's own record: volumes, play time, the slot screen's state and
// the summary of the twelve save slots. Filled from the global save file at
// start-up and written back at exit.
#pragma once

#include <cstdint>

constexpr int32_t kSaveSlotCount = 12;
constexpr int32_t kReservedValueCount = 10;

struct SystemDataRecord {
  int32_t seVolume = 30;
  int32_t bgmVolume = 30;
  int32_t voiceVolume = 30;
  int32_t bannerBgmVolume = 0;
  int32_t slotInUse = 0;
  int32_t slotChapter[kSaveSlotCount] = {};
  int32_t slotUsed[kSaveSlotCount] = {};
  int32_t slotPlaySeconds[kSaveSlotCount] = {};
  int32_t playFrameCounter = 0;
  uint32_t totalPlaySeconds = 0;
  int32_t spareGlobalValue = 0;
  int32_t currentSlot = 0;
  float slotTargetX = 74.0f;
  float slotTargetY = 87.0f;
  float slotShownX = 74.0f;
  float slotShownY = 87.0f;
  int32_t reservedValues[kReservedValueCount] = {};
  int32_t slotCursor = 0;
  int32_t slotFrameStyle = 1;
  uint8_t slotChosen = 0;
};

extern SystemDataRecord SystemData;

// Sets the initial values (all three volumes 30 until the global save is read).
void InitSystemData();

// Reads "globalsave.dat" from the save folder; a missing file gives the
// first-run defaults (music 60, effects 60, voice 65).
void LoadGlobalSave();
class SaveLineReader;
// Reads the thirteen lines of an open global save into s; every field whose
// number is missing or unreadable keeps its value.
void ReadGlobalSave(SaveLineReader& reader, SystemDataRecord& s);
// Writes the thirteen lines safely (temporary file, then rename). False when
// the file could not be written; the old file is then left whole.
bool WriteGlobalSave();
