// The magnetic structure factor of Fourier-component phases: the sums of every
// atom over the operators as complex matrices acting on its moment parts, the
// perpendicular part of their total, and its derivatives through the sums.
#include "magnetic_fourier_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "run_dimensions.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace magnetic_fourier_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
using run_dimensions::NATS;

constexpr double bohr_length = 0.269542;  // magnetic scattering length of one Bohr magneton, 10^-12 cm
constexpr double degree = 0.017453292519943295;
constexpr double twopi = sfi::twopi;

bool opposites_listed(const cm::Phase_Type& phase) { return !phase.Nvk_Neg.empty() && phase.Nvk_Neg[0] == 'Y'; }

using cplx = std::complex<double>;
using dvec = std::array<double, 3>;
using cvec = std::array<cplx, 3>;
using dmat = latx_math_3d::mat3<double>;
using cmat = std::array<cplx, 9>;  // row-major: element (i, j) at 3 (i - 1) + j - 1

void add_scaled(cmat& to, cplx s, const dmat& m) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) to[3 * (i - 1) + j - 1] += s * m(i, j);
}

cvec times(const cmat& m, const dvec& v) {
  cvec r{};
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  return r;
}

// The signed standard rotation of a magnetic operator code (zero for 0 or a code out of the table).
dmat rotation_of_code(int code) {
  dmat m{};
  if (code == 0 || std::abs(code) > 36) return m;
  const latx_math_3d::mat3<int>& r = latx_crystallographic_symmetry::Standard_Rotation_Table(std::abs(code));
  const double sign = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 9; ++i) m.e[i] = sign * r.e[i];
  return m;
}

// The number of the propagation vector an atom's moment refers to (0: none).
int atom_vector(const cm::Phase_Type& phase, const cm::Atom_Type& atom) {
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
  return a >= 1 && (a > half ? a - half : a + half) == v ? -1 : 0;
}

// True when k is equivalent to -k in the phase's lattice: the components at k and -k meet on one reflection.
bool equivalent_to_opposite(const cm::Phase_Type& phase, int v) {
  if (v == 0) return true;
  return latx_kvector_groups::K_Equiv_Minus_K({phase.PVK(v, 1), phase.PVK(v, 2), phase.PVK(v, 3)},
                                              phase.Space_Group.Latt_Symb);
}

// The two parts of an atom's moment divided by the cell edges (components along a, b, c),
// and their derivatives by slots 6-11 (slots 6-8 move the real part, 9-11 the imaginary one).
struct moment_parts {
  dvec R{}, I{};
  std::array<dvec, 6> d{};
};

moment_parts atom_moment(const cm::Atom_Type& atom, bool spherical, const latx_math_3d::mat3<float>& K,
                         const dvec& L) {
  moment_parts m;
  const latx::barray1<float>& P = atom.Atom_Par;
  if (!spherical) {
    for (int i = 0; i < 3; ++i) {
      m.R[i] = P(6 + i) / L[i];
      m.I[i] = P(9 + i) / L[i];
      m.d[i][i] = 1.0 / L[i];
      m.d[3 + i][i] = 1.0 / L[i];
    }
    return m;
  }
  auto crystal = [&](const dvec& c) {  // Cartesian components to components along a, b, c
    return dvec{K(1, 1) * c[0] + K(1, 2) * c[1] + K(1, 3) * c[2], K(2, 1) * c[0] + K(2, 2) * c[1] + K(2, 3) * c[2],
                K(3, 1) * c[0] + K(3, 2) * c[1] + K(3, 3) * c[2]};
  };
  for (int part = 0; part < 2; ++part) {
    const double mod = P(6 + 3 * part), phi = P(7 + 3 * part) * degree, theta = P(8 + 3 * part) * degree;
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const dvec u{st * cp, st * sp, ct};
    (part == 0 ? m.R : m.I) = crystal({mod * u[0], mod * u[1], mod * u[2]});
    const double r = mod * degree;
    m.d[3 * part] = crystal(u);
    m.d[3 * part + 1] = crystal({-r * st * sp, r * st * cp, 0.0});
    m.d[3 * part + 2] = crystal({r * ct * cp, r * ct * sp, -r * st});
  }
  return m;
}

