#!/bin/bash
# Regenerates refinement/console/program/qvrun.symbol-order: the functions that
# qvrun's usual runs execute, one symbol a line, which the optimised link of
# qvrun places together at the start of its code (lld's symbol ordering file),
# so that a short run's instructions lie on few pages of the program's text.
#
# The runs, each under callgrind (valgrind): the PbSO4 neutron job with NCY 1,
# then the three stages of examples/pbso4 (as examples/pbso4/apply-codes.awk makes them)
# for the neutron and for the X-ray pattern. The functions of the NCY 1 run come
# first, then those only the other runs execute; within each group the most
# executed first. Names are the symbols as the object files define them
# (mangled, local symbols and compiler clones included).
#
# usage: scripts/gen-qvrun-symbol-order.sh [QVRUN]
#   QVRUN: the optimised qvrun to run (default build/release/bin/qvrun).
# A list that has grown stale only moves code: the link ignores the symbols it
# no longer finds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${1:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian package valgrind)" >&2; exit 1; }
out="$root/refinement/console/program/qvrun.symbol-order"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
example="$root/examples/pbso4"

# OpenBLAS picks its kernels by the processor, which valgrind reports otherwise:
# the runs take the kernels of this machine's processor, as OpenBLAS's shared
# library of the same build names it.
if [ -z "${OPENBLAS_CORETYPE:-}" ]; then
  OPENBLAS_CORETYPE=$(python3 -c 'import ctypes
lib = ctypes.CDLL("/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0")
lib.openblas_get_corename.restype = ctypes.c_char_p
print(lib.openblas_get_corename().decode())' 2>/dev/null || true)
fi
export OPENBLAS_CORETYPE
nm "$qvrun" > "$work/symbols"

profile() { # profile NAME JOB: one run of qvrun on JOB under callgrind, in the current folder
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$work/$1.callgrind" "$qvrun" "$2" > "$work/$1.log" 2>&1 \
    || { echo "qvrun failed under callgrind ($1):" >&2; tail -5 "$work/$1.log" >&2; exit 1; }
}

mkdir "$work/short"
cp "$example/pbso4.pcr" "$example/PBSO4.CWN" "$work/short/"
(cd "$work/short" &&
 awk 'prev ~ /^!NCY/ { $1 = "  1" } { print; prev = $0 }' pbso4.pcr > next.pcr && mv next.pcr pbso4.pcr &&
 profile short pbso4)
for job in pbso4 pbso4x; do
  mkdir "$work/$job"
  cp "$example"/* "$work/$job/"
  (cd "$work/$job" &&
   for stage in 1 2 3; do
     if [ "$stage" -gt 1 ]; then
       awk -f "$root/examples/pbso4/apply-codes.awk" "$example/stage$stage.codes" "$job.pcr" > next.pcr
       mv next.pcr "$job.pcr"
     fi
     profile "$job.$stage" "$job"
   done)
done

python3 - "$out" "$work/symbols" "$work/short.callgrind" "$work"/pbso4*.callgrind <<'PY'
import re, sys
out, symbols, short, others = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
SYMBOL = re.compile(r'^[A-Za-z_.$][\w.$@]*$')
# A local function of a C library that several of its objects define under
# one name (a helper of each of OpenBLAS's kernels for each processor) would
# bring all of those objects along: it is left out, the global function of its
# own object that calls it brings it. The compiler's own local functions of our
# code (__tls_init of each source) are kept.
local = {}
for line in open(symbols):
    fields = line.split()
    if len(fields) == 3 and fields[1] in 'tw' and not fields[2].startswith(('_Z', '__tls_init')):
        local[fields[2]] = local.get(fields[2], 0) + 1
ambiguous = {name for name, count in local.items() if count > 1}

def self_costs(path):
    """Instructions executed in each function itself (not its callees)."""
    costs, fn, skip = {}, None, False
    for line in open(path, errors='replace'):
        if line.startswith('fn='):
            fn = line[3:].strip()
            costs.setdefault(fn, 0)
        elif line.startswith('calls='):
            skip = True  # the next cost line is that of the call, inclusive
        elif fn and (line[:1].isdigit() or line[:1] in '+-*'):
            fields = line.split()
            if skip:
                skip = False
            elif len(fields) > 1:
                costs[fn] += int(fields[1])
    return {f: c for f, c in costs.items() if SYMBOL.match(f) and f not in ambiguous}

first = self_costs(short)
rest = {}
for path in others:
    for f, c in self_costs(path).items():
        if f not in first:
            rest[f] = rest.get(f, 0) + c
# The program's entry, which the profiles do not show, starts the list.
names = ['_start'] + sorted((f for f in first if f != '_start'), key=lambda f: (-first[f], f))
names += sorted((f for f in rest if f != '_start'), key=lambda f: (-rest[f], f))
with open(out, 'w') as file:
    file.write(''.join(n + '\n' for n in names))
print(f'{out}: {len(first)} functions of the NCY 1 run, {len(rest)} more of the staged runs')
PY
