#!/bin/bash
# Scaling of qvrun's least-squares cycle with its threads. The case: a
# made-up structure of 30 atoms in P n m a (a b c = 22 14 18 A: 5 PbSO4-like
# atoms and 25 in general positions), neutrons of 1.5 A, 2theta 5..125
# degrees in steps of 0.012 (10,001 points), 137 refined parameters (the
# positions and B of every atom, 8 occupancies, scale, U V W, the cell, the
# zero point and 5 background coefficients), its pattern simulated by qvrun
# itself and refined from a perturbed start. A cycle's time is that of an
# NCY 6 run less that of an NCY 1 run, over 5 (convergence is not tested:
# Eps 0); the runs go in turn over the thread counts (QUARVEL_THREADS 1, 2,
# 4, 8 and every processor this process may run on, or THREADS, then
# QUARVEL_THREADS unset: the default), RUNS times (9), and the medians are
# printed with the whole NCY 6 and NCY 1 processes' wall and CPU times (user
# + system). Then the PbSO4 neutron example (examples/pbso4: the third stage
# of the README's job, every parameter refined, from the first two run to
# their end) the same way on one thread and on the default number, a small
# job having nothing to share out. By the Release build, or the qvrun that
# QVRUN names; QVRUN_BASE names a second one, run in turn with it. BENCH_DIR
# sets the folder the runs work in, KEEP=1 keeps it. The machine's load is
# printed before and after: figures taken on a busy machine do not scale.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qvrun="$(realpath "${QVRUN:-$root/build/release/bin/qvrun}")"
[ -x "$qvrun" ] || { echo "build qvrun first: cmake --build --preset release --target qvrun" >&2; exit 1; }
programs=("$qvrun")
if [ -n "${QVRUN_BASE:-}" ]; then programs=("$(realpath "$QVRUN_BASE")" "$qvrun"); fi
work="$(mktemp -d ${BENCH_DIR:+-p "$BENCH_DIR"})"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp "$root/examples/pbso4/pbso4.pcr" "$root/examples/pbso4/PBSO4.CWN" "$work"/
cd "$work"
all="$(nproc)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); processors: $all"
python3 - "${RUNS:-9}" "${THREADS:-1 2 4 8 $all}" "$root/examples/pbso4" "${programs[@]}" <<'PY'
import math, os, re, shutil, statistics, subprocess, sys, time

runs, threads, examples, programs = int(sys.argv[1]), [int(t) for t in sys.argv[2].split()], sys.argv[3], sys.argv[4:]


def f(x, d, w):
    return f'{x:{w}.{d}f}'


# (label, species, x, y, z, B, occupancy, occupancy refined)
ATOMS = [('Pb', 'PB', 0.188, 0.25, 0.167, 1.4, 0.5, False), ('S', 'S', 0.065, 0.25, 0.684, 0.4, 0.5, False),
         ('O1', 'O', 0.908, 0.25, 0.596, 1.9, 0.5, False), ('O2', 'O', 0.194, 0.25, 0.545, 1.4, 0.5, False),
         ('O3', 'O', 0.081, 0.027, 0.809, 1.2, 1.0, False)]
for g in range(25):
    ATOMS.append((('O' if g % 2 else 'S') + str(g + 6), 'O' if g % 2 else 'S', math.fmod(0.137 * g + 0.05, 1.0),
                  math.fmod(0.291 * g + 0.11, 1.0), math.fmod(0.173 * g + 0.31, 1.0), 1.0, 1.0, g % 3 == 1))