// The operator sums of one atom: X_c = sum g_s cos(2 pi psi_s) M_s and X_s = sum g_s sin(2 pi psi_s) M_s
// with g_s the position factor of operator s, and their derivatives by the positions and the betas.
struct atom_terms {
  bool scatters = false;
  double eta = 0.0;          // sign of the imaginary part of its component
  double p = 0.0, pu = 0.0;  // magnetic amplitude, and per unit occupancy
  moment_parts moment;
  cmat Xc{}, Xs{};
  std::array<cmat, 3> dXc{}, dXs{};
  std::array<cmat, 6> dXcb{}, dXsb{};
};

std::vector<atom_terms> terms;
sfi::operator_terms ops;

struct evaluation {
  double w = 1.0;  // weight of the component
  dvec L{};
  // L (w [X_c R + X_s I + i eta (X_c I - X_s R)]): the structure-factor vector of the sums.
  cvec vector(const cmat& Xc, const cmat& Xs, const dvec& R, const dvec& I, double eta) const {
    const cvec a = times(Xc, R), b = times(Xs, I), c = times(Xc, I), d = times(Xs, R);
    cvec r{};
    for (int i = 0; i < 3; ++i) r[i] = L[i] * w * (a[i] + b[i] + cplx(0.0, eta) * (c[i] - d[i]));
    return r;
  }
};

