#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/niggli_cases.txt: reduced cells of a table
of lattices, computed by the Krivy-Gruber reduction of Debian's python3-cctbx
(uctbx) and checked against spglib's niggli_reduce (python3-spglib), against
which the library's Niggli reduction is tested.

The lattices: cells already reduced, cells on the boundaries of the Niggli
conditions, angles within and beyond the tolerance of 60, 90 and 120 degrees,
cells of scale 1e-2 to 1e3 angstrom, bases made very skewed by integer
matrices of determinant +-1 (a basis and a cell once reduced wrongly among
them), the centred lattices (cubic F and I, tetragonal I, orthorhombic F, I
and C, monoclinic C, rhombohedral, hexagonal) given by skewed primitive
bases and by the parameters of such bases, and a table of random cells, of
random skewed bases and of the parameters of random skewed bases (fixed
seeds); and thousands of centred lattices (cF, cI, tI, oF, oI, oC, mC, hR,
and hP) of random cells on random skewed bases given as a cell line gives
them, six parameters with six decimals, among them three a user's CELL
lines once reduced wrongly; and 180 such lattices on bases skewed twice,
with a user's cell of a cF lattice once reduced to a cell that is none.

Every input but the typed parameters is rounded to 32-bit reals first, as
the library receives it, and cctbx reduces exactly that lattice (in double
precision) with the library's tolerance: eps = 1e-5 V^(2/3) on squared
lengths, which cctbx takes as a relative epsilon times V^(1/3), and spglib as
its own eps. The typed parameters are reduced as they are written, in double
precision, as the library's entry in double precision takes them, with its
tolerance: 1e-5 V^(2/3), or more where the rounding of the six decimals,
carried into the reduced basis, could move the metric further (the row
gives it); where the basis of that reduction breaks the conditions at
1e-5 V^(2/3), the row holds instead the first basis of cctbx's reduction
with the library's ladder of tolerances (1e-5 to 1e-9) that meets them at
its own, and its tolerance; or, for one below 1e-5, the nearby basis (rows
combined with coefficients -1, 0 and 1) that meets them at 1e-5, as the
library looks for it. A skewed basis is first shortened here in exact rational
arithmetic (integer steps only, so the lattice stays the same), because the
metric of a very skewed basis has no usable determinant in double precision
and cctbx could not take it as a cell.

A row is written only when the two references agree within 2 eps on every
element of the reduced metric (A, B, C, 2bc cos alpha, 2ac cos beta,
2ab cos gamma), the comparison of the test: where a lattice lies within the
tolerance of a special metric, the reduction may take either side, and
cctbx, spglib and the library then need not choose alike. A random case on
which they differ is left out (the script says how many); a named one stops
the script. The row of a centred lattice must also agree with the reduced
cell of the lattice before the rounding: its special metric survives the
rounding of its basis.

Rows (fields separated by '|'):
  name|params|a b c alpha beta gamma|reduced a b c alpha beta gamma
  name|vectors|ax ay az bx by bz cx cy cz|reduced a b c alpha beta gamma
  name|typed|a b c alpha beta gamma|reduced a b c alpha beta gamma|eps / V^(2/3)

Run with Debian's interpreter: /usr/bin/python3 scripts/gen_niggli_cases.py
"""

import itertools
import math
import os
import random
import subprocess
from fractions import Fraction

import numpy as np
import spglib
from cctbx import uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "lattix", "crystal", "tests", "data", "niggli_cases.txt")

RELATIVE_TOLERANCE = 1.0e-5


def f32(values):
    """The values as the 32-bit reals the library receives."""
    return [float(np.float32(v)) for v in values]


def product(*matrices):
    m = np.identity(3, dtype=np.int64)
    for f in matrices:
        m = m @ np.array(f, dtype=np.int64)
    assert abs(round(np.linalg.det(m))) == 1
    return m


def cartesian_basis(params):
    """Rows a, b, c of the cell in cctbx's Cartesian frame."""
    o = np.array(uctbx.unit_cell(params).orthogonalization_matrix()).reshape(3, 3)
    return o.T


