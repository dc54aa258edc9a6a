#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/site_symmetry_settings.txt: the site
symmetry of a point of every special Wyckoff position of the 530 settings of
Debian's python3-cctbx (sgtbx), and of that point moved off the position,
against which the library's site groups, orbits and multiplicities are
tested.

Each point is the position's representative at the free parameters
(0.1331, 0.2174, 0.3093); the moved point adds (0.01, -0.01, 0.01), which
keeps only the operators of the site whose rotations keep that direction.
The site groups are cctbx's site_symmetry of a compatible cell of 1000 A^3
at 0.001 A, so that no operator nearer than the tolerance of an exact
position is taken.

Lines (fields separated by blanks):
  setting <number> <rotations> <Hall symbol>
  op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3   (one per rotation, t in 24ths)
  site <letter> <multiplicity> x y z <the numbers of the rotations of the site group, from 1>
  moved <letter> <multiplicity> x y z <the same>
Run: /usr/bin/python3 scripts/gen_site_symmetry_fixture.py
"""
import os
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'site_symmetry_settings.txt')

FREE = (0.1331, 0.2174, 0.3093)
MOVE = (0.01, -0.01, 0.01)


def in_24ths(value):
    v = Fraction(value).limit_denominator(48) * 24
    assert v.denominator == 1, value
    return int(v) % 24


def site_line(kind, letter, cell, group, rotations, x):
    site = sgtbx.site_symmetry(cell, group, x, 0.001, True)
    numbers = sorted(rotations.index(tuple(op.r().num())) + 1 for op in site.matrices())
    return '%s %s %d %.7f %.7f %.7f %s' % (kind, letter, site.multiplicity(), x[0], x[1], x[2],
                                          ' '.join(str(n) for n in numbers))


def main():
    lines = ['# Site symmetry by cctbx (scripts/gen_site_symmetry_fixture.py); do not edit.']
    for symbol in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(group=sgtbx.space_group(symbol.hall()))
        group = info.group()
        cell = info.any_compatible_unit_cell(volume=1000)
        rotations, ops = [], []
        for op in group.all_ops():
            r = tuple(op.r().num())
            if r in rotations:
                continue
            rotations.append(r)
            ops.append('op ' + ' '.join(str(v) for v in r) + ' ' +
                       ' '.join(str(in_24ths(t)) for t in op.t().as_double()))
        lines.append('setting %d %d %s' % (info.type().number(), len(rotations), symbol.hall().strip()))
        lines.extend(ops)
        table = info.wyckoff_table()
        for i in range(table.size()):
            p = table.position(i)
            if p.multiplicity() == group.order_z():
                continue
            x = p.special_op() * FREE
            moved = tuple(x[k] + MOVE[k] for k in range(3))
            lines.append(site_line('site', p.letter(), cell, group, rotations, x))
            lines.append(site_line('moved', p.letter(), cell, group, rotations, moved))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