void magnetic_sum(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float Ss,
                  float& F2, bool opposite, const mat3<int>* Dmat, const vec3<float>* Dshift, char Dopt, int v,
                  const int* Ilast) {
  F2 = 0.0f;
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const bool refining = Ilast == nullptr;
  if (refining)
    for (int i = 1; i <= 3; ++i) wa::Mhv(i, Iref) = {};
  if (v < 0 || v > cm::Max_Kvectors) return;
  const bool derivatives = refining && sfi::atom_derivatives_wanted(Iph);
  const char option = Dmat ? Dopt : 'N';
  dmat D = latx_math_3d::identity3<double>();
  if (Dmat)
    for (int i = 0; i < 9; ++i) D.e[i] = Dmat->e[i];
  vec3<double> h{H[0], H[1], H[2]};
  if (option == 'T')
    for (int j = 1; j <= 3; ++j) h[j - 1] = H[0] * D(1, j) + H[1] * D(2, j) + H[2] * D(3, j);
  sfi::rotate_scattering_vector(h, phase.Space_Group, Nsym, ops);

  evaluation ev;
  const bool folded = equivalent_to_opposite(phase, v);
  ev.w = folded ? 1.0 : 0.5;
  ev.L = {kp.Cell_Par(1), kp.Cell_Par(2), kp.Cell_Par(3)};
  const bool centric = Cen == 2;
  const double eps = centric && phase.Time_Rev(1) == 1 && Nsym + 1 <= phase.Time_Rev.ubound(1) &&
                             phase.Time_Rev(Nsym + 1) == -1
                         ? -1.0
                         : 1.0;
  const bool spherical = phase.Jbt < 0;
  const latx_math_3d::mat3<float>& K = cm::Cells.Phase_Cell(Iph).Orth_Cr_cel;

  terms.assign(static_cast<std::size_t>(std::max(Nat, 0)), atom_terms{});
  cvec M{};
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    atom_terms& a = terms[j - 1];
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    const int sign = component_sign(phase, atom, v);
    const int set = atom.Mag >= 1 ? atom.Mag : 1;
    if (sign == 0 || set > cm::Max_Mag_Matrices) continue;
    a.scatters = true;
    a.eta = folded ? 0.0 : (opposite ? -sign : sign);
    const latx::barray1<float>& P = atom.Atom_Par;
    double fm = 1.0;
    const int sm = ss::ATOM_SPE(NATS + g, Ipat);
    const int n = Ilast ? (*Ilast - Iref) * Nat + j : 0;
    if (Ilast && n >= 1 && n <= wa::VAR.ubound(1) && wa::VAR.ubound(2) >= 2)
      fm = wa::VAR(n, 2);
    else if (sm != 0)
      fm = ss::Magnetic_Form_Factor(std::abs(sm), Ipat, Ss);
    a.pu = bohr_length * fm * std::exp(-P(4) * static_cast<double>(Ss));
    a.p = a.pu * P(5);
    a.moment = atom_moment(atom, spherical, K, ev.L);
    vec3<double> x{P(1), P(2), P(3)};
    if (Dshift) {
      const vec3<double> x0 = x;
      for (int i = 1; i <= 3; ++i)
        x[i - 1] = D(i, 1) * x0[0] + D(i, 2) * x0[1] + D(i, 3) * x0[2] + (*Dshift)[i - 1];
    }
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    for (int k = 0; k < ops.n; ++k) {
      const int s = k + 1;
      dmat Ms = atom.Mag >= 1 ? rotation_of_code(phase.Mag_Rot(set, s)) : latx_math_3d::identity3<double>();
      if (Dmat && option != 'T') Ms = latx_math_3d::matmul(Ms, D);
      const double psi = P(12) + phase.Mag_Phase(set, s);
      double spsi, cpsi;
      sfi::sincos_cycles(psi, spsi, cpsi);
      const vec3<double>& hr = ops.hr[k];
      double sine, cosine;
      sfi::sincos_cycles(hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ops.ht[k], sine, cosine);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      const cplx forward(cosine, sine), backward(cosine, -sine);
      const cplx gs = T * (centric ? forward + eps * backward : forward);
      add_scaled(a.Xc, gs * cpsi, Ms);
      add_scaled(a.Xs, gs * spsi, Ms);
      if (!derivatives) continue;
      const cplx dg = T * cplx(0.0, twopi) * (centric ? forward - eps * backward : forward);
      for (int i = 0; i < 3; ++i) {
        add_scaled(a.dXc[i], dg * hr[i] * cpsi, Ms);
        add_scaled(a.dXs[i], dg * hr[i] * spsi, Ms);
      }
      for (int b = 0; b < 6; ++b) {
        add_scaled(a.dXcb[b], -ops.hh[k][b] * gs * cpsi, Ms);
        add_scaled(a.dXsb[b], -ops.hh[k][b] * gs * spsi, Ms);
      }
    }
    const cvec Mj = ev.vector(a.Xc, a.Xs, a.moment.R, a.moment.I, a.eta);
    for (int i = 0; i < 3; ++i) M[i] += a.p * Mj[i];
  }

  // |M_perp|^2 of the real and the imaginary part, and the gradients of both.
  dmat metric = latx_math_3d::identity3<double>();
  metric(2, 3) = metric(3, 2) = std::cos(kp.Cell_Par(4) * degree);
  metric(1, 3) = metric(3, 1) = std::cos(kp.Cell_Par(5) * degree);
  metric(1, 2) = metric(2, 1) = std::cos(kp.Cell_Par(6) * degree);
  const dvec u{h[0] / ev.L[0], h[1] / ev.L[1], h[2] / ev.L[2]};
  const double along = Ss > 0.0f ? 0.25 / Ss : 0.0;
  auto perpendicular = [&](const dvec& m, dvec& grad) {
    dvec gm{};
    for (int i = 0; i < 3; ++i) gm[i] = metric(i + 1, 1) * m[0] + metric(i + 1, 2) * m[1] + metric(i + 1, 3) * m[2];
    const double um = u[0] * m[0] + u[1] * m[1] + u[2] * m[2];
    for (int i = 0; i < 3; ++i) grad[i] = 2.0 * (gm[i] - along * um * u[i]);
    return gm[0] * m[0] + gm[1] * m[1] + gm[2] * m[2] - along * um * um;
  };
  const double q = std::max(phase.Space_Group.Num_Latt, 1), q2 = q * q;
  dvec Gc{}, Gs{};
  const double perp = perpendicular({M[0].real(), M[1].real(), M[2].real()}, Gc) +
                      perpendicular({M[0].imag(), M[1].imag(), M[2].imag()}, Gs);
  F2 = static_cast<float>(q2 * perp);
  if (refining)
    for (int i = 1; i <= 3; ++i) wa::Mhv(i, Iref) = std::complex<float>(q * M[i - 1]);
  if (!derivatives) return;

  for (int j = 1; j <= Nat; ++j) {
    const atom_terms& a = terms[j - 1];
    if (!a.scatters) continue;
    const cm::Atom_Type& atom = cm::Atoms(Iat0 + j);
    const dvec& R = a.moment.R;
    const dvec& I = a.moment.I;
    auto G_of = [&](const cvec& dM, double p) {
      double G = 0.0;
      for (int i = 0; i < 3; ++i) G += Gc[i] * p * dM[i].real() + Gs[i] * p * dM[i].imag();
      return q2 * G;
    };
    auto deposit = [&](int slot, double G) {
      const int n = atom.Atom_Lcode(slot);
      if (n != 0) sfi::add_derivative(n, sfi::sign_of(atom.Atom_Code(slot)) * G);
    };
    std::array<double, 3> Gx{};
    for (int i = 0; i < 3; ++i) Gx[i] = G_of(ev.vector(a.dXc[i], a.dXs[i], R, I, a.eta), a.p);
    for (int i = 1; i <= 3; ++i) {
      double G = Gx[i - 1];
      if (Dshift) G = D(1, i) * Gx[0] + D(2, i) * Gx[1] + D(3, i) * Gx[2];
      deposit(i, G);
    }
    const cvec Mj = ev.vector(a.Xc, a.Xs, R, I, a.eta);
    deposit(4, G_of(Mj, -Ss * a.p));
    deposit(5, G_of(Mj, a.pu));
    const dvec zero{};
    for (int c = 0; c < 3; ++c) {
      deposit(6 + c, G_of(ev.vector(a.Xc, a.Xs, a.moment.d[c], zero, a.eta), a.p));
      deposit(9 + c, G_of(ev.vector(a.Xc, a.Xs, zero, a.moment.d[3 + c], a.eta), a.p));
    }
    cmat dXc_psi{}, dXs_psi{};  // d/dMagPh of cos and sin 2 pi psi
    for (int i = 0; i < 9; ++i) dXc_psi[i] = -twopi * a.Xs[i], dXs_psi[i] = twopi * a.Xc[i];
    deposit(12, G_of(ev.vector(dXc_psi, dXs_psi, R, I, a.eta), a.p));
    for (int b = 0; b < 6; ++b) deposit(13 + b, G_of(ev.vector(a.dXcb[b], a.dXsb[b], R, I, a.eta), a.p));
  }
}

}  // namespace

void Magnetic_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite, const mat3<int>* Dmat,
                               const vec3<float>* Dshift, char Dopt, std::optional<int> v) {
  const int vector = v ? *v : wa::IHKL(Iref, Ipat);
  magnetic_sum(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, opposite, Dmat, Dshift, Dopt, vector, nullptr);
}

void Magnetic_Sf_Fourier_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite, const mat3<int>* Dmat,
                               const vec3<float>* Dshift, char Dopt) {
  magnetic_sum(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, opposite, Dmat, Dshift, Dopt, wa::IHKL(Iref, Ipat),
               &Ilast);
}

}  // namespace magnetic_fourier_structure_factors
