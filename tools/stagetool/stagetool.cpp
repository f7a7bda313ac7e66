// stagetool: shows what the game makes of a stage file.
//
//   stagetool dump FILE.kvb
//
// Reads the file with the game's own stage reader, sets the stage up as a
// battle start does (after a new game: the fourteen characters and the
// starting items) and prints JSON: every member of the stage records, and
// what set-up placed (enemies, moved players, walls, traps). A file the
// reader refuses exits with status 1 and the reason on standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "battle/field/battle_field.h"
#include "battle/field/obstacle.h"
#include "battle/field/trap.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "kit/outside_file.h"
#include "kit/win32.h"

namespace {

// Appends s as a JSON string. Bytes that are not UTF-8 are written as
// \u00XX so that any file can be shown.
void AppendUtf8String(std::string& out, const std::string& s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (c < 0x80) len = 1;
    else if ((c & 0xe0) == 0xc0 && c >= 0xc2) len = 2;
    else if ((c & 0xf0) == 0xe0) len = 3;
    else if ((c & 0xf8) == 0xf0 && c <= 0xf4) len = 4;
    bool valid = len > 0 && i + len <= s.size();
    for (int k = 1; valid && k < len; ++k) {
      valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
    }
    char buf[8];
    if (!valid) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
      continue;
    }
    if (len == 1) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    } else {
      out.append(s, i, len);
    }
    i += len;
  }
  out += '"';
}

// Game texts are code page 932; JSON wants UTF-8.
std::string Cp932ToUtf8(const std::string& s) {
  if (s.empty()) return s;
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return s;
  std::vector<WCHAR> wide(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), wide.data(), n);
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return s;
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
  return out;
}

std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return result;
}

// A small JSON writer: objects and arrays with commas handled.
class Json {
 public:
  std::string out;
  void Open(char c) {
    Comma();
    out += c;
    first_ = true;
  }
  void Close(char c) {
    out += c;
    first_ = false;
  }
  void Key(const char* k) {
    Comma();
    AppendUtf8String(out, k);
    out += ':';
    first_ = true;
  }
  void Int(const char* k, int64_t v) {
    Key(k);
    Value(std::to_string(v));
  }
  void Float(const char* k, float v) {
    Key(k);
    char buf[32];
    // JSON has no infinities or NaN: those are written as strings.
    if (v != v || v > 3.4e38f || v < -3.4e38f) {
      std::snprintf(buf, sizeof buf, "\"%g\"", static_cast<double>(v));
    } else {
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    }
    Value(buf);
  }
  void Text(const char* k, const std::string& utf8) {
    Key(k);
    Comma();
    AppendUtf8String(out, utf8);
    first_ = false;
  }
  void Raw(int64_t v) { Value(std::to_string(v)); }

 private:
  void Comma() {
    if (!first_) out += ',';
    first_ = false;
  }
  void Value(const std::string& v) {
    Comma();
    out += v;
  }
  bool first_ = true;
};

void DumpObject(Json& j, const CObjectChip& o) {
  j.Open('{');
  j.Int("aiType", o.aiType);
  j.Int("aiParam1", o.aiParam1);
  j.Int("aiParam2", o.aiParam2);
  j.Int("kind", o.kind);
  j.Int("itemId1", o.itemId1);
  j.Int("itemId2", o.itemId2);
  j.Int("value6", o.value6);
  j.Int("value7", o.value7);
  j.Int("value8", o.value8);
  j.Float("float9", o.float9);
  j.Float("float10", o.float10);
  j.Float("float11", o.float11);
  j.Float("float12", o.float12);
  j.Int("aiParam3", o.aiParam3);
  j.Int("aiParam4", o.aiParam4);
  j.Int("aiParam5", o.aiParam5);
  j.Int("x", o.x);
  j.Int("y", o.y);
  j.Close('}');
}

void DumpMap(Json& j, const CMapModel& m) {
  j.Open('{');
  j.Text("text0", m.text0);
  j.Int("value1", m.value1);
  j.Int("imageId", m.imageId);
  j.Int("height", m.height);
  j.Int("selector", m.selector);
  j.Key("tiles");
  j.Open('[');
  for (const CMapChip& t : m.tiles) j.Raw(t.tile);
  j.Close(']');
  j.Int("value6", m.value6);
  j.Text("text7", m.text7);
  j.Key("objects");
  j.Open('[');
  for (const CObjectChip& o : m.objects) DumpObject(j, o);
  j.Close(']');
  j.Int("value9", m.value9);
  j.Int("value10", m.value10);
  j.Int("value11", m.value11);
  j.Int("width", m.width);
  j.Close('}');
}

