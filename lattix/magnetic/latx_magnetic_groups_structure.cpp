// The magnetic structure record in propagation-vector form: its working
// defaults, and the conversions between it and a magnetic space group.
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;
using namespace detail;

namespace {

// Largest group a structure may describe.
constexpr int max_operators = 768;

// The parent group is known and the transformation from it reads.
bool parent_known(const Magnetic_Space_Group_Type& group) {
  // Either a number or a name is enough to identify the parent group.
  if (group.parent_number <= 0 && lsu::is_blank(group.parent_name)) return false;
  if (lsu::is_blank(group.transform_from_parent)) return false;
  mat3<float> matrix{};
  vec3<float> origin{};
  // The transformation is read just to learn whether it can be; matrix and origin are discarded.
  // The error flag that this may leave set is cleared by the caller.
  lsu::get_transf(group.transform_from_parent, matrix, origin, "abc;");
  return !lsu::err_string;
}

// The moment text of the structure: u,v,w letters followed by ", 0.0".
std::string structure_moment_text(std::string_view text, bool mxmymz) {
  std::string work = lsu::trim(text);
  if (mxmymz) {
    // The m goes first and leaves a blank, which packing removes: "mx,-my,mz" becomes "u,-v,w" and
    // finally "u,-v,w, 0.0". A text not in this form keeps its letters.
    for (char& c : work) c = c == 'm' ? ' ' : c;
    for (char& c : work) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  }
  return lsu::fit_width(lsu::trim(lsu::pack_string(work)) + ", 0.0", op_text_width);
}

// Returns false so that a test can record its message and leave in a single return statement.
bool fail(std::string_view message) {
  set_err_magnetic(message);
  return false;
}

// The time inversion of operator i: its magnetic operator (with the factor
// cos 2 pi phase of a null propagation vector) is +-det(R) R.
bool time_inversion_of(const mat3<int>& r, const Mag_Sym_Oper_Type& mag, int i, int& theta) {
  // The phase is counted in full turns: 0 gives factor 1, 0.5 gives -1, and 0.25 gives 0, which is
  // neither sign and is rejected below.
  const double factor = std::cos(6.283185307179586 * static_cast<double>(mag.phase));
  const int sign = std::fabs(factor - 1.0) < 1.0e-4 ? 1 : std::fabs(factor + 1.0) < 1.0e-4 ? -1 : 0;
  const mat3<int> m = sign == 1 ? mag.rotation : negated(mag.rotation);
  // The whole matrix is compared. For the mirror diag(1,-1,1) the axial form is diag(-1,1,-1): a
  // magnetic matrix equal to it gives theta 1 at phase 0 and theta -1 at phase 0.5.
  theta = m == axial(r) ? 1 : m == negated(axial(r)) ? -1 : 0;
  if (sign != 0 && theta != 0) return true;
  return fail(" The magnetic operator of symmetry operator #" + std::to_string(i) +
              " combines no time reversal with it: the structure has no magnetic space group");
}

// The operators of the structure: reduced set, added inverses, lattice translations.
bool structure_operators(const Magnetic_Structure_Type& s, std::vector<magnetic_operator>& list) {
  // The list grows by factors: 4 reduced operators become 8 with their inverses and 16 with a
  // second lattice point. The caller has checked that the tables hold n rows, since there is no
  // test here.
  const int n = s.reduced_op_count;
  std::vector<magnetic_operator> base;
  for (int i = 1; i <= n; ++i) {
    magnetic_operator op{s.ops(i).Rot_Mat, reduced(s.ops(i).Transl), 1};
    // The 1 stored in time_inversion is a placeholder that this call overwrites. An operator that
    // fails ends the whole conversion.
    if (!time_inversion_of(op.rotation, s.mag_ops(i, 1), i, op.time_inversion)) return false;
    base.push_back(op);
  }
  if (s.centre_code == 2)
    for (int i = 0; i < n; ++i) {
      // op refers into base, which push_back may move. The new element is complete before that
      // happens, and op must not be used afterwards.
      const magnetic_operator& op = base[static_cast<std::size_t>(i)];
      // Inversion leaves an axial vector unchanged, so theta stays the same when the magnetic
      // centre code is 2. Otherwise the inversion comes with time reversal and theta changes sign.
      const int theta = s.mag_centre_code == 2 ? op.time_inversion : -op.time_inversion;
      base.push_back({negated(op.rotation),
                      reduced({-op.translation[0], -op.translation[1], -op.translation[2]}), theta});
    }
  list = base;
  const int points = std::min(s.lattice_point_count, s.lattice_translations.extent(2));
  // Point 1 is the null translation, already present as base itself, so the copies start at point
  // 2.
  for (int c = 2; c <= points; ++c)
    for (const magnetic_operator& op : base) {
      const vec3<float>& t = op.translation;
      list.push_back({op.rotation,
                      reduced({t[0] + s.lattice_translations(1, c), t[1] + s.lattice_translations(2, c),
                               t[2] + s.lattice_translations(3, c)}),
                      op.time_inversion});
    }
  return true;
}

}  // namespace

