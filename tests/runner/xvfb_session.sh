# Shared by the end-to-end scripts (sourced, not run): the client against the stand-in servers on
# a virtual X display, signed in through the browser step that scripts/follow-sign-in takes, and
# the means to drive it as a person would, through the X server's test extension (xdotool), and
# to look at what it shows (ImageMagick).
#
# A script calls, in this order:
#   run_inside_xvfb "$0" "$@"            re-runs the script on a private display (returns inside)
#   session_start <dorvo> <dorvo-standin> <folder> [KEY=VALUE...]   (extra preferences)
#   session_sign_in                      presses "Continue" and waits for the chat page
# and then uses the helpers below. Failures print the stand-in's and the client's output.

# The display is 1600x1000: room for the largest window the scripts ask for.
run_inside_xvfb() {
  if [ -n "${DORVO_INSIDE_XVFB:-}" ]; then return 0; fi
  local script="$1"
  shift
  local runtime_dir status=0
  runtime_dir="$(mktemp -d)"
  chmod 700 "$runtime_dir"
  DORVO_INSIDE_XVFB=1 XDG_RUNTIME_DIR="$runtime_dir" \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$script" "$@" || status=$?
  rm -rf "$runtime_dir"
  exit "$status"
}

session_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
session_pids=()
session_cleanup() {
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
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
# Whether the stand-in logged a line matching the extended regular expression $1.
logged() { grep -qE "$1" "$home/standin.out"; }
# How many lines of the stand-in's log match $1.
logged_count() { grep -cE "$1" "$home/standin.out" || true; }

# The window as a picture: $1 names it inside the screenshot folder (without ".png").
shot() { timeout 15 import -window "$window" "$shots/$1.png" 2>/dev/null || true; }

fail() {
  echo "FAILED: $*"
  echo "--- stand-in"; cat "$home/standin.out" || true
  echo "--- client"; cat "$home/client.log" || true
  shot failed
  exit 1
}
pass() { echo "PASSED: $*"; }

# xdotool, given a time limit: some of its waits ("--sync") never end when no window manager
# answers.
xdo() {
  local status=0
  timeout 15 xdotool "$@" || status=$?
  [ "$status" = 0 ] || echo "xdotool $* ended with $status" >&2
  return "$status"
}
# Pointer actions at window coordinates.
click_at() { xdo mousemove --window "$window" "$1" "$2" click 1; }
right_click_at() { xdo mousemove --window "$window" "$1" "$2" click 3; }
# Moves the pointer out of the way, so that no hover state shows in a picture.
park_pointer() { xdo mousemove --window "$window" 2 300; }

# The colour of one pixel of a picture, as "#RRGGBB".
pixel() { convert "$1" -crop "1x1+$2+$3" +repage txt:- | awk 'NR == 2 { print $3 }'; }
# The centre "x y" of the pixels of colour $2 ("#RRGGBB") inside the rectangle $3 ("WxH+X+Y") of
# picture $1, in picture coordinates; nothing when they span less than $4 (default 20) pixels in
# either direction.
find_colour() {
  local rest="${3#*+}" box
  box="$(convert "$1" -crop "$3" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
           -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null)" || return 0
  read -r w h x y <<< "$box"
  [ "$w" -ge "${4:-20}" ] && [ "$h" -ge "${4:-20}" ] || return 0
  echo "$((${rest%+*} + ${x#+} - 1 + w / 2)) $((${rest#*+} + ${y#+} - 1 + h / 2))"
}
# Whether the rectangle $2 ("WxH+X+Y") holds one colour only in picture $1.
is_blank() {
  [ "$(convert "$1" -crop "$2" +repage -unique-colors -format "%w" info:)" = 1 ]
}
# Whether the rectangles $3 of pictures $1 and $2 are the same, pixel for pixel.
same_region() {
  local difference
  convert "$1" -crop "$3" +repage "$home/region-a.png"
  convert "$2" -crop "$3" +repage "$home/region-b.png"
  difference="$(compare -metric AE "$home/region-a.png" "$home/region-b.png" null: 2>&1)" || true
  [ "$difference" = 0 ]
}

# Starts the stand-in and the client with settings of their own under $XDG_RUNTIME_DIR; KEY=VALUE
# arguments after the folder become preferences as well (for example "themeMode=dark").
session_start() {
  client="$1"
  standin="$2"
  shots="$3"
  shift 3
  home="$XDG_RUNTIME_DIR/home"
  mkdir -p "$home/config" "$home/data" "$shots"
  export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
  export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
  # No session bus, so no keyring (whose first use asks for a password on a desktop): the client
  # keeps the session in memory. Without an address libdbus would start a bus of its own.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-session-bus"
  trap session_cleanup EXIT

  "$standin" --auto-approve --log-requests > "$home/standin.out" 2>&1 &
  session_pids+=($!)
  wait_for 100 grep -qx ready "$home/standin.out" || fail "the stand-in servers did not start"
  local value
  value() { sed -n "s/^$1=//p" "$home/standin.out" | head -n 1; }
  "$session_repo/scripts/set-preferences" "$XDG_CONFIG_HOME/dorvo/preferences.ini" \
    "apiBaseUrl=$(value api_base_url)" "authClientId=$(value client_id)" "authIssuer=$(value issuer)" "$@"

  DORVO_BROWSER="$session_repo/scripts/follow-sign-in" DORVO_CLIENT="$client" "$client" > "$home/client.log" 2>&1 &
  session_pids+=($!)
  client_pid=$!
  window="$(timeout 20 xdotool search --sync --onlyvisible --name '^dorvo AI$' | head -n 1)" ||
    fail "no client window"
  [ -n "$window" ] || fail "no client window"
}

# Resizes the window to $1 x $2 and waits until it has that size.
session_resize() {
  xdo windowsize --sync "$window" "$1" "$2" || true
  local geometry
  geometry() { xdo getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }
  wait_for 50 test "$(geometry)" = "$1x$2" || fail "the window did not take the size $1x$2 ($(geometry))"
  sleep 0.5
}

# Signs in: the login screen's first control in the focus chain is "Continue". Returns once the
# signed-in client has asked the core API with a token the identity server issued.
session_sign_in() {
  sleep 1
  xdo windowfocus --sync "$window" || true
  xdo key --window "$window" Tab
  xdo key --window "$window" space
  wait_for 300 logged '^identity POST .*/token$' || fail "no tokens issued within 30 seconds"
  wait_for 300 logged '^api GET /users/me bearer=valid$' || fail "the signed-in client did not ask the core API"
}

# Types $1 into the window with the keyboard focus, as a person would, and sends it with Enter
# once $2 (default 0.5) seconds have passed.
ask() {
  xdo windowfocus --sync "$window" || true
  xdo type --delay 20 "$1"
  sleep "${2:-0.5}"
  xdo key Return
}
