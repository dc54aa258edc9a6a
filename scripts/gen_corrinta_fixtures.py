#!/usr/bin/python3
"""Writes the fixtures of the reduction program's merging tests into
tools/corrinta/tests/data/, computed independently by cctbx:

  pbso4_all.hkl     every reflection of PbSO4 (P n m a) up to sin(theta)/lambda
                    0.5, all symmetry equivalents and Friedel mates, the
                    systematic absences included, in the SHELX-like layout
                    "(3i4,2f8.2)" (data type 0): 20 |F|^2 of the neutron
                    structure (coherent lengths in 1e-12 cm, Biso 0.8) with a
                    sigma of 1 % + 0.3 per unique reflection and Gaussian noise
                    of a fixed seed (values below 0.01 written as 0.01)
  pbso4_all.col     the same reflections in the one-line layout of integer
                    indices "(i6,3i4,2f10.2,4f8.2)" (data type 4), with scan
                    numbers, two-theta at 0.8 A and angles
  pbso4_merged.txt  cctbx's merge_equivalents (Gaussian: weights 1/sigma^2,
                    sigma sqrt(1/sum of the weights), which for members of one
                    sigma is the propagation-error sigma) of the reflections
                    as written: h k l <I> sigma members, for h, k, l >= 0; the
                    line "rint" with R-internal in percent; one line "absent
                    h k l" for every systematically absent reflection written

Run with Debian's python3-cctbx: /usr/bin/python3 scripts/gen_corrinta_fixtures.py
"""
import math
import os
import random

from cctbx import crystal, miller, xray
from cctbx.eltbx import xray_scattering
from cctbx.array_family import flex

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'tools', 'corrinta', 'tests', 'data')
HEADER = 'written by scripts/gen_corrinta_fixtures.py from cctbx; do not edit.'

CELL = (8.48, 5.398, 6.958, 90, 90, 90)
SITES = [('Pb', 'Pb', (0.1882, 0.25, 0.167)), ('S', 'S', (0.063, 0.25, 0.686)),
         ('O1', 'O', (-0.095, 0.25, 0.600)), ('O2', 'O', (0.181, 0.25, 0.543)),
         ('O3', 'O', (0.085, 0.026, 0.806))]
# coherent scattering lengths in 1e-12 cm, as the refinement program's table gives them
LENGTHS = {'Pb': 0.9405, 'S': 0.2847, 'O': 0.5803}
WAVELENGTH = 0.8
SCALE = 20.0


def structure():
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol='P n m a')
    scatterers = flex.xray_scatterer()
    for label, typ, site in SITES:
        scatterers.append(xray.scatterer(label=label, site=site, b=0.8, scattering_type=typ))
    xs = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={typ: xray_scattering.gaussian(b) for typ, b in LENGTHS.items()})
    return xs


def main():
    xs = structure()
    group = xs.space_group()
    p1 = miller.build_set(crystal.symmetry(unit_cell=CELL, space_group_symbol='P 1'), anomalous_flag=True,
                          d_min=1.0)
    indices = p1.indices()
    calc = miller.set(xs, indices, anomalous_flag=True).structure_factors_from_scatterers(
        xs, algorithm='direct').f_calc()
    rng = random.Random(20240611)
    asu = miller.set(xs, indices, anomalous_flag=False).map_to_asu().indices()
    sigma_of = {}
    rows = []
    for h, h_asu, f in zip(indices, asu, calc.data()):
        i_true = SCALE * abs(f) ** 2
        if group.is_sys_absent(h):
            i_true = 0.0
        sigma = sigma_of.setdefault(tuple(h_asu), round(0.01 * i_true + 0.3, 2))
        # positive, so that the floors of the reduction (1e-4) leave every value as written
        i_obs = max(round(i_true + rng.gauss(0.0, sigma), 2), 0.01)
        if group.is_sys_absent(h):
            i_obs = round(abs(i_obs) + 0.05, 2)
        rows.append((tuple(h), i_obs, sigma))
    rng.shuffle(rows)
    uc = xs.unit_cell()
    with open(os.path.join(OUT, 'pbso4_all.hkl'), 'w') as out:
        for h, i, s in rows:
            out.write('%4d%4d%4d%8.2f%8.2f\n' % (h + (i, s)))
        out.write('%4d%4d%4d\n' % (0, 0, 0))
    with open(os.path.join(OUT, 'pbso4_all.col'), 'w') as out:
        for n, (h, i, s) in enumerate(rows, 1):
            two_theta = 2.0 * math.degrees(math.asin(WAVELENGTH / (2.0 * uc.d(h))))
            out.write('%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n' %
                      ((n,) + h + (i, s, two_theta, 0.5 * two_theta, 10.0, 20.0)))
        out.write('%6d\n' % 0)
    present = [(h, i, s) for h, i, s in rows if not group.is_sys_absent(h)]
    observed = miller.array(miller.set(xs, flex.miller_index([r[0] for r in present]), anomalous_flag=False),
                            data=flex.double([r[1] for r in present]), sigmas=flex.double([r[2] for r in present]))
    merged = observed.merge_equivalents(algorithm='gaussian', use_internal_variance=False)
    result = merged.array()
    lines = ['# ' + HEADER]
    for h, i, s, n in zip(result.indices(), result.data(), result.sigmas(), merged.redundancies().data()):
        lines.append('%d %d %d %.6f %.6f %d' % (tuple(abs(x) for x in h) + (i, s, n)))
    lines.append('rint %.8f' % (100.0 * merged.r_int()))
    for h, _, _ in rows:
        if group.is_sys_absent(h):
            lines.append('absent %d %d %d' % h)
    with open(os.path.join(OUT, 'pbso4_merged.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
