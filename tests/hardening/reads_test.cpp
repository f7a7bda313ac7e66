// Reading outside files: the one opening rule, size bounds checked before
// anything is read or allocated, pack files that cannot be used, and the
// tools given files that are not files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_file_system.h"
#include "files/pack_file_source.h"
#include "files/pack_writer.h"
#include "frame/game_main.h"
#include "hardening.h"
#include "kit/file_source.h"
#include "kit/image.h"
#include "kit/outside_file.h"
#include "kit/wav.h"

namespace {

using hardening::Kind;

// ReadOutsideFile with a bound of 16 opens only a regular file within it. A missing path gives
// kMissing; a folder, a pipe without a writer, a link to /dev/zero and a 17-byte file are refused
// with a reason naming the kind. Since a plain open of that pipe would block, finishing at all
// shows it never waits.
TEST(OutsideFile, OpensRegularFilesOnlyWithinTheirBoundAndNeverWaits) {
  const std::string dir = harness::MakeTempFolder("hardening_open");
  const std::string regular = dir + "/regular";
  harness::WriteWholeFile(regular, "0123456789");
  struct Case {
    const char* what;
    Kind kind;
    kit::FileStatus status;
    const char* reason;
  } cases[] = {
      {"regular file", Kind::kRegular, kit::FileStatus::kOpened, ""},
      {"missing", Kind::kMissing, kit::FileStatus::kMissing, "No such file"},
      {"folder", Kind::kFolder, kit::FileStatus::kRefused, "folder"},
      {"pipe", Kind::kPipe, kit::FileStatus::kRefused, "pipe"},
      {"link to /dev/zero", Kind::kLinkToZero, kit::FileStatus::kRefused, "device"},
      {"larger than the bound", Kind::kTooLarge, kit::FileStatus::kRefused, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/candidate";
    // rm -rf clears whatever the previous case left, including a folder.
    std::system(("rm -rf '" + path + "'").c_str());
    // "abc" is used only for the regular kind, and 17 only for the too-large kind: one byte over
    // the bound of 16.
    ASSERT_TRUE(hardening::Make(path, c.kind, "abc", 17));
    std::string bytes = "old", reason;
    EXPECT_EQ(kit::ReadOutsideFile(path, 16, &bytes, &reason), c.status);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(bytes, c.status == kit::FileStatus::kOpened ? "abc" : bytes);
  }
  // A link to a regular file is that file.
  const std::string link = dir + "/link";
  // A link to a 10-byte regular file, within the bound of 16, opens as that file; a null reason
  // pointer is accepted.
  ASSERT_EQ(symlink(regular.c_str(), link.c_str()), 0);
  std::string bytes;
  EXPECT_EQ(kit::ReadOutsideFile(link, 16, &bytes, nullptr), kit::FileStatus::kOpened);
  EXPECT_EQ(bytes, "0123456789");
}

// Builds a pack in memory; a failed build is reported with its error, and whatever the vector
// holds is returned.
std::vector<uint8_t> PackOf(const std::vector<files::PackSource>& sources) {
  std::vector<uint8_t> pack;
  std::string error;
  EXPECT_TRUE(files::BuildPack(sources, &pack, &error)) << error;
  return pack;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  harness::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A pack file that cannot be used says why; a directory claiming millions
// of entries is refused before anything is allocated for it.
TEST(PackFiles, UnusablePacksAreRefusedWithTheirReason) {
  const std::string dir = harness::MakeTempFolder("hardening_packs");
  const std::string path = dir + "/data.bin";
  // Only the header's first 8 bytes are written, claiming 26000000 entries.
  const PackHeader huge = {kPackMagic, 26000000};
  const PackHeader short3 = {kPackMagic, 3};
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* problem;  // "" when the pack is used
  } cases[] = {
      {"missing", [] {}, "not found"},
      {"folder", [&] { mkdir(path.c_str(), 0755); }, "not a regular file"},
      {"pipe", [&] { mkfifo(path.c_str(), 0644); }, "not a regular file"},
      {"not a pack", [&] { harness::WriteWholeFile(path, "JUNKJUNKJUNK"); }, "not a pack file"},
      {"directory cut short",
       [&] { harness::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(&short3), 8)); },
       "cut short"},
      {"26 million entries",
       [&] {
         harness::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(&huge), 8));
         // The file is extended sparsely to 8 + 80 × 26000000 = 2080000008 bytes, so no disk space
         // is used. The refusal must come from the entry count.
         ASSERT_EQ(truncate(path.c_str(), off_t(8) + off_t(80) * huge.count), 0);
       },
       "more entries"},
      {"good pack", [&] { WriteBytes(path, PackOf({{"a.txt", {'h', 'i'}, true}})); }, ""},
  };
  // Initialize clears every registration before and after, so pack 3 does not reach other tests.
  // Each case registers pack 3 again after rebuilding the file, and PackProblem reports on that
  // newest registration.
  PackFileSystem::Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf '" + path + "'").c_str());
    c.make();
    PackFileSystem::RegisterPack(3, "", path.c_str());
    const std::string problem = PackFileSystem::PackProblem(3);
    // An empty problem means the pack is usable, and a.txt must load from it; any problem must
    // also make the lookup fail.
    if (c.problem[0] == 0) {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(PackFileSystem::LoadFromPack("a.txt", 3, nullptr, nullptr));
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_FALSE(PackFileSystem::LoadFromPack("a.txt", 3, nullptr, nullptr));
    }
  }
  PackFileSystem::Initialize();
  std::system(("rm -rf '" + dir + "'").c_str());
}

