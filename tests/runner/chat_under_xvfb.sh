#!/usr/bin/env bash
# Chats end to end on a virtual X display: the client against the stand-in servers (with their
# in-memory chats) as an on-premise deployment, signed in through the browser step that
# scripts/follow-sign-in takes, then driven through the mouse and the keyboard as a person would:
#   chat-page  signed in, the chat page has asked the core API with a token the identity server
#              issued, is still there two seconds later and has loaded its thread list;
#   answered   a question typed into the composer and sent with Enter reached "/chat" and its
#              answer was written to its end (the stand-in's "chat answered");
#   stopped    a second question, one that asks for a long answer ("in detail"), is stopped with
#              the stop button halfway: the client leaves the stream, the partial answer stays
#              as it was, and the send button is back in place of the stop button;
#   renamed    the open thread renamed through its row's menu ("Rename") and the rename sheet:
#              the server gets the new title and the row shows it;
#   deleted    the oldest thread deleted through its row's menu and the confirmation: the server
#              deletes that thread and its row is gone.
# Each step prints PASSED or FAILED (with both programs' output); --until <step> stops after it.
# Screenshots of the window go into the given folder, named after the steps:
#   01-login 02-chat-page 03-question 04-streaming 05-answered 06-stopping 07-stopped
#   08-row-menu 09-rename-sheet 10-renamed 11-delete-confirmation 12-deleted
#
# Usage: chat_under_xvfb.sh [--until <step>] <dorvo> <dorvo-standin> <screenshot-folder>
# The composer takes the keyboard focus when the chat page opens. The window keeps its first
# size (1280x800), for which the places of the thread rows below are measured.
set -euo pipefail

steps=(chat-page answered stopped renamed deleted)
until_step=deleted
if [ "${1:-}" = "--until" ]; then
  until_step="$2"
  shift 2
fi
case " ${steps[*]} " in *" $until_step "*) ;; *) echo "unknown step $until_step" >&2; exit 2 ;; esac

source "$(dirname "$0")/xvfb_session.sh"
run_inside_xvfb "$0" --until "$until_step" "$@"

session_start "$1" "$2" "$3"
rm -f "$shots"/[01][0-9]-*.png "$shots"/failed.png
done_with() {
  pass "$1"
  if [ "$until_step" = "$1" ]; then
    echo "screenshots in $shots"
    grep -E '^(identity|api|chat) ' "$home/standin.out"
    exit 0
  fi
}

# The window at 1280x800: the band of the composer's buttons, where the stop button is looked for
# (the answer's avatar above it has the same colour), and where the thread rows are.
composer_area=1280x60+0+688
primary='#6486F7'
row_x=160
first_row_y=320
row_pitch=38
row_area() { echo "170x30+60+$((first_row_y - 15 + ($1 - 1) * row_pitch))"; }

shot 01-login
session_sign_in
sleep 2
kill -0 "$client_pid" 2>/dev/null || fail "the client ended"
# A second sign-in would mean the client went back to the login page.
[ "$(logged_count '^identity GET /authorize$')" -eq 1 ] || fail "the client signed in again"
# Only the pictures and file links of /demo/ go without a token.
if grep -E ' bearer=(invalid|none)$' "$home/standin.out" | grep -qv '^api GET /demo/'; then
  fail "a request carried no token or one the server did not issue"
fi
# The chat page's side panel lists the threads, the stand-in's earlier chats among them.
wait_for 100 logged '^api GET /chat/threads bearer=valid$' || fail "the chat page did not load its thread list"
shot 02-chat-page
done_with chat-page

# Ask: type into the composer and send with Enter.
xdo windowfocus --sync "$window" || true
xdo type --delay 20 "Which steps does a release need?"
sleep 0.5
shot 03-question
xdo key Return
wait_for 100 logged '^api POST /chat bearer=valid$' || fail "the question did not reach /chat"
sleep 1.5
shot 04-streaming
wait_for 300 logged '^chat (answered|left by the client)$' || fail "the answer did not end within 30 seconds"
logged '^chat answered$' || fail "the client left the answer before its end"
sleep 1.5
shot 05-answered
done_with answered

