// Entry names, their CRC-32 and the directory search.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_file_system.h"

namespace {

uint32_t ZlibCrc(const std::string& s) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

std::string Normalized(const std::string& name) {
  // Sentinels after the name show that nothing past strlen(name) is written.
  std::string out(name.size() + 4, '#');
  std::fill(out.begin(), out.begin() + long(name.size()), '\0');
  NormalizePackName(&out[0], name.c_str());
  EXPECT_EQ(out.substr(name.size()), "####") << "wrote past the name";
  return out.substr(0, name.size());
}

TEST(PackNameHash, MatchesZlibCrc32) {
  EXPECT_EQ(PackCrc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(PackCrc32("", 0), 0u);
  const std::string names[] = {"IMG\\SYSTEM\\WIPE.PNG", "STAGE\\0_0.KVB", "FONT_WHITE.LFD",
                               "SE\\ARROW.WAV",         "\x95\x5C\\\x83\x41.PNG",
                               std::string(259, 'X')};
  for (const std::string& n : names) EXPECT_EQ(PackCrc32(n.data(), n.size()), ZlibCrc(n)) << n;
  // Known values of names the game uses.
  EXPECT_EQ(PackCrc32("IMG\\SYSTEM\\WIPE.PNG", 19), 0x6F8D5B39u);
  EXPECT_EQ(PackCrc32("STAGE\\0_0.KVB", 13), 0xC5EEC1CDu);
}

TEST(PackNameHash, NormalisesCaseSeparatorsAndKeepsDoubleByteCharacters) {
  struct Case {
    const char* name;
    const char* normalized;
  } cases[] = {
      {"img/system/wipe.png", "IMG\\SYSTEM\\WIPE.PNG"},
      {"Img\\A.png", "IMG\\A.PNG"},
      {"\x83\x61/x", "\x83\x61\\X"},        // trail byte 'a' is not a letter here
      {"\x95\x5C/a", "\x95\x5C\\A"},        // trail byte 0x5C is not a separator
      {"\x95/a", "\x95/A"},                 // nor is a trail byte '/'
      {"\xE0\x61\xFE\x61", "\xE0\x61\xFE\x61"},
      {"\xB1\x61", "\xB1\x41"},             // half-width kana is a single byte
      {"\x80\x61\xFF\x61", "\x80\x41\xFF\x41"},
      {"ab\x81", "AB\x81"},                 // a lone lead byte at the end stops at the NUL
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.name), c.normalized) << c.name;
  EXPECT_EQ(Normalized("img/system/wipe.png").size(), 19u);
}

TEST(PackNameHash, ReplaceSeparatorKeepsDoubleByteCharacters) {
  struct Case {
    const char* source;
    char newByte, oldByte;
    const char* expected;
  } cases[] = {
      {"a\\b\\c", '/', '\\', "a/b/c"},
      {"\x95\x5C\\x", '/', '\\', "\x95\x5C/x"},
      {"data/img/", '\\', '/', "data\\img\\"},
      {"x\x81", '/', '\\', "x\x81"},
  };
  for (const Case& c : cases) {
    std::string out(std::strlen(c.source) + 2, '\0');
    ReplaceSeparator(&out[0], c.source, c.newByte, c.oldByte);
    EXPECT_STREQ(out.c_str(), c.expected);
  }
}

// A directory built from names; the offset of each entry is its index and the
// size and the field at 68 are made from it, so a hit shows which entry it is.
std::vector<PackEntry> Directory(const std::vector<std::string>& names) {
  std::vector<PackEntry> dir;
  for (const std::string& n : names) {
    PackEntry e{};
    e.hash = PackCrc32(n.data(), n.size());
    dir.push_back(e);
  }
  for (size_t i = 0; i < dir.size(); ++i) {
    dir[i].offset = uint32_t(i);
    dir[i].size = uint32_t(1000 + i);
    dir[i].reserved = uint32_t(2000 + i);
  }
  return dir;
}

std::vector<std::string> NamesSortedByHash(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("IMG\\N" + std::to_string(i) + ".PNG");
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return PackCrc32(a.data(), a.size()) < PackCrc32(b.data(), b.size());
  });
  return names;
}

