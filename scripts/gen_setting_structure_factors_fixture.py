#!/usr/bin/python3
"""Writes lattix/strfactors/tests/data/setting_structure_factors.txt: X-ray
|F|^2 of a small structure in settings whose operator lists the structure-
factor sums treat each in their own way, computed independently by Debian's
python3-cctbx, for the tests of the structure-factor library.

The settings: the inversion centre off the origin (origin choice 1 of
P n n n, P 4/n, I 41/a m d and F d -3 m), at the origin (choice 2 of F d -3 m,
P -1, C 1 2/c 1, P 63/m m c, R -3 c on hexagonal and on rhombohedral axes),
acentric (P 1, I 2 3, P 61 2 2) and centred lattices among them. The structure:
O at a general position and Si at a special one (the origin of the setting, or
the nearest special position cctbx finds), both with International Tables
form factors (it1992, no anomalous terms) and an isotropic U.

Lines:
  setting <universal Hermann-Mauguin symbol>|a b c alpha beta gamma
  atom <label> <element> x y z u_iso       (the site as cctbx keeps it)
  <h> <k> <l> <|F|^2 of the whole cell>    every reflection with h, k, l >= 0, d >= 1.6 A
                                           that is not systematically absent (cctbx, as the library,
                                           takes the centring by a factor, which holds only there)

Run: /usr/bin/python3 scripts/gen_setting_structure_factors_fixture.py
"""
import math
import os

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'strfactors', 'tests', 'data', 'setting_structure_factors.txt')

SETTINGS = [
    ('P n n n :1', (5.1, 6.2, 7.3, 90, 90, 90)),
    ('P n n n :2', (5.1, 6.2, 7.3, 90, 90, 90)),
    ('P 4/n :1', (6.1, 6.1, 7.4, 90, 90, 90)),
    ('I 41/a m d :1', (6.3, 6.3, 9.2, 90, 90, 90)),
    ('F d -3 m :1', (8.1, 8.1, 8.1, 90, 90, 90)),
    ('F d -3 m :2', (8.1, 8.1, 8.1, 90, 90, 90)),
    ('P -1', (5.1, 6.2, 7.3, 80, 95, 105)),
    ('P 1', (5.1, 6.2, 7.3, 80, 95, 105)),
    ('C 1 2/c 1', (9.1, 6.2, 7.3, 90, 104, 90)),
    ('I 2 3', (7.7, 7.7, 7.7, 90, 90, 90)),
    ('P 61 2 2', (5.3, 5.3, 11.1, 90, 90, 120)),
    ('P 63/m m c', (5.3, 5.3, 8.6, 90, 90, 120)),
    ('R -3 c :H', (5.2, 5.2, 13.4, 90, 90, 120)),
    ('R -3 c :R', (5.6, 5.6, 5.6, 55.3, 55.3, 55.3)),
]
ATOMS = [('O1', 'O', (0.113, 0.207, 0.331), 0.012), ('Si1', 'Si', (0.0, 0.0, 0.0), 0.007)]
D_MIN = 1.6


def main():
    lines = ['# X-ray |F|^2 by cctbx (scripts/gen_setting_structure_factors_fixture.py); do not edit.']
    for symbol, cell in SETTINGS:
        symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scatterers = flex.xray_scatterer()
        for label, element, site, u in ATOMS:
            scatterers.append(xray.scatterer(label=label, site=site, u=u, scattering_type=element))
        xs = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
        xs.scattering_type_registry(table='it1992')
        uc = xs.unit_cell()
        indices = flex.miller_index()
        limit = [int(math.ceil(uc.parameters()[i] / D_MIN)) + 1 for i in range(3)]
        for h in range(0, limit[0] + 1):
            for k in range(0, limit[1] + 1):
                for l in range(0, limit[2] + 1):
                    if (h, k, l) != (0, 0, 0) and uc.d((h, k, l)) >= D_MIN and \
                            not symmetry.space_group().is_sys_absent((h, k, l)):
                        indices.append((h, k, l))
        mset = miller.set(crystal_symmetry=xs, indices=indices, anomalous_flag=False)
        f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm='direct').f_calc()
        lines.append('setting %s|%s' % (symbol, ' '.join(str(c) for c in cell)))
        for sc in xs.scatterers():
            lines.append('atom %s %s %.6f %.6f %.6f %.6f' % ((sc.label, sc.scattering_type) + tuple(sc.site) + (sc.u_iso,)))
        lines += ['%4d %4d %4d %.8e' % (h[0], h[1], h[2], abs(v) ** 2) for h, v in zip(f.indices(), f.data())]
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
