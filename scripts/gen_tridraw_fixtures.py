#!/usr/bin/python3
"""Writes the independent references of the structure viewer's tests, from the
structure-viewer file that qvrun writes for PbSO4 (viewers/tridraw/files/tests/
data/pbso41.tdw: space group P n m a, cell 8.48 5.398 6.958, five atoms):

  pbso4_expansion.txt  every image of every atom inside the default display box
                       -0.15..1.15 on each axis: "label x y z", fractional. The
                       orbits are cctbx's (sgtbx.sym_equiv_sites of each site's
                       site symmetry), moved by every lattice translation that
                       brings them into the box.
  pbso4_bonds.txt      every Pb-O pair from 2.5 to 3.3 angstrom with both ends in
                       the box: "xPb yPb zPb xO yO zO d", the O neighbours found by
                       gemmi's NeighborSearch around each Pb image, checked against
                       a search over all O images in the box.

Run with Debian's python3-cctbx and python3-gemmi:
    /usr/bin/python3 scripts/gen_tridraw_fixtures.py
"""
import itertools
import math
import os

import gemmi
from cctbx import crystal, sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'viewers', 'tridraw', 'files', 'tests', 'data')
BOX = (-0.15, 1.15)
RANGE = (2.5, 3.3)


def read_tdw(path):
    """The cell, space group and atoms of the file's CELL, SPACEG and ATOM lines."""
    cell, group, atoms = None, None, []
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith('!'):
            continue
        if words[0] == 'CELL':
            cell = tuple(float(w) for w in words[1:7])
        elif words[0] == 'SPACEG':
            group = line.split(None, 1)[1].strip()
        elif words[0] == 'ATOM':
            atoms.append((words[1], words[2], tuple(float(w) for w in words[3:6])))
    return cell, group, atoms


def inside(p):
    return all(BOX[0] <= x <= BOX[1] for x in p)


def box_images(position):
    """The images of a position in [0, 1) moved by whole cells into the box."""
    for shift in itertools.product((-1, 0, 1), repeat=3):
        q = tuple(x + s for x, s in zip(position, shift))
        if inside(q):
            yield q


def orbit(symmetry, site):
    """The distinct positions of the site in [0, 1), by cctbx."""
    site_symmetry = symmetry.special_position_settings().site_symmetry(site)
    return [tuple(x % 1.0 for x in p) for p in sgtbx.sym_equiv_sites(site_symmetry).coordinates()]


def write_expansion(symmetry, atoms):
    lines = []
    for label, _, xyz in atoms:
        for p in orbit(symmetry, xyz):
            for q in box_images(p):
                lines.append('%-4s %10.6f %10.6f %10.6f' % (label, *q))
    with open(os.path.join(DATA, 'pbso4_expansion.txt'), 'w') as out:
        out.write('# label x y z: the images of each atom in the box -0.15..1.15 (cctbx)\n')
        out.write('\n'.join(lines) + '\n')
    return lines


def write_bonds(cell, group, atoms):
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(*cell)
    small.spacegroup_hm = group
    for label, species, xyz in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = species
        site.element = gemmi.Element(species)
        site.fract = gemmi.Fractional(*xyz)
        small.add_site(site)
    small.setup_cell_images()
    ops = gemmi.find_spacegroup_by_name(group).operations()

    def images(species):
        found = set()
        for label, s, xyz in atoms:
            if s != species:
                continue
            for op in ops:
                p = tuple(x % 1.0 for x in op.apply_to_xyz(list(xyz)))
                for q in box_images(p):
                    found.add(tuple(round(x, 6) for x in q))
        return sorted(found)

    # The O neighbours of the Pb site by NeighborSearch, then carried to every Pb image in the box
    # by the operator and the translation that make the image.
    ns = gemmi.NeighborSearch(small, RANGE[1] + 0.5).populate()
    pb_site = [s for s in small.sites if s.type_symbol == 'Pb'][0]
    centre = pb_site.orth(small.cell)
    neighbours = []
    for mark in ns.find_site_neighbors(pb_site, RANGE[0], RANGE[1]):
        if mark.element.name != 'O':
            continue
        # The mark stands in the unit cell: its image nearest to the site is the neighbour.
        o = small.cell.fractionalize(mark.pos())
        d, q = min((centre.dist(small.cell.orthogonalize(gemmi.Fractional(o.x + i, o.y + j, o.z + k))),
                    (o.x + i, o.y + j, o.z + k)) for i, j, k in itertools.product((-2, -1, 0, 1, 2), repeat=3))
        neighbours.append((q, d))
    pairs = {}
    xyz = (pb_site.fract.x, pb_site.fract.y, pb_site.fract.z)
    for op in ops:
        image = op.apply_to_xyz(list(xyz))
        cell_shift = [math.floor(x) for x in image]
        for shift in itertools.product((-1, 0, 1), repeat=3):
            move = [s - c for s, c in zip(shift, cell_shift)]
            pb = tuple(x + m for x, m in zip(image, move))
            if not inside(pb):
                continue
            for o, d in neighbours:
                q = tuple(x + m for x, m in zip(op.apply_to_xyz(list(o)), move))
                if inside(q):
                    pairs[(tuple(round(x, 6) for x in pb), tuple(round(x, 6) for x in q))] = d
    # The same pairs by brute force over the O images in the box.
    brute = {}
    for pb in images('Pb'):
        for o in images('O'):
            d = small.cell.orthogonalize(gemmi.Fractional(*pb)).dist(small.cell.orthogonalize(gemmi.Fractional(*o)))
            if RANGE[0] <= d <= RANGE[1]:
                brute[(pb, o)] = d
    assert pairs.keys() == brute.keys(), (len(pairs), len(brute))
    assert all(abs(pairs[k] - brute[k]) < 1e-6 for k in pairs)
    with open(os.path.join(DATA, 'pbso4_bonds.txt'), 'w') as out:
        out.write('# Pb x y z, O x y z, distance: the Pb-O pairs of 2.5 to 3.3 angstrom in the box (gemmi)\n')
        for (pb, o), d in sorted(pairs.items()):
            out.write('%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n' % (*pb, *o, d))
    return pairs


def main():
    cell, group, atoms = read_tdw(os.path.join(DATA, 'pbso41.tdw'))
    symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    expansion = write_expansion(symmetry, atoms)
    pairs = write_bonds(cell, group, atoms)
    print('%d atom images, %d Pb-O bonds' % (len(expansion), len(pairs)))


if __name__ == '__main__':
    main()
