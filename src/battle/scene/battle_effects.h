// The battle effects: short-lived signs on the battle map.
#pragma once

// Fills the battle field's effect list once at start-up.
void CreateEffectPool();
