#!/usr/bin/python3
"""Writes lattix/magnetic/tests/data/magnetic_groups.txt: the complete
operator lists of every 13th magnetic space group (UNI numbers 1, 14, 27, ...)
of the database of Debian's python3-spglib, in their BNS settings, against
which the library's magnetic groups built from operator lists are tested.

Lines: <UNI number>|<BNS number>|<operators, each "x,y,z,+1" with the time
reversal after the last comma, separated by ";">
Run: /usr/bin/python3 scripts/gen_magnetic_groups_fixture.py
"""
import os
from fractions import Fraction

import spglib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'magnetic', 'tests', 'data', 'magnetic_groups.txt')


def component(row, t):
    text = ''
    for coefficient, letter in zip(row, 'xyz'):
        if coefficient == 0:
            continue
        sign = '-' if coefficient < 0 else ('+' if text else '')
        text += sign + ('' if abs(coefficient) == 1 else str(abs(coefficient))) + letter
    shift = Fraction(t).limit_denominator(24) % 1
    if shift:
        text += '+' + str(shift)
    return text


def main():
    lines = ['# Magnetic groups by spglib (scripts/gen_magnetic_groups_fixture.py); do not edit.']
    for uni in range(1, 1652, 13):
        kind = spglib.get_magnetic_spacegroup_type(uni)
        data = spglib.get_magnetic_symmetry_from_database(uni)
        ops = []
        for r, t, reversal in zip(data['rotations'], data['translations'], data['time_reversals']):
            ops.append(','.join(component(r[i], t[i]) for i in range(3)) + (',-1' if reversal else ',+1'))
        lines.append('%d|%s|%s' % (uni, kind['bns_number'], ';'.join(ops)))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
