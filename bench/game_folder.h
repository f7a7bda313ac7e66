// The game folder the benchmarks read the data set from: the one named by
// Q_GAME_FOLDER, or build/game beside the benchmark's own build/bench.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string GameFolder() {
  if (const char* env = std::getenv("Q_GAME_FOLDER")) return env;
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of('/')) + "/../game";
}