def control_file(job, dum, ncy, shift, code):
    """The control file: job 3 simulates the pattern of range.dat, job 1 refines obs.dat."""
    lines = ['Thirty atoms in P n m a', 'NPATT      1       1', 'W_PAT   1.000', '!Nph Dum Ias Nre Cry Opt Aut',
             f'   1{dum:4d}   0   0   0   0   1', '!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int',
             f'{job:4d}   7   0   0   0   0   0   0   0   0   0   0   0   0', '!', '!File names of data(patterns) files',
             'obs.dat' if job == 1 else 'range.dat', '!', '!Mat Pcr NLI Rpa Sym Sho', '   0   1   0   0   0   0',
             '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana', '   0   0   1   0   0   0   3   0   0   0   0',
             '! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR',
             ' 1.500000 1.500000  0.00000   65.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000',
             '!NCY  Eps  R_at  R_an  R_pr  R_gl', f'{ncy:3d}  0.00  1.00  1.00  1.00  1.00',
             '!     Thmin       Step       Thmax    PSD    Sent0', '     5.0000   0.012000   125.0000   0.000   0.000',
             '!', '       0    !Number of refined parameters',
             '!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE',
             f'  0.00000{code:7.1f}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0',
             '!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)',
             '      50.000       0.000       0.000       0.000       0.000       0.000',
             '        ' + '        '.join([f'{code:.2f}'] * 5) + '        0.00',
             '!-------------------------------------------------------------------------------',
             '!  Data for PHASE number:   1', '!-------------------------------------------------------------------------------',
             'Thirty', '!', '!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More',
             f'{len(ATOMS):4d}   0   0   0   0   0   0          0.0000   0   0',
             '!Contributions (0/1) of this phase to the  1 patterns', ' 1', '!Irf Npr Jtyp  Nsp_Ref Ph_Shift',
             '   0   7    1      0      0', '! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc',
             '  0.000  0.000  1.000  1.000  0.000  0.000  0.000', '!', 'P n m a                  <--Space group symbol',
             '!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes']
    for k, (label, typ, x, y, z, b, occ, occ_refined) in enumerate(ATOMS):
        mirror = y == 0.25
        s = shift * (1 if k % 2 else -1)
        occ_start = occ * (1 + 20 * s) if occ_refined else occ
        lines.append(f'{label:<7}{typ:<6}{f(x + s, 5, 9)}{f(y if mirror else y - s, 5, 9)}{f(z + s, 5, 9)}'
                     f'{f(b + 50 * s, 5, 9)}{f(occ_start, 5, 10)}   0   0   0    0')
        lines.append(f'{"":18}{code:.2f}     {0.0 if mirror else code:.2f}     {code:.2f}     {code:.2f}'
                     f'      {code if occ_refined else 0.0:.2f}')
    lines += ['!-------> Profile Parameters for Pattern #  1',
              '!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model',
              f'  {1.0 + 10 * shift:.4f}       0.10000   0.00000   0.00000   0.00000   0.00000       0',
              f'     {code:.5f}     0.000     0.000     0.000     0.000     0.000',
              '!       U         V          W           X          Y        GauSiz   LorSiz Size-Model',
              '   0.010000  -0.005000   0.004000   0.000000   0.000000   0.000000   0.000000    0',
              f'      {code:.3f}      {code:.3f}      {code:.3f}      0.000      0.000      0.000      0.000',
              '!     a          b         c        alpha      beta       gamma      #Cell Info',
              f'{f(22.0 + shift, 6, 11)}{f(14.0 - shift, 6, 11)}{f(18.0 + shift, 6, 11)}  90.000000  90.000000  90.000000',
              f'    {code:.5f}    {code:.5f}    {code:.5f}    0.00000    0.00000    0.00000',
              '!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4',
              '  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000',
              '     0.00     0.00     0.00     0.00     0.00     0.00']
    return '\n'.join(lines) + '\n'


def set_ncy(text, ncy):
    """The control file with its cycle count replaced and its convergence test off (Eps 0)."""
    lines = text.split('\n')
    for k in range(1, len(lines)):
        if lines[k - 1].startswith('!NCY'):
            fields = lines[k].split()
            lines[k] = f'{ncy:3d}  0.00  ' + '  '.join(fields[2:])
    return '\n'.join(lines)


