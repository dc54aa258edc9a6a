#!/usr/bin/python3
"""Writes calculator/calcs/tests/data/operator_kinds.txt: every operator of
the 530 settings of Debian's python3-cctbx (sgtbx), once, translations in
[0, 1), and each again with every translation component other than 0 lowered
by 1 (-x,y-1/2,-z beside -x,y+1/2,-z), with the kind of operation that
sgtbx's analysis of the operator gives, in the calculator's words:

  Identity          the rotation 1 without translation
  Pure translation  the rotation 1 with a translation
  Inversion         the rotation -1, the centre anywhere
  Pure rotation     a rotation 2, 3, 4 or 6 of no screw part (intrinsic part 0)
  Screw axis        a rotation 2, 3, 4 or 6 with a screw part
  Rotoinversion     a mirror (-2 of no glide part), -3, -4 or -6
  Glide plane       a reflection -2 with a glide part

Lines: <operator text> <kind>
Run: /usr/bin/python3 scripts/gen_operator_kinds_fixture.py
"""
import os

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'calcs', 'tests', 'data', 'operator_kinds.txt')


def kind(op):
    rotation = op.r().info().type()
    moved = not op.t().is_zero()
    intrinsic = not sgtbx.translation_part_info(op).intrinsic_part().is_zero()
    if rotation == 1:
        return 'Pure translation' if moved else 'Identity'
    if rotation == -1:
        return 'Inversion'
    if rotation in (2, 3, 4, 6):
        return 'Screw axis' if intrinsic else 'Pure rotation'
    if rotation == -2:
        return 'Glide plane' if intrinsic else 'Rotoinversion'
    return 'Rotoinversion'


def lowered(op):
    """The operator with each translation component other than 0 lowered by 1."""
    t = [x if x == 0 else x - 1 for x in op.t().as_double()]
    return sgtbx.rt_mx(op.r(), sgtbx.tr_vec([int(round(x * 24)) for x in t], 24))


def main():
    seen = {}
    for symbol in sgtbx.space_group_symbol_iterator():
        for op in sgtbx.space_group(symbol.hall()).all_ops(mod=1):
            op = op.mod_positive()
            for o in (op, lowered(op)):
                seen.setdefault(o.as_xyz(), kind(o))
    lines = ['# Operator kinds by cctbx (scripts/gen_operator_kinds_fixture.py); do not edit.']
    lines += ['%s %s' % (text, seen[text]) for text in sorted(seen)]
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
