// Lines the slot file and the mid-battle file share: how a line of numbers is
// written, scanned and taken into unit fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class CBaseCharacter;

// Builds a save file line by line: decimal numbers separated by one blank,
// each line ended by CR LF.
class SaveTextWriter {
 public:
  void Line(std::initializer_list<int64_t> numbers);
  const std::string& text() const { return text_; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// The twelve numbers of a unit: level, exp, maxHp, hp, STR, MAG, SKL, LUK,
// SPD, DEF, RES, move.
void WriteUnitStatLine(SaveTextWriter& out, const CBaseCharacter& unit);
// Up to twelve numbers scanned from the start of a line by the save files'
// line rule; count says how many were taken.
struct SaveLineNumbers {
  int32_t value[12] = {};
  int32_t count = 0;
  bool Has(int32_t i) const { return i < count; }
  int32_t operator[](int32_t i) const { return value[i]; }
};
SaveLineNumbers ScanSaveLine(const std::string& line, int32_t most);

// One number into a field that only holds the listed values; any other
// number, or none, leaves the field as it was.
void TakeChoice(const SaveLineNumbers& n, int32_t i, std::initializer_list<int32_t> allowed,
                int32_t& field);
// The same for a one-byte flag (0 or 1).
void TakeFlag(const SaveLineNumbers& n, int32_t i, uint8_t& field);

// Reads the twelve numbers back, each held to the range the battle can use
// (a number outside it is brought to the nearest end).
void ReadUnitStatLine(const std::string& line, CBaseCharacter& unit);
// Reads "cellX cellY"; the pair is taken only when both lie on the
// 100 x 100 grid, otherwise the unit keeps its cell.
void ReadUnitCellLine(const std::string& line, CBaseCharacter& unit);