// At start-up the user is told once which pack could not be used and why.
// data2.bin only adds to data.bin: its absence is normal and not reported
// while data.bin opens.
TEST(PackFiles, StartUpNamesThePackThatCannotBeUsed) {
  // Start-up runs with data.bin and data2.bin in each combination. An empty data string means
  // "write a good pack"; null means no file at all. With both packs absent, two lines name a pack.
  struct Case {
    const char* what;
    const char* data2;  // contents, or null for no file
    const char* data;
    int lines;          // lines naming a pack
    const char* says;
  } cases[] = {
      {"data.bin is not a pack", nullptr, "NOTAPACKFILE", 1, "data.bin in the program folder cannot be used: not a pack"},
      {"no pack at all", nullptr, nullptr, 2, "data.bin in the program folder cannot be used: not found"},
      {"data.bin good, data2.bin missing", nullptr, "", 0, ""},
      {"data2.bin damaged", "PACK", "", 1, "data2.bin in the program folder cannot be used: too short"},
  };
  const std::vector<uint8_t> good = PackOf({{"a.txt", {'h', 'i'}, true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = harness::MakeTempFolder("hardening_startup");
    if (c.data2) harness::WriteWholeFile(dir + "/data2.bin", c.data2);
    if (c.data) {
      if (c.data[0] == 0) WriteBytes(dir + "/data.bin", good);
      else harness::WriteWholeFile(dir + "/data.bin", c.data);
    }
    // GameInit runs in a child, so its chdir, environment change and globals stay out of the test
    // process, and its stderr is collected. An exit code of 0 means GameInit returned true even
    // with no usable pack.
    const hardening::ChildRun run = hardening::RunInChild(dir, [&] {
      setenv("XDG_DATA_HOME", dir.c_str(), 1);
      if (chdir(dir.c_str()) != 0) return 2;
      return GameInit() ? 0 : 1;
    });
    EXPECT_EQ(run.code, 0);
    // Counting lines, not matches, checks that each pack is named on exactly the expected number
    // of lines.
    EXPECT_EQ(hardening::CountLinesWith(run.errors, "pack file"), c.lines) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    std::system(("rm -rf '" + dir + "'").c_str());
  }
}

// Pictures and sounds larger than the game could ever need are refused
// before they are read: loose files and pack entries alike.
TEST(BoundedLoads, OversizedPicturesAndSoundsAreRefusedBeforeReading) {
  const std::string dir = harness::MakeTempFolder("hardening_bounds");
  const std::string loose = dir + "/loose";
  mkdir(loose.c_str(), 0755);
  mkdir((loose + "/img").c_str(), 0755);
  mkdir((loose + "/SE").c_str(), 0755);
  // Both sparse files are one byte past their bound, so reading them would take all that memory;
  // the 8-byte fits.png is well inside.
  const off_t pictureOver = off_t(kit::kMaxPictureFileBytes) + 1;
  const off_t soundOver = off_t(kit::kMaxWavFileBytes) + 1;
  ASSERT_TRUE(hardening::Make(loose + "/img/huge.png", Kind::kTooLarge, "", pictureOver));
  ASSERT_TRUE(hardening::Make(loose + "/SE/huge.wav", Kind::kTooLarge, "", soundOver));
  ASSERT_TRUE(hardening::Make(loose + "/img/fits.png", Kind::kRegular, "PNGBYTES"));
  // A pack whose one entry claims more than a picture may hold; the pack file
  // holds it (sparse), so only the bound stops the read.
  std::vector<uint8_t> pack = PackOf({{"img/packed.png", std::vector<uint8_t>(64, 7), true}});
  PackEntry entry;
  // The first entry sits right after the header. It is copied out, given a size one byte past the
  // picture bound and copied back; memcpy avoids any alignment demand on the buffer.
  std::memcpy(&entry, pack.data() + sizeof(PackHeader), sizeof entry);
  entry.size = uint32_t(pictureOver);
  std::memcpy(pack.data() + sizeof(PackHeader), &entry, sizeof entry);
  WriteBytes(dir + "/big.bin", pack);
  // The file is extended sparsely to the entry's offset plus its claimed size, so the entry lies
  // within the file. The pack passes its checks (PackProblem is empty), and only the size bound
  // can stop the read.
  ASSERT_EQ(truncate((dir + "/big.bin").c_str(), off_t(entry.offset) + pictureOver), 0);

  PackFileSystem::Initialize();
  // Pack 0 combines the loose folder with big.bin, and UsePackFilesForKit routes the kit's loads
  // through the pack system.
  PackFileSystem::RegisterPack(0, loose.c_str(), (dir + "/big.bin").c_str());
  ASSERT_EQ(PackFileSystem::PackProblem(0), "");
  UsePackFilesForKit();
  struct Case {
    const char* name;
    uint64_t bound;
    bool loads;
  } cases[] = {
      {"img/huge.png", kit::kMaxPictureFileBytes, false},
      {"img/packed.png", kit::kMaxPictureFileBytes, false},
      {"SE/huge.wav", kit::kMaxWavFileBytes, false},
      {"img/fits.png", kit::kMaxPictureFileBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    // fits.png loads because LoadFileBytes only reads bytes, with no decoding. Each failed load
    // must leave less than 1 MiB in the buffer.
    EXPECT_EQ(kit::LoadFileBytes(c.name, c.bound, bytes), c.loads);
    EXPECT_LT(bytes.size(), size_t(1) << 20) << "nothing large was read";
  }
  // The kit's file source and the packs are reset so later tests read plainly.
  kit::SetFileSource(nullptr, nullptr);
  PackFileSystem::Initialize();
  std::system(("rm -rf '" + dir + "'").c_str());
}

// TGA headers: whether the stored bytes can fill the picture is checked
// before its memory is asked for.
TEST(BoundedLoads, TgaMustHoldItsPixelsBeforeMemoryIsTaken) {
  // An 18-byte TGA header: byte 2 holds the image type (10 run-length true colour, 2
  // uncompressed), bytes 12–15 the width and height little-endian, and byte 16 a depth of 32 bits.
  auto header = [](uint8_t type, uint16_t w, uint16_t h) {
    std::vector<uint8_t> b(18, 0);
    b[2] = type;
    b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    b[16] = 32;
    return b;
  };
  // Appends the packet or pixel bytes after the header.
  auto with = [](std::vector<uint8_t> b, std::vector<uint8_t> tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool asksForMemory;
    bool decodes;
  } cases[] = {
      {"23-byte run-length file claiming 8192 x 8192",
       with(header(10, 8192, 8192), {0xFF, 1, 2, 3, 4}), false, false},
      {"run packets that cannot reach the last row",
       with(header(10, 16, 16), {0xFF, 1, 2, 3, 4}), false, false},
      {"one run packet fills 2 x 2", with(header(10, 2, 2), {0x83, 1, 2, 3, 4}), true, true},
      {"uncompressed pixels cut short", with(header(2, 4, 4), {1, 2, 3, 4}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool asked = false;
    std::vector<uint8_t> pixels;
    // Called with the picture's size to get memory; it records the request and gives 4 bytes per
    // pixel with a stride of w × 4.
    const kit::PixelTarget target = [&](uint32_t w, uint32_t h, size_t& stride) {
      asked = true;
      pixels.assign(size_t(w) * h * 4, 0);
      stride = size_t(w) * 4;
      return pixels.data();
    };
    std::string error;
    EXPECT_EQ(kit::DecodeImageTo(c.bytes.data(), c.bytes.size(), target, error), c.decodes) << error;
    // Memory may be requested only when the stored bytes can fill the picture.
    EXPECT_EQ(asked, c.asksForMemory);
  }
}

// The tools, given something that is not a file, say so on one line and
// end with an error instead of hanging or aborting.
TEST(Tools, RefuseWhatIsNotARegularFile) {
  // Each of three tool commands meets a folder, a pipe and a link to /dev/zero. timeout ends a
  // hung tool with status 124, so the exit code must be exactly 1.
  const std::string dir = harness::MakeTempFolder("hardening_tools");
  const std::string tools = std::string(Q_BINARY_DIR) + "/tools/";
  const char* const commands[] = {"packtool list", "packtool lzss", "stagetool dump"};
  const Kind kinds[] = {Kind::kFolder, Kind::kPipe, Kind::kLinkToZero};
  for (const char* command : commands) {
    for (Kind kind : kinds) {
      SCOPED_TRACE(std::string(command) + " on a " + hardening::KindName(kind));
      const std::string input = dir + "/input";
      std::system(("rm -rf '" + input + "'").c_str());
      ASSERT_TRUE(hardening::Make(input, kind));
      std::string line = "timeout 30 " + tools + command + " '" + input + "'";
      // packtool lzss also needs an output path.
      if (std::strcmp(command, "packtool lzss") == 0) line += " '" + dir + "/out'";
      line += " >/dev/null 2>'" + dir + "/errors'";
      const int status = std::system(line.c_str());
      // WIFEXITED is false when the shell itself died by a signal.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1) << "124 means it hung";
      const std::string errors = harness::ReadWholeFile(dir + "/errors");
      EXPECT_EQ(hardening::CountLinesWith(errors, "input"), 1) << errors;
      // Searching for "" matches every line, so this counts all lines: stderr must hold exactly
      // one line, and it must mention the input path.
      EXPECT_EQ(hardening::CountLinesWith(errors, ""), 1) << errors;
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