# Integer matrices of determinant +-1 that make a basis skewed.
SHEAR_SMALL = product([[1, 0, 0], [3, 1, 0], [-2, 5, 1]])
SHEAR_LEFT = product([[0, 1, 0], [1, 0, 0], [0, 0, 1]], [[1, 0, 0], [7, 1, 0], [4, -9, 1]])
SHEAR_FIBONACCI = product([[1, 0, 0], [34, 1, 0], [-21, 55, 1]], [[1, 13, -8], [0, 1, 5], [0, 0, 1]])
SHEAR_LARGE = product([[1, 0, 0], [144, 1, 0], [89, -233, 1]])
# Rounding the vectors of this basis to 32-bit reals changes the lattice
# itself (its reduced cell is no longer the triclinic one), which stays a
# lattice to reduce: V/(|a||b||c|) is 3e-9.
SHEAR_EXTREME = product([[1, 0, 0], [144, 1, 0], [-89, 233, 1]], [[1, 55, -34], [0, 1, 21], [0, 0, 1]])

TRICLINIC = (5.3, 6.1, 7.7, 81.0, 84.0, 77.0)
HEXAGONAL = (3.0, 3.0, 5.0, 90.0, 90.0, 120.0)
F_CUBIC_PRIMITIVE = (2.8284271, 2.8284271, 2.8284271, 60.0, 60.0, 60.0)

PARAMS = [
    # Cells already reduced.
    ("cubic", (5.0, 5.0, 5.0, 90.0, 90.0, 90.0)),
    ("triclinic_acute", TRICLINIC),
    ("triclinic_obtuse", (4.1, 5.2, 6.3, 95.0, 100.0, 105.0)),
    ("hexagonal", HEXAGONAL),
    ("rhombohedral_60", F_CUBIC_PRIMITIVE),
    ("i_cubic_primitive", (4.3301270, 4.3301270, 4.3301270, 109.4712206, 109.4712206, 109.4712206)),
    # Cells that need reduction.
    ("monoclinic_obtuse_beta", (5.0, 6.0, 7.0, 90.0, 130.0, 90.0)),
    ("unsorted_edges", (9.0, 4.0, 6.5, 100.0, 70.0, 95.0)),
    ("long_c", (3.1, 3.9, 41.0, 88.0, 12.0, 91.0)),
    ("mixed_signs", (5.5, 6.5, 7.5, 80.0, 95.0, 85.0)),
    # Boundaries of the Niggli conditions.
    ("a_eq_b_order_of_xi_eta", (5.0, 5.0, 7.0, 70.0, 80.0, 75.0)),
    ("b_eq_c_order_of_eta_zeta", (4.0, 6.0, 6.0, 75.0, 85.0, 80.0)),
    ("xi_eq_b", (4.0, 5.0, 8.0, math.degrees(math.acos(5.0 / 16.0)), 80.0, 85.0)),
    ("eta_eq_a", (4.0, 5.0, 8.0, 80.0, math.degrees(math.acos(4.0 / 16.0)), 85.0)),
    ("zeta_eq_minus_a", (4.0, 5.0, 8.0, 95.0, 100.0, math.degrees(math.acos(-4.0 / 10.0)))),
    ("f_zero_kept", (5.0, 5.0, 5.0, math.degrees(math.acos(-0.2)), math.degrees(math.acos(-0.3)), 120.0)),
    ("f_zero_moved", (5.0, 5.0, 5.0, 120.0, math.degrees(math.acos(-0.2)), math.degrees(math.acos(-0.3)))),
    # Angles near 60, 90 and 120: within the tolerance, and beyond it.
    ("near_90_within", (5.0, 6.0, 7.0, 90.00001, 89.99999, 90.00002)),
    ("near_90_beyond", (5.0, 6.0, 7.0, 90.05, 89.95, 90.1)),
    ("near_60_within", (5.0, 5.0, 7.0, 90.0, 90.0, 60.00001)),
    ("near_60_beyond", (5.0, 5.0, 7.0, 90.0, 90.0, 59.9)),
    ("near_120_within_below", (5.0, 5.0, 7.0, 90.0, 90.0, 119.99999)),
    ("near_120_within_above", (5.0, 5.0, 7.0, 90.0, 90.0, 120.00001)),
    ("near_120_beyond", (5.0, 5.0, 7.0, 90.0, 90.0, 120.1)),
    ("near_120_beyond_acute_c", (5.0, 5.0, 7.0, 89.0, 88.0, 120.1)),
    # Scales.
    ("scale_1e-2", (0.0123, 0.0145, 0.0167, 95.0, 100.0, 105.0)),
    ("scale_1e-1", (0.31, 0.47, 0.29, 70.0, 100.0, 65.0)),
    ("scale_1e2", (123.0, 98.0, 310.0, 96.0, 91.0, 118.0)),
    ("scale_1e3", (1234.0, 1456.0, 1678.0, 100.0, 110.0, 70.0)),
    # |zeta| above A by 0.00124 A^2: within a tolerance of 1e-5 V^(2/3), so that A7 was skipped.
    ("zeta_beyond_a", (7.59859, 24.53146, 19.71288, 79.763, 78.888, 73.7779)),
]


