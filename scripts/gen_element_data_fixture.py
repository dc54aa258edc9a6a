#!/usr/bin/python3
"""Writes lattix/atomdata/tests/data/element_data.txt: for the elements 1 to
98, the atomic weight (eltbx.tiny_pse) and the bound coherent neutron
scattering length and absorption cross section of Sears, Neutron News 3
(1992) 26 (eltbx.neutron), as Debian's python3-cctbx tabulates them; an
element without neutron data there has "-" (for Np, Pu, Po, ... that table
answers with N's or P's row, which are left out too).

Lines: <symbol> <Z> <weight> <b_coh in fm> <sigma_abs in barn>
Run: /usr/bin/python3 scripts/gen_element_data_fixture.py
"""
import os

from cctbx.eltbx import neutron, tiny_pse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'atomdata', 'tests', 'data', 'element_data.txt')


def main():
    lines = ['# Element data by cctbx (scripts/gen_element_data_fixture.py); do not edit.']
    for z in range(1, 99):
        element = tiny_pse.table(z)
        symbol = element.symbol()
        try:
            n = neutron.neutron_news_1992_table(symbol)
            if n.label() != symbol:  # the table answers for an element it lacks with one whose symbol begins it
                raise ValueError(symbol)
            b, sigma = '%.6g' % n.bound_coh_scatt_length().real, '%.6g' % n.abs_cross_sect()
        except (RuntimeError, ValueError):
            b = sigma = '-'
        lines.append('%s %d %.6g %s %s' % (symbol, z, element.weight(), b, sigma))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