// Sets the scalar fields and fills the fixed tables, but does not touch the operators or their
// texts. A caller who wants these gone must assign a fresh record first, as
// Magnetic_Structure_From_SpG does.
void Init_Magnetic_Structure(Magnetic_Structure_Type& record) {
  lsu::assign_text(record.model_name, "Unnamed Model");
  lsu::assign_text(record.moment_frame, "Crystal_Frame");
  for (std::string* text : {&record.number_bns, &record.number_og, &record.name_bns, &record.name_og,
                            &record.parent_name})
    lsu::assign_text(*text, "");
  record.group_kind = 0;
  record.parent_number = 0;
  lsu::assign_text(record.lattice_symbol, "P");
  record.irrep_count = 0;
  for (latx::barray1<int>* a : {&record.irrep_dimension, &record.irrep_small_dimension, &record.irrep_modes_number,
                                &record.basis_counts})
    a->fill(0);
  record.irrep_id.fill(std::string(15, ' '));
  record.irrep_direction_type.fill(std::string(20, ' '));
  record.irrep_action.fill(std::string(20, ' '));
  record.mag_ops_per_op = 0;
  // Code 1 for the centre and a single lattice point make structure_operators add neither inverses
  // nor translated copies.
  record.centre_code = 1;
  record.mag_centre_code = 1;
  record.kvec_count = 0;
  record.kvectors.fill(0.0f);
  record.lattice_point_count = 1;
  record.lattice_translations.fill(0.0f);
  record.reduced_op_count = 0;
  record.multiplicity = 0;
  record.coef_indicators.fill(0);
  record.basis_functions.fill(vec3<cmpl_sp>{});
}

