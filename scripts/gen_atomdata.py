#!/usr/bin/python3
"""Writes the generated atomic-data and bond-valence tables of lattix/atomdata/.

Inputs (scripts/atomdata/, origins in scripts/atomdata/SOURCES.md):
  element_compilation.tsv      radii, volumes, oxidation states, ionic radii and
                               neutron cross sections of compilations Debian ships
  magnetic_form_factors.txt    <j0>, <j2>, <j4>, <j6> coefficients of magnetic ions
  xray_keys.txt                the 214 species keys of the X-ray table, in row order
  ionic_species.tsv            the 183 ionic-species keys with radius and softness
  ionic_species_data_2016.txt  the ionic-species data set the records come from
  bvel_oxide.tsv               the 132 cation-oxide energy-landscape records
  bv_param_keys.txt            the 247 cation keys of the bond-valence table
  bvparm2009.cif               the accumulated table of bond-valence parameters
  bv_ext_keys.txt              the 168 cation keys of the extended table
  bv_pair_parameters.txt       the pair parameters of the extended table

and the tables that Debian's python3-cctbx carries (cctbx.eltbx): the X-ray
form-factor coefficients of International Tables Vol. C Table 6.1.1.4
(it1992), the anomalous-dispersion terms of Sasaki (1989) and, where those
stop, of Henke et al. (1993), the neutron scattering lengths and absorption
cross sections of Sears (1992) and the atomic weights and names of tiny_pse.

The rows that the library fixes by value (ROWS_* below) override the sources;
every such row is compared with its source first, and differences are noted.
Each table is then checked (row counts, keys, electron counts, identities of
the rows that copy others); a failed check writes nothing.

Outputs: lattix/atomdata/latx_*_table.cpp, the constant rows.

Run with Debian's interpreter: /usr/bin/python3 scripts/gen_atomdata.py
"""

import os
import re
import struct
from decimal import Decimal
import sys

from cctbx.eltbx import henke, neutron, sasaki, tiny_pse, xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "scripts", "atomdata")
OUT = os.path.join(ROOT, "lattix", "atomdata")

problems = []   # failed checks: reported at the end, nothing is written
notes = []      # differences between sources and fixed rows, rows no source fills


def lines_of(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]


