#include "screens/key_config.h"

CKeyConfigManager KeyConfigManager;

CKeyConfigManager::CKeyConfigManager() {}

// The screen's bindings, capture and drawing come with their own code.
void CKeyConfigManager::Update() {}
void CKeyConfigManager::ResetCursor() { menuCursor = 0; }
void CKeyConfigManager::Begin() {}
void CKeyConfigManager::ClearFlags() {
  begun = 0;
  finished = 0;
}
void CKeyConfigManager::Draw() {}
bool CKeyConfigManager::IsFinished() { return finished != 0; }
void CKeyConfigManager::SelectSet(int32_t set) { requestedSet = set; }
void CKeyConfigManager::UpdateMenu() {}
void CKeyConfigManager::UpdateCapture() {}
void CKeyConfigManager::UpdateResetConfirm() {}
void CKeyConfigManager::CaptureKeyboardKey() {}
bool CKeyConfigManager::TakeUsableKey(int32_t*) { return false; }
void CKeyConfigManager::CapturePadButton() {}
void CKeyConfigManager::FindNewPadButtons() {}
void CKeyConfigManager::DrawMenu() {}
void CKeyConfigManager::DrawPrompt() {}
void CKeyConfigManager::DrawResetConfirm() {}
void CKeyConfigManager::DrawPadSet(const BindingSet&, int32_t) {}
void CKeyConfigManager::DrawKeyboardSet(const BindingSet&, int32_t) {}

const char* KeyNameOfCode(int32_t) { return "unknown"; }
