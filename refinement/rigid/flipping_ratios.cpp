// Flipping ratios of phases with orbital form factors, their extinction
// factors, and the spin-density structure factor.
#include "flipping_ratios.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "extinction.h"
#include "form_factor_objects.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "orbital_form_factors.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "scattering_species.h"
#include "search_common.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace flipping_ratios {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
namespace off = orbital_form_factors;
namespace m3 = latx_math_3d;
using cplx = std::complex<double>;
using m3::mat3;

constexpr double pi = 3.14159265358979323846;
// Atom parameters from slot 19 up belong to the magnetic form factor; slot k is stored at index k
// - 19 in the dS arrays, so slot 19 goes to index 0.
constexpr int First_Slot = 19;
constexpr int Slots = cm::Atom_Slots - First_Slot + 1;

// Atoms of kind none have a zero magnetic sum and are left out of the derivative step; mpol atoms
// have one form factor for all operators, orbital atoms one per operator.
enum class Kind { none, mpol, orbital };

// What one atom contributes to the magnetic sum, for the derivative step.
struct magnetic_atom {
  int row = 0;
  Kind kind = Kind::none;
  cplx S{};                          // S_M of the atom
  double weight = 0;                 // Occ T_iso
  double f_atom = 0;                 // MPOL form factor (1 for orbital atoms)
  std::array<cplx, Slots> dS{};      // d S_M / d p_k (orbital) or d f_atom / d p_k (MPOL)
};

// Shared state: structure_factors refills these on every call, and flipping_ratio reads magnetic
// afterwards for the same reflection. No other structure_factors call may come in between, and
// calls must not run concurrently.
std::vector<magnetic_atom> magnetic;
sfi::operator_terms ops;
off::Derivatives d_re(cm::Atom_Slots), d_im(cm::Atom_Slots);

// The scale slot of the reflection code, 0 for a code outside 1..6.
int scale_slot(int code) {
  // The sign is ignored and code 6 jumps to slot 12, just below the extinction parameters in slots
  // 13 to 18; so -6 gives 12 and 7 gives 0.
  const int c = std::abs(code);
  if (c >= 1 && c <= 5) return c;
  if (c == 6) return 12;
  return 0;
}

// The phase of A + iB in [0, 2 pi); for a centrosymmetric phase 0 or pi.
float phase_of(const cplx& F, int Cen) {
  // Any Cen other than 1 is taken as centrosymmetric, where only the sign of the real part
  // matters; a zero F gives phase 0.
  if (Cen != 1) return F.real() < 0.0 ? static_cast<float>(pi) : 0.0f;
  const double K = std::norm(F);
  // asin covers only -pi/2 to pi/2, so the next two lines move the angle to its quadrant: F = -1 -
  // i gives -pi/4, then pi + pi/4 = 5 pi/4. The clamp keeps rounding from pushing the argument
  // outside asin's domain.
  double a = K >= 1e-5 ? std::asin(std::clamp(F.imag() / std::sqrt(K), -1.0, 1.0)) : 0.0;
  if (F.real() < 0.0) a = pi - a;
  if (a < 0.0) a += 2.0 * pi;
  return static_cast<float>(a);
}

// The rotation C R_j C^-1 L of operator j for an orbital atom.
mat3<float> operator_frame(const latx_crystal_metrics::Cell_Type& cell, const m3::mat3<int>& R, const mat3<float>& L) {
  mat3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<float>(R(i, j));
  // Applied to a vector, the product acts from the right: L first, then C^-1, the operator, and C.
  return m3::matmul(m3::matmul(m3::matmul(cell.Cr_Orth_cel, r), cell.Orth_Cr_cel), L);
}

