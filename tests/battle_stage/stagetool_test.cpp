// The stage dump tool on the stage fixtures: good files are shown with what
// set-up placed, refused files exit non-zero with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// The result of one run of the tool: its exit code and everything it printed on both output
// streams.
struct ToolRun {
  // Stays -1 when the process cannot be started or does not exit normally, so it never equals an
  // expected 0, 1 or 2.
  int status = -1;
  std::string out;
};

ToolRun RunTool(const std::string& args) {
  ToolRun run;
  // 2>&1 sends standard error into the same pipe, so the refusal reasons the cases look for are
  // read along with the normal output.
  const std::string cmd = std::string(Q_BINARY_DIR) + "/tools/stagetool " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code; WEXITSTATUS is read only after WIFEXITED
  // confirms the tool exited on its own.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(StageTool, DumpsFixtures) {
  struct stat st;
  const std::string tool = std::string(Q_BINARY_DIR) + "/tools/stagetool";
  // A build without the tool skips this test instead of failing it.
  if (stat(tool.c_str(), &st) != 0) GTEST_SKIP() << "stagetool is not built";
  const std::string dir = std::string(Q_SOURCE_DIR) + "/tests/fixtures/stage/";
  struct Case {
    const char* file;
    int status;
    const char* expected;  // a piece of the output
  };
  // Each case checks only that its piece appears somewhere in the output, so one file can be
  // listed several times with different pieces.
  const Case cases[] = {
      {"small_valid.kvb", 0, "\"class\":\"CEnemy_Narazumono_Sword\""},
      {"small_valid.kvb", 0, "\"traps\":[{\"kind\":140,\"id\":0,\"x\":6,\"y\":6}]"},
      {"small_valid.kvb", 0, "{\"id\":6,\"name\":\"" "\xE3\x83\x8B\xE3\x83\x8B\xE3\x82\xA3" "\",\"x\":2,\"y\":4,\"deployed\":1}"},
      {"enemy_at_x150.kvb", 0, "\"enemies\":[{\"type\":1"},
      {"no_selector0_map.kvb", 0, "\"placed\":0"},
      {"map_width_101.kvb", 0, "\"placed\":0"},
      {"cut_inside_root.kvb", 1, "insufficient bytes"},
      {"str8_text.kvb", 1, "parse error"},
      {"integer_in_float_member.kvb", 1, "bad cast"},
      {"maps_array_4g.kvb", 1, "insufficient bytes"},
      {"no_such_file.kvb", 1, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = RunTool("dump " + dir + c.file);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
  }
  // The enemy outside the grid is skipped; the one after it is enemy 0.
  const ToolRun skipped = RunTool("dump " + dir + "enemy_at_x150.kvb");
  // The out-of-grid enemy must not appear in the output at all.
  EXPECT_EQ(skipped.out.find("\"x\":150,\"y\":5,\"level\""), std::string::npos);
  // The enemy after it gets listIndex 0, so a skipped enemy does not use up a list index.
  EXPECT_NE(skipped.out.find("\"listIndex\":0,\"aiType\":0,\"x\":10"), std::string::npos);
  // Running with no arguments must exit with 2, which differs from the 1 that refused files give.
  EXPECT_EQ(RunTool("").status, 2);
}

}  // namespace
