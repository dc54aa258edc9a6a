// The operator sums of the magnetic structure factors: every atom's Fourier
// component summed over the operators with its position factors, the
// perpendicular part of the total, and the derivatives through the sums.
#include "magnetic_moment_sums.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "run_dimensions.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace magnetic_moment_sums {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
using run_dimensions::NATS;

constexpr double bohr_length = 0.269542;  // magnetic scattering length of one Bohr magneton, 10^-12 cm
constexpr double degree = 0.017453292519943295;
constexpr double twopi = sfi::twopi;

using cplx = std::complex<double>;
using cvec = std::array<cplx, 3>;

// The test for an empty string comes first because the next one reads its first character.
bool opposites_listed(const cm::Phase_Type& phase) { return !phase.Nvk_Neg.empty() && phase.Nvk_Neg[0] == 'Y'; }

// The number of the propagation vector an atom's moment refers to (0: none).
int atom_vector(const cm::Phase_Type& phase, const cm::Atom_Type& atom) {
  // With Nvk = 4 and Vek = -1 the atom refers to vector 3 when the opposites are listed, otherwise
  // to vector 2.
  if (atom.Vek > 0) return atom.Vek;
  if (atom.Vek == 0) return phase.Nvk > 0 ? 1 : 0;
  return opposites_listed(phase) ? -atom.Vek + phase.Nvk / 2 : -atom.Vek + 1;
}

// How an atom scatters on the satellites of vector v: +1 with its Fourier
// component, -1 with its conjugate (v is the opposite of the atom's vector in
// a list that holds the opposites), 0 not at all.
int component_sign(const cm::Phase_Type& phase, const cm::Atom_Type& atom, int v) {
  if (v == 0) return 1;
  const int a = atom_vector(phase, atom);
  if (a == v) return 1;
  if (!opposites_listed(phase)) return 0;
  const int half = phase.Nvk / 2;
  // Vectors j and j + half are opposite: with Nvk = 4 an atom of vector 1 gives -1 on v = 3, and
  // one of vector 3 gives -1 on v = 1. An atom without a vector (a = 0) gives 0.
  return a >= 1 && (a > half ? a - half : a + half) == v ? -1 : 0;
}

// True when k is equivalent to -k in the phase's lattice: the components at k and -k meet on one reflection.
bool equivalent_to_opposite(const cm::Phase_Type& phase, int v) {
  if (v == 0) return true;
  return latx_kvector_groups::K_Equiv_Minus_K({phase.PVK(v, 1), phase.PVK(v, 2), phase.PVK(v, 3)},
                                              phase.Space_Group.Latt_Symb);
}

// c r + s i + i eta (c i - s r): the operator's term of the atom's sum.
cvec component(const dvec& r, const dvec& i, double c, double s, double eta) {
  // This is (r + i i) exp(-i psi) written out, c and s being the cosine and sine of psi. An eta of
  // 1 keeps the component, -1 takes its conjugate and 0 leaves the real part, as needed when k and
  // -k fold together.
  cvec t{};
  for (int k = 0; k < 3; ++k) t[k] = cplx(c * r[k] + s * i[k], eta * (c * i[k] - s * r[k]));
  return t;
}

void add(cvec& to, cplx f, const cvec& t) {
  for (int k = 0; k < 3; ++k) to[k] += f * t[k];
}

// The sums of one atom and their derivatives.
struct atom_terms {
  // Stays false for an atom that was skipped, so that the derivative pass passes over it too.
  bool scatters = false;
  // pu is kept apart so that the derivative by occupancy needs no division by an occupancy that
  // may be 0.
  double p = 0.0, pu = 0.0;  // magnetic amplitude, and per unit occupancy
  int n = 0;                 // moment parameters
  std::array<parameter_slot, Max_Moment_Parameters> slots{};
  std::array<parameter_slot, 2> phase_slots{};
  // V is the plain operator sum and Vpsi its derivative by the magnetic phase; Vx, Vb and Vm are
  // those by position, betas and moment parameters. None contains the amplitude p.
  cvec V{}, Vpsi{};
  std::array<cvec, 3> Vx{};
  std::array<cvec, 6> Vb{};
  std::array<cvec, Max_Moment_Parameters> Vm{};
};

