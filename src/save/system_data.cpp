/*
 * Keeps the one SystemData record and moves its global-save part to and from the global save file.
 * LoadGlobalSave either sets first-run values or hands the open reader to ReadGlobalSave.
 * WriteGlobalSave writes the same line layout that ReadGlobalSave reads, so the two must change
 * together.
 */
#include "save/system_data.h"

#include <string>

#include "save/save_file.h"

SystemDataRecord SystemData;

void InitSystemData() { SystemData = SystemDataRecord{}; }

namespace {
const char kGlobalSaveName[] = "globalsave.dat";
}

void LoadGlobalSave() {
  SaveLineReader reader(SaveFilePath(kGlobalSaveName));
  SystemDataRecord& s = SystemData;
  if (!reader.IsOpen()) {
    // First run: the starting volumes of a fresh install.
    s.seVolume = 60;
    s.bgmVolume = 60;
    s.voiceVolume = 65;
    s.totalPlaySeconds = 0;
    s.spareGlobalValue = 0;
    for (int32_t& v : s.reservedValues) v = 0;
    return;
  }
  ReadGlobalSave(reader, s);
}

void ReadGlobalSave(SaveLineReader& reader, SystemDataRecord& s) {
  // The first line holds music, effects and voice in that order; WriteGlobalSave writes them in
  // the same order, so changing either side alone would swap the volumes.
  int32_t* volumes[3] = {&s.bgmVolume, &s.seVolume, &s.voiceVolume};
  ScanLineInts(reader.NextLine(), volumes, 3);
  ScanLineUInt(reader.NextLine(), s.totalPlaySeconds);
  ScanLineInt(reader.NextLine(), s.spareGlobalValue);
  for (int32_t& v : s.reservedValues) ScanLineInt(reader.NextLine(), v);
}

bool WriteGlobalSave() {
  const SystemDataRecord& s = SystemData;
  std::string text;
  text += std::to_string(s.bgmVolume) + " " + std::to_string(s.seVolume) + " " +
          std::to_string(s.voiceVolume) + "\r\n";
  text += std::to_string(s.totalPlaySeconds) + "\r\n";
  text += std::to_string(s.spareGlobalValue) + "\r\n";
  for (int32_t v : s.reservedValues) text += std::to_string(v) + "\r\n";
  return WriteSaveFileAtomically(SaveFilePath(kGlobalSaveName), text);
}
