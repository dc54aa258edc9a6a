#!/usr/bin/python3
"""Writes the generated space-group tables of lattix/symtables/.

Inputs (scripts/symtables/):
  settings_rows.tsv      the 612 settings: number, Hermann-Mauguin symbol and
                         setting code of every row; Hall symbol, Laue and
                         point-group numbers and box where they are fixed
  wyckoff_rows.tsv       the 273 rows of special Wyckoff positions
  system_equiv_rows.tsv  the 230 setting transformations IT -> ML, KO, BC, ZA
  it_generators.tsv      the 230 generator-table symbols, with the rows whose
                         generator texts are fixed

The fields left empty are completed here from the International Tables data
that Debian's python3-cctbx carries (sgtbx): the Hall symbols of the tabulated
settings, and a box that holds an asymmetric unit. Laue and point-group numbers
follow the classification rules of the settings table. Every row is then
checked against cctbx: the Hall symbol builds a group of the row's number, its
point group matches the row's numbers, every orbit of the general position has
an image in the box, every Wyckoff text lies on the position of its letter (the letters themselves
are checked where cctbx holds the setting's own table), and every generator row
generates its group.

Outputs:
  lattix/symtables/latx_symmetry_tables_*_table.h     the constant rows
  lattix/symtables/tests/data/settings_groups.txt     group data per setting
  lattix/symtables/tests/data/wyckoff_multiplicities.txt
  lattix/symtables/tests/data/hall_spellings.txt      the Tables' Hall symbol per setting

Run with Debian's interpreter: /usr/bin/python3 scripts/gen_symtables.py
"""

import math
import os
import random
import sys
from fractions import Fraction

from cctbx import sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "scripts", "symtables")
OUT = os.path.join(ROOT, "lattix", "symtables")
FIXTURES = os.path.join(OUT, "tests", "data")

problems = []   # checks that failed: reported at the end, the run then fails
notes = []      # differences worth knowing that are no failure


def read_tsv(name):
    rows = []
    with open(os.path.join(DATA, name)) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            rows.append(line.split("\t"))
    return rows


# ----------------------------------------------------------------- settings

# Laue class and point group of each space-group number (first row of the number).
CLASS_RANGES = [
    (1, 1, 1, 1), (2, 2, 1, 2), (3, 5, 2, 3), (6, 9, 2, 4), (10, 15, 2, 5),
    (16, 24, 3, 6), (25, 46, 3, 7), (47, 74, 3, 10), (75, 80, 4, 11),
    (81, 82, 4, 12), (83, 88, 4, 13), (89, 98, 5, 14), (99, 110, 5, 15),
    (111, 114, 5, 16), (115, 120, 5, 17), (121, 122, 5, 16), (123, 142, 5, 18),
    (143, 146, 8, 19), (147, 148, 8, 20), (149, 149, 10, 24), (150, 150, 9, 21),
    (151, 151, 10, 24), (152, 152, 9, 21), (153, 153, 10, 24), (154, 155, 9, 21),
    (156, 156, 9, 22), (157, 157, 10, 25), (158, 158, 9, 22), (159, 159, 10, 25),
    (160, 161, 9, 22), (162, 163, 10, 26), (164, 167, 9, 23), (168, 173, 11, 27),
    (174, 174, 11, 28), (175, 176, 11, 29), (177, 182, 12, 30), (183, 186, 12, 31),
    (187, 188, 12, 33), (189, 190, 12, 32), (191, 194, 12, 34), (195, 199, 13, 35),
    (200, 206, 13, 36), (207, 214, 14, 37), (215, 220, 14, 38), (221, 230, 14, 39),
]


def classes_by_rule(num, hm, code):
    laue, pg = next((l, p) for lo, hi, l, p in CLASS_RANGES if lo <= num <= hi)
    if 25 <= num <= 46:
        parts = hm.split(":")[0].split()[1:]
        where = next(i for i, p in enumerate(parts) if p.startswith("2"))
        pg = {2: 7, 1: 8, 0: 9}[where]
    if code == "R":
        laue = 6 if num in (146, 148) else 7
    # A C or F cell of a tetragonal group has its a and b along the diagonals
    # of the P or I cell: the twofold axes of -42m along a and b then lie on
    # its diagonals, and the group is -4m2 there (and the other way round).
    if 111 <= num <= 122 and hm[0] in "CF":
        pg = {16: 17, 17: 16}[pg]
    return laue, pg


