// The pack tool, run as a program: what it packs, the game reads back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/pack_file_system.h"
#include "files_test_util.h"

namespace {

namespace fs = std::filesystem;
using files_test::ReadFile;
using files_test::ScratchFolder;
using files_test::WriteFile;

#ifdef Q_PACKTOOL
// Runs packtool with the arguments (already quoted); returns its exit status
// and leaves its output in out.txt and err.txt.
int Packtool(const std::string& arguments) {
  std::string command = std::string("'") + Q_PACKTOOL + "' " + arguments + " >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  // std::system gives a wait status. Only a normal exit yields the tool's own code; death by a
  // signal maps to -1, which fails the zero checks and passes the non-zero ones.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a whole file byte for byte into a string, for failure messages and for searching listings.
std::string Text(const char* path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The test reads the result as an entry's bytes as they sit in the pack. It is empty when no entry
// opens, and the buffer is cut to what Read returns, so a short read shows as a shorter vector.
std::vector<uint8_t> OpenStored(const char* name) {
  PackFileHandle* h = PackFileSystem::Open(name, true);
  if (h == nullptr) return {};
  std::vector<uint8_t> bytes(h->size);
  bytes.resize(PackFileSystem::Read(h, h->size, bytes.data()));
  PackFileSystem::Close(h);
  return bytes;
}

// Eight files go into a tree and are packed. The game's loader must give each back intact, chosen
// entries must stay raw, two builds must match, and list, extract and lzss must agree with the
// pack.
TEST(Packtool, BuildsPacksTheGameReadsBack) {
  ScratchFolder folder;
  struct File {
    std::string path;  // UTF-8, under tree/
    std::vector<uint8_t> data;
    // True when the stored bytes must equal the source, false when they must differ. The random
    // picture stays raw because it does not shrink, keep/raw.dat only because of --raw, and
    // empty.txt because empty equals empty.
    bool storedRaw;
  } files[] = {
      {"empty.txt", {}, true},
      {"img/random.png", files_test::RandomBytes(300000, 1), true},  // does not shrink
      {"text/big.txt", files_test::RepetitiveBytes(1 << 20, 2), false},
      {"stage/0_0.kvb", files_test::RepetitiveBytes(5000, 3), true},
      {"SE/arrow.wav", files_test::RepetitiveBytes(5000, 4), true},
      {"BGM/title.ogg", files_test::RepetitiveBytes(5000, 5), true},
      {"keep/raw.dat", files_test::RepetitiveBytes(5000, 6), true},  // --raw
      {u8"画像/テスト.txt", files_test::RepetitiveBytes(5000, 7), false},
  };
  for (const File& f : files) WriteFile("tree/" + f.path, f.data);
  // The --raw pattern forces keep/raw.dat to be stored as is, although its repetitive bytes would
  // compress. On failure the tool's stderr is printed.
  ASSERT_EQ(Packtool("build data.bin tree --raw 'keep/*'"), 0) << Text("err.txt");

  // Registers data.bin as pack 1 under the name "data"; the lookups below go through the pack file
  // system, not through tree/.
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  for (const File& f : files) {
    SCOPED_TRACE(f.path);
    // The Japanese name is looked up by the byte string given here, not by its UTF-8 form, so the
    // build must convert names. ASCII names are used as they stand.
    std::string sjis = f.path == u8"画像/テスト.txt" ? "\x89\xe6\x91\x9c/\x83\x65\x83\x58\x83\x67.txt"
                                                     : f.path;
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(files_test::LoadBytes(sjis.c_str(), &loaded));
    EXPECT_TRUE(loaded == f.data);
    std::vector<uint8_t> stored = OpenStored(sjis.c_str());
    // Equality with the source must hold exactly when storedRaw is set. For text/big.txt, 1 << 20
    // repetitive bytes, the stored form must differ from the source.
    EXPECT_EQ(stored == f.data, f.storedRaw);
  }

  // The same tree gives the same pack.
  ASSERT_EQ(Packtool("build again.bin tree --raw 'keep/*'"), 0);
  // A second build of the unchanged tree must match the first byte for byte, so the output may
  // depend only on the tree and the options.
  EXPECT_TRUE(ReadFile("data.bin") == ReadFile("again.bin"));

  ASSERT_EQ(Packtool("list data.bin"), 0) << Text("err.txt");
  std::string listing = Text("out.txt");
  // Listing lines end in either "raw" or the unpacked size, then the path. big.txt shows 1048576,
  // which is 1 << 20.
  EXPECT_NE(listing.find(" raw SE/arrow.wav\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 1048576 text/big.txt\n"), std::string::npos) << listing;
  // The listing prints the converted name back in UTF-8.
  EXPECT_NE(listing.find(u8"画像/テスト.txt"), std::string::npos) << listing;

  // The name is given in upper case, so extract matches entry names without regard to case.
  ASSERT_EQ(Packtool("extract data.bin TEXT/BIG.TXT big.out"), 0) << Text("err.txt");
  EXPECT_TRUE(ReadFile("big.out") == files[2].data);

  // The output of lzss, placed loose under data/, must load back as the original 1 MiB, so the
  // loader decodes loose LZSS files as well as pack entries.
  ASSERT_EQ(Packtool("lzss tree/text/big.txt big.lzss"), 0);
  WriteFile("data/loose.txt", ReadFile("big.lzss"));
  std::vector<uint8_t> loaded;
  ASSERT_TRUE(files_test::LoadBytes("loose.txt", &loaded));
  EXPECT_TRUE(loaded == files[2].data);
}

// Each damaged input or bad command line must end with a non-zero status and a known phrase on
// stderr. The fixture packs are copied into the scratch folder first.
TEST(Packtool, RefusesMissingShortAndGarbledPacks) {
  ScratchFolder folder;
  for (const char* fixture : {"pack_header_cut.bin", "pack_directory_longer_than_file.bin",
                              "pack_entry_past_end.bin", "pack_wrong_magic.bin",
                              "pack_lzss_entry_cut.bin"}) {
    fs::copy_file(files_test::FixturePath(fixture), fixture);
  }
  WriteFile("empty.txt", "");
  struct Case {
    std::string arguments;
    // A fragment searched for anywhere in err.txt, not the whole line.
    const char* message;  // part of what it says
  } cases[] = {
      {"list missing.bin", "cannot open"},
      {"list pack_header_cut.bin", "too short"},
      {"list pack_wrong_magic.bin", "not a pack"},
      {"list pack_directory_longer_than_file.bin", "cut short"},
      {"list pack_entry_past_end.bin", "past the end"},
      {"extract pack_lzss_entry_cut.bin img/cut.png out.png", "does not decode"},
      {"extract pack_lzss_entry_cut.bin img/none.png out.png", "no entry"},
      {"build out.bin missing_folder", "not a folder"},
      {"lzss empty.txt out.lzss", "empty"},
      {"frobnicate", "usage"},
      {"build out.bin . --raw", "usage"},
  };
  // Every run rewrites err.txt, so the message checked comes from this case alone.
  for (const Case& c : cases) {
    EXPECT_NE(Packtool(c.arguments), 0) << c.arguments;
    EXPECT_NE(Text("err.txt").find(c.message), std::string::npos)
        << c.arguments << ": " << Text("err.txt");
  }
  // The good entry of a pack with a cut LZSS entry still extracts.
  EXPECT_EQ(Packtool("extract pack_lzss_entry_cut.bin img/ok.png ok.png"), 0);
  // A cut entry spoils only itself: the pack's intact entry still extracts whole, as the four
  // bytes "good".
  EXPECT_EQ(Text("ok.png"), "good");
}
#endif

}  // namespace
