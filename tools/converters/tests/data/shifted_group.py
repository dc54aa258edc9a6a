# The operators of a space group with its origin moved, and the multiplicities
# of sites, as cctbx gives them.
#   shifted_group.py SYMBOL SHIFT
# SYMBOL is a Hermann-Mauguin symbol of the tables ("F d -3 m:2"), SHIFT the
# change of basis that moves the origin ("x+1/8,y+1/5,z+1/3"): the new
# coordinates of a point are its old ones plus the shift. Prints the line
# "order N", then one line "op TEXT" per operator of the moved group
# (centring copies and inversion partners included), then one line
# "site X Y Z X' Y' Z' MULT" per Wyckoff position of the group: a point of the
# position (the position applied to a point of no symmetry), in the old
# coordinates and in the new, and its multiplicity.
import sys

from cctbx import sgtbx

symbol, shift = sys.argv[1], sys.argv[2]
group = sgtbx.space_group(sgtbx.space_group_symbols(symbol), t_den=720)
change = sgtbx.change_of_basis_op(sgtbx.rt_mx(shift, r_den=1, t_den=1440)).new_denominators(12, 1440)
moved = group.change_basis(change)
print("order", moved.order_z())
for op in moved.all_ops():
    print("op", op)
# The multiplicity of a site, which the move of the origin keeps, is that in
# the tabulated group; it depends on the metric only through the tolerance of
# site_symmetry, and a cell of the group's family serves.
tabulated = sgtbx.space_group_info(symbol)
cell = tabulated.any_compatible_unit_cell(volume=500)
table = tabulated.wyckoff_table()
for k in range(table.size()):
    site = table.position(k).special_op() * (0.0813, 0.1761, 0.2917)
    site = [v - (v // 1) for v in site]
    new = [v - (v // 1) for v in change.c() * site]
    multiplicity = sgtbx.site_symmetry(cell, tabulated.group(), site, min_distance_sym_equiv=0.01).multiplicity()
    print("site", " ".join("%.8f" % v for v in site + new), multiplicity)
