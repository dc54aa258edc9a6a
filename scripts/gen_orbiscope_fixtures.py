#!/usr/bin/python3
"""Writes the fixtures of the visualizer's processing tests into
viewers/orbiscope/proc/tests/data/, computed independently by cctbx:

  frame_metric.txt     lengths |h*| and angles between reciprocal vectors of
                       two triclinic cells (uctbx reciprocal metric)
  sphere_counts.txt    sizes of the complete P1 Miller sets (Friedel mates
                       included, 000 not) within d_min of several cells
  absences.txt         systematic-absence flags of centred groups over a box
                       of indices (sys_absent_flags)
  pbso4_fcalc.txt      |F|^2 of PbSO4 (P n m a) for X-rays (International
                       Tables form factors) and neutrons (coherent lengths)
  pbso4.cfl, pbso4_obs.hkl  the visualizer file of PbSO4 and a reflection file
                       of five numbers a line for its neutron case
  monoclinic.cfl, monoclinic.ang, monoclinic_niggli.txt  normal-beam angles of
                       the reciprocal points of a monoclinic cell in a random
                       orientation, with 0.2 % noise and 10 % of the points
                       left out, and cctbx's Niggli cell of the true cell

Run with Debian's python3-cctbx: /usr/bin/python3 scripts/gen_orbiscope_fixtures.py
"""
import math
import os
import random

from cctbx import crystal, miller, sgtbx, uctbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron, xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'viewers', 'orbiscope', 'proc', 'tests', 'data')
HEADER = '# written by scripts/gen_orbiscope_fixtures.py from cctbx; do not edit.'

TRICLINIC = [(5.1, 6.3, 7.7, 81.2, 97.5, 104.3), (4.2, 9.7, 6.1, 112.0, 75.5, 95.0)]
VECTORS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (2, -1, 3), (-1, 2, 1), (3, 0, -2)]


def write(name, lines, comment='#'):
    """Writes the lines, after the header as a comment of the file's kind (none for side files)."""
    head = [comment + HEADER[1:]] if comment else []
    with open(os.path.join(OUT, name), 'w') as out:
        out.write('\n'.join(head + lines) + '\n')


def frame_metric():
    lines = []
    for cell in TRICLINIC:
        uc = uctbx.unit_cell(cell)
        g = uc.reciprocal_metrical_matrix()  # (a*a*, b*b*, c*c*, a*b*, a*c*, b*c*)
        G = [[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]]
        dot = lambda u, v: sum(u[i] * G[i][j] * v[j] for i in range(3) for j in range(3))
        lines.append('cell ' + ' '.join(str(c) for c in cell))
        for h in VECTORS:
            lines.append('length %d %d %d %.10f' % (h + (1.0 / uc.d(h),)))
        for i, u in enumerate(VECTORS):
            for v in VECTORS[i + 1:]:
                c = dot(u, v) / math.sqrt(dot(u, u) * dot(v, v))
                lines.append('angle %d %d %d %d %d %d %.8f' % (u + v + (math.degrees(math.acos(c)),)))
    write('frame_metric.txt', lines)


def sphere_counts():
    cases = [((4.0, 4.0, 4.0, 90, 90, 90), 1.1), (TRICLINIC[0], 1.3), (TRICLINIC[1], 1.6),
             ((5.5, 7.1, 8.3, 90, 103.4, 90), 1.2), ((6.2, 6.2, 9.4, 90, 90, 120), 1.4)]
    lines = []
    for cell, d_min in cases:
        symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol='P 1')
        n = miller.build_set(symmetry, anomalous_flag=True, d_min=d_min).size()
        lines.append('count ' + ' '.join(str(c) for c in cell) + ' %s %d' % (d_min, n))
    write('sphere_counts.txt', lines)


def absences():
    lines = []
    for symbol in ['C 1 2/c 1', 'I 41/a m d', 'F d d d', 'P 1 21/n 1']:
        group = sgtbx.space_group_info(symbol).group()
        lines.append('group ' + symbol)
        for h in range(-4, 5):
            for k in range(-4, 5):
                for l in range(-4, 5):
                    if (h, k, l) == (0, 0, 0):
                        continue
                    lines.append('%d %d %d %d' % (h, k, l, 1 if group.is_sys_absent((h, k, l)) else 0))
    write('absences.txt', lines)


PBSO4_CELL = (8.48, 5.398, 6.958, 90, 90, 90)
PBSO4_ATOMS = [('Pb', 'Pb', (0.1882, 0.25, 0.167)), ('S', 'S', (0.063, 0.25, 0.686)),
               ('O1', 'O', (-0.095, 0.25, 0.600)), ('O2', 'O', (0.181, 0.25, 0.543)),
               ('O3', 'O', (0.085, 0.026, 0.806))]
PBSO4_UISO = 0.010
PBSO4_DMIN = 1.5


