#!/usr/bin/python3
"""Writes the published references of the calculator's atomic-data tests,
calculator/atomdata/tests/data/:

- neutron_elements.txt: for the elements 1 to 96 and deuterium (slot 201),
  the bound coherent scattering length (fm), the incoherent and the
  absorption cross section for 2200 m/s neutrons (barns) of Debian's
  python3-periodictable (periodictable.nsf, the NIST compilation after Sears,
  Neutron News 3 (1992) 26), and the length and absorption cross section of
  Sears' table as Debian's python3-cctbx carries it (eltbx.neutron); "-"
  where a source has no value;
- shannon_radii.txt: every crystal and effective ionic radius of Shannon,
  Acta Cryst. (1976) A32, 751, as Debian's python3-pymatgen carries it
  (periodic_table.json), one line per ion, coordination and spin state;
- formulas.txt: the molecular weight of chemical formulas written as a
  chemist types them, by periodictable.formula.

Lines of neutron_elements.txt: <slot> <symbol> <b pt> <inc pt> <abs pt> <b Sears> <abs Sears>
Lines of shannon_radii.txt: <ion key> <CN> <spin or -> <crystal radius> <ionic radius>
Lines of formulas.txt: <formula> <weight>

Run: /usr/bin/python3 scripts/gen_calc_atomdata_fixtures.py
"""
import json
import os

import periodictable
from cctbx.eltbx import neutron

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'atomdata', 'tests', 'data')
PYMATGEN = '/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json'

FORMULAS = ['C6H5NO2', 'CH4', 'NaCl', 'SiO2', 'CuSO4', 'CuSO4(H2O)5', 'C1O2', 'KMnO4', 'Ca3(PO4)2', 'Fe2O3',
            'C6H12O6', 'Mg2SiO4', 'NH4Cl', 'K2Cr2O7', 'Al2(SO4)3']


def value(v):
    return '-' if v is None else '%.6g' % v


def neutron_lines():
    lines = ['# Neutron data by periodictable and cctbx (scripts/gen_calc_atomdata_fixtures.py); do not edit.']
    for slot in list(range(1, 97)) + [201]:
        element = periodictable.D if slot == 201 else periodictable.elements[slot]
        n = element.neutron
        sears_b = sears_abs = None
        try:
            t = neutron.neutron_news_1992_table(element.symbol, True)
            sears_b, sears_abs = t.bound_coh_scatt_length().real, t.abs_cross_sect()
        except (RuntimeError, ValueError):
            pass
        lines.append(' '.join([str(slot), element.symbol, value(n.b_c), value(n.incoherent), value(n.absorption),
                               value(sears_b), value(sears_abs)]))
    return lines


def shannon_lines():
    data = json.load(open(PYMATGEN))
    spin = {'High Spin': 'HS', 'Low Spin': 'LS', '': '-'}
    lines = ['# Shannon radii by pymatgen (scripts/gen_calc_atomdata_fixtures.py); do not edit.']
    for symbol, element in sorted(data.items()):
        for charge, cns in sorted(element.get('Shannon radii', {}).items(), key=lambda c: int(c[0])):
            q = int(charge)
            key = symbol.upper() + ('+' if q > 0 else '-') + str(abs(q))
            for cn, states in cns.items():
                for state, r in states.items():
                    lines.append(f"{key} {cn} {spin[state]} {r['crystal_radius']:.4g} {r['ionic_radius']:.4g}")
    return lines


def formula_lines():
    lines = ['# Formula weights by periodictable (scripts/gen_calc_atomdata_fixtures.py); do not edit.']
    for f in FORMULAS:
        lines.append('%s %.4f' % (f, periodictable.formula(f).mass))
    return lines


def main():
    for name, lines in (('neutron_elements.txt', neutron_lines()), ('shannon_radii.txt', shannon_lines()),
                        ('formulas.txt', formula_lines())):
        with open(os.path.join(OUT, name), 'w') as out:
            out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
