// The structure factor of rigid-body phases: the sums over atoms and
// operators, and the chain rule from the atom positions to the group
// parameters.
#include "rigid_body_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "form_factor_objects.h"
#include "latx_bounded_array.h"
#include "latx_string_utilities.h"
#include "profile_arrays.h"
#include "rigid_body_groups.h"
#include "rigid_body_listing.h"
#include "scattering_species.h"
#include "search_common.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace rigid_body_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
namespace ffo = form_factor_objects;
namespace rbg = rigid_body_groups;
namespace m3 = latx_math_3d;
using m3::mat3;

// Slots from 19 up are treated as form-factor parameters; slot s is kept at index s - 19 of the
// form array.
constexpr int First_Form_Slot = 19;
constexpr int Form_Slots = cm::Atom_Slots - First_Form_Slot + 1;

// Derivatives of the four operator sums (C1, C2, S1, S2) of an atom.
using sum_terms = std::array<double, 4>;

// What one atom leaves behind from the sums over operators. The derivative of F2 needs the
// finished sums of the whole phase, so these partial derivatives wait here until the second pass
// over the atoms.
struct atom_work {
  sfi::atom_sums sums;
  std::array<sum_terms, 3> position{};
  std::array<sum_terms, 6> beta{};
  std::array<sum_terms, 21> tls{};
  std::array<sum_terms, 3> tls_position{};  // through the TLS displacements, by the Cartesian position
  std::array<sum_terms, Form_Slots> form{};
};

// Kept between calls to avoid new allocations; it grows to the largest phase met, and an entry is
// cleared before its atom is summed. Together with ops, dgr and dgi it is shared by the calls of
// both entry points, so two calls must not run at the same time.
std::vector<atom_work> work;
sfi::operator_terms ops;
latx::barray1<float> dgr(cm::Atom_Slots), dgi(cm::Atom_Slots);

// Adds the derivative of one operator term by a parameter of its exponent, w being the derivative
// of the exponent. c and sn already carry the displacement factor T, and d(T cos)/dp = w T cos.
// Without the acentric flag the sine sums are not formed, so their derivatives stay 0.
void add(sum_terms& s, double gr, double gi, double c, double sn, double w, bool acentric) {
  s[0] += gr * c * w, s[1] += gi * c * w;
  if (acentric) s[2] += gr * sn * w, s[3] += gi * sn * w;
}

double dot(const m3::vec3<double>& a, const m3::vec3<double>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// DERIV at the parameter of atom slot s, with the sign of its multiplier.
void atom_code(int row, int s, double value) {
  const cm::Atom_Type& a = cm::Atoms(row);
  // A zero Atom_Lcode marks a slot that is not refined. Contributions add up, which lets many
  // atoms feed one group parameter through repeated calls.
  if (a.Atom_Lcode(s) != 0) sfi::add_derivative(a.Atom_Lcode(s), sfi::sign_of(a.Atom_Code(s)) * value);
}

// Tells whether a tensor element of the phase is refined. Block k begins after slot 97 + 21k, so k
// = 1 covers slots 119 to 139. A true result keeps the derivatives switched on even where atom
// refinement is switched off.
bool tls_refined(int Iph, int Ipat) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const int first = rbg::Rbg_First_Group(Iph) + 1, last = first + rbg::Rbg_Phase_Groups(Iph) - 1;
  for (int g = first; g <= last; ++g) {
    if (!rbg::Rbg(g).TLS) continue;
    const int base = rbg::TLS_First_Slot + rbg::TLS_Block * rbg::Rbg(g).TLS_Index;
    for (int t = 1; t <= rbg::TLS_Block; ++t)
      if (kp.Prof_Lcode(base + t) != 0) return true;
  }
  return false;
}

// The group whose TLS tensors give the atom's displacements.
const rbg::Rbg_Record& tls_group(const rbg::Rbg_Atom& at) {
  // A satellite follows the tensors of its reference group, one step up. The atom must belong to a
  // group, since group number 0 has no record.
  const rbg::Rbg_Record& g = rbg::Rbg(at.Group);
  return std::abs(g.Option) == 2 ? rbg::Rbg(g.Qualifier) : g;
}

