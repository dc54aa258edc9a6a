// What the structure-factor routines share.
#include "structure_factors_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "control_model.h"
#include "scattering_species.h"
#include "work_arrays.h"

namespace structure_factors_internal {

namespace cm = control_model;
namespace ss = scattering_species;

bool atom_derivatives_wanted(int Iph) {
  return cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) < 2 && (cm::Phases(Iph).NOATREF & 1) == 0;
}

amplitude species_amplitude(int sp, int Ipat, double Ss, bool electron) {
  // Objects carry a negative species index, so this return also keeps them from indexing the
  // species arrays.
  if (sp < 1) return {};
  if (ss::Has_Form_Table(sp, Ipat)) {
    float f = 0.0f;
    // The table is entered at 2000 s: Ss = 0.0625 gives s = 0.25 and the argument 500. This branch
    // returns before the electron conversion, so a user table is taken as it stands.
    ss::Interpolate_Form_Factor(Ipat, static_cast<float>(2000.0 * std::sqrt(Ss)), sp, f);
    return {f + ss::SPE_DFP(sp, Ipat), ss::SPE_DFPP(sp, Ipat)};
  }
  double f = ss::Coefficient_Form_Factor(sp, Ipat, Ss) + ss::SPE_DFP(sp, Ipat);
  if (electron) f = ss::Electron_Form_Factor(sp, Ipat, f, Ss);
  return {f, ss::SPE_DFPP(sp, Ipat)};
}

void operator_terms::set(int k, const vec3<double>& h, const latx_math_3d::mat3<int>& R, const vec3<float>& tr) {
  vec3<double>& r = hr[k];
  for (int i = 1; i <= 3; ++i) r[i - 1] = h[0] * R(1, i) + h[1] * R(2, i) + h[2] * R(3, i);
  ht[k] = h[0] * tr[0] + h[1] * tr[1] + h[2] * tr[2];
  hh[k] = {r[0] * r[0], r[1] * r[1], r[2] * r[2], 2 * r[0] * r[1], 2 * r[0] * r[2], 2 * r[1] * r[2]};
}

void rotate_scattering_vector(const vec3<double>& h, const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                              int Nsym, operator_terms& ops) {
  // The count is held within the fixed arrays of operator_terms, and a negative Nsym gives no
  // operators. Slot k holds operator k + 1 of the group.
  ops.n = std::clamp(std::min(Nsym, SpG.Multiplicity), 0, Max_Operators);
  for (int k = 0; k < ops.n; ++k) ops.set(k, h, SpG.SymOp(k + 1).Rot_Mat, SpG.SymOp(k + 1).Transl);
}

void sincos_cycles(const double* t, double* s, double* c, int n) {
  using v4 = double __attribute__((vector_size(4 * sizeof(double))));
  constexpr double round_shift = 6755399441055744.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    v4 x;
    std::memcpy(&x, t + i, sizeof x);
    // This rounds only if the additions are done in the written order; a compiler allowed to
    // reassociate would cancel the shift.
    x -= (x + round_shift) - round_shift;
    const v4 q = (4.0 * x + round_shift) - round_shift;
    const v4 a = twopi * (x - 0.25 * q), a2 = a * a;
    const v4 sn =
        a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 + a2 * (-1.0 / 39916800))))));
    const v4 cs =
        1.0 + a2 * (-0.5 + a2 * (1.0 / 24 + a2 * (-1.0 / 720 + a2 * (1.0 / 40320 + a2 * (-1.0 / 3628800 + a2 / 479001600)))));
    // r is 0 for an even q and +-1 for an odd one. For t = 0.3, q = 1 and 0.05 cycles remain, so
    // the sine is cs and the cosine is -sn.
    const v4 r = q - 2.0 * ((0.5 * q + round_shift) - round_shift);
    const v4 odd = r * r, even = 1.0 - odd, turn = 1.0 - 0.5 * q * q;
    const v4 vs = odd * q * cs + even * turn * sn, vc = -odd * q * sn + even * turn * cs;
    std::memcpy(s + i, &vs, sizeof vs);
    std::memcpy(c + i, &vc, sizeof vc);
  }
  // The last one to three phases use the scalar form: n = 10 makes two blocks and two single
  // calls.
  for (; i < n; ++i) sincos_cycles(t[i], s[i], c[i]);
}

void add_derivative(int n, double value) {
  latx::barray1<float>& deriv = work_arrays::DERIV;
  if (n >= deriv.lbound(1) && n <= deriv.ubound(1)) deriv(n) += static_cast<float>(value);
}

float phase_angle(double A, double B) {
  constexpr double pi = 3.14159265358979323846;
  const double K = A * A + B * B;
  const double sigma = K >= 1e-5 ? std::clamp(B / std::sqrt(K), -1.0, 1.0) : 0.0;
  double phi = std::asin(sigma);
  // A = B = -1 gives asin = -pi/4 and so 5 pi/4; A = 1, B = -1 is lifted by 2 pi to 7 pi/4.
  if (A < 0.0) phi = pi - phi;
  if (phi < 0.0) phi += 2.0 * pi;
  return static_cast<float>(phi);
}

}  // namespace structure_factors_internal
