// One lookup in a 1,000-entry pack: the directory search alone (CRC-32 of a
// normalised name and the search), and a pack slot's existence check (name
// normalisation, module lock and search).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/pack_file_system.h"
#include "files/pack_writer.h"

namespace {

// Builds 1,000 distinct names that differ only in a three-digit field; for example, i = 7 gives
// "img/battle/unit_007_face.png". Both benchmarks use this same list.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "img/battle/unit_%03d_face.png", i);
    names.push_back(name);
  }
  return names;
}

void BM_PackDirectoryFind(benchmark::State& state) {
  std::vector<std::string> names = Names();
  std::vector<PackEntry> directory;
  std::vector<std::string> normalized;
  for (const std::string& n : names) {
    // The buffer gets the name's length up front because NormalizePackName writes through a raw
    // pointer into it.
    std::string upper(n.size(), '\0');
    NormalizePackName(&upper[0], n.c_str());
    PackEntry e{};
    e.hash = PackCrc32(upper.data(), upper.size());
    directory.push_back(e);
    normalized.push_back(upper);
  }
  // Entries carry only their hash and are sorted by it before any search.
  std::sort(directory.begin(), directory.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.hash < b.hash; });
  size_t i = 0;
  for (auto _ : state) {
    uint32_t offset = 0;
    bool found = PackDirectory::Find(directory.data(), uint32_t(directory.size()),
                                     normalized[i].c_str(), &offset, nullptr, nullptr);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(offset);
    // Stepping by 37 modulo 1000 visits every name before repeating, since 37 and 1000 share no
    // factor: 0, 37, 74, and so on, with 999 followed by 36.
    i = (i + 37) % normalized.size();
  }
}
BENCHMARK(BM_PackDirectoryFind);

void BM_LoadFromPackExists(benchmark::State& state) {
  std::vector<std::string> names = Names();
  std::vector<files::PackSource> sources;
  // Every source has the same four-byte body, and only the name's existence is asked for.
  for (const std::string& n : names) sources.push_back({n, {1, 2, 3, 4}, true});
  std::vector<uint8_t> pack;
  std::string error;
  files::BuildPack(sources, &pack, &error);
  // The built pack goes to a temporary file because RegisterPack takes a path. The file is removed
  // after timing.
  std::filesystem::path path = std::filesystem::temp_directory_path() / "q_bench_pack_lookup.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(pack.data(), 1, pack.size(), f);
  std::fclose(f);
  PackFileSystem::Initialize();
  PackFileSystem::RegisterPack(0, "", path.c_str());
  size_t i = 0;
  for (auto _ : state) {
    // With null output pointers, the call only reports whether the name is in the pack registered
    // as slot 0.
    bool found = PackFileSystem::LoadFromPack(names[i].c_str(), 0, nullptr, nullptr);
    benchmark::DoNotOptimize(found);
    i = (i + 37) % names.size();
  }
  PackFileSystem::Finalize();
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFromPackExists);

}  // namespace

BENCHMARK_MAIN();
