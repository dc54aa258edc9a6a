/*
 * Computes the squared structure factor of one reflection, times the phase's F2MULT, by summing
 * over atoms and symmetry operators. turn_vector prepares the operator terms, then the phase
 * angles are gathered so that sines and cosines come from one call, and a second pass adds the
 * thermal and scattering factors. Work buffers belong to the thread, while the model and tables
 * are shared. Depending on Irf, the ASFA and BSFA entries of the reflection are either read as a
 * contribution or overwritten with the result.
 */
#include "structure_factor_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control_model.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace structure_factor_value {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;

namespace {

// The scattering vector turned by the operators of the reduced set.
struct Operator_Terms {
  int n = 0;
  double H[cm::Max_Sym_Ops][3];
  double ht[cm::Max_Sym_Ops];
  double hh[cm::Max_Sym_Ops][6];
};

void turn_vector(const vec3<float>& h, const latx_crystallographic_symmetry::Space_Group_Type& SpG, int Nsym,
                 Operator_Terms& ops) {
  ops.n = std::clamp(std::min(Nsym, SpG.Multiplicity), 0, cm::Max_Sym_Ops);
  for (int m = 0; m < ops.n; ++m) {
    const auto& op = (&SpG.SymOp(1))[m];
    const latx_math_3d::mat3<int> R = op.Rot_Mat;
    double* H = ops.H[m];
    // Row times matrix: for the operator -x, -y, z, h = (1, 2, 0) becomes (-1, -2, 0), and hh is
    // 1, 4, 0, 4, 0, 0.
    for (int i = 1; i <= 3; ++i) H[i - 1] = h[0] * R(1, i) + h[1] * R(2, i) + h[2] * R(3, i);
    ops.ht[m] = h[0] * op.Transl[0] + h[1] * op.Transl[1] + h[2] * op.Transl[2];
    ops.hh[m][0] = H[0] * H[0], ops.hh[m][1] = H[1] * H[1], ops.hh[m][2] = H[2] * H[2];
    ops.hh[m][3] = 2 * H[0] * H[1], ops.hh[m][4] = 2 * H[0] * H[2], ops.hh[m][5] = 2 * H[1] * H[2];
  }
}

}  // namespace

void Crystal_Structure_Factor_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                    const vec3<float>& H, float Ss, float& result) {
  // One table per thread (the loops of the searches call it from several
  // threads), made at the thread's first call: held in the threads' own
  // storage, its 30 KB would be cleared at the start of every thread.
  thread_local const std::unique_ptr<Operator_Terms> table(new Operator_Terms);
  Operator_Terms& ops = *table;
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  turn_vector(H, phase.Space_Group, Nsym, ops);
  const bool acentric = Cen == 1;
  double A1 = 0.0, A2 = 0.0, B1 = 0.0, B2 = 0.0;
  // Form factors are stored from the last reflection backwards: Ilast = 100, Iref = 98 and 5 atoms
  // give base 10, entries 11 to 15.
  const int table_base = (Ilast - Iref) * Nat;
  const float* f_table = Nat > 0 ? &wa::VAR(table_base + 1, 1) : nullptr;
  const int* species = Nat > 0 ? &ss::ATOM_SPE(Iat0 + 1, Ipat) : nullptr;
  const float* fpp_table = &ss::SPE_DFPP(1, Ipat);
  // the phases of every atom and operator, their sines and cosines in one pass
  thread_local std::vector<double> t, sine, cosine;
  const std::size_t terms = static_cast<std::size_t>(std::max(Nat, 0)) * static_cast<std::size_t>(ops.n);
  // The buffers grow and do not shrink, so later calls of the same size allocate nothing; entries
  // beyond terms may be left from an earlier call.
  if (t.size() < terms) t.resize(terms), sine.resize(terms), cosine.resize(terms);
  for (int j = 0; j < Nat; ++j) {
    const float* P = &cm::Atoms(Iat0 + 1 + j).Atom_Par(1);
    for (int m = 0; m < ops.n; ++m)
      t[static_cast<std::size_t>(j * ops.n + m)] = ops.H[m][0] * P[0] + ops.H[m][1] * P[1] + ops.H[m][2] * P[2] + ops.ht[m];
  }
  if (terms > 0) structure_factors_internal::sincos_cycles(t.data(), sine.data(), cosine.data(), static_cast<int>(terms));
  for (int j = 1; j <= Nat; ++j) {
    const cm::Atom_Type& atom = cm::Atoms(Iat0 + j);
    const float* P = &atom.Atom_Par(1);  // P[s - 1]: slot s
    // the atom's operators In..Fin when both are given, as in the full structure factor
    const bool every = atom.In == 0 || atom.Fin == 0;
    // In and Fin count from 1 and include both ends: In = 3, Fin = 6 runs m = 2..5.
    const int first = every ? 0 : std::max(atom.In, 1) - 1, last = every ? ops.n : std::min(atom.Fin, ops.n);
    const double beta[6] = {P[12], P[13], P[14], P[15], P[16], P[17]};
    const bool anisotropic = beta[0] != 0 || beta[1] != 0 || beta[2] != 0 || beta[3] != 0 || beta[4] != 0 ||
                             beta[5] != 0;
    const double* c = &cosine[static_cast<std::size_t>((j - 1) * ops.n)];
    const double* sn = &sine[static_cast<std::size_t>((j - 1) * ops.n)];
    double a = 0.0, b = 0.0;
    for (int m = first; m < last; ++m) {
      const double* hh = ops.hh[m];
      const double T = anisotropic ? std::exp(-(beta[0] * hh[0] + beta[1] * hh[1] + beta[2] * hh[2] +
                                                beta[3] * hh[3] + beta[4] * hh[4] + beta[5] * hh[5]))
                                   : 1.0;
      a += T * c[m];
      // In the other case b stays 0, and so do the B sums before any stored contribution is added.
      if (acentric) b += T * sn[m];
    }
    const double w = P[4] * std::exp(-P[3] * static_cast<double>(Ss));
    const double f = f_table[j - 1];
    const int sp = std::abs(species[j - 1]);
    // The sign of the species number is ignored; a number outside the table contributes no
    // imaginary part.
    const double fpp = sp >= 1 && sp <= ss::N_SPE ? fpp_table[sp - 1] : 0.0;
    const double F1 = f * w, F2 = fpp * w;
    A1 += F1 * a;
    A2 += F2 * a;
    if (acentric) {
      B1 += F1 * b;
      B2 += F2 * b;
    }
  }
  if (kp.Irf == 3 || kp.Irf == -4) {
    A1 += wa::ASFA(Iref, Ipat);
    B1 += wa::BSFA(Iref, Ipat);
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(A1 - B2);
    wa::BSFA(Iref, Ipat) = static_cast<float>(A2 + B1);
  }
  double J = A1 * A1 + B1 * B1 + A2 * A2 + B2 * B2;
  // The plain sum of squares is the mean over h and -h; this cross term gives the value for h
  // itself. A1 = 3, B1 = 1, A2 = 1, B2 = 0.5: 11.25 - 1 = 10.25, equal to (A1 - B2)² + (A2 + B1)².
  if (std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2) J += 2.0 * (A2 * B1 - B2 * A1);
  result = static_cast<float>(phase.F2MULT * J);
}

}  // namespace structure_factor_value