// The axis of a satellite (the Cartesian vector d from a2 to a1) and the turn
// of one of its atoms with the axis.
struct satellite_axis {
  bool axis = false;        // a2 given: THETA, PHI follow d
  m3::vec3<double> d{};
  m3::vec3<double> ct{}, cp{};  // d(atom position)/d(satellite THETA), /d(PHI)

  // The move of the atom when d changes by dd.
  m3::vec3<double> turn(const m3::vec3<double>& dd) const {
    // Splits the change dd of the axis into changes of THETA and PHI; the part of dd along d
    // alters the length and turns nothing. For d = (2, 0, 0), dd = (0, 0.02, 0) gives dPHI = 2 *
    // 0.02 / 4 = 0.01, and dd = (0, 0, 0.02) gives dTHETA = -0.01.
    const double dl = std::sqrt(dot(d, d)), rho2 = d[0] * d[0] + d[1] * d[1];
    if (!axis || dl <= 1e-6) return {};
    const double nd = dot(d, dd) / dl;
    const double dnz = (dd[2] - d[2] / dl * nd) / dl;  // change of cos THETA
    const double sint = std::sqrt(rho2) / dl;
    // With d along z both divisors vanish and the angles have no defined derivative; the
    // corresponding change is then taken as 0 instead of dividing by zero.
    const double dtheta = sint > 1e-6 ? -dnz / sint : 0.0;
    const double dphi = rho2 > 1e-12 ? (d[0] * dd[1] - d[1] * dd[0]) / rho2 : 0.0;
    m3::vec3<double> m{};
    for (int i = 0; i < 3; ++i) m[i] = ct[i] * dtheta + cp[i] * dphi;
    return m;
  }
};

m3::vec3<double> cartesian(const mat3<float>& C, const m3::vec3<double>& x) {
  m3::vec3<double> c{};
  for (int i = 1; i <= 3; ++i) c[i - 1] = C(i, 1) * x[0] + C(i, 2) * x[1] + C(i, 3) * x[2];
  return c;
}

satellite_axis axis_of(const rbg::Rbg_Record& g, const rbg::Rbg_Atom& at, int Iph) {
  satellite_axis s;
  s.axis = g.Ref_Atom2 != 0;
  if (s.axis) {
    m3::vec3<double> df{};
    // The axis runs from a2 to a1, so a move of a1 enters it with a plus sign and a move of a2
    // with a minus sign in the callers.
    for (int i = 0; i < 3; ++i) df[i] = g.Ref_Point1[i] - g.Ref_Point2[i];
    s.d = cartesian(cm::Cells.Phase_Cell(Iph).Cr_Orth_cel, df);
  }
  // These two are filled without an axis as well, because a satellite that copies its angles from
  // the reference group uses them directly.
  s.ct = m3::matmul(g.dR_dTheta, at.Local);
  s.cp = m3::matmul(g.dR_dPhi, at.Local);
  return s;
}

