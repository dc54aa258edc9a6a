// Moments induced by an applied magnetic field through the local
// susceptibility tensors of the atoms, restricted to their site symmetry.
#include <array>

#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_structures.h"
#include "latx_math_3d.h"
#include "runtime_io.h"

namespace latx_magnetic_structures {

void calc_induced_moments(const Cell_Type& cell, const Space_Group_Type& spg, float field_strength,
                          const vec3<float>& field_direction, mAtom_List_Type& am, std::optional<int> unit) {
  const float length = latx_math_3d::veclength(cell.Cr_Orth_cel, field_direction);
  vec3<float> h{};
  // The division by the metric length leaves h in crystal components with field_strength as its
  // magnitude: a direction (0, 0, 2) of length 10 under a field of 5 gives (0, 0, 1).
  for (int c = 0; c < 3; ++c) h[c] = field_strength * field_direction[c] / length;
  if (unit) runtime_io::write_formatted(*unit, "(a,3f8.4)", " => Applied Magnetic Field: ", h);
  std::array<int, 6> codes{1, 2, 3, 4, 5, 6};
  std::array<float, 6> multipliers{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  int counter = 1;
  for (int i = 1; i <= am.natoms; ++i) {
    latx_atoms::mAtom_Record_Type& a = am.atoms(i);
    // The site symmetry acts on a.chi before the matrix is built from it, so the moment below
    // follows from the restricted tensor. The counter is carried on from atom to atom.
    latx_atoms::Get_Tensor_Symmetry_Codes(a.x, a.chi, spg, counter, codes, multipliers);
    latx_math_3d::mat3<float> chi{};
    // The six components are stored in the order 11, 22, 33, 12, 13, 23.
    chi(1, 1) = a.chi[0];
    chi(2, 2) = a.chi[1];
    chi(3, 3) = a.chi[2];
    chi(1, 2) = chi(2, 1) = a.chi[3];
    chi(1, 3) = chi(3, 1) = a.chi[4];
    chi(2, 3) = chi(3, 2) = a.chi[5];
    const vec3<float> moment = latx_math_3d::matmul(chi, h);
    // The moment becomes the real part of coefficient set 1; its imaginary part is cleared so that
    // no earlier value stays in it.
    for (int c = 1; c <= 3; ++c) {
      a.fc_real(c, 1) = moment[static_cast<std::size_t>(c - 1)];
      a.fc_imag(c, 1) = 0.0f;
    }
    if (!unit) continue;
    runtime_io::write_formatted(*unit, "(a,i3,a,6f8.4)", " Atom # ", i, " Chi      values: ", a.chi);
    runtime_io::write_formatted(*unit, "(a,6i4,6f6.2)", "            Chi constraints: ", codes, multipliers);
    runtime_io::write_formatted(*unit, "(a,3f8.4)", "            Induced  Moment: ", moment);
  }
}

}  // namespace latx_magnetic_structures
