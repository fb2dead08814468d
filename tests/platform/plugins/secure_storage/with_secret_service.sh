#!/bin/sh
# Runs a command on a private session bus with a GNOME keyring of its own, unlocked, in a
# throw-away home: the user's own keyring is never touched.
set -eu
exec dbus-run-session -- sh -c '
  home=$(mktemp -d)
  trap "rm -rf \"$home\"" EXIT
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
  printf dorvo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  DORVO_SECRET_SERVICE_TEST=1 "$@"
' sh "$@"
