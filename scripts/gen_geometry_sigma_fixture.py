#!/usr/bin/python3
"""Writes the standard deviations of interatomic distances and bond angles
propagated exactly from those of the cell parameters and of the fractional
coordinates, the references of the geometry tests:

- lattix/crystal/tests/data/geometry_sigmas.txt: rutile (P 42/m n m,
  a = b = 4.594(1), c = 2.959(1) A, O at x x 0 with deviations 0.001 on x and
  y), the neighbours of Ti within 2.0 A;
- calculator/geometry/tests/data/pbso4_geometry_sigmas.txt: lead sulphate
  (P n m a, a = 8.46685(12), b = 5.38953(8), c = 6.94872(11) A, coordinates
  without deviations), the neighbours of S within 3.2 A and of Pb within 3.0 A.

Every image of an atom is the operator and lattice translation applied to
its coordinates, so that an atom's images move together with them; each
derivative is a central difference over a small step, in numpy, the
parameters taken as independent; the operators are those of Debian's
python3-cctbx (sgtbx).

Lines: D <centre> <neighbour> <distance> <sigma>, or
       A <centre> <neighbour 1> <neighbour 2> <angle> <sigma>
for every distance to a neighbour within the limit and every angle at the
centre between two of them (sigma 0 for a value that symmetry fixes).

Run: /usr/bin/python3 scripts/gen_geometry_sigma_fixture.py
"""
import itertools
import math
import os

import numpy as np
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def orthogonal(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(v) for v in (al, be, ga))
    v = math.sqrt(1 - math.cos(al) ** 2 - math.cos(be) ** 2 - math.cos(ga) ** 2
                  + 2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0, b * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0, 0, c * v / math.sin(ga)]])


def images(symbol, atoms, centre, d_max):
    """(atom, rotation, shift) of every image of every atom within d_max of the centre."""
    group = sgtbx.space_group_info(symbol).group()
    m = orthogonal(CELL)
    x0 = np.array(atoms[centre][1])
    found = []
    for k, (label, x) in enumerate(atoms):
        seen = set()
        for op in group.all_ops():
            r = np.array(op.r().as_double()).reshape(3, 3)
            t = np.array(op.t().as_double())
            y = r @ np.array(x) + t
            for n in itertools.product(range(-3, 4), repeat=3):
                z = y + np.array(n)
                key = tuple(np.round(z, 6))
                d = np.linalg.norm(m @ (z - x0))
                if 1e-3 < d <= d_max and key not in seen:
                    seen.add(key)
                    found.append((k, r, t + np.array(n)))
    return found


def positions(sites, x):
    return [r @ x[k] + s for k, r, s in sites]


def distance(cell, x, sites):
    p = positions(sites, x)
    return np.linalg.norm(orthogonal(cell) @ (p[1] - p[0]))


def angle(cell, x, sites):
    p = positions(sites, x)
    m = orthogonal(cell)
    u, v = m @ (p[1] - p[0]), m @ (p[2] - p[0])
    return math.degrees(math.atan2(np.linalg.norm(np.cross(u, v)), u @ v))


def sigma(q, sites, x, sigmas_x):
    total = 0.0
    for p in range(6):
        if CELL_SIGMA[p] == 0:
            continue
        h = 1e-5 * CELL[p] if p < 3 else 1e-5
        up, down = list(CELL), list(CELL)
        up[p] += h
        down[p] -= h
        total += ((q(up, x, sites) - q(down, x, sites)) / (2 * h) * CELL_SIGMA[p]) ** 2
    for k in sorted({s[0] for s in sites}):
        for c in range(3):
            if sigmas_x[k][c] == 0:
                continue
            h = 1e-6
            up, down = [v.copy() for v in x], [v.copy() for v in x]
            up[k][c] += h
            down[k][c] -= h
            total += ((q(CELL, up, sites) - q(CELL, down, sites)) / (2 * h) * sigmas_x[k][c]) ** 2
    return math.sqrt(total)


def environment(symbol, atoms, sigmas_x, centre, d_max):
    x = [np.array(a[1], dtype=float) for a in atoms]
    itself = (centre, np.eye(3), np.zeros(3))
    around = images(symbol, atoms, centre, d_max)
    lines = []
    for n in around:
        lines.append('D %s %s %.8f %.8f' % (atoms[centre][0], atoms[n[0]][0], distance(CELL, x, [itself, n]),
                                            sigma(distance, [itself, n], x, sigmas_x)))
    for a, b in itertools.combinations(around, 2):
        sites = [itself, a, b]
        lines.append('A %s %s %s %.8f %.8f' % (atoms[centre][0], atoms[a[0]][0], atoms[b[0]][0],
                                               angle(CELL, x, sites), sigma(angle, sites, x, sigmas_x)))
    return lines


def write(path, lines):
    with open(os.path.join(ROOT, path), 'w') as out:
        out.write('# Exact propagation by numpy (scripts/gen_geometry_sigma_fixture.py); do not edit.\n')
        out.write('\n'.join(lines) + '\n')


CELL, CELL_SIGMA = [4.594, 4.594, 2.959, 90, 90, 90], [0.001, 0.001, 0.001, 0, 0, 0]
RUTILE = [('Ti', (0, 0, 0)), ('O', (0.305, 0.305, 0))]
write('lattix/crystal/tests/data/geometry_sigmas.txt',
      environment('P 42/m n m', RUTILE, [(0, 0, 0), (0.001, 0.001, 0)], 0, 2.0))

CELL, CELL_SIGMA = [8.46685, 5.38953, 6.94872, 90, 90, 90], [0.00012, 0.00008, 0.00011, 0, 0, 0]
PBSO4 = [('Pb', (0.18738, 0.25, 0.16728)), ('S', (0.06480, 0.25, 0.68241)), ('O1', (-0.09249, 0.25, 0.59558)),
         ('O2', (0.19404, 0.25, 0.54368)), ('O3', (0.08081, 0.02706, 0.80929))]
no_sigmas = [(0, 0, 0)] * len(PBSO4)
write('calculator/geometry/tests/data/pbso4_geometry_sigmas.txt',
      environment('P n m a', PBSO4, no_sigmas, 1, 3.2) + environment('P n m a', PBSO4, no_sigmas, 0, 3.0))
