#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/wyckoff_settings.txt: the special Wyckoff
positions of every space-group setting that Debian's python3-cctbx lists (its
530 settings), against which the library's Wyckoff orbits are tested.

For each setting: one operator for each rotation (translations reduced into
[0,1)), the centring translations (the null one first) and, for each special
position, its letter, its multiplicity and one representative written as
x = N u + c with free coordinates: the first coordinates (in the order x, y, z) on which the others
depend with whole coefficients carry no constant, each other coordinate is a
whole combination of them plus a constant. Translations and constants are in
24ths of the cell edges.

Lines (fields separated by blanks):
  setting <number> <operators> <centrings> <positions> <universal Hermann-Mauguin symbol>
  op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3
  centring t1 t2 t3
  position <letter> <multiplicity> n11 n12 n13 n21 n22 n23 n31 n32 n33 c1 c2 c3
  normaliser r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3   (fractions p/q)

The normaliser lines (settings with special positions only) are elements of
the affine normaliser of the group: an element maps the Wyckoff positions
onto each other, so that two tables of letters may differ by the permutation
of one of its elements. They come from cctbx's Euclidean normaliser (its
search symmetry, discrete origin shifts included) and from changes of basis
by the unimodular matrices of entries -1, 0 and 1 that keep the rotations,
each followed by cctbx's change back onto the group (in the basis of the
setting and in cctbx's reference basis); the lines kept are those whose
permutations generate all the permutations these elements give.

Run with Debian's interpreter (it takes about a quarter of an hour):
  /usr/bin/python3 scripts/gen_wyckoff_settings_fixture.py
"""

import itertools
import os
from fractions import Fraction

import numpy

from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "lattix", "symmetry", "tests", "data", "wyckoff_settings.txt")


def in_24ths(value):
    v = Fraction(value) * 24
    if v.denominator != 1:
        raise ValueError("not a multiple of 1/24: %s" % value)
    return int(v) % 24


def rational_matrix(rt):
    r = rt.r().as_rational()
    t = rt.t().as_rational()
    return [[Fraction(r[3 * i + j].numerator(), r[3 * i + j].denominator()) for j in range(3)] for i in range(3)], [
        Fraction(t[i].numerator(), t[i].denominator()) for i in range(3)
    ]


def column_basis(m):
    """Independent columns of m (3 x 3, rational), by elimination."""
    basis, reduced = [], []
    for j in range(3):
        v = [m[i][j] for i in range(3)]
        w = list(v)
        for b, pivot in reduced:
            f = w[pivot] / b[pivot]
            w = [w[i] - f * b[i] for i in range(3)]
        nz = [i for i in range(3) if w[i] != 0]
        if nz:
            reduced.append((w, nz[0]))
            basis.append(v)
    return basis


def parametrised(special_op):
    """The representative of a position in the form described above."""
    r, t = rational_matrix(special_op)
    cols = column_basis(r)
    d = len(cols)
    pivot_sets = {0: [()], 1: [(0,), (1,), (2,)], 2: [(0, 1), (0, 2), (1, 2)]}[d]
    for J in pivot_sets:
        if d == 0:
            N = []
        elif d == 1:
            if cols[0][J[0]] == 0:
                continue
            N = [[cols[0][i] / cols[0][J[0]] for i in range(3)]]
        else:
            a, b = cols[0][J[0]], cols[1][J[0]]
            e, f = cols[0][J[1]], cols[1][J[1]]
            det = a * f - b * e
            if det == 0:
                continue
            N = [[(cols[0][i] * f - cols[1][i] * e) / det for i in range(3)],
                 [(-cols[0][i] * b + cols[1][i] * a) / det for i in range(3)]]
        if any(x.denominator != 1 for n in N for x in n):
            continue
        c = list(t)
        for k in range(d):
            for i in range(3):
                c[i] -= N[k][i] * t[J[k]]
        matrix = [[0] * 3 for _ in range(3)]
        for k in range(d):
            for i in range(3):
                matrix[i][J[k]] = int(N[k][i])
        return [x for row in matrix for x in row], [in_24ths(x) for x in c]
    raise ValueError("no whole parametrisation of %s" % special_op.as_xyz())


NORMALISER_FLAGS = sgtbx.search_symmetry_flags(use_space_group_symmetry=True, use_space_group_ltr=-1,
                                               use_seminvariants=True, use_normalizer_k2l=True,
                                               use_normalizer_l2n=True)

GENERAL = (0.1331, 0.2174, 0.3093)


def unimodular_matrices():
    """Integer matrices of entries -1, 0 and 1 and determinant +-1, the
    simplest (fewest nonzero entries) first, with their inverses."""
    m = numpy.array(list(itertools.product((-1, 0, 1), repeat=9))).reshape(-1, 3, 3)
    det = numpy.rint(numpy.linalg.det(m)).astype(int)
    m = m[numpy.abs(det) == 1]
    m = m[numpy.argsort(numpy.count_nonzero(m.reshape(-1, 9), axis=1), kind="stable")]
    return m, numpy.rint(numpy.linalg.inv(m)).astype(int)


UNIMODULAR, UNIMODULAR_INV = unimodular_matrices()


def codes(matrices):
    """One integer for each integer 3 x 3 matrix of the array (entries -4 to 4)."""
    return ((matrices.reshape(-1, 9) + 4) * (9 ** numpy.arange(9))).sum(axis=1)


def keeping_rotations(group):
    """The unimodular matrices Q for which Q R Q^-1 is a rotation of the group for each of its rotations R."""
    rotations = numpy.array([list(op.r().num()) for op in group.all_ops()]).reshape(-1, 3, 3)
    conjugated = numpy.einsum("qij,rjk,qkl->qril", UNIMODULAR, rotations, UNIMODULAR_INV)
    inside = numpy.abs(conjugated).max(axis=(2, 3)) <= 4
    known = numpy.isin(codes(numpy.clip(conjugated, -4, 4)).reshape(conjugated.shape[0], -1), codes(rotations))
    return UNIMODULAR[(known & inside).all(axis=1)]


def point(representative, u=GENERAL):
    matrix, constant = representative
    return [constant[i] / 24.0 + sum(matrix[3 * i + j] * u[j] for j in range(3)) for i in range(3)]


def moved(op_values, x):
    r, t = op_values
    return [float(t[i]) + sum(float(r[i][j]) * x[j] for j in range(3)) for i in range(3)]


def on_representative(y, representative):
    matrix, constant = representative
    for i in range(3):
        image = constant[i] / 24.0 + sum(matrix[3 * i + j] * y[j] for j in range(3))
        d = y[i] - image
        if abs(d - round(d)) > 1e-6:
            return False
    return True


def letter_of(y, multiplicity, positions, group_ops):
    for letter, mult, representative in positions:
        if mult == multiplicity and any(on_representative(moved(g, y), representative) for g in group_ops):
            return letter
    raise ValueError("a normaliser image lies on no position")


def permutation_of(n, positions, group_ops):
    values = rational_matrix(n)
    return "".join(letter_of(moved(values, point(rep)), mult, positions, group_ops) for _, mult, rep in positions)


def closure(permutations, order):
    seen = {order}
    pending = [order]
    while pending:
        current = pending.pop()
        for generator in permutations:
            image = "".join(generator[order.index(letter)] for letter in current)
            if image not in seen:
                seen.add(image)
                pending.append(image)
    return seen


def product(*ops):
    """The product of changes of basis, their denominators made one."""
    result = ops[0]
    for op in ops[1:]:
        result = result * op.new_denominators(result)
    return result


def affine_changes(group):
    """Changes of basis that map the group onto itself: a unimodular matrix of
    small entries that keeps its rotations, followed by cctbx's change back
    from the group it gives onto the group."""
    back = group.type().cb_op().inverse()
    for q in keeping_rotations(group):
        cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(sgtbx.rot_mx([int(x) for x in q.reshape(9)])))
        changed = group.change_basis(cb)
        if changed.type().number() == group.type().number():
            yield product(back, changed.type().cb_op(), cb)


def normaliser_elements(group):
    """Elements of the normaliser of the group: cctbx's Euclidean normaliser
    (its search symmetry, discrete origin shifts included), and the affine
    changes found in the basis of the group and in cctbx's reference basis."""
    euclidean = sgtbx.search_symmetry(flags=NORMALISER_FLAGS, space_group_type=group.type(),
                                      seminvariant=sgtbx.structure_seminvariants(group)).subgroup()
    for op in list(euclidean.smx()) + [sgtbx.rt_mx(sgtbx.rot_mx(), ltr) for ltr in euclidean.ltr()]:
        yield op
    to_reference = group.type().cb_op()
    changes = list(affine_changes(group))
    changes += [product(to_reference.inverse(), n, to_reference)
                for n in affine_changes(group.change_basis(to_reference))]
    for n in changes:
        assert group.change_basis(n) == group
        yield n.c()


