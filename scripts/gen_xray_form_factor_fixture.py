#!/usr/bin/python3
"""Writes lattix/atomdata/tests/data/xray_it1992.txt: the X-ray form-factor
coefficients a1..a4, b1..b4 and c of every species of International Tables
Vol. C Table 6.1.1.4 (1992), as Debian's python3-cctbx carries them
(eltbx.xray_scattering.it1992), keyed as the library's table keys them (fe,
fe+2, o-2, cv for the valence carbon).

Lines: <key> <a1> <a2> <a3> <a4> <b1> <b2> <b3> <b4> <c>
Run: /usr/bin/python3 scripts/gen_xray_form_factor_fixture.py
"""
import os
import re

from cctbx.eltbx import xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'atomdata', 'tests', 'data', 'xray_it1992.txt')


def key(label):
    if label.endswith('val'):
        return label[:-3].lower() + 'v'
    m = re.fullmatch(r'([A-Za-z]+)(\d)([+-])', label)
    return f'{m.group(1).lower()}{m.group(3)}{m.group(2)}' if m else label.lower()


def main():
    lines = ['# IT1992 form factors by cctbx (scripts/gen_xray_form_factor_fixture.py); do not edit.']
    it = xray_scattering.it1992_iterator()
    while True:
        try:
            entry = it.next()
        except StopIteration:
            break
        if entry.label() == 'Hiso':
            continue
        g = entry.fetch()
        values = list(g.array_of_a()) + list(g.array_of_b()) + [g.c()]
        lines.append(' '.join([key(entry.label())] + ['%.6g' % v for v in values]))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
