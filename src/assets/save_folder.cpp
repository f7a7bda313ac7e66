#include "assets/save_folder.h"

#include <sys/stat.h>

#include "kit/win32.h"

namespace {

constexpr const char* kFallbackFolder = "./save/";

// <application data> + tail, or "./save/" when the application-data folder
// cannot be had. The shell call also creates that folder when it is missing.
std::string AppDataPlus(const char* tail) {
  char folder[260] = {};
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE)) return kFallbackFolder;
  return std::string(folder) + tail;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void ShowSaveFolderError() {
  MessageBoxA(nullptr,
              "セーブフォルダを作れませんでした。\nオストレヴァン☆までご連絡ください。",
              "エラー", MB_OK);
}

}  // namespace

std::string MakerFolderPath() { return AppDataPlus("/Ostrevan/"); }

std::string SaveFolderPath() { return AppDataPlus("/Ostrevan/Quarrendelsave_R51/"); }

void CreateSaveFolders() {
  const std::string maker = MakerFolderPath();
  const std::string save = SaveFolderPath();
  if (!PathExists(maker) && !CreateDirectoryA(maker.c_str(), nullptr)) {
    ShowSaveFolderError();
    return;
  }
  if (!PathExists(save) && !CreateDirectoryA(save.c_str(), nullptr)) ShowSaveFolderError();
}