// d(position from the reference origin)/d(reference angle) of a satellite atom.
void satellite_orientation(const rbg::Rbg_Record& g, const rbg::Rbg_Atom& at, const m3::vec3<double>& gc, int Iph) {
  // Turning the reference group carries a1, and with it the satellite's origin, and may also turn
  // the satellite's axis. The result is added to slots 7, 8 and 15 of the reference group's
  // opening atom, on top of what that group's own atoms give.
  const int ref = g.Qualifier;
  const rbg::Rbg_Record& r = rbg::Rbg(ref);
  const rbg::Rbg_Atom& a1 = rbg::Rbg_Atoms(g.Ref_Atom1);
  // If a1 lies outside the reference group, the group's angles do not carry the satellite's origin
  // and nothing is added.
  if (a1.Group != ref) return;
  const std::array<const mat3<double>*, 3> dR = {&r.dR_dTheta, &r.dR_dPhi, &r.dR_dChi};
  const std::array<int, 3> slots = {7, 8, 15};
  const satellite_axis ax = axis_of(g, at, Iph);
  // R is a rotation, so its transpose takes the position of a1 back into the group frame;
  // multiplying that by dR/dangle then gives the move of a1.
  const m3::vec3<double> w1 = m3::matmul(m3::transpose(r.R), a1.Cartesian);
  const bool a2_member = ax.axis && rbg::Rbg_Atoms(g.Ref_Atom2).Group == ref;
  // An a2 from elsewhere stays fixed while the reference group turns. The zero vector gives it a
  // zero move, so the axis then changes by the move of a1 alone.
  const m3::vec3<double> w2 =
      a2_member ? m3::matmul(m3::transpose(r.R), rbg::Rbg_Atoms(g.Ref_Atom2).Cartesian) : m3::vec3<double>{};
  for (int k = 0; k < 3; ++k) {
    m3::vec3<double> dP = m3::matmul(*dR[k], w1);
    if (!ax.axis) {
      // THETA and PHI copied from the reference group
      for (int i = 0; i < 3; ++i) dP[i] += (k == 0 ? ax.ct[i] : 0.0) + (k == 1 ? ax.cp[i] : 0.0);
    } else {
      // The axis changes by the move of a1 less the move of a2; the turn this causes comes on top
      // of the shift of the origin already in dP.
      m3::vec3<double> dd = dP;
      const m3::vec3<double> d2 = m3::matmul(*dR[k], w2);
      for (int i = 0; i < 3; ++i) dd[i] -= d2[i];
      const m3::vec3<double> t = ax.turn(dd);
      for (int i = 0; i < 3; ++i) dP[i] += t[i];
    }
    atom_code(r.First_Atom, slots[k], dot(dP, gc));
  }
}

// d(local vector u)/d(slots 9, 10, 11) for the atom's KIND (columns); false
// for a KIND without internal-coordinate derivatives.
bool internal_jacobian(int kind, const latx::barray1<float>& P, const m3::vec3<float>& sph,
                       std::array<m3::vec3<double>, 3>& J) {
  // For r = 2, theta = pi/2, phi = 0 the spherical columns are (1, 0, 0), (0, 0, -2) and (0, 2,
  // 0). KIND 0 takes its values from the spherical record, KIND 2 from the slots themselves. For
  // other kinds, the Z-matrix among them, J is left untouched and must not be used.
  switch (kind) {
    case 0: {
      const double r = sph[0], t = sph[1], p = sph[2];
      const double st = std::sin(t), ct = std::cos(t), sp = std::sin(p), cp = std::cos(p);
      J = {m3::vec3<double>{st * cp, st * sp, ct}, m3::vec3<double>{r * ct * cp, r * ct * sp, -r * st},
           m3::vec3<double>{-r * st * sp, r * st * cp, 0.0}};
      return true;
    }
    case 1: J = {m3::vec3<double>{1, 0, 0}, m3::vec3<double>{0, 1, 0}, m3::vec3<double>{0, 0, 1}}; return true;
    case 2: {
      const double rho = P(9), p = P(10);
      J = {m3::vec3<double>{std::cos(p), std::sin(p), 0}, m3::vec3<double>{-rho * std::sin(p), rho * std::cos(p), 0},
           m3::vec3<double>{0, 0, 1}};
      return true;
    }
    default: return false;
  }
}

// How the refined slots of a satellite's reference atom move it (Cartesian,
// per unit of the slot): slots 9-11 of an atom of a group of option 1, 3 or 5,
// slots 1-3 of a free atom of the phase. False when nothing is passed on.
bool reference_moves(int row, int Iat0, int Nat, int Iph, int& first_slot, std::array<m3::vec3<double>, 3>& moves) {
  // A row outside this phase is not refined through this phase's sums, so it passes nothing on.
  if (row <= Iat0 || row > Iat0 + Nat) return false;
  const rbg::Rbg_Atom& ra = rbg::Rbg_Atoms(row);
  const cm::Atom_Type& atom = cm::Atoms(row);
  if (ra.Group == 0) {
    const mat3<float>& C = cm::Cells.Phase_Cell(Iph).Cr_Orth_cel;
    // The slots 1-3 are fractional, so a unit step in slot k + 1 moves the atom by column k + 1 of
    // C.
    for (int k = 0; k < 3; ++k) moves[k] = {C(1, k + 1), C(2, k + 1), C(3, k + 1)};
    first_slot = 1;
    return true;
  }
  const rbg::Rbg_Record& g = rbg::Rbg(ra.Group);
  const int option = std::abs(g.Option);
  std::array<m3::vec3<double>, 3> J{};
  // Chains are followed no further than this: reference atoms that sit in a satellite or a
  // Z-matrix group pass on nothing from their internal coordinates.
  if (option == 2 || option == 4 || !internal_jacobian(atom.Mag, atom.Atom_Par, ra.Spherical, J)) return false;
  // The Jacobian is in the group frame; R turns it into the Cartesian frame of the cell, in which
  // the gradient is given.
  for (int k = 0; k < 3; ++k) moves[k] = m3::matmul(g.R, J[k]);
  first_slot = 9;
  return true;
}

