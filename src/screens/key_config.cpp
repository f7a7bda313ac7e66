#include "screens/key_config.h"

CKeyConfigManager KeyConfigManager;

// The screen's bindings, capture and drawing come with their own code.
void CKeyConfigManager::Update() {}
void CKeyConfigManager::Draw() {}
