#!/usr/bin/env python3
"""Writes PIR_data.txt, the small table of physically irreducible
representations that the tests of the irreps data module read: some irreps of
P1, P-1 and P2 (unique axis b), derived by hand below, in the layout of the
installed table. Before writing, each irrep is checked to be a representation
of its space group: D(g1) D(g2) = D(g1 g2) over the point operators and lattice
translations, at random values of the k-vector's free parameters.

Run from this folder: python3 make_pir_fixture.py
"""
import itertools
import math
import random



def matmul(a, b):
    return [[sum(a[i][l] * b[l][j] for l in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def eye(n):
    return [[1 if i == j else 0 for j in range(n)] for i in range(n)]

# An operator: rotation (rows) and translation; d = 1 throughout.
E = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
INV = ((-1, 0, 0), (0, -1, 0), (0, 0, -1))
TWO_Y = ((-1, 0, 0), (0, 1, 0), (0, 0, -1))


def kvec(fixed, alpha=(0, 0, 0), beta=(0, 0, 0), gamma=(0, 0, 0), d=(1, 1, 1, 1)):
    """16 codes: the fixed part and the coefficients of alpha, beta, gamma, each over its denominator."""
    groups = (fixed, alpha, beta, gamma)
    codes = []
    for g, den in zip(groups, d):
        codes += list(g) + [den]
    return codes


def rot_block(m):
    return [list(r) for r in m]


# Each irrep: irnumber, aux, symbol, label, dim, irtype, star size, k-vectors, [(rotation, matrix)].
# Real one-dimensional irreps at the points with k = -k; the pairs of
# complex-conjugate irreps of a k with k != -k in their real form (a 2 x 2
# cosine-sine block per k-vector); the general point of P2 with its star k, k R.
I2 = [[1, 0], [0, 1]]
IRREPS = [
    # P1: Gamma and X.
    (2, 2, "P1", "X1", 1, 1, 1, [kvec((1, 0, 0), d=(2, 1, 1, 1))], [(E, [[1]])]),
    (1, 1, "P1", "GM1", 1, 1, 1, [kvec((0, 0, 0))], [(E, [[1]])]),
    # P-1: Gamma and X, even and odd; the general point (star k, -k).
    (10, 1, "P-1", "GM1+", 1, 1, 1, [kvec((0, 0, 0))], [(E, [[1]]), (INV, [[1]])]),
    (11, 2, "P-1", "GM1-", 1, 1, 1, [kvec((0, 0, 0))], [(E, [[1]]), (INV, [[-1]])]),
    (12, 3, "P-1", "X1+", 1, 1, 1, [kvec((1, 0, 0), d=(2, 1, 1, 1))], [(E, [[1]]), (INV, [[1]])]),
    (13, 4, "P-1", "X1-", 1, 1, 1, [kvec((1, 0, 0), d=(2, 1, 1, 1))], [(E, [[1]]), (INV, [[-1]])]),
    (26, 17, "P-1", "GP1", 2, 1, 2, [kvec((0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1))],
     [(E, I2), (INV, [[1, 0], [0, -1]])]),
    # P2: Gamma and Y; the line (0, beta, 0) along the axis; the general point (star k, k R).
    (27, 1, "P2", "GM1", 1, 1, 1, [kvec((0, 0, 0))], [(E, [[1]]), (TWO_Y, [[1]])]),
    (28, 2, "P2", "GM2", 1, 1, 1, [kvec((0, 0, 0))], [(E, [[1]]), (TWO_Y, [[-1]])]),
    (29, 3, "P2", "Y1", 1, 1, 1, [kvec((0, 1, 0), d=(2, 1, 1, 1))], [(E, [[1]]), (TWO_Y, [[1]])]),
    (30, 4, "P2", "Y2", 1, 1, 1, [kvec((0, 1, 0), d=(2, 1, 1, 1))], [(E, [[1]]), (TWO_Y, [[-1]])]),
    (31, 5, "P2", "LD1", 2, 2, 1, [kvec((0, 0, 0), beta=(0, 1, 0))], [(E, I2), (TWO_Y, I2)]),
    (32, 6, "P2", "LD2", 2, 2, 1, [kvec((0, 0, 0), beta=(0, 1, 0))], [(E, I2), (TWO_Y, [[-1, 0], [0, -1]])]),
    (53, 27, "P2", "GP1", 4, 2, 2,
     [kvec((0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)), kvec((0, 0, 0), (-1, 0, 0), (0, 1, 0), (0, 0, -1))],
     [(E, eye(4)),
      (TWO_Y, [[0, 0, 1, 0], [0, 0, 0, 1], [1, 0, 0, 0], [0, 1, 0, 0]])]),
]


def k_at(codes, params):
    g = [codes[4 * i:4 * i + 4] for i in range(4)]
    return [g[0][i] / g[0][3] + sum(p * grp[i] / grp[3] for p, grp in zip(params, g[1:])) for i in range(3)]


def translation_matrix(irrep, params, t):
    dim, ks = irrep[4], irrep[7]
    m = dim // len(ks)
    out = [[0.0] * dim for _ in range(dim)]
    for a, codes in enumerate(ks):
        phi = 2 * math.pi * sum(x * y for x, y in zip(k_at(codes, params), t))
        o = a * m
        for i in range(m):
            out[o + i][o + i] = math.cos(phi)
        if m > 1:
            for i in range(m // 2):
                out[o + i][o + m // 2 + i] = math.sin(phi)
                out[o + m // 2 + i][o + i] = -math.sin(phi)
    return out


def rep(irrep, params, rot, t):
    """D((R|t)) = D(t - t_R) D(R) with the tabulated operator of rotation R at t_R = 0."""
    point = next(mat for r, mat in irrep[8] if r == rot)
    return matmul(translation_matrix(irrep, params, t), point)


def check(irrep):
    rng = random.Random(irrep[0])
    params = [rng.uniform(-1, 1) for _ in range(3)]
    elements = [(r, [0, 0, 0]) for r, _ in irrep[8]]
    elements += [(E, row) for row in eye(3)] + [(E, [1, -2, 3])]
    for (r1, t1), (r2, t2) in itertools.product(elements, repeat=2):
        r12 = tuple(tuple(row) for row in matmul(r1, r2))
        t12 = [sum(r1[i][j] * t2[j] for j in range(3)) + t1[i] for i in range(3)]
        lhs = matmul(rep(irrep, params, r1, t1), rep(irrep, params, r2, t2))
        rhs = rep(irrep, params, r12, t12)
        assert all(abs(x - y) < 1e-12 for a, b in zip(lhs, rhs) for x, y in zip(a, b)), (irrep[0], irrep[3], r1, r2)


def fmt(value):
    return "%.5f" % value if value != int(value) else "%d" % value


def block(irrep):
    ir, aux, symbol, label, dim, irtype, star, ks, ops = irrep
    lines = [f"{ir} {aux} '{symbol}' '{label}' {dim} {irtype} {star} {len(ks)} {len(ops)}"]
    lines.append(" ".join(str(c) for codes in ks for c in codes))
    fixed = all(ks[0][p - 1] == 0 for p in (5, 6, 7, 9, 10, 11, 13, 14, 15))
    for r, mat in ops:
        lines.append(" ".join(str(c) for row in r for c in list(row) + [0]) + " 0 0 0 1")
        if not fixed:
            lines.append("0 0 0 1")
        lines.append(" ".join(fmt(x) for row in mat for x in row))
    return lines


def main():
    for irrep in IRREPS:
        check(irrep)
    lines = ["Physically irreducible representations: a test table of P1, P-1 and P2",
             "written by make_pir_fixture.py",
             "(irnumber, aux, group, label, dim, type, star, k-vectors, operators)"]
    for irrep in IRREPS:
        lines += block(irrep)
    with open("PIR_data.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
