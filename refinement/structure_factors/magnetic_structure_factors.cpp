// The structure factor of magnetic space-group phases: nuclear sums and the
// magnetic structure-factor vector over all operators of the group, the
// moment cache of a cycle, and the derivatives of both intensity factors.
#include "magnetic_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace magnetic_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
using run_dimensions::NATS;

constexpr double bohr_length = 0.269542;  // magnetic scattering length of one Bohr magneton, 10^-12 cm
constexpr double degree = 0.017453292;

using dvec = std::array<double, 3>;
using dmat = latx_math_3d::mat3<double>;

dvec times(const dmat& m, const dvec& v) {
  return {m(1, 1) * v[0] + m(1, 2) * v[1] + m(1, 3) * v[2], m(2, 1) * v[0] + m(2, 2) * v[1] + m(2, 3) * v[2],
          m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2]};
}

void add_scaled(dmat& to, double s, const dmat& m) {
  for (int i = 0; i < 9; ++i) to.e[i] += s * m.e[i];
}

// The sums of one atom over the operators and their derivatives.
struct atom_terms {
  sfi::atom_sums nuclear;           // C1 = sum T cos, S1 = sum T sin, with the nuclear weights
  bool magnetic = false;            // a magnetic atom on a reflection with a magnetic part
  double p = 0.0, pu = 0.0;         // its magnetic amplitude, and per unit occupancy
  dvec m_axis{};                    // the moment divided by the cell edges, m_i / L_i
  dmat C{}, S{};                    // sum T cos M', sum T sin M'
  std::array<double, 3> dA{}, dB{}; // nuclear sums by the positions
  std::array<double, 6> dAb{}, dBb{};
  std::array<dmat, 3> dC{}, dS{};   // magnetic sums by the positions
  std::array<dmat, 6> dCb{}, dSb{}; // and by the betas
};

// These three are shared by all calls and overwritten by each one, so two evaluations must not run
// at the same time. The vector keeps its storage between reflections.
std::vector<atom_terms> terms;
sfi::operator_terms ops;
// Entry k belongs to operator k of ops; both are filled in the same loop.
std::array<dmat, sfi::Max_Operators> moment_ops;

// Brings the moments of the phase to components along the unit axis vectors, whichever way slots
// 6-8 describe them. Jbt of 1 or more means the slots already hold such components and are copied;
// otherwise they are a modulus and two angles.
void fill_moment_cache(int Iph, int Ipat, int Nat, int Iat0) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const latx_math_3d::mat3<float>& K = cm::Cells.Phase_Cell(Iph).Orth_Cr_cel;
  const bool spherical = cm::Phases(Iph).Jbt < 1;
  for (int g = Iat0 + 1; g <= Iat0 + Nat; ++g) {
    const cm::Atom_Type& atom = cm::Atoms(g);
    // Skipped atoms keep whatever Moment held before. The structure-factor sum applies the same
    // N_t test before it reads Moment, and the two tests must stay alike.
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    const latx::barray1<float>& P = atom.Atom_Par;
    if (!spherical) {
      for (int i = 1; i <= 3; ++i) cm::Calc.Moment(i, g) = P(5 + i);
      continue;
    }
    // Slot 7 is the azimuth and slot 8 the polar angle: phi = 0 and theta = 90 give the Cartesian
    // moment (Rm, 0, 0).
    const double Rm = P(6), phi = P(7) * degree, theta = P(8) * degree;
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const dvec cart{Rm * st * cp, Rm * st * sp, Rm * ct};
    // The factor degree makes the two angular derivatives per degree, the unit in which the angles
    // are refined.
    const double r = Rm * degree;
    const dvec dphi{-r * st * sp, r * st * cp, 0.0}, dtheta{r * cp * ct, r * sp * ct, -r * st};
    for (int i = 1; i <= 3; ++i) {
      const double k_cart = K(i, 1) * cart[0] + K(i, 2) * cart[1] + K(i, 3) * cart[2];
      cm::Calc.Moment(i, g) = static_cast<float>(kp.Cell_Par(i) * k_cart);
      // The derivatives are stored still in the Cartesian frame, unlike Moment; the derivative
      // pass applies K to them later.
      cm::Calc.Moment_Dphi(i, g) = static_cast<float>(dphi[i - 1]);
      cm::Calc.Moment_Dtheta(i, g) = static_cast<float>(dtheta[i - 1]);
    }
  }
  cm::Calc.MOM_DONE(Iph) = 1;
}

}  // namespace

