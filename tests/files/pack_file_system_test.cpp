// The pack-file system: lookup order, names, whole-file loads, streaming
// handles and damaged packs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/pack_file_system.h"
#include "files/pack_writer.h"
#include "files_test_util.h"

namespace {

namespace fs = std::filesystem;
using files::PackSource;
using files_test::Bytes;
using files_test::LoadBytes;
using files_test::ScratchFolder;
using files_test::WriteFile;

// ASSERT_TRUE here leaves only this helper, so a failed build still lets the calling test run on
// and fail at its loads.
void WritePack(const fs::path& path, const std::vector<PackSource>& sources) {
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(files::BuildPack(sources, &pack, &error)) << error;
  WriteFile(path, pack);
}

std::string LoadText(const char* name) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(name, &bytes)) return "<none>";
  return std::string(bytes.begin(), bytes.end());
}

// The marker is written first, so "<unchanged>" shows that ResolvePath left the buffer alone.
std::string Resolve(const char* name) {
  char out[kPackPathMax];
  std::strcpy(out, "<unchanged>");
  PackFileSystem::ResolvePath(out, name);
  return out;
}

// Opens a streaming handle, reads GetSize bytes and trims the text to the count Read reports; the
// later tests show these are the bytes as stored, without decoding.
std::string OpenText(const char* name) {
  PackFileHandle* h = PackFileSystem::Open(name, true);
  if (h == nullptr) return "<none>";
  std::string text(PackFileSystem::GetSize(h), '\0');
  uint32_t got = PackFileSystem::Read(h, uint32_t(text.size()), &text[0]);
  PackFileSystem::Close(h);
  text.resize(got);
  return text;
}

// For each slot, the loose file under the slot's folder comes before that slot's pack, slot 0
// comes before slot 1, and a bare file in the program folder comes last; a loose hit resolves to
// the folder path, while a pack or bare hit resolves to the normalised name.
TEST(PackLookup, LooseFilesAndPacksHideEachOtherSlotBySlot) {
  ScratchFolder folder;
  WriteFile("data2/img/x.png", "loose data2");
  WritePack("data2.bin", {{"img/x.png", Bytes("pack data2"), false}});
  WriteFile("data/img/x.png", "loose data");
  WritePack("data.bin", {{"img/x.png", Bytes("pack data"), false}});
  WriteFile("img/x.png", "bare");
  PackFileSystem::RegisterPack(0, "data2", "data2.bin");
  PackFileSystem::RegisterPack(1, "data/", "data.bin");

  // Each step takes the current winner away.
  struct Step {
    // Takes away the winner of the step before; the steps build on one another, since nothing is
    // restored.
    std::function<void()> remove;
    const char* load;
    const char* resolved;
  } steps[] = {
      {[] {}, "loose data2", "data2\\img\\x.png"},
      {[] { fs::remove("data2/img/x.png"); }, "pack data2", "img\\x.png"},
      {[] { PackFileSystem::RegisterPack(0, "data2", "missing.bin"); }, "loose data",
       "data\\img\\x.png"},
      {[] { fs::remove("data/img/x.png"); }, "pack data", "img\\x.png"},
      {[] { PackFileSystem::RegisterPack(1, "data", "missing.bin"); }, "bare", "img\\x.png"},
      {[] { fs::remove("img/x.png"); }, "<none>", "<unchanged>"},
  };
  // Each step checks all four ways in: whole load, streaming open, path resolution and Load with
  // null outputs.
  for (const Step& s : steps) {
    s.remove();
    EXPECT_EQ(LoadText("img\\x.png"), s.load);
    EXPECT_EQ(OpenText("img\\x.png"), s.load);
    EXPECT_EQ(Resolve("img\\x.png"), s.resolved);
    // With null outputs Load only reports whether the name is found.
    EXPECT_EQ(PackFileSystem::Load("img\\x.png", nullptr, nullptr),
              std::string(s.load) != "<none>");
  }
}

