// Reading and setting up a stage the size of the default data set's: one
// 20 x 14 map with 280 tiles and 28 objects (4 enemies, 3 start cells,
// 18 walls, 3 traps). Goal: well under 1 ms for read plus set-up. A plain
// copy of the same bytes is the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <msgpack.hpp>
#include <string>
#include <vector>

#include "battle/field/battle_field.h"
#include "battle/items/item.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_setup.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"

namespace {

// Texts are written as raw (the older type set the reader accepts).
void PackText(msgpack::packer<msgpack::sbuffer>& pk, const std::string& s) {
  pk.pack_v4raw(static_cast<uint32_t>(s.size()));
  pk.pack_v4raw_body(s.data(), static_cast<uint32_t>(s.size()));
}

// A float 64 written out by hand: the packer would store 0.0 as the integer
// 0, which a float member refuses.
void PackFloat64Zero(msgpack::sbuffer& buffer) {
  const char bytes[9] = {static_cast<char>(0xcb), 0, 0, 0, 0, 0, 0, 0, 0};
  buffer.write(bytes, sizeof bytes);
}

void PackObject(msgpack::sbuffer& buffer, msgpack::packer<msgpack::sbuffer>& pk, int kind, int x,
                int y, int item1) {
  pk.pack_array(18);
  pk.pack(0).pack(0).pack(0).pack(kind).pack(item1).pack(0).pack(0).pack(0).pack(0);
  for (int i = 0; i < 4; ++i) PackFloat64Zero(buffer);
  pk.pack(0).pack(0).pack(0).pack(x).pack(y);
}

std::vector<uint8_t> MakeStage() {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(5);
  pk.pack_array(1);
  pk.pack_array(13);
  PackText(pk, "map01");
  pk.pack(0).pack(0).pack(14).pack(0);
  pk.pack_array(280);
  for (int i = 0; i < 280; ++i) {
    pk.pack_array(1);
    pk.pack(i % 3 == 0 ? 1 : 0);
  }
  pk.pack(0);
  PackText(pk, "");
  pk.pack_array(28);
  PackObject(buffer, pk, 200, 3, 6, 0);
  PackObject(buffer, pk, 201, 2, 5, 0);
  PackObject(buffer, pk, 206, 2, 7, 0);
  PackObject(buffer, pk, 1, 12, 5, 1);
  PackObject(buffer, pk, 10, 15, 3, 30);
  PackObject(buffer, pk, 13, 14, 10, 5);
  PackObject(buffer, pk, 20, 17, 7, 35);
  for (int i = 0; i < 18; ++i) PackObject(buffer, pk, 100, 6 + i % 9, 2 + (i / 9) * 8, 0);
  PackObject(buffer, pk, 140, 9, 6, 0);
  PackObject(buffer, pk, 140, 10, 8, 0);
  PackObject(buffer, pk, 141, 11, 4, 0);
  pk.pack(0).pack(0).pack(0).pack(20);
  pk.pack(0);
  PackText(pk, "ステージ");
  PackText(pk, "");
  pk.pack(0);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(buffer.data());
  return std::vector<uint8_t>(p, p + buffer.size());
}

void BM_StageRead(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeStage();
  for (auto _ : state) {
    CStageInfo info;
    ParseStageBytes(bytes.data(), bytes.size(), info.model);
    benchmark::DoNotOptimize(info.model.maps.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_StageRead);

void BM_StageReadAndSetUp(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeStage();
  CreatePlayerParty();
  for (auto _ : state) {
    ClearItems(g_ItemStore);
    AddPartyItem(g_ItemStore, 1);
    AddEnemyItem(g_ItemStore, 0);
    CStageInfo info;
    ParseStageBytes(bytes.data(), bytes.size(), info.model);
    benchmark::DoNotOptimize(SetUpStage(info.model));
    FreeStageUnits(g_BattleField);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_StageReadAndSetUp);

// The same with an allocator that keeps freed memory (as a running game's
// heap does): what is left is the work itself, without the first touch of
// each enemy's three search grids (120 KB per enemy).
void BM_StageReadAndSetUp_WarmHeap(benchmark::State& state) {
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  BM_StageReadAndSetUp(state);
}
BENCHMARK(BM_StageReadAndSetUp_WarmHeap);

// What set-up pays per enemy: one unit object with its three 100 x 100
// search grids, made and freed.
void BM_EnemyUnitObject(benchmark::State& state) {
  for (auto _ : state) {
    CEnemyCharacter* enemy = CreateEnemyOfType(1);
    benchmark::DoNotOptimize(enemy);
    delete enemy;
  }
}
BENCHMARK(BM_EnemyUnitObject);

// Reference: copying the file's bytes once.
void BM_CopyStageBytes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeStage();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyStageBytes);

}  // namespace

BENCHMARK_MAIN();
