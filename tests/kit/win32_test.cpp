// The Windows services: the profile reader, code pages, folders, libraries,
// message boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "kit/win32.h"
#include "kit/window.h"
#include "support/harness.h"

namespace {

std::string WriteIni(const std::string& text) {
  std::string folder = harness::MakeTempFolder("ini");
  std::string path = folder + "/KeyMap.ini";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ProfileInt, ReadsLikeWindows) {
  std::string path = WriteIni(
      "; a comment\r\n"
      "[Other]\r\n"
      "PAD=77\r\n"
      "[CONTROLLER]\r\n"
      "PAD=-1\r\n"
      "PAD_1=300\r\n"
      "KEY_1=0x2C\r\n"
      "KEY_2=  44  \r\n"
      "key_3=12\r\n"
      "KEY_4=abc\r\n"
      "KEY_5=\r\n"
      "KEY_6=17junk\r\n"
      "KEY_6=99\r\n"
      "KEY_7=+8\n"
      "  KEY_8  =  9\n"
      "KEY_9=0b101\n"
      "KEY_10=0o17\n");
  struct Case {
    const char* section;
    const char* key;
    int def;
    UINT want;
  };
  const Case cases[] = {
      {"CONTROLLER", "PAD", 5, (UINT)-1},     // sign
      {"CONTROLLER", "PAD_1", 5, 300},        // beyond a byte: the caller keeps the low bits
      {"CONTROLLER", "KEY_1", 5, 0x2C},       // hexadecimal prefix
      {"CONTROLLER", "KEY_2", 5, 44},         // blanks around the value
      {"controller", "KEY_3", 5, 12},         // names in any case
      {"CONTROLLER", "KEY_4", 5, 0},          // no digits
      {"CONTROLLER", "KEY_5", 5, 5},          // empty value: the default
      {"CONTROLLER", "KEY_6", 5, 17},         // digits up to the first other character; first key wins
      {"CONTROLLER", "KEY_7", 5, 8},          // plus sign
      {"CONTROLLER", "KEY_8", 5, 9},          // blanks around the name
      {"CONTROLLER", "KEY_9", 5, 5},          // binary prefix
      {"CONTROLLER", "KEY_10", 5, 15},        // octal prefix
      {"CONTROLLER", "MISSING", 23, 23},      // missing key
      {"NOSECTION", "PAD", 23, 23},           // missing section
      {"Other", "PAD", 0, 77},                // the first section only holds its own keys
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, c.def, path.c_str()), c.want)
        << c.section << "/" << c.key;
  }
  EXPECT_EQ(GetPrivateProfileIntA("CONTROLLER", "PAD", 31, "/nonexistent/KeyMap.ini"), 31u);
}

TEST(CodePages, Cp932TrailBytesAndRoundTrips) {
  struct Case {
    const char* sjis;  // CP932 bytes
    std::u16string wide;
  };
  const Case cases[] = {
      {"\x83\x5C", u"ソ"},
      {"\x95\x5C", u"表"},
      {"\x81\x60", u"\uFF5E"},  // CP932's wave dash, not SHIFT_JIS's U+301C
      {"\x5C", u"\\"},          // a backslash stays a backslash in CP932
      {"\x87\x40", u"①"},
      {"A\x82\xA0Z", u"AあZ"},
  };
  for (const Case& c : cases) {
    WCHAR wide[16];
    int n = MultiByteToWideChar(CP_ACP, 0, c.sjis, -1, wide, 16);
    ASSERT_EQ(n, (int)c.wide.size() + 1) << c.sjis;  // the NUL is counted
    EXPECT_EQ(std::u16string(wide, n - 1), c.wide);
    char back[16];
    int m = WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 16, nullptr, nullptr);
    ASSERT_EQ(m, (int)std::string(c.sjis).size() + 1);
    EXPECT_STREQ(back, c.sjis);
  }
  // The literals of the game's sources are CP932 bytes at run time.
  EXPECT_STREQ("ソ表", "\x83\x5C\x95\x5C");
}

TEST(CodePages, LengthRules) {
  const char* text = "\x83\x5C\x95\x5C";
  // Output size 0 measures; an explicit length converts no NUL.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 4, nullptr, 0), 2);
  WCHAR small[1];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, small, 1), 0);  // too small
  // UTF-8 both ways.
  WCHAR wide[8];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, u8"表示", -1, wide, 8), 3);
  char narrow[16];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, 16, nullptr, nullptr), 5);
  EXPECT_STREQ(narrow, "\x95\x5C\x8E\xA6");
  // A character CP932 lacks becomes the default character and is reported.
  const WCHAR accented[] = {u'\u00E9', 0};
  BOOL used = FALSE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, accented, -1, narrow, 16, nullptr, &used), 2);
  EXPECT_TRUE(used);
  EXPECT_STREQ(narrow, "?");
  // Bad arguments.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 0, wide, 8), 0);
}

