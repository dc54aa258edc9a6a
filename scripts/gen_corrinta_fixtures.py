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

and, for the tests of data measured without Friedel's law, for each of three
small structures (two acentric groups, P 21 and P 21 21 2, and a centric one,
P 21/c) at Cu K-alpha, with the anomalous scattering of their Cl or S atoms
(Sasaki's f' and f''):

  <name>_all.hkl     every reflection up to d = 1.3 A, all symmetry equivalents
                     and Friedel mates, the systematic absences included, in
                     the SHELX-like layout: |F|^2 scaled to a largest of 20000,
                     with a sigma of 2 % + 0.5 per class of equivalents kept
                     apart from its Friedel mates, and Gaussian noise of a
                     fixed seed
  <name>_merged.txt  cctbx's merge_equivalents with anomalous_flag=True
                     (Gaussian), one line per class of equivalents: its index
                     in cctbx's asymmetric unit, <I>, sigma, the number of
                     members merged, then every index of the class under the
                     group's own operators (for the centric group, which
                     relates h and -h, with the negatives); then one line
                     "absent h k l" for every systematically absent
                     reflection written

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


def observed_rows(xs, d_min, scale, sigma_rule, seed, anomalous):
    """Every reflection of the sphere of d_min with its observed intensity and
    sigma, shuffled: scale |F|^2 (0 for an absence) with Gaussian noise of the
    sigma that sigma_rule gives the class of equivalents (with or without
    Friedel mates, as anomalous says)."""
    group = xs.space_group()
    cell = xs.unit_cell().parameters()
    p1 = miller.build_set(crystal.symmetry(unit_cell=cell, space_group_symbol='P 1'), anomalous_flag=True,
                          d_min=d_min)
    indices = p1.indices()
    calc = miller.set(xs, indices, anomalous_flag=True).structure_factors_from_scatterers(
        xs, algorithm='direct').f_calc()
    rng = random.Random(seed)
    asu = miller.set(xs, indices, anomalous_flag=anomalous).map_to_asu().indices()
    sigma_of = {}
    rows = []
    for h, h_asu, f in zip(indices, asu, calc.data()):
        i_true = scale(abs(f) ** 2)
        if group.is_sys_absent(h):
            i_true = 0.0
        sigma = sigma_of.setdefault(tuple(h_asu), sigma_rule(i_true))
        # positive, so that the floors of the reduction (1e-4) leave every value as written
        i_obs = max(round(i_true + rng.gauss(0.0, sigma), 2), 0.01)
        if group.is_sys_absent(h):
            i_obs = round(abs(i_obs) + 0.05, 2)
        rows.append((tuple(h), i_obs, sigma))
    rng.shuffle(rows)
    return rows


def write_shelx(path, rows):
    with open(path, 'w') as out:
        for h, i, s in rows:
            out.write('%4d%4d%4d%8.2f%8.2f\n' % (h + (i, s)))
        out.write('%4d%4d%4d\n' % (0, 0, 0))


def absences(group, rows):
    return ['absent %d %d %d' % h for h, _, _ in rows if group.is_sys_absent(h)]


