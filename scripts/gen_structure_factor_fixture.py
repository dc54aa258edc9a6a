#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/pbso4_structure_factors.txt:
|F|^2 of every reflection of PbSO4 (P n m a, the starting model of the
refinement examples) computed independently by cctbx, for the tests of the
structure-factor library.

Cases (|F|^2 of the whole cell, scattering lengths in 10^-12 cm):
  neutron_iso     coherent scattering lengths, isotropic B
  xray_iso        International Tables form factors, isotropic B
  xray_anom_iso   the same with the f', f'' of the "anomalous" lines
  neutron_aniso   scattering lengths, the anisotropic betas of the "beta" lines
  acentric_anom   the same atoms in P 21 21 21 with f', f'', both h and -h
Every reflection with 0 <= h, k, l and d >= 1 A (1.2 A for the acentric
case) is listed, systematic absences included.

Run with Debian's python3-cctbx: /usr/bin/python3 scripts/gen_structure_factor_fixture.py
"""
import math
import os

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron, xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'refinement', 'structure_factors', 'tests', 'data', 'pbso4_structure_factors.txt')

CELL = (8.48, 5.398, 6.958, 90, 90, 90)
ATOMS = [('Pb', 'Pb', (0.1882, 0.25, 0.167)),
         ('S', 'S', (0.063, 0.25, 0.686)),
         ('O1', 'O', (-0.095, 0.25, 0.600)),
         ('O2', 'O', (0.181, 0.25, 0.543)),
         ('O3', 'O', (0.085, 0.026, 0.806))]
ACENTRIC_SHIFT = {'Pb': (0.0, 0.031, 0.0), 'S': (0.0, -0.022, 0.0), 'O1': (0.0, 0.043, 0.0),
                  'O2': (0.0, -0.017, 0.0), 'O3': (0.0, 0.0, 0.0)}
U_ISO = 0.010
ANOMALOUS = {'Pb': (-4.0753, 8.5060), 'S': (0.3331, 0.5567), 'O': (0.0492, 0.0322)}
U_CART = {'Pb': (0.012, 0.015, 0.009, 0.0, 0.002, 0.0),
          'S': (0.008, 0.010, 0.011, 0.0, -0.001, 0.0),
          'O1': (0.020, 0.014, 0.012, 0.0, 0.003, 0.0),
          'O2': (0.011, 0.022, 0.016, 0.0, -0.004, 0.0),
          'O3': (0.018, 0.013, 0.021, 0.002, -0.003, 0.004)}


def structure(space_group, shift=False):
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol=space_group)
    scatterers = flex.xray_scatterer()
    for label, element, site in ATOMS:
        if shift:
            site = tuple(s + d for s, d in zip(site, ACENTRIC_SHIFT[label]))
        scatterers.append(xray.scatterer(label=label, site=site, u=U_ISO, scattering_type=element))
    return xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)


def reflections(xs, d_min, friedel_pairs):
    uc = xs.unit_cell()
    indices = flex.miller_index()
    limit = [int(math.ceil(uc.parameters()[i] / d_min)) for i in range(3)]
    for h in range(0, limit[0] + 1):
        for k in range(0, limit[1] + 1):
            for l in range(0, limit[2] + 1):
                if (h, k, l) == (0, 0, 0) or uc.d((h, k, l)) < d_min:
                    continue
                indices.append((h, k, l))
                if friedel_pairs:
                    indices.append((-h, -k, -l))
    return miller.set(crystal_symmetry=xs, indices=indices, anomalous_flag=friedel_pairs)


def set_neutron(xs):
    table = {element: neutron.neutron_news_1992_table(element).bound_coh_scatt_length().real / 10.0
             for _, element, _ in ATOMS}
    xs.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in table.items()})
    return table


def set_anomalous(xs):
    for sc in xs.scatterers():
        fp, fdp = ANOMALOUS[sc.scattering_type]
        sc.fp, sc.fdp = fp, fdp


def set_aniso(xs):
    betas = {}
    uc = xs.unit_cell()
    for sc in xs.scatterers():
        u_star = adptbx.u_cart_as_u_star(uc, U_CART[sc.label])
        sc.flags.set_use_u_iso(False)
        sc.flags.set_use_u_aniso(True)
        sc.u_star = u_star
        betas[sc.label] = adptbx.u_star_as_beta(u_star)
    return betas


def intensities(xs, mset):
    f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm='direct').f_calc()
    return [(h, abs(v) ** 2) for h, v in zip(f.indices(), f.data())]


def main():
    lines = ['# |F|^2 of PbSO4 by cctbx (scripts/gen_structure_factor_fixture.py); do not edit.',
             '# cell ' + ' '.join(str(c) for c in CELL) + '; Uiso ' + str(U_ISO)]
    cases = []
    xs = structure('P n m a')
    mset = reflections(xs, 1.0, False)
    table = set_neutron(xs)
    for e in sorted(table):
        lines.append('length %s %.6f' % (e, table[e]))
    cases.append(('neutron_iso', intensities(xs, mset)))

    xs = structure('P n m a')
    xs.scattering_type_registry(table='it1992')
    cases.append(('xray_iso', intensities(xs, mset)))
    set_anomalous(xs)
    for e in sorted(ANOMALOUS):
        lines.append('anomalous %s %.4f %.4f' % (e, ANOMALOUS[e][0], ANOMALOUS[e][1]))
    cases.append(('xray_anom_iso', intensities(xs, mset)))

    xs = structure('P n m a')
    set_neutron(xs)
    betas = set_aniso(xs)
    for label, _, _ in ATOMS:
        lines.append('beta %s ' % label + ' '.join('%.8e' % b for b in betas[label]))
    cases.append(('neutron_aniso', intensities(xs, mset)))

    xs = structure('P 21 21 21', shift=True)
    xs.scattering_type_registry(table='it1992')
    set_anomalous(xs)
    for sc in xs.scatterers():
        lines.append('acentric_site %s %.6f %.6f %.6f' % ((sc.label,) + tuple(sc.site)))
    cases.append(('acentric_anom', intensities(xs, reflections(xs, 1.2, True))))

    for name, values in cases:
        lines.append('case %s %d' % (name, len(values)))
        lines += ['%4d %4d %4d %.8e' % (h[0], h[1], h[2], v) for h, v in values]
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