def normaliser_generators(group, positions):
    """Elements of the normaliser whose permutations of the letters generate
    every permutation that the elements tried give."""
    group_ops = [rational_matrix(op) for op in group.all_ops()]
    order = "".join(letter for letter, _, _ in positions)
    generators, permutations, generated = [], [], {order}
    for n in normaliser_elements(group):
        permutation = permutation_of(n, positions, group_ops)
        if permutation not in generated:
            generators.append(n)
            permutations.append(permutation)
            generated = closure(permutations, order)
    return generators


def operator_line(kind, op):
    r, t = rational_matrix(op)
    return kind + " " + " ".join(str(int(x)) for row in r for x in row) + " " + " ".join(str(in_24ths(x)) for x in t)


def normaliser_line(op):
    r, t = rational_matrix(op)
    return "normaliser " + " ".join(str(x) for row in r for x in row) + " " + " ".join(str(x) for x in t)


def main():
    lines = ["# Generated by scripts/gen_wyckoff_settings_fixture.py from Debian's python3-cctbx; do not edit."]
    settings = 0
    for symbol in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(group=sgtbx.space_group(symbol.hall()))
        group = info.group()
        ops, rotations = [], set()
        for op in group.all_ops():
            r, t = rational_matrix(op)
            key = tuple(x for row in r for x in row)
            if key in rotations:
                continue
            rotations.add(key)
            ops.append(operator_line("op", op))
        centring = ["centring " + " ".join(str(in_24ths(Fraction(x.numerator(), x.denominator())))
                                           for x in ltr.as_rational()) for ltr in group.ltr()]
        table = info.wyckoff_table()
        positions = []
        for i in range(table.size()):
            p = table.position(i)
            if p.multiplicity() != group.order_z():  # not the general position
                positions.append((p.letter(), p.multiplicity(), parametrised(p.special_op())))
        positions.sort()
        lines.append("setting %d %d %d %d %s" % (info.type().number(), len(ops), len(centring), len(positions),
                                                 symbol.universal_hermann_mauguin()))
        lines.extend(ops)
        lines.extend(centring)
        lines.extend("position %s %d %s %s" % (letter, mult, " ".join(map(str, rep[0])), " ".join(map(str, rep[1])))
                     for letter, mult, rep in positions)
        if positions:
            lines.extend(normaliser_line(n) for n in normaliser_generators(group, positions))
        settings += 1
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d settings written to %s" % (settings, os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