def write_pbso4():
    xs = structure()
    group = xs.space_group()
    rows = observed_rows(xs, 1.0, lambda f2: SCALE * f2, lambda i: round(0.01 * i + 0.3, 2), 20240611, False)
    uc = xs.unit_cell()
    write_shelx(os.path.join(OUT, 'pbso4_all.hkl'), rows)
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
    lines += absences(group, rows)
    with open(os.path.join(OUT, 'pbso4_merged.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


# The structures of the data without Friedel's law: group, cell, sites, seed of the noise.
ANOMALOUS_WAVELENGTH = 1.5418
ANOMALOUS_SETS = {
    'p21': ('P 1 21 1', (7.76, 8.70, 10.86, 90, 102.9, 90),
            [('Cl1', 'Cl', (0.1210, 0.2500, 0.0830)), ('O1', 'O', (0.3480, 0.1020, 0.2370)),
             ('O2', 'O', (0.6420, 0.4310, 0.1690)), ('O3', 'O', (0.8150, 0.1870, 0.4410)),
             ('C1', 'C', (0.4230, 0.2650, 0.2980)), ('C2', 'C', (0.5910, 0.3020, 0.2540)),
             ('C3', 'C', (0.7280, 0.2140, 0.3470)), ('C4', 'C', (0.2760, 0.3930, 0.3610)),
             ('N1', 'N', (0.9630, 0.0740, 0.6120))], 20240917),
    'p21212': ('P 21 21 2', (8.20, 12.40, 5.90, 90, 90, 90),
               [('S1', 'S', (0.0870, 0.1630, 0.2140)), ('O1', 'O', (0.2250, 0.0910, 0.3170)),
                ('O2', 'O', (0.1380, 0.2780, 0.1590)), ('N1', 'N', (0.4370, 0.1840, 0.6830)),
                ('C1', 'C', (0.3190, 0.2460, 0.5520)), ('C2', 'C', (0.5820, 0.3310, 0.7410)),
                ('C3', 'C', (0.6940, 0.4120, 0.8860))], 20240918),
    'p21c': ('P 1 21/c 1', (6.10, 9.30, 11.20, 90, 98.0, 90),
             [('Cl1', 'Cl', (0.2140, 0.1180, 0.0920)), ('O1', 'O', (0.4620, 0.3370, 0.2160)),
              ('C1', 'C', (0.3050, 0.2710, 0.1440)), ('C2', 'C', (0.1560, 0.3820, 0.3310)),
              ('N1', 'N', (0.7230, 0.0460, 0.3840))], 20240919),
}


def write_anomalous_set(name, symbol, cell, sites, seed):
    symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    scatterers = flex.xray_scatterer()
    for label, typ, site in sites:
        scatterers.append(xray.scatterer(label=label, site=site, b=2.5, scattering_type=typ))
    xs = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    xs.set_inelastic_form_factors(photon=ANOMALOUS_WAVELENGTH, table='sasaki')
    group = xs.space_group()
    f2 = [abs(f) ** 2 for f in miller.build_set(xs, anomalous_flag=True, d_min=1.3).structure_factors_from_scatterers(
        xs, algorithm='direct').f_calc().data()]
    largest = max(f2)
    rows = observed_rows(xs, 1.3, lambda f: 20000.0 * f / largest, lambda i: round(0.02 * i + 0.5, 2), seed, True)
    write_shelx(os.path.join(OUT, name + '_all.hkl'), rows)
    present = [(h, i, s) for h, i, s in rows if not group.is_sys_absent(h)]
    observed = miller.array(miller.set(xs, flex.miller_index([r[0] for r in present]), anomalous_flag=True),
                            data=flex.double([r[1] for r in present]), sigmas=flex.double([r[2] for r in present]))
    merged = observed.merge_equivalents(algorithm='gaussian', use_internal_variance=False)
    result = merged.array()
    lines = ['# ' + HEADER, '# %s, cell %s, %d reflections written, %d classes' %
             (symbol, ' '.join('%g' % x for x in cell), len(rows), result.size())]
    for h, i, s, n in zip(result.indices(), result.data(), result.sigmas(), merged.redundancies().data()):
        members = sorted(set(e.h() for e in miller.sym_equiv_indices(group, h).indices()))
        lines.append('%d %d %d %.6f %.6f %d ' % (tuple(h) + (i, s, n)) + ' '.join('%d %d %d' % m for m in members))
    lines += absences(group, rows)
    with open(os.path.join(OUT, name + '_merged.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    write_pbso4()
    for name, (symbol, cell, sites, seed) in ANOMALOUS_SETS.items():
        write_anomalous_set(name, symbol, cell, sites, seed)


if __name__ == '__main__':
    main()