TEST(Folders, AppDataFollowsXdgDataHome) {
  std::string saved = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  bool had = getenv("XDG_DATA_HOME") != nullptr;
  std::string folder = harness::MakeTempFolder("appdata") + "/data/home";
  char out[260];
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, out, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(std::string(out), folder);
  // A relative value is ignored, as the XDG rules say.
  setenv("XDG_DATA_HOME", "relative/path", 1);
  setenv("HOME", "/home/someone", 1);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, out, CSIDL_APPDATA, FALSE));
  EXPECT_EQ(std::string(out), "/home/someone/.local/share");
  if (had) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");

  std::string made = harness::MakeTempFolder("mkdir") + "\\sub";
  EXPECT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(made.c_str(), nullptr));  // already there
}

TEST(Libraries, LoadedByPathOnly) {
  EXPECT_EQ(LoadLibraryA("C:\\no\\such\\library.so"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  // A bare name is not looked up on the system's search path.
  EXPECT_EQ(LoadLibraryA("libc.so.6"), nullptr);
  Dl_info info;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&strlen), &info), 0);
  std::string full = info.dli_fname;
  HMODULE libc = LoadLibraryA(full.c_str());
  ASSERT_NE(libc, nullptr) << full;
  EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
  EXPECT_TRUE(FreeLibrary(libc));
  // Relative to the current directory, with Windows separators.
  std::string folder = full.substr(0, full.rfind('/'));
  std::string name = full.substr(full.rfind('/') + 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  HMODULE relative = LoadLibraryA((".\\" + name).c_str());
  EXPECT_NE(relative, nullptr);
  if (relative) FreeLibrary(relative);
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(Clock, CounterIsMonotonicNanoseconds) {
  int64_t f = 0, a = 0, b = 0;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f, 1000000000LL);
  QueryPerformanceCounter(&a);
  SleepEx(2, TRUE);
  QueryPerformanceCounter(&b);
  EXPECT_GE(b - a, 2000000LL);
}

TEST(MessageBoxTest, WithoutADisplayTheTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "２重起動は許可されてません", "ERROR", MB_OK | MB_ICONERROR), IDOK);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR"), std::string::npos);
  EXPECT_NE(err.find(u8"２重起動は許可されてません"), std::string::npos) << err;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// While a box is open the queue is looked at for what ends the game: the
// quit of a termination signal, the close box and Alt+F4, behind any number
// of other events. What is found stays queued, and the frame then reads it
// as the close or the Alt+F4 that it is.
TEST(MessageBoxTest, TheEventsThatEndTheGameAreFoundAndLeftQueued) {
  ASSERT_TRUE(kit::StartVideo());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const struct {
    const char* name;
    SDL_Event event;
    bool ends;
  } cases[] = {
      {"quit", quit, true},
      {"close box", WindowEvent(SDL_WINDOWEVENT_CLOSE), true},
      {"Alt+F4", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), true},
      {"right Alt+F4", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_RALT), true},
      {"Alt+F4 with Shift", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT | KMOD_LSHIFT), true},
      {"F4", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_NONE), false},
      {"Ctrl+F4", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LCTRL), false},
      {"Alt+F4 released", KeyEvent(SDL_KEYUP, SDLK_F4, KMOD_LALT), false},
      {"Alt+F5", KeyEvent(SDL_KEYDOWN, SDLK_F5, KMOD_LALT), false},
      {"Alt+Enter", KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), false},
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
  };
  for (const auto& c : cases) {
    for (int ahead : {0, 300}) {
      SCOPED_TRACE(std::string(c.name) + ", behind " + std::to_string(ahead));
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      SDL_Event other = WindowEvent(SDL_WINDOWEVENT_EXPOSED);
      for (int i = 0; i < ahead; ++i) ASSERT_EQ(SDL_PushEvent(&other), 1);
      SDL_Event event = c.event;
      ASSERT_EQ(SDL_PushEvent(&event), 1);
      EXPECT_EQ(kit::PumpForEndingEvent(), c.ends);
      EXPECT_EQ(kit::PumpForEndingEvent(), c.ends);  // looked at, not taken
      // The frame's reading of the queue: the event is still its last one.
      kit::WindowMessage last, m;
      int messages = 0;
      while (kit::PeekWindowMessage(&m)) last = m, ++messages;
      const bool closes = last.message == kit::KIT_WM_CLOSE ||
                          (last.message == kit::KIT_WM_SYSKEYDOWN && last.wParam == kit::KIT_VK_F4);
      EXPECT_EQ(closes, c.ends) << "message " << last.message << " of " << messages;
    }
  }
  kit::StopVideo();
}

}  // namespace
