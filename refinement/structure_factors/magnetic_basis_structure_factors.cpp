// The moments of basis-function phases for the magnetic operator sums: the
// coefficients of each atom combined with the basis vectors of its
// representation for every operator.
#include "magnetic_basis_structure_factors.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "control_model.h"
#include "magnetic_moment_sums.h"
#include "work_arrays.h"

namespace magnetic_basis_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace mms = magnetic_moment_sums;
using mms::dvec;

// The representations of the phases before phase k.
int earlier_representations(int k) {
  // The sign of Ireps is dropped: with Ireps = 2 and -3 for the first two phases, phase 3 starts
  // after 5 representations. Phase 1 gets 0.
  int sum = 0;
  for (int q = 1; q < k; ++q) sum += std::abs(cm::Phases(q).Ireps);
  return sum;
}

// Both callbacks below take their count from here, so the slots and the derivatives agree; a
// negative N_Bas counts as none.
int coefficient_count(const cm::Phase_Type& phase) { return std::clamp(phase.N_Bas, 0, cm::Max_Basis_Functions); }

// Representation (numbered through the run) of atom g, 0 when it has none.
int representation(const mms::frame& f, const cm::Atom_Type& atom) {
  const cm::Phase_Type& phase = cm::Phases(f.Iph);
  // Mag is checked within its phase first, so that it cannot run into the next phase's numbers.
  if (atom.Mag < 1 || atom.Mag > std::abs(phase.Ireps)) return 0;
  const int r = earlier_representations(f.Iph) + atom.Mag;
  return r <= cm::Max_Irreps ? r : 0;
}

// Division by the edges gives components along a, b, c; Magnetic_Sum multiplies by the edges again
// after the operator sum.
dvec over_edges(const vec3<float>& b, const dvec& L) { return {b[0] / L[0], b[1] / L[1], b[2] / L[2]}; }

// D is null without a domain and in mode 'T', where the matrix has already acted on h.
dvec turned(const mms::dmat* D, const dvec& v) {
  if (!D) return v;
  const mms::dmat& m = *D;
  return {m(1, 1) * v[0] + m(1, 2) * v[1] + m(1, 3) * v[2], m(2, 1) * v[0] + m(2, 2) * v[1] + m(2, 3) * v[2],
          m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2]};
}

const mms::description& basis_description() {
  static const mms::description d{
      [](const mms::frame& f, int g, std::array<mms::parameter_slot, mms::Max_Moment_Parameters>& slots,
         std::array<mms::parameter_slot, 2>& phase_slots) {
        const cm::Atom_Type& atom = cm::Atoms(g);
        // The result -1 takes the atom out of the sum, which also keeps r = 0 from being used as
        // an index in the moment callback.
        if ((atom.N_t != 1 && atom.N_t != 3) || representation(f, atom) == 0) return -1;
        const int n = coefficient_count(cm::Phases(f.Iph));
        // Entry i - 1 must match m.dr[i - 1] and m.di[i - 1] below, since the derivatives are
        // deposited by this position.
        for (int i = 1; i <= n; ++i) slots[i - 1] = {g, Coefficient_Slot(i)};
        phase_slots[0] = {g, 12};
        return n;
      },
      [](const mms::frame& f, int g, int s, mms::operator_moment& m) {
        const cm::Atom_Type& atom = cm::Atoms(g);
        const cm::Phase_Type& phase = cm::Phases(f.Iph);
        // No operator phase is added here: the basis vectors of operator s already carry its
        // effect.
        m.psi = atom.Atom_Par(12);
        if (s > cm::Max_Sym_Ops) return;
        const int r = representation(f, atom);
        for (int i = 1; i <= coefficient_count(phase); ++i) {
          const dvec br = turned(f.D, over_edges(cm::Irrep_Basis.Bas_Real(i, r, s), f.L));
          const dvec bi = turned(f.D, over_edges(cm::Irrep_Basis.Bas_Imag(i, r, s), f.L));
          // c_i B_i: C_i (br + i bi) for a real coefficient, C_i (-bi + i br) for an imaginary one.
          const bool imaginary = phase.Real_Imag(i) == 1;
          dvec& dr = m.dr[i - 1];
          dvec& di = m.di[i - 1];
          // The moment is linear in C, so c_i B_i without C is the derivative, and it stays
          // defined when C is 0. With br = (1, 0, 0) and bi = 0 an imaginary coefficient gives dr
          // = 0, di = (1, 0, 0).
          for (int k = 0; k < 3; ++k) {
            dr[k] = imaginary ? -bi[k] : br[k];
            di[k] = imaginary ? br[k] : bi[k];
          }
          const double C = atom.Atom_Par(Coefficient_Slot(i));
          for (int k = 0; k < 3; ++k) m.r[k] += C * dr[k], m.i[k] += C * di[k];
        }
      },
      false, false};
  return d;
}

}  // namespace

// Slot 12 is stepped over because it holds MagPh: i = 6 gives 11, i = 7 gives 13.
int Coefficient_Slot(int i) { return i <= 6 ? 5 + i : 6 + i; }

void Magnetic_Sf_Basis(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                       float Ss, float& F2, bool opposite, const mat3<int>* Dmat, char Dopt, std::optional<int> v) {
  const int vector = v ? *v : wa::IHKL(Iref, Ipat);
  // The null last member (Ilast) selects the refining mode of Magnetic_Sum, which stores Mhv and
  // adds derivatives.
  const mms::request rq{Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, opposite, Dmat, nullptr, Dopt, vector, nullptr};
  mms::Magnetic_Sum(rq, basis_description(), F2);
}

void Magnetic_Sf_Basis_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                             const vec3<float>& H, float Ss, float& F2, bool opposite, const mat3<int>* Dmat,
                             char Dopt) {
  // The address of the local Ilast is valid for the duration of the call, which is as long as the
  // request is used.
  const mms::request rq{Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, opposite, Dmat, nullptr, Dopt,
                        wa::IHKL(Iref, Ipat), &Ilast};
  mms::Magnetic_Sum(rq, basis_description(), F2);
}

}  // namespace magnetic_basis_structure_factors