def random_cells(count, seed):
    """Random cells: edges 2 to 40 A, angles 50 to 130 degrees, that are cells."""
    generator = random.Random(seed)
    cells = []
    while len(cells) < count:
        params = tuple(generator.uniform(2.0, 40.0) for _ in range(3)) + tuple(
            generator.uniform(50.0, 130.0) for _ in range(3))
        try:
            if uctbx.unit_cell(params).volume() > 0.05 * params[0] * params[1] * params[2]:
                cells.append(("random_%03d" % len(cells), params))
        except (RuntimeError, ValueError):
            pass  # no cell
    return cells


def random_skewed_bases(count, seed):
    """Random cells times random integer matrices of determinant 1, entries -3 to 3."""
    generator = random.Random(seed)
    bases = []
    for name, params in random_cells(count, seed):
        while True:
            m = np.array([generator.randint(-3, 3) for _ in range(9)]).reshape(3, 3)
            if round(np.linalg.det(m)) == 1:
                break
        bases.append((name.replace("random", "random_skewed"), m @ cartesian_basis(params)))
    return bases


def parameters_of_basis(rows):
    """The six parameters of basis rows."""
    g = np.array(rows) @ np.array(rows).T
    return uctbx.unit_cell(metrical_matrix=(g[0][0], g[1][1], g[2][2], g[0][1], g[0][2], g[1][2])).parameters()


def random_unimodular(generator, entries):
    """A random integer matrix of determinant 1, entries -entries to entries."""
    while True:
        m = np.array([generator.randint(-entries, entries) for _ in range(9)]).reshape(3, 3)
        if round(np.linalg.det(m)) == 1:
            return m


def random_skewed_parameters(count, seed):
    """The parameters of random cells times random integer matrices of determinant 1."""
    generator = random.Random(seed)
    return [(name.replace("random", "random_skewed_params"),
             parameters_of_basis(random_unimodular(generator, 2) @ cartesian_basis(params)))
            for name, params in random_cells(count, seed)]


PARAMS += random_cells(300, 2026) + random_skewed_parameters(100, 6052)

# Primitive bases of the centred lattices, rows in the conventional basis.
F_CENTRED = [[0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]]
I_CENTRED = [[-0.5, 0.5, 0.5], [0.5, -0.5, 0.5], [0.5, 0.5, -0.5]]
C_CENTRED = [[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]
R_CENTRED = [[2 / 3, 1 / 3, 1 / 3], [-1 / 3, 1 / 3, 1 / 3], [-1 / 3, -2 / 3, 1 / 3]]
PRIMITIVE = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]

# The centred lattices: name, conventional cell, centring.
CENTRED = [
    ("cF", (4.0495, 4.0495, 4.0495, 90.0, 90.0, 90.0), F_CENTRED),
    ("cI", (2.8665, 2.8665, 2.8665, 90.0, 90.0, 90.0), I_CENTRED),
    ("tI", (3.7842, 3.7842, 9.5146, 90.0, 90.0, 90.0), I_CENTRED),
    ("oF", (5.2, 7.9, 11.3, 90.0, 90.0, 90.0), F_CENTRED),
    ("oI", (4.4, 6.7, 9.1, 90.0, 90.0, 90.0), I_CENTRED),
    ("oC", (5.4, 9.3, 7.1, 90.0, 90.0, 90.0), C_CENTRED),
    ("mC", (7.1, 5.6, 8.9, 90.0, 104.3, 90.0), C_CENTRED),
    ("hR", (4.9913, 4.9913, 17.0615, 90.0, 90.0, 120.0), R_CENTRED),
    ("hP", (3.2094, 3.2094, 5.2108, 90.0, 90.0, 120.0), PRIMITIVE),
]


