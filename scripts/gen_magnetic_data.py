#!/usr/bin/python3
"""Writes the magnetic space-group data base "magnetic_data.txt" that Momlist
reads, from the table of the 1651 magnetic (Shubnikov) space groups published
with the ISO-MAG tables of H. T. Stokes and B. J. Campbell (based on the tables
of D. B. Litvin), as Debian's python3-pymatgen carries it converted to SQLite
(pymatgen/symmetry/symm_data_magnetic.sqlite, MIT licence; the table's credit
entry records the permission of Prof. Campbell). See magnetic_data_note.md.

Usage (with Debian's /usr/bin/python3; no package needs installing):

    apt-get download python3-pymatgen
    dpkg-deb -x python3-pymatgen_*.deb pmg
    /usr/bin/python3 scripts/gen_magnetic_data.py \\
        pmg/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite \\
        magnetic_data.txt
    tar --owner=0 --group=0 --mtime=2024-01-01 -czf tools/momlist/data/magnetic_data.tar.gz magnetic_data.txt

The text file holds, in this order: the 48 non-hexagonal and the 24 hexagonal
point operators (number, label, x,y,z text, matrix), then the groups in BNS
order, each with its numbers and symbols, its type, for type 4 the OG-BNS
transformation, its operators (point-operator number, translation numerators,
their denominator, time reversal), its lattice translations and its Wyckoff
sites with their positions, and for type 4 the same again in the OG
description. Matrices are written column after column. The credit of the
source follows the last group; the reader stops before it.

Before writing, the script checks the table:
- every point-operator matrix agrees with its x,y,z text (the SQLite table
  stores these matrices and the OG-BNS transformations row by row, and the
  Wyckoff position matrices column after column);
- the operators of every group, in both descriptions, form a group modulo
  its lattice translations, with the identity in it;
- every Wyckoff orbit is the image of its first position under the operators
  (which fixes the order of the stored position matrices);
- for type 4 the OG-BNS transformation carries the OG operators onto the BNS
  ones;
- the counts by type are 230, 230, 674 and 517;
- when python3-spglib (2.x) is installed, the type, the BNS and OG numbers and
  the order of every group agree with its magnetic data base (groups numbered
  in BNS order there as here).
It exits with status 1 on the first failed check.
"""
import sqlite3
import struct
import sys
from fractions import Fraction


def fail(text):
    sys.exit('gen_magnetic_data: ' + text)


def signed_bytes(blob):
    return list(struct.unpack(f'{len(blob)}b', blob))


def text_matrix(text):
    """The integer matrix of an x,y,z text, row i from part i."""
    rows = []
    for part in text.split(','):
        row = [0, 0, 0]
        sign = 1
        for ch in part:
            if ch == '+':
                sign = 1
            elif ch == '-':
                sign = -1
            else:
                row['xyz'.index(ch)] += sign
                sign = 1
        rows.append(row)
    return rows


def rows_of(values):
    return [values[0:3], values[3:6], values[6:9]]


def from_columns(values):
    """The matrix whose nine values are given column after column."""
    return transpose(rows_of(values))


def columns(m):
    """The nine values of a matrix column after column."""
    return [m[i][j] for j in range(3) for i in range(3)]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def matvec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def det(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def inverse(m):
    d = Fraction(det(m))
    cof = [[(m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3] -
             m[(j + 1) % 3][(i + 2) % 3] * m[(j + 2) % 3][(i + 1) % 3]) for j in range(3)] for i in range(3)]
    return [[Fraction(cof[i][j]) / d for j in range(3)] for i in range(3)]


def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


# ------------------------------------------------------------------ decoding

def decode_operators(blob):
    v = signed_bytes(blob)
    if len(v) % 6:
        fail('operator list of odd length')
    return [(v[i], v[i + 1:i + 4], v[i + 4], v[i + 5]) for i in range(0, len(v), 6)]


def decode_lattice(blob):
    v = signed_bytes(blob)
    if len(v) % 4:
        fail('lattice list of odd length')
    return [(v[i:i + 3], v[i + 3]) for i in range(0, len(v), 4)]


def decode_wyckoff(blob):
    """Sites in stored order: (positions, centrings), a position being
    (shift numerators, denominator, xyz matrix, moment matrix); the table
    stores these two matrices column after column."""
    v = signed_bytes(blob)
    i = 1
    sites = []
    for _ in range(v[0]):
        count, centrings = v[i], v[i + 1]
        i += 2
        positions = []
        for _ in range(count):
            positions.append((v[i:i + 3], v[i + 3], from_columns(v[i + 4:i + 13]), from_columns(v[i + 13:i + 22])))
            i += 22
        sites.append((positions, centrings))
    if i != len(v):
        fail('Wyckoff list of unexpected length')
    return sites


# --------------------------------------------------------------- group checks

