#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/cell_metrics.txt: the metrics of a table
of cells (every crystal family, acute and obtuse rhombohedral and triclinic
cells, a very small and a very large one) as Debian's python3-cctbx (uctbx)
computes them, against which the library's cell record is tested; then,
after the line "# flat", flat cells (V / abc from 5e-4 to 7e-3, cosines near
+-1: centred lattices on bases skewed twice), their parameters rounded to
32-bit reals as the library holds them.

Lines (blank-separated numbers):
  a b c alpha beta gamma  V  a* b* c* alpha* beta* gamma*
  G11 G22 G33 G12 G13 G23  G*11 G*22 G*33 G*12 G*13 G*23
  M11 M12 M13 M21 M22 M23 M31 M32 M33 (orthogonalisation, x along a, b in the xy plane)
  d(1,2,3) d(-2,1,4) d(3,0,-1)
  beta11 beta22 beta33 beta12 beta13 beta23  U_eq    of the U_ij (CIF) given by U_CIF below
Run: /usr/bin/python3 scripts/gen_cell_metrics_fixture.py
"""
import os
import struct

import math

from cctbx import adptbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'cell_metrics.txt')

U_CIF = (0.012, 0.015, 0.021, 0.002, -0.003, 0.004)  # 11 22 33 12 13 23

CELLS = [
    (5.43, 5.43, 5.43, 90, 90, 90),
    (4.59, 4.59, 2.96, 90, 90, 90),
    (8.48, 5.39, 6.96, 90, 90, 90),
    (5.1, 6.2, 7.3, 90, 103.5, 90),
    (5.1, 6.2, 7.3, 90, 90, 117.2),
    (3.21, 3.21, 5.21, 90, 90, 120),
    (5.6, 5.6, 5.6, 55.3, 55.3, 55.3),
    (4.2, 4.2, 4.2, 108.0, 108.0, 108.0),
    (5.1, 6.2, 7.3, 81, 97, 103),
    (7.7, 9.1, 10.6, 112.3, 95.4, 68.9),
    (1.0, 1.2, 1.5, 60, 70, 80),
    (98.0, 121.0, 143.0, 88.5, 91.5, 89.0),
]

FLAT_CELLS = [
    (39.069187, 50.438103, 52.416815, 80.025778, 29.5899, 109.612589),
    (49.549785, 41.361754, 54.922095, 172.513002, 11.534948, 175.939945),
    (64.820916, 57.443799, 48.752687, 112.029141, 41.092209, 70.93698),
    (72.465232, 60.266223, 45.389633, 157.866207, 174.688513, 16.82419),
    (71.620883, 64.684447, 25.934675, 5.354151, 10.840327, 5.490884),
    (10.0, 10.0, 10.0, 120.0, 120.0, 119.99),
]


def real32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def main():
    lines = ['# Cell metrics by cctbx (scripts/gen_cell_metrics_fixture.py); do not edit.']
    flat = [tuple(real32(x) for x in cell) for cell in FLAT_CELLS]
    for cell in CELLS + ['# flat'] + flat:
        if isinstance(cell, str):
            lines.append(cell)
            continue
        u = uctbx.unit_cell(cell)
        values = list(cell) + [u.volume()] + list(u.reciprocal_parameters()) + list(u.metrical_matrix()) + \
            list(u.reciprocal_metrical_matrix()) + list(u.orthogonalization_matrix()) + \
            [u.d(h) for h in ((1, 2, 3), (-2, 1, 4), (3, 0, -1))]
        u_star = adptbx.u_cif_as_u_star(u, U_CIF)
        values += [2.0 * math.pi ** 2 * x for x in u_star] + [adptbx.u_star_as_u_iso(u, u_star)]
        lines.append(' '.join(repr(float(v)) for v in values))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
