# Peer figures for bench_set_spacegroup: microseconds per space-group
# construction over the 230 groups by symbol, with Debian's python3-cctbx and
# python3-gemmi. Run with /usr/bin/python3.
import time

from cctbx import sgtbx
import gemmi


def best(fn, reps=5):
    t = 1e30
    for _ in range(reps):
        t0 = time.process_time()
        n = fn()
        t = min(t, (time.process_time() - t0) / n * 1e6)
    return t


symbols = [sgtbx.space_group_info(n).type().lookup_symbol() for n in range(1, 231)]


halls = [sgtbx.space_group_symbols(s).hall() for s in symbols]


def cctbx_halls():
    for h in halls:
        sgtbx.space_group(h)
    return len(halls)


def cctbx_all():
    for s in symbols:
        sgtbx.space_group(sgtbx.space_group_symbols(s).hall())
    return len(symbols)


def cctbx_fd3m():
    for _ in range(50):
        sgtbx.space_group(sgtbx.space_group_symbols("F d -3 m :2").hall())
    return 50


gemmi_symbols = [gemmi.find_spacegroup_by_number(n).hm for n in range(1, 231)]


def gemmi_all():
    for s in gemmi_symbols:
        gemmi.SpaceGroup(s).operations()
    return len(gemmi_symbols)


print("cctbx space_group from Hall symbol, 230 groups: %.1f us per group" % best(cctbx_halls))
print("cctbx space_group from H-M symbol (lookup and build), 230 groups: %.1f us per group" % best(cctbx_all))
print("cctbx space_group F d -3 m: %.1f us per group" % best(cctbx_fd3m))
print("gemmi SpaceGroup + operations, 230 groups: %.1f us per group" % best(gemmi_all))
