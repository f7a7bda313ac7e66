// The save folder: where it is, creating it, the box when it cannot be made,
// and the key map written into it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "assets/save_folder.h"
#include "input/key_map.h"

namespace {

bool IsDir(const std::string& path) {
  struct stat st;
  // Returns false both when stat fails, for example because the path does not exist, and when the
  // path is something other than a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a one-byte plain file, so a folder can no longer be made under that name.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Each test gets an empty temporary folder as the current directory and its
// own HOME / XDG_DATA_HOME; everything is put back afterwards.
class SaveFolder : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/save_folder_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    // Working inside the temporary folder makes the relative ./save/ fallback land there and get
    // removed with it.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    oldHome_ = Get("HOME");
    oldXdg_ = Get("XDG_DATA_HOME");
  }
  void TearDown() override {
    Set("HOME", oldHome_);
    Set("XDG_DATA_HOME", oldXdg_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    // Owner permissions are restored first; without that, the 0555 folder made by the read-only
    // test could not be emptied and rm would fail.
    const std::string cmd = "chmod -R u+rwx '" + root_ + "' && rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static std::optional<std::string> Get(const char* name) {
    const char* v = std::getenv(name);
    // nullopt is kept apart from an empty value so TearDown can unset a variable that was unset
    // before, and so tests can set a variable to an empty string.
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Runs CreateSaveFolders and returns how many boxes it showed (the box goes
  // to standard error when no window system is there).
  static int CreateAndCountBoxes() {
    testing::internal::CaptureStderr();
    CreateSaveFolders();
    const std::string err = testing::internal::GetCapturedStderr();
    int boxes = 0;
    // Each match of the box's message counts one box; the next search starts one byte past the
    // last match so repeated messages are all counted.
    for (size_t at = err.find(u8"セーブフォルダを作れませんでした。"); at != std::string::npos;
         at = err.find(u8"セーブフォルダを作れませんでした。", at + 1)) {
      ++boxes;
    }
    return boxes;
  }
  std::string root_, oldCwd_;
  std::optional<std::string> oldHome_, oldXdg_;
};

TEST_F(SaveFolder, PathFollowsEnvironment) {
  struct Case {
    const char* name;
    std::optional<std::string> home, xdg;
    std::string expected;  // "$R" stands for the test's folder
  };
  // From the table: XDG_DATA_HOME is used only when it is absolute, then HOME plus .local/share
  // when HOME is absolute, and otherwise ./save/. A relative or empty value is treated as if it
  // were not set at all.
  const Case cases[] = {
      {"AbsoluteXdg", "$R/home", "$R/xdg", "$R/xdg/Ostrevan/Quarrendelsave_R51/"},
      {"RelativeXdgIgnored", "$R/home", "xdg", "$R/home/.local/share/Ostrevan/Quarrendelsave_R51/"},
      {"EmptyXdgIgnored", "$R/home", "", "$R/home/.local/share/Ostrevan/Quarrendelsave_R51/"},
      {"NoXdg", "$R/home", std::nullopt, "$R/home/.local/share/Ostrevan/Quarrendelsave_R51/"},
      {"NoHomeButXdg", std::nullopt, "$R/xdg", "$R/xdg/Ostrevan/Quarrendelsave_R51/"},
      {"NoHomeNoXdg", std::nullopt, std::nullopt, "./save/"},
      {"RelativeHomeNoXdg", "home", std::nullopt, "./save/"},
  };
  auto expand = [this](std::string s) {
    const size_t at = s.find("$R");
    // Only the first $R is replaced, which is enough since each string in the table holds at most
    // one.
    if (at != std::string::npos) s.replace(at, 2, root_);
    return s;
  };
  for (const Case& c : cases) {
    Set("HOME", c.home ? std::optional<std::string>(expand(*c.home)) : std::nullopt);
    Set("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(expand(*c.xdg)) : std::nullopt);
    EXPECT_EQ(SaveFolderPath(), expand(c.expected)) << c.name;
    const std::string save = SaveFolderPath();
    // Outside the fallback, the maker folder is the save folder's parent with a trailing slash. In
    // the ./save/ fallback both paths are the same folder.
    if (save != "./save/") {
      EXPECT_EQ(MakerFolderPath() + "Quarrendelsave_R51/", save) << c.name;
    } else {
      EXPECT_EQ(MakerFolderPath(), "./save/") << c.name;
    }
  }
}

TEST_F(SaveFolder, FreshAccountCreatesBothThenNothing) {
  Set("HOME", root_ + "/home");
  Set("XDG_DATA_HOME", std::nullopt);
  // HOME/.local/share does not exist yet under the fresh temporary HOME, yet no box appears: the
  // missing parents are created too.
  EXPECT_EQ(CreateAndCountBoxes(), 0);
  EXPECT_TRUE(IsDir(root_ + "/home/.local/share/Ostrevan"));
  EXPECT_TRUE(IsDir(root_ + "/home/.local/share/Ostrevan/Quarrendelsave_R51"));
  // A second call finds both folders already there and must still show no box.
  EXPECT_EQ(CreateAndCountBoxes(), 0);
}

TEST_F(SaveFolder, NoApplicationDataUsesSaveBesideProgram) {
  Set("HOME", std::nullopt);
  Set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(CreateAndCountBoxes(), 0);
  EXPECT_TRUE(IsDir(root_ + "/save"));
  EXPECT_EQ(CreateAndCountBoxes(), 0);
}

TEST_F(SaveFolder, FolderThatCannotBeMadeShowsBoxEachCall) {
  struct Case {
    const char* name;
    const char* blockedBy;  // a plain file put where a folder must go
  };
  const Case cases[] = {
      {"MakerFolderIsAFile", "Ostrevan"},
      {"SaveFolderIsAFile", "Ostrevan/Quarrendelsave_R51"},
  };
  for (const Case& c : cases) {
    const std::string xdg = root_ + "/" + c.name;
    Set("XDG_DATA_HOME", xdg);
    ASSERT_EQ(mkdir(xdg.c_str(), 0755), 0);
    // For the save-folder case the maker folder has to exist first, so that only the last step is
    // blocked.
    if (std::string(c.blockedBy).find('/') != std::string::npos) {
      ASSERT_EQ(mkdir((xdg + "/Ostrevan").c_str(), 0755), 0);
    }
    Touch(xdg + "/" + c.blockedBy);
    EXPECT_EQ(CreateAndCountBoxes(), 1) << c.name;
    // The box appears again on every call, not just the first.
    EXPECT_EQ(CreateAndCountBoxes(), 1) << c.name;
  }
}

TEST_F(SaveFolder, ReadOnlyApplicationDataShowsBox) {
  // The superuser ignores the 0555 mode, so the folder could be created and the test would mean
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string xdg = root_ + "/readonly";
  ASSERT_EQ(mkdir(xdg.c_str(), 0555), 0);
  Set("XDG_DATA_HOME", xdg);
  EXPECT_EQ(CreateAndCountBoxes(), 1);
  // The failed attempt must leave no maker folder behind.
  EXPECT_FALSE(IsDir(xdg + "/Ostrevan"));
}

TEST_F(SaveFolder, KeyMapLivesInSaveFolder) {
  Set("XDG_DATA_HOME", root_ + "/xdg");
  CreateSaveFolders();
  EXPECT_EQ(KeyMapFilePath(), root_ + "/xdg/Ostrevan/Quarrendelsave_R51/KeyMap.ini");
  KeyMap = DefaultKeyMap();
  KeyMap.keys[ACTION_DECIDE] = 16;
  SaveKeyMap();
  EXPECT_EQ(access(KeyMapFilePath().c_str(), R_OK), 0);
  // After a blank record is loaded, cancel comes back as 45 although only decide was changed,
  // which shows the whole map was written and read back, not just the changed key.
  KeyMap = KeyMapRecord{};
  LoadKeyMap();
  EXPECT_EQ(KeyMap.keys[ACTION_DECIDE], 16);
  EXPECT_EQ(KeyMap.keys[ACTION_CANCEL], 45);
}

TEST_F(SaveFolder, KeyMapWithoutFolderStaysInMemory) {
  Set("XDG_DATA_HOME", root_ + "/xdg");  // folders never created
  KeyMap = DefaultKeyMap();
  // Saving with no save folder must not create one as a side effect.
  SaveKeyMap();
  EXPECT_FALSE(IsDir(root_ + "/xdg/Ostrevan"));
  KeyMap.keys[ACTION_DECIDE] = 16;
  LoadKeyMap();  // no file: defaults
  // With no file to read, LoadKeyMap puts the default 44 back over the 16 set in memory.
  EXPECT_EQ(KeyMap.keys[ACTION_DECIDE], 44);
}

}  // namespace
