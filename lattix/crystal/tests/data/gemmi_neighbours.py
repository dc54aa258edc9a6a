# Makes gemmi_neighbours.txt: the neighbours within dmax of every atom of four
# small structures whose atoms lie partly outside the cell, found by Debian's
# python3-gemmi (NeighborSearch, version 0.5.7 when made): per atom its
# coordinates, the count and the distances in ascending order. dmax stays
# below half of every plane spacing, so each neighbour is the nearest image of
# its site and its distance is gemmi's periodic distance.
#
# Usage: /usr/bin/python3 gemmi_neighbours.py > gemmi_neighbours.txt
import itertools
import math

import gemmi

STRUCTURES = [
    ("monoclinic", (7.1, 9.3, 11.2, 90, 103.5, 90), "P 1 21/c 1", 3.2,
     [(1.3, -0.8, 0.25), (-0.8, 0.4, 2.1), (0.12, 1.7, -1.35), (1.6, -0.9, 0.55), (0.41, 0.23, 0.62)]),
    ("centred", (10.4, 6.2, 8.8, 90, 97, 90), "C 1 2/c 1", 2.9,
     [(-1.15, 0.3, 0.07), (0.35, 2.6, -0.8), (1.62, -0.44, 1.3), (0.2, 0.85, 0.45)]),
    # Inversion centre off the origin; sites 8a, 16d and 32e and a general one.
    ("diamond-origin", (8.2, 8.2, 8.2, 90, 90, 90), "F d -3 m:1", 3.6,
     [(-1.0, 0.0, 1.0), (0.625, -0.375, 1.625), (0.385, 0.385, 0.385), (0.21, -0.9, 0.47)]),
    # Atoms in the cell whose images under the operators need translations of two cells.
    ("hexagonal", (6.3, 6.3, 9.1, 90, 90, 120), "P 63/m m c", 3.0,
     [(0.1, 0.2, 0.3), (0.7, 0.9, 0.05), (0.45, 0.35, 0.8)]),
]



def brute_force(cell, hm, dmax, coords):
    """Distances from every atom to every image of every atom within dmax:
    gemmi's operators (centring included), every cell translation that can
    reach, an image kept once per partner atom (positions identical within
    0.001 in fractions); the central atom itself is no neighbour."""
    uc = gemmi.UnitCell(*cell)
    ops = gemmi.SpaceGroup(hm).operations()
    rec = uc.reciprocal()
    reach = [int(math.ceil(dmax * r)) + 1 for r in (rec.a, rec.b, rec.c)]
    result = []
    for x0 in coords:
        r0 = uc.orthogonalize(gemmi.Fractional(*x0))
        d = []
        for xk in coords:
            images = []
            for op in ops:
                y = op.apply_to_xyz(list(xk))
                # The image reduced next to x0, then every translation in reach.
                y = [y[l] - round(y[l] - x0[l]) for l in range(3)]
                for t in itertools.product(*(range(-n, n + 1) for n in reach)):
                    z = [y[l] + t[l] for l in range(3)]
                    dist = uc.orthogonalize(gemmi.Fractional(*z)).dist(r0)
                    if dist > dmax + 0.01:
                        continue
                    if any(sum(abs(z[l] - u[l]) for l in range(3)) <= 0.001 for u in images):
                        continue
                    images.append(z)
                    if 0.001 <= dist <= dmax:
                        d.append(dist)
        result.append(sorted(d))
    return result


def neighbour_search(cell, hm, dmax, coords):
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(*cell)
    small.spacegroup_hm = hm
    for i, x in enumerate(coords):
        site = gemmi.SmallStructure.Site()
        site.label = "A%d" % (i + 1)
        site.type_symbol = "C"
        site.element = gemmi.Element("C")
        site.fract = gemmi.Fractional(*x)
        site.occ = 1.0
        small.add_site(site)
    small.setup_cell_images()
    ns = gemmi.NeighborSearch(small, dmax).populate()
    result = []
    for site in small.sites:
        ref = small.cell.orthogonalize(site.fract)
        result.append(sorted(ns.dist(ref, m.pos()) for m in ns.find_site_neighbors(site, 0.001, dmax)))
    return result


print("# Made by gemmi_neighbours.py with python3-gemmi %s." % gemmi.__version__)
print("# structure name a b c alpha beta gamma dmax space-group symbol")
print("# atom x y z count distances")
for name, cell, hm, dmax, coords in STRUCTURES:
    print("structure", name, " ".join("%g" % v for v in cell), "%g" % dmax, hm)
    found = brute_force(cell, hm, dmax, coords)
    if name in ("monoclinic", "centred"):
        # Below half of every plane spacing the grid search of gemmi agrees.
        ns = neighbour_search(cell, hm, dmax, coords)
        assert [["%.4f" % v for v in d] for d in ns] == [["%.4f" % v for v in d] for d in found]
    for x, d in zip(coords, found):
        print("atom", " ".join("%g" % v for v in x), len(d), " ".join("%.4f" % v for v in d))