// Work space shared by the two passes of Magnetic_Sum and refilled on each call, so calls must not
// overlap.
std::vector<atom_terms> terms;
sfi::operator_terms ops;

}  // namespace

dmat rotation_of_code(int code) {
  dmat m{};
  // A code outside 1 to 36 in absolute value gives the value-initialised matrix and not a table
  // entry; code -5 gives entry 5 with its elements negated.
  if (code == 0 || std::abs(code) > 36) return m;
  const latx_math_3d::mat3<int>& r = latx_crystallographic_symmetry::Standard_Rotation_Table(std::abs(code));
  const double sign = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 9; ++i) m.e[i] = sign * r.e[i];
  return m;
}

namespace {

dvec times(const dmat& m, const dvec& v) {
  return {m(1, 1) * v[0] + m(1, 2) * v[1] + m(1, 3) * v[2], m(2, 1) * v[0] + m(2, 2) * v[1] + m(2, 3) * v[2],
          m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2]};
}

}  // namespace

bool matrix_moment_atom(int g) {
  const cm::Atom_Type& atom = cm::Atoms(g);
  // An atom with Mag = 0 is tested with set 1, whose phase matrix_moment reads; this test must
  // pass before that function is called.
  const int set = atom.Mag >= 1 ? atom.Mag : 1;
  return (atom.N_t == 1 || atom.N_t == 3) && set <= cm::Max_Mag_Matrices;
}

void matrix_moment(const frame& f, int g, int s, const moment_parts& parts, operator_moment& m) {
  const cm::Atom_Type& atom = cm::Atoms(g);
  const cm::Phase_Type& phase = cm::Phases(f.Iph);
  const int set = atom.Mag >= 1 ? atom.Mag : 1;
  dmat Ms = atom.Mag >= 1 ? rotation_of_code(phase.Mag_Rot(set, s)) : latx_math_3d::identity3<double>();
  // D stands on the right, so it acts on the moment before the operator's matrix does.
  if (f.D) Ms = latx_math_3d::matmul(Ms, *f.D);
  m.psi = atom.Atom_Par(12) + phase.Mag_Phase(set, s);
  m.r = times(Ms, parts.R);
  m.i = times(Ms, parts.I);
  // The matrix does not depend on the parameters, so the derivatives turn exactly as the moment
  // does.
  for (int c = 0; c < parts.n; ++c) m.dr[c] = times(Ms, parts.dR[c]), m.di[c] = times(Ms, parts.dI[c]);
}

