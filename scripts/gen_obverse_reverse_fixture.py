#!/usr/bin/python3
"""Writes the obverse/reverse twin fixtures of calculator/calcs/tests/data/:
reflection files of a rhombohedral crystal (R -3, hexagonal axes, obverse)
twinned by reversal, and the HKLF 5 files that the twin analysis must write
for them, checked here against Debian's python3-cctbx.

The structure: four atoms in R -3 :H, a = 5.0, c = 14.0. The twin laws, as
matrices on the indices: law 1 (-h, -k, l), a twofold axis along c; law 2
(-k, -h, -l), a twofold axis along a - b. Each maps the obverse lattice
(-h + k + l = 3n) onto the reverse one (h - k + l = 3n). A reflection h of
the common hexagonal lattice holds
  I(h) = (1 - f) |F(h)|^2 [h obverse] + f |F(T h)|^2 [T h obverse],
T the twin law and f the reverse fraction. Every hexagonal reflection with
d >= 1.25 A is written, those of neither lattice with I = 0, in the loop
order h, k, l; sigma = 0.5 + 0.03 I; the six direction cosines are made up
from the indices, so that a copy of them shows.

Files:
  obverse_reverse_law1.hkl        law 1, f = 0.30
  obverse_reverse_law2.hkl        law 2, f = 0.45
  obverse_reverse_single.hkl      no reverse component (f = 0), the
                                  reflections of the law 1 file
  obverse_reverse_law1_hklf5.hkl  the HKLF 5 file of law 1's file
  obverse_reverse_law2_hklf5.hkl  the HKLF 5 file of law 2's file
The HKLF 5 files hold each reflection of one component as one record with
its batch number, 1 for the obverse component with the reflection's indices
and 2 for the reverse one with the indices T h of its own lattice; an
overlapped reflection as two records, the reverse component's (batch -2,
indices T h) before the obverse one's (batch 1, indices h). Each is read
back by iotbx.shelx.hklf and, through cctbx.xray.observations, every
measured intensity is checked to be the sum over its records of the twin
fraction of the record's component times |F|^2 of the record's indices.

Run: /usr/bin/python3 scripts/gen_obverse_reverse_fixture.py
"""
import math
import os

from cctbx import crystal, miller, sgtbx, uctbx, xray
from cctbx.array_family import flex
from iotbx.shelx import hklf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'calcs', 'tests', 'data')

CELL = (5.0, 5.0, 14.0, 90, 90, 120)
D_MIN = 1.25
LAWS = {1: lambda h, k, l: (-h, -k, l), 2: lambda h, k, l: (-k, -h, -l)}


def structure():
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol='R -3 :H')
    sites = [('Fe1', 'Fe', (0.0, 0.0, 0.1452)), ('O1', 'O', (0.3061, 0.0, 0.25)),
             ('O2', 'O', (0.1123, 0.3547, 0.0618)), ('C1', 'C', (0.4210, 0.1833, 0.3915))]
    scatterers = [xray.scatterer(label=label, site=site, u=0.01, scattering_type=kind)
                  for label, kind, site in sites]
    return xray.structure(crystal_symmetry=symmetry, scatterers=flex.xray_scatterer(scatterers)).expand_to_p1()


def obverse(h, k, l):
    return (-h + k + l) % 3 == 0


def reverse(h, k, l):
    return (h - k + l) % 3 == 0


def reflections():
    cell = uctbx.unit_cell(CELL)
    box = [(h, k, l) for h in range(-4, 5) for k in range(-4, 5) for l in range(-11, 12)]
    return [hkl for hkl in box if hkl != (0, 0, 0) and cell.d(hkl) >= D_MIN]


def squared_amplitudes(p1, indices):
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol='P 1')
    wanted = miller.set(symmetry, flex.miller_index(indices), anomalous_flag=True)
    f = wanted.structure_factors_from_scatterers(p1, algorithm='direct').f_calc()
    return {tuple(h): abs(v) ** 2 for h, v in zip(f.indices(), f.data())}


def cosines(h, k, l):
    return [round(math.sin(0.7 * h + 1.3 * k + 0.37 * l + j), 5) for j in range(6)]


def record(h, k, l, i, sigma, batch, cos):
    return '%4d%4d%4d%8.2f%8.2f%4d' % (h, k, l, i, sigma, batch) + ''.join('%8.5f' % c for c in cos)


def twin_data(f2, law, fraction, scale):
    rows = []
    for h, k, l in reflections():
        t = LAWS[law](h, k, l)
        i = 0.0
        if obverse(h, k, l):
            i += (1 - fraction) * f2[(h, k, l)]
        if obverse(*t):
            i += fraction * f2[t]
        i = round(i * scale, 2)
        rows.append(((h, k, l), i, round(0.5 + 0.03 * i, 2)))
    return rows


def hklf5(rows, law):
    lines = []
    for (h, k, l), i, sigma in rows:
        t = LAWS[law](h, k, l)
        cos = cosines(h, k, l)
        o, r = obverse(h, k, l), reverse(h, k, l)
        if o and r:
            lines.append(record(*t, i, sigma, -2, cos))
            lines.append(record(h, k, l, i, sigma, 1, cos))
        elif o:
            lines.append(record(h, k, l, i, sigma, 1, cos))
        elif r:
            lines.append(record(*t, i, sigma, 2, cos))
    return lines


def check_hklf5(path, f2, fraction, scale):
    """Every measured intensity is what its records give, as cctbx reads them."""
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol='P 1')
    arrays = hklf.reader(file_name=path).as_miller_arrays(crystal_symmetry=symmetry, merge_equivalents=False)
    fo_sq, batches = arrays[0], arrays[1]
    obs = fo_sq.as_xray_observations(scale_indices=batches.data(),
                                      twin_fractions=(xray.twin_fraction(fraction, True),))
    checked = 0
    for n in range(obs.indices.size()):
        expected = obs.scale(n) * f2.get(tuple(obs.indices[n]), 0.0)
        contributions = obs.iterator(n)
        while contributions.has_next():
            c = contributions.next()
            expected += c.scale * f2.get(tuple(c.h), 0.0)
        assert abs(expected * scale - obs.data[n]) <= 0.006 + 1e-6 * obs.data[n], (path, n, expected, obs.data[n])
        checked += 1
    return checked


def main():
    p1 = structure()
    every = set()
    for h, k, l in reflections():
        every.add((h, k, l))
        for law in LAWS.values():
            every.add(law(h, k, l))
    f2 = squared_amplitudes(p1, sorted(every))
    scale = 5000.0 / max(f2.values())
    sets = [('obverse_reverse_law1', 1, 0.30, True), ('obverse_reverse_law2', 2, 0.45, True),
            ('obverse_reverse_single', 1, 0.0, False)]
    for name, law, fraction, with_twin_file in sets:
        rows = twin_data(f2, law, fraction, scale)
        with open(os.path.join(OUT, name + '.hkl'), 'w') as out:
            for (h, k, l), i, sigma in rows:
                out.write(record(h, k, l, i, sigma, 1, cosines(h, k, l)) + '\n')
        if not with_twin_file:
            continue
        path = os.path.join(OUT, name + '_hklf5.hkl')
        with open(path, 'w') as out:
            out.write('\n'.join(hklf5(rows, law)) + '\n')
        print(name, len(rows), 'reflections,', check_hklf5(path, f2, fraction, scale), 'measured checked')


if __name__ == '__main__':
    main()
