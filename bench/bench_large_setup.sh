#!/bin/bash
# Set-up and cycles of qvrun on a large constant-wavelength job: the medium
# case of bench_lsq_cycle as a control file (P n m a, a b c = 25 15 20 A,
# 5 PbSO4-like atoms and 27 more in general positions, neutrons of 1.5 A,
# 2theta 5..125 degrees in steps of 0.0024: 50,001 points, 137 refined
# parameters), its pattern simulated by qvrun itself, by the Release build
# (or the qvrun that QVRUN names; QVRUN_BASE names a second one, run in turn).
# Each build refines it with NCY 2 from a displaced start, RUNS times (5) on
# each number of threads in THREADS ("1 8 15"); the screen goes to a
# terminal, whose lines come as they are written, and the times between the
# spawn and the first cycle's line (the set-up), the first cycle's and the
# second's lines, and the second's and the final calculations' line are
# taken from them, and the time from the last of them to the process's exit
# (the final calculations, the listing and the files written at the end)
# and the whole process's. Prints the medians, with the machine's load. STEP sets
# the step (0.012 gives the coarse case of 10,001 points), NPR the profile
# code (7), BENCH_DIR the folder the runs work in, KEEP=1 keeps it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
programs=("$qvrun")
if [ -n "${QVRUN_BASE:-}" ]; then programs=("$(realpath "$QVRUN_BASE")" "$qvrun"); fi
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${RUNS:-5}" "${THREADS:-1 8 15}" "${programs[@]}" <<'PY'
import math, os, pty, shutil, statistics, subprocess, sys, time

runs, threads, programs = int(sys.argv[1]), [int(t) for t in sys.argv[2].split()], sys.argv[3:]
NPR = int(os.environ.get('NPR', '7'))
STEP = float(os.environ.get('STEP', '0.0024'))


def f(x, d, w):
    return f'{x:{w}.{d}f}'


def control_file(job, dum, ncy, shift, code):
    atoms = [('Pb', 'PB', 0.188, 0.25, 0.167, 1.4, 0.5), ('S', 'S', 0.065, 0.25, 0.684, 0.4, 0.5),
             ('O1', 'O', 0.908, 0.25, 0.596, 1.9, 0.5), ('O2', 'O', 0.194, 0.25, 0.545, 1.4, 0.5),
             ('O3', 'O', 0.081, 0.027, 0.809, 1.2, 1.0)]
    for g in range(27):
        atoms.append((('O' if g % 2 else 'S') + str(g + 6), 'O' if g % 2 else 'S', math.fmod(0.137 * g + 0.05, 1.0),
                      math.fmod(0.291 * g + 0.11, 1.0), math.fmod(0.173 * g + 0.31, 1.0), 1.0, 1.0))
    lines = ['Large P n m a phase', 'NPATT      1       1', 'W_PAT   1.000', '!Nph Dum Ias Nre Cry Opt Aut',
             f'   1{dum:4d}   0   0   0   0   1', '!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int',
             f'{job:4d}{NPR:4d}   0   0   0   0   0   0   0   0   0   0   0   0', '!', '!File names of data(patterns) files',
             'obs.dat' if job == 1 else 'range.dat', '!', '!Mat Pcr NLI Rpa Sym Sho', '   0   1   0   0   0   0',
             '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana', '   0   0   1   0   0   0   3   0   0   0   0',
             '! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR',
             ' 1.500000 1.500000  0.00000   65.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000',
             '!NCY  Eps  R_at  R_an  R_pr  R_gl', f'{ncy:3d}  0.10  1.00  1.00  1.00  1.00',
             '!     Thmin       Step       Thmax    PSD    Sent0', f'     5.0000{STEP:11.6f}   125.0000   0.000   0.000',
             '!', '       0    !Number of refined parameters',
             '!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE',
             f'  0.00000{code:7.1f}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0',
             '!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)',
             '      50.000       0.000       0.000       0.000       0.000       0.000',
             '        ' + '        '.join([f'{code:.2f}'] * 5) + '        0.00',
             '!-------------------------------------------------------------------------------',
             '!  Data for PHASE number:   1', '!-------------------------------------------------------------------------------',
             'Large', '!', '!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More',
             f'{len(atoms):4d}   0   0   0   0   0   0          0.0000   0   0',
             '!Contributions (0/1) of this phase to the  1 patterns', ' 1', '!Irf Npr Jtyp  Nsp_Ref Ph_Shift',
             f'   0{NPR:4d}    1      0      0', '! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc',
             '  0.000  0.000  1.000  1.000  0.000  0.000  0.000', '!', 'P n m a                  <--Space group symbol',
             '!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes']
    for k, (label, typ, x, y, z, b, occ) in enumerate(atoms):
        mirror = y == 0.25
        s = shift * (1 if k % 2 else -1)
        lines.append(f'{label:<7}{typ:<6}{f(x + s, 5, 9)}{f(y if mirror else y - s, 5, 9)}{f(z + s, 5, 9)}'
                     f'{f(b, 5, 9)}{f(occ, 5, 10)}   0   0   0    0')
        lines.append(f'{"":18}{code:.2f}     {0.0 if mirror else code:.2f}     {code:.2f}     {code:.2f}      0.00')
    lines += ['!-------> Profile Parameters for Pattern #  1',
              '!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model',
              f'  {1.0 + 10 * shift:.4f}       0.10000   0.00000   0.00000   0.00000   0.00000       0',
              f'     {code:.5f}     0.000     0.000     0.000     0.000     0.000',
              '!       U         V          W           X          Y        GauSiz   LorSiz Size-Model',
              '   0.010000  -0.005000   0.004000   0.000000   0.000000   0.000000   0.000000    0',
              f'      {code:.3f}      {code:.3f}      {code:.3f}      0.000      0.000      0.000      0.000',
              '!     a          b         c        alpha      beta       gamma      #Cell Info',
              f'{f(25.0 + shift, 6, 11)}{f(15.0 - shift, 6, 11)}{f(20.0 + shift, 6, 11)}  90.000000  90.000000  90.000000',
              f'    {code:.5f}    {code:.5f}    {code:.5f}    0.00000    0.00000    0.00000',
              '!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4',
              '  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000',
              '     0.00     0.00     0.00     0.00     0.00     0.00']
    return '\n'.join(lines) + '\n'