// Works in two passes. The first sums the atoms into M; the second turns each atom's stored sums
// into derivatives. They cannot be merged, because F2 is quadratic in M and its gradient needs the
// complete total.
void Magnetic_Sum(const request& rq, const description& d, float& F2) {
  F2 = 0.0f;
  const cm::Phase_Type& phase = cm::Phases(rq.Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(rq.Iph, rq.Ipat);
  const bool refining = rq.Ilast == nullptr;
  // Mhv is cleared before the range test on v, so a rejected vector leaves zeros and not the
  // values of an earlier cycle.
  if (refining)
    for (int i = 1; i <= 3; ++i) wa::Mhv(i, rq.Iref) = {};
  if (rq.v < 0 || rq.v > cm::Max_Kvectors) return;
  const bool derivatives = refining && sfi::atom_derivatives_wanted(rq.Iph);
  const char option = rq.Dmat ? rq.Dopt : 'N';
  dmat D = latx_math_3d::identity3<double>();
  if (rq.Dmat)
    for (int i = 0; i < 9; ++i) D.e[i] = rq.Dmat->e[i];
  vec3<double> h{rq.H[0], rq.H[1], rq.H[2]};
  // h is multiplied as a row vector, h D; the operators and the perpendicular part below both use
  // this turned h.
  if (option == 'T')
    for (int j = 1; j <= 3; ++j) h[j - 1] = rq.H[0] * D(1, j) + rq.H[1] * D(2, j) + rq.H[2] * D(3, j);
  if (d.identity_only) {
    ops.n = 1;
    ops.set(0, h, latx_math_3d::identity3<int>(), vec3<float>{});
  } else {
    sfi::rotate_scattering_vector(h, phase.Space_Group, rq.Nsym, ops);
  }

  frame fr;
  fr.Ipat = rq.Ipat, fr.Iph = rq.Iph, fr.v = rq.v;
  fr.L = {kp.Cell_Par(1), kp.Cell_Par(2), kp.Cell_Par(3)};
  // Null in mode 'T', otherwise the domain would act twice, on h and on the moments.
  fr.D = rq.Dmat && option != 'T' ? &D : nullptr;
  const bool folded = equivalent_to_opposite(phase, rq.v);
  // Folded components at k and -k add up to the full moment, hence weight 1; a single satellite
  // carries half.
  const double w = folded ? 1.0 : 0.5;
  const bool centric = rq.Cen == 2;
  // The bound is tested before Time_Rev(Nsym + 1) is read; a list that ends earlier gives eps = 1.
  const double eps = centric && phase.Time_Rev(1) == 1 && rq.Nsym + 1 <= phase.Time_Rev.ubound(1) &&
                             phase.Time_Rev(rq.Nsym + 1) == -1
                         ? -1.0
                         : 1.0;
  // L w X: a sum of the atom in components of the structure-factor vector.
  auto scaled = [&](const cvec& X) {
    cvec r{};
    for (int i = 0; i < 3; ++i) r[i] = fr.L[i] * w * X[i];
    return r;
  };

  // The assignment resets each entry, so nothing from the previous reflection reaches the
  // derivative pass.
  terms.assign(static_cast<std::size_t>(std::max(rq.Nat, 0)), atom_terms{});
  cvec M{};
  operator_moment om;
  for (int j = 1; j <= rq.Nat; ++j) {
    const int g = rq.Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    atom_terms& a = terms[j - 1];
    const int sign = component_sign(phase, atom, rq.v);
    if (sign == 0) continue;
    // Must precede the moment calls for this atom, as a description may prepare its moment here
    // and reuse it for the operators.
    a.n = d.atoms(fr, g, a.slots, a.phase_slots);
    if (a.n < 0) continue;
    a.scatters = true;
    // The two reasons for a conjugate cancel: an atom with sign -1 under the opposite evaluation
    // gets eta = 1.
    const double eta = folded ? 0.0 : (rq.opposite ? -sign : sign);
    const latx::barray1<float>& P = atom.Atom_Par;
    double fm = 1.0;
    const int sm = ss::ATOM_SPE(NATS + g, rq.Ipat);
    // Rows run backwards from Ilast in blocks of Nat: Ilast = 20, Iref = 18, Nat = 5, j = 3 gives
    // row 13. A row outside the table falls back to the species, and with no species fm stays 1.
    const int n = rq.Ilast ? (*rq.Ilast - rq.Iref) * rq.Nat + j : 0;
    if (rq.Ilast && n >= 1 && n <= wa::VAR.ubound(1) && wa::VAR.ubound(2) >= 2)
      fm = wa::VAR(n, 2);
    else if (sm != 0)
      fm = ss::Magnetic_Form_Factor(std::abs(sm), rq.Ipat, rq.Ss);
    a.pu = bohr_length * fm * std::exp(-P(4) * static_cast<double>(rq.Ss));
    a.p = a.pu * P(5);
    vec3<double> x{P(1), P(2), P(3)};
    if (rq.Dshift) {
      // The old position is copied because each new coordinate needs the three old ones.
      const vec3<double> x0 = x;
      for (int i = 1; i <= 3; ++i)
        x[i - 1] = D(i, 1) * x0[0] + D(i, 2) * x0[1] + D(i, 3) * x0[2] + (*rq.Dshift)[i - 1];
    }
    std::array<double, 6> beta{};
    if (d.betas) beta = {P(13), P(14), P(15), P(16), P(17), P(18)};
    for (int k = 0; k < ops.n; ++k) {
      // The basis callback adds into the moment and may return early, so each operator must start
      // from a fresh one.
      om = operator_moment{};
      d.moment(fr, g, k + 1, om);
      double spsi, cpsi;
      sfi::sincos_cycles(om.psi, spsi, cpsi);
      const vec3<double>& hr = ops.hr[k];
      double sine, cosine;
      sfi::sincos_cycles(hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ops.ht[k], sine, cosine);
      const double T = d.betas ? sfi::anisotropic_factor(beta, ops.hh[k]) : 1.0;
      const cplx forward(cosine, sine), backward(cosine, -sine);
      const cplx gs = T * (centric ? forward + eps * backward : forward);
      // For a centric group the image at -x is added here, with the time-reversal sign eps, since
      // the operators cover half of the group.
      const cvec t = component(om.r, om.i, cpsi, spsi, eta);
      add(a.V, gs, t);
      if (!derivatives) continue;
      // The derivative of the backward exponential brings -2 pi i, which turns the plus before eps
      // into a minus.
      const cplx dg = T * cplx(0.0, twopi) * (centric ? forward - eps * backward : forward);
      for (int i = 0; i < 3; ++i) add(a.Vx[i], dg * hr[i], t);
      if (d.betas)
        for (int b = 0; b < 6; ++b) add(a.Vb[b], -ops.hh[k][b] * gs, t);
      for (int m = 0; m < a.n; ++m) add(a.Vm[m], gs, component(om.dr[m], om.di[m], cpsi, spsi, eta));
      // Differentiating by psi replaces the cosine by minus the sine and the sine by the cosine;
      // twopi is there because psi counts cycles.
      add(a.Vpsi, gs * (twopi * om.dpsi), component(om.r, om.i, -spsi, cpsi, eta));
    }
    const cvec Mj = scaled(a.V);
    for (int i = 0; i < 3; ++i) M[i] += a.p * Mj[i];
  }

  // |M_perp|^2 of the real and the imaginary part, and the gradients of both.
  dmat metric = latx_math_3d::identity3<double>();
  // M lies along the unit vectors of a, b, c, so its metric holds the cosines of the cell angles
  // and 1 on the diagonal.
  metric(2, 3) = metric(3, 2) = std::cos(kp.Cell_Par(4) * degree);
  metric(1, 3) = metric(3, 1) = std::cos(kp.Cell_Par(5) * degree);
  metric(1, 2) = metric(2, 1) = std::cos(kp.Cell_Par(6) * degree);
  const dvec u{h[0] / fr.L[0], h[1] / fr.L[1], h[2] / fr.L[2]};
  // |Q|^2 is 4 Ss, hence 0.25 / Ss. At Ss = 0 there is no direction to project out and the full
  // |M|^2 remains.
  const double along = rq.Ss > 0.0f ? 0.25 / rq.Ss : 0.0;
  // For a cubic cell of edge 10 and h = (1, 0, 0), u = (0.1, 0, 0) and along = 100; m = (3, 4, 0)
  // gives 25 - 100 * 0.3^2 = 16 and grad = (0, 8, 0).
  auto perpendicular = [&](const dvec& m, dvec& grad) {
    dvec gm{};
    for (int i = 0; i < 3; ++i) gm[i] = metric(i + 1, 1) * m[0] + metric(i + 1, 2) * m[1] + metric(i + 1, 3) * m[2];
    const double um = u[0] * m[0] + u[1] * m[1] + u[2] * m[2];
    for (int i = 0; i < 3; ++i) grad[i] = 2.0 * (gm[i] - along * um * u[i]);
    return gm[0] * m[0] + gm[1] * m[1] + gm[2] * m[2] - along * um * um;
  };
  const double q = std::max(phase.Space_Group.Num_Latt, 1), q2 = q * q;
  dvec Gc{}, Gs{};
  // These two calls also fill Gc and Gs, which G_of reads, so they must come before the
  // derivatives.
  const double perp = perpendicular({M[0].real(), M[1].real(), M[2].real()}, Gc) +
                      perpendicular({M[0].imag(), M[1].imag(), M[2].imag()}, Gs);
  F2 = static_cast<float>(q2 * perp);
  if (refining)
    for (int i = 1; i <= 3; ++i) wa::Mhv(i, rq.Iref) = std::complex<float>(q * M[i - 1]);
  if (!derivatives) return;

  // Chain rule: the change of M for a unit change of the parameter, projected on the gradients of
  // its real and imaginary parts.
  auto G_of = [&](const cvec& X, double p) {
    const cvec dM = scaled(X);
    double G = 0.0;
    for (int i = 0; i < 3; ++i) G += Gc[i] * p * dM[i].real() + Gs[i] * p * dM[i].imag();
    return q2 * G;
  };
  auto deposit = [&](const parameter_slot& ps, double G) {
    if (ps.g < 1) return;
    const cm::Atom_Type& atom = cm::Atoms(ps.g);
    // A zero Lcode marks a parameter that is not refined; of the multiplier Atom_Code just the
    // sign enters here.
    const int n = atom.Atom_Lcode(ps.slot);
    if (n != 0) sfi::add_derivative(n, sfi::sign_of(atom.Atom_Code(ps.slot)) * G);
  };
  for (int j = 1; j <= rq.Nat; ++j) {
    const atom_terms& a = terms[j - 1];
    if (!a.scatters) continue;
    const int g = rq.Iat0 + j;
    std::array<double, 3> Gx{};
    for (int i = 0; i < 3; ++i) Gx[i] = G_of(a.Vx[i], a.p);
    for (int i = 1; i <= 3; ++i) {
      double G = Gx[i - 1];
      // The stored sums refer to the moved position D x + shift, so the gradient by the atom's own
      // x takes the transpose of D. The three Gx are gathered first because each result mixes
      // them.
      if (rq.Dshift) G = D(1, i) * Gx[0] + D(2, i) * Gx[1] + D(3, i) * Gx[2];
      deposit({g, i}, G);
    }
    // Biso and occupancy enter through the amplitude alone, so both reuse V: -Ss p is the
    // derivative of p by Biso, pu that by occupancy.
    deposit({g, 4}, G_of(a.V, -rq.Ss * a.p));
    deposit({g, 5}, G_of(a.V, a.pu));
    for (int m = 0; m < a.n; ++m) deposit(a.slots[m], G_of(a.Vm[m], a.p));
    const double Gpsi = G_of(a.Vpsi, a.p);
    for (const parameter_slot& ps : a.phase_slots) deposit(ps, Gpsi);
    if (d.betas)
      for (int b = 0; b < 6; ++b) deposit({g, 13 + b}, G_of(a.Vb[b], a.p));
  }
}

// Removes from M its component along the scattering vector, with M given and returned along the
// unit vectors of the cell.
std::array<std::complex<float>, 3> Perpendicular_Part(const std::array<std::complex<float>, 3>& M,
                                                      const vec3<float>& H, const vec3<float>& lengths,
                                                      const mat3<float>& GR) {
  // With m_j = M_j / a_j the vector is sum m_j a_j, and Q = sum_j (G* H)_j a_j.
  std::array<std::complex<double>, 3> m{};
  std::array<double, 3> q{};
  double q2 = 0.0;
  std::complex<double> mq = 0.0;
  for (int j = 0; j < 3; ++j) {
    m[j] = std::complex<double>(M[j]) / static_cast<double>(lengths[j]);
    // GR takes H to components of Q along a, b, c, so H.q is |Q|^2 and H.m is Q.M without further
    // metric terms.
    for (int i = 0; i < 3; ++i) q[j] += GR(j + 1, i + 1) * H[i];
    q2 += H[j] * q[j];
    mq += m[j] * static_cast<double>(H[j]);
  }
  // H = 0 leaves no direction to remove, so M is returned whole; the negated test also catches a
  // NaN, and the division below needs q2 > 0.
  if (!(q2 > 0.0)) return M;
  std::array<std::complex<float>, 3> perp{};
  // With lengths 10, GR = 0.01 on the diagonal, H = (1, 0, 0) and M = (3, 4, 0): mq = 0.3, q2 =
  // 0.01, and the result is (0, 4, 0).
  for (int j = 0; j < 3; ++j) perp[j] = std::complex<float>(static_cast<double>(lengths[j]) * (m[j] - mq * q[j] / q2));
  return perp;
}

}  // namespace magnetic_moment_sums