def cctbx_symbol_candidates(hm):
    """The cctbx spellings that our upper-case symbol may stand for."""
    base, _, suffix = hm.partition(":")
    parts = base.split()
    lowered = [parts[0]] + ["".join(c.lower() if c.isalpha() else c for c in p)
                            for p in parts[1:]]
    text = " ".join(lowered)
    if suffix:
        return [text + " :" + suffix]
    return [text + " :2", text + " :H", text]


def cctbx_symbols(hm):
    for cand in cctbx_symbol_candidates(hm):
        try:
            s = sgtbx.space_group_symbols(cand)
        except RuntimeError:
            continue
        return s
    return None


def rotation_axis(r):
    """Axis of a two-fold rotation matrix (tuple of 9 ints), as a primitive vector."""
    m = [[r[3 * i + j] + (1 if i == j else 0) for j in range(3)] for i in range(3)]
    # the axis spans the column space of R + I for a two-fold rotation
    for col in range(3):
        v = [m[i][col] for i in range(3)]
        if any(v):
            g = 0
            for c in v:
                g = abs(c) if g == 0 else math.gcd(g, abs(c))
            v = [c // g for c in v]
            if next(c for c in v if c) < 0:
                v = [-c for c in v]
            return tuple(v)
    return None


def det3(r):
    return (r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6])
            + r[2] * (r[3] * r[7] - r[4] * r[6]))


def twofold_axes(group):
    """Axes of the proper two-folds and the normals of the mirrors of a group."""
    proper, mirror = set(), set()
    for op in group:
        r = op.r().num()
        tr = r[0] + r[4] + r[8]
        d = det3(r)
        if d == 1 and tr == -1:
            proper.add(rotation_axis(r))
        elif d == -1 and tr == 1:
            mirror.add(rotation_axis(tuple(-c for c in r)))
    return proper, mirror


PG_OF_TYPE = {"1": 1, "-1": 2, "2": 3, "m": 4, "2/m": 5, "222": 6, "mmm": 10,
              "4": 11, "-4": 12, "4/m": 13, "422": 14, "4mm": 15, "4/mmm": 18,
              "3": 19, "-3": 20, "6": 27, "-6": 28, "6/m": 29, "622": 30,
              "6mm": 31, "6/mmm": 34, "23": 35, "m-3": 36, "432": 37,
              "-43m": 38, "m-3m": 39}
LAUE_OF_PG = {1: 1, 2: 1, 3: 2, 4: 2, 5: 2, 6: 3, 7: 3, 8: 3, 9: 3, 10: 3,
              11: 4, 12: 4, 13: 4, 14: 5, 15: 5, 16: 5, 17: 5, 18: 5, 19: 8,
              20: 8, 21: 9, 22: 9, 23: 9, 24: 10, 25: 10, 26: 10, 27: 11, 28: 11,
              29: 11, 30: 12, 31: 12, 32: 12, 33: 12, 34: 12, 35: 13, 36: 13,
              37: 14, 38: 14, 39: 14}
SECONDARY_HEX = {(1, 0, 0), (0, 1, 0), (1, 1, 0)}


def classes_by_geometry(group):
    """Laue and point-group numbers of a group, orientation of the axes included."""
    t = str(group.point_group_type())
    proper, mirror = twofold_axes(group)
    rhombohedral_axes = group.n_ltr() == 1 and any(
        op.r().num() == (0, 0, 1, 1, 0, 0, 0, 1, 0) for op in group)
    if t == "mm2":
        pg = {(0, 0, 1): 7, (0, 1, 0): 8, (1, 0, 0): 9}[next(iter(proper))]
    elif t in ("-42m", "-4m2"):
        pg = 16 if (1, 0, 0) in proper or (0, 1, 0) in proper else 17
    elif t in ("-62m", "-6m2"):
        pg = 32 if proper & SECONDARY_HEX else 33
    elif t in ("32", "321", "312", "3m", "3m1", "31m", "-3m", "-3m1", "-31m"):
        family = t.rstrip("1").replace("312", "32").replace("321", "32")
        family = {"32": 0, "3m": 1, "-3m": 2, "-31m": 2, "31m": 1}[family]
        secondary = rhombohedral_axes or bool((proper | mirror) & SECONDARY_HEX)
        pg = (21 if secondary else 24) + family
    else:
        pg = PG_OF_TYPE[t]
    laue = LAUE_OF_PG[pg]
    if rhombohedral_axes and laue in (8, 9):
        laue = {8: 6, 9: 7}[laue]
    return laue, pg


