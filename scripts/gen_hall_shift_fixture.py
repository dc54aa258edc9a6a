#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/hall_origin_shifts.txt: the operators of
Hall symbols with a change of origin "(a b c)" (twelfths), centric ones
among them, as Debian's python3-cctbx builds them, against which the
library's Hall reading is tested (the change of basis moves a centre of
symmetry given by a leading "-" with the other operators).

Lines: <Hall symbol>|<operators, translations in [0, 1), sorted, separated by ";">
Run: /usr/bin/python3 scripts/gen_hall_shift_fixture.py
"""
import os

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'hall_origin_shifts.txt')

SYMBOLS = ['P 2yb (0 0 1)', 'P 31 2c (0 0 1)', '-P 2ybc (1 0 0)', '-P 2ybc (0 0 1)', '-P 2ybc (0 0 0)',
           '-C 2yc (1 -1 2)', '-P 4a (1 5 -3)', '-I 4 2 (1 1 1)', '-F 4 2 3 (1 1 1)', '-R 3 2"c (0 0 1)',
           '-P 3* 2n (1 1 1)', '-P 6c 2c (0 0 5)']


def main():
    lines = ['# Operators by cctbx (scripts/gen_hall_shift_fixture.py); do not edit.']
    for symbol in SYMBOLS:
        group = sgtbx.space_group(symbol)
        ops = sorted(set(op.mod_positive().as_xyz() for op in group.all_ops(mod=1)))
        lines.append(symbol + '|' + ';'.join(ops))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
