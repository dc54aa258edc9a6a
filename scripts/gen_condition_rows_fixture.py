#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/condition_rows.txt: for each of the 530
settings of Debian's python3-cctbx, which of the 58 classical reflection
conditions of the library's listing hold in the group, as sgtbx's absence
test gives them: a condition holds when every reflection of its zone or row
(running indices -6..6) that breaks its rule is systematically absent. The
zones and rules are read from the texts of the listing's rows.

Lines: <Hall symbol>|<58 characters, 1 where the condition holds, else 0>
Run: /usr/bin/python3 scripts/gen_condition_rows_fixture.py
"""
import os

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'condition_rows.txt')

R = range(-6, 7)


def general(rule):
    return [((h, k, l), rule(h, k, l)) for h in R for k in R for l in R]


def zone(index, rule):
    """index(p, q) -> (h, k, l) for running p, q; rule(h, k, l) -> allowed."""
    return [(index(p, q), rule(*index(p, q))) for p in R for q in R]


def row(index, rule):
    return [(index(p), rule(*index(p))) for p in R]


def even(v):
    return v % 2 == 0


# The rows of the listing, in its order: the reflections of each zone or row
# and whether the rule allows each.
ROWS = [
    general(lambda h, k, l: even(h + k)),                               # 1 C
    general(lambda h, k, l: even(k + l)),                               # 2 A
    general(lambda h, k, l: even(h + l)),                               # 3 B
    general(lambda h, k, l: even(h + k + l)),                           # 4 I
    general(lambda h, k, l: h % 2 == k % 2 == l % 2),                   # 5 F
    general(lambda h, k, l: (-h + k + l) % 3 == 0),                     # 6 R
    zone(lambda k, l: (0, k, l), lambda h, k, l: even(k)),              # 7
    zone(lambda k, l: (0, k, l), lambda h, k, l: even(l)),              # 8
    zone(lambda k, l: (0, k, l), lambda h, k, l: even(k + l)),          # 9
    zone(lambda k, l: (0, k, l), lambda h, k, l: (k + l) % 4 == 0),     # 10
    zone(lambda h, l: (h, 0, l), lambda h, k, l: even(h)),              # 11
    zone(lambda h, l: (h, 0, l), lambda h, k, l: even(l)),              # 12
    zone(lambda h, l: (h, 0, l), lambda h, k, l: even(l + h)),          # 13
    zone(lambda h, l: (h, 0, l), lambda h, k, l: (l + h) % 4 == 0),     # 14
    zone(lambda h, k: (h, k, 0), lambda h, k, l: even(h)),              # 15
    zone(lambda h, k: (h, k, 0), lambda h, k, l: even(k)),              # 16
    zone(lambda h, k: (h, k, 0), lambda h, k, l: even(h + k)),          # 17
    zone(lambda h, k: (h, k, 0), lambda h, k, l: (h + k) % 4 == 0),     # 18
    zone(lambda h, l: (h, -h, l), lambda h, k, l: even(l)),             # 19 (h -h 0 l)
    zone(lambda k, l: (0, k, l), lambda h, k, l: even(l)),              # 20 (0 k -k l)
    zone(lambda h, l: (-h, 0, l), lambda h, k, l: even(l)),             # 21 (-h 0 h l)
    zone(lambda h, l: (h, h, l), lambda h, k, l: even(l)),              # 22 (h h -2h l)
    zone(lambda h, l: (-2 * h, h, l), lambda h, k, l: even(l)),         # 23 (-2h h h l)
    zone(lambda h, l: (h, -2 * h, l), lambda h, k, l: even(l)),         # 24 (h -2h h l)
    zone(lambda h, l: (h, h, l), lambda h, k, l: even(l)),              # 25
    zone(lambda h, k: (h, k, k), lambda h, k, l: even(h)),              # 26
    zone(lambda h, k: (h, k, h), lambda h, k, l: even(k)),              # 27
    zone(lambda h, l: (h, h, l), lambda h, k, l: even(l)),              # 28
    zone(lambda h, l: (h, h, l), lambda h, k, l: (2 * h + l) % 4 == 0), # 29
    zone(lambda h, l: (h, -h, l), lambda h, k, l: even(l)),             # 30
    zone(lambda h, l: (h, -h, l), lambda h, k, l: (2 * h + l) % 4 == 0),  # 31
    zone(lambda h, k: (h, k, k), lambda h, k, l: even(h)),              # 32
    zone(lambda h, k: (h, k, k), lambda h, k, l: (2 * k + h) % 4 == 0), # 33
    zone(lambda h, k: (h, k, -k), lambda h, k, l: even(h)),             # 34
    zone(lambda h, k: (h, k, -k), lambda h, k, l: (2 * k + h) % 4 == 0),  # 35
    zone(lambda h, k: (h, k, h), lambda h, k, l: even(k)),              # 36
    zone(lambda h, k: (h, k, h), lambda h, k, l: (2 * h + k) % 4 == 0), # 37
    zone(lambda h, k: (-h, k, h), lambda h, k, l: even(k)),             # 38
    zone(lambda h, k: (-h, k, h), lambda h, k, l: (2 * h + k) % 4 == 0),  # 39
]
for axis in range(3):
    for n in (2, 2, 4, 4):                                              # 40-51: 21 42 41 43 per axis
        ROWS.append(row(lambda p, a=axis: tuple(p if i == a else 0 for i in range(3)),
                        lambda h, k, l, a=axis, n=n: (h, k, l)[a] % n == 0))
for n in (2, 3, 3, 3, 3, 6, 6):                                         # 52-58: 63 31 32 62 64 61 65
    ROWS.append(row(lambda p: (0, 0, p), lambda h, k, l, n=n: l % n == 0))
assert len(ROWS) == 58


def main():
    lines = ['# Condition rows by cctbx (scripts/gen_condition_rows_fixture.py); do not edit.']
    for symbol in sgtbx.space_group_symbol_iterator():
        group = sgtbx.space_group(symbol.hall())
        bits = ''
        for reflections in ROWS:
            forbidden = [hkl for hkl, allowed in reflections if not allowed]
            bits += '1' if forbidden and all(group.is_sys_absent(hkl) for hkl in forbidden) else '0'
        lines.append(symbol.hall().strip() + '|' + bits)
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
