// The Fourier coefficients of the magnetic moments of a phase whose moments
// are given in spherical form, listed by their components along a, b and c.
#include <cstdlib>

#include "control_model.h"
#include "exports_internal.h"
#include "runtime_format.h"
#include "structure_exports.h"

namespace structure_exports {

void List_Fourier_Components(int pattern, int phase, int atom_offset) {
  (void)pattern;  // the components are those of the phase's own cell
  const control_model::Phase_Type& ph = control_model::Phases(phase);
  const int jbt = std::abs(ph.Jbt);
  if (ph.Jbt >= 0 || (jbt != 1 && jbt != 10 && jbt != 15)) return;
  const auto& cell = control_model::Cells.Phase_Cell(phase);
  using runtime_format::format_line;
  Put(Listing_Unit, "");
  Put(Listing_Unit, format_line("(A,I3,A)", " => Fourier coefficients of the magnetic moments of phase", phase,
                                " (components along a, b, c in Bohr magnetons)"));
  Put(Listing_Unit, "    Atom          Rx        Ry        Rz        Ix        Iy        Iz     Phase");
  for (int i = 1; i <= ph.Nat; ++i) {
    const control_model::Atom_Type& a = control_model::Atoms(atom_offset + i);
    if (jbt != 1 && a.N_t != 1 && a.N_t != 3) continue;
    const auto P = [&](int k) { return a.Atom_Par(k); };
    vec3<float> R{}, I{};
    Spherical_To_Crystal_Moment(P(6), P(7), P(8), cell.Orth_Cr_cel, cell.lengths, R);
    Spherical_To_Crystal_Moment(P(9), P(10), P(11), cell.Orth_Cr_cel, cell.lengths, I);
    Put(Listing_Unit, format_line("(4X,A6,2X,6F10.4,F10.5)", a.Atom.substr(0, 6), R[0], R[1], R[2], I[0], I[1], I[2], P(12)));
  }
}

}  // namespace structure_exports
