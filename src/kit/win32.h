// The few Windows services the game calls, as small shims that keep their
// Windows names and calling conventions, built on POSIX, iconv and SDL.
#pragma once

#include <cstdint>
#include <cstddef>

using BOOL = int;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using HWND = void*;
using HMODULE = void*;
using FARPROC = void*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

enum : UINT {
  MB_OK = 0x00000000u,
  MB_ICONERROR = 0x00000010u,
  MB_ICONWARNING = 0x00000030u,
  MB_ICONINFORMATION = 0x00000040u,
};
enum : int { IDOK = 1 };

enum : UINT {
  CP_ACP = 932,  // the game's ANSI code page: CP932
  CP_UTF8 = 65001,
};

enum : int { CSIDL_APPDATA = 0x001a };

// Shows a message box (text and caption are CP932) and returns once it is
// answered. The window's events go on being read meanwhile: a termination
// signal, the close box or Alt+F4 ends the box at once and stays queued, so
// the game ends as it would without a box. When no box can be shown the
// caption and text go to standard error. Returns IDOK.
int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);

// Reads an integer from a profile (INI) file with Windows' rules: section and
// key matched case-insensitively, names and values trimmed, the first match
// wins; leading blanks, an optional sign, a 0x / 0o / 0b prefix, digits up to
// the first non-digit. A missing file, section or key, or an empty value,
// gives the default.
// The profile file is read only when it is a regular file of at most
// kMaxProfileFileBytes; otherwise every key gives its default.
constexpr uint64_t kMaxProfileFileBytes = 1u << 20;
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path);

// Code page conversions with Windows' length rules: a source length of -1
// means NUL-terminated (the NUL is converted and counted); an output size of 0
// only measures. Returns the number of units written (or needed), 0 on error
// (bad input or too small a buffer).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                        int dstChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                        int dstBytes, LPCSTR defaultChar, BOOL* usedDefault);

// Shared libraries by path ('\' separators become '/'); a relative path is
// taken from the current directory only, never from the system search path.
HMODULE LoadLibraryA(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// Creates one folder; FALSE when it cannot (also when it already exists).
BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes);

// CSIDL_APPDATA: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. out must hold 260 bytes. With create, the folder is made.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR out, int csidl, BOOL create);

// Monotonic high-resolution clock in nanoseconds (frequency 1e9).
BOOL QueryPerformanceCounter(int64_t* counter);
BOOL QueryPerformanceFrequency(int64_t* frequency);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
// Milliseconds since the system started, monotonic, wrapping at 2^32.
DWORD timeGetTime();
