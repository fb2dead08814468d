#!/usr/bin/env bash
# Pictures of the chat screens for a person to look at: the client against the stand-in servers on
# a virtual X display, signed in, with its window at the given width (800 high) and theme. Writes
# <state>-<width>-<theme>.png into the folder for the states
#   new-chat       the chat page with the new chat's welcome
#   streaming      an answer on its way
#   answer-sources the finished answer with its sources panel open
#   source-menu    the composer's source menu open
#   rename-sheet   the open thread's rename sheet, from the chat header's menu
# Fails when a step's request does not reach the stand-in or a state looks like the one before it.
#
# Usage: chat_screens_under_xvfb.sh <dorvo> <dorvo-standin> <folder> <800|1300> <light|dark>
set -euo pipefail

source "$(dirname "$0")/xvfb_session.sh"
run_inside_xvfb "$0" "$@"

width="$4"
theme="$5"
case "$theme" in light | dark) ;; *) echo "unknown theme $theme" >&2; exit 2 ;; esac
# Where the controls are at each width (window coordinates, the menu bar included): the answer's
# "sources used" line once the answer has ended, the sources panel's close button, the composer's
# source button, the chat header's more button and the "Rename" entry of its menu.
case "$width" in
  800) sources_at="137 517"; panel_close_at=""; source_button_at="161 672"; header_more_at="714 50"; rename_at="667 84" ;;
  1300) sources_at="560 599"; panel_close_at="1267 54"; source_button_at="1065 718"; header_more_at="1138 52"; rename_at="1209 87" ;;
  *) echo "no places measured for the width $width" >&2; exit 2 ;;
esac

session_start "$1" "$2" "$3" "themeMode=$theme"
session_resize "$width" 800
name() { echo "$1-$width-$theme"; }

session_sign_in
wait_for 100 logged '^api GET /chat/threads bearer=valid$' || fail "the chat page did not load its thread list"
sleep 2
park_pointer
shot "$(name new-chat)"

ask "Explain the release process in detail"
wait_for 100 logged '^api POST /chat bearer=valid$' || fail "the question did not reach /chat"
sleep 2.5
shot "$(name streaming)"
wait_for 300 logged '^chat answered$' || fail "the answer did not end within 30 seconds"
sleep 1.5

read -r x y <<< "$sources_at"
click_at "$x" "$y"
sleep 1
park_pointer
shot "$(name answer-sources)"
# The side panel of a wide window stays until it is closed; a narrow window's sheet closes with
# Escape.
if [ -n "$panel_close_at" ]; then
  read -r x y <<< "$panel_close_at"
  click_at "$x" "$y"
else
  xdo key Escape
fi
sleep 0.5

read -r x y <<< "$source_button_at"
click_at "$x" "$y"
sleep 1
shot "$(name source-menu)"
xdo key Escape
sleep 0.5

read -r x y <<< "$header_more_at"
click_at "$x" "$y"
sleep 1
read -r x y <<< "$rename_at"
click_at "$x" "$y"
sleep 1
park_pointer
shot "$(name rename-sheet)"
xdo key Escape
sleep 0.5

# A click that missed its control leaves the window as it was: every state must look different
# from the one before it.
previous=""
for state in new-chat streaming answer-sources source-menu rename-sheet; do
  [ -s "$shots/$(name "$state").png" ] || fail "no picture of $state"
  if [ -n "$previous" ] && same_region "$shots/$(name "$previous").png" "$shots/$(name "$state").png" "${width}x800+0+0"; then
    fail "$state looks like $previous: a click missed"
  fi
  previous="$state"
done
pass "$width $theme: pictures in $shots"
