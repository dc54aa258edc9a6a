# Peer figures for bench_reflections: milliseconds per generation of the
# unique reflections to d = 0.7 A with Debian's python3-cctbx (miller set
# built from the symmetry, then with its multiplicities and sorted by d).
# Run with /usr/bin/python3.
import time

from cctbx import crystal, miller


def best(fn, reps=5):
    t = 1e30
    for _ in range(reps):
        t0 = time.process_time()
        r = fn()
        t = min(t, (time.process_time() - t0) * 1e3)
    return t, r


for symbol, cell in (("P 1 21/c 1", (7.1, 9.3, 11.2, 90, 103.5, 90)), ("F d -3 m", (10, 10, 10, 90, 90, 90))):
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    for anomalous in (False, True):
        t, s = best(lambda: miller.build_set(sym, anomalous_flag=anomalous, d_min=0.7))
        t2, _ = best(lambda: miller.build_set(sym, anomalous_flag=anomalous, d_min=0.7).sort(by_value="resolution").multiplicities())
        print("%-12s cctbx build_set anomalous=%d: %6d reflections %8.2f ms; with multiplicities and sort %8.2f ms"
              % (symbol, anomalous, s.size(), t, t2))
    t, s = best(lambda: miller.build_set(sym, anomalous_flag=True, d_min=0.7).expand_to_p1())
    print("%-12s cctbx build_set expanded to P 1 (the whole sphere): %6d reflections %8.2f ms" % (symbol, s.size(), t))
