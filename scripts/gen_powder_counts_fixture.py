#!/usr/bin/python3
"""Writes lattix/crystal/tests/data/powder_counts.txt: for each of the 530
settings of Debian's python3-cctbx, on a cell of its family (the unique axis
of a monoclinic setting at 100 degrees, rhombohedral settings on their own
axes), the number of unique reflections that are not systematically absent
with d >= 1/0.7 A (s = 1/2d <= 0.35), Friedel mates merged, and the sum of
their multiplicities (the number of reflections in that sphere), 0 0 0 left
out.

Lines: <Hall symbol>|<a b c alpha beta gamma>|<unique>|<all>
Run: /usr/bin/python3 scripts/gen_powder_counts_fixture.py
"""
import os

from cctbx import crystal, miller, sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'lattix', 'crystal', 'tests', 'data', 'powder_counts.txt')


def cell_of(symbol, group):
    system = group.crystal_system()
    if system == 'Triclinic':
        return (5.1, 5.3, 5.7, 81, 97, 103)
    if system == 'Monoclinic':
        for op in group.all_ops():
            info = op.r().info()
            if abs(info.type()) == 2:
                axis = [abs(e) for e in info.ev()].index(1)
                angles = [90, 90, 90]
                angles[axis] = 100
                return (5.1, 5.3, 5.7, *angles)
    if system == 'Orthorhombic':
        return (5.1, 5.3, 5.7, 90, 90, 90)
    if system == 'Tetragonal':
        return (5.1, 5.1, 5.7, 90, 90, 90)
    if system == 'Cubic':
        return (5.3, 5.3, 5.3, 90, 90, 90)
    if symbol.extension() == 'R':
        return (5.6, 5.6, 5.6, 55.3, 55.3, 55.3)
    return (5.1, 5.1, 7.3, 90, 90, 120)


def main():
    lines = ['# Powder counts by cctbx (scripts/gen_powder_counts_fixture.py); do not edit.']
    for symbol in sgtbx.space_group_symbol_iterator():
        group = sgtbx.space_group(symbol.hall())
        cell = cell_of(symbol, group)
        sym = crystal.symmetry(uctbx.unit_cell(cell), space_group=group)
        ms = miller.build_set(sym, anomalous_flag=False, d_min=1.0 / 0.7)
        lines.append('%s|%s|%d|%d' % (symbol.hall().strip(), ' '.join(str(v) for v in cell), ms.size(),
                                      sum(ms.multiplicities().data())))
    with open(OUT, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
