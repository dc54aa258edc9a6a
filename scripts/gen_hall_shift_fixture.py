#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/hall_origin_shifts.txt: the operators of
Hall symbols with a change of origin "(a b c)" (twelfths), centric ones
among them, as Debian's python3-cctbx builds them, against which the
library's Hall reading is tested (the change of basis moves a centre of
symmetry given by a leading "-" or a trailing "-1..." with the other
operators): a few symbols, then the Hall symbol of each of cctbx's 530
settings with the changes of origin (1 2 3), (3 0 0), (6 0 0) and (11 5 7),
added to the one the symbol has (shifts of several digits and of half a cell
among them).

Lines: <Hall symbol>|<operators, translations in [0, 1), sorted, separated by ";">
Run: /usr/bin/python3 scripts/gen_hall_shift_fixture.py
"""
import os
import re

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'hall_origin_shifts.txt')

SYMBOLS = ['P 2yb (0 0 1)', 'P 31 2c (0 0 1)', '-P 2ybc (1 0 0)', '-P 2ybc (0 0 1)', '-P 2ybc (0 0 0)',
           '-C 2yc (1 -1 2)', '-P 4a (1 5 -3)', '-I 4 2 (1 1 1)', '-F 4 2 3 (1 1 1)', '-R 3 2"c (0 0 1)',
           '-P 3* 2n (1 1 1)', '-P 6c 2c (0 0 5)', 'P 4n -1n (1 2 3)', 'P 4 -1n (1 2 3)', '-P 2ac 2n (1 0 0)',
           '-P 2ybc (-13 0 25)']
SHIFTS = [(1, 2, 3), (3, 0, 0), (6, 0, 0), (11, 5, 7)]


def shifted(hall, shift):
    """The Hall symbol with its change of origin moved by shift."""
    m = re.match(r'(.*?)\s*\((.*)\)\s*$', hall)
    base, given = (m.group(1), [int(x) for x in m.group(2).split()]) if m else (hall, [0, 0, 0])
    return base + ' (%d %d %d)' % tuple(g + s for g, s in zip(given, shift))


def settings_symbols():
    return [shifted(s.hall().strip(), shift) for s in sgtbx.space_group_symbol_iterator() for shift in SHIFTS]


def main():
    lines = ['# Operators by cctbx (scripts/gen_hall_shift_fixture.py); do not edit.']
    for symbol in SYMBOLS + settings_symbols():
        group = sgtbx.space_group(symbol)
        ops = sorted(set(op.mod_positive().as_xyz() for op in group.all_ops(mod=1)))
        lines.append(symbol + '|' + ';'.join(ops))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