// The share of satellite atom at, with Cartesian gradient gc, in the
// derivatives of its reference atoms: a1 carries the satellite's origin, and
// a1 and a2 together its axis.
void reference_atom_codes(const rbg::Rbg_Record& g, const rbg::Rbg_Atom& at, const m3::vec3<double>& gc, int Iat0,
                          int Nat, int Iph) {
  const satellite_axis ax = axis_of(g, at, Iph);
  for (int which = 0; which < 2; ++which) {
    const int row = which == 0 ? g.Ref_Atom1 : g.Ref_Atom2;
    if (row < 1 || (which == 1 && !ax.axis)) continue;
    int first_slot = 0;
    std::array<m3::vec3<double>, 3> moves{};
    if (!reference_moves(row, Iat0, Nat, Iph, first_slot, moves)) continue;
    for (int k = 0; k < 3; ++k) {
      if (cm::Atoms(row).Atom_Lcode(first_slot + k) == 0) continue;
      // A move of a1 shifts the satellite's origin and the head of the axis, so it enters both dP
      // and dd. A move of a2 shifts the tail alone: dd gets the opposite sign and dP keeps just
      // the turn.
      m3::vec3<double> dd = moves[k];
      m3::vec3<double> dP{};
      if (which == 0) {
        dP = moves[k];
      } else {
        for (double& x : dd) x = -x;
      }
      const m3::vec3<double> t = ax.turn(dd);
      for (int i = 0; i < 3; ++i) dP[i] += t[i];
      atom_code(row, first_slot + k, dot(dP, gc));
    }
  }
}

// The share of atom row, with Cartesian gradient gc, in the derivatives of the
// refined distances, angles and torsions of the atoms of its Z-matrix group
// (rows up to last): each moves the atom by its stored position derivative.
void zmatrix_internal_codes(int row, int last, const m3::vec3<double>& gc) {
  // Zmatrix_First is 0 when the group has no refined internal coordinate, and then there is
  // nothing to add.
  const int first = rbg::Rbg_Atoms(row).Zmatrix_First;
  if (first < 1) return;
  const int group = rbg::Rbg_Atoms(row).Group;
  // Position of the atom within its group, from 0: row 14 of a group that starts at row 11 has
  // index 3 in the stored derivative vectors.
  const auto a = static_cast<std::size_t>(row - first);
  for (int p = first; p <= last && rbg::Rbg_Atoms(p).Group == group; ++p)
    for (int k = 0; k < 3; ++k) {
      const auto& d = rbg::Rbg_Atoms(p).Zmatrix_Derivative[static_cast<std::size_t>(k)];
      // An empty vector stands for an unrefined slot, so the size test skips it as well as
      // guarding the index.
      if (a < d.size()) atom_code(p, 9 + k, dot(d[a], gc));
    }
}