// The magnetic (and, when wanted, nuclear) structure factor of the phase.
void structure_factors(int p, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float s2,
                       bool nuclear, bool derivatives, cplx& FN, cplx& FM) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(phase);
  // Fills ops with the rotated indices, translation phases and quadratic terms of each operator.
  // They do not depend on the atom, so this is done once, before the atom loop.
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, ph.Space_Group, Nsym, ops);
  const vec3<float> q = latx_reflections_utilities::unit_cart_hklr(H, cell);
  // When the nuclear structure factors are supplied with the data, the nuclear sum is skipped; FN
  // stays zero here and the caller puts in the given value.
  const bool nuc_given = cm::Job_Options.Nuc_Sf_Given != 0;
  const bool acentric = Cen == 1;
  FN = FM = 0.0;
  magnetic.clear();
  for (int i = 1; i <= Nat; ++i) {
    const int g = Iat0 + i;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    const double Tiso = std::exp(-P(4) * static_cast<double>(s2));
    // The sign of the species number selects the treatment: a positive one gives no magnetic part,
    // a negative one also sends the nuclear sum through the form factor object. The second number,
    // stored NATS rows further on, is used for the MPOL form factor.
    const int n = ss::ATOM_SPE(g, p);
    const int m = ss::ATOM_SPE(run_dimensions::NATS + g, p);
    const int sp = std::abs(n);
    // Species 0 has no scattering length, so b = 0 removes the atom from FN.
    const cplx b = sp >= 1 ? cplx(ss::SPE_DFP(sp, p), ss::SPE_DFPP(sp, p)) : cplx(0.0, 0.0);
    const bool orbital = off::Is_Orbital_Key(atom.Typ);
    const bool mpol = latx_string_utilities::fit_width(atom.Typ, 4) == "MPOL";
    magnetic_atom ma;
    ma.row = g;
    ma.weight = atom.Atom_Par(5) * Tiso;
    // The MPOL form factor depends on s2 but not on the operator, so it is evaluated once here and
    // kept out of the symmetry sum. dS then holds derivatives of f_atom alone, not of S.
    if (n <= 0 && mpol) {
      ma.kind = Kind::mpol;
      float fr = 0.0f, fi = 0.0f;
      off::Magnetic_Form_Factor(p, std::abs(m), g, s2, fr, fi, derivatives ? &d_re : nullptr, nullptr);
      ma.f_atom = fr;
      if (derivatives)
        for (int k = First_Slot; k <= cm::Atom_Slots; ++k) ma.dS[k - First_Slot] = d_re(k);
    } else if (n <= 0) {
      // An orbital atom needs a strictly negative species number. Its f_atom is 1 because the form
      // factor enters inside the operator sum, which lets one formula for FM serve both kinds.
      ma.kind = orbital && n < 0 ? Kind::orbital : Kind::none;
      ma.f_atom = 1.0;
    }
    // The local frame is the identity unless Spc points at a valid orbital record, 1 to
    // Max_Orbital_Records.
    mat3<float> L{};
    L(1, 1) = L(2, 2) = L(3, 3) = 1.0f;
    if (ma.kind == Kind::orbital && atom.Spc >= 1 && atom.Spc <= off::Max_Orbital_Records)
      L = off::Local_Rotation(atom.Spc);
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    cplx SN = 0.0, SM = 0.0;
    for (int k = 0; k < ops.n; ++k) {
      const m3::vec3<double>& hr = ops.hr[k];
      double sn = 0, cs = 0;
      sfi::sincos_cycles(hr[0] * P(1) + hr[1] * P(2) + hr[2] * P(3) + ops.ht[k], sn, cs);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      // With a centre of symmetry the sine terms of inversion-related atoms cancel, so only the
      // cosine is kept; the factor Cen is applied later, by the callers.
      const cplx e = acentric ? cplx(cs, sn) : cplx(cs, 0.0);
      if (nuclear && !nuc_given) {
        cplx gj = 1.0;
        if (n < 0) {
          float fr = 1.0f, fi = 0.0f;
          form_factor_objects::Object_Form_Factor(p, phase, n, g, s2, {float(hr[0]), float(hr[1]), float(hr[2])}, fr,
                                                  fi, nullptr, nullptr);
          gj = cplx(fr, fi);
        }
        SN += acentric ? gj * T * e : cplx(gj.real() * T * cs, gj.imag() * T * cs);
      }
      cplx oj = 0.0;
      if (ma.kind == Kind::orbital) {
        // ops counts from 0 and SymOp from 1, so entry k of ops must belong to operator k + 1. A
        // different order in ops would pair the phases with the wrong orientation.
        const vec3<float> u = m3::matmul(operator_frame(cell, ph.Space_Group.SymOp(k + 1).Rot_Mat, L), q);
        float fr = 0.0f, fi = 0.0f;
        if (derivatives)
          off::Orbital_Form_Factor(p, g, s2, u, fr, fi, &d_re, &d_im);
        else
          off::Orbital_Form_Factor_Value(p, g, s2, u, fr, fi);
        oj = cplx(fr, fi);
        // The derivatives take the same T and phase weights as SM below, so the sum over operators
        // is the derivative of S itself.
        if (derivatives)
          for (int s = First_Slot; s <= cm::Atom_Slots; ++s) {
            const cplx d(d_re(s), d_im(s));
            ma.dS[s - First_Slot] += acentric ? d * T * e : cplx(d.real() * T * cs, d.imag() * T * cs);
          }
      } else if (ma.kind == Kind::mpol) {
        oj = 1.0;
      }
      SM += acentric ? oj * T * e : cplx(oj.real() * T * cs, oj.imag() * T * cs);
    }
    if (nuclear && !nuc_given) FN += ma.weight * b * SN;
    FM += ma.weight * ma.f_atom * SM;
    // S is kept without weight and f_atom, because the MPOL derivative multiplies it by the weight
    // and by d f_atom / d p_k.
    ma.S = SM;
    if (ma.kind != Kind::none) magnetic.push_back(ma);
  }
}