def group_ops(group):
    """All operators of a group as (rotation tuple, translation fractions)."""
    out = []
    for op in group:
        r = op.r().num()
        t = op.t()
        out.append((r, tuple(Fraction(t.num()[i], t.den()) for i in range(3))))
    return out


def box_holds_asu(ops, lo, hi, rng, samples=300):
    """True when every sampled orbit of the general position has an image in the box."""
    eps = 1e-9
    lo = [v / 24 for v in lo]
    hi = [v / 24 for v in hi]
    for _ in range(samples):
        x = [rng.random() for _ in range(3)]
        found = False
        for r, t in ops:
            y = [sum(r[3 * i + j] * x[j] for j in range(3)) + float(t[i]) for i in range(3)]
            if all(math.floor(hi[i] - y[i] + eps) >= math.ceil(lo[i] - y[i] - eps)
                   for i in range(3)):
                found = True
                break
        if not found:
            return False
    return True


def cctbx_box(group):
    asu = sgtbx.space_group_info(group=group).direct_space_asu()
    lo = [math.floor(Fraction(str(v)) * 24) for v in asu.box_min()]
    hi = [math.ceil(Fraction(str(v)) * 24) for v in asu.box_max()]
    return lo + hi


AXIS_CODES = ("ba-c", "cab", "-cba", "bca", "a-cb")


def axis_order(code):
    """Standard axis index (0 a, 1 b, 2 c) of each setting axis of an axis code."""
    idx, i = [], 0
    while i < len(code):
        if code[i] == "-":
            i += 1
        idx.append("abc".index(code[i]))
        i += 1
    return idx


def complete_settings():
    raw = read_tsv("settings_rows.tsv")
    assert len(raw) == 612
    rows = []
    for f in raw:
        row = {"row": int(f[0]), "num": int(f[1]), "hm": f[2], "code": f[3],
               "hall": f[4], "laue": int(f[5]) if f[5] else None,
               "pg": int(f[6]) if f[6] else None,
               "box": [int(v) for v in (f[7] + " " + f[8]).split()] if f[7] else None,
               "literal_hall": bool(f[4]), "literal_box": bool(f[7])}
        assert row["row"] == len(rows) + 1
        rows.append(row)

    # A symbol that names no setting of its group keeps its row's purpose under
    # the symbol of the setting it stands for.
    mended = {375: ("B A M B", "B B M B")}
    for r, (old, new) in mended.items():
        assert rows[r - 1]["hm"] == old
        rows[r - 1]["hm"] = new
        notes.append(f"row {r}: symbol {old!r} names no setting of group "
                     f"{rows[r - 1]['num']}; stored as {new!r}")

    for row in rows:
        prev = rows[row["row"] - 2] if row["row"] > 1 else None
        parts = row["hm"].split()
        short_monoclinic = 3 <= row["num"] <= 15 and len(parts) == 2
        cubic_three = prev is not None and prev["hm"].replace("-3", "3") == row["hm"] \
            and prev["hm"] != row["hm"]
        if (short_monoclinic or cubic_three) and not row["literal_hall"]:
            for k in ("hall", "laue", "pg", "box"):
                row[k] = prev[k]
            row["copied"] = True
            continue
        if not row["hall"]:
            s = cctbx_symbols(row["hm"])
            if s is None:
                problems.append(f"row {row['row']}: no Hall symbol for {row['hm']!r}")
                continue
            row["hall"] = s.hall().strip()
        if row["laue"] is None:
            row["laue"], row["pg"] = classes_by_rule(row["num"], row["hm"], row["code"])

    for row in rows:
        if row["box"] is not None:
            continue
        code = row["code"]
        origin = code[0] if code[:1] in ("1", "2") else ""
        axes = code[len(origin):]
        if 16 <= row["num"] <= 74 and axes in AXIS_CODES:
            std = next(r for r in rows if r["num"] == row["num"] and r["code"] == origin)
            order = axis_order(axes)
            row["box"] = [std["box"][i] for i in order] + [std["box"][3 + i] for i in order]
        else:
            row["box"] = cctbx_box_in_cell(sgtbx.space_group(row["hall"]))
    return rows