def pbso4():
    symmetry = crystal.symmetry(unit_cell=PBSO4_CELL, space_group_symbol='P n m a')
    scatterers = flex.xray_scatterer()
    for label, element, site in PBSO4_ATOMS:
        scatterers.append(xray.scatterer(label=label, site=site, u=PBSO4_UISO, scattering_type=element))
    mset = miller.build_set(symmetry, anomalous_flag=True, d_min=PBSO4_DMIN).remove_systematic_absences()
    lines = []
    for case in ('xray', 'neutron'):
        xs = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers.deep_copy())
        if case == 'xray':
            xs.scattering_type_registry(table='it1992')
        else:
            table = {e: neutron.neutron_news_1992_table(e).bound_coh_scatt_length().real / 10.0
                     for _, e, _ in PBSO4_ATOMS}
            xs.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in table.items()})
        f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm='direct').f_calc()
        lines.append('case %s %d' % (case, f.size()))
        lines += ['%4d %4d %4d %.8e' % (h + (abs(v) ** 2,)) for h, v in zip(f.indices(), f.data())]
    write('pbso4_fcalc.txt', lines)
    b_iso = 8.0 * math.pi ** 2 * PBSO4_UISO
    atoms = ['ATOM %-4s %-3s %9.5f %9.5f %9.5f %8.5f' % ((label, element) + site + (b_iso,))
             for label, element, site in PBSO4_ATOMS]
    cfl = ['TITLE PbSO4, a visualizer file', 'CELL ' + ' '.join(str(c) for c in PBSO4_CELL), 'SPGR P n m a',
           'D_MIN %s' % PBSO4_DMIN] + atoms
    write('pbso4.cfl', cfl, '!')
    write('pbso4_neutron.cfl', cfl + ['RADIATION Neutrons', 'HKLFIL pbso4_obs.hkl'], '!')
    obs = ['%4d %4d %4d %10.2f %8.2f' % (h + (100.0 + 10 * n, 1.5)) for n, h in enumerate(mset.indices()[:40])]
    write('pbso4_obs.hkl', obs, None)


MONO_CELL = (5.21, 7.43, 9.05, 90.0, 97.3, 90.0)
MONO_LAMBDA = 0.8
MONO_DMIN = 2.6


def rotation(rng):
    """A random rotation matrix (rows)."""
    q = [rng.gauss(0, 1) for _ in range(4)]
    n = math.sqrt(sum(x * x for x in q))
    w, x, y, z = (v / n for v in q)
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def normal_beam_angles(z):
    """gamma, nu, omega (degrees) of the phi-axis vector z = Rz(omega) z1 of a
    normal-beam instrument, z1 = (sin g cos n, cos g cos n - 1, sin n) / lambda."""
    lam = MONO_LAMBDA
    q2 = sum(c * c for c in z)
    nu = math.asin(lam * z[2])
    cos_gamma = (2.0 - lam * lam * q2) / (2.0 * math.cos(nu))
    gamma = math.acos(max(-1.0, min(1.0, cos_gamma)))
    z1 = (math.sin(gamma) * math.cos(nu) / lam, (math.cos(gamma) * math.cos(nu) - 1.0) / lam)
    omega = math.atan2(z[1], z[0]) - math.atan2(z1[1], z1[0])
    return math.degrees(gamma), math.degrees(nu), math.degrees(omega)


def monoclinic():
    rng = random.Random(20260614)
    uc = uctbx.unit_cell(MONO_CELL)
    b = uc.fractionalization_matrix()  # rows of the reciprocal basis in Cartesian coordinates
    B = [[b[0], b[1], b[2]], [b[3], b[4], b[5]], [b[6], b[7], b[8]]]
    U = rotation(rng)
    symmetry = crystal.symmetry(unit_cell=MONO_CELL, space_group_symbol='P 1')
    lines = []
    for h in miller.build_set(symmetry, anomalous_flag=True, d_min=MONO_DMIN).indices():
        if rng.random() < 0.10:
            continue
        x = [sum(h[i] * B[i][j] for i in range(3)) for j in range(3)]  # h times the rows: Cartesian h*
        z = [sum(U[i][j] * x[j] for j in range(3)) * (1.0 + rng.gauss(0.0, 0.002)) for i in range(3)]
        lines.append('%12.5f %12.5f %12.5f' % normal_beam_angles(z))
    write('monoclinic.ang', lines, None)
    write('monoclinic.cfl', ['TITLE spots of a monoclinic crystal, normal beam',
                             'CELL 6.0 6.0 6.0 90 90 90', 'SPGR P 1', 'WAVE %s' % MONO_LAMBDA,
                             'D_MIN %s' % MONO_DMIN, 'DIFGEOM 3', 'ANGFIL monoclinic.ang'], '!')
    write('monoclinic_niggli.txt', ['niggli ' + ' '.join('%.6f' % p for p in uc.niggli_cell().parameters())])


def main():
    os.makedirs(OUT, exist_ok=True)
    frame_metric()
    sphere_counts()
    absences()
    pbso4()
    monoclinic()


if __name__ == '__main__':
    main()
