# Makes gemmi_neighbours.txt: the neighbours within dmax of every atom of two
# small structures whose atoms lie partly outside the cell, found by Debian's
# python3-gemmi (NeighborSearch, version 0.5.7 when made): per atom its
# coordinates, the count and the distances in ascending order. dmax stays
# below half of every plane spacing, so each neighbour is the nearest image of
# its site and its distance is gemmi's periodic distance.
#
# Usage: /usr/bin/python3 gemmi_neighbours.py > gemmi_neighbours.txt
import gemmi

STRUCTURES = [
    ("monoclinic", (7.1, 9.3, 11.2, 90, 103.5, 90), "P 1 21/c 1", 3.2,
     [(1.3, -0.8, 0.25), (-0.8, 0.4, 2.1), (0.12, 1.7, -1.35), (1.6, -0.9, 0.55), (0.41, 0.23, 0.62)]),
    ("centred", (10.4, 6.2, 8.8, 90, 97, 90), "C 1 2/c 1", 2.9,
     [(-1.15, 0.3, 0.07), (0.35, 2.6, -0.8), (1.62, -0.44, 1.3), (0.2, 0.85, 0.45)]),
]

print("# Made by gemmi_neighbours.py with python3-gemmi %s." % gemmi.__version__)
print("# structure name a b c alpha beta gamma dmax space-group symbol")
print("# atom x y z count distances")
for name, cell, hm, dmax, coords in STRUCTURES:
    print("structure", name, " ".join("%g" % v for v in cell), "%g" % dmax, hm)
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
    for site, x in zip(small.sites, coords):
        ref = small.cell.orthogonalize(site.fract)
        d = sorted(ns.dist(ref, m.pos()) for m in ns.find_site_neighbors(site, 0.001, dmax))
        print("atom", " ".join("%g" % v for v in x), len(d), " ".join("%.4f" % v for v in d))
