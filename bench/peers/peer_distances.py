# Peer figure for bench_distances: milliseconds for the neighbour search of
# the same 200 atoms (P 1 21/c 1, a = 19.0, b = 20.0, c = 21.0 A,
# beta = 100 degrees, dmax = 3.5 A) with Debian's python3-gemmi: the cell
# list built, then the neighbours of every site found (the whole search), and
# the contact search over all pairs. Reads bench_distances_atoms.txt, which
# bench_distances writes in its working folder. Run with /usr/bin/python3.
import sys
import time

import gemmi


def best(fn, reps=5):
    t = 1e30
    r = None
    for _ in range(reps):
        t0 = time.process_time()
        r = fn()
        t = min(t, (time.process_time() - t0) * 1e3)
    return t, r


path = sys.argv[1] if len(sys.argv) > 1 else "bench_distances_atoms.txt"
small = gemmi.SmallStructure()
small.cell = gemmi.UnitCell(19.0, 20.0, 21.0, 90, 100, 90)
small.spacegroup_hm = "P 1 21/c 1"
for i, line in enumerate(open(path)):
    site = gemmi.SmallStructure.Site()
    site.label = "C%d" % (i + 1)
    site.type_symbol = "C"
    site.element = gemmi.Element("C")
    site.fract = gemmi.Fractional(*map(float, line.split()))
    site.occ = 1.0
    small.add_site(site)
small.setup_cell_images()
sites = small.sites


def search():
    ns = gemmi.NeighborSearch(small, 3.5).populate()
    n = 0
    for s in sites:
        n += len(ns.find_site_neighbors(s, 0.001, 3.5))
    return n


t, n = best(search)
print("gemmi NeighborSearch, %d sites, dmax 3.5 A: %d neighbours (all images), %.2f ms" % (len(sites), n, t))