TEST(PackLookup, AnyCaseAndEitherSeparatorFindTheSameFile) {
  ScratchFolder folder;
  WritePack("data.bin", {{"img/a.png", Bytes("entry a"), false}});
  WriteFile("Data/IMG/Mixed.Png", "loose mixed");
  // The file on disk has a UTF-8 name, while the cases below ask for it with Shift-JIS bytes and
  // different case, so the lookup must match across both.
  WriteFile(u8"Data/表/テスト.png", "loose kanji");  // UTF-8 on disk
  // The pack is named in upper case while the file on disk is lower case, and the folder "data"
  // matches "Data" on disk.
  PackFileSystem::RegisterPack(1, "data", "DATA.BIN");
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"img/a.png", "entry a"},
      {"IMG\\A.PNG", "entry a"},
      {"Img/A.png", "entry a"},
      {"img/mixed.png", "loose mixed"},
      {"IMG\\MIXED.PNG", "loose mixed"},
      {"\x95\x5C/\x83\x65\x83\x58\x83\x67.png", "loose kanji"},    // 表/テスト.png in Shift-JIS
      {"\x95\x5C\\\x83\x65\x83\x58\x83\x67.PNG", "loose kanji"},
      {"img/b.png", "<none>"},
      {"\x95", "<none>"},  // a lone lead byte is no name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadText(c.name), c.expected) << c.name;
    EXPECT_EQ(OpenText(c.name), c.expected) << c.name;
  }
}

TEST(PackLookup, WholeLoadsDecodeAndStreamingOpensDoNot) {
  ScratchFolder folder;
  std::vector<uint8_t> text = files_test::RepetitiveBytes(5000, 1);
  // "packed.txt" is stored LZSS-compressed and "raw.txt" is stored as is, both with the same 5000
  // bytes.
  WritePack("data.bin", {{"packed.txt", text, false}, {"raw.txt", text, true}});
  // A loose container with decoded size 3 and flag 0x07 for three literals, so a whole load gives
  // "abc".
  std::vector<uint8_t> looseLzss = {'L', 'Z', 'S', 'S', 3, 0, 0, 0, 0x07, 'a', 'b', 'c'};
  WriteFile("data/loose.txt", looseLzss);
  PackFileSystem::RegisterPack(1, "data", "data.bin");

  std::vector<uint8_t> loaded;
  ASSERT_TRUE(LoadBytes("packed.txt", &loaded));
  EXPECT_EQ(loaded, text);
  ASSERT_TRUE(LoadBytes("raw.txt", &loaded));
  EXPECT_EQ(loaded, text);
  ASSERT_TRUE(LoadBytes("loose.txt", &loaded));
  EXPECT_EQ(loaded, Bytes("abc"));

  // A streaming open returns the compressed entry as stored, magic and all, shorter than its
  // decoded text.
  std::string stored = OpenText("packed.txt");
  EXPECT_EQ(stored.substr(0, 4), "LZSS");
  EXPECT_LT(stored.size(), text.size());
  EXPECT_EQ(OpenText("raw.txt"), std::string(text.begin(), text.end()));
  // Loose files are not decoded by Open either.
  EXPECT_EQ(OpenText("loose.txt"), std::string(looseLzss.begin(), looseLzss.end()));

  // LoadFromPack reads one slot only, and only its pack.
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  // Slot 0 has no pack registered.
  EXPECT_FALSE(PackFileSystem::LoadFromPack("packed.txt", 0, &buffer, &size));
  // LoadFromPack does not look at loose files, even in its own slot's folder.
  EXPECT_FALSE(PackFileSystem::LoadFromPack("loose.txt", 1, &buffer, &size));
  // Slot 16 is past the last slot, 15.
  EXPECT_FALSE(PackFileSystem::LoadFromPack("packed.txt", 16, &buffer, &size));
  // The name is normalised before lookup, so upper case finds the entry, and the entry is decoded.
  ASSERT_TRUE(PackFileSystem::LoadFromPack("PACKED.TXT", 1, &buffer, &size));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), text);
  delete[] buffer;
  // Null outputs only test that the entry exists.
  EXPECT_TRUE(PackFileSystem::LoadFromPack("packed.txt", 1, nullptr, nullptr));
}

