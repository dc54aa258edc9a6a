#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/hall_basis_operators.txt: the operators
of Hall symbols whose change of basis is written as an operator ("-P 2ybc
(x-z,y,z)", "P 2yb (z,x,y)"), centring copies included, as Debian's
python3-gemmi builds them (symops_from_hall), against which the library's
Hall reading is tested; among them the Hall symbols that python3-cctbx gives
the origin choice 1 settings of the d-glide groups, whose change of basis
moves the origin by eighths, each checked against cctbx's own operators.

Lines: <Hall symbol>|<operators, translations in [0, 1), sorted, separated by ";">
Run: /usr/bin/python3 scripts/gen_hall_basis_fixture.py
"""
import os

import gemmi
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'hall_basis_operators.txt')

SYMBOLS = ['-P 2ybc (x-z,y,z)', 'P 2yb (x-z,y,z)', '-P 2yn (x,y,-x+z)', 'P 2yb (z,x,y)', '-C 2yc (x-z,y,z)',
           '-P 2ybc (x+1/4,y,z)', 'P 2 2ab (y,-x,z)', '-P 2ac 2n (-x,y,z)', 'P 31 2c (x,y,z+1/12)',
           '-I 4bd 2 (y,z,x)', 'P 4 2 3 -1n (x+1/12,y,z)', '-F 4vw 2vw 3 (x-1/4,y,z)']
ORIGIN_CHOICE_1 = ['F d -3 m :1', 'I 41/a :1', 'F d -3 :1', 'F d -3 c :1', 'F d d d :1', 'I 41/a m d :1',
                   'I 41/a c d :1']


def gemmi_operators(hall):
    return sorted(set(op.wrap().triplet() for op in gemmi.symops_from_hall(hall)))


def cctbx_operators(hall):
    group = sgtbx.space_group(hall)
    return sorted(set(gemmi.Op(op.mod_positive().as_xyz()).wrap().triplet() for op in group.all_ops(mod=1)))


def main():
    lines = ["# Operators by gemmi's symops_from_hall (gemmi 0.5.7), centring copies included; do not edit."]
    for hall in SYMBOLS + [sgtbx.space_group_info(s).type().hall_symbol() for s in ORIGIN_CHOICE_1]:
        ops = gemmi_operators(hall)
        assert ops == cctbx_operators(hall), hall
        lines.append(hall + '|' + ';'.join(ops))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
