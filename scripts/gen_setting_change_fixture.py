#!/usr/bin/python3
"""Writes lattix/symmetry/tests/data/setting_changes.txt: for every text of the
settings-equivalence table that changes the cell (determinant other than +-1,
a centred cell taken to a primitive one), the operators of the group of its
number, built from the first row of the settings table, in the setting of the
text, as Debian's python3-cctbx changes the basis (new coordinates = text
applied to the old ones). The library's change of tabulated setting is tested
against it.

Lines: <number> <code> <edges> <Hall symbol of the reference setting>|<operators,
translations in [0, 1), sorted, separated by ";">, where <edges> is 1 when the
edges of the new cell are translations of the group's lattice and 0 when they
are not (the texts "KO" and "ZA" of the rhombohedral groups take a hexagonal
cell of a third of the volume, on which the operators, reduced modulo its
cells, no longer hold the centring that a change back would need).
Run: /usr/bin/python3 scripts/gen_setting_change_fixture.py
"""
import os
import sys
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'scripts'))
import gen_symtables  # noqa: E402  (the settings rows with their Hall symbols)

OUT = os.path.join(ROOT, 'lattix', 'symmetry', 'tests', 'data', 'setting_changes.txt')
CODES = ('ML', 'KO', 'BC', 'ZA')


def edges_in_lattice(group, cb):
    """True when the basis vectors of the new cell are lattice translations."""
    inverse = [Fraction(v).limit_denominator(24) for v in cb.c_inv().r().as_double()]
    translations = [[Fraction(v).limit_denominator(24) for v in t.as_double()] for t in group.ltr()]
    for j in range(3):
        edge = [inverse[3 * i + j] for i in range(3)]
        if not any(all((edge[i] - t[i]).denominator == 1 for i in range(3)) for t in translations):
            return False
    return True


def main():
    reference = {}
    for row in gen_symtables.complete_settings():
        reference.setdefault(row['num'], row['hall'])
    lines = ['# Operators by cctbx (scripts/gen_setting_change_fixture.py); do not edit.']
    for fields in gen_symtables.read_tsv('system_equiv_rows.tsv'):
        number = int(fields[0])
        for code, text in zip(CODES, fields[2:6]):
            cb = sgtbx.change_of_basis_op(text.strip())
            if abs(cb.c().r().determinant()) == 1:
                continue
            given = sgtbx.space_group(reference[number])
            group = given.change_basis(cb)
            ops = sorted(set(op.mod_positive().as_xyz() for op in group.all_ops(mod=1)))
            edges = int(edges_in_lattice(given, cb))
            lines.append(f'{number} {code} {edges} {reference[number]}|' + ';'.join(ops))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
