#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/condition_rows.txt: for each of the 530
settings of Debian's python3-cctbx, and each setting of the library's table
of settings (lattix/symtables/latx_symmetry_tables_spgr_table.h) whose group
is none of them (centred triclinic cells, C 4 2 21, F -4 d 2, ...), which of
the 62 classical reflection conditions of the library's listing hold in the
group, as sgtbx gives them, and the group's absences in a box.

A condition holds when every reflection of its zone or row (running indices
-6..6) that breaks its rule is systematically absent, and, for the zonal and
serial conditions, when the group holds the glide plane or screw axis that
the condition names: an operator whose rotation is of the kind named (a
mirror for a zonal condition, a proper rotation of the order named for a
serial one: 21 order 2, 41 42 43 order 4, 31 32 order 3, 61 62 63 64 65 order
6), keeps every reflection of the zone or row, and whose screw or glide part
w (sgtbx's intrinsic part) makes h.w a fraction for exactly the reflections
that the rule forbids. The zones and rules are read from the texts of the
listing's rows.

Lines: first, for each row n, forbidden|<n>|<the reflections of the box that
its rule forbids, 1 forbidden>; then for each setting <Hall symbol>|<62
characters, 1 where the condition holds, else 0>|<its absences in the box, 1
absent>. The box: h 0..3, k -3..3, l -3..3 (l innermost), the reflections of
which the d glides and the fourfold screw axes forbid some.
Run: /usr/bin/python3 scripts/gen_condition_rows_fixture.py
"""
import os
import re

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'condition_rows.txt')
SETTINGS = os.path.join(ROOT, 'lattix', 'symtables', 'latx_symmetry_tables_spgr_table.h')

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
ROWS += [
    zone(lambda h, l: (h, h, l), lambda h, k, l: even(h)),              # 59 (1-10) (a+b)/4
    zone(lambda h, l: (h, -h, l), lambda h, k, l: even(h)),             # 60 (110) (a-b)/4
    row(lambda p: (p, p, 0), lambda h, k, l: even(h)),                  # 61 21 // [110]
    row(lambda p: (p, -p, 0), lambda h, k, l: even(h)),                 # 62 21 // [1-10]
]
assert len(ROWS) == 62

# The kind of operator each zonal and serial row names, as sgtbx's rotation
# type: -2 a mirror, n a proper rotation of order n.
ELEMENT = {row: -2 for row in list(range(7, 40)) + [59, 60]}
ELEMENT.update({row: order for rows, order in [((40, 44, 48, 61, 62), 2), ((53, 54), 3),
                                              ((41, 42, 43, 45, 46, 47, 49, 50, 51), 4),
                                              ((52, 55, 56, 57, 58), 6)] for row in rows})

BOX = [(h, k, l) for h in range(0, 4) for k in range(-3, 4) for l in range(-3, 4)]


def keeps(op, hkl):
    r = op.r().as_double()
    return all(abs(sum(hkl[i] * r[3 * i + j] for i in range(3)) - hkl[j]) < 1e-9 for j in range(3))


def element_present(group, number, reflections):
    """An operator of the kind named whose own phases forbid exactly the reflections the rule forbids."""
    if number not in ELEMENT:
        return True
    for op in group.all_ops():
        if op.r().info().type() != ELEMENT[number] or not all(keeps(op, hkl) for hkl, _ in reflections):
            continue
        w = sgtbx.translation_part_info(op).intrinsic_part().as_double()
        fractional = [abs(x - round(x)) > 1e-6 for x in (sum(a * b for a, b in zip(hkl, w)) for hkl, _ in reflections)]
        if all(f == (not allowed) for f, (_, allowed) in zip(fractional, reflections)):
            return True
    return False


def settings():
    """The Hall symbols of cctbx's settings, then those of the library's table whose group is none of them."""
    halls = [symbol.hall().strip() for symbol in sgtbx.space_group_symbol_iterator()]
    known = {frozenset(str(op) for op in sgtbx.space_group(h).all_ops()) for h in halls}
    with open(SETTINGS) as table:
        for hall in re.findall(r'\{\d+, "(?:[^"\\]|\\.)*", "((?:[^"\\]|\\.)*)"', table.read()):
            hall = hall.replace('\\"', '"')
            ops = frozenset(str(op) for op in sgtbx.space_group(hall).all_ops())
            if ops not in known:
                known.add(ops)
                halls.append(hall)
    return halls


def main():
    lines = ['# Condition rows by cctbx (scripts/gen_condition_rows_fixture.py); do not edit.']
    for number, reflections in enumerate(ROWS, start=1):
        forbidden = {hkl for hkl, allowed in reflections if not allowed}
        lines.append('forbidden|%d|' % number + ''.join('1' if hkl in forbidden else '0' for hkl in BOX))
    for hall in settings():
        group = sgtbx.space_group(hall)
        bits = ''
        for number, reflections in enumerate(ROWS, start=1):
            forbidden = [hkl for hkl, allowed in reflections if not allowed]
            holds = forbidden and all(group.is_sys_absent(hkl) for hkl in forbidden)
            bits += '1' if holds and element_present(group, number, reflections) else '0'
        absent = ''.join('1' if group.is_sys_absent(hkl) else '0' for hkl in BOX)
        lines.append(hall + '|' + bits + '|' + absent)
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
