#include "save/save_lines.h"

#include <algorithm>
#include <charconv>

#include "battle/field/occupancy_grid.h"
#include "battle/units/base_character.h"
#include "save/save_file.h"

void SaveTextWriter::Line(std::initializer_list<int64_t> numbers) {
  bool first = true;
  for (int64_t v : numbers) {
    if (!first) text_.push_back(' ');
    first = false;
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    text_.append(buffer, result.ptr);
  }
  text_ += "\r\n";
}

SaveLineNumbers ScanSaveLine(const std::string& line, int32_t most) {
  SaveLineNumbers n;
  most = std::clamp(most, 0, 12);
  int32_t* fields[12];
  for (int32_t i = 0; i < most; ++i) fields[i] = &n.value[i];
  n.count = ScanLineInts(line, fields, most);
  return n;
}

void TakeChoice(const SaveLineNumbers& n, int32_t i, std::initializer_list<int32_t> allowed,
                int32_t& field) {
  if (!n.Has(i)) return;
  if (std::find(allowed.begin(), allowed.end(), n[i]) != allowed.end()) field = n[i];
}

void TakeFlag(const SaveLineNumbers& n, int32_t i, uint8_t& field) {
  if (n.Has(i) && (n[i] == 0 || n[i] == 1)) field = static_cast<uint8_t>(n[i]);
}

namespace {

// Ranges of the twelve unit numbers. The movement search and the path hold
// at most 20 steps; the other bounds keep every sum the battle forms (attack,
// hit, experience, damage) far from overflow, and maxHp at least 1 so the HP
// gauges never divide by zero.
struct StatField {
  int32_t CBaseCharacter::*field;
  int32_t low;
  int32_t high;
};
constexpr int32_t kStatMax = 999;
const StatField kStatLine[12] = {
    {&CBaseCharacter::level, 1, 99},      {&CBaseCharacter::exp, 0, 99},
    {&CBaseCharacter::maxHp, 1, kStatMax}, {&CBaseCharacter::hp, 0, kStatMax},
    {&CBaseCharacter::STR, 0, kStatMax},  {&CBaseCharacter::MAG, 0, kStatMax},
    {&CBaseCharacter::SKL, 0, kStatMax},  {&CBaseCharacter::LUK, 0, kStatMax},
    {&CBaseCharacter::SPD, 0, kStatMax},  {&CBaseCharacter::DEF, 0, kStatMax},
    {&CBaseCharacter::RES, 0, kStatMax},  {&CBaseCharacter::move, 0, 20},
};

}  // namespace

void WriteUnitStatLine(SaveTextWriter& out, const CBaseCharacter& u) {
  out.Line({u.level, u.exp, u.maxHp, u.hp, u.STR, u.MAG, u.SKL, u.LUK, u.SPD, u.DEF, u.RES,
            u.move});
}

void ReadUnitStatLine(const std::string& line, CBaseCharacter& unit) {
  const SaveLineNumbers n = ScanSaveLine(line, 12);
  for (int32_t i = 0; i < n.count; ++i) {
    const StatField& f = kStatLine[i];
    unit.*f.field = std::clamp(n[i], f.low, f.high);
  }
  // HP never above its maximum once either was read.
  if (n.count > 2) unit.hp = std::min(unit.hp, unit.maxHp);
}

void ReadUnitCellLine(const std::string& line, CBaseCharacter& unit) {
  const SaveLineNumbers n = ScanSaveLine(line, 2);
  if (n.count == 2 && IsGridCell(n[0], n[1])) {
    unit.cellX = n[0];
    unit.cellY = n[1];
  }
}