TEST(PackDirectoryFind, FindsEveryEntryOfSortedDirectories) {
  for (size_t count : {1u, 2u, 5u, 6u, 7u, 64u, 1000u}) {
    std::vector<std::string> names = NamesSortedByHash(count);
    std::vector<PackEntry> dir = Directory(names);
    for (size_t i = 0; i < count; ++i) {
      uint32_t offset = 99, size = 0, reserved = 0;
      ASSERT_TRUE(PackDirectory::Find(dir.data(), uint32_t(count), names[i].c_str(), &offset,
                                      &size, &reserved))
          << count << " entries, " << names[i];
      EXPECT_EQ(offset, i);
      EXPECT_EQ(size, 1000 + i);
      EXPECT_EQ(reserved, 2000 + i);
    }
    EXPECT_FALSE(PackDirectory::Find(dir.data(), uint32_t(count), "IMG\\MISSING.PNG", nullptr,
                                     nullptr, nullptr));
  }
}

TEST(PackDirectoryFind, EmptyDirectoryAndNullOutsAreAllowed) {
  std::vector<PackEntry> dir = Directory({"A"});
  EXPECT_FALSE(PackDirectory::Find(dir.data(), 0, "A", nullptr, nullptr, nullptr));
  EXPECT_TRUE(PackDirectory::Find(dir.data(), 1, "A", nullptr, nullptr, nullptr));
}

TEST(PackDirectoryFind, ComparesHashesUnsigned) {
  // "123456789" and "STAGE\0_0.KVB" hash above 0x80000000.
  std::vector<std::string> names = {"123456789", "STAGE\\0_0.KVB", "FONT_WHITE.LFD",
                                    "SE\\ARROW.WAV", "BGM\\TITLE.OGG", "IMG\\SYSTEM\\WIPE.PNG",
                                    "X"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return PackCrc32(a.data(), a.size()) < PackCrc32(b.data(), b.size());
  });
  std::vector<PackEntry> dir = Directory(names);
  for (const std::string& n : names) {
    EXPECT_TRUE(PackDirectory::Find(dir.data(), uint32_t(dir.size()), n.c_str(), nullptr,
                                    nullptr, nullptr))
        << n;
  }
}

// Directories deliberately out of order show which entries the search looks
// at: the range check uses only the first and last hash, up to five entries
// are scanned in order, and six are halved once first.
TEST(PackDirectoryFind, SearchOrderShowsInMisplacedEntries) {
  std::vector<std::string> h = NamesSortedByHash(6);  // h[0] < h[1] < ... < h[5]
  struct Case {
    std::vector<int> order;  // indexes into h, in directory order
    int target;
    bool found;
    const char* why;
  } cases[] = {
      {{0, 2, 3, 1, 5}, 1, true, "five entries: scanned in full"},
      {{0}, 0, true, "one entry: scanned"},
      {{0, 2, 3, 4, 1, 5}, 1, false, "six entries: halved to 0..2 first"},
      {{0, 2, 1, 3, 4, 5}, 1, true, "six entries: met at the middle"},
      {{1, 0, 2, 3, 4}, 0, false, "hash below the first entry's: rejected unsearched"},
      {{0, 1, 2, 5, 3}, 5, false, "hash above the last entry's: rejected unsearched"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int i : c.order) names.push_back(h[size_t(i)]);
    std::vector<PackEntry> dir = Directory(names);
    EXPECT_EQ(PackDirectory::Find(dir.data(), uint32_t(dir.size()), h[size_t(c.target)].c_str(),
                                  nullptr, nullptr, nullptr),
              c.found)
        << c.why;
  }
}

}  // namespace