# A mild skew, c -> a + b + c and b -> a + b: the parameters of a basis much
# more skewed, rounded to 32-bit reals, no longer hold the special metric.
SHEAR_MILD = product([[1, 0, 0], [1, 1, 0], [1, 1, 1]])


def centred_lattices(seed):
    """Each centred lattice as its primitive basis and skewed, as vectors
    (by a fixed matrix and by two random ones) and as parameters (mildly);
    with the exact primitive basis of each, whose reduced cell the row must
    keep."""
    generator = random.Random(seed)
    vectors, params = [], []
    for name, conventional, centring in CENTRED:
        primitive = np.array(centring) @ cartesian_basis(conventional)
        skews = [("primitive", np.identity(3)), ("small_shear", SHEAR_SMALL)] + [
            ("random_%d" % k, random_unimodular(generator, 3)) for k in range(2)]
        for skew_name, m in skews:
            vectors.append(("%s_%s" % (name, skew_name), m @ primitive, primitive))
        for skew_name, m in [("primitive", np.identity(3)), ("mild_shear", SHEAR_MILD)]:
            params.append(("%s_%s_params" % (name, skew_name), parameters_of_basis(m @ primitive), primitive))
    return vectors, params


CENTRED_VECTORS, CENTRED_PARAMS = centred_lattices(7105)


def typed(values):
    """The values as a CELL line gives them, with six decimals."""
    return [float("%.6f" % v) for v in values]


def random_conventional(generator, kind):
    """A random conventional cell of a lattice kind: edges 3 to 12 A (c of hR
    and hP 4 to 30 A), distinct where the kind lets them differ."""
    edge = lambda: generator.uniform(3.0, 12.0)
    a, b, c = sorted(edge() for _ in range(3))
    if kind in ("cF", "cI"):
        return (a, a, a, 90.0, 90.0, 90.0)
    if kind == "tI":
        return (a, a, c, 90.0, 90.0, 90.0)
    if kind in ("oF", "oI", "oC"):
        return (a, b, c, 90.0, 90.0, 90.0)
    if kind == "mC":
        return (b, a, c, 90.0, generator.uniform(92.0, 125.0), 90.0)
    return (a, a, generator.uniform(4.0, 30.0), 90.0, 90.0, 120.0)  # hR, hP


TYPED_KINDS = [("cF", F_CENTRED), ("cI", I_CENTRED), ("tI", I_CENTRED), ("oF", F_CENTRED), ("oI", I_CENTRED),
               ("oC", C_CENTRED), ("mC", C_CENTRED), ("hR", R_CENTRED), ("hP", PRIMITIVE)]


def typed_skewed_lattices(count, seed):
    """Centred lattices (and hP) on skewed bases given as the six parameters
    of a CELL line, with six decimals: count random conventional cells of each
    kind, each primitive basis times a random integer matrix of determinant 1
    (entries -3 to 3); with the exact primitive basis, whose reduced cell the
    row must keep."""
    generator = random.Random(seed)
    cases = []
    for kind, centring in TYPED_KINDS:
        for k in range(count):
            primitive = np.array(centring) @ cartesian_basis(random_conventional(generator, kind))
            skewed = random_unimodular(generator, 3) @ primitive
            cases.append(("typed_%s_%04d" % (kind, k), typed(parameters_of_basis(skewed)), primitive))
    return cases