def run(program, job, text, nthreads):
    """Wall and CPU (user + system) seconds of one run, and its listing of cycles."""
    with open(job + '.pcr', 'w') as out:
        out.write(text)
    env = dict(os.environ)
    if nthreads is None:
        env.pop('QUARVEL_THREADS', None)
    else:
        env['QUARVEL_THREADS'] = str(nthreads)
    log = os.open('run.log', os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, job], env, file_actions=[(os.POSIX_SPAWN_DUP2, log, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(log)
    if status != 0:
        sys.exit(f'{program} {job} failed')
    with open('run.log', errors='replace') as screen:
        cycles = len(re.findall(r'CYCLE:', screen.read()))
    return wall, usage.ru_utime + usage.ru_stime, cycles


def medians(rows):
    return [statistics.median(r[i] for r in rows) for i in range(len(rows[0]))]


# the simulated pattern, obs.dat
with open('range.dat', 'w') as out:
    out.write('   5.0 0.012 125.0\n')
with open('sim.pcr', 'w') as out:
    out.write(control_file(3, 1, 1, 0.0, 0.0))
if subprocess.run([programs[-1], 'sim'], stdout=subprocess.DEVNULL).returncode != 0 or not os.path.exists('sim.sim'):
    sys.exit('the simulation failed')
shutil.move('sim.sim', 'obs.dat')
start = control_file(1, 0, 6, 0.002, 1.0)
with open('thirty-start.pcr', 'w') as out:  # the starting file, kept with KEEP=1
    out.write(start)


def cycle_figures(job, text, counts, label):
    one, six = set_ncy(text, 1), set_ncy(text, 6)
    for program in programs:
        run(program, job, six, counts[0])  # warm-up
    figures = {(p, n): [] for p in programs for n in counts}
    for _ in range(runs):
        for n in counts:
            for program in programs:
                w1, c1, _ = run(program, job, one, n)
                w6, c6, cycles = run(program, job, six, n)
                if cycles != 6:
                    sys.exit(f'{program} {job}: {cycles} cycles, not 6')
                figures[(program, n)].append(((w6 - w1) / 5, w6, c6, w1, c1))
    base = {}
    for program in programs:
        for n in counts:
            cycle, w6, c6, w1, c1 = medians(figures[(program, n)])
            base.setdefault(program, cycle)
            name = f'{n:2d} threads' if n is not None else 'default   '
            print(f'{program}: {label}, {name}: cycle {1000 * cycle:7.2f} ms ({base[program] / cycle:5.2f} x the first), '
                  f'NCY 6 process {1000 * w6:7.1f} ms wall, {1000 * c6:7.1f} ms CPU; NCY 1 process {1000 * w1:7.1f} ms wall, '
                  f'{1000 * c1:7.1f} ms CPU (medians of {runs})')


cycle_figures('thirty', start, threads + [None], 'thirty atoms')
with open('thirty.sum', errors='replace') as listing:
    fitted = re.search(r'No\. of fitted parameters: *([0-9]+)', listing.read())
print(f'the case: 10,001 points, {len(ATOMS)} atoms, {fitted.group(1) if fitted else "?"} refined parameters')
# PbSO4: the third stage of the README's job (every parameter refined), from
# the first two stages run to their end as the README runs them
for stage in (2, 3):
    if subprocess.run([programs[-1], 'pbso4'], stdout=subprocess.DEVNULL).returncode != 0:
        sys.exit('the PbSO4 stages failed')
    with open('next.pcr', 'w') as out:
        subprocess.run(['awk', '-f', os.path.join(examples, 'apply-codes.awk'),
                        os.path.join(examples, f'stage{stage}.codes'), 'pbso4.pcr'], stdout=out, check=True)
    shutil.move('next.pcr', 'pbso4.pcr')
with open('pbso4.pcr') as source:
    pbso4 = source.read()
cycle_figures('pbso4', pbso4, [1, None], 'PbSO4, third stage')
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
