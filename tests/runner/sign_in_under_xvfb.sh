#!/usr/bin/env bash
# Signs in end to end on a virtual X display: the client against the stand-in servers as an
# on-premise deployment, its browser step taken by scripts/follow-sign-in, which follows the
# authorize URL and hands the redirect back by starting a second client, as the desktop would.
# Passes when the identity server has issued tokens and the core API has been asked with one of
# them; the screenshot shows where the client landed.
# Usage: sign_in_under_xvfb.sh <dorvo> <dorvo-standin> <screenshot.png>
set -euo pipefail

source "$(dirname "$0")/xvfb_session.sh"
run_inside_xvfb "$0" "$@"

screenshot="$3"
session_start "$1" "$2" "$(dirname "$screenshot")"
session_sign_in
if logged ' bearer=invalid$'; then fail "a request carried a token the server did not issue"; fi

sleep 2
import -window root "$screenshot"
echo "signed in; screenshot: $screenshot"
grep -E '^(identity|api) ' "$home/standin.out"
