// The data tools give the same bytes from the same sources: running them again
// into a scratch folder reproduces the files of the built data tree exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file as raw bytes; a file that cannot be opened yields an empty vector, so it
// compares equal only to another empty file.
std::vector<char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DataTools, RebuildTheSameBytesFromTheSameSources) {
  const fs::path tree = fs::path(Q_BINARY_DIR) / "data-tree";
  const fs::path tools = fs::path(Q_BINARY_DIR) / "tools";
  const fs::path src = fs::path(Q_SOURCE_DIR) / "data-src";
  if (!fs::exists(tree / "stage/0_0.kvb") || !fs::exists(tools / "picgen")) GTEST_SKIP() << "data set not built";
  const fs::path out = harness::MakeTempFolder("data-again");
  // Every path is wrapped in single quotes so the shell passes a path containing spaces as one
  // argument.
  const std::string q = "'";
  const std::vector<std::string> runs = {
      q + (tools / "picgen").string() + q + " " + q + (src / "pictures").string() + q + " " + q + out.string() + q +
          " " + q + (out / "icon.png").string() + q,
      q + (tools / "stagegen").string() + q + " " + q + (src / "stage/0_0.txt").string() + q + " " + q + out.string() + q,
      q + (tools / "fontgen").string() + q + " " + q + out.string() + q + " font_black20 20 '#1E1E1E' '#F0F0F0' " + q +
          (src / "fonts/kanji.txt").string() + q,
      q + (tools / "soundgen").string() + q + " effects " + q + (src / "sounds/effects.txt").string() + q + " " + q +
          out.string() + q,
      q + (tools / "soundgen").string() + q + " track " + q + (src / "sounds/tracks.txt").string() + q + " 1 " + q +
          out.string() + q,
  };
  // std::system returns the shell's exit status, so any tool that exits nonzero stops the test at
  // that command before anything is compared.
  for (const std::string& cmd : runs) ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    // Only regular files are compared, and icon.png, which picgen is given as a separate output
    // path, is left out of the comparison.
    if (!entry.is_regular_file() || entry.path().filename() == "icon.png") continue;
    const fs::path rel = fs::relative(entry.path(), out);
    // Every file the tools wrote must exist at the same relative path in the built tree; extra
    // files in the built tree are not checked.
    ASSERT_TRUE(fs::exists(tree / rel)) << rel;
    EXPECT_TRUE(Bytes(entry.path()) == Bytes(tree / rel)) << rel << " differs from the built one";
    ++compared;
  }
  // A run that writes too few files fails here even when every file it did write matches.
  EXPECT_GT(compared, 90u);
  fs::remove_all(out);
}

}  // namespace
