/*
 * Manages the module's shared error state, a flag with its message, and returns a magnetic space
 * group to its default values, either in part or as a whole.
 */
#include "latx_magnetic_groups.h"
#include "latx_module_error.h"

namespace latx_magnetic_groups {

void init_err_magnetic() {
  latx::clear_error(err_magnetic, err_magnetic_mess);
}

void set_err_magnetic(std::string_view message) {
  latx::raise_error(err_magnetic, err_magnetic_mess, message);
}

// Copies the listed fields from a default object and leaves any other field as it was. A field
// added to the type is reset here only if it is added to this list.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) {
  const Magnetic_Space_Group_Type fresh;
  group.shubnikov_number = fresh.shubnikov_number;
  group.number_bns = fresh.number_bns;
  group.number_og = fresh.number_og;
  group.name_bns = fresh.name_bns;
  group.name_og = fresh.name_og;
  group.group_kind = fresh.group_kind;
  group.parent_number = fresh.parent_number;
  group.parent_name = fresh.parent_name;
  group.standard_setting = fresh.standard_setting;
  group.mxmymz_form = fresh.mxmymz_form;
  group.mag_cell_given = fresh.mag_cell_given;
  group.moment_constraints_given = fresh.moment_constraints_given;
  group.transform_from_parent = fresh.transform_from_parent;
  group.transform_to_standard = fresh.transform_to_standard;
  group.multiplicity = fresh.multiplicity;
  group.kvec_count = fresh.kvec_count;
}

// Replaces the whole object, so nothing of the old contents survives.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) { group = Magnetic_Space_Group_Type{}; }

}  // namespace latx_magnetic_groups