// Mode "mc" needs the magnetic cell, "cc" the parent group with a readable transformation. In both
// error cases, and silently for another mode, the structure is left at its defaults.
void Magnetic_Structure_From_SpG(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                 Magnetic_Structure_Type& structure) {
  structure = Magnetic_Structure_Type{};
  Init_Magnetic_Structure(structure);
  const bool parent = parent_known(group);
  // An unreadable parent transformation is no error in mode "mc", so the flag that parent_known
  // may have raised is cleared before the mode is looked at.
  lsu::init_err_string();
  // Two characters are compared in lower case, so "MC" and "mc" select the same branch.
  const std::string kind = lsu::l_case(lsu::fit_width(mode, 2));
  if (kind == "mc") {
    if (!group.mag_cell_given) {
      set_err_magnetic(" The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
      return;
    }
    lsu::assign_text(structure.model_name, "Using the magnetic cell");
    lsu::assign_text(structure.lattice_symbol, "P");
  } else if (kind == "cc") {
    if (!parent) {
      set_err_magnetic(" This option is available only if the parent group and the transformation has ben "
                       "provided! Use mode MC!");
      return;
    }
    lsu::assign_text(structure.model_name, "Using the crystal cell and k-vectors ");
    // The lattice letter is the first character of the parent symbol: "P n m a" gives "P". Leading
    // blanks are shifted out first, or a blank would be taken.
    lsu::assign_text(structure.lattice_symbol, lsu::adjustl(group.parent_name).substr(0, 1));
  } else {
    return;
  }
  structure.number_bns = group.number_bns;
  structure.number_og = group.number_og;
  structure.name_bns = group.name_bns;
  structure.name_og = group.name_og;
  structure.group_kind = group.group_kind;
  structure.parent_number = group.parent_number;
  structure.parent_name = group.parent_name;
  const int m = group.multiplicity;
  structure.mag_ops_per_op = 1;
  // The vector table was zeroed by Init_Magnetic_Structure, so a count of 1 describes a single
  // null propagation vector.
  structure.kvec_count = 1;
  structure.irrep_count = 0;
  // The group's operators are all listed one by one, so the reduced count equals the multiplicity.
  // Centre code and lattice points must stay at their defaults of 1, or structure_operators would
  // add the inverses and translations a second time.
  structure.reduced_op_count = m;
  structure.multiplicity = m;
  structure.op_texts = lcs::blank_texts(m, op_text_width);
  structure.ops = latx::barray1<Sym_Oper_Type>(m);
  structure.mag_op_texts = blank_text_table(m, 1, op_text_width);
  structure.mag_ops = latx::barray2<Mag_Sym_Oper_Type>(m, 1);
  if (!group.ops.allocated()) structure.ops.deallocate();
  // At most as many operators are copied as the group holds. mag_ops is read with the same index
  // and must be at least as long as ops.
  const int held = std::min(m, static_cast<int>(group.ops.size()));
  for (int i = 1; i <= held; ++i) {
    structure.ops(i) = group.ops(i);
    structure.mag_ops(i, 1) = group.mag_ops(i);
    if (static_cast<int>(group.op_texts.size()) >= i) lsu::assign_text(structure.op_texts(i), group.op_texts(i));
    if (static_cast<int>(group.mag_op_texts.size()) >= i)
      structure.mag_op_texts(i, 1) = structure_moment_text(group.mag_op_texts(i), group.mxmymz_form);
  }
}

// The checks run before any operator is read, because structure_operators indexes the tables
// directly. When one fails, the error is set and the group remains freshly initialized.
void Magnetic_SpG_From_Structure(const Magnetic_Structure_Type& structure, Magnetic_Space_Group_Type& group) {
  Reset_Magnetic_Space_Group(group);
  Init_Magnetic_Space_Group(group);
  const Magnetic_Structure_Type& s = structure;
  if (s.irrep_count != 0) {
    set_err_magnetic(" The magnetic structure is described by basis functions: it has no magnetic space group");
    return;
  }
  if (s.reduced_op_count < 1 || s.mag_ops_per_op != 1 || static_cast<int>(s.ops.size()) < s.reduced_op_count ||
      !s.mag_ops.allocated() || s.mag_ops.extent(1) < s.reduced_op_count) {
    set_err_magnetic(" The magnetic structure needs one magnetic operator per symmetry operator");
    return;
  }
  // A structure without propagation vectors skips this loop and is accepted like one whose vectors
  // are null.
  for (int k = 1; k <= std::min(s.kvec_count, s.kvectors.extent(2)); ++k) {
    const vec3<float> v{s.kvectors(1, k), s.kvectors(2, k), s.kvectors(3, k)};
    if (!latx_math_general::zbelongv(v)) {
      set_err_magnetic(" Only a magnetic structure with null propagation vectors has a magnetic space group");
      return;
    }
  }
  std::vector<magnetic_operator> listed;
  if (!structure_operators(s, listed)) return;
  std::vector<magnetic_operator> closure;
  // The listed operators must already be closed under multiplication, so a closure larger than the
  // list is rejected. The limit is one above the list size, for example 9 for 8 operators, which
  // leaves room for an excess operator to show.
  if (!magnetic_closure(listed, closure, static_cast<int>(listed.size()) + 1) || closure.size() > listed.size()) {
    set_err_magnetic(" The operators of the magnetic structure do not form a group");
    return;
  }
  store_operators(closure, group);
  complete_magnetic_group(group);
  // The names come after the group has been completed, so the values carried by the structure are
  // the ones that remain.
  group.number_bns = s.number_bns;
  group.number_og = s.number_og;
  group.name_bns = s.name_bns;
  group.name_og = s.name_og;
  group.parent_number = s.parent_number;
  group.parent_name = s.parent_name;
}

}  // namespace latx_magnetic_groups
