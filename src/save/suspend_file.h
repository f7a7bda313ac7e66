// The mid-battle files "save0<n>chuukan.dat": what a battle changed.
#pragma once

void WriteBattleSuspendFile();
// Lays the current slot's mid-battle file over a battle just set up from
// its stage.
void LoadBattleSuspendFile();