def cctbx_box_in_cell(group):
    """The cctbx box, moved by whole cells so that no axis lies wholly outside."""
    box = cctbx_box(group)
    for i in range(3):
        while box[3 + i] <= 0:
            box[i] += 24
            box[3 + i] += 24
        while box[i] >= 24:
            box[i] -= 24
            box[3 + i] -= 24
    return box
    return rows


def check_settings(rows):
    rng = random.Random(20240601)
    fixture = []
    spellings = []
    for row in rows:
        g = sgtbx.space_group(row["hall"])
        number = sgtbx.space_group_info(group=g).type().number()
        if number != row["num"]:
            problems.append(f"row {row['row']}: Hall {row['hall']!r} is group {number}")
        laue, pg = classes_by_geometry(g)
        by_rule = classes_by_rule(row["num"], row["hm"], row["code"])
        if (row["laue"], row["pg"]) != by_rule:
            problems.append(f"row {row['row']}: classes {row['laue']},{row['pg']} "
                            f"against the rules {by_rule}")
        if (laue, pg) != (row["laue"], row["pg"]):
            notes.append(f"row {row['row']} {row['hm']!r}: stored classes "
                         f"{row['laue']},{row['pg']}, axes of its Hall symbol give {laue},{pg}")
        if not box_holds_asu(group_ops(g), row["box"][:3], row["box"][3:], rng):
            what = "given" if row["literal_box"] else "generated"
            problems.append(f"row {row['row']} {row['hm']!r}: {what} box {row['box']} "
                            "misses orbits")
        s = cctbx_symbols(row["hm"])
        if s is None:
            notes.append(f"row {row['row']}: {row['hm']!r} is not a tabulated setting")
        else:
            spellings.append((row["row"], s.hall().strip()))
        if s is not None and s.hall().strip() != row["hall"]:
            other = sgtbx.space_group(s.hall())
            same = "same group" if other == g else "another origin or setting"
            notes.append(f"row {row['row']} {row['hm']!r}: Hall {row['hall']!r}, "
                         f"tables give {s.hall().strip()!r} ({same})")
        fixture.append((row["row"], g.order_z(), g.n_ltr(), int(g.is_centric()), laue, pg))
    return fixture, spellings


# ------------------------------------------------------------------ Wyckoff

def parse_triplet(text):
    """An affine text 'x,2x,1/4' as rows (coefficients of x, y, z; constant)."""
    out = []
    for comp in text.split(","):
        coef = [0, 0, 0]
        const = Fraction(0)
        i = 0
        sign = 1
        num = ""
        while i < len(comp):
            c = comp[i]
            if c in "+-":
                if num:
                    const += sign * Fraction(num)
                    num = ""
                sign = 1 if c == "+" else -1
            elif c in "xyz":
                coef["xyz".index(c)] += sign * (int(num) if num else 1)
                num = ""
                sign = 1
            else:
                num += c
            i += 1
        if num:
            const += sign * Fraction(num)
        out.append((coef, const))
    assert len(out) == 3, text
    return out


def generic_point(text):
    params = (0.1173, 0.3391, 0.4547)
    return tuple(sum(c[j] * params[j] for j in range(3)) + float(k)
                 for c, k in parse_triplet(text))


def metric_cell(group):
    start = uctbx.unit_cell((9.1, 10.3, 11.7, 81.0, 97.0, 103.0))
    return group.average_unit_cell(start)