TEST(PackLookup, NamesTooLongForAPathAreNotFound) {
  ScratchFolder folder;
  // A bare path of 259 bytes fits with its NUL; 260 does not.
  std::string dirs;
  // Four folders of 60 letters plus a slash make 244 bytes.
  for (int i = 0; i < 4; ++i) dirs += std::string(60, char('a' + i)) + "/";  // 244 bytes
  std::string fits = dirs + std::string(15, 'f');                             // 259
  std::string tooLong = dirs + std::string(16, 'g');                          // 260
  WriteFile(fits, "fits");
  WriteFile(tooLong, "too long");
  EXPECT_EQ(LoadText(fits.c_str()), "fits");
  EXPECT_EQ(LoadText(tooLong.c_str()), "<none>");
  // A name too long for a path leaves the resolve buffer untouched.
  EXPECT_EQ(Resolve(tooLong.c_str()), "<unchanged>");
  EXPECT_EQ(OpenText(tooLong.c_str()), "<none>");
  // Under a folder the root counts too.
  WriteFile("data/" + fits, "under data");
  // With the folder in front, the loose path is 264 bytes and is skipped, so the bare file is
  // found instead.
  PackFileSystem::RegisterPack(1, "data", "none.bin");
  EXPECT_EQ(LoadText(fits.c_str()), "fits");
  std::string huge(5000, 'h');
  // A 5000-byte name is refused like the 260-byte one.
  EXPECT_EQ(LoadText(huge.c_str()), "<none>");
}

TEST(PackLookup, SlotsOutsideTheRangeAreIgnored) {
  ScratchFolder folder;
  WritePack("data.bin", {{"a.txt", Bytes("a"), false}});
  // Neither 16 nor 0xFFFFFFFF registers anything, so the next load finds nothing.
  PackFileSystem::RegisterPack(16, "data", "data.bin");
  PackFileSystem::RegisterPack(0xFFFFFFFFu, "data", "data.bin");
  EXPECT_EQ(LoadText("a.txt"), "<none>");
  EXPECT_EQ(PackFileSystem::OpenPackEntry("a.txt", 16, true), nullptr);
  // Slot 15 is the last one accepted, and an empty folder name is allowed.
  PackFileSystem::RegisterPack(15, "", "data.bin");
  EXPECT_EQ(LoadText("a.txt"), "a");
  // Finalize drops every registered pack.
  PackFileSystem::Finalize();
  EXPECT_EQ(LoadText("a.txt"), "<none>");
}

TEST(PackLookup, RoundTripsContentsOfEverySize) {
  ScratchFolder folder;
  std::vector<PackSource> sources;
  // Size 0 checks that empty entries round-trip as well.
  const size_t sizes[] = {0, 1, 7, 8, 4096, 70000, 1 << 20};
  for (size_t size : sizes) {
    std::string n = std::to_string(size);
    sources.push_back({"random/" + n, files_test::RandomBytes(size, uint32_t(size)), false});
    sources.push_back({"text/" + n, files_test::RepetitiveBytes(size, uint32_t(size)), false});
    // "stage" entries are stored raw, so a streaming open must give back their exact bytes too.
    sources.push_back({"stage/" + n, files_test::RepetitiveBytes(size, uint32_t(size) + 1), true});
  }
  // Contents that look compressed are stored compressed, so a load gives them back.
  sources.push_back({"looks_compressed", {'L', 'Z', 'S', 'S', 5, 0, 0, 0, 'x'}, false});
  WritePack("data.bin", sources);
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  for (const PackSource& s : sources) {
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(LoadBytes(s.name.c_str(), &loaded)) << s.name;
    EXPECT_TRUE(loaded == s.data) << s.name;
    // Only raw entries are compared through Open, since compressed ones stream as stored.
    if (s.raw) {
      EXPECT_EQ(OpenText(s.name.c_str()), std::string(s.data.begin(), s.data.end()));
    }
  }
}

