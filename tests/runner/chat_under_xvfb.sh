#!/usr/bin/env bash
# Chats end to end on a virtual X display: the client against the stand-in servers (with their
# in-memory chats) as an on-premise deployment, signed in through the browser step that
# scripts/follow-sign-in takes, then a question typed into the composer and its answer streamed.
# Screenshots of every step go into the given folder:
#   01-login.png  02-chat-page.png  03-question.png  04-streaming.png  05-answered.png
# Passes when the signed-in client, on the chat page where a signed-in user lands, has asked the
# core API with a token the identity server issued and is still there two seconds later, and,
# unless --until chat-page is given, when the chat page has loaded its thread list, the question
# reached "/chat" and its answer was written to its end (the stand-in's "chat answered"), not
# left by the client.
#
# Usage: chat_under_xvfb.sh [--until chat-page] <dorvo> <dorvo-standin> <screenshot-folder>
# The composer takes the keyboard focus when the chat page opens; DORVO_E2E_COMPOSER="x y" (window
# pixels) clicks there first, should it not.
set -euo pipefail

until_step=answered
if [ "${1:-}" = "--until" ]; then
  until_step="$2"
  shift 2
fi
case "$until_step" in chat-page | answered) ;; *) echo "unknown step $until_step" >&2; exit 2 ;; esac

if [ -z "${DORVO_INSIDE_XVFB:-}" ]; then
  runtime_dir="$(mktemp -d)"
  chmod 700 "$runtime_dir"
  trap 'rm -rf "$runtime_dir"' EXIT
  status=0
  DORVO_INSIDE_XVFB=1 XDG_RUNTIME_DIR="$runtime_dir" \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --until "$until_step" "$@" || status=$?
  exit "$status"
fi

client="$1"
standin="$2"
shots="$3"
repo="$(cd "$(dirname "$0")/../.." && pwd)"

home="$XDG_RUNTIME_DIR/home"
mkdir -p "$home/config" "$home/data" "$shots"
rm -f "$shots"/0[1-5]-*.png "$shots"/failed.png
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
# No session bus, so no keyring (whose first use asks for a password on a desktop): the client
# keeps the session in memory. Without an address libdbus would start a bus of its own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-session-bus"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }

fail() {
  echo "FAILED: $*"
  echo "--- stand-in"; cat "$home/standin.out" || true
  echo "--- client"; cat "$home/client.log" || true
  shot failed
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths="$1"
  shift
  for _ in $(seq 1 "$tenths"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
logged() { grep -qE "$1" "$home/standin.out"; }

"$standin" --auto-approve --log-requests > "$home/standin.out" 2>&1 &
pids+=($!)
wait_for 100 grep -qx ready "$home/standin.out" || fail "the stand-in servers did not start"
value() { sed -n "s/^$1=//p" "$home/standin.out" | head -n 1; }
"$repo/scripts/set-preferences" "$XDG_CONFIG_HOME/dorvo/preferences.ini" \
  "apiBaseUrl=$(value api_base_url)" "authClientId=$(value client_id)" "authIssuer=$(value issuer)"

DORVO_BROWSER="$repo/scripts/follow-sign-in" DORVO_CLIENT="$client" "$client" > "$home/client.log" 2>&1 &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^dorvo AI$' | head -n 1)" ||
  fail "no client window"
[ -n "$window" ] || fail "no client window"

# Sign in: the login screen's first control in the focus chain is "Continue".
sleep 1
shot 01-login
xdotool windowfocus --sync "$window" || true
xdotool key --window "$window" Tab
xdotool key --window "$window" space
wait_for 300 logged '^identity POST .*/token$' || fail "no tokens issued within 30 seconds"

wait_for 300 logged '^api GET /users/me bearer=valid$' || fail "the signed-in client did not ask the core API"
sleep 2
kill -0 "${pids[1]}" 2>/dev/null || fail "the client ended"
# A second sign-in would mean the client went back to the login page.
[ "$(grep -c '^identity GET /authorize$' "$home/standin.out")" -eq 1 ] || fail "the client signed in again"
# Only the pictures and file links of /demo/ go without a token.
if grep -E ' bearer=(invalid|none)$' "$home/standin.out" | grep -qv '^api GET /demo/'; then
  fail "a request carried no token or one the server did not issue"
fi
shot 02-chat-page
echo "signed in on the chat page; screenshots in $shots"
if [ "$until_step" = chat-page ]; then
  grep -E '^(identity|api|chat) ' "$home/standin.out"
  exit 0
fi

# The chat page's side panel lists the threads, the stand-in's earlier chats among them.
wait_for 100 logged '^api GET /chat/threads bearer=valid$' || fail "the chat page did not load its thread list"

# Ask: type into the composer and send with Enter, as a person would (through the X server's
# test extension, to the window with the focus).
xdotool windowfocus --sync "$window" || true
if [ -n "${DORVO_E2E_COMPOSER:-}" ]; then
  read -r composer_x composer_y <<< "$DORVO_E2E_COMPOSER"
  xdotool mousemove --window "$window" "$composer_x" "$composer_y" click 1
  sleep 0.5
fi
xdotool type --delay 20 "Which steps does a release need?"
sleep 0.5
shot 03-question
xdotool key Return

wait_for 100 logged '^api POST /chat bearer=valid$' || fail "the question did not reach /chat"
sleep 1.5
shot 04-streaming
wait_for 300 logged '^chat (answered|left by the client)$' || fail "the answer did not end within 30 seconds"
logged '^chat answered$' || fail "the client left the answer before its end"
sleep 1.5
shot 05-answered
echo "answered; screenshots in $shots"
grep -E '^(identity|api|chat) ' "$home/standin.out"