def f32(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def real_text(x):
    """Shortest decimal that reads back as the same 32-bit real, as a C++ literal."""
    x = f32(x)
    if x == 0:
        return "0.0f"
    for p in range(1, 10):
        s = "%.*g" % (p, x)
        if f32(s) == x:
            break
    if "e" not in s and "." not in s:
        s += ".0"
    return s + "f"


def shortest(x):
    """The shortest decimal text that reads back as the same 32-bit real."""
    x = f32(x)
    for p in range(1, 10):
        s = "%.*g" % (p, x)
        if f32(s) == x:
            return s
    return repr(x)


def fm_to_fermi(text):
    """A length in fm (a decimal text) in units of 10^-12 cm, shifted exactly."""
    return float(Decimal(text) / 10)


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def reals(values):
    return "{" + ", ".join(real_text(v) for v in values) + "}"


def ints(values):
    return "{" + ", ".join(str(int(v)) for v in values) + "}"


# =========================================================== periodic table

PERIODIC_KEYS = (
    "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN "
    "GA GE AS SE BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE "
    "PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN "
    "FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR KU HA BS ZE D").split()

# Rows fixed by value: name, Z, weight, covalent, van der Waals, volume,
# oxidation states, ionic radii, Fermi length, incoherent, absorption.
ROWS_PERIODIC = {
    1: ("Hydrogen", 1, 1.00797, 0.32, 1.33, 14.1, (-1, 1, 0, 0, 0), (2.08, 0, 0, 0, 0), -0.3739, 80.26, 0.3326),
    6: ("Carbon", 6, 12.011, 0.77, 1.7, 5.3, (2, -4, 4, 0, 0), (2.6, 0.15, 0, 0, 0), 0.6646, 0.001, 0.0035),
    25: ("Manganese", 25, 54.938, 1.17, 2.45, 7.4, (2, 3, 4, 6, 7), (0.8, 0.72, 0.53, 0.46, 0.46), -0.373, 0.4, 13.3),
    26: ("Iron", 26, 55.847, 1.17, 2.44, 7.1, (2, 3, 0, 0, 0), (0.76, 0.64, 0, 0, 0), 0.945, 0.4, 2.56),
    64: ("Gadolinium", 64, 157.25, 1.61, 2.89, 19.9, (3, 0, 0, 0, 0), (1.02, 0, 0, 0, 0), 0.65, 151, 49700),
    104: ("", 104, 261, 0, 0, 0, (4, 0, 0, 0, 0), (0, 0, 0, 0, 0), 0, 0, 0),
    106: ("Boron-11", 5, 10.81, 0.82, 1.93, 4.6, (3, 0, 0, 0, 0), (0.2, 0, 0, 0, 0), 0.665, 1.7, 767),
    107: ("Zero-scatter", 1, 0, 0.82, 1.93, 4.6, (0, 0, 0, 0, 0), (0, 0, 0, 0, 0), 0, 0, 0),
    108: ("Deuterium", 1, 2.0141, 0.32, 1.33, 14.1, (-1, 1, 0, 0, 0), (2.08, 0, 0, 0, 0), 0.6671, 0, 0),
}
# Fields that the table holds as 0 (not tabulated), by key.
NO_COVALENT = set("YB AT RN FR RA AC PA NP PU AM CM BK".split()) | set(PERIODIC_KEYS[97:105])
NO_VOLUME = set("TC PM AT RN FR AC PU CM".split()) | set(PERIODIC_KEYS[96:105])
NO_NEUTRON = set("PO AT RN FR AC BK".split()) | set(PERIODIC_KEYS[97:105])


def cctbx_elements():
    out = {}
    it = tiny_pse.table_iterator()
    while True:
        try:
            e = it.next()
        except StopIteration:
            return out
        if e.symbol() != "D":
            out[e.atomic_number()] = e


def oxidation_slots(states, radii):
    """Five (state, radius) slots: the states with a tabulated radius first."""
    with_radius = [s for s in states if s in radii]
    slots = [(s, radii[s]) for s in with_radius] + [(s, 0.0) for s in states if s not in radii]
    slots = slots[:5]
    return [s for s, _ in slots] + [0] * (5 - len(slots)), [r for _, r in slots] + [0.0] * (5 - len(slots))


def periodic_table():
    comp = {}
    for line in lines_of("element_compilation.tsv"):
        f = line.split("\t")
        comp[int(f[0])] = f
    pse = cctbx_elements()
    rows = []
    for z in range(1, 106):
        key = PERIODIC_KEYS[z - 1]
        f = comp[z]
        symbol = f[1]
        name = pse[z].name().capitalize() if z in pse else ""
        weight = pse[z].weight() if z in pse else {104: 261.0, 105: 262.0}[z]
        cov = float(f[2]) / 100 if f[2] and key not in NO_COVALENT else 0.0
        waals = float(f[3]) if f[3] else 0.0
        vol = float(f[4]) if f[4] and key not in NO_VOLUME else 0.0
        states = [int(s) for s in f[5].split(",") if s and int(s) != 0]
        radii = {}
        for pair in filter(None, f[6].split(";")):
            q, r = pair.split(":")
            radii.setdefault(int(q), float(r) / 100)
        ox, ionic = oxidation_slots(states, radii)
        fermi = inc = absorption = 0.0
        if key not in NO_NEUTRON:
            try:
                n = neutron.neutron_news_1992_table(symbol, True)
                fermi = fm_to_fermi(shortest(n.bound_coh_scatt_length().real))
                absorption = n.abs_cross_sect()
            except (RuntimeError, ValueError):
                if f[7]:
                    fermi, absorption = fm_to_fermi(f[7]), float(f[9])
                    notes.append(f"periodic row {z} {key}: neutron length and absorption "
                                 "from the compilation (not in cctbx)")
                else:
                    notes.append(f"periodic row {z} {key}: no neutron data in any source")
            inc = float(f[8]) if f[8] else 0.0
        for what, value, need in (("covalent radius", cov, key not in NO_COVALENT),
                                  ("volume", vol, key not in NO_VOLUME),
                                  ("van der Waals radius", waals, z <= 103)):
            if need and value == 0:
                notes.append(f"periodic row {z} {key}: no {what} in the sources")
        rows.append([key, name, z, weight, cov, waals, vol, ox, ionic, fermi, inc, absorption])
    rows.append(None)
    rows.append(None)
    rows.append(None)
    for r, fixed in ROWS_PERIODIC.items():
        key = PERIODIC_KEYS[r - 1]
        if r <= 105:
            src = rows[r - 1]
            compare_periodic(r, key, src, fixed)
        rows[r - 1] = [key] + list(fixed)
    # boron holds the values of its boron-11 row but for the Fermi length
    boron = rows[4]
    compare_periodic(5, "B", boron, rows[105][1:])
    rows[4] = ["B", boron[1], 5, 10.81] + rows[105][4:9] + [boron[9]] + rows[105][10:]
    check_periodic(rows)
    return rows


def compare_periodic(r, key, src, fixed):
    names = ("name", "Z", "weight", "covalent", "vdW", "volume", "states", "radii",
             "Fermi", "incoherent", "absorption")
    diffs = []
    for name, a, b in zip(names, src[1:], fixed):
        if isinstance(a, (list, tuple)):
            if [f32(v) for v in a] != [f32(v) for v in b]:
                diffs.append(f"{name} {list(b)} (source {list(a)})")
        elif isinstance(a, str):
            if a != b:
                diffs.append(f"{name} {b!r} (source {a!r})")
        elif abs(a - b) > 1e-3 * max(1.0, abs(b)):
            diffs.append(f"{name} {b} (source {a:.6g})")
    if diffs:
        notes.append(f"periodic row {r} {key} holds " + "; ".join(diffs))


def check_periodic(rows):
    if len(rows) != 108 or [r[0] for r in rows] != PERIODIC_KEYS:
        problems.append("periodic table: keys or row count")
    for i, r in enumerate(rows[:105], 1):
        if r[2] != i:
            problems.append(f"periodic row {i}: Z {r[2]}")
        used = [s for s in r[7] if s != 0]
        if list(r[7][:len(used)]) != used or any(r[8][k] != 0 for k in range(len(used), 5)):
            problems.append(f"periodic row {i}: empty slots before used ones")
    d, h = rows[107], rows[0]
    if d[4:9] != h[4:9]:
        problems.append("periodic: deuterium does not hold hydrogen's radii and states")
    if len(set(r[0] for r in rows)) != 108:
        problems.append("periodic: duplicate keys")


# ====================================================== anomalous dispersion

WAVELENGTHS = (2.28962, 1.93597, 1.54051, 0.70926, 0.556363)
ROWS_ANOMALOUS = {
    1: ((0, 0, 0, 0, 0), (0, 0, 0, 0, 0)),
    8: ((0.09, 0.069, 0.047, 0.008, 0.003), (0.073, 0.052, 0.032, 0.006, 0.004)),
    26: ((-1.339, -2.095, -1.179, 0.301, 0.244), (0.764, 0.566, 3.204, 0.845, 0.545)),
    29: ((-0.795, -1.129, -2.019, 0.263, 0.265), (1.196, 0.888, 0.589, 1.266, 0.826)),
    42: ((-0.063, -0.012, -0.191, -1.825, -1.416), (5.353, 4.043, 2.735, 0.688, 3.103)),
    64: ((-5.779, -7.565, -9.242, -0.564, -0.774), (5.773, 4.427, 11.946, 3.904, 2.595)),
    97: ((-14.827, -10.539, -6.498, -7.99, -7.485), (26.801, 21.942, 16.317, 4.908, 7.931)),
    98: ((0, 0, 0, 0, 0), (0, 0, 0, 0, 0)),
}


def anomalous_table(periodic):
    rows = []
    for z in range(1, 98):
        symbol = periodic[z - 1][0]
        label = symbol[0] + symbol[1:].lower()
        fp, fpp = [0.0] * 5, [0.0] * 5
        source = None
        if z > 2:
            for name, table in (("Sasaki", sasaki.table), ("Henke", henke.table)):
                try:
                    t = table(label, True)
                except (RuntimeError, ValueError):
                    continue
                if name == "Henke" and z > 92:
                    continue
                values = [t.at_angstrom(w) for w in WAVELENGTHS]
                fp = [round(v.fp(), 3) for v in values]
                fpp = [round(v.fdp(), 3) for v in values]
                source = name
                break
            if source is None and z not in ROWS_ANOMALOUS:
                notes.append(f"anomalous row {z} {label}: no source; zeros stored")
            elif source == "Henke":
                notes.append(f"anomalous row {z} {label}: from Henke et al. (no Sasaki table)")
        rows.append([symbol.lower(), fp, fpp])
    rows.append(["ze", [0.0] * 5, [0.0] * 5])
    for r, (fp, fpp) in ROWS_ANOMALOUS.items():
        src = rows[r - 1]
        worst = max(abs(a - b) for a, b in zip(src[1] + src[2], fp + fpp))
        if worst > 0.05 and any(src[1] + src[2]):
            notes.append(f"anomalous row {r} {src[0]}: fixed values differ from the source "
                         f"by up to {worst:.3f}")
        rows[r - 1] = [src[0], list(fp), list(fpp)]
    if len(rows) != 98 or rows[1][1] != [0.0] * 5 or rows[1][2] != [0.0] * 5:
        problems.append("anomalous table: row count or helium row")
    return rows


# =================================================== magnetic form factors

J0_KEYS = (
    "MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 "
    "MMN0 MMN1 MMN2 MMN3 MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 "
    "MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 "
    "MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 "
    "MCE2 MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 "
    "MTM2 MTM3 MYB2 MYB3 MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 "
    "MAM4 MAM5 MAM6 MAM7 MPR3 "
    "MO1 MXX1 MXX2 "
    "JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 "
    "JYB3 JO1").split()
MO1 = (0.115285, 85.1973, 0.556229, 25.2522, 0.332476, 6.36207, -0.00460676)
# (table, row): coefficients
ROWS_MAGNETIC = {
    (0, 27): (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044),
    (2, 27): (1.3602, 11.998, 1.5188, 5.003, 0.4705, 1.991, 0.0038),
    (4, 27): (-0.5507, 11.493, 0.2153, 4.906, 0.3468, 1.523, 0.0095),
    (0, 73): (0.0566, 18.3176, 0.3365, 7.688, 0.6317, 2.9427, -0.0248),
    (2, 73): (0.2188, 18.516, 1.024, 6.707, 0.9251, 2.161, 0.0268),
    (4, 73): (-0.2717, 9.731, 0.0474, 4.638, 0.2292, 1.047, 0.0124),
    (6, 15): (-0.0289, 6.05, -0.1545, 2.23, 0.155, 1.26, 0.0177),
    (0, 98): MO1, (0, 99): MO1, (0, 100): MO1, (0, 119): MO1,
    (0, 113): (0.043204, 0.910121, 0.279392, 8.683387, 0.668537, 2.417518, 0.008207),
}


def magnetic_tables():
    src = {}
    for line in lines_of("magnetic_form_factors.txt"):
        f = line.split()
        src[(f[0], int(f[1]))] = [float(v) for v in f[2:9]]
    ions = [k[1:] for k in J0_KEYS[:97]]
    tables = {0: [], 2: [], 4: [], 6: []}
    for i, key in enumerate(J0_KEYS, 1):
        ion = key[1:]
        for l in (0, 2, 4, 6):
            if l == 0:
                pass
            elif i > 97 or (l == 6 and i < 59):
                continue
            coeff = src.get((ion, l)) if i <= 97 else None
            if coeff is None and (l, i if l != 6 else i - 58) not in ROWS_MAGNETIC:
                notes.append(f"magnetic <j{l}> row {i if l != 6 else i - 58} {key if l == 0 else ion}: "
                             "no source; zeros stored")
                coeff = [0.0] * 7
            tables[l].append([key if l == 0 else ion, coeff or [0.0] * 7])
    for (l, r), fixed in ROWS_MAGNETIC.items():
        row = tables[l][r - 1]
        if any(row[1]) and any(abs(a - b) > 6e-4 for a, b in zip(row[1], fixed)):
            notes.append(f"magnetic <j{l}> row {r} {row[0]}: fixed values differ from the source")
        row[1] = list(fixed)
    counts = {l: len(t) for l, t in tables.items()}
    if counts != {0: 119, 2: 97, 4: 97, 6: 39}:
        problems.append(f"magnetic tables: row counts {counts}")
    for l in (2, 4):
        if [r[0] for r in tables[l]] != ions:
            problems.append(f"magnetic <j{l}>: keys out of line with <j0>")
    if [r[0] for r in tables[6]] != ions[58:]:
        problems.append("magnetic <j6>: keys out of line with <j0>")
    for r in tables[0]:
        c = r[1]
        if any(c) and abs(c[0] + c[2] + c[4] + c[6] - 1) > 0.01:
            problems.append(f"magnetic <j0> {r[0]}: <j0>(0) = {c[0] + c[2] + c[4] + c[6]:.4f}")
    return tables


# ======================================================= X-ray form factors

ROWS_XRAY_EXTRA = [  # row 213, after the standard's species and O2-
    ("ze", 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
]


def xray_key(label):
    if label.endswith("val"):
        return label[:-3].lower() + "v"
    m = re.fullmatch(r"([A-Za-z]+)(\d)([+-])", label)
    if m:
        return f"{m.group(1).lower()}{m.group(3)}{m.group(2)}"
    return label.lower()


def electron_count(key, z):
    m = re.search(r"([+-])(\d)$", key)
    return z - (int(m.group(2)) if m.group(1) == "+" else -int(m.group(2))) if m else z


def xray_table():
    atomic_number = {e.symbol().lower(): z for z, e in cctbx_elements().items()}
    rows = []
    oxide = None   # O2-, which the table carries after the standard's species (row 212)
    it = xray_scattering.it1992_iterator()
    while True:
        try:
            entry = it.next()
        except StopIteration:
            break
        if entry.label() == "Hiso":   # outside the standard's table
            continue
        g = entry.fetch()
        key = xray_key(entry.label())
        element = re.match(r"[a-z]+?(?=v$|[+-]|$)", key).group(0)
        row = [key, atomic_number[element], list(g.array_of_a()), list(g.array_of_b()), g.c()]
        if entry.label() == "O2-":
            oxide = row
        else:
            rows.append(row)
    if oxide is None:
        problems.append("X-ray table: no O2- in the it1992 table")
    else:
        rows.append(oxide)
    for key, z, a, b, c in ROWS_XRAY_EXTRA:
        rows.append([key, z, list(a), list(b), c])
    rows.append(["d"] + [rows[0][1], list(rows[0][2]), list(rows[0][3]), rows[0][4]])
    keys = lines_of("xray_keys.txt")
    if [r[0] for r in rows] != keys:
        problems.append("X-ray table: keys differ from the key list")
    for key, z, a, b, c in rows:
        if key == "ze":
            continue
        f0 = sum(f32(v) for v in a) + f32(c)
        n = electron_count(key, z)
        limit = 0.03 if re.search(r"[+-]\d$", key) else 0.06
        if abs(f0 - n) > limit:
            problems.append(f"X-ray {key}: f(0) {f0:.4f} for {n} electrons")
    return rows


# ============================================================ ionic species

def species_key(symbol, state):
    sign = "-" if state <= 0 else "+"
    return f"{symbol.upper()}{sign}{abs(state)}"


# Records fixed by value: Z, valence, element valence, mass, principal quantum
# number, group, class, radius, softness.
ROWS_SPECIES = {
    "H+1": (1, 1, 1, 1.0079, 1, 1, 0, 0.37, 0), "HX+1": (1, 1, 1, 1.008, 1, 1, 0, 0.37, 0),
    "D+1": (1, 1, 1, 2.0141, 1, 1, 0, 0.37, 0), "LI+1": (3, 1, 1, 6.941, 1, 1, 1, 1.31, 0.02847),
    "B+3": (5, 3, 3, 10.811, 1, 3, 1, 0.71, 0.00903), "N-3": (7, -3, 5, 14.0067, 2, 5, 1, 1.32, 0.197),
    "O-2": (8, -2, -2, 15.9994, 2, 6, 1, 1.33, 0.14752), "OX-2": (8, -2, -2, 15.9994, 2, 6, 1, 1.33, 0.14752),
    "O+6": (8, 6, -2, 15.9994, 2, 6, 1, 0.74, 0.00333), "CL+7": (17, 7, -1, 35.4527, 3, 7, 1, 0.99, 0.00854),
    "AR-0": (18, 0, 0, 39.948, 3, 8, 1, 0, 0.99999), "FE+3": (26, 3, 3, 55.845, 4, 8, 2, 1.26, 0.08271),
    "XE+6": (54, 6, 0, 131.29, 5, 8, 1, 1.3, 0.07147), "LA+3": (57, 3, 3, 138.906, 6, 0, 3, 1.81, 0.065),
    "TB+4": (65, 4, 3, 158.9254, 6, 0, 3, 1.61, 0.99999), "LU+3": (71, 3, 3, 174.967, 6, 3, 2, 1.61, 0.0822),
    "U+6": (92, 6, 6, 238.03, 7, 0, 3, 1.61, 0.03), "NH+1": (-1, 1, 1, 18.04, 4, 1, 0, 2.1, 0.06993),
    "DU-1": (-1, -1, -1, 1.0079, 1, 1, 0, 0, 0),
}


def undef(s):
    return 0.0 if s == "UNDEF" else float(s)


def ionic_species_table():
    src = {}
    for line in open(os.path.join(DATA, "ionic_species_data_2016.txt"), encoding="utf-8"):
        f = line.lstrip("#").rstrip("\n").split("\t")
        if not f[0].lstrip("-").isdigit():
            continue
        key = species_key(f[1], int(f[2]))
        src[key] = (int(f[0]), int(f[2]), int(f[3]), float(f[4]), int(f[5]), int(f[6]),
                    int(f[7]), undef(f[8]), undef(f[9]))
    rows = []
    for line in lines_of("ionic_species.tsv"):
        key, radius, softness = line.split("\t")
        if key not in src:
            problems.append(f"ionic species {key}: not in the data set")
            continue
        rec = list(src[key])
        if (f32(rec[7]), f32(rec[8])) != (f32(radius), f32(softness)):
            problems.append(f"ionic species {key}: radius/softness {rec[7:]} "
                            f"against {radius} {softness}")
        sign, digit = key[-2], int(key[-1])
        if rec[1] != (digit if sign == "+" else -digit):
            problems.append(f"ionic species {key}: valence {rec[1]}")
        if key in ROWS_SPECIES:
            fixed = ROWS_SPECIES[key]
            if [f32(v) for v in rec] != [f32(v) for v in fixed]:
                notes.append(f"ionic species {key} holds {fixed} (data set {tuple(rec)})")
            rec = list(fixed)
        rows.append([key] + rec)
    if len(rows) != 183 or len({r[0] for r in rows}) != 183:
        problems.append("ionic species: row count or duplicate keys")
    return rows


# ===================================================== energy-landscape table

def bvel_table():
    rows = []
    for line in lines_of("bvel_oxide.tsv"):
        f = line.split("\t")
        rows.append([f[0]] + [float(v) for v in f[1:7]])
    if len(rows) != 132 or len({r[0] for r in rows}) != 132:
        problems.append("energy-landscape table: row count or duplicate keys")
    for r in rows:
        if not all(v > 0 for v in r[1:]):
            problems.append(f"energy-landscape {r[0]}: a value not positive")
    return rows


# ============================================== bond-valence parameter table

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3",
          "H-1", "O-1", "SE-1"]
# reference codes of the accumulated table -> numbers of the source list
REF_NUMBERS = {code: n for n, code in enumerate(
    "a b c d e f g h i j k l m n o p q r s t u v w x y z aa ab ac ae af".split(), 1)}


def slots(entries):
    """{slot: (d0, b0, source)} from (slot, d0, b0, source) tuples."""
    return {s: (d, b, n) for s, d, b, n in entries}


def row_same_b(pairs, b, n):
    return [(s, d, b, n) for s, d in pairs]


# Records fixed by value: all their filled slots.
ROWS_BV = {
    1: slots([(1, 2.24, 0.37, 2), (2, 2.13, 0.37, 2), (3, 2.63, 0.37, 2), (4, 2.75, 0.40, 16)]),
    2: slots([(1, 1.842, 0.37, 1), (2, 1.80, 0.37, 2), (3, 2.09, 0.37, 2), (6, 2.119, 0.37, 1)]),
    5: slots(row_same_b([(4, 2.22), (5, 2.38), (7, 2.26), (8, 2.51), (9, 1.85), (10, 2.22),
                         (11, 2.30), (12, 1.50)], 0.37, 2)),
    38: slots([(1, 2.07, 0.37, 2), (2, 1.95, 0.37, 2), (3, 2.45, 0.37, 2), (4, 2.55, 0.40, 16)]),
    43: slots([(3, 2.45, 0.37, 2)]),
    72: slots([(1, 1.759, 0.37, 1), (2, 1.679, 0.37, 1), (3, 2.09, 0.37, 2), (6, 2.149, 0.37, 1),
               (9, 1.815, 0.37, 10)]),
    84: slots([(1, 0.569, 0.94, 5), (2, 0.70779, 0.558, 34)]),
    106: slots([(1, 1.466, 0.37, 1), (2, 1.36, 0.37, 1)] + row_same_b(
        [(3, 1.91), (4, 2.02), (5, 2.22), (6, 1.94), (7, 2.09), (8, 2.30), (9, 1.61)], 0.37, 2)),
    224: slots([(13, 2.08, 0.37, 5)]),
    247: slots([(1, 1.928, 0.37, 1), (2, 1.846, 0.37, 1)] + row_same_b(
        [(3, 2.33), (4, 2.48), (5, 2.69), (6, 2.41), (7, 2.53), (8, 2.67), (9, 2.11), (10, 2.52),
         (11, 2.57), (12, 1.79)], 0.37, 2)),
}
# Single pairs fixed by value: (cation, anion) -> (d0, b0, source).
PAIRS_BV = {
    ("CO+9", "O-2"): (1.655, 0.42, 15), ("CR+9", "O-2"): (1.79, 0.34, 15),
    ("V+9", "O-2"): (1.81, 0.34, 15), ("FE+9", "O-2"): (1.74, 0.38, 15),
    ("MO+9", "O-2"): (1.879, 0.30, 26), ("PB+2", "O-2"): (1.963, 0.49, 17),
    ("U+6", "O-2"): (2.051, 0.519, 18), ("GA+1", "SE-1"): (2.55, 0.37, 5),
    ("MN+9", "SE-1"): (2.32, 0.37, 2), ("PR+3", "SE-1"): (2.72, 0.37, 2),
    ("RH+9", "SE-1"): (2.33, 0.37, 2), ("CS+1", "I-1"): (3.18, 0.37, 2),
}
BV_SLOT_COUNTS = [182, 169, 143, 125, 99, 128, 78, 70, 109, 68, 68, 68, 1, 4]
BV_SOURCE_COUNTS = {1: 131, 2: 795, 4: 2, 5: 267, 7: 1, 9: 1, 10: 19, 11: 2, 12: 7, 13: 1,
                    15: 6, 16: 68, 17: 1, 18: 1, 19: 3, 20: 1, 23: 1, 26: 1, 27: 2, 32: 1, 34: 1}


def accumulated_pairs():
    """First entry per (cation key, anion key) whose reference is on the source list."""
    out = {}
    in_loop = False
    for line in open(os.path.join(DATA, "bvparm2009.cif"), encoding="latin-1"):
        if "_valence_param_details" in line:
            in_loop = True
            continue
        f = line.split()
        if not in_loop or len(f) < 7 or f[0].startswith(("_", "#", "loop_")):
            continue
        try:
            cation = species_key(f[0], int(f[1]))
            anion = species_key(f[2], int(f[3]))
            d0, b0 = float(f[4]), float(f[5])
        except ValueError:
            continue
        if anion in ANIONS and f[6] in REF_NUMBERS:
            out.setdefault((cation, anion), (d0, b0, REF_NUMBERS[f[6]]))
    return out


def bv_param_table():
    keys = lines_of("bv_param_keys.txt")
    pairs = accumulated_pairs()
    rows = []
    for i, key in enumerate(keys, 1):
        filled = {}
        if i in ROWS_BV:
            filled = dict(ROWS_BV[i])
        else:
            for s, anion in enumerate(ANIONS, 1):
                if (key, anion) in pairs:
                    filled[s] = pairs[(key, anion)]
                if (key, anion) in PAIRS_BV:
                    fixed = PAIRS_BV[(key, anion)]
                    if filled.get(s) and filled[s] != fixed:
                        notes.append(f"bond-valence {key}/{anion} holds {fixed} (source {filled[s]})")
                    filled[s] = fixed
        if not filled:
            notes.append(f"bond-valence row {i} {key}: no source fills any slot")
        d0 = [filled[s][0] if s in filled else 0.0 for s in range(1, 15)]
        b0 = [filled[s][1] if s in filled else 0.37 for s in range(1, 15)]
        src = [filled[s][2] if s in filled else 0 for s in range(1, 15)]
        rows.append([key, d0, b0, src])
    if len(rows) != 247:
        problems.append("bond-valence table: row count")
    report_bv_counts(rows)
    return rows


def report_bv_counts(rows):
    per_slot = [sum(1 for r in rows if r[1][s] != 0) for s in range(14)]
    for s, (have, want) in enumerate(zip(per_slot, BV_SLOT_COUNTS), 1):
        if have != want:
            notes.append(f"bond-valence slot {s} {ANIONS[s - 1]}: {have} filled pairs, "
                         f"{want} in the complete table")
    per_source = {}
    for r in rows:
        for s in range(14):
            if r[1][s] != 0:
                per_source[r[3][s]] = per_source.get(r[3][s], 0) + 1
    for n in sorted(set(per_source) | set(BV_SOURCE_COUNTS)):
        if per_source.get(n, 0) != BV_SOURCE_COUNTS.get(n, 0):
            notes.append(f"bond-valence source {n}: {per_source.get(n, 0)} pairs, "
                         f"{BV_SOURCE_COUNTS.get(n, 0)} in the complete table")
    notes.append(f"bond-valence table: {sum(per_slot)} filled pairs of 1312")


# =================================================== extended parameter table

def ext_slots(entries):
    return {s: v for s, *v in entries}


ROWS_BV_EXT = {
    "AG+1": ext_slots([(1, 1.78239, 0.394, 4.438, 5.0, 33), (2, 1.58298, 0.498, 9.0, 5.0, 34),
                       (3, 1.98819, 0.429, 5.667, 5.0, 34), (4, 2.03699, 0.47, 5.0, 5.5, 34),
                       (5, 2.08036, 0.53, 4.692, 6.0, 34), (6, 2.11006, 0.365, 3.308, 5.0, 34),
                       (7, 2.17409, 0.385, 0.0, 5.0, 34), (8, 2.34487, 0.42, 0.0, 5.0, 34)]),
    "FE+3": ext_slots([(1, 1.7084, 0.42, 5.733, 5.0, 33), (2, 1.63674, 0.411, 5.992, 5.0, 34),
                       (3, 1.98266, 0.538, 5.429, 6.0, 34), (4, 2.13627, 0.578, 4.0, 6.5, 34),
                       (5, 2.37658, 0.523, 4.0, 6.0, 34)]),
    "GE+2": ext_slots([(3, 2.07494, 0.49, 0.0, 5.5, 34), (5, 2.29129, 0.591, 0.0, 7.0, 34),
                       (8, 2.26937, 0.585, 0.0, 7.0, 34)]),
    "H+1": ext_slots([(1, 0.87045, 0.457, 1.923, 4.0, 33), (2, 0.70779, 0.558, 2.0, 4.5, 35),
                      (3, 1.0104, 0.685, 6.333, 5.5, 34), (4, 1.2, 0.725, 0.0, 6.0, 34),
                      (5, 1.29, 0.786, 0.0, 6.5, 34), (6, 1.19164, 0.591, 1.0, 5.5, 35),
                      (7, 1.2975, 0.625, 0.0, 6.0, 34), (8, 1.4039, 0.678, 0.0, 6.5, 34),
                      (9, 0.91281, 0.54, 0.0, 5.0, 34)]),
    "LI+1": ext_slots([(1, 1.17096, 0.516, 5.021, 5.5, 33), (2, 1.08674, 0.508, 5.538, 5.5, 34),
                       (3, 1.39892, 0.634, 5.867, 6.5, 34), (4, 1.51288, 0.675, 5.846, 7.0, 34),
                       (5, 1.64829, 0.735, 5.818, 7.0, 34), (6, 1.46652, 0.653, 4.385, 6.0, 34),
                       (7, 1.62021, 0.684, 4.4, 7.0, 34), (8, 1.71028, 0.729, 4.67, 7.0, 34),
                       (9, 1.1543, 0.637, 0.0, 6.0, 34)]),
    "NA+1": ext_slots([(1, 1.56225, 0.482, 6.52, 6.0, 33), (2, 1.42885, 0.474, 0.0, 5.5, 34),
                       (3, 1.69489, 0.601, 0.0, 6.5, 34), (4, 1.78228, 0.641, 0.0, 7.0, 34),
                       (5, 1.94353, 0.701, 0.0, 7.0, 34), (6, 1.83088, 0.619, 5.772, 6.5, 34),
                       (7, 1.8988, 0.65, 5.21, 7.0, 34), (8, 2.03011, 0.695, 5.52, 7.0, 34),
                       (9, 1.60725, 0.571, 0.0, 6.0, 34)]),
    "ZR+4": ext_slots([(1, 1.84505, 0.49, 6.765, 5.5, 33), (2, 1.83174, 0.388, 7.146, 5.5, 34),
                       (3, 2.18437, 0.608, 6.0, 6.5, 34), (4, 2.32815, 0.648, 6.0, 7.0, 34),
                       (6, 2.26265, 0.626, 6.333, 7.0, 34)]),
}
EXT_SOURCE_35 = {("H+1", "F-1"), ("H+1", "S-2"), ("MO+2", "CL-1"), ("MO+2", "S-2"),
                 ("MO+3", "F-1"), ("MO+3", "CL-1"), ("MO+3", "BR-1"), ("MO+3", "S-2"),
                 ("MO+4", "CL-1")}
EXT_SOURCE_33 = {("B+3", "BR-1"), ("SB+5", "S-2")}
EXT_SLOT_COUNTS = [148, 103, 92, 54, 47, 88, 55, 41, 21, 0, 0, 0, 0, 0]


def bv_ext_table(bvel):
    keys = lines_of("bv_ext_keys.txt")
    pairs = {}
    for line in lines_of("bv_pair_parameters.txt"):
        f = line.split("\t")
        if f[0] == "Type+":
            continue
        try:
            cation, anion = species_key(f[0], int(f[1])), species_key(f[2], int(f[3]))
        except ValueError:
            continue
        rcut = float(f[7].split("!")[0])
        pairs[(cation, anion)] = (float(f[4]), float(f[5]), float(f[6]), rcut)
    oxide = {r[0]: r for r in bvel}
    oxide["NH+1"] = oxide.get("NH4+1")
    rows = []
    for key in keys:
        filled = {}
        for s, anion in enumerate(ANIONS[:9], 1):
            if s == 1 and oxide.get(key):
                nc, r0, rcut, _d0, _rmin, alpha = oxide[key][1:7]
                filled[s] = [r0, round(1 / alpha, 3), nc, rcut, 33]
            elif (key, anion) in pairs:
                r0, b0, nc, rcut = pairs[(key, anion)]
                n = 35 if (key, anion) in EXT_SOURCE_35 else 33 if (key, anion) in EXT_SOURCE_33 else 34
                filled[s] = [r0, b0, nc, rcut, n]
        if key in ROWS_BV_EXT:
            fixed = ROWS_BV_EXT[key]
            for s in sorted(set(fixed) | set(filled)):
                if filled.get(s) != fixed.get(s):
                    notes.append(f"extended {key}/{ANIONS[s - 1]} holds {fixed.get(s)} "
                                 f"(sources {filled.get(s)})")
            filled = dict(fixed)
        if not filled:
            notes.append(f"extended {key}: no source fills any slot")
        rows.append([key] + [[filled[s][k] if s in filled else 0 for s in range(1, 15)]
                             for k in range(5)])
    if len(rows) != 168 or keys != sorted(keys, key=lambda k: k.ljust(4)):
        problems.append("extended table: row count or key order")
    per_slot = [sum(1 for r in rows if r[1][s] != 0) for s in range(14)]
    for s, (have, want) in enumerate(zip(per_slot, EXT_SLOT_COUNTS), 1):
        if have != want:
            notes.append(f"extended slot {s} {ANIONS[s - 1]}: {have} filled pairs, "
                         f"{want} in the complete table")
    return rows


# ================================================================== writing

HEADER = """// Generated by scripts/gen_atomdata.py from {src}; do not edit.
"""


def write(name, src, comment, include, namespace, body):
    lines = [HEADER.format(src=src)] + [f"// {c}" for c in comment] + [
        f'#include "{include}"', "", f"namespace {namespace} {{", ""] + body + [
        "", f"}}  // namespace {namespace}", ""]
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines))