// Read and Seek on a 100-byte entry that does not start the pack file, and on
// a 100-byte disk file.
TEST(PackStreaming, ReadClipsAndSeekStaysInsideTheData) {
  ScratchFolder folder;
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  // The 11-byte "first" entry puts "entry" after the start of the pack's data, so a seek that
  // mixed up pack and entry offsets would show.
  WritePack("data.bin", {{"first", Bytes("xxxxxxxxxxx"), true}, {"entry", data, true}});
  WriteFile("disk.bin", data);
  PackFileSystem::RegisterPack(1, "data", "data.bin");

  for (const char* name : {"entry", "disk.bin"}) {
    SCOPED_TRACE(name);
    PackFileHandle* h = PackFileSystem::Open(name, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->size, 100u);
    // inPack is 1 for a pack entry and 0 for a disk file.
    EXPECT_EQ(h->inPack, std::string(name) == "entry" ? 1 : 0);
    // Positions are measured from base, the start of the file's data.
    auto at = [&] { return uint32_t(h->position - h->base); };

    // Origin 1 counts from the beginning, 0 from the current position and 2 from the end; offsets
    // are unsigned, so 0xFFFFFFFB acts as -5. Positions from 0 to the size itself are allowed, a
    // refused seek keeps the position, and an unknown origin returns true without moving.
    struct SeekCase {
      uint32_t offset, origin;
      bool ok;
      uint32_t at;
    } seeks[] = {
        {90, 1, true, 90},           // from the beginning
        {5, 0, true, 95},            // from the current position
        {0xFFFFFFFBu, 0, true, 90},  // -5, wrapping
        {0, 2, true, 100},           // the end itself
        {1, 2, false, 100},          // one past the end: refused, position kept
        {0xFFFFFFFFu, 2, true, 99},  // one before the end
        {0xFFFFFFFFu, 1, false, 99}, // before the beginning
        {101, 1, false, 99},
        {40, 7, true, 99},           // unknown origin keeps the position
        {0, 1, true, 0},
    };
    for (const SeekCase& s : seeks) {
      EXPECT_EQ(PackFileSystem::Seek(h, s.offset, s.origin), s.ok)
          << s.offset << " from " << s.origin;
      EXPECT_EQ(at(), s.at) << s.offset << " from " << s.origin;
    }

    std::vector<uint8_t> buffer(200, 0xEE);
    ASSERT_TRUE(PackFileSystem::Seek(h, 90, 1));
    // From position 90, a request for 100 bytes is clipped to the 10 that are left.
    EXPECT_EQ(PackFileSystem::Read(h, 100, buffer.data()), 10u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 10),
              std::vector<uint8_t>(data.begin() + 90, data.end()));
    // Nothing is written past the bytes read.
    EXPECT_EQ(buffer[10], 0xEE);
    // At the end, Read returns 0.
    EXPECT_EQ(PackFileSystem::Read(h, 100, buffer.data()), 0u);
    ASSERT_TRUE(PackFileSystem::Seek(h, 0, 1));
    EXPECT_EQ(PackFileSystem::Read(h, 3, buffer.data()), 3u);
    // Each read moves on from where the last one stopped, so the second read gives bytes 3 to 5
    // and buffer[0] is 3.
    EXPECT_EQ(PackFileSystem::Read(h, 3, buffer.data()), 3u);
    EXPECT_EQ(buffer[0], 3);
    PackFileSystem::Close(h);
  }

  uint8_t byte = 0;
  // A null handle reads 0 bytes, refuses seeks, has size 0 and is ignored by Close.
  EXPECT_EQ(PackFileSystem::Read(nullptr, 1, &byte), 0u);
  EXPECT_FALSE(PackFileSystem::Seek(nullptr, 0, 1));
  EXPECT_EQ(PackFileSystem::GetSize(nullptr), 0u);
  PackFileSystem::Close(nullptr);
}

TEST(PackStreaming, ReadReportsBytesActuallyReadFromACutPack) {
  ScratchFolder folder;
  WritePack("data.bin", {{"a", files_test::RandomBytes(1000, 1), true}});
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  PackFileHandle* h = PackFileSystem::Open("a", true);
  ASSERT_NE(h, nullptr);
  // The pack is cut to 600 bytes of the entry while the handle is still open.
  fs::resize_file("data.bin", h->base + 600);  // cut while open
  std::vector<uint8_t> buffer(1000);
  // Read reports the 600 bytes it got, not the 1000 it was asked for.
  EXPECT_EQ(PackFileSystem::Read(h, 1000, buffer.data()), 600u);
  PackFileSystem::Close(h);
  // The slot's directory is still held, but the entry's data is gone.
  EXPECT_EQ(LoadText("a"), "<none>");
  EXPECT_EQ(PackFileSystem::Open("a", true), nullptr);
}

