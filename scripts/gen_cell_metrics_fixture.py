#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/cell_metrics.txt: the metrics of a table
of cells (every crystal family, acute and obtuse rhombohedral and triclinic
cells, a very small and a very large one) as Debian's python3-cctbx (uctbx)
computes them, against which the library's cell record is tested.

Lines (blank-separated numbers):
  a b c alpha beta gamma  V  a* b* c* alpha* beta* gamma*
  G11 G22 G33 G12 G13 G23  G*11 G*22 G*33 G*12 G*13 G*23
  M11 M12 M13 M21 M22 M23 M31 M32 M33 (orthogonalisation, x along a, b in the xy plane)
  d(1,2,3) d(-2,1,4) d(3,0,-1)
Run: /usr/bin/python3 scripts/gen_cell_metrics_fixture.py
"""
import os

from cctbx import uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'cell_metrics.txt')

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


def main():
    lines = ['# Cell metrics by cctbx (scripts/gen_cell_metrics_fixture.py); do not edit.']
    for cell in CELLS:
        u = uctbx.unit_cell(cell)
        values = list(cell) + [u.volume()] + list(u.reciprocal_parameters()) + list(u.metrical_matrix()) + \
            list(u.reciprocal_metrical_matrix()) + list(u.orthogonalization_matrix()) + \
            [u.d(h) for h in ((1, 2, 3), (-2, 1, 4), (3, 0, -1))]
        lines.append(' '.join(repr(float(v)) for v in values))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