def periodic_body(rows):
    out = ["const Element_Row element_rows[108] = {"]
    for i, (key, name, z, w, cov, waals, vol, ox, ionic, fermi, inc, absorption) in enumerate(rows, 1):
        out.append(f"    {{{c_string(key)}, {c_string(name)}, {z}, {real_text(w)}, {real_text(cov)}, "
                   f"{real_text(waals)}, {real_text(vol)},")
        out.append(f"     {ints(ox)}, {reals(ionic)}, {real_text(fermi)}, {real_text(inc)}, "
                   f"{real_text(absorption)}}},  // {i}")
    return out + ["};"]


def anomalous_body(rows):
    out = ["const Anomalous_Row anomalous_rows[98] = {"]
    for i, (key, fp, fpp) in enumerate(rows, 1):
        out.append(f"    {{{c_string(key)}, {reals(fp)}, {reals(fpp)}}},  // {i}")
    return out + ["};"]


def magnetic_body(tables):
    out = []
    for l, n in ((0, 119), (2, 97), (4, 97), (6, 39)):
        out.append(f"const Magnetic_Row magnetic_j{l}_rows[{n}] = {{")
        for i, (key, coeff) in enumerate(tables[l], 1):
            out.append(f"    {{{c_string(key)}, {reals(coeff)}}},  // {i}")
        out += ["};", ""]
    return out[:-1]