# Skewed cells of centred lattices once reduced wrongly from their CELL lines
# as typed (an oI, a cF and an hR lattice), whose rounding to 32-bit reals
# loses the special metric of the lattice, and the skewed cell once reduced
# wrongly of PARAMS, as a cell line gives it.
TYPED = [
    ("typed_reported_skewed", (22.486, 37.517, 9.2, 11.220, 92.547, 81.610), None),
    ("typed_reported_oI", (13.601471, 11.661904, 17.930421, 101.866992, 47.264712, 149.025921),
     np.array(I_CENTRED) @ cartesian_basis((5.0, 6.0, 7.0, 90.0, 90.0, 90.0))),
    ("typed_reported_cF", (14.870667, 9.405036, 10.158600, 157.792346, 92.796858, 65.062017),
     np.array(F_CENTRED) @ cartesian_basis((5.43, 5.43, 5.43, 90.0, 90.0, 90.0))),
    ("typed_reported_hR", (26.718179, 19.000789, 34.351274, 33.863014, 140.740272, 174.563990),
     np.array(R_CENTRED) @ cartesian_basis((4.9, 4.9, 17.0, 90.0, 90.0, 120.0))),
] + typed_skewed_lattices(300, 1807)



def typed_twice_skewed_lattices(count, seed):
    """Centred lattices (and hP) on bases skewed twice, given as the six
    parameters of a CELL line with six decimals: count random conventional
    cells of each kind, each primitive basis times two random integer
    matrices of determinant 1 (entries -3 to 3), leaving out the cells
    flatter than a cell line takes (V / abc below 10^-2.5). The change to the
    reduced basis grows the rounding of the six decimals well beyond the
    tolerance, so that the lattice typed may lie beyond it from the special
    metric of the lattice meant."""
    generator = random.Random(seed)
    cases = []
    for kind, centring in TYPED_KINDS:
        k = 0
        while k < count:
            primitive = np.array(centring) @ cartesian_basis(random_conventional(generator, kind))
            skewed = random_unimodular(generator, 3) @ random_unimodular(generator, 3) @ primitive
            params = typed(parameters_of_basis(skewed))
            if (uctbx.unit_cell(params).volume() / (params[0] * params[1] * params[2])) ** 2 < 1e-5:
                continue
            cases.append(("typed_twice_%s_%02d" % (kind, k), params))
            k += 1
    return cases


# A cF lattice on a basis skewed twice, typed with six decimals, once reduced
# to 10.08789 10.08763 10.08827 60.003 59.997 60.0015 (a > b): a cell of the
# wider tolerance of the rounding that breaks the conditions at 1e-5 V^(2/3).
# Its Niggli cell is 10.08763 10.08770 10.08789 60.003 60.0015 89.9997.
TYPED_TWICE = [
    ("typed_reported_twice_cF", (39.069187, 50.438103, 52.416815, 80.025778, 29.5899, 109.612589)),
] + typed_twice_skewed_lattices(20, 1331)

# Cells once reduced wrongly: a skewed cell of the lattice whose reduced cell
# is 5.10 7.30 9.20 90 101.3 90, and the cubic F lattice on a basis at 90, 60
# and 60 degrees, whose reduced cell is at 60, 60 and 60 degrees.
PARAMS += [
    ("reported_skewed_params", (22.486, 37.517, 9.2, 11.220, 92.547, 81.610)),
    ("f_cubic_90_60_60", (2.8284271, 2.8284271, 2.8284271, 90.0, 60.0, 60.0)),
]

VECTORS = [
    # A basis once reduced wrongly: its reduced cell is a = b = 4.4409, c = 10.8239,
    # alpha = beta = 78.16, gamma = 60.00.
    ("reported_skewed", np.array([[-2.2204639, 1.2819854, 10.5158084],
                               [-4.4409278, 0.0, 0.0],
                               [179.8575774, 103.8408207, 883.3279052]])),
    ("triclinic_small_shear", SHEAR_SMALL @ cartesian_basis(TRICLINIC)),
    ("triclinic_left_handed", SHEAR_LEFT @ cartesian_basis(TRICLINIC)),
    ("triclinic_fibonacci", SHEAR_FIBONACCI @ cartesian_basis(TRICLINIC)),
    ("triclinic_large", SHEAR_LARGE @ cartesian_basis(TRICLINIC)),
    ("hexagonal_small_shear", SHEAR_SMALL @ cartesian_basis(HEXAGONAL)),
    ("f_cubic_small_shear", SHEAR_SMALL @ cartesian_basis(F_CUBIC_PRIMITIVE)),
    ("triclinic_extreme", SHEAR_EXTREME @ cartesian_basis(TRICLINIC)),
    ("scale_1e-2_small_shear", SHEAR_SMALL @ cartesian_basis((0.0123, 0.0145, 0.0167, 95.0, 100.0, 105.0))),
    ("scale_1e3_small_shear", SHEAR_SMALL @ cartesian_basis((1234.0, 1456.0, 1678.0, 100.0, 110.0, 70.0))),
] + random_skewed_bases(100, 4052)


