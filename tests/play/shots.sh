#!/bin/bash
# Takes screenshots of the game in a real X window (Xvfb) for a person to look
# at: the README's battle picture and the screens that write the longest
# names, classes, items and numbers over their pictures. Checks nothing; the
# PNGs land in the output folder.
#
# Roads, each in a run of its own that starts at the title:
# - battle: the title (docs/title.png); a new game in slot 1 walks its first
#   unit two cells to the right and the battle picture is taken with the
#   command menu open (docs/battle.png); the game is suspended. Slot 2 then
#   loads a crafted save: Grits (レンジャー), Siger and Bell (シールドナイト)
#   and Rolen stand together, carrying the longest item names; one enemy
#   stands beside Grits, the others have fallen, and Grits is one point short
#   of a level. The road shows the unit pop-ups and status windows, the
#   system menu and its suspend question, Grits' attack (its forecast, the
#   exchange, the level-up panel), then Rolen's spell, which ends the battle,
#   and the trial end.
# - game-over: slot 3 holds the same battle with Grits on his last point
#   beside a strong enemy; he attacks, falls to the counter, and the game
#   over screen follows.
# - preparation: slot 4 names the preparation screen for the same party,
#   with items in the bag: its menu, the sortie list, the map mode, the item
#   screen with the exchange and the bag's list.
#
# usage: shots.sh <game executable> <output folder> [road ...]
#        (every road when none is named)
set -u
if [ -z "${Q_INSIDE:-}" ]; then
  mkdir -p "$2" || exit 1
  export Q_SHOT_OUT="$(cd "$2" && pwd)"
fi
source "$(dirname "$0")/play_helpers.sh"

fixtures="$play_here/../fixtures/saves"

# The crafted slots 2, 3 and 4, made from the new game's files (line numbers
# are the files' own; all keep their line ends).
craft_slots() {
  python3 - "$fixtures" "$saves" <<'EOF'
import sys
src, dst = sys.argv[1], sys.argv[2]

def edit(name, lines):
    with open(f"{src}/{name}", newline="") as f:
        text = f.read().splitlines(keepends=True)
    end = text[0][len(text[0].rstrip("\r\n")):]
    for number, value in lines.items():
        text[number - 1] = value + end
    return text, end

def write(name, lines):
    with open(f"{dst}/{name}", "w", newline="") as f:
        f.writelines(lines)

SIGER = "10 54 31 31 11 0 9 5 6 14 4 4"
BELL = "20 99 100 100 18 3 17 15 16 17 12 4"
ROLEN = "12 40 38 38 12 30 30 11 12 8 9 6"
RIA = "1 0 15 15 2 2 9 6 5 2 2 5"
NINY = "1 0 12 12 0 4 4 8 5 0 5 4"

# Slot file: line 3 the scene, four lines per character from line 5 (id 0
# first), then the party item list at line 61, then one inventory line per
# character. Grits (レンジャー), Siger and Bell (シールドナイト) and Rolen stand
# together, carrying the longest item names.
def slot_file(name, scene, grits, bag=()):
    lines = {3: scene}
    for i, party, cell, stats in ((0, "1 1", "3 6", grits), (1, "1 0", "0 0", RIA), (3, "1 1", "2 5", SIGER),
                                  (6, "1 0", "0 0", NINY), (12, "1 1", "2 7", BELL), (13, "1 1", "2 6", ROLEN)):
        b = 5 + 4 * i
        lines.update({b: party, b + 1: cell, b + 2: stats, b + 3: "0"})
    slot, end = edit("new_game_save00.dat", lines)
    # Party items (id, uses, spare / owner, the character's id + 1, 0 for
    # the bag), then the inventories: Grits holds クレセントダガー first, so
    # he fights with it.
    items = [(1, 0), (1, 1), (100, 1), (2, 1), (20, 4), (41, 4), (31, 13), (2, 13), (41, 14), (26, 14)]
    items += [(item, 0) for item in bag]
    body = [f"{len(items)}{end}"]
    for item, owner in items:
        body += [f"{item} 20 0{end}", f"{owner}{end}"]
    inventory = ["0 0 0 0 0"] * 14
    inventory[0] = "3 1 2 0 0"
    inventory[3] = "4 5 0 0 0"
    inventory[12] = "7 6 0 0 0"
    inventory[13] = "8 9 0 0 0"
    write(name, slot[:60] + body + [v + end for v in inventory])

# Mid-battle file: the same four lines per character, then five per enemy
# from line 57 (dead / cell / stats / acted / status): the first enemy
# stands beside Grits, the others have fallen.
def battle_file(name, grits, enemy):
    battle = {}
    for i, party, cell, stats in ((0, "1 1 0", "3 6", grits), (1, "1 0 0", "0 0", RIA), (3, "1 1 0", "2 5", SIGER),
                                  (6, "1 0 0", "0 0", NINY), (12, "1 1 0", "2 7", BELL), (13, "1 1 0", "2 6", ROLEN)):
        b = 1 + 4 * i
        battle.update({b: party, b + 1: cell, b + 2: stats})
    battle.update({57: "0", 58: "4 6", 59: enemy})
    for k in range(1, 4):
        battle[57 + 5 * k] = "1"
    text, _ = edit("new_game_save00chuukan.dat", battle)
    write(name, text)

# Slot 2: Grits one point short of a level, a weak enemy beside him.
grits = "1 99 20 20 4 1 30 20 7 4 1 6"
slot_file("save01.dat", "7", grits)
battle_file("save01chuukan.dat", grits, "1 0 16 16 4 0 4 3 5 3 1 5")
# Slot 3: Grits on his last point, slow and unlucky, beside an enemy that
# outlasts his blow and whose counter cannot miss: the battle is lost.
loser = "1 0 20 1 4 1 9 0 0 4 1 6"
slot_file("save02.dat", "7", loser)
battle_file("save02chuukan.dat", loser, "1 0 60 60 30 0 50 0 0 30 30 5")
# Slot 4: the same party on the preparation screen, weapons, a staff and a
# trap in the bag.
slot_file("save03.dat", "3", grits, (2, 31, 41, 100, 1, 26, 20, 5, 30))
EOF
}

