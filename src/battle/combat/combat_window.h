// The combat window: the forecast and exchange panels drawn over the battle
// map from the combat record, one of four layouts (attack, heal, re-action,
// trap), then by exchange state the experience, level-up, level and stat
// panels. Its slide and fade values live in the record.
#pragma once

struct CombatExchange;

// The whole window for one frame.
void DrawCombatWindow(CombatExchange& exchange);
void DrawAttackPanel(CombatExchange& exchange);
void DrawHealPanel(CombatExchange& exchange);
void DrawDancePanel(CombatExchange& exchange);
void DrawTrapPanel(CombatExchange& exchange);
// Portraits of the attack layout, of the heal and re-action layouts, and of
// the trap layout.
void DrawCombatFaces(CombatExchange& exchange);
void DrawSupportFaces(CombatExchange& exchange);
void DrawActorFace(CombatExchange& exchange);