def xray_body(rows):
    out = ["const Xray_Row xray_rows[214] = {"]
    for i, (key, z, a, b, c) in enumerate(rows, 1):
        out.append(f"    {{{c_string(key)}, {z}, {reals(a)}, {reals(b)}, {real_text(c)}}},  // {i}")
    return out + ["};"]


def species_body(rows):
    out = ["const Ionic_Species_Row ionic_species_rows[183] = {"]
    for i, (key, z, val, ev, mass, pqn, group, cls, radius, soft) in enumerate(rows, 1):
        out.append(f"    {{{z}, {c_string(key)}, {val}, {ev}, {real_text(mass)}, {pqn}, {group}, "
                   f"{cls}, {real_text(radius)}, {real_text(soft)}}},  // {i}")
    return out + ["};"]


def bvel_body(rows):
    out = ["const BVEL_Row bvel_rows[132] = {"]
    for i, r in enumerate(rows, 1):
        out.append(f"    {{{c_string(r[0])}, " + ", ".join(real_text(v) for v in r[1:]) +
                   f", 33}},  // {i}")
    return out + ["};"]


def bv_body(rows):
    out = ["const BV_Row bv_rows[247] = {"]
    for i, (key, d0, b0, src) in enumerate(rows, 1):
        out.append(f"    {{{c_string(key)},  // {i}")
        out.append(f"     {reals(d0)},")
        out.append(f"     {reals(b0)},")
        out.append(f"     {ints(src)}}},")
    return out + ["};"]


