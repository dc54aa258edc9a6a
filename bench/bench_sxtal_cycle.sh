#!/bin/bash
# Time of one single-crystal refinement cycle of a large reflection list:
# PbSO4 (P n m a, five atoms) with the neutron intensities of its known
# structure for every reflection up to sin(theta)/lambda = S_MAX (default
# 1.6, about 5,000 reflections), written here by an independent direct sum
# of the structure factor over the eight operators of the group, refined
# by qvrun from a displaced start. The job is run with NCY 1 and with NCY 6
# on one thread and on eight (QUARVEL_THREADS), each five times; the cycle
# time is the difference of the fastest wall times divided by the extra
# cycles. By the Release build, or the qvrun that QVRUN names.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "${S_MAX:-1.6}" > sxtal1.hkl <<'PY'
import cmath, math, sys
s_max = float(sys.argv[1])
a, b, c = 8.48, 5.398, 6.958
atoms = [(9.405, 0.1882, 0.25, 0.167, 0.5), (2.847, 0.063, 0.25, 0.686, 0.5), (5.803, -0.095, 0.25, 0.600, 0.5),
         (5.803, 0.181, 0.25, 0.543, 0.5), (5.803, 0.085, 0.026, 0.806, 1.0)]
ops = [lambda x, y, z: (x, y, z), lambda x, y, z: (-x + .5, -y, z + .5), lambda x, y, z: (-x, y + .5, -z),
       lambda x, y, z: (x + .5, -y + .5, -z + .5)]
ops += [lambda x, y, z, o=o: tuple(-t for t in o(x, y, z)) for o in list(ops)]
print("PbSO4 known structure\n(3i4,2f14.3,i4)\n!  Lambda  Itypdata  iPow\n 1.0000 0 0")
for h in range(int(2 * s_max * a) + 1):
    for k in range(int(2 * s_max * b) + 1):
        for l in range(int(2 * s_max * c) + 1):
            s2 = 0.25 * ((h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2)
            if h + k + l == 0 or s2 < 0.02 ** 2 or s2 > s_max ** 2:
                continue
            if (h == 0 and (k + l) % 2) or (l == 0 and h % 2) or (h == 0 and l == 0 and k % 2):
                continue
            F = sum(f * occ * math.exp(-0.8 * s2) * cmath.exp(2j * math.pi * (h * p[0] + k * p[1] + l * p[2]))
                    for f, x, y, z, occ in atoms for p in [o(x, y, z) for o in ops])
            I = 2.0 * abs(F) ** 2
            if I < 1e-3:
                continue
            print("%4d%4d%4d%14.3f%14.3f%4d" % (h, k, l, I, 0.02 * I + 0.05, 1))
print("   0   0   0")
PY
cat > control.pcr <<'PCR'
COMM PbSO4 single-crystal neutron intensities
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.01  1.00  1.00  1.00  1.00     0.0000   0.020000     0.5000   0.000   0.000
!
       5    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Pb     PB      0.20000  0.25000  0.15500  0.80000   0.50000   0   0   0    0
                 11.00     0.00    21.00     0.00     0.00
S      S       0.06300  0.25000  0.69500  0.80000   0.50000   0   0   0    0
                  0.00     0.00    31.00     0.00     0.00
O1     O      -0.08500  0.25000  0.60000  0.80000   0.50000   0   0   0    0
                 41.00     0.00     0.00     0.00     0.00
O2     O       0.18100  0.25000  0.54300  0.80000   0.50000   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
O3     O       0.08500  0.02600  0.80600  0.80000   1.00000   0   0   0    0
                  0.00     0.00     0.00     0.00     0.00
!-------> Scale, Extinction and  Cell Parameters for Pattern #  1
!  Scale Factors
  1.500       0.000       0.000       0.000       0.000       0.000
      51.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters
 0.000      0.000      0.000      0.000      0.000      0.000      0.000      0
       0.00       0.00       0.00       0.00       0.00       0.00       0.00
   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
PCR
# best wall seconds of a run of the given number of cycles on the given threads
time_cycles() {
  local ncy=$1 best=1e9
  sed "s/^ 10  0.01/$(printf '%3d' "$ncy")  0.01/" control.pcr > input.pcr
  for run in 1 2 3 4 5; do
    cp input.pcr sxtal.pcr
    start=$EPOCHREALTIME
    QUARVEL_THREADS=$2 "$qvrun" sxtal > run.log
    end=$EPOCHREALTIME
    best=$(awk -v a="$start" -v b="$end" -v c="$best" 'BEGIN { t = b - a; print (t < c ? t : c) }')
  done
  echo "$best $(grep -c "CYCLE: " run.log || true)"
}
echo "PbSO4 single crystal, $(($(wc -l < sxtal1.hkl) - 5)) reflections, 5 atoms"
for threads in 1 8; do
  read -r t1 c1 < <(time_cycles 1 "$threads")
  read -r t6 c6 < <(time_cycles 6 "$threads")
  awk -v a="$t1" -v b="$t6" -v n="$((c6 - c1))" -v th="$threads" 'BEGIN {
    printf "  %d thread(s): %.1f ms wall a cycle (NCY 1 %.0f ms, %d more cycles %.0f ms)\n", th, 1000 * (b - a) / n, 1000 * a, n, 1000 * b }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