def shortened(rows):
    """An equally good basis of the same lattice with short vectors: each
    vector loses the integer multiple of another that shortens it most, until
    none does. Exact: the components are the rationals of the given reals."""
    rows = [[Fraction(x) for x in r] for r in rows]
    dot = lambda u, v: sum(x * y for x, y in zip(u, v))
    changed = True
    while changed:
        changed = False
        for i in range(3):
            for j in range(3):
                if i == j:
                    continue
                k = round(dot(rows[i], rows[j]) / dot(rows[j], rows[j]))
                if k != 0:
                    rows[i] = [x - k * y for x, y in zip(rows[i], rows[j])]
                    changed = True
    return rows


def metric_cell(rows):
    """The cell of the metric of basis rows (rationals), built by cctbx."""
    g = [[float(sum(x * y for x, y in zip(u, v))) for v in rows] for u in rows]
    return uctbx.unit_cell(metrical_matrix=(g[0][0], g[1][1], g[2][2], g[0][1], g[0][2], g[1][2]))


def reduced_parameters(cell, relative=RELATIVE_TOLERANCE):
    """The Niggli cell of cctbx's Krivy-Gruber reduction with the tolerance
    relative * V^(2/3); None where its iterations do not end."""
    eps_relative = relative * cell.volume() ** (1.0 / 3.0)
    try:
        reduced = cell.niggli_reduction(relative_epsilon=eps_relative, iteration_limit=100000).as_unit_cell()
    except RuntimeError:
        return None
    assert reduced.is_niggli_cell(relative_epsilon=eps_relative)
    # cctbx carries the metric, in which it writes a value within its
    # tolerance of zero as zero: the volume keeps to about that tolerance
    assert abs(reduced.volume() - cell.volume()) < max(1e-6, 3 * relative) * cell.volume()
    return reduced.parameters()


def spglib_basis(rows, volume, relative=RELATIVE_TOLERANCE):
    """The Niggli basis of spglib's reduction of basis rows with the
    tolerance relative * V^(2/3); None where it fails."""
    return spglib.niggli_reduce(np.array(rows, dtype=float), eps=relative * volume ** (2.0 / 3.0))


def spglib_parameters(rows, volume, relative=RELATIVE_TOLERANCE):
    """The Niggli cell of spglib's reduction of basis rows."""
    reduced = spglib_basis(rows, volume, relative)
    return None if reduced is None else parameters_of_basis(reduced)


def metric_values(params):
    """A, B, C, 2bc cos alpha, 2ac cos beta, 2ab cos gamma."""
    a, b, c = params[:3]
    cosines = [math.cos(math.radians(x)) for x in params[3:]]
    return [a * a, b * b, c * c, 2 * b * c * cosines[0], 2 * a * c * cosines[1], 2 * a * b * cosines[2]]


def agree(p, q, relative=RELATIVE_TOLERANCE):
    """Reduced metrics within 2 eps of each other, element by element."""
    if p is None or q is None:
        return False
    eps = relative * uctbx.unit_cell(q).volume() ** (2.0 / 3.0)
    return all(abs(x - y) <= 2 * eps for x, y in zip(metric_values(p), metric_values(q)))


def drawn_at_random(name):
    """A case of the random tables, which the references may leave out."""
    return name.startswith("random") or (name.startswith("typed_") and not name.startswith("typed_reported"))


def reference(name, rows, primitive=None, relative=RELATIVE_TOLERANCE):
    """The reduced cell of the lattice of basis rows, by cctbx with the
    tolerance relative * V^(2/3) and confirmed by spglib (and by the reduced
    cell of the exact primitive basis of a centred lattice); None for a random
    case that they do not agree on."""
    short = shortened(rows)
    cell = metric_cell(short)
    reduced = reduced_parameters(cell, relative)
    confirmed = agree(spglib_parameters([[float(x) for x in r] for r in short], cell.volume(), relative), reduced,
                      relative)
    if primitive is not None:
        confirmed = confirmed and agree(reduced_parameters(metric_cell(primitive.tolist()), relative), reduced,
                                        relative)
    if confirmed:
        return reduced
    if not drawn_at_random(name):
        raise AssertionError("the references differ on " + name)
    return None


