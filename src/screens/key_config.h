// The key-configuration screen (a sub-screen of the title).
#pragma once

class CKeyConfigManager {
 public:
  virtual ~CKeyConfigManager() = default;
  virtual void Update();
  virtual void Draw();
};
extern CKeyConfigManager KeyConfigManager;