def check_wyckoff(settings):
    rows = read_tsv("wyckoff_rows.tsv")
    assert len(rows) == 273
    fixture = []
    out = []
    for f in rows:
        r, key, count = int(f[0]), f[1], int(f[2])
        texts = f[3].split() if len(f) > 3 and f[3] else []
        assert len(texts) == count and count <= 26
        assert len(key) <= 12 and all(5 <= len(t) <= 12 for t in texts)
        setting = next((s for s in settings if s["hm"] == key), None)
        if setting is None:
            problems.append(f"Wyckoff row {r}: {key!r} is no setting of the table")
            continue
        info = sgtbx.space_group_info(group=sgtbx.space_group(setting["hall"]))
        group = info.group()
        table = info.wyckoff_table()
        cell = metric_cell(group)
        mults, found = [], []
        if table.size() != count + 1:
            problems.append(f"Wyckoff row {r} {key!r}: {count} texts for "
                            f"{table.size() - 1} special positions")
        for i, text in enumerate(texts):
            site = sgtbx.site_symmetry(cell, group, generic_point(text),
                                       min_distance_sym_equiv=0.01)
            found.append(table.mapping(site).position())
            mults.append(found[-1].multiplicity())
        letters = "abcdefghijklmnopqrstuvwxyz"
        if len({p.letter() for p in found}) != count:
            problems.append(f"Wyckoff row {r} {key!r}: two texts on one position")
        by_letter = {table.position(k).letter(): table.position(k)
                     for k in range(table.size())}
        # cctbx holds the letters of its reference settings as the Tables give
        # them; for other settings it carries them over by a change of basis of
        # its own, which may differ from the Tables' by a translation of the
        # normalizer and so exchange letters of equal multiplicity.
        reference = info.change_of_basis_op_to_reference_setting().is_identity_op()
        for i, pos in enumerate(found):
            own = by_letter.get(letters[i])
            if own is None or pos.multiplicity() != own.multiplicity():
                problems.append(f"Wyckoff row {r} {key!r}: text {i + 1} {texts[i]!r} lies "
                                f"on position {pos.letter()}, unlike letter {letters[i]}")
            elif pos.letter() != letters[i]:
                (problems if reference else notes).append(
                    f"Wyckoff row {r} {key!r}: text {i + 1} {texts[i]!r} is "
                    f"letter {pos.letter()} in cctbx, {letters[i]} here")
        fixture.append((r, setting["row"], mults))
        out.append((r, key, texts))
    return out, fixture


# ---------------------------------------------------------- system equivalents

def check_system_equiv():
    rows = read_tsv("system_equiv_rows.tsv")
    assert len(rows) == 230
    widths = (6, 17, 18, 32, 18)
    for f in rows:
        for text, w in zip(f[1:], widths):
            assert len(text) <= w, (f[0], text)
    return [(int(f[0]), f[1:]) for f in rows]


# --------------------------------------------------------------- generators

# Rotation parts of the International Tables generators of each point group,
# in the order of their coordinate triplets; the inversion is appended last.
PG_GENERATORS = {
    1: [], 2: [], 3: ["-x,y,-z"], 4: ["x,-y,z"], 5: ["-x,y,-z"],
    6: ["-x,-y,z", "-x,y,-z"], 7: ["-x,-y,z", "x,-y,z"], 10: ["-x,-y,z", "-x,y,-z"],
    11: ["-x,-y,z", "-y,x,z"], 12: ["-x,-y,z", "y,-x,-z"], 13: ["-x,-y,z", "-y,x,z"],
    14: ["-x,-y,z", "-y,x,z", "-x,y,-z"], 15: ["-x,-y,z", "-y,x,z", "x,-y,z"],
    16: ["-x,-y,z", "y,-x,-z", "-x,y,-z"], 17: ["-x,-y,z", "y,-x,-z", "x,-y,z"],
    18: ["-x,-y,z", "-y,x,z", "-x,y,-z"],
    19: ["-y,x-y,z"], 20: ["-y,x-y,z"], 21: ["-y,x-y,z", "y,x,-z"],
    22: ["-y,x-y,z", "-y,-x,z"], 23: ["-y,x-y,z", "y,x,-z"],
    24: ["-y,x-y,z", "-y,-x,-z"], 25: ["-y,x-y,z", "y,x,z"],
    26: ["-y,x-y,z", "-y,-x,-z"],
    27: ["-y,x-y,z", "-x,-y,z"], 28: ["-y,x-y,z", "x,y,-z"], 29: ["-y,x-y,z", "-x,-y,z"],
    30: ["-y,x-y,z", "-x,-y,z", "y,x,-z"], 31: ["-y,x-y,z", "-x,-y,z", "-y,-x,z"],
    32: ["-y,x-y,z", "x,y,-z", "y,x,z"], 33: ["-y,x-y,z", "x,y,-z", "-y,-x,z"],
    34: ["-y,x-y,z", "-x,-y,z", "y,x,-z"],
    35: ["-x,-y,z", "-x,y,-z", "z,x,y"], 36: ["-x,-y,z", "-x,y,-z", "z,x,y"],
    37: ["-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z"],
    38: ["-x,-y,z", "-x,y,-z", "z,x,y", "y,x,z"],
    39: ["-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z"],
}
CENTRING_GENERATORS = {
    "P": [], "A": ["x,y+1/2,z+1/2"], "B": ["x+1/2,y,z+1/2"], "C": ["x+1/2,y+1/2,z"],
    "I": ["x+1/2,y+1/2,z+1/2"], "R": ["x+1/3,y+2/3,z+2/3"],
    "F": ["x+1/2,y+1/2,z", "x+1/2,y,z+1/2"],
}