// Works in two passes. The first sums the atoms over the operators and keeps their partial
// derivatives in work. Then the phase sums are completed and F2 is formed. The second pass turns
// the partial derivatives into derivatives of F2 and hands them through the group geometry to the
// refined parameters. With refine false it stops after F2.
void structure_factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                      float Ss, float& F2, bool refine) {
  // Must come first: it places the atoms and fills the group records that the sums below read.
  rbg::Ensure_Rigid_Body_Setup(Ipat, Iph, Nat, Iat0, !refine);
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const mat3<float>& O = cm::Cells.Phase_Cell(Iph).Orth_Cr_cel;
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
  const bool tls_codes = refine && tls_refined(Iph, Ipat);
  // Derivatives are skipped when no parameter is free, when |Cry| is 2 or more, or when bit 1 of
  // NOATREF is set and no TLS element is refined.
  const bool derivatives = refine && cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) < 2 &&
                           ((phase.NOATREF & 1) == 0 || tls_codes);
  const bool electron = std::abs(kp.Jtyp) == 4;
  const bool acentric = Cen == 1;
  const bool ort = refine && !rbg::Rbg_Ort_Done && rbg::Rbg_Ort_Phase == Iph;
  if (static_cast<int>(work.size()) < Nat) work.resize(static_cast<std::size_t>(Nat));
  sfi::phase_sums sums;

  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    atom_work& aw = work[static_cast<std::size_t>(j - 1)];
    // The entry may hold the sums of an earlier reflection or phase, and everything below
    // accumulates.
    aw = atom_work{};
    const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
    const int sp = ss::ATOM_SPE(g, Ipat);
    const sfi::amplitude amp = sfi::species_amplitude(sp, Ipat, Ss, electron);
    sfi::atom_sums& a = aw.sums;
    // Pu and Qu are kept without the factor of slot 5, since they are exactly the derivatives of P
    // and Q by that slot.
    a.Pu = amp.f * Tiso, a.Qu = amp.fpp * Tiso;
    a.P = a.Pu * P(5), a.Q = a.Qu * P(5);
    const bool free_atom = at.Group == 0;
    std::array<double, 6> beta{};
    // A group atom's slots 13-15 may hold an origin and CHI, so they must not be read as betas.
    // Its displacements come from the TLS record, or are zero without TLS.
    if (free_atom)
      beta = {P(13), P(14), P(15), P(16), P(17), P(18)};
    else if (at.TLS)
      beta = at.Beta;
    const bool aniso = std::any_of(beta.begin(), beta.end(), [](double b) { return b != 0.0; });
    const bool object = refine && sp < 0;
    const bool sash = object && latx_string_utilities::fit_width(atom.Typ, 4) == "SASH";
    const bool beta_slots = derivatives && free_atom && atom.N_t >= 2;
    const bool form_slots = derivatives && object && atom.N_t >= 2;
    const bool tls_slots = derivatives && at.TLS && tls_codes;
    // Needed even when no tensor element is refined: turning a group moves its atoms relative to
    // the TLS origin and so changes their displacements.
    const bool tls_motion = derivatives && at.TLS;
    if (ort) rigid_body_listing::Write_Ort_Atom(g, j, free_atom || at.TLS ? beta : std::array<double, 6>{});
    for (int k = 0; k < ops.n; ++k) {
      const m3::vec3<double>& hr = ops.hr[k];
      double sn = 0, cs = 0;
      sfi::sincos_cycles(hr[0] * P(1) + hr[1] * P(2) + hr[2] * P(3) + ops.ht[k], sn, cs);
      const double T = aniso ? sfi::anisotropic_factor(beta, ops.hh[k]) : 1.0;
      double gr = 1.0, gi = 0.0;
      if (object) {
        const vec3<float> hrf{float(hr[0]), float(hr[1]), float(hr[2])};
        float fr = 1.0f, fi = 0.0f;
        latx::barray1<float>* dr = form_slots ? &dgr : nullptr;
        latx::barray1<float>* di = form_slots ? &dgi : nullptr;
        if (sash)
          ffo::Density_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, dr, di);
        else
          ffo::Object_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, dr, di);
        gr = fr, gi = fi;
      }
      const double Tc = T * cs, Ts = T * sn;
      a.C1 += gr * Tc, a.C2 += gi * Tc;
      if (acentric) a.S1 += gr * Ts, a.S2 += gi * Ts;
      if (!derivatives) continue;
      for (int i = 0; i < 3; ++i) {
        const double w = sfi::twopi * hr[i];
        sum_terms& s = aw.position[i];
        // The derivative of the cosine is minus the sine and that of the sine plus the cosine,
        // each times 2 pi and the rotated index. These are derivatives by fractional coordinates.
        s[0] -= gr * Ts * w, s[1] -= gi * Ts * w;
        if (acentric) s[2] += gr * Tc * w, s[3] += gi * Tc * w;
      }
      if (beta_slots)
        for (int b = 0; b < 6; ++b) add(aw.beta[b], gr, gi, Tc, Ts, -ops.hh[k][b], acentric);
      if (form_slots)
        for (int s = First_Form_Slot; s <= cm::Atom_Slots; ++s)
          if (atom.Atom_Lcode(s) != 0) {
            sum_terms& f = aw.form[s - First_Form_Slot];
            // Form-factor slots change gr and gi themselves and not the exponent, so dgr and dgi
            // stand in their place.
            f[0] += Tc * dgr(s), f[1] += Tc * dgi(s);
            if (acentric) f[2] += Ts * dgr(s), f[3] += Ts * dgi(s);
          }
      if (tls_motion) {
        m3::vec3<double> dEr{};
        rbg::TLS_Exponent_Position_Derivatives(hr, O, tls_group(at), at.TLS_Position, dEr);
        for (int m = 0; m < 3; ++m) add(aw.tls_position[m], gr, gi, Tc, Ts, dEr[m], acentric);
      }
      if (tls_slots) {
        std::array<double, 21> dE{};
        rbg::TLS_Exponent_Derivatives(hr, O, at.TLS_Position, dE);
        for (int t = 0; t < 21; ++t) add(aw.tls[t], gr, gi, Tc, Ts, dE[t], acentric);
      }
    }
    sums.add(a);
  }
  // Closing after the first pass over the atoms makes the file hold one entry per atom, from a
  // single reflection.
  if (ort) rigid_body_listing::Close_Ort_File();

  const double q = phase.SFMULT, q2 = phase.F2MULT;
  if (kp.Irf == 3 || kp.Irf == -4) {
    if (q != 0.0) {
      // Here the stored parts are input to be added. They carry the factor SFMULT while the sums
      // do not, hence the division: a stored 12 with a factor 4 adds 3. In the other branch the
      // same arrays receive the scaled sums.
      sums.o += wa::ASFA(Iref, Ipat) / q;
      sums.f += wa::BSFA(Iref, Ipat) / q;
    }
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(q * sums.A());
    wa::BSFA(Iref, Ipat) = static_cast<float>(q * sums.B());
  }
  const double A = sums.A(), B = sums.B();
  if (refine && (cm::Patterns(Ipat).Fou != 0 || cm::Job_Options.Mat == -1))
    wa::FHASEN(Iref, Ipat) = sfi::phase_angle(A, B);
  // The same flag goes to the derivative routine below, so that F2 and its derivatives belong to
  // the same formula.
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  F2 = static_cast<float>((exact ? A * A + B * B : sums.averaged()) * q2);
  if (!derivatives) return;

  // Derivative of F2 by a parameter that changes the atom's four operator sums by s. It reads the
  // phase sums, so it may be used only after they are complete.
  const auto dF2 = [&](const sfi::atom_sums& a, const sum_terms& s) {
    return q2 * sfi::intensity_derivative(sums, sfi::through_sums(a, s[0], s[1], s[2], s[3]), exact);
  };
  const int first_group = rbg::Rbg_First_Group(Iph) + 1;
  const int last_group = first_group + rbg::Rbg_Phase_Groups(Iph) - 1;
  // The translation sums belong to one reflection and would otherwise carry over from the last
  // one.
  for (int g = first_group; g <= last_group; ++g) rbg::Rbg(g).Translation_Derivative = {};

  // Gradient of F2 by the Cartesian position of each TLS atom through its
  // displacements. The TLS origin of a centre-of-mass group moves with its
  // atoms: atom i of mass m_i shifts it by m_i / M of its own move, so each
  // atom's gradient loses m_i / M of the group's sum.
  std::vector<m3::vec3<double>> tls_gradient(static_cast<std::size_t>(Nat));
  // Indexed by group number, with entry 0 unused; a satellite's atoms are summed under their
  // reference group.
  std::vector<m3::vec3<double>> tls_sum(static_cast<std::size_t>(rbg::Max_Groups + 1));
  const auto tls_number = [](const rbg::Rbg_Atom& at) {
    const rbg::Rbg_Record& g = rbg::Rbg(at.Group);
    return std::abs(g.Option) == 2 ? g.Qualifier : at.Group;
  };
  for (int j = 1; j <= Nat; ++j) {
    const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(Iat0 + j);
    if (at.Group == 0 || !at.TLS) continue;
    const atom_work& aw = work[static_cast<std::size_t>(j - 1)];
    m3::vec3<double>& e = tls_gradient[static_cast<std::size_t>(j - 1)];
    for (int m = 0; m < 3; ++m) e[m] = dF2(aw.sums, aw.tls_position[m]);
    m3::vec3<double>& sum = tls_sum[static_cast<std::size_t>(tls_number(at))];
    for (int m = 0; m < 3; ++m) sum[m] += e[m];
  }
  // A separate loop, because the sum of the group must be complete before a share of it is taken
  // off. With masses 12 and 36 the first atom loses 12 / 48 = 1/4 of the sum and the second 3/4.
  // Atoms without mass do not shift the origin and keep their gradient.
  for (int j = 1; j <= Nat; ++j) {
    const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(Iat0 + j);
    if (at.Group == 0 || !at.TLS || at.Mass <= 0.0) continue;
    const rbg::Rbg_Record& t = tls_group(at);
    if (t.Mass_Sum <= 0.0) continue;
    const m3::vec3<double>& sum = tls_sum[static_cast<std::size_t>(tls_number(at))];
    for (int m = 0; m < 3; ++m) tls_gradient[static_cast<std::size_t>(j - 1)][m] -= at.Mass / t.Mass_Sum * sum[m];
  }
  for (int j = 1; j <= Nat; ++j) {
    const int row = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(row);
    const rbg::Rbg_Atom& at = rbg::Rbg_Atoms(row);
    const atom_work& aw = work[static_cast<std::size_t>(j - 1)];
    const sfi::atom_sums& a = aw.sums;
    const m3::vec3<double> gf = {dF2(a, aw.position[0]), dF2(a, aw.position[1]), dF2(a, aw.position[2])};
    for (int i = 1; i <= 3; ++i) atom_code(row, i, gf[i - 1]);
    // P and Q carry exp(-B Ss), so their derivative by slot 4 is -Ss times themselves.
    atom_code(row, 4, q2 * sfi::intensity_derivative(sums, sfi::through_weights(a, -Ss * a.P, -Ss * a.Q), exact));
    atom_code(row, 5, q2 * sfi::intensity_derivative(sums, sfi::through_weights(a, a.Pu, a.Qu), exact));
    if (at.Group == 0) {
      if (atom.N_t >= 2) {
        for (int b = 0; b < 6; ++b) atom_code(row, 13 + b, dF2(a, aw.beta[b]));
        for (int s = First_Form_Slot; s <= cm::Atom_Slots; ++s)
          if (atom.Atom_Lcode(s) != 0) atom_code(row, s, dF2(a, aw.form[s - First_Form_Slot]));
      }
      continue;
    }
    rbg::Rbg_Record& grp = rbg::Rbg(at.Group);
    const int option = std::abs(grp.Option);
    // A satellite's origin follows a1, so a translation of the reference group moves its atoms too
    // and their gradient is collected there.
    rbg::Rbg_Record& carrier = option == 2 ? rbg::Rbg(grp.Qualifier) : grp;
    // The origin slots are fractional, so the fractional gradient is summed as it is. It leaves
    // out the TLS part, which is added to gc alone.
    for (int i = 0; i < 3; ++i) carrier.Translation_Derivative[i] += gf[i];
    m3::vec3<double> gc{};
    // Chain rule for x = O c: the Cartesian gradient is the transpose of O times the fractional
    // one. In an orthogonal cell with a = 10 a fractional gradient of 5 along x becomes 0.5.
    for (int i = 1; i <= 3; ++i) gc[i - 1] = O(1, i) * gf[0] + O(2, i) * gf[1] + O(3, i) * gf[2];
    // Turns and internal moves of a TLS atom also change its displacements
    // (a translation of the whole group does not).
    for (int i = 0; i < 3; ++i) gc[i] += tls_gradient[static_cast<std::size_t>(j - 1)][i];
    if (option == 4) {
      // The position in the group frame is recovered from the placed one by the transpose of R,
      // then turned by dR/dangle.
      const m3::vec3<double> u = m3::matmul(m3::transpose(grp.R), at.Cartesian);
      atom_code(grp.First_Atom, 7, dot(m3::matmul(grp.dR_dTheta, u), gc));
      atom_code(grp.First_Atom, 8, dot(m3::matmul(grp.dR_dPhi, u), gc));
      atom_code(grp.First_Atom, 15, dot(m3::matmul(grp.dR_dChi, u), gc));
      zmatrix_internal_codes(row, Iat0 + Nat, gc);
    } else {
      if (option != 2) {
        atom_code(grp.First_Atom, 7, dot(m3::matmul(grp.dR_dTheta, at.Local), gc));
        atom_code(grp.First_Atom, 8, dot(m3::matmul(grp.dR_dPhi, at.Local), gc));
        atom_code(grp.First_Atom, 15, dot(m3::matmul(grp.dR_dChi, at.Local), gc));
      } else {
        // THETA and PHI of a satellite follow from its reference group or axis, so no derivative
        // goes to its own slots 7 and 8.
        satellite_orientation(grp, at, gc, Iph);
        // The satellite's own CHI turns it about its axis.
        atom_code(grp.First_Atom, 15, dot(m3::matmul(grp.dR_dChi, at.Local), gc));
        reference_atom_codes(grp, at, gc, Iat0, Nat, Iph);
      }
      std::array<m3::vec3<double>, 3> J{};
      if (internal_jacobian(atom.Mag, atom.Atom_Par, at.Spherical, J))
        for (int q_ = 0; q_ < 3; ++q_) atom_code(row, 9 + q_, dot(m3::matmul(grp.R, J[q_]), gc));
    }
    if (at.TLS && tls_codes) {
      // A satellite atom adds to the tensor slots of its reference group, whose block index is
      // used.
      const rbg::Rbg_Record& t = tls_group(at);
      const int base = rbg::TLS_First_Slot + rbg::TLS_Block * t.TLS_Index;
      for (int s = 1; s <= rbg::TLS_Block; ++s) {
        const int n = kp.Prof_Lcode(base + s);
        if (n != 0) sfi::add_derivative(n, sfi::sign_of(kp.Prof_Code(base + s)) * dF2(a, aw.tls[s - 1]));
      }
    }
  }
  // Written once per group after the last atom, when the sums are complete. Satellites are left
  // out, as their share is already in the sum of the reference group.
  for (int g = first_group; g <= last_group; ++g) {
    const rbg::Rbg_Record& r = rbg::Rbg(g);
    if (std::abs(r.Option) == 2) continue;
    for (int i = 0; i < 3; ++i) atom_code(r.First_Atom, 12 + i, r.Translation_Derivative[i]);
  }
}

}  // namespace

void Rigid_Body_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                 const vec3<float>& H, float Ss, float& F2) {
  structure_factor(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, true);
}

// The unnamed argument keeps the signature that the service table expects.
void Rigid_Body_Structure_Factor_Value(int Ipat, int /*Ilast*/, int Iref, int Iph, int Nsym, int Nat, int Iat0,
                                       int Cen, const vec3<float>& H, float Ss, float& F2) {
  structure_factor(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, false);
}

// Must run before the pattern and search code call through these tables. The searches get both
// forms, so they can ask for F2 without derivatives.
void Install_Rigid_Body_Services() {
  profile_arrays::Services.Rigid_Body_Structure_Factor = Rigid_Body_Structure_Factor;
  search_common::Services.Rigid_Body_Structure_Factor = Rigid_Body_Structure_Factor;
  search_common::Services.Rigid_Body_Structure_Factor_Value = Rigid_Body_Structure_Factor_Value;
}

}  // namespace rigid_body_structure_factors
