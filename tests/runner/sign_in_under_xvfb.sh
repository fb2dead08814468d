#!/usr/bin/env bash
# Signs in end to end on a virtual X display: the client against the stand-in servers as an
# on-premise deployment, its browser step taken by scripts/follow-sign-in, which follows the
# authorize URL and hands the redirect back by starting a second client, as the desktop would.
# Passes when the identity server has issued tokens and the core API has been asked with one of
# them; the screenshot shows where the client landed.
# Usage: sign_in_under_xvfb.sh <dorvo> <dorvo-standin> <screenshot.png>
set -euo pipefail

if [ -z "${DORVO_INSIDE_XVFB:-}" ]; then
  runtime_dir="$(mktemp -d)"
  chmod 700 "$runtime_dir"
  trap 'rm -rf "$runtime_dir"' EXIT
  status=0
  DORVO_INSIDE_XVFB=1 XDG_RUNTIME_DIR="$runtime_dir" \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@" || status=$?
  exit "$status"
fi

client="$1"
standin="$2"
screenshot="$3"
repo="$(cd "$(dirname "$0")/../.." && pwd)"

home="$XDG_RUNTIME_DIR/home"
mkdir -p "$home/config" "$home/data" "$(dirname "$screenshot")"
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

fail() {
  echo "FAILED: $*"
  echo "--- stand-in"; cat "$home/standin.out" || true
  echo "--- client"; cat "$home/client.log" || true
  import -window root "$screenshot" 2>/dev/null || true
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

# The login screen's first control in the focus chain is "Continue".
sleep 1
timeout 15 xdotool windowfocus --sync "$window" || true
xdotool key --window "$window" Tab
xdotool key --window "$window" space

signed_in() {
  grep -q '^identity POST .*/token$' "$home/standin.out" &&
    grep -q '^api GET .* bearer=valid$' "$home/standin.out"
}
wait_for 300 signed_in || fail "no signed-in request within 30 seconds"
if grep -q ' bearer=invalid$' "$home/standin.out"; then fail "a request carried a token the server did not issue"; fi

sleep 2
import -window root "$screenshot"
echo "signed in; screenshot: $screenshot"
grep -E '^(identity|api) ' "$home/standin.out"
