#!/bin/bash
# Time of one short qvrun process: the PbSO4 neutron example of examples/pbso4
# with NCY 1, from the start of the process to its exit (bash's clock
# around /usr/bin/time, which adds its own fork), by the Release build
# (or the qvrun that QVRUN names, to compare two builds). The job is run
# twenty times from the same control file; prints the fastest and the median
# wall time, the CPU time (user + system) of the fastest run and the largest
# resident memory, with the machine's load.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/refinement/console/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
awk 'prev ~ /^!NCY/ { $1 = "  1" } { print; prev = $0 }' pbso4.pcr > input.pcr
runs=20
: > times.txt
for run in $(seq "$runs"); do
  cp input.pcr pbso4.pcr
  start=$EPOCHREALTIME
  { /usr/bin/time -f "%U %S %M" "$qvrun" pbso4 > run.log; } 2> usage.txt
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(tail -1 usage.txt)" >> times.txt
done
grep -q "CYCLE: *1" run.log || { echo "the run did not make its cycle" >&2; exit 1; }
sort -n times.txt | awk -v n="$runs" '
  NR == 1 { best = $1; cpu = $2 + $3 }
  NR == int((n + 1) / 2) { median = $1 }
  { if ($4 > mem) mem = $4 }
  END { printf "qvrun PbSO4 NCY 1, %d runs: best %.1f ms wall (%.0f ms CPU), median %.1f ms wall, peak %.1f MiB\n",
               n, 1000 * best, 1000 * cpu, 1000 * median, mem / 1024 }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