# shot_png <name>: the screen now, as <name>.png in the output folder.
shot_png() {
  shot "$1"
  pnmtopng "$work/$1.ppm" > "$Q_SHOT_OUT/$1.png" 2>/dev/null || fail "no PNG of $1"
}

# The system menu from the free cursor on an empty cell, entry `suspend`.
open_suspend_question() {
  key z 1; key Up 0.4; key Up 0.4; key z 0.8
}

# choose_slot <n>: from the title, the slot screen, its cursor taken to the
# top of the first column and then down to slot n (0 to 3), which loads.
choose_slot() {
  key z 2
  for _ in 1 2 3 4; do key Up 0.3; done
  for _ in $(seq 1 "$1"); do key Down 0.4; done
  probe "slot-$1" "83,$((120 + 105 * $1)),255,224,128,30"
  key z 3
}

# The game ends on its way out (SIGTERM), wherever the road left it.
end_game() {
  kill "$pid"
  wait "$pid"
  pid=""
}

# The title, then a new game in slot 1 to the README's battle picture, then
# the crafted battle of slot 2 to the trial end.
battle_road() {
  start_game
  probe title "${TITLE_MENU[@]}"
  sleep 2
  shot_png readme-title
  choose_slot_1
  probe greeting "640,200,240,228,200,30"
  key z 3
  probe chapter-card "640,500,40,35,55,30"
  key z 5
  sleep 2
  probe battle "1180,60,90,110,126,40"
  key z 0.6; key Right 0.5; key Right 0.5
  key z 2
  probe command-menu "78,215,232,196,106,30"
  sleep 1
  shot_png readme-battle
  key x 1; key x 1  # back to the unit's first cell, then the free cursor
  key Up 0.5
  open_suspend_question; key Left 0.5; key z 3
  probe back-on-title "640,680,190,199,210,30"

  # Slot 2, the crafted battle: the cursor starts on Grits.
  choose_slot 1
  sleep 6
  shot_png 1-popup-grits
  key c 1.5; shot_png 1-status-grits; key x 1
  key Left 0.6; shot_png 3-popup-rolen
  key c 1.5; shot_png 1-status-rolen; key x 1
  key Up 0.6; shot_png 3-popup-siger
  key c 1.5; shot_png 1-status-siger; key x 1
  key Down 0.5; key Down 0.6; shot_png 3-popup-bell
  key c 1.5; shot_png 1-status-bell; key x 1
  key Up 0.5; key Right 0.5; key Right 0.6; shot_png 3-popup-enemy
  key c 1.5; shot_png 1-status-enemy; key x 1
  # (3, 5), above Grits, is free.
  key Left 0.5; key Up 0.6
  key z 1; shot_png 6-system-menu
  key Up 0.4; key Up 0.4; key z 1; shot_png 6-suspend-question
  key z 0.6; key x 1  # no, then back to the map
  key Down 0.6
  shot_png 5-hud
  # Grits attacks from where he stands: decide, decide on his own cell, the
  # first command, the enemy. It survives; his experience passes 100.
  key z 0.8; key z 2
  shot_png 2-command-menu
  key z 1; sleep 2  # the forecast fades in
  shot_png 2-forecast
  key z 0.1
  for i in $(seq -w 1 20); do sleep 0.5; shot_png "4-exchange-$i"; done
  key z 1; shot_png 4-level-up-all
  key z 2; shot_png 4-after-exchange
  # The cursor stays on the enemy. Rolen, two cells to its left, finishes
  # it with his spell (range 2).
  key Left 0.5; key Left 0.6; key z 0.8; key z 2; key z 1; sleep 2
  shot_png 2-forecast-rolen
  key z 0.1
  for i in $(seq -w 1 12); do sleep 0.5; shot_png "7-trial-end-$i"; done
  sleep 2
  shot_png 7-trial-end-line
  key z 3
  shot_png 5-trial-end-message
  sleep 3
  shot_png 5-trial-end-message-2
  end_game
}

