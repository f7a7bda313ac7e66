#include "battle/field/trap.h"

CTrapBaseObject::CTrapBaseObject() : name("わな") {}

CTrap_Torabasami::CTrap_Torabasami() {
  name = "トラバサミ";
  effectText = "５ターン足止め！";
  kind = kTrapKindBearTrap;
  spriteU = 0;
  spriteV = 0;
  turns = 5;
}

CTrap_Otosiana::CTrap_Otosiana() {
  name = "落とし穴";
  effectText = "２ターン行動不能！";
  kind = kTrapKindPitfall;
  spriteU = 60;
  spriteV = 0;
  turns = 2;
}

void CTrapBaseObject::Draw() {}
void CTrapBaseObject::DrawInfo() {}
void CTrap_Torabasami::Update() {}
void CTrap_Otosiana::Update() {}