# The rounding of parameters typed with six decimals, angstrom and degrees.
TYPED_ROUNDING = 0.5e-6


def typed_tolerance(params):
    """The tolerance, relative to V^(2/3), of the library's reduction of
    parameters typed with six decimals: 1e-5, or more where the rounding of
    the six values, carried into the metric of the reduced basis, could move
    one of A, B, C, xi, eta, zeta further (twice that move, since a condition
    compares two of them). Each value's move of the metric is taken to first
    order and the six are added; the reduced basis is spglib's (of the basis
    shortened first, with a smaller tolerance where its steps go round in a
    cycle), in components of the given one."""
    rows = cartesian_basis(params)
    volume = uctbx.unit_cell(params).volume()
    short = [[float(x) for x in r] for r in shortened(rows.tolist())]
    reduced = next(b for b in (spglib_basis(short, volume, r) for r in (1e-5, 1e-6, 1e-7)) if b is not None)
    m = np.rint(reduced @ np.linalg.inv(rows))
    a = params[:3]
    angles = [math.radians(x) for x in params[3:]]
    moves = []
    for i in range(3):
        j, k = (i + 1) % 3, (i + 2) % 3
        edge, angle = np.zeros((3, 3)), np.zeros((3, 3))
        edge[i][i] = 2 * a[i] * TYPED_ROUNDING
        edge[i][j] = edge[j][i] = a[j] * math.cos(angles[k]) * TYPED_ROUNDING
        edge[i][k] = edge[k][i] = a[k] * math.cos(angles[j]) * TYPED_ROUNDING
        angle[j][k] = angle[k][j] = a[j] * a[k] * math.sin(angles[i]) * math.radians(TYPED_ROUNDING)
        moves += [edge, angle]
    total = sum(np.abs(m @ move @ m.T) for move in moves)
    largest = max(total[k][l] * (1 if k == l else 2) for k in range(3) for l in range(3))
    return max(RELATIVE_TOLERANCE, 2 * largest / volume ** (2.0 / 3.0))


def is_niggli(cell, relative=RELATIVE_TOLERANCE):
    """Whether cctbx finds a cell a Niggli cell with the tolerance relative * V^(2/3)."""
    return cell.is_niggli_cell(relative_epsilon=relative * cell.volume() ** (1.0 / 3.0))


def reduced_basis_cell(cell, relative):
    """The cell of the basis that cctbx's reduction with the tolerance
    relative * V^(2/3) takes: the metric of the given cell in its change of
    basis, where the cell it gives is that of the metric it carries, which
    writes a value taken for zero as zero. None where it does not end."""
    try:
        reduction = cell.niggli_reduction(relative_epsilon=relative * cell.volume() ** (1.0 / 3.0),
                                          iteration_limit=100000)
    except RuntimeError:
        return None
    r = np.array(reduction.r_inv().elems, dtype=float).reshape(3, 3)
    m = np.array(cell.metrical_matrix())
    g = r.T @ np.array([[m[0], m[3], m[4]], [m[3], m[1], m[5]], [m[4], m[5], m[2]]]) @ r
    return uctbx.unit_cell(metrical_matrix=(g[0][0], g[1][1], g[2][2], g[0][1], g[0][2], g[1][2]))


# The tolerances, relative to V^(2/3), at which the library's reduction goes
# on where a reduced cell breaks the conditions.
LADDER = [1.0e-5, 1.0e-6, 1.0e-7, 1.0e-8, 1.0e-9]


