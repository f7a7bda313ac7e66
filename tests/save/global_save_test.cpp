// The global save file: reading it back field by field, the shared line
// rules, and writing it without ever leaving a broken file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/save_folder.h"
#include "save/save_file.h"
#include "save/system_data.h"
#include "support/harness.h"

namespace {

// Each test gets its own temporary folder as XDG_DATA_HOME before the save folders are created and
// the path is taken; TearDown deletes it.
class GlobalSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the created folder.
    char pattern[] = "/tmp/q_global_save_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    CreateSaveFolders();
    path_ = SaveFilePath("globalsave.dat");
    InitSystemData();
  }
  void TearDown() override {
    const std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
  std::string path_;
};

// Entries of the save folder other than the given file: temporary files left behind.
std::vector<std::string> OtherEntries(const std::string& path) {
  // The path is split at its last '/' into folder and file name.
  const std::string folder = path.substr(0, path.find_last_of('/'));
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::vector<std::string> out;
  for (const std::string& entry : harness::ListFolder(folder)) {
    if (entry != name) out.push_back(entry);
  }
  return out;
}

// Every line gets the ending, the last one included; CR LF by default.
std::string Lines(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

struct LoadCase {
  const char* name;
  bool present;
  std::string body;
  int32_t bgm, se, voice;
  uint32_t total;
  int32_t spare;
  std::vector<int32_t> reserved;  // entries 0..9
};

TEST_F(GlobalSaveTest, LoadsFieldsByTheLineRules) {
  const std::vector<int32_t> zeros(10, 0);
  const std::vector<int32_t> ones(10, 7);  // the value every reserved entry held before the load
  const std::string seventy(70, '9');
  const LoadCase cases[] = {
      {"missing file gives the first-run volumes", false, "", 60, 60, 65, 0, 0, zeros},
      {"single line: music, effects, voice in that order", true, "80 20 50\n", 80, 20, 50, 0, 7,
       ones},
      {"a letter stops the scan, later fields keep their values", true, "70 x 40\r\n", 70, 30,
       30, 0, 7, ones},
      {"first line of 70 characters fails every later line", true,
       seventy + "\r\n5\r\n6\r\n" + Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
       30, 30, 30, 0, 7, ones},
      {"reserved values come back", true,
       Lines({"10 20 30", "1234", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), 10, 20,
       30, 1234, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"play time at the cap", true, Lines({"60 60 65", "3599999"}), 60, 60, 65, 3599999, 7,
       ones},
      {"bare LF and CR LF read alike", true, "1 2 3\n4\n5\n", 1, 2, 3, 4, 5, ones},
      {"volumes are used as stored, also out of range", true, "250 -5 100\r\n", 250, -5, 100, 0,
       7, ones},
      {"empty existing file keeps the constructor's volumes", true, "", 30, 30, 30, 0, 7, ones},
      {"a number too large for its field is not taken", true, "99999999999 1 2\r\n4294967295\r\n",
       30, 30, 30, 4294967295u, 7, ones},
      {"63 characters are read whole", true,
       "1 2 3" + std::string(58, ' ') + "\r\n" + "77\r\n", 1, 2, 3, 77, 7, ones},
      {"64 characters fail the rest", true, "1 2 3" + std::string(59, ' ') + "\r\n" + "77\r\n",
       1, 2, 3, 0, 7, ones},
      {"trailing text after the numbers is ignored", true, "5 6 7 junk\r\n8 9\r\n", 5, 6, 7, 8, 7,
       ones},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    InitSystemData();
    for (int32_t& v : SystemData.reservedValues) v = 7;
    SystemData.spareGlobalValue = 7;
    // With the file deleted first, a case without a file never sees what an earlier case wrote.
    unlink(path_.c_str());
    if (c.present) harness::WriteWholeFile(path_, c.body);
    LoadGlobalSave();
    EXPECT_EQ(SystemData.bgmVolume, c.bgm);
    EXPECT_EQ(SystemData.seVolume, c.se);
    EXPECT_EQ(SystemData.voiceVolume, c.voice);
    EXPECT_EQ(SystemData.totalPlaySeconds, c.total);
    EXPECT_EQ(SystemData.spareGlobalValue, c.spare);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SystemData.reservedValues[i], c.reserved[i]) << i;
  }
}

TEST_F(GlobalSaveTest, WritesThirteenCrLfLinesThatReadBackTheSame) {
  SystemData.bgmVolume = 80;
  SystemData.seVolume = 20;
  SystemData.voiceVolume = 50;
  SystemData.totalPlaySeconds = 3599999;
  for (int i = 0; i < 10; ++i) SystemData.reservedValues[i] = i + 1;
  ASSERT_TRUE(WriteGlobalSave());
  EXPECT_EQ(harness::ReadWholeFile(path_),
            "80 20 50\r\n3599999\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  EXPECT_EQ(OtherEntries(path_), std::vector<std::string>{}) << "no temporary file is left";

  InitSystemData();
  LoadGlobalSave();
  EXPECT_EQ(SystemData.bgmVolume, 80);
  EXPECT_EQ(SystemData.totalPlaySeconds, 3599999u);
  EXPECT_EQ(SystemData.reservedValues[9], 10);

  // A first run without changes writes the defaults it read.
  unlink(path_.c_str());
  InitSystemData();
  LoadGlobalSave();
  ASSERT_TRUE(WriteGlobalSave());
  // Thirteen characters cover exactly "60 60 65\r\n" and "0\r\n".
  EXPECT_EQ(harness::ReadWholeFile(path_).substr(0, 13), "60 60 65\r\n0\r\n");
}

TEST_F(GlobalSaveTest, WriterKilledBeforeTheRenameLeavesThePreviousFile) {
  const std::string previous = Lines({"11 22 33", "44", "0", "0", "0", "0", "0", "0", "0", "0",
                                      "0", "0", "0"});
  harness::WriteWholeFile(path_, previous);
  SystemData.bgmVolume = 99;
  // The child writes only the temporary file and leaves with _exit, so the replacement is never
  // done and no test teardown runs in the child.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The new contents are complete on disk, then the process dies.
    WriteSaveTempFile(path_, "99 99 99\r\n");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(harness::ReadWholeFile(path_), previous);
  InitSystemData();
  LoadGlobalSave();
  EXPECT_EQ(SystemData.bgmVolume, 11);
  EXPECT_EQ(SystemData.totalPlaySeconds, 44u);
  // The next write goes through despite the leftover temporary file.
  ASSERT_TRUE(WriteGlobalSave());
  // Fourteen characters cover "11 22 33\r\n" and "44\r\n".
  EXPECT_EQ(harness::ReadWholeFile(path_).substr(0, 14), "11 22 33\r\n44\r\n");
}

TEST_F(GlobalSaveTest, FailedWriteKeepsTheOldFileAndReportsFalse) {
  const std::string previous = "1 2 3\r\n";
  harness::WriteWholeFile(path_, previous);
  // The temporary file cannot be written whole: the disk is full (here, the
  // process may write no more than four bytes to a file).
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // With SIGXFSZ ignored, a write past the four-byte limit fails with an error instead of ending
    // the process; exit code 0 means WriteGlobalSave returned false.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteGlobalSave() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reports false";
  EXPECT_EQ(harness::ReadWholeFile(path_), previous);
  EXPECT_EQ(OtherEntries(path_), std::vector<std::string>{}) << "no temporary file is left";

  // The target itself cannot be replaced (it is a folder): nothing is lost
  // and no temporary file stays behind.
  unlink(path_.c_str());
  // A folder at the target path makes the replacement fail; the message on stderr must name the
  // file.
  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteGlobalSave());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("globalsave.dat"), std::string::npos);
  EXPECT_EQ(OtherEntries(path_), std::vector<std::string>{});
  rmdir(path_.c_str());
}

