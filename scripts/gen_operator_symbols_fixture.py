#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/operator_symbols.txt: every operator of
the 530 settings of Debian's python3-cctbx (sgtbx), translations in [0, 1),
each once, with the kind of its rotation part, the direction and sense of
its axis and its screw or glide part as sgtbx analyses them, against which
the geometric symbols of the library's operators are tested.

Lines: <operator text> <type> <sense> <axis e1 e2 e3> <r11 .. r33> <t1 t2 t3> <s1 s2 s3>
  type: the rotation kind (1, 2, 3, 4, 6, -1, -2 a reflection, -3, -4, -6);
  sense: +1 or -1 about the axis direction e (0 for the kinds 1, -1, 2, -2);
  t and s (the screw or glide part) in 24ths.
Run: /usr/bin/python3 scripts/gen_operator_symbols_fixture.py
"""
import os
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'operator_symbols.txt')


def twenty_fourths(values):
    out = []
    for v in values:
        f = Fraction(v).limit_denominator(48) * 24
        assert f.denominator == 1, v
        out.append(str(f.numerator))
    return out


def main():
    seen = {}
    for symbol in sgtbx.space_group_symbol_iterator():
        group = sgtbx.space_group(symbol.hall())
        for op in group.all_ops(mod=1):
            op = op.mod_positive()
            text = op.as_xyz()
            if text in seen:
                continue
            info = op.r().info()
            kind = info.type()
            sense = info.sense() if abs(kind) in (3, 4, 6) else 0
            axis = info.ev() if abs(kind) > 1 else (0, 0, 0)
            rotation = op.r().num()
            translation = twenty_fourths(op.t().as_double())
            screw = twenty_fourths(sgtbx.translation_part_info(op).intrinsic_part().as_double())
            seen[text] = ' '.join([text, str(kind), str(sense)] + [str(e) for e in axis] +
                                  [str(r) for r in rotation] + translation + screw)
    lines = ['# Operators by cctbx (scripts/gen_operator_symbols_fixture.py); do not edit.']
    lines += [seen[k] for k in sorted(seen)]
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
