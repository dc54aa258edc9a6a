#!/bin/bash
# Runs a command under a private Xvfb server that picks a free display for
# itself, with Qt's xcb platform; exits 77 (skipped) when Xvfb is missing.
# XVFB_SCREEN gives the screen (width x height x depth; 1280x1024x24 when unset).
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: the test on a real X server is skipped"
  exit 77
fi
# Servers started at the same moment can both claim one display number (the
# lock-file check and the socket creation are not atomic between them), and
# one of them then serves a display another test talks to. Starting servers
# one at a time, each until it has reported its display, avoids that. The
# server must not reset when a test closes its last connection: a test that
# connects again during the reset finds no server.
exec {start_lock}>"${TMPDIR:-/tmp}/suite-xvfb-start.lock"
flock "$start_lock"
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset {start_lock}>&-; }
server=$XVFB_PID
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
if ! read -r -t 60 -u "${XVFB[0]}" display; then
  echo "Xvfb did not report its display"
  exit 1
fi
flock -u "$start_lock"
exec {start_lock}>&-
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