TEST(SaveLineReader, MissingFileIsNotOpenAndReadsEmpty) {
  SaveLineReader reader("/nonexistent/folder/file.dat");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.NextLine(), "");
}

// The scan accepts leading blanks, tabs and signs and stops at the first token that is not a whole
// number: "8 - 9" takes one, "12abc 3" takes 12, and 2147483648 exceeds int32, so only two fields
// are taken.
TEST(SaveLineScan, TakesNumbersInOrderUntilTheFirstNonNumber) {
  struct Case {
    const char* line;
    int taken;
    int32_t a, b, c;
  } cases[] = {
      {"1 2 3", 3, 1, 2, 3},     {"  -4   +5\t6", 3, -4, 5, 6}, {"7", 1, 7, -1, -1},
      {"", 0, -1, -1, -1},       {"x 1 2", 0, -1, -1, -1},      {"8 - 9", 1, 8, -1, -1},
      {"2147483647 -2147483648 2147483648", 2, 2147483647, INT32_MIN, -1},
      {"12abc 3", 1, 12, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // -1 marks each field the scan leaves untouched.
    int32_t a = -1, b = -1, d = -1;
    int32_t* fields[3] = {&a, &b, &d};
    EXPECT_EQ(ScanLineInts(c.line, fields, 3), c.taken);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(d, c.c);
  }
}

}  // namespace