// Works in two passes over the atoms. The first adds up the operator sums of each atom, keeps them
// in terms and forms the phase totals; the second turns the kept sums into derivatives, which it
// can do only once the totals, and with them the gradients Gc and Gs, are known.
void Magnetic_Ff_Structure_Factor(int Ipat, int Iref, int Iph, int Nat, int Iat0, int Cen, const vec3<float>& H,
                                  float Ss, float& F2N, float& F2M, const mat3<int>* Dmat,
                                  const vec3<float>* Dshift, const char* Dopt) {
  // Dopt counts only together with a matrix; without either one the option is 'N'.
  const char option = Dmat && Dopt ? *Dopt : 'N';
  dmat D = latx_math_3d::identity3<double>();
  if (Dmat)
    for (int i = 0; i < 9; ++i) D.e[i] = Dmat->e[i];
  dvec h{H[0], H[1], H[2]};
  // The row vector h multiplies D from the left, so the sum runs down the columns of D.
  if (option == 'T')
    for (int j = 1; j <= 3; ++j) h[j - 1] = H[0] * D(1, j) + H[1] * D(2, j) + H[2] * D(3, j);
  if (cm::Calc.MOM_DONE(Iph) == 0) fill_moment_cache(Iph, Ipat, Nat, Iat0);

  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const dvec L{kp.Cell_Par(1), kp.Cell_Par(2), kp.Cell_Par(3)};
  // The metric of the unit axis vectors: ones on the diagonal and the cosines of the cell angles
  // elsewhere.
  dmat metric = latx_math_3d::identity3<double>();
  metric(2, 3) = metric(3, 2) = std::cos(kp.Cell_Par(4) * degree);
  metric(1, 3) = metric(3, 1) = std::cos(kp.Cell_Par(5) * degree);
  metric(1, 2) = metric(2, 1) = std::cos(kp.Cell_Par(6) * degree);
  // Kind 0 is purely nuclear, 2 has both parts, and any other value is purely magnetic.
  const int kind = wa::IHKL(Iref, Ipat);
  const bool nuclear = kind == 0 || kind == 2, magnetic = kind != 0;
  const bool acentric = Cen == 1;
  const bool derivatives = sfi::atom_derivatives_wanted(Iph);

  const latx_magnetic_groups::Magnetic_Space_Group_Type& mg = Phase_MGp(Iph);
  // The count is limited by both operator lists and by the fixed arrays, so a group with short
  // lists cannot be read past its end. With no operators all sums stay zero.
  ops.n = std::clamp(std::min({mg.multiplicity, static_cast<int>(mg.ops.size()), static_cast<int>(mg.mag_ops.size())}),
                     0, sfi::Max_Operators);
  for (int k = 0; k < ops.n; ++k) {
    ops.set(k, h, mg.ops(k + 1).Rot_Mat, mg.ops(k + 1).Transl);
    dmat M{};
    for (int i = 0; i < 9; ++i) M.e[i] = mg.mag_ops(k + 1).rotation.e[i];
    // M D applies the domain matrix to the moment first and the operator after it. With 'T' the
    // domain already sits in h and must not enter twice.
    moment_ops[k] = Dmat && option != 'T' ? latx_math_3d::matmul(M, D) : M;
  }

  terms.assign(static_cast<std::size_t>(std::max(Nat, 0)), atom_terms{});
  sfi::phase_sums sums;
  dvec Mc{}, Ms{};
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    dvec x{P(1), P(2), P(3)};
    // Positions are transformed only when a translation is given; with Dmat alone they stay as
    // they are. The position derivatives below repeat this test.
    if (Dshift) {
      x = times(D, x);
      for (int i = 0; i < 3; ++i) x[i] += (*Dshift)[i];
    }
    const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    atom_terms& a = terms[j - 1];
    if (nuclear) {
      const sfi::amplitude amp = sfi::species_amplitude(ss::ATOM_SPE(g, Ipat), Ipat, Ss, false);
      a.nuclear.Pu = amp.f * Tiso, a.nuclear.Qu = amp.fpp * Tiso;
      a.nuclear.P = a.nuclear.Pu * P(5), a.nuclear.Q = a.nuclear.Qu * P(5);
    }
    a.magnetic = magnetic && (atom.N_t == 1 || atom.N_t == 3);
    if (a.magnetic) {
      const int sm = ss::ATOM_SPE(NATS + g, Ipat);
      // An atom without a magnetic species gets a form factor of 1. The magnetic species are kept
      // NATS places after the ordinary ones.
      const double fm = sm != 0 ? ss::Magnetic_Form_Factor(std::abs(sm), Ipat, Ss) : 1.0;
      a.pu = bohr_length * Tiso * fm;
      a.p = a.pu * P(5);
      // The operator matrices act on components divided by the cell edges. The edges are
      // multiplied back when Mc and Ms are formed, so both steps must change together.
      for (int i = 0; i < 3; ++i) a.m_axis[i] = cm::Calc.Moment(i + 1, g) / L[i];
    }
    const bool betas = derivatives && atom.N_t >= 2;
    for (int k = 0; k < ops.n; ++k) {
      const vec3<double>& hr = ops.hr[k];
      double sine, cosine;
      sfi::sincos_cycles(hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ops.ht[k], sine, cosine);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      const double Tc = T * cosine, Ts = T * sine;
      a.nuclear.C1 += Tc;
      // The nuclear sine sum stays zero unless Cen is 1. dB and dBb follow the same condition, so
      // that the derivatives match the sums.
      if (acentric) a.nuclear.S1 += Ts;
      if (a.magnetic) {
        add_scaled(a.C, Tc, moment_ops[k]);
        add_scaled(a.S, Ts, moment_ops[k]);
      }
      if (!derivatives) continue;
      for (int i = 0; i < 3; ++i) {
        const double w = sfi::twopi * hr[i];
        // The derivative of cos 2 pi h.x by x_i is -2 pi h_i sin 2 pi h.x. It is taken by the
        // transformed position; the way back through D comes in the second pass.
        a.dA[i] -= Ts * w;
        if (acentric) a.dB[i] += Tc * w;
        if (a.magnetic) {
          add_scaled(a.dC[i], -Ts * w, moment_ops[k]);
          add_scaled(a.dS[i], Tc * w, moment_ops[k]);
        }
      }
      if (!betas) continue;
      for (int b = 0; b < 6; ++b) {
        const double w = ops.hh[k][b];
        // The betas enter through the exponential factor T alone, so each derivative is the term
        // itself times minus its index product.
        a.dAb[b] -= Tc * w;
        if (acentric) a.dBb[b] -= Ts * w;
        if (a.magnetic) {
          add_scaled(a.dCb[b], -Tc * w, moment_ops[k]);
          add_scaled(a.dSb[b], -Ts * w, moment_ops[k]);
        }
      }
    }
    sums.add(a.nuclear);
    if (a.magnetic) {
      const dvec cm_ = times(a.C, a.m_axis), sm_ = times(a.S, a.m_axis);
      // The cosine and sine parts are kept as two real vectors, which the projection below treats
      // separately.
      for (int i = 0; i < 3; ++i) Mc[i] += a.p * L[i] * cm_[i], Ms[i] += a.p * L[i] * sm_[i];
    }
  }

  const double q = phase.SFMULT, q2 = phase.F2MULT;
  // The choice between the plain A^2 + B^2 and averaged() is also passed to intensity_derivative,
  // so that the intensity and its derivatives are of the same form.
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  F2N = 0.0f;
  if (nuclear) {
    const double A = sums.A(), B = sums.B();
    wa::ASFA(Iref, Ipat) = static_cast<float>(q * A);
    wa::BSFA(Iref, Ipat) = static_cast<float>(q * B);
    if (cm::Patterns(Ipat).Fou != 0 || cm::Job_Options.Rpa == -1) wa::FHASEN(Iref, Ipat) = sfi::phase_angle(A, B);
    F2N = static_cast<float>(q2 * (exact ? A * A + B * B : sums.averaged()));
  }
  // With M along the unit axis vectors, h_i / L_i makes u.M the scalar product of the scattering
  // vector and M.
  const dvec u{h[0] / L[0], h[1] / L[1], h[2] / L[2]};
  auto perpendicular = [&](const dvec& M, dvec& grad) {  // |M|^2 - (Q.M)^2/|Q|^2 and its gradient
    const dvec gM = times(metric, M);
    const double uM = u[0] * M[0] + u[1] * M[1] + u[2] * M[2];
    // |Q|^2 equals 4 Ss, hence 0.25 / Ss. For a cubic edge of 4 and h = (1, 0, 0), u is (0.25, 0,
    // 0), Ss is 1/64 and the factor is 16; M = (2, 0, 0) then gives 4 - 16 * 0.5^2 = 0, as M lies
    // along Q. At Ss = 0 there is no direction to project on and the whole |M|^2 remains.
    const double along = Ss > 0.0f ? 0.25 / Ss : 0.0;
    for (int i = 0; i < 3; ++i) grad[i] = 2.0 * (gM[i] - along * uM * u[i]);
    return gM[0] * M[0] + gM[1] * M[1] + gM[2] * M[2] - along * uM * uM;
  };
  // Gs stays zero when the sine part is left out of F2M, which drops that part from the
  // derivatives too.
  dvec Gc{}, Gs{};
  F2M = 0.0f;
  // Cleared first, so that a purely nuclear reflection does not keep the vector of an earlier
  // evaluation.
  for (int i = 1; i <= 3; ++i) wa::Mhv(i, Iref) = {};
  if (magnetic) {
    double perp = perpendicular(Mc, Gc);
    if (acentric) perp += perpendicular(Ms, Gs);
    F2M = static_cast<float>(q2 * perp);
    for (int i = 1; i <= 3; ++i)
      wa::Mhv(i, Iref) = std::complex<float>(static_cast<float>(q * Mc[i - 1]), static_cast<float>(q * Ms[i - 1]));
  }
  if (!derivatives) return;

  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const atom_terms& a = terms[j - 1];
    // The derivatives of one slot, nuclear (sign of the multiplier) and magnetic (the multiplier).
    auto deposit = [&](int slot, double nuclear_G, double magnetic_G) {
      const int n = atom.Atom_Lcode(slot);
      if (n == 0) return;
      sfi::add_derivative(n, sfi::sign_of(atom.Atom_Code(slot)) * nuclear_G + atom.Atom_Code(slot) * magnetic_G);
    };
    // A purely magnetic reflection gives zero here without touching the nuclear sums.
    auto nuclear_G = [&](const sfi::phase_sums& ds) { return nuclear ? q2 * sfi::intensity_derivative(sums, ds, exact) : 0.0; };
    // The chain rule through the gradients: dF2M = Gc.dMc + Gs.dMs. M is a product of operator
    // sums, moment and amplitude, so a caller passes the derivative of one of these factors and
    // the plain values of the other two.
    auto magnetic_G = [&](const dmat& dCm, const dmat& dSm, const dvec& m, double p) {
      if (!a.magnetic) return 0.0;
      const dvec c = times(dCm, m), s = times(dSm, m);
      double G = 0.0;
      for (int i = 0; i < 3; ++i) G += Gc[i] * p * L[i] * c[i] + Gs[i] * p * L[i] * s[i];
      return q2 * G;
    };
    std::array<double, 3> Gn{}, Gm{};
    for (int i = 0; i < 3; ++i) {
      Gn[i] = nuclear_G(sfi::through_sums(a.nuclear, a.dA[i], 0.0, a.dB[i], 0.0));
      Gm[i] = magnetic_G(a.dC[i], a.dS[i], a.m_axis, a.p);
    }
    for (int i = 1; i <= 3; ++i) {
      double gn = Gn[i - 1], gm = Gm[i - 1];
      if (Dshift) {
        gn = gm = 0.0;
        // From x' = D x + shift, the derivative by x_i gathers those by all x'_m weighted with
        // column i of D.
        for (int m = 1; m <= 3; ++m) gn += D(m, i) * Gn[m - 1], gm += D(m, i) * Gm[m - 1];
      }
      deposit(i, gn, gm);
    }
    // Slot 4 acts only through exp(-B Ss), so its derivative is the amplitude times -Ss.
    deposit(4, nuclear_G(sfi::through_weights(a.nuclear, -Ss * a.nuclear.P, -Ss * a.nuclear.Q)),
            magnetic_G(a.C, a.S, a.m_axis, -Ss * a.p));
    // The amplitudes per unit occupancy are used instead of a division by slot 5, so an occupancy
    // of zero is allowed.
    deposit(5, nuclear_G(sfi::through_weights(a.nuclear, a.nuclear.Pu, a.nuclear.Qu)),
            magnetic_G(a.C, a.S, a.m_axis, a.pu));
    if (atom.N_t >= 2)
      for (int b = 0; b < 6; ++b)
        deposit(13 + b, nuclear_G(sfi::through_sums(a.nuclear, a.dAb[b], 0.0, a.dBb[b], 0.0)),
                magnetic_G(a.dCb[b], a.dSb[b], a.m_axis, a.p));
    if (!a.magnetic) continue;
    const latx_math_3d::mat3<float>& K = cm::Cells.Phase_Cell(Iph).Orth_Cr_cel;
    // No edge factor is applied here, unlike in the moment cache, because the derivatives of m_i /
    // L_i are wanted.
    auto crystal = [&](const dvec& cart) {  // Cartesian components on the unit axis vectors, divided by the edges
      return dvec{K(1, 1) * cart[0] + K(1, 2) * cart[1] + K(1, 3) * cart[2],
                  K(2, 1) * cart[0] + K(2, 2) * cart[1] + K(2, 3) * cart[2],
                  K(3, 1) * cart[0] + K(3, 2) * cart[1] + K(3, 3) * cart[2]};
    };
    std::array<dvec, 3> dm{};  // d(m_i / L_i) by slots 6, 7, 8
    if (phase.Jbt >= 1) {
      for (int k = 0; k < 3; ++k) dm[k][k] = 1.0 / L[k];
    } else {
      const latx::barray1<float>& P = atom.Atom_Par;
      const double phi = P(7) * degree, theta = P(8) * degree;
      // The derivative by the modulus is the unit vector of the moment, built from the angles so
      // that it holds for Rm = 0 as well.
      dm[0] = crystal({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
      dm[1] = crystal({cm::Calc.Moment_Dphi(1, g), cm::Calc.Moment_Dphi(2, g), cm::Calc.Moment_Dphi(3, g)});
      dm[2] = crystal({cm::Calc.Moment_Dtheta(1, g), cm::Calc.Moment_Dtheta(2, g), cm::Calc.Moment_Dtheta(3, g)});
    }
    // The nuclear part does not depend on the moment, hence the zero.
    for (int k = 0; k < 3; ++k) deposit(6 + k, 0.0, magnetic_G(a.C, a.S, dm[k], a.p));
  }
}

}  // namespace magnetic_structure_factors