// h / g of the ratio and their derivatives by D, E (the scaled F_M) at fixed y.
struct ratio_terms {
  double h = 0, g = 0, dh_dD = 0, dh_dE = 0, dg_dD = 0, dg_dE = 0;
  std::array<double, 3> dh_dy{}, dg_dy{};
};

// N is the nuclear and M the scaled magnetic structure factor. For N = 2, M = 1, q2 = 1 and full
// polarisation without extinction, h = 4 + 1 + 4 = 9 and g = 4 + 1 - 4 = 1, so the ratio is 9.
ratio_terms ratio(const cplx& N, const cplx& M, double q2, double Pp, double Pm, bool ext, float y1, float y2,
                  float y3) {
  ratio_terms r;
  const double N2 = std::norm(N), M2 = std::norm(M);
  const double NM = N.real() * M.real() + N.imag() * M.imag();
  if (!ext) {
    r.h = N2 + q2 * M2 + 2 * Pp * q2 * NM;
    r.g = N2 + q2 * M2 - 2 * Pm * q2 * NM;
    r.dh_dD = 2 * q2 * M.real() + 2 * Pp * q2 * N.real();
    r.dh_dE = 2 * q2 * M.imag() + 2 * Pp * q2 * N.imag();
    r.dg_dD = 2 * q2 * M.real() - 2 * Pm * q2 * N.real();
    r.dg_dE = 2 * q2 * M.imag() - 2 * Pm * q2 * N.imag();
    return r;
  }
  // A + B equals N2 + q2 M2, so with y1 = y2 = y3 = 1 this branch gives the same h and g as the
  // one without extinction.
  const double A = N2 + q2 * q2 * M2, B = q2 * (1 - q2) * M2;
  const double dA_dD = 2 * q2 * q2 * M.real(), dA_dE = 2 * q2 * q2 * M.imag();
  const double dB_dD = 2 * q2 * (1 - q2) * M.real(), dB_dE = 2 * q2 * (1 - q2) * M.imag();
  const double dNM_dD = N.real(), dNM_dE = N.imag();
  const auto form = [&](double P, double sign, double& v, double& dD, double& dE, std::array<double, 3>& dy) {
    // c1 and c2 are the fractions of the beam in the two spin states: P = 0.95 gives 0.975 and
    // 0.025 for sign +1, and the reverse for sign -1.
    const double c1 = (1 + sign * P) / 2, c2 = (1 - sign * P) / 2;
    const double s = y1 * c1 + y2 * c2, t = y1 * c1 - y2 * c2;
    v = A * s + 2 * q2 * NM * t + y3 * B;
    // These derivatives hold the y factors fixed; the dependence of y on M is added by the total
    // lambda in flipping_ratio.
    dD = dA_dD * s + 2 * q2 * dNM_dD * t + y3 * dB_dD;
    dE = dA_dE * s + 2 * q2 * dNM_dE * t + y3 * dB_dE;
    dy = {A * c1 + 2 * q2 * NM * c1, A * c2 - 2 * q2 * NM * c2, B};
  };
  form(Pp, 1.0, r.h, r.dh_dD, r.dh_dE, r.dh_dy);
  form(Pm, -1.0, r.g, r.dg_dD, r.dg_dE, r.dg_dy);
  return r;
}

