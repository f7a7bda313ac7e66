// The battle map, scene 7.
#pragma once

void UpdateBattleScene();
