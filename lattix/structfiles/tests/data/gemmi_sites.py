# Prints what gemmi (python3-gemmi, an independent CIF reader) reads of the
# first data block of a CIF that has an atom-site loop, for the tests that
# compare a program's reading of the same file with it:
#   cell a b c alpha beta gamma
#   group NUMBER OPERATORS        (the group of the H-M or Hall symbol, else of the operator loop,
#                                  each operator once, completed by gemmi when it is not a whole
#                                  group, else of the symbol of the reference setting)
#   site LABEL ELEMENT X Y Z OCC MULT UISO ANISO U11 U22 U33 U12 U13 U23
# MULT is the number of positions of the site's orbit in the cell; ANISO is 1
# when the site has an anisotropic tensor (its U values follow), else 0.
import sys
import gemmi

doc = gemmi.cif.read_file(sys.argv[1])
block = next(b for b in doc if b.find_value('_atom_site_fract_x') or len(b.find_loop('_atom_site_fract_x')))
s = gemmi.make_small_structure_from_block(block)
group = s.find_spacegroup()
if group is None:
    for tag in ('_symmetry_space_group_name_Hall', '_space_group_name_Hall'):
        if block.find_value(tag):
            hall = gemmi.cif.as_string(block.find_value(tag)).strip()
            group = gemmi.find_spacegroup_by_ops(gemmi.symops_from_hall(hall))
            break
if group is not None:
    ops = group.operations()
else:
    rows = list(block.find_loop('_space_group_symop_operation_xyz')) or list(block.find_loop('_symmetry_equiv_pos_as_xyz'))
    # an operator listed again (up to whole cells) is one operator
    distinct = {gemmi.Op(gemmi.cif.as_string(r)).wrap().triplet() for r in rows}
    ops = gemmi.GroupOps([gemmi.Op(t) for t in sorted(distinct)])
    ops.add_missing_elements()
    group = gemmi.find_spacegroup_by_ops(ops)
    ref = block.find_value('_space_group_name_H-M_ref')
    if not rows and ref:
        group = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(ref).strip())
        ops = group.operations()
ops = list(ops)
c = s.cell
print('cell', c.a, c.b, c.c, c.alpha, c.beta, c.gamma)
print('group', group.number if group is not None else 0, len(ops))
for site in s.sites:
    images = set()
    for op in ops:
        p = op.apply_to_xyz([site.fract.x, site.fract.y, site.fract.z])
        images.add(tuple(round(v - int(v // 1), 4) % 1.0 for v in p))
    a = site.aniso
    aniso = a.nonzero()
    u = [a.u11, a.u22, a.u33, a.u12, a.u13, a.u23] if aniso else [0.0] * 6
    print('site', site.label, site.element.name, site.fract.x, site.fract.y, site.fract.z, site.occ, len(images),
          site.u_iso, int(aniso), *u)