# Slot 3: Grits attacks, falls to the counter, and the battle is lost.
game_over_road() {
  start_game
  probe title "${TITLE_MENU[@]}"
  choose_slot 2
  sleep 6
  key z 0.8; key z 2; key z 1; sleep 2
  shot_png 8-forecast-last-point
  key z 0.1
  for i in $(seq -w 1 16); do sleep 0.5; shot_png "8-game-over-$i"; done
  sleep 2
  shot_png 8-game-over
  end_game
}

# Slot 4, the preparation screen: its menu, the sortie list, the map mode,
# the item screen with its exchange and the bag's list.
preparation_road() {
  start_game
  probe title "${TITLE_MENU[@]}"
  choose_slot 3
  sleep 3
  shot_png 9-prep-menu
  key Down 0.6; shot_png 9-prep-menu-map
  key Down 0.6; shot_png 9-prep-menu-items
  key Up 0.4; key Up 0.4
  key z 1; shot_png 9-prep-sortie
  key Right 0.4; key Down 0.6; shot_png 9-prep-sortie-bell
  key x 1
  # The map mode: its cursor and the status window of the unit under it,
  # then cancel on an empty cell back to the menu.
  key Down 0.4; key z 1; shot_png 9-prep-map-mode
  for k in Right Right Right Down Down Down Down Down Down; do key $k 0.3; done
  sleep 0.5; shot_png 9-prep-map-mode-status
  for _ in 1 2 3 4 5 6 7 8; do key Up 0.3; done
  key x 1; shot_png 9-prep-menu-again
  # The item screen: the unit list, the item menu, the exchange with Siger
  # (the partner cursor starts on Ria, two places before him), the slots,
  # then the bag's list.
  key Down 0.4; key Down 0.4; key z 1; shot_png 9-items-units
  key z 1; shot_png 9-items-menu
  key z 0.6; key Down 0.4; key Down 0.6; shot_png 9-items-exchange
  key z 0.6; shot_png 9-items-exchange-slots
  key z 0.6; shot_png 9-items-exchange-partner-slot
  key x 0.4; key x 0.4; key x 0.6
  for _ in 1 2 3 4 5 6; do key Down 0.3; done
  key z 1; sleep 2; shot_png 9-items-bag
  end_game
}

road() {
  mkdir -p "$saves"
  craft_slots
  for part in ${Q_SHOT_PARTS:-battle game-over preparation}; do
    case "$part" in
      battle) battle_road ;;
      game-over) game_over_road ;;
      preparation) preparation_road ;;
      *) fail "no road $part" ;;
    esac
  done
}

[ -z "${Q_INSIDE:-}" ] && export Q_SHOT_PARTS="${*:3}"
play_road road "$1" "${Q_SHOT_OUT:-}"
