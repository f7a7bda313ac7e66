// Save files under hostile conditions: a save that is there but cannot be
// read is never written over, and the safe writer's temporary files can
// neither be redirected nor pile up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/save_folder.h"
#include "hardening.h"
#include "input/key_map.h"
#include "save/save_file.h"
#include "save/system_data.h"

namespace {

using hardening::Kind;

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = harness::MakeTempFolder("hardening_saves");
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    CreateSaveFolders();
    folder_ = SaveFolderPath();
    if (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
  }
  std::string root_;
  std::string folder_;
};

// How a file looks on disk, to tell that nothing wrote over it.
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) {
    char target[256] = {};
    readlink(path.c_str(), target, sizeof target - 1);
    return std::string("link to ") + target;
  }
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  return "file of " + std::to_string(st.st_size) + " bytes, mode " +
         std::to_string(st.st_mode & 0777);
}

// The global save and the key map are read at start-up and written later:
// one that is there but cannot be read gives the defaults of a missing file,
// is named once on standard error and is left exactly as it was.
TEST_F(SaveFolderTest, UnreadableSavesAreLeftAloneAndNamedOnce) {
  struct Case {
    Kind kind;
    bool kept;  // false: read (even garbled) and written back as the game writes it
  } cases[] = {
      {Kind::kFolder, true},     {Kind::kPipe, true},     {Kind::kLinkToZero, true},
      {Kind::kTooLarge, true},   {Kind::kRegular, false},
  };
  struct SaveKind {
    const char* file;
    std::function<bool()> loadThenWriteTwice;  // true when the defaults were used and no write went through
  } saves[] = {
      {"globalsave.dat",
       [] {
         InitSystemData();
         LoadGlobalSave();
         const bool defaults = SystemData.seVolume == 60 && SystemData.bgmVolume == 60 &&
                               SystemData.voiceVolume == 65;
         const bool first = WriteGlobalSave(), second = WriteGlobalSave();
         return defaults && !first && !second;
       }},
      {"KeyMap.ini",
       [] {
         KeyMap = KeyMapRecord{};
         LoadKeyMap();
         const bool defaults = KeyMap.keys[ACTION_DECIDE] == 44 && KeyMap.keys[ACTION_UP] == 200;
         const bool first = SaveKeyMapTo(KeyMapFilePath()), second = SaveKeyMapTo(KeyMapFilePath());
         return defaults && !first && !second;
       }},
  };
  for (const SaveKind& save : saves) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(save.file) + ", " + hardening::KindName(c.kind));
      const std::string path = folder_ + "/" + save.file;
      ASSERT_TRUE(hardening::Make(path, c.kind, "garbled\r\n", off_t(2) << 20));
      const std::string before = Describe(path);
      const hardening::ChildRun run =
          hardening::RunInChild(root_, [&] { return save.loadThenWriteTwice() ? 0 : 1; });
      ASSERT_NE(run.code, -1) << "the start waited on the file or read it without end";
      if (c.kept) {
        EXPECT_EQ(run.code, 0) << "the defaults are used and nothing is written";
        EXPECT_EQ(Describe(path), before);
        EXPECT_EQ(hardening::CountLinesWith(run.errors, save.file), 1) << run.errors;
        EXPECT_EQ(hardening::CountLinesWith(run.errors, "left as it is"), 1) << run.errors;
      } else {
        EXPECT_NE(Describe(path), before) << "a file that was read is written back";
        EXPECT_EQ(run.errors, "");
      }
      std::system(("rm -rf '" + path + "'").c_str());
    }
  }
}

// A save the user may not read (only meaningful when not running as root).
TEST_F(SaveFolderTest, SaveWithoutReadPermissionIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = folder_ + "/globalsave.dat";
  harness::WriteWholeFile(path, "80 80 80\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  const hardening::ChildRun run = hardening::RunInChild(root_, [] {
    InitSystemData();
    LoadGlobalSave();
    return WriteGlobalSave() ? 1 : 0;
  });
  EXPECT_EQ(run.code, 0);
  chmod(path.c_str(), 0644);
  EXPECT_EQ(harness::ReadWholeFile(path), "80 80 80\r\n");
  EXPECT_EQ(hardening::CountLinesWith(run.errors, "globalsave.dat"), 1) << run.errors;
}

std::vector<std::string> Entries(const std::string& folder) { return harness::ListFolder(folder); }

// A link planted where the writer used to put its temporary file is never
// written through; the save becomes a plain file and the link goes.
TEST_F(SaveFolderTest, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
  const std::string victim = root_ + "/victim.txt";
  harness::WriteWholeFile(victim, "precious\n");
  const std::string path = folder_ + "/globalsave.dat";
  ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
  InitSystemData();
  LoadGlobalSave();
  ASSERT_TRUE(WriteGlobalSave());
  EXPECT_EQ(harness::ReadWholeFile(victim), "precious\n");
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(harness::ReadWholeFile(path).substr(0, 10), "60 60 65\r\n");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"globalsave.dat"});
}

// The two phases: each target's temporary file has a fresh name of its own
// in the save folder, exists until it is committed or discarded, and a
// commit removes only the leftovers of its own target that no write is using.
TEST_F(SaveFolderTest, TemporaryFilesAreFreshAndLeftoversGoAtTheNextWrite) {
  const std::string a = folder_ + "/save00.dat";
  const std::string b = folder_ + "/save00chuukan.dat";
  // A run killed between writing and renaming leaves its temporary file.
  const hardening::ChildRun killed = hardening::RunInChild(root_, [&] {
    return WriteSaveTempFile(a, "killed\r\n") ? 0 : 1;
  });
  ASSERT_EQ(killed.code, 0);
  harness::WriteWholeFile(a + ".tmp", "left by an older version");
  harness::WriteWholeFile(folder_ + "/save00.dat.notes", "not a temporary file");
  ASSERT_EQ(Entries(folder_).size(), 3u);

  ASSERT_TRUE(WriteSaveTempFile(a, "a\r\n"));
  ASSERT_TRUE(WriteSaveTempFile(b, "b\r\n"));
  const std::string tempA = SaveTempPath(a), tempB = SaveTempPath(b);
  EXPECT_NE(tempA, tempB);
  EXPECT_EQ(tempA.rfind(a + ".", 0), 0u) << tempA;
  EXPECT_EQ(tempB.rfind(b + ".", 0), 0u) << tempB;
  EXPECT_EQ(harness::ReadWholeFile(tempB), "b\r\n");

  ASSERT_TRUE(CommitSaveTempFile(a));
  EXPECT_EQ(harness::ReadWholeFile(a), "a\r\n");
  EXPECT_EQ(access(tempB.c_str(), F_OK), 0) << "the other file of the pair is still to commit";
  EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"save00.dat", "save00.dat.notes",
                                                        tempB.substr(folder_.size() + 1)}));
  DiscardSaveTempFile(b);
  EXPECT_EQ(SaveTempPath(b), "");
  EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"save00.dat", "save00.dat.notes"}));
  EXPECT_FALSE(CommitSaveTempFile(b)) << "nothing left to commit";
  EXPECT_NE(access(b.c_str(), F_OK), 0);
}

}  // namespace