def typed_reference(name, given, primitive=None):
    """The reduced cell of parameters typed with six decimals, as the
    library's reduction in double precision gives it, and the tolerance it
    was reduced with: the reduced cell of the tolerance that covers their
    rounding, where its basis meets the conditions at 1e-5 V^(2/3);
    otherwise the first basis of cctbx's reduction with the tolerances of
    the ladder that meets the conditions at its own, which the special
    metric of the lattice meant (the reduced cell of its exact primitive
    basis) need not show."""
    relative = typed_tolerance(given)
    reduced = reference(name, cartesian_basis(given).tolist(), primitive, relative)
    if reduced is None or relative == RELATIVE_TOLERANCE:
        return reduced, relative
    cell = metric_cell(shortened(cartesian_basis(given).tolist()))
    if is_niggli(reduced_basis_cell(cell, relative)):
        return reduced, relative
    for relative in LADDER:
        basis_cell = reduced_basis_cell(cell, relative)
        if basis_cell is not None and is_niggli(basis_cell, relative):
            nearby = nearby_niggli_cell(basis_cell) if relative < RELATIVE_TOLERANCE else None
            return (basis_cell.parameters(), relative) if nearby is None else (nearby.parameters(), RELATIVE_TOLERANCE)
    raise AssertionError("no reduced basis of " + name + " meets the conditions")


def nearby_niggli_cell(cell):
    """The cell of the basis whose rows combine those of a reduced cell with
    coefficients -1, 0 and 1 (determinant 1) that is a Niggli cell with the
    tolerance 1e-5 V^(2/3), the one of the least change of the metric; None
    when none is. The library looks for such a basis where its reduction ends
    with a smaller tolerance only."""
    m = np.array(cell.metrical_matrix())
    g = np.array([[m[0], m[3], m[4]], [m[3], m[1], m[5]], [m[4], m[5], m[2]]])
    found = []
    for e in itertools.product((-1, 0, 1), repeat=9):
        r = np.array(e).reshape(3, 3)
        if round(np.linalg.det(r)) != 1:
            continue
        h = r @ g @ r.T
        if not (h[0][0] <= h[1][1] + 1e-3 * h[1][1] and h[1][1] <= h[2][2] + 1e-3 * h[2][2]):
            continue
        candidate = uctbx.unit_cell(metrical_matrix=(h[0][0], h[1][1], h[2][2], h[0][1], h[0][2], h[1][2]))
        if is_niggli(candidate):
            found.append((np.abs(h - g).sum(), candidate))
    return min(found, key=lambda f: f[0])[1] if found else None


def numbers(values, digits):
    return " ".join("%.*g" % (digits, v) for v in values)


def main():
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                             capture_output=True, text=True, check=True).stdout
    spglib_version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-spglib"],
                                    capture_output=True, text=True, check=True).stdout
    lines = [
        "# Generated by scripts/gen_niggli_cases.py from the Krivy-Gruber reduction of",
        "# Debian's python3-cctbx %s, confirmed by python3-spglib %s; do not edit." % (version, spglib_version),
        "# name|params|a b c alpha beta gamma|reduced a b c alpha beta gamma",
        "# name|vectors|ax ay az bx by bz cx cy cz|reduced a b c alpha beta gamma",
        "# name|typed|a b c alpha beta gamma, as typed|reduced a b c alpha beta gamma|eps / V^(2/3)",
    ]
    left_out = 0
    for name, params, *primitive in PARAMS + CENTRED_PARAMS:
        given = f32(params)
        reduced = reference(name, cartesian_basis(given).tolist(), *primitive)
        if reduced is None:
            left_out += 1
            continue
        lines.append("%s|params|%s|%s" % (name, numbers(given, 9), numbers(reduced, 12)))
    for name, given, *primitive in TYPED + TYPED_TWICE:
        reduced, relative = typed_reference(name, given, *primitive)
        if reduced is None:
            left_out += 1
            continue
        lines.append("%s|typed|%s|%s|%.3g" % (name, numbers(given, 9), numbers(reduced, 12), relative))
    for name, basis, *primitive in VECTORS + CENTRED_VECTORS:
        rows = np.array(f32(basis.reshape(9))).reshape(3, 3)
        reduced = reference(name, rows.tolist(), *primitive)
        if reduced is None:
            left_out += 1
            continue
        lines.append("%s|vectors|%s|%s" % (name, numbers(rows.reshape(9), 9), numbers(reduced, 12)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote %d cases to %s; %d random cases left out" % (len(lines) - 5, OUT, left_out))


if __name__ == "__main__":
    main()