TEST(PackStreaming, OpeningAndReadingKeepsTheFileTimes) {
  ScratchFolder folder;
  WriteFile("data/loose.bin", files_test::RandomBytes(4096, 2));
  WritePack("data.bin", {{"entry", files_test::RandomBytes(4096, 3), true}});
  PackFileSystem::RegisterPack(1, "data", "data.bin");
  // Both times are set well in the past, so any change made by opening or reading would show.
  const struct timespec old[2] = {{1000000000, 0}, {1000000500, 0}};  // atime, mtime
  for (const char* path : {"data/loose.bin", "data.bin"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, path, old, 0), 0);
  }
  for (const char* name : {"loose.bin", "entry"}) {
    SCOPED_TRACE(name);
    PackFileHandle* h = PackFileSystem::Open(name, true);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> buffer(4096);
    EXPECT_EQ(PackFileSystem::Read(h, 4096, buffer.data()), 4096u);
    PackFileSystem::Close(h);
  }
  // After open, read and close, both the loose file and the pack must still have their old access
  // and change times.
  for (const char* path : {"data/loose.bin", "data.bin"}) {
    struct stat st;
    ASSERT_EQ(::stat(path, &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, old[0].tv_sec) << path;
    EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec) << path;
  }
}

// Damaged packs and compressed files from tests/fixtures/files. A damaged
// pack leaves its slot without a pack, or loses only the damaged entry; a
// loose file that fails to decode gives way to the same slot's pack.
TEST(PackDamage, DamagedPacksAreRefusedWithoutReadingOutside) {
  struct Case {
    const char* fixture;
    // Whether the undamaged entry still loads, which is false when the whole pack is refused.
    bool okFound;   // "img/ok.png" still loads
    // Whether Load with null outputs finds "img/cut.png", which only tests presence and does not
    // decode.
    bool cutFound;  // "img/cut.png" loads
  } cases[] = {
      {"pack_directory_longer_than_file.bin", false, false},
      {"pack_entry_count_overflows.bin", false, false},
      {"pack_entry_past_end.bin", true, false},
      {"pack_entry_offset_beyond_file.bin", true, false},
      {"pack_lzss_entry_cut.bin", true, true},
      {"pack_header_cut.bin", false, false},
      {"pack_wrong_magic.bin", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ScratchFolder folder;
    fs::copy_file(files_test::FixturePath(c.fixture), "data.bin");
    PackFileSystem::RegisterPack(1, "data", "data.bin");
    EXPECT_EQ(LoadText("img/ok.png"), c.okFound ? "good" : "<none>");
    // The damaged entry never loads in full, not even from the pack whose only damage is a cut
    // LZSS stream.
    EXPECT_EQ(LoadText("img/cut.png"), "<none>");
    EXPECT_EQ(PackFileSystem::Load("img/cut.png", nullptr, nullptr), c.cutFound);
    PackFileHandle* h = PackFileSystem::Open("img/cut.png", true);
    // A cut LZSS entry is whole as stored: only decoding it fails.
    EXPECT_EQ(h != nullptr, std::string(c.fixture) == "pack_lzss_entry_cut.bin");
    // h may be null here, and Close accepts null.
    PackFileSystem::Close(h);
  }
}

TEST(PackDamage, LooseFilesThatFailToDecodeGiveWayToThePack) {
  const char* fixtures[] = {"lzss_stream_ends_early.bin", "lzss_reference_cut_in_half.bin",
                            "lzss_decoded_size_zero.bin", "lzss_decoded_size_2gib.bin",
                            "lzss_header_cut.bin"};
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    ScratchFolder folder;
    fs::create_directories("data/img");
    fs::copy_file(files_test::FixturePath(fixture), "data/img/ok.png");
    // "none.bin" does not exist, so the slot has its folder but no pack.
    PackFileSystem::RegisterPack(1, "data", "none.bin");
    // The loose file fails to decode and there is no pack to fall back on.
    EXPECT_EQ(LoadText("img/ok.png"), "<none>");
    // Only tested, a loose file that opens is a hit.
    EXPECT_TRUE(PackFileSystem::Load("img/ok.png", nullptr, nullptr));
    WritePack("data.bin", {{"img/ok.png", Bytes("good"), true}});
    // Registering again with a real pack lets the same slot's pack entry answer once the loose
    // file fails.
    PackFileSystem::RegisterPack(1, "data", "data.bin");
    EXPECT_EQ(LoadText("img/ok.png"), "good");
  }
}

}  // namespace
