#!/bin/bash
# Plays the built game in a real X window (Xvfb) with an empty save folder:
# from the title into the configuration and its key configuration, the
# eleven actions captured again with decide moved from Z to J, back out and
# quit from the title. KeyMap.ini must then hold the new key. A second start
# of the program must obey it: Z no longer opens the slot screen from the
# title, J does. Checks pixels where the screens draw; screenshots are kept
# in the artifacts folder when a check fails.
#
# usage: key_binding_play.sh <game executable> <artifacts folder>
set -u
source "$(dirname "$0")/play_helpers.sh"

CONFIG_ON_VOLUME="200,165,232,196,106,30"  # the configuration's first item, selected
CONFIG_ON_KEYS="200,393,232,196,106,30"    # its key-configuration item, selected
KEY_CONFIG_ON_START="655,175,232,196,106,30"  # the key configuration's start item, selected
KEY_CONFIG_HEADING="1100,105,76,92,122,30"
# The decide row's key name at (900, 324): a Z has its diagonal where a J
# has nothing, and a J its stem where a Z has nothing.
DECIDE_IS_Z=("904,335,245,245,245,45" "907,334,56,64,81,45")
DECIDE_IS_J=("904,335,75,89,119,45" "907,334,214,214,214,45")
SLOT_1_FRAME="83,120,255,224,128,30"        # the slot screen's cursor frame round slot 1
SLOT_PANEL="600,100,76,81,103,25"           # slot 5's panel

road() {
  start_game
  probe 01-title "${TITLE_MENU[@]}"
  [ -e "$saves/KeyMap.ini" ] && fail "KeyMap.ini written before any binding was changed"
  key Down; key Down; key z 1     # the configuration entry
  probe 02-config "$CONFIG_ON_VOLUME"
  key Down; key Down; key Down; key z 1
  probe 03-key-config "$KEY_CONFIG_ON_START" "$KEY_CONFIG_HEADING" "${DECIDE_IS_Z[@]}"
  key z 1                          # start setting, then each action in turn
  for k in Up Down Left Right j x c v a space s; do key "$k" 0.3; done
  probe 04-captured "$KEY_CONFIG_ON_START" "${DECIDE_IS_J[@]}"
  printf '%s\r\n' "[CONTROLLER]" PAD=0 KEYBOARD=1 PAD_1=0 PAD_2=1 PAD_3=2 PAD_4=3 PAD_5=6 PAD_6=7 PAD_7=8 \
    KEY_UP=200 KEY_DOWN=208 KEY_RIGHT=205 KEY_LEFT=203 KEY_1=36 KEY_2=45 KEY_3=46 KEY_4=47 KEY_5=30 \
    KEY_6=31 KEY_7=57 > "$work/want-KeyMap.ini"
  cmp -s "$saves/KeyMap.ini" "$work/want-KeyMap.ini" || fail "KeyMap.ini does not hold J for decide"
  key Left 0.6; key j 1            # the exit item, with the new decide key
  probe 05-config-again "$CONFIG_ON_KEYS"
  key x 1                          # cancel, still X: back to the title
  probe 06-title "${TITLE_MENU[@]}"
  key Down; key Down; key j 2      # from the configuration entry to quit
  expect_exit

  start_game
  probe 07-title-restarted "${TITLE_MENU[@]}"
  key z
  probe_not 08-old-decide 2 "$SLOT_1_FRAME" "$SLOT_PANEL"
  probe 08-old-decide "${TITLE_MENU[@]}"
  key j 1
  probe 09-slots "$SLOT_1_FRAME" "$SLOT_PANEL"
  key x 1
  probe 10-title "${TITLE_MENU[@]}"
  key Up; key j 2                  # the quit entry
  expect_exit
  cmp -s "$saves/KeyMap.ini" "$work/want-KeyMap.ini" || fail "KeyMap.ini changed on the second run"
}

play_road road "$@"
