#!/bin/bash
# Runs a command under a private Xvfb server that picks a free display for
# itself, with Qt's xcb platform; exits 77 (skipped) when Xvfb is missing.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: the test on a real X server is skipped"
  exit 77
fi
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp; }
server=$XVFB_PID
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
if ! read -r -t 20 -u "${XVFB[0]}" display; then
  echo "Xvfb did not report its display"
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