void flipping_ratio(int p, int f, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float s2,
                    float& R, bool refine) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
  // Derivatives need a refining call, at least one free parameter and |Cry| of 0 or 1; otherwise
  // only R and the stored values are produced.
  const bool derivatives = refine && cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) <= 1;
  cplx FN, FM;
  structure_factors(p, phase, Nsym, Nat, Iat0, Cen, H, s2, true, derivatives, FN, FM);
  if (cm::Job_Options.Nuc_Sf_Given != 0) FN = cplx(wa::REFS(f, 5, p), wa::REFS(f, 6, p));
  const int slot = scale_slot(wa::ICOD(f, p));
  if (slot == 0)
    run_messages::Put_Message("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  // The scale multiplies FM only, so it is magnetic relative to nuclear. With slot 0 it is zero, M
  // vanishes, and the ratio becomes 1 for a nonzero FN.
  const double scale = slot != 0 ? kp.Prof_Par(slot) : 0.0;
  const cplx M = FM * scale;
  // The squared magnetic amplitudes use the last MaxREFLX entries of BK: reflection MaxREFLX lands
  // on MaxPOINT.
  wa::BK(run_dimensions::MaxPOINT - run_dimensions::MaxREFLX + f, p) = static_cast<float>(std::norm(M));
  wa::GGI(f, p) = static_cast<float>(Cen * FN.real());
  wa::CCI(f, p) = static_cast<float>(Cen * FN.imag());
  wa::ASFA(f, p) = static_cast<float>(Cen * M.real());
  wa::BSFA(f, p) = static_cast<float>(Cen * M.imag());
  const double q2 = wa::GAM(f, p);
  const bool ext = ph.Ext_Model != 0;
  float y1 = 1, y2 = 1, y3 = 1;
  std::array<float, 6> d1{}, d2{}, d3{}, dM{};
  // This must follow the scaling of M, since the extinction factors depend on the actual nuclear
  // and magnetic intensities. Without a model the y stay 1 and the derivatives 0.
  if (ext)
    Flip_Extinction(p, f, phase, H, s2, float(FN.real()), float(FN.imag()), float(M.real()), float(M.imag()), y1, y2,
                    y3, d1, d2, d3, dM);
  const ratio_terms t = ratio(FN, M, q2, cm::Sxtal.Polarp, cm::Sxtal.Polarm, ext, y1, y2, y3);
  // A zero denominator gives R = 0, and the return below then skips all derivatives, which divide
  // by g.
  const double Rd = t.g != 0.0 ? t.h / t.g : 0.0;
  R = static_cast<float>(Rd);
  if (cm::Patterns(p).Hkl != 0) wa::FHASEN(f, p) = phase_of(M, Cen);
  if (!derivatives || t.g == 0.0) return;

  // dR/dD and dR/dE, including the change of the extinction factors with M.
  const auto total = [&](double dh, double dg, int re_im) {
    // Quotient rule for R = h / g. In the example with h = 9 and g = 1, dh = 6 and dg = -2 give
    // dR/dD = 6 + 9 * 2 = 24.
    double h = dh, g = dg;
    if (ext)
      for (int y = 0; y < 3; ++y) {
        // dM holds pairs: entry 2y is the derivative of factor y by the real part of M, entry 2y +
        // 1 by the imaginary part.
        const double dy = dM[2 * y + re_im];
        h += t.dh_dy[y] * dy, g += t.dg_dy[y] * dy;
      }
    return (h - Rd * g) / t.g;
  };
  const double dR_dD = total(t.dh_dD, t.dg_dD, 0), dR_dE = total(t.dh_dE, t.dg_dE, 1);
  // M is proportional to the scale, so its derivative is M / scale; the lower limit avoids
  // dividing by a vanishing scale.
  if (slot != 0 && kp.Prof_Lcode(slot) != 0 && scale > 1e-4)
    sfi::add_derivative(kp.Prof_Lcode(slot),
                        sfi::sign_of(kp.Prof_Code(slot)) * (M.real() * dR_dD + M.imag() * dR_dE) / scale);
  if (ext)
    for (int k = 0; k < 6; ++k) {
      const int n = kp.Prof_Lcode(13 + k);
      if (n == 0) continue;
      const std::array<float, 6>* d[3] = {&d1, &d2, &d3};
      double dh = 0, dg = 0;
      for (int y = 0; y < 3; ++y) dh += t.dh_dy[y] * (*d[y])[k], dg += t.dg_dy[y] * (*d[y])[k];
      sfi::add_derivative(n, sfi::sign_of(kp.Prof_Code(13 + k)) * (dh - Rd * dg) / t.g);
    }
  for (const magnetic_atom& ma : magnetic) {
    const cm::Atom_Type& atom = cm::Atoms(ma.row);
    if (atom.N_t <= 3) continue;
    for (int k = First_Slot; k <= cm::Atom_Slots; ++k) {
      if (atom.Atom_Lcode(k) == 0) continue;
      // Orbital dS is already the derivative of S; for MPOL it is a real derivative of f_atom and
      // must be multiplied by S.
      const cplx dF = ma.kind == Kind::orbital ? ma.weight * ma.dS[k - First_Slot]
                                               : ma.weight * ma.dS[k - First_Slot].real() * ma.S;
      // dR_dD and dR_dE refer to the scaled M, hence the scale on dF.
      const double dD = scale * dF.real(), dE = scale * dF.imag();
      sfi::add_derivative(atom.Atom_Lcode(k), sfi::sign_of(atom.Atom_Code(k)) * (dR_dD * dD + dR_dE * dE));
    }
  }
}

}  // namespace

