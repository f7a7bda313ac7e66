// The mid-battle files "save0<n>chuukan.dat": what a battle changed.
#pragma once

void WriteBattleSuspendFile();
// Lays the current slot's mid-battle file over a battle just set up from
// its stage.
void LoadBattleSuspendFile();

// Writes the current slot's slot file and mid-battle file together: both are
// replaced, or neither is. False when either could not be written.
bool WriteSuspendSaves();