def bv_ext_body(rows):
    out = ["const BV_Ext_Row bv_ext_rows[168] = {"]
    for i, (key, r0, b0, nc, rcut, src) in enumerate(rows, 1):
        out.append(f"    {{{c_string(key)},  // {i}")
        for arr in (r0, b0, nc, rcut):
            out.append(f"     {reals(arr)},")
        out.append(f"     {ints(src)}}},")
    return out + ["};"]


def main():
    periodic = periodic_table()
    anomalous = anomalous_table(periodic)
    magnetic = magnetic_tables()
    xray = xray_table()
    species = ionic_species_table()
    bvel = bvel_table()
    bv = bv_param_table()
    bv_ext = bv_ext_table(bvel)
    for n in notes:
        print("note:", n)
    if problems:
        for p in problems:
            print("PROBLEM:", p)
        sys.exit(1)
    at = ("latx_atomic_tables_data.h", "latx_atomic_tables::data")
    bt = ("latx_bond_valence_tables_data.h", "latx_bond_valence_tables::data")
    write("latx_atomic_tables_periodic_table.cpp",
          "cctbx (tiny_pse, Sears 1992) and scripts/atomdata/element_compilation.tsv",
          ["The 108 rows of the periodic table: symbol, name, Z, atomic weight, covalent and",
           "van der Waals radii, atomic volume, oxidation states with their ionic radii,",
           "Fermi length (10^-12 cm), incoherent and absorption cross sections (barn)."],
          *at, periodic_body(periodic))
    write("latx_atomic_tables_anomalous_table.cpp", "cctbx (Sasaki 1989, Henke et al. 1993)",
          ["The 98 rows of the anomalous-dispersion table: symbol, f' and f'' at the",
           "K-alpha lines of Cr, Fe, Cu, Mo and Ag."],
          *at, anomalous_body(anomalous))
    write("latx_atomic_tables_magnetic_table.cpp", "scripts/atomdata/magnetic_form_factors.txt",
          ["The rows of the four magnetic form-factor tables: ion key and the coefficients",
           "A, a, B, b, C, c, D of <j0>, and of <jl>/s^2 for l = 2, 4, 6."],
          *at, magnetic_body(magnetic))
    write("latx_atomic_tables_xray_table.cpp", "cctbx (International Tables Vol. C 6.1.1.4)",
          ["The 214 rows of the X-ray form-factor table: species key, Z, a1..a4, b1..b4, c."],
          *at, xray_body(xray))
    write("latx_bond_valence_tables_species_table.cpp", "scripts/atomdata/ionic_species_data_2016.txt",
          ["The 183 rows of the ionic-species table: Z, key, valence, element valence, mass,",
           "principal quantum number, group, class, radius and softness."],
          *bt, species_body(species))
    write("latx_bond_valence_tables_bvel_table.cpp", "scripts/atomdata/bvel_oxide.tsv",
          ["The 132 rows of the energy-landscape table: cation key, Nc, R0, Rcutoff, D0, Rmin,",
           "Alpha and reference number, for the bonds of the cation to oxide."],
          *bt, bvel_body(bvel))
    write("latx_bond_valence_tables_bvs_table.cpp", "scripts/atomdata/bvparm2009.cif",
          ["The 247 rows of the bond-valence parameter table: cation key, then d0, b0 and",
           "source number for each of the 14 anion slots."],
          *bt, bv_body(bv))
    write("latx_bond_valence_tables_bvs_ext_table.cpp",
          "scripts/atomdata/bv_pair_parameters.txt and bvel_oxide.tsv",
          ["The 168 rows of the extended bond-valence table: cation key, then R0, b, Nc,",
           "Rcut and source number for each of the 14 anion slots."],
          *bt, bv_ext_body(bv_ext))


if __name__ == "__main__":
    main()
