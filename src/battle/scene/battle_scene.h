// The battle map, scene 7: the phase machine.
#pragma once

// Sets the phase machine up for a new battle: state, combat record, stage,
// map cursor, wipe and battle music.
void StartBattle();
// One battle frame (scene 7).
void UpdateBattleScene();