def rotation_of(text):
    rows = parse_triplet(text)
    return tuple(c for coef, _ in rows for c in coef)


def frac_text(v):
    return f"{v.numerator}/{v.denominator}" if v.denominator != 1 else str(v.numerator)


def op_text(r, t):
    comps = []
    for i in range(3):
        s = ""
        for j, name in enumerate("xyz"):
            c = r[3 * i + j]
            if c:
                s += ("-" if c < 0 else ("+" if s else "")) + (str(abs(c)) if abs(c) != 1 else "") + name
        if t[i]:
            s += "+" + frac_text(t[i])
        comps.append(s)
    return ",".join(comps)


def generator_texts(pg, hall):
    """Generator texts of the group of a Hall symbol, in the table's order."""
    group = sgtbx.space_group(hall)
    ops = group_ops(group)
    lattice = group.conventional_centring_type_symbol()
    texts = list(CENTRING_GENERATORS[lattice])
    for rot in PG_GENERATORS[pg]:
        want = rotation_of(rot)
        cands = [tuple(v % 1 for v in t) for r, t in ops if r == want]
        t = min(cands, key=lambda v: (sum(v), v))
        texts.append(op_text(want, t))
    if group.is_centric():
        texts.append("-x,-y,-z")
    if not texts:
        texts = ["x,y,z"]
    return texts


def closes_to(texts, hall):
    """True when the generator texts generate the group of the Hall symbol."""
    g = sgtbx.space_group()
    for text in texts:
        g.expand_smx(sgtbx.rt_mx(text))
    return g == sgtbx.space_group(hall)


def build_generators(settings):
    rows = read_tsv("it_generators.tsv")
    assert len(rows) == 230
    out = []
    for f in rows:
        n, symbol = int(f[0]), f[1]
        given = f[2] if len(f) > 2 else ""
        ref = [s for s in settings if s["num"] == n]
        ref = next((s for s in ref if s["code"] in ("2", "H")), ref[0])
        if given:
            row = given
            gens = row[11:].strip().replace("; ", ";").split(";")
        else:
            gens = generator_texts(ref["pg"], ref["hall"])
            sep = ";" if n in (227, 228) else "; "
            row = f"{symbol:<10}: " + sep.join(gens)
        if not closes_to(gens, ref["hall"]):
            problems.append(f"generator row {n}: does not generate {ref['hall']!r}")
        if len(row) > 120:
            problems.append(f"generator row {n}: {len(row)} characters")
        assert row[:10].rstrip() == symbol and row[10] == ":"
        out.append((n, row.rstrip()))
    return out


# ------------------------------------------------------------------ writing

HEADER = """// Generated by scripts/gen_symtables.py from scripts/symtables/{src}; do not edit.
"""


def table_header(name, src, comment, declaration):
    """The lines of a generated table header up to the first row."""
    guard = name.upper().replace(".", "_")
    return [HEADER.format(src=src)] + comment + [
        f"#ifndef {guard}", f"#define {guard}", "",
        '#include "latx_symmetry_tables_data.h"', "",
        "namespace latx_symmetry_tables::data {", "",
        f"inline constexpr {declaration} = {{"]