# the simulated pattern, obs.dat
with open('range.dat', 'w') as out:
    out.write(f'   5.0 {STEP} 125.0\n')
with open('sim.pcr', 'w') as out:
    out.write(control_file(3, 1, 1, 0.0, 0.0))
status = subprocess.run([programs[-1], 'sim'], stdout=subprocess.DEVNULL).returncode
if status != 0 or not os.path.exists('sim.sim'):
    sys.exit('the simulation failed')
shutil.move('sim.sim', 'obs.dat')
start = control_file(1, 0, 2, 0.002, 1.0)


def run(program, nthreads):
    """Seconds from the spawn to the first cycle's line, between the cycles' lines, to the end line."""
    with open('large.pcr', 'w') as out:
        out.write(start)
    env = dict(os.environ, QUARVEL_THREADS=str(nthreads))
    master, slave = pty.openpty()
    t0 = time.perf_counter()
    proc = subprocess.Popen([program, 'large'], stdout=slave, stderr=slave, env=env)
    os.close(slave)
    marks, text = {}, b''
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        now = time.perf_counter() - t0
        text += data
        for key in (b'CYCLE:       1', b'CYCLE:       2', b'Normal end'):
            if key not in marks and key in text:
                marks[key] = now
    os.close(master)
    status = proc.wait()
    done = time.perf_counter() - t0
    if status != 0 or len(marks) != 3:
        sys.exit(f'{program}: the run did not make its two cycles')
    c1, c2, end = marks[b'CYCLE:       1'], marks[b'CYCLE:       2'], marks[b'Normal end']
    return c1, c2 - c1, end - c2, done - end, done


for nthreads in threads:
    figures = {p: [] for p in programs}
    for _ in range(runs):
        for program in programs:
            figures[program].append(run(program, nthreads))
    for program, f in figures.items():
        med = [1000 * statistics.median(x[i] for x in f) for i in range(5)]
        print(f'{program}: {nthreads:2d} threads: set-up {med[0]:7.1f} ms, first cycle {med[1]:7.1f} ms, '
              f'second cycle {med[2]:7.1f} ms, final calculations and files {med[3]:7.1f} ms, '
              f'whole process {med[4]:7.1f} ms (medians of {runs})')
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
