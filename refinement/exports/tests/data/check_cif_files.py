# Reads the CIF and magnetic CIF files of a qvrun run with two independent
# parsers, gemmi and iotbx (strict), and checks them against the run's
# listing CODE.out: the cell of each phase, the group's name against the
# operators the file lists, labels named once, numbers finite.
# Usage: check_cif_files.py CODE.out FILE...   (prints every fault, exits 1 on any)
import math
import re
import sys

import gemmi
import iotbx.cif

faults = []


def fault(text):
    faults.append(text)


def listing_cells(path):
    """The cell of each phase as the listing gives it: the refined values of
    the final 'Cell parameters' blocks, else the values read (the first of
    the two 'Direct cell parameters' lines of each phase: values, then codes)."""
    lines = open(path, errors='replace').read().split('\n')
    refined = []
    for i, line in enumerate(lines):
        if line.strip() == '=> Cell parameters:':
            refined.append([float(lines[i + 1 + k].split()[0]) for k in range(6)])
    if refined:
        return refined
    read = [[float(v) for v in line.split(':')[1].split()]
            for line in lines if '=> Direct cell parameters:' in line and len(line.split(':')[1].split()) == 6]
    return read[0::2]


NUMERIC = ('_cell_length_a', '_cell_length_b', '_cell_length_c', '_cell_angle_alpha', '_cell_angle_beta',
           '_cell_angle_gamma', '_atom_site_fract_x', '_atom_site_fract_y', '_atom_site_fract_z',
           '_atom_site_occupancy', '_atom_site_moment_crystalaxis_x', '_atom_site_moment_crystalaxis_y',
           '_atom_site_moment_crystalaxis_z')


def values_of(block):
    for item in block:
        if item.pair is not None:
            yield item.pair[0], item.pair[1]
        elif item.loop is not None:
            loop = item.loop
            for r in range(loop.length()):
                for c, tag in enumerate(loop.tags):
                    yield tag, loop.val(r, c)


def check_values(name, block):
    for tag, value in values_of(block):
        text = gemmi.cif.as_string(value).strip().lower()
        if '*' in text and re.fullmatch(r'[-+0-9.*()e]+', text) or re.fullmatch(r'[-+]?(nan|inf|infinity)', text):
            fault(f'{name} {block.name}: {tag} is {value}')
        if tag.lower() in NUMERIC and not math.isfinite(gemmi.cif.as_number(value)):
            fault(f'{name} {block.name}: {tag} is {value}, no number')


def check_labels(name, block):
    labels = [gemmi.cif.as_string(v) for v in block.find_values('_atom_site_label')]
    if len(labels) != len(set(labels)):
        fault(f'{name} {block.name}: a site label named twice in {labels}')
    moments = [gemmi.cif.as_string(v) for v in block.find_values('_atom_site_moment_label')]
    if len(moments) != len(set(moments)) or not set(moments) <= set(labels):
        fault(f'{name} {block.name}: moment labels {moments} not those of distinct sites')


def check_group(name, block):
    symbol = block.find_value('_symmetry_space_group_name_H-M')
    ops = [gemmi.cif.as_string(v) for v in block.find_values('_symmetry_equiv_pos_as_xyz')]
    if symbol is None or not ops or gemmi.cif.as_string(symbol) in ('', '?'):
        return
    symbol = gemmi.cif.as_string(symbol)
    group = gemmi.find_spacegroup_by_name(symbol)
    if group is None:
        fault(f'{name} {block.name}: no group is named {symbol!r}')
        return
    wanted = {op.triplet() for op in group.operations()}
    written = {gemmi.Op(op).wrap().triplet() for op in ops}
    if wanted != written:
        fault(f'{name} {block.name}: {symbol} is not the group of the operators {sorted(written)}')


def check_cell(name, block, cell, multiples):
    keys = ('a', 'b', 'c', 'alpha', 'beta', 'gamma')
    got = [gemmi.cif.as_number(block.find_value('_cell_' + ('length_' if k < 3 else 'angle_') + keys[k]))
           for k in range(6)]
    for k in range(6):
        want = cell[k]
        if multiples and k < 3 and want > 0:
            want *= round(got[k] / want)  # the magnetic cell of a P1 magnetic CIF
        if not abs(got[k] - want) <= 1e-3 * max(1.0, abs(want)):
            fault(f'{name} {block.name}: cell {keys[k]} {got[k]}, the listing {want}')


def main():
    cells = listing_cells(sys.argv[1])
    for path in sys.argv[2:]:
        name = path.split('/')[-1]
        try:
            iotbx.cif.reader(file_path=path, strict=True)
        except Exception as error:  # the reader's own error types
            fault(f'{name}: iotbx: {str(error).strip()[:300]}')
        try:
            document = gemmi.cif.read(path)
        except Exception as error:
            fault(f'{name}: gemmi: {error}')
            continue
        phase_blocks = [b for b in document if b.find_value('_cell_length_a') is not None]
        magnetic = re.search(r'(\d+)\.mcif$', name)
        for b in document:
            check_values(name, b)
            check_labels(name, b)
            check_group(name, b)
        if magnetic:
            phase = int(magnetic.group(1))
            p1 = any('P1' in line for line in open(path, errors='replace').readlines()[:3])
            for b in phase_blocks:
                check_cell(name, b, cells[phase - 1], p1)
        elif phase_blocks:
            if len(phase_blocks) != len(cells):
                fault(f'{name}: {len(phase_blocks)} blocks of a cell, the listing {len(cells)} phases')
            for b, cell in zip(phase_blocks, cells):
                check_cell(name, b, cell, False)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
