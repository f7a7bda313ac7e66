#!/bin/bash
# Plays the built game in a real X window (Xvfb) the way a player would, with
# an empty save folder: title -> new game -> slot 1 -> greeting -> chapter
# card -> battle; a unit walks and waits; the system menu suspends; the title
# loads slot 1 again and the battle stands as it was left; the turn ends and
# the enemy phase plays; the game is suspended once more and quit from the
# title. Checks pixels where the screens draw and the save files the game
# writes. Screenshots are kept in the artifacts folder when a check fails.
#
# usage: real_window_play.sh <game executable> <artifacts folder>
set -u
source "$(dirname "$0")/play_helpers.sh"

# Colours on the battle map while the camera rests at its start (cells are 60
# pixels; cell (3, 4), character 0's start, is centred near (390, 425)).
BLUE="47,111,181,40"          # a ready unit's shirt
DONE="48,71,102,30"            # the same unit drawn darker once it has acted
IN_RANGE="100,152,150,35"      # grass under the blue of a movement range
# The command menu at the left: its first entry and, below it, wait.
FIRST_COMMAND_LIT="78,215,232,196,106,30"
WAIT_COMMAND_LIT="78,245,232,196,106,30"

# A loaded battle takes keys once its player banner (90 frames) is over: the
# cursor then rests on the first unit, and its pop-up and movement range show
# (neither shows under the banner). A loaded machine can stretch the load and
# the banner well past any fixed wait, so the road waits for the screen.
battle_ready() {
  PROBE_TRIES=120 probe "$1" "450,250,$IN_RANGE" "600,306,78,96,122,30"
}

road() {
  start_game
  probe 01-title "${TITLE_MENU[@]}"
  choose_slot_1
  probe 02-greeting "640,200,240,228,200,30"
  [ -f "$saves/save00.dat" ] && fail "a new game wrote a slot file before any save"
  key z 3
  probe 03-chapter-card "640,500,40,35,55,30"
  key z 5    # the battle starts, the player banner shows for 90 frames
  sleep 2
  # Character 0 stands on cell (3, 4); (4, 4) and (5, 4) are free.
  probe 04-battle "390,425,$BLUE" "510,425,$IN_RANGE" "1180,60,90,110,126,40"
  key z 0.6              # select the unit under the cursor
  key Right 0.5; key Right 0.5
  key z 2                # walk
  # The command menu takes decide only after its first frames: wait for it,
  # then for its last entry, wait, to be lit.
  probe 05-command-menu "$FIRST_COMMAND_LIT"
  key Down 0.5
  probe 05-wait-lit "$WAIT_COMMAND_LIT"
  sleep 0.5
  key z 1
  probe 05-moved "510,425,$DONE" "390,425,$IN_RANGE"
  key Up 0.5; key z 1    # an empty cell: the system menu
  key Up 0.4; key Up 0.4  # wraps to entry 3, suspend
  key z 0.6; key Left 0.5; key z 3
  probe 06-back-on-title "640,680,190,199,210,30"
  [ -f "$saves/save00.dat" ] || fail "suspend wrote no slot file"
  [ -f "$saves/save00chuukan.dat" ] || fail "suspend wrote no mid-battle file"
  cp "$saves/save00.dat" "$work/first-slot.dat"
  cp "$saves/save00chuukan.dat" "$work/first-chuukan.dat"

  choose_slot_1
  battle_ready 07-loaded
  probe 07-loaded "510,425,$DONE"
  # Suspend again at once: what the game writes is what it read.
  key Up 0.5; key z 1; key Up 0.4; key Up 0.4; key z 0.6; key Left 0.5; key z 3
  cmp -s "$saves/save00chuukan.dat" "$work/first-chuukan.dat" || fail "the loaded battle differs from the saved one"
  choose_slot_1
  battle_ready 07-loaded-again
  # End the turn (entry 4): a unit is still ready, so the box asks first.
  key Up 0.5; key z 1; key Up 0.4; key z 0.6; key Left 0.5; key z 1
  probe 08-enemy-phase "1180,60,90,110,126,40"
  sleep 20  # the enemies plan, walk and fight; the next player banner follows
  probe 09-next-turn "1180,60,90,110,126,40"
  key Up 0.5; key z 1; key Up 0.4; key Up 0.4; key z 0.6; key Left 0.5; key z 3
  probe 10-title-again "640,680,190,199,210,30"
  cmp -s "$saves/save00chuukan.dat" "$work/first-chuukan.dat" && fail "the enemy phase changed nothing that was saved"
  # Quit: the last title entry.
  key Up 0.5; key z 2
  expect_exit
  [ -f "$saves/globalsave.dat" ] || fail "no global save at exit"
}

play_road road "$@"