void Orbital_Ff_Structure_Factor(int p, int f, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                                 float s2, float& R) {
  flipping_ratio(p, f, phase, Nsym, Nat, Iat0, Cen, H, s2, R, true);
}

// Gives the same R and stored values as the refining call but adds no derivatives; the Ilast
// argument is not used.
void Orbital_Ff_Structure_Factor_Value(int p, int /*Ilast*/, int f, int phase, int Nsym, int Nat, int Iat0, int Cen,
                                       const vec3<float>& H, float s2, float& R) {
  flipping_ratio(p, f, phase, Nsym, Nat, Iat0, Cen, H, s2, R, false);
}

void Flip_Extinction(int p, int f, int phase, const vec3<float>& H, float s2, float Nr, float Ni, float Mr, float Mi,
                     float& y1, float& y2, float& y3, std::array<float, 6>& d1, std::array<float, 6>& d2,
                     std::array<float, 6>& d3, std::array<float, 6>& dM) {
  // Neutral values are set before the early returns, so a reflection without correction leaves
  // with y = 1 and zero derivatives.
  y1 = y2 = y3 = 1.0f;
  d1.fill(0.0f), d2.fill(0.0f), d3.fill(0.0f), dM.fill(0.0f);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
  const int model = cm::Phases(phase).Ext_Model;
  if (std::lround(std::abs(H[0]) + std::abs(H[1]) + std::abs(H[2])) == 0 || std::abs(kp.ipow) >= 2 || model < 1 ||
      model > 4)
    return;
  const double lambda = kp.Lambda_Sx;
  // With s = sin(theta) / lambda, sl2 is sin^2(theta) and sin2t is sin(2 theta): sl2 = 0.25 gives
  // 2 sqrt(0.1875) = 0.866, the sine of 60 degrees. The max keeps the root real beyond the
  // limiting sphere, where the function then returns.
  const double sl2 = s2 * lambda * lambda;
  const double sin2t = 2.0 * std::sqrt(std::max(sl2 * (1.0 - sl2), 0.0));
  if (sin2t <= 0.0) return;
  const double t = 0.001 * lambda * lambda * lambda;
  const double q2 = wa::GAM(f, p);
  const double NM = double(Nr) * Mr + double(Ni) * Mi, M2 = double(Mr) * Mr + double(Mi) * Mi;
  const double N2 = double(Nr) * Nr + double(Ni) * Ni;
  // The first two intensities are h and g of the uncorrected ratio at full polarisation, the third
  // is its B term; each gets its own y. dI lists their derivatives by Mr and Mi.
  const std::array<double, 3> I = {N2 + q2 * (M2 + 2 * NM), N2 + q2 * (M2 - 2 * NM), q2 * (1 - q2) * M2};
  const std::array<std::array<double, 2>, 3> dI = {{{2 * q2 * (Mr + Nr), 2 * q2 * (Mi + Ni)},
                                                    {2 * q2 * (Mr - Nr), 2 * q2 * (Mi - Ni)},
                                                    {2 * q2 * (1 - q2) * Mr, 2 * q2 * (1 - q2) * Mi}}};
  float* y[3] = {&y1, &y2, &y3};
  std::array<float, 6>* d[3] = {&d1, &d2, &d3};
  const auto ext = [&](int k) { return kp.Prof_Par(12 + k); };
  for (int i = 0; i < 3; ++i) {
    double yi = 1.0;
    if (model == 1) {
      const double v = I[i] * t / sin2t;
      const double x = ext(1) * v;
      // For x = 3 the factor is 0.5 and its derivative by the parameter is -v / 16.
      yi = 1.0 / std::sqrt(1.0 + x);
      (*d[i])[0] = static_cast<float>(-v * yi * yi * yi / 2);
      if (std::abs(I[i]) > 0.001) {
        // Since 1 / y^2 = 1 + x, (y^3 - y) equals -x y^3, the same form as in the anisotropic
        // branch below. For weaker intensities dM keeps its zero, avoiding a division by almost
        // nothing.
        const double dy_dI = (yi * yi * yi - yi) / (2 * I[i]);
        dM[2 * i] = static_cast<float>(dy_dI * dI[i][0]), dM[2 * i + 1] = static_cast<float>(dy_dI * dI[i][1]);
      }
    } else if (model == 2 || model == 3) {
      // The second entry is computed here from the wavelength and angle; the other three come from
      // REFS 1 to 3 as read with the reflection.
      const std::array<float, 4> record = {wa::REFS(f, 1, p), static_cast<float>(lambda / sin2t), wa::REFS(f, 2, p),
                                           wa::REFS(f, 3, p)};
      const bool refined = kp.Prof_Lcode(13) != 0 || kp.Prof_Lcode(14) != 0;
      float yf = 1.0f, da = 0.0f, db = 0.0f;
      extinction::Extinction_Mosaic(static_cast<float>(I[i]), record, ext(1), ext(2), model - 1, yf,
                                    refined ? &da : nullptr, refined ? &db : nullptr);
      yi = yf;
      if (refined) (*d[i])[0] = da, (*d[i])[1] = db;
    } else {
      // The six parameters form a quadratic in the indices, in the order hh, kk, ll, hk, hl, kl: H
      // = (1, 0, 2) gives ext(1) + 4 ext(3) + 2 ext(5). The same terms reappear in the
      // derivatives, so the orders must agree.
      const std::array<double, 6> mono = {H[0] * H[0], H[1] * H[1], H[2] * H[2], H[0] * H[1], H[0] * H[2], H[1] * H[2]};
      double e = 0;
      for (int k = 0; k < 6; ++k) e += ext(k + 1) * mono[k];
      // 0.25 / s2 is the squared d spacing; s2 cannot be zero here because sin2t > 0 was required
      // above.
      const double v = I[i] * t / sin2t * 0.25 / s2;
      const double x = e * v;
      yi = 1.0 / std::sqrt(1.0 + x);
      for (int k = 0; k < 6; ++k) (*d[i])[k] = static_cast<float>(-(v / 2) * yi * yi * yi * mono[k]);
      if (I[i] >= 1e-5) {
        const double dy_dI = -x * yi * yi * yi / (2 * I[i]);
        dM[2 * i] = static_cast<float>(dy_dI * dI[i][0]), dM[2 * i + 1] = static_cast<float>(dy_dI * dI[i][1]);
      }
    }
    *y[i] = static_cast<float>(yi);
  }
}

void Spin_Density_Grid(int p, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float s2,
                       std::array<float, 2>& amp_phase, std::array<float, 2>* f) {
  cplx FN, FM;
  structure_factors(p, phase, Nsym, Nat, Iat0, Cen, H, s2, false, false, FN, FM);
  // The sum lacks the lattice centring and the inversion, so both multiply it here: four lattice
  // points and Cen = 2 give a factor of 8. The factor is positive and leaves the phase unchanged.
  FM *= static_cast<double>(std::max(cm::Phases(phase).Space_Group.Num_Latt, 1) * Cen);
  amp_phase = {static_cast<float>(std::abs(FM)), phase_of(FM, Cen)};
  if (f) *f = {static_cast<float>(FM.real()), static_cast<float>(FM.imag())};
}

// Must run before anything calls this entry of Services; it registers the version without
// derivatives, so calls made through it leave the refinement sums alone.
void Install_Flipping_Ratio_Services() {
  search_common::Services.Orbital_Ff_Structure_Factor = Orbital_Ff_Structure_Factor_Value;
}

}  // namespace flipping_ratios