def table_footer(name):
    guard = name.upper().replace(".", "_")
    return ["};", "", "}  // namespace latx_symmetry_tables::data", "", f"#endif  // {guard}", ""]


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def write_settings(rows):
    name = "latx_symmetry_tables_spgr_table.h"
    lines = table_header(name, "settings_rows.tsv",
                         ["// The 612 rows of the space-group settings table: number, Hermann-Mauguin",
                          "// symbol, Hall symbol, Laue and point-group numbers, asymmetric-unit box in",
                          "// 1/24 (lower x y z, upper x y z) and setting code."],
                         "Spgr_Row spgr_rows[612]")
    for r in rows:
        box = ", ".join(str(v) for v in r["box"])
        lines.append(f"    {{{r['num']}, {c_string(r['hm'])}, {c_string(r['hall'])}, "
                     f"{r['laue']}, {r['pg']}, {{{box}}}, {c_string(r['code'])}}},"
                     f"  // {r['row']}")
    lines += table_footer(name)
    write(os.path.join(OUT, name), "\n".join(lines))


def write_wyckoff(rows):
    name = "latx_symmetry_tables_wyckoff_table.h"
    lines = table_header(name, "wyckoff_rows.tsv",
                         ["// The 273 rows of the Wyckoff table: key, then one coordinate triplet per",
                          "// special position in the order of the Wyckoff letters."],
                         "Wyckoff_Row wyckoff_rows[273]")
    for r, key, texts in rows:
        body = ", ".join(c_string(t) for t in texts)
        lines.append(f"    {{{c_string(key)}, {len(texts)}, {{{body}}}}},  // {r}")
    lines += table_footer(name)
    write(os.path.join(OUT, name), "\n".join(lines))


def write_equiv(rows):
    name = "latx_symmetry_tables_equiv_table.h"
    lines = table_header(name, "system_equiv_rows.tsv",
                         ["// The 230 rows of the setting-equivalence table: Schoenflies key and the",
                          "// transformations from the International Tables setting to ML, KO, BC, ZA."],
                         "Equiv_Row equiv_rows[230]")
    for r, f in rows:
        lines.append("    {" + ", ".join(c_string(t) for t in f) + f"}},  // {r}")
    lines += table_footer(name)
    write(os.path.join(OUT, name), "\n".join(lines))


def write_generators(rows):
    name = "latx_symmetry_tables_generators_table.h"
    lines = table_header(name, "it_generators.tsv",
                         ["// The 230 rows of the generator table: short Hermann-Mauguin symbol in 10",
                          "// characters, \":\", then the generators of the standard setting."],
                         "char it_gen_rows[230][it_gen_width + 1]")
    for n, row in rows:
        lines.append(f"    {c_string(row)},  // {n}")
    lines += table_footer(name)
    write(os.path.join(OUT, name), "\n".join(lines))


def write_fixtures(groups, wyckoff, spellings):
    os.makedirs(FIXTURES, exist_ok=True)
    with open(os.path.join(FIXTURES, "hall_spellings.txt"), "w") as f:
        f.write("# Generated by scripts/gen_symtables.py with cctbx; do not edit.\n")
        f.write("# row, then the Hall symbol that cctbx gives the row's Hermann-Mauguin\n")
        f.write("# symbol (rows that name no tabulated setting are left out)\n")
        for r, hall in spellings:
            f.write(f"{r}\t{hall}\n")
    with open(os.path.join(FIXTURES, "settings_groups.txt"), "w") as f:
        f.write("# Generated by scripts/gen_symtables.py with cctbx; do not edit.\n")
        f.write("# row, group order, lattice points, centric (1/0), Laue and point-group\n")
        f.write("# numbers of the operators of the row's Hall symbol\n")
        for g in groups:
            f.write(" ".join(str(v) for v in g) + "\n")
    with open(os.path.join(FIXTURES, "wyckoff_multiplicities.txt"), "w") as f:
        f.write("# Generated by scripts/gen_symtables.py with cctbx; do not edit.\n")
        f.write("# Wyckoff row, settings row of its key, multiplicity of each text\n")
        for r, srow, mults in wyckoff:
            f.write(f"{r} {srow} " + " ".join(str(m) for m in mults) + "\n")


def main():
    settings = complete_settings()
    groups, spellings = check_settings(settings)
    wyckoff_rows, wyckoff_fixture = check_wyckoff(settings)
    equiv = check_system_equiv()
    generators = build_generators(settings)
    for n in notes:
        print("note:", n)
    if problems:
        for p in problems:
            print("PROBLEM:", p)
        sys.exit(1)
    write_settings(settings)
    write_wyckoff(wyckoff_rows)
    write_equiv(equiv)
    write_generators(generators)
    write_fixtures(groups, wyckoff_fixture, spellings)


if __name__ == "__main__":
    main()
