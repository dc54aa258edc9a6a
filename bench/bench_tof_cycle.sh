#!/bin/bash
# Time of one refinement cycle on a real time-of-flight bank: SrTiO3 at 5 K,
# one bank of 2,719 points refined with the back-to-back exponentials under
# a pseudo-Voigt (profile 9, Wdt 5), the fixture of the qvrun tests
# (refinement/console/program/tests/data), by the Release build (or the
# qvrun that QVRUN names, to compare two builds) on one thread. The job is
# run with NCY 1 and with NCY 11 (the smallest Eps, 0.001, with which it
# converges at its 14th cycle, so that it makes all eleven), each seven
# times; the cycle time is the difference of the fastest CPU times (user +
# system) divided by the 10 extra cycles. Prints it with the fastest wall times and the machine's load.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
data="$root/refinement/console/program/tests/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data/srtio3_gem.pcr" "$data/gem05984_bank2.gss" "$work"/
cd "$work"
export QUARVEL_THREADS=1
runs=7
# best CPU and wall seconds of a run of the given number of cycles
time_cycles() {
  local ncy=$1 best_cpu= best_wall=
  # the fields of the line keep their columns
  awk -v n="$ncy" 'prev ~ /^!NCY/ { sub(/^ *[0-9]+  [0-9.]+/, sprintf("%3d  0.001", n)) } { print; prev = $0 }' \
    srtio3_gem.pcr > input.pcr
  for run in $(seq "$runs"); do
    cp input.pcr tof.pcr
    start=$EPOCHREALTIME
    { /usr/bin/time -f "%U %S" "$qvrun" tof gem05984_bank2.gss > run.log; } 2> usage.txt
    end=$EPOCHREALTIME
    local cycles
    cycles=$(grep -c "CYCLE: " run.log || true)
    [ "$cycles" -eq "$ncy" ] || { echo "the run made $cycles cycles of $ncy" >&2; exit 1; }
    read -r cpu wall < <(awk -v a="$start" -v b="$end" '{ print $1 + $2, b - a }' usage.txt)
    best_cpu=$(awk -v x="$cpu" -v y="${best_cpu:-1e9}" 'BEGIN { print (x < y ? x : y) }')
    best_wall=$(awk -v x="$wall" -v y="${best_wall:-1e9}" 'BEGIN { print (x < y ? x : y) }')
  done
  echo "$best_cpu $best_wall"
}
read -r cpu1 wall1 < <(time_cycles 1)
read -r cpu11 wall11 < <(time_cycles 11)
awk -v c1="$cpu1" -v c11="$cpu11" -v w1="$wall1" -v w11="$wall11" 'BEGIN {
  printf "qvrun SrTiO3 TOF bank, 2719 points, profile 9, one thread: %.1f ms CPU a cycle (%.1f ms wall a cycle); NCY 1 %.0f ms wall, NCY 11 %.0f ms wall\n",
         1000 * (c11 - c1) / 10, 1000 * (w11 - w1) / 10, 1000 * w1, 1000 * w11 }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