# Stop a long answer once its text has been streaming for a while. The stand-in sends it a word at
# a time, a chunk every 30 ms after about a second of tool call and web search, so the answer
# takes more than ten seconds: the stop button is looked for as soon as the question is sent, and
# pressed a second and a half after it shows.
ask "Explain the release process in detail"
asked_twice() { test "$(logged_count '^api POST /chat bearer=valid$')" -eq 2; }
wait_for 100 asked_twice || fail "the second question did not reach /chat"
# The stop button: a round button of the primary colour with a filled white square in its middle
# (the send button's outlined arrow leaves most of that square coloured).
stop_shown() {
  shot 06-stopping
  stop="$(find_colour "$shots/06-stopping.png" "$primary" "$composer_area")"
  [ -n "$stop" ] || return 1
  local x="${stop% *}" y="${stop#* }"
  is_blank "$shots/06-stopping.png" "9x9+$((x - 4))+$((y - 4))" &&
    [ "$(pixel "$shots/06-stopping.png" "$x" "$y")" = "#FFFFFF" ]
}
wait_for 50 stop_shown || fail "no stop button while the answer streams"
read -r stop_x stop_y <<< "$stop"
sleep 1.5
click_at "$stop_x" "$stop_y"
park_pointer
ended() { test "$(logged_count '^chat (answered|left by the client)$')" -eq 2; }
wait_for 100 ended || fail "the second answer did not end within 10 seconds of the stop"
[ "$(logged_count '^chat left by the client$')" -eq 1 ] || fail "the client did not leave the stream when stopped"
[ "$(logged_count '^chat answered$')" -eq 1 ] || fail "the second answer ran to its end"
sleep 0.5
shot 07-stopped
sleep 2
shot 07-stopped-later
messages="1000x480+300+90"
same_region "$shots/07-stopped.png" "$shots/07-stopped-later.png" "$messages" ||
  fail "the conversation changed after the stop (the stream went on, or the partial answer went)"
same_region "$shots/05-answered.png" "$shots/07-stopped.png" "$messages" &&
  fail "the stopped answer shows nothing of the second question"
button="$(pixel "$shots/07-stopped.png" "$stop_x" "$stop_y")"
[ "$button" != "$primary" ] && [ "$button" != "#FFFFFF" ] ||
  fail "the stop button stayed after the stop (its place shows $button)"
rm -f "$shots/07-stopped-later.png"
done_with stopped

# Rename the open thread, the list's first row, through the menu its right click opens.
thread_path() { printf '/chat/threads/6c1d9e40-0000-4000-8000-%012d' "$1"; }
# The stand-in numbers threads in the order it made them: its two earlier chats, then this run's.
open_thread="$(thread_path 3)"
oldest_thread="$(thread_path 1)"
shot 08-before-rename
right_click_at "$row_x" "$first_row_y"
sleep 1
shot 08-row-menu
# The menu opens at the pointer: "Rename" first, "Delete" below it.
click_at $((row_x + 40)) $((first_row_y + 18))
sleep 1
shot 09-rename-sheet
# The sheet's title field has the keyboard focus when it opens: the typing replaces the title
# without a click. The sheet stands in the middle of the window, "Save changes" at the end of its
# buttons.
xdo key ctrl+a
xdo type --delay 20 "Release steps, the short list"
sleep 0.3
click_at 841 496
renamed() { logged "^api PUT $open_thread/title bearer=valid\$"; }
wait_for 100 renamed || fail "the rename did not reach the server as the open thread's new title"
park_pointer
sleep 1.5
shot 10-renamed
same_region "$shots/08-before-rename.png" "$shots/10-renamed.png" "$(row_area 1)" &&
  fail "the first row still shows the old title"
is_blank "$shots/10-renamed.png" "$(row_area 1)" && fail "the first row shows no title"
done_with renamed

# Delete the oldest thread, the list's third row, through its menu and the confirmation.
right_click_at "$row_x" $((first_row_y + 2 * row_pitch))
sleep 1
click_at $((row_x + 40)) $((first_row_y + 2 * row_pitch + 52))
sleep 1
shot 11-delete-confirmation
# The confirmation stands in the middle of the window; "Delete" is its last button.
click_at 796 484
deleted() { logged "^api DELETE $oldest_thread bearer=valid\$"; }
wait_for 100 deleted || fail "the delete did not reach the server for the oldest thread"
park_pointer
sleep 1.5
shot 12-deleted
is_blank "$shots/12-deleted.png" "$(row_area 3)" || fail "the third row still shows a thread"
is_blank "$shots/12-deleted.png" "$(row_area 2)" && fail "the second row went as well"
[ "$(logged_count '^api DELETE ')" -eq 1 ] || fail "more than one thread was deleted"
done_with deleted
