// The listing of the group of k: the propagation vector, the star of k with
// the coset decomposition, the operators of G_k and the closing note.
#include <string>

#include "latx_kvector_groups.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_kvector_groups {

namespace lsu = latx_string_utilities;

namespace {

vec3<float> arm(const Group_K_Type& gk, int m) { return {gk.star_arms(1, m), gk.star_arms(2, m), gk.star_arms(3, m)}; }

vec3<float> image_of(const vec3<float>& k, const latx_math_3d::mat3<int>& r) {
  vec3<float> out{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) out[j - 1] += k[i - 1] * static_cast<float>(r(i, j));
  return out;
}

// The text of operator position of the parent group, without trailing blanks.
std::string op_text(const Space_Group_Type& g, int position) {
  // Positions count from 1. One outside the table gives an empty text, so the line is still
  // printed, with its number and no operator.
  if (position < 1 || position > static_cast<int>(g.SymopSymb.size())) return {};
  return lsu::trim(g.SymopSymb(position));
}

}  // namespace

// Needs a gk filled by Build_Group_Of_K: it reads k from the first arm and relies on the layout of
// op_positions and coset_ops set up there. Without a unit the listing goes to unit 6.
void Write_Group_K(const Group_K_Type& gk, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  const Space_Group_Type& g = gk.parent_group;
  const vec3<float> k = arm(gk, 1);
  runtime_io::write_formatted(lun, "(/,a)", "      PROPAGATION VECTOR GROUP INFORMATION");
  runtime_io::write_formatted(lun, "(a,/)", "      ====================================");
  runtime_io::write_formatted(lun, "(a,3f8.4,a)", " => The input propagation vector is: K=(", k, " )");
  runtime_io::write_formatted(lun, "(a)", gk.minus_k_equivalent ? " => K .. IS .. equivalent to -K "
                                                                 : " => K .. IS NOT .. equivalent to -K ");
  runtime_io::write_formatted(lun, "(a)",
                              " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  runtime_io::write_formatted(lun, "(a)",
                              "    The list of equivalent k-vectors are also given on the right of operators.     ");
  runtime_io::write_formatted(lun, "(a,i3,a,/)", " => The star of K is formed by the following ", gk.star_count,
                              " vectors:");

  // The longest operator text sets the field width, so the image vectors line up in one column. A
  // longest text of 12 characters gives the layout "(a,i3,a,a12,a,3f8.4,a)"; the minimum of 1
  // avoids a field of zero width.
  int width = 0;
  const int texts = std::min(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
  for (int i = 1; i <= texts; ++i) width = std::max(width, lsu::len_trim(g.SymopSymb(i)));
  const std::string coset_layout = "(a,i3,a,a" + std::to_string(std::max(width, 1)) + ",a,3f8.4,a)";
  const vec3<float> minus_k{-k[0], -k[1], -k[2]};

  for (int m = 1; m <= std::min(gk.star_count, 48); ++m) {
    // From 10 on the index needs two digits. Padding to four characters makes "k_1 " as wide as
    // "k_10", so the columns after it do not move.
    const std::string label = lsu::fit_width(runtime_format::format_line(m <= 9 ? "(a,i1)" : "(a,i2)", "k_", m), 4);
    // Modulo the lattice, so the arm is marked even when its components are not exactly those of
    // -k.
    const bool equivalent = K_Equiv_Lattice(minus_k, arm(gk, m), g.Latt_Symb);
    const std::string prefix = (equivalent ? "  Eqv. -K: " : std::string(11, ' ')) + label + " = (";
    // Representatives are stored backwards from 192: arm 1 is at 192, arm 2 at 191.
    const int representative = gk.op_positions(193 - m);
    runtime_io::write_formatted(lun, "(/,a,3f8.4,a,i3,a,a)", prefix, arm(gk, m), " )    Op: (", representative, ") ",
                                op_text(g, representative));
    // Row 1 holds the representative, already printed on the arm's own line. The rows are filled
    // without gaps, so the first zero ends the column.
    for (int row = 2; row <= 48; ++row) {
      const int position = gk.coset_ops(row, m);
      if (position == 0) break;
      if (position > static_cast<int>(g.SymOp.size())) continue;
      // The 49 blanks bring "Op: (" under the one on the arm's line: 11 for the mark, 4 for the
      // label, 4 for " = (", 24 for the three components and 6 for " )" with its blanks. The
      // vector at the right is the plain image of k, which can differ from the arm by a lattice
      // vector.
      runtime_io::write_formatted(lun, coset_layout, std::string(49, ' ') + "Op: (", position, ") ",
                                  lsu::fit_width(op_text(g, position), static_cast<std::size_t>(std::max(width, 1))),
                                  "  -> ( ", image_of(k, g.SymOp(position).Rot_Mat), " )");
    }
  }

  runtime_io::write_formatted(lun, "(/,a,/)", " => G_k has the following symmetry operators: ");
  // Reads op_positions from the front, where the operators of G_k are; the limit of 192 is the
  // length of that array.
  for (int i = 1; i <= std::min(gk.gk_op_count, 192); ++i)
    runtime_io::write_formatted(lun, "(a,i3,a,i3,a,a)", "    ", i, " SYMM(", gk.op_positions(i), ") = ",
                                op_text(g, gk.op_positions(i)));

  // The note is printed only when both conditions hold: -K is not equivalent to K and the parent
  // group has no centre of symmetry.
  if (!gk.minus_k_equivalent && g.Centre_Kind == 1) {
    runtime_io::write_formatted(lun, "(/,a)",
                                " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    runtime_io::write_formatted(
        lun, "(a)", "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    runtime_io::write_formatted(
        lun, "(a)", "    vector k=-K should be included in applications where final vector components have ");
    runtime_io::write_formatted(lun, "(a,/)", "    to be real values.   ");
  }
}

}  // namespace latx_kvector_groups