void DumpEnemy(Json& j, const CEnemyCharacter& e) {
  j.Open('{');
  j.Int("type", e.id);
  j.Text("class", ClassName(typeid(e)));
  j.Text("name", Cp932ToUtf8(e.name));
  j.Text("className", Cp932ToUtf8(e.className));
  j.Int("listIndex", e.listIndex);
  j.Int("aiType", e.aiType);
  j.Int("x", e.cellX);
  j.Int("y", e.cellY);
  j.Int("level", e.level);
  j.Int("hp", e.hp);
  j.Int("maxHp", e.maxHp);
  j.Int("STR", e.STR);
  j.Int("MAG", e.MAG);
  j.Int("LUK", e.LUK);
  j.Int("DEF", e.DEF);
  j.Int("RES", e.RES);
  j.Int("SKL", e.SKL);
  j.Int("SPD", e.SPD);
  j.Int("move", e.move);
  j.Key("items");
  j.Open('[');
  for (int32_t index : e.inventory) {
    if (index == 0) continue;
    const Item* item = EnemyItemAt(g_ItemStore, index);
    j.Raw(item != nullptr ? item->id : -1);
  }
  j.Close(']');
  const Item* equipped = EnemyItemAt(g_ItemStore, e.equipped);
  j.Int("equipped", equipped != nullptr && e.equipped != 0 ? equipped->id : -1);
  j.Close('}');
}

int Dump(const char* path) {
  // Read by the game's rule for outside files: a regular file no larger than
  // any stage file, opened without waiting.
  std::vector<uint8_t> bytes;
  std::string reason;
  const kit::FileStatus status = kit::ReadOutsideFile(path, kMaxStageFileBytes, &bytes, &reason);
  if (status != kit::FileStatus::kOpened) {
    std::fprintf(stderr, "stagetool: cannot %s %s: %s\n",
                 status == kit::FileStatus::kMissing ? "open" : "use", path, reason.c_str());
    return 1;
  }
  CStageInfo info;
  std::string error;
  if (!TryParseStageBytes(bytes.data(), bytes.size(), info.model, &error)) {
    std::fprintf(stderr, "stagetool: %s refused: %s\n", path, error.c_str());
    return 1;
  }

  // The state of a battle start right after a new game.
  CreatePlayerParty();
  InitPartyStats();
  SetupStartingItems();
  const bool placed = SetUpStage(info.model);

  Json j;
  j.Open('{');
  j.Key("stage");
  j.Open('{');
  const CStageModel& s = info.model;
  j.Key("maps");
  j.Open('[');
  for (const CMapModel& m : s.maps) DumpMap(j, m);
  j.Close(']');
  j.Int("value1", s.value1);
  j.Text("text2", s.text2);
  j.Text("text3", s.text3);
  j.Int("value4", s.value4);
  j.Close('}');

  j.Key("setup");
  j.Open('{');
  j.Key("placed");
  j.Raw(placed ? 1 : 0);
  j.Int("maxX", MapBounds.maxX);
  j.Int("maxY", MapBounds.maxY);
  j.Key("enemies");
  j.Open('[');
  for (const CEnemyCharacter* e : g_BattleField.enemies) DumpEnemy(j, *e);
  j.Close(']');
  // The characters a start record of the chosen map names, where they now stand.
  std::vector<int32_t> named;
  if (placed) {
    for (const CMapModel& m : s.maps) {
      if (m.selector != 0) continue;
      for (const CObjectChip& o : m.objects) {
        if (o.kind < 200 || o.x < 0 || o.x > 99 || o.y < 0 || o.y > 99) continue;
        const int32_t id = o.kind - 200;
        if (std::find(named.begin(), named.end(), id) == named.end()) named.push_back(id);
      }
      break;
    }
  }
  j.Key("players");
  j.Open('[');
  for (const CPlayerCharacter* p : g_BattleField.players) {
    if (std::find(named.begin(), named.end(), p->id) == named.end()) continue;
    j.Open('{');
    j.Int("id", p->id);
    j.Text("name", Cp932ToUtf8(p->name));
    j.Int("x", p->cellX);
    j.Int("y", p->cellY);
    j.Int("deployed", p->deployed);
    j.Close('}');
  }
  j.Close(']');
  j.Key("walls");
  j.Open('[');
  for (const CObject_HitBlock* w : g_BattleField.obstacles) {
    j.Open('{');
    j.Int("kind", 100);
    j.Int("id", w->id);
    j.Int("x", w->cellX);
    j.Int("y", w->cellY);
    j.Close('}');
  }
  j.Close(']');
  j.Key("traps");
  j.Open('[');
  for (const CTrapBaseObject* t : g_BattleField.traps) {
    j.Open('{');
    j.Int("kind", t->kind);
    j.Int("id", t->id);
    j.Int("x", t->cellX);
    j.Int("y", t->cellY);
    j.Close('}');
  }
  j.Close(']');
  j.Int("trapCount", g_BattleField.trapCount);
  j.Close('}');
  j.Close('}');
  std::printf("%s\n", j.out.c_str());
  FreeStageUnits(g_BattleField);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  std::fprintf(stderr, "usage: stagetool dump FILE.kvb\n");
  return 2;
}