class Lattice:
    """Translations modulo the lattice spanned by the first three vectors and
    the centring vectors after them."""

    def __init__(self, vectors):
        basis = [[Fraction(t[0][i], t[1]) for i in range(3)] for t in vectors[:3]]
        self.to_basis = inverse(transpose(basis))
        self.centrings = [self.fractional([Fraction(x, t[1]) for x in t[0]]) for t in vectors[3:]]
        self.cache = {}

    def fractional(self, t):
        return [x - (x.numerator // x.denominator) for x in matvec(self.to_basis, t)]

    def key(self, t):
        t = tuple(t)
        if t not in self.cache:
            u = self.fractional(list(t))
            forms = [tuple(u)]
            for c in self.centrings:
                w = [u[i] + c[i] for i in range(3)]
                forms.append(tuple(x - (x.numerator // x.denominator) for x in w))
            self.cache[t] = min(forms)
        return self.cache[t]


def operator_set(ops, point, lattice):
    elements = {}
    for rot, num, den, rev in ops:
        r = point[rot]
        t = [Fraction(x, den) for x in num]
        key = (tuple(map(tuple, r)), lattice.key(t), rev)
        if key in elements:
            return None
        elements[key] = (r, t, rev)
    return elements


def check_closure(label, ops, point, lattice):
    elements = operator_set(ops, point, lattice)
    if elements is None:
        fail(f'{label}: an operator repeats')
    identity = (((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0, 0, 0), 1)
    if identity not in elements:
        fail(f'{label}: no identity')
    for ra, ta, ea in elements.values():
        for rb, tb, eb in elements.values():
            r = matmul(ra, rb)
            t = [x + y for x, y in zip(matvec(ra, tb), ta)]
            if (tuple(map(tuple, r)), lattice.key(t), ea * eb) not in elements:
                fail(f'{label}: the operators do not close')
    return elements


def position_key(shift, xyz, moment, lattice):
    return (lattice.key(shift), tuple(map(tuple, xyz)), tuple(map(tuple, moment)))


def check_orbits(label, sites, elements, lattice):
    for s, (positions, _) in enumerate(sites, 1):
        num, den, w1, m1 = positions[0]
        s1 = [Fraction(x, den) for x in num]
        images = set()
        for r, t, rev in elements.values():
            shift = [x + y for x, y in zip(matvec(r, s1), t)]
            sign = rev * det(r)
            moment = [[sign * x for x in row] for row in matmul(r, m1)]
            images.add(position_key(shift, matmul(r, w1), moment, lattice))
        listed = {position_key([Fraction(x, d) for x in n], w, m, lattice) for n, d, w, m in positions}
        if images != listed or len(listed) != len(positions):
            fail(f'{label}: Wyckoff site {s} is not the orbit of its first position')


def transformed(elements, m, shift):
    """The operators in the setting whose basis vectors are the rows of m in
    terms of the old basis, with its origin at shift."""
    p = transpose(m)
    pinv = inverse(p)
    result = []
    for r, t, rev in elements.values():
        r_new = matmul(matmul(pinv, r), p)
        t_new = matvec(pinv, [t[i] + sum((r[i][k] - (i == k)) * shift[k] for k in range(3)) for i in range(3)])
        result.append((r_new, t_new, rev))
    return result


def check_transformation(label, og_elements, bns_elements, bns_lattice, m, shift):
    bns = {(tuple(map(tuple, r)), bns_lattice.key(t), rev) for r, t, rev in bns_elements.values()}
    images = set()
    for r, t, rev in transformed(og_elements, m, shift):
        if any(x.denominator != 1 for row in r for x in row):
            fail(f'{label}: OG-BNS transformation gives a non-integral rotation')
        images.add((tuple(tuple(int(x) for x in row) for row in r), bns_lattice.key(t), rev))
    if not images <= bns:
        fail(f'{label}: OG-BNS transformation does not carry the OG operators onto the BNS ones')


# ------------------------------------------------------------------- writing

def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def wyckoff_letter(s, n):
    index = n - s
    return 'alpha' if index == 26 else chr(ord('a') + index)


def write_description(out, ops, lattice, sites):
    # A list entry takes one line even when it is empty.
    out.append(f'{len(ops)}')
    out.extend([f'{rot} {num[0]} {num[1]} {num[2]} {den} {rev}' for rot, num, den, rev in ops] or [''])
    out.append(f'{len(lattice)}')
    out.extend([f'{t[0][0]} {t[0][1]} {t[0][2]} {t[1]}' for t in lattice] or [''])
    out.append(f'{len(sites)}')
    for s, (positions, centrings) in enumerate(sites, 1):
        out.append(f'{len(positions)} {len(positions) * centrings} {quoted(wyckoff_letter(s, len(sites)))}')
        for num, den, xyz, moment in positions:
            out.append(' '.join(str(x) for x in [*num, den, *columns(xyz), *columns(moment)]))


def spglib_check(groups):
    try:
        import spglib
    except ImportError:
        print('gen_magnetic_data: python3-spglib not installed, its check is skipped')
        return
    for n, g in enumerate(groups, 1):
        info = spglib.get_magnetic_spacegroup_type(n)
        if info is None:
            fail(f'spglib has no magnetic group {n}')
        info = info if isinstance(info, dict) else info.__dict__
        if (info['bns_number'], info['og_number'], info['type']) != (g['bns_text'], g['og_text'], g['type']):
            fail(f'group {n} ({g["bns_text"]}): spglib gives {info["bns_number"]}, {info["og_number"]}, '
                 f'type {info["type"]}')
        order = len(spglib.get_magnetic_symmetry_from_database(n)['rotations'])
        mine = len(g['bns_ops']) * (len(g['bns_lattice']) - 2)
        if order != mine:
            fail(f'group {n} ({g["bns_text"]}): {mine} operators, spglib {order}')
    print('gen_magnetic_data: types, numbers and orders agree with spglib', spglib.__version__)


def main():
    if len(sys.argv) != 3:
        fail('usage: gen_magnetic_data.py symm_data_magnetic.sqlite magnetic_data.txt')
    db = sqlite3.connect(sys.argv[1])

    point = {0: {}, 1: {}}
    point_lines = {0: [], 1: []}
    for idx, hexa, symbol, matrix, text in db.execute('select idx, hex, symbol, matrix, string from point_operators'):
        m = rows_of([int(x) for x in matrix.split(',')])
        if m != text_matrix(text):
            fail(f'point operator {symbol}: matrix {matrix} disagrees with {text}')
        point[hexa][idx + 1] = m
        point_lines[hexa].append((idx + 1, symbol, text, m))
    if sorted(point[0]) != list(range(1, 49)) or sorted(point[1]) != list(range(1, 25)):
        fail('point operators are not 48 and 24')

    groups = []
    for row in db.execute('select magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, OG_BNS_transform, '
                          'BNS_symops, BNS_lattice, BNS_Wyckoff, OG_symops, OG_lattice, OG_Wyckoff from space_groups'):
        g = {'type': row[0], 'bns': (row[1], row[2]), 'bns_label': row[3], 'og': (row[4], row[5], row[6]),
             'og_label': row[7]}
        g['bns_text'] = f'{row[1]}.{row[2]}'
        g['og_text'] = f'{row[4]}.{row[5]}.{row[6]}'
        g['bns_ops'], g['bns_lattice'], g['bns_sites'] = (decode_operators(row[9]), decode_lattice(row[10]),
                                                          decode_wyckoff(row[11]))
        if g['type'] == 4:
            v = signed_bytes(row[8])
            g['transform'] = (rows_of(v[0:9]), v[9:12], v[12])
            g['og_ops'], g['og_lattice'], g['og_sites'] = (decode_operators(row[12]), decode_lattice(row[13]),
                                                           decode_wyckoff(row[14]))
        groups.append(g)
    groups.sort(key=lambda g: g['bns'])

    counts = [sum(1 for g in groups if g['type'] == t) for t in (1, 2, 3, 4)]
    if len(groups) != 1651 or counts != [230, 230, 674, 517]:
        fail(f'{len(groups)} groups, by type {counts}')

    for g in groups:
        label = f'BNS {g["bns_text"]} {g["bns_label"]}'
        table = point[1 if 143 <= g['og'][0] <= 194 else 0]
        lattice = Lattice(g['bns_lattice'])
        elements = check_closure(label, g['bns_ops'], table, lattice)
        check_orbits(label, g['bns_sites'], elements, lattice)
        if g['type'] == 4:
            og_lattice = Lattice(g['og_lattice'])
            og_elements = check_closure(label + ' (OG)', g['og_ops'], table, og_lattice)
            check_orbits(label + ' (OG)', g['og_sites'], og_elements, og_lattice)
            m, num, den = g['transform']
            check_transformation(label, og_elements, elements, lattice, m, [Fraction(x, den) for x in num])
    print('gen_magnetic_data: 1651 groups; operators close, orbits and transformations agree')
    spglib_check(groups)

    out = []
    for hexa in (0, 1):
        for i, symbol, text, m in point_lines[hexa]:
            out.append(f'{i} {quoted(symbol)} {quoted(text)} ' + ' '.join(str(x) for x in columns(m)))
    for g in groups:
        out.append(f'{g["bns"][0]} {g["bns"][1]} {quoted(g["bns_text"])} {quoted(g["bns_label"])} '
                   f'{g["og"][0]} {g["og"][1]} {g["og"][2]} {quoted(g["og_text"])} {quoted(g["og_label"])}')
        out.append(f'{g["type"]}')
        if g['type'] == 4:
            m, num, den = g['transform']
            out.append(' '.join(str(x) for x in [*columns(m), *num, den]))
        write_description(out, g['bns_ops'], g['bns_lattice'], g['bns_sites'])
        if g['type'] == 4:
            write_description(out, g['og_ops'], g['og_lattice'], g['og_sites'])
    credit = db.execute('select credit from credit').fetchone()[0]
    out.append('')
    out.append('Source of the data above (not read by the program):')
    out.extend(credit.splitlines())
    with open(sys.argv[2], 'w', newline='\n') as f:
        f.write('\n'.join(out) + '\n')
    print(f'gen_magnetic_data: wrote {sys.argv[2]}')


if __name__ == '__main__':
    main()
