// The folder that holds every file the game writes (key map, slot files,
// mid-battle files, global save).
//
// It is <application data>/Ostrevan/Quarrendelsave_R51/, the application-data
// folder being $XDG_DATA_HOME when that is an absolute path, else
// $HOME/.local/share; when neither can be had it is "./save/" beside the
// program. Paths end in '/', so file names are appended directly.
#pragma once

#include <string>

// The save folder path, ending in '/'. Built by the same rule on every call.
std::string SaveFolderPath();
// Its parent, the maker folder (or "./save/" as well), ending in '/'.
std::string MakerFolderPath();

// Creates the maker folder and then the save folder when missing. When one
// cannot be made the player is told in a box and the game goes on.
void CreateSaveFolders();
