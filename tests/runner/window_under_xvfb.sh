#!/usr/bin/env bash
# Starts the client on a virtual X display and checks that a window with the given title appears
# within the given time. Usage: window_under_xvfb.sh <executable> <title> <milliseconds>
set -euo pipefail

exe="$1"
title="$2"
limit_ms="$3"

if [ -z "${DORVO_INSIDE_XVFB:-}" ]; then
  runtime_dir="$(mktemp -d)"
  chmod 700 "$runtime_dir"
  trap 'rm -rf "$runtime_dir"' EXIT
  status=0
  DORVO_INSIDE_XVFB=1 XDG_RUNTIME_DIR="$runtime_dir" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@" || status=$?
  exit "$status"
fi

export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
log="$XDG_RUNTIME_DIR/client.log"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

start="$(now_ms)"
"$exe" >"$log" 2>&1 &
pid=$!
found=0
elapsed=0
while [ "$elapsed" -le "$limit_ms" ]; do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then
    found=1
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the client exited before its window appeared"
    cat "$log"
    exit 1
  fi
  sleep 0.05
  elapsed=$(( $(now_ms) - start ))
done

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
cat "$log"
if [ "$found" -ne 1 ]; then
  echo "no window titled \"$title\" within $limit_ms ms"
  exit 1
fi
echo "window \"$title\" appeared after $elapsed ms"
