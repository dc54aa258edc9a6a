#!/usr/bin/python3
"""Writes calculator/calcs/tests/data/generator_groups.txt: sets of generators
with the group that Debian's python3-cctbx (sgtbx) makes of them, its order
and its operators modulo whole-cell translations.

The sets are the cases named below and sets drawn at random from the 530
settings of sgtbx: operators of a setting taken one by one while they enlarge
the group they make, until it is the setting's group. A third of the drawn
sets have their generators moved by whole cells (x+3/2,y+3/2,z for
x+1/2,y+1/2,z), a fifth are shuffled. They are kept by kind: groups of 48
operators or more (cubic groups, R -3 c on hexagonal axes, F d d d,
I 41/a c d), sets with a pure translation moved by a cell, and others.

Lines: <generators, ';' between> | <order> | <operators, ';' between>, each
operator its rotation by rows (nine integers) and its translation in 24ths
of the cell edges reduced into 0..23 (three integers).
Run: /usr/bin/python3 scripts/gen_generator_groups_fixture.py
"""
import os
import random
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'calculator', 'calcs', 'tests', 'data', 'generator_groups.txt')

NAMED = [
    ['-y,x,z', 'z,x,y', 'x,y,-z'],                               # P m -3 m, its inversion a product
    ['x+1/2,-z+1/2,y+1/2', '-z+1/2,x+1/2,y+1/2'],                # P n -3 m:1, no inversion given
    ['-y,x,z', 'z,x,y', '-x,-y,-z', 'x,y+1/2,z+1/2', 'x+1/2,y,z+1/2'],  # F m -3 m, 192 operators
    ['-y+1/4,x+3/4,z+1/4', 'z,x,y', '-x,-y,-z'],                 # I a -3 d: centring of products alone
    ['x+3/2,y+3/2,z', '-x,y,-z+1'],                              # C 1 2 1, the centring a cell away
    ['x+1/2,y+3/2,z-1/2', '-x+1/2,y+1/2,z+1/2', 'x-1,-y,z-1'],   # I m m 2, the same
    ['-x+1,-y,-z', '-x,y+1/2,-z+1/2'],                           # P 21/c, the inversion a cell away
    ['-y,x-y,z', 'y+2/3,x+1/3,-z+5/6', '-x,-y,-z', 'x+5/3,y-2/3,z+4/3'],  # R -3 c
]


def exact(op):
    return all((Fraction(x).limit_denominator(100) * 12).denominator == 1 for x in op.t().as_double())


def draw(seed, halls):
    """A set of generators of a setting drawn by seed, or None."""
    rnd = random.Random(seed)
    g = sgtbx.space_group(rnd.choice(halls))
    return generators_of(g, seed, rnd)


def generators_of(g, seed, rnd):
    """Generators of the group g drawn by rnd: its kind and their texts."""
    ops = [o for o in g.all_ops() if exact(o)]
    if len(ops) < g.order_z():
        return None
    gens, made = [], sgtbx.space_group()
    for _ in range(400):
        if made.order_z() == g.order_z():
            break
        o = rnd.choice(ops)
        bigger = sgtbx.space_group(made)
        bigger.expand_smx(o)
        if bigger.order_z() > made.order_z():
            gens.append(o)
            made = bigger
    if not gens:
        return None
    texts, moved_translation = [], False
    for o in gens:
        if seed % 3 == 0:
            shift = [rnd.choice([-1, 0, 0, 1]) for _ in range(3)]
            if o.r().is_unit_mx() and any(shift):
                moved_translation = True
            o = sgtbx.rt_mx(o.r(), o.t().plus(sgtbx.tr_vec([s * o.t().den() for s in shift], o.t().den())))
        texts.append(str(o))
    if seed % 5 == 0:
        rnd.shuffle(texts)
    kind = 'large' if g.order_z() >= 48 else 'moved' if moved_translation else 'other'
    return kind, texts


def line(texts):
    g = sgtbx.space_group()
    for t in texts:
        g.expand_smx(sgtbx.rt_mx(t))
    ops = []
    for op in g.all_ops():
        op = op.mod_positive()
        t = [int(round(24 * x)) % 24 for x in op.t().as_double()]
        ops.append(' '.join(str(v) for v in list(op.r().num()) + t))
    return '%s | %d | %s' % (';'.join(texts), g.order_z(), ';'.join(sorted(ops)))


# Settings whose generators are drawn at random too: R -3 c, F d d d and
# I 41/a c d, whose centring the products of other operators may make.
DRAWN = ['-R 3 2"c', '-F 2uv 2vw', '-I 4bd 2', '-F 4vw 2vw 3']


def main():
    halls = [s.hall() for s in sgtbx.space_group_symbol_iterator()]
    quota = {'large': 24, 'moved': 12, 'other': 12}
    cases = list(NAMED)
    for seed, hall in enumerate(DRAWN):
        cases.append(generators_of(sgtbx.space_group(hall), seed, random.Random(seed))[1])
    seed = 0
    while any(quota.values()):
        drawn = draw(seed, halls)
        seed += 1
        if drawn and quota[drawn[0]] > 0:
            quota[drawn[0]] -= 1
            cases.append(drawn[1])
    lines = ['# Groups of generators by cctbx (scripts/gen_generator_groups_fixture.py); do not edit.']
    lines += [line(texts) for texts in cases]
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
