// The structure factor of crystal phases and of symmetry-mode phases: one sum
// over atoms and operators with the derivatives of the intensity factor,
// taking the atom positions either from the atom slots or from the positions
// displaced by the symmetry modes.
#include "crystal_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "form_factor_objects.h"
#include "latx_bounded_array.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace crystal_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
namespace ffo = form_factor_objects;
namespace lsu = latx_string_utilities;

constexpr int Mode_Slot_Offset = cm::First_Further_Slot - 1;  // amplitude m is profile slot 97 + m

// per thread: the single-crystal passes compute reflections on several threads
thread_local sfi::atom_scratch scratch;
thread_local sfi::operator_terms ops;
thread_local std::array<double, sfi::Max_Operators> turns, sines, cosines;  // phases of an atom's operators
thread_local latx::barray1<float> dgr(cm::Atom_Slots), dgi(cm::Atom_Slots);

// The operators of an atom: In..Fin when both are given (operator 1 first
// when In > 1, then In+1..Fin), else 1..Nsym; as indices from 0.
int atom_operators(const cm::Atom_Type& atom, int Nsym, std::array<int, sfi::Max_Operators>& list) {
  const int nsym = std::min(Nsym, sfi::Max_Operators);
  int n = 0;
  if (atom.In == 0 || atom.Fin == 0) {
    for (int k = 0; k < nsym; ++k) list[n++] = k;
    return n;
  }
  const int last = std::min(atom.Fin, nsym);
  if (atom.Fin < atom.In) return 0;
  if (atom.In <= 1) {
    for (int k = 1; k <= last; ++k) list[n++] = k - 1;
    return n;
  }
  list[n++] = 0;
  for (int k = atom.In + 1; k <= last; ++k) list[n++] = k - 1;
  return n;
}

// ------------------------------------------------------------ symmetry modes

int mode_count(int Iph) { return std::clamp(cm::Phases(Iph).N_Amodes, 0, cm::Prof_Slots - Mode_Slot_Offset); }

bool mode_refined(int Iph, int m) { return cm::Phase_Patterns(Iph, 1).Prof_Lcode(Mode_Slot_Offset + m) != 0; }

bool any_mode_refined(int Iph) {
  for (int m = 1; m <= mode_count(Iph); ++m)
    if (mode_refined(Iph, m)) return true;
  return false;
}

// MODE_DPOS with room for the phase's modes; a reallocation invalidates every
// phase's displaced positions.
void reserve_mode_derivatives(int Iph) {
  latx::barray3<float>& dpos = cm::Calc.MODE_DPOS;
  const int n = std::max(mode_count(Iph), 1);
  if (dpos.allocated() && dpos.extent(2) >= n) return;
  dpos = latx::barray3<float>(3, n, run_dimensions::NATS);
  cm::Calc.POS_DONE.fill(0);
}

// The displaced positions of the atoms of the phase (for both the refinement
// and the simulation) and their derivatives by the refined amplitudes.
void build_mode_positions(int Iph, int Nat, int Iat0) {
  const int nmodes = mode_count(Iph);
  const bool derivatives = any_mode_refined(Iph);
  if (derivatives) reserve_mode_derivatives(Iph);
  cm::Calculation_State_Type& calc = cm::Calc;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, 1);
  const latx::barray2<cm::Vmode_Type>& table = cm::Vmode_Table;
  const int nvec = table.allocated() && Iph <= table.ubound(2) ? std::min(cm::Phases(Iph).N_Vmodes, table.ubound(1)) : 0;
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    if (derivatives)
      for (int m = 1; m <= calc.MODE_DPOS.extent(2); ++m)
        for (int i = 1; i <= 3; ++i) calc.MODE_DPOS(i, m, g) = 0.0f;
    for (int i = 1; i <= 3; ++i) calc.MODE_POS(i, g) = atom.Atom_Par(i);
    const std::string label = lsu::fit_width(atom.Atom, 6);
    for (int r = 1; r <= nvec; ++r) {
      const cm::Vmode_Type& vec = table(r, Iph);
      const int m = vec.Nm;
      if (m < 1 || m > nmodes || lsu::fit_width(vec.Atm, 6) != label) continue;
      const float amplitude = kp.Prof_Par(Mode_Slot_Offset + m);
      const float shift[3] = {vec.Coeff * vec.Vx, vec.Coeff * vec.Vy, vec.Coeff * vec.Vz};
      for (int i = 1; i <= 3; ++i) {
        calc.MODE_POS(i, g) += amplitude * shift[i - 1];
        if (derivatives && mode_refined(Iph, m)) calc.MODE_DPOS(i, m, g) += shift[i - 1];
      }
    }
    for (int i = 1; i <= 3; ++i) calc.SIM_POS(i, g) = calc.MODE_POS(i, g);
  }
  calc.POS_DONE(Iph) = 1;
}

// The position derivative G of component i of atom g: to its own parameter,
// or through the refined amplitudes that move it.
void add_position_derivative(int Iph, int g, int i, double G, bool modes) {
  const cm::Atom_Type& atom = cm::Atoms(g);
  if (atom.Atom_Lcode(i) != 0) {
    sfi::add_derivative(atom.Atom_Lcode(i), sfi::sign_of(atom.Atom_Code(i)) * G);
    return;
  }
  if (!modes || !cm::Calc.MODE_DPOS.allocated()) return;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, 1);
  for (int m = 1; m <= std::min(mode_count(Iph), cm::Calc.MODE_DPOS.extent(2)); ++m) {
    const int n = kp.Prof_Lcode(Mode_Slot_Offset + m);
    if (n != 0) sfi::add_derivative(n, sfi::sign_of(kp.Prof_Code(Mode_Slot_Offset + m)) * cm::Calc.MODE_DPOS(i, m, g) * G);
  }
}

// ------------------------------------------------------------- the sum

void nuclear_structure_factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                              const vec3<float>& H, float Ss, float& F2, bool modes) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
  const bool derivatives = sfi::atom_derivatives_wanted(Iph);
  const bool electron = std::abs(kp.Jtyp) == 4;
  const bool chain = modes && derivatives && any_mode_refined(Iph);
  const bool acentric = Cen == 1;
  scratch.reset(Nat);
  sfi::phase_sums sums;
  std::array<int, sfi::Max_Operators> list;
  std::array<sfi::amplitude, ss::N_SPE + 1> species{};  // the amplitude of each species, once per call
  std::array<bool, ss::N_SPE + 1> known{};
  auto amplitude_of = [&](int sp) {
    if (sp < 1 || sp > ss::N_SPE) return sfi::species_amplitude(sp, Ipat, Ss, electron);
    if (!known[sp]) species[sp] = sfi::species_amplitude(sp, Ipat, Ss, electron), known[sp] = true;
    return species[sp];
  };
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    const std::array<double, 3> x = modes ? std::array<double, 3>{cm::Calc.MODE_POS(1, g), cm::Calc.MODE_POS(2, g),
                                                                   cm::Calc.MODE_POS(3, g)}
                                          : std::array<double, 3>{P(1), P(2), P(3)};
    const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
    const int sp = ss::ATOM_SPE(g, Ipat);
    const sfi::amplitude amp = amplitude_of(sp);
    sfi::atom_sums a;
    a.Pu = amp.f * Tiso, a.Qu = amp.fpp * Tiso;
    a.P = a.Pu * P(5), a.Q = a.Qu * P(5);
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    const bool aniso = std::any_of(beta.begin(), beta.end(), [](double b) { return b != 0.0; });
    const bool object = sp < 0;
    const std::size_t first = scratch.slots.size();
    scratch.first_slot[j - 1] = static_cast<int>(first);
    bool object_slots = false;
    if (derivatives) {
      for (int i = 1; i <= 3; ++i)
        if (atom.Atom_Lcode(i) != 0 || chain) scratch.slots.push_back({i});
      if (atom.N_t >= 2) {
        for (int p = 13; p <= 18; ++p)
          if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
        if (object)
          for (int p = 19; p <= cm::Atom_Slots; ++p)
            if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p}), object_slots = true;
      }
    }
    const std::size_t last = scratch.slots.size();
    const bool sash = object && lsu::fit_width(atom.Typ, 4) == "SASH";
    const int nops = atom_operators(atom, Nsym, list);
    for (int idx = 0; idx < nops; ++idx) {
      const vec3<double>& hr = ops.hr[list[idx]];
      turns[idx] = hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ops.ht[list[idx]];
    }
    sfi::sincos_cycles(turns.data(), sines.data(), cosines.data(), nops);
    for (int idx = 0; idx < nops; ++idx) {
      const int k = list[idx];
      const vec3<double>& hr = ops.hr[k];
      const double T = aniso ? sfi::anisotropic_factor(beta, ops.hh[k]) : 1.0;
      double gr = 1.0, gi = 0.0;
      if (object) {
        const vec3<float> hrf{static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2])};
        float fr = 1.0f, fi = 0.0f;
        latx::barray1<float>* dr = object_slots ? &dgr : nullptr;
        latx::barray1<float>* di = object_slots ? &dgi : nullptr;
        if (sash)
          ffo::Density_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, dr, di);
        else
          ffo::Object_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, dr, di);
        gr = fr, gi = fi;
      }
      const double Tc = T * cosines[idx], Ts = T * sines[idx];
      a.C1 += gr * Tc, a.C2 += gi * Tc;
      if (acentric) a.S1 += gr * Ts, a.S2 += gi * Ts;
      for (std::size_t s = first; s < last; ++s) {
        sfi::slot_terms& st = scratch.slots[s];
        if (st.slot <= 3) {
          const double w = sfi::twopi * hr[st.slot - 1];
          st.dC1 -= gr * Ts * w, st.dC2 -= gi * Ts * w;
          if (acentric) st.dS1 += gr * Tc * w, st.dS2 += gi * Tc * w;
        } else if (st.slot <= 18) {
          const double w = ops.hh[k][st.slot - 13];
          st.dC1 -= gr * Tc * w, st.dC2 -= gi * Tc * w;
          if (acentric) st.dS1 -= gr * Ts * w, st.dS2 -= gi * Ts * w;
        } else {
          st.dC1 += Tc * dgr(st.slot), st.dC2 += Tc * dgi(st.slot);
          if (acentric) st.dS1 += Ts * dgr(st.slot), st.dS2 += Ts * dgi(st.slot);
        }
      }
    }
    scratch.sums[j - 1] = a;
    sums.add(a);
  }
  scratch.first_slot[Nat] = static_cast<int>(scratch.slots.size());

  const double q = phase.SFMULT, q2 = phase.F2MULT;
  if (kp.Irf == 3 || kp.Irf == -4) {
    if (q != 0.0) {
      sums.o += wa::ASFA(Iref, Ipat) / q;
      sums.v += wa::BSFA(Iref, Ipat) / q;
    }
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(q * sums.A());
    wa::BSFA(Iref, Ipat) = static_cast<float>(q * sums.B());
  }
  const double A = sums.A(), B = sums.B();
  if (cm::Patterns(Ipat).Fou != 0 || cm::Job_Options.Rpa == -1) wa::FHASEN(Iref, Ipat) = sfi::phase_angle(A, B);
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  F2 = static_cast<float>((exact ? A * A + B * B : sums.averaged()) * q2);
  if (!derivatives) return;

  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const sfi::atom_sums& a = scratch.sums[j - 1];
    for (int s = scratch.first_slot[j - 1]; s < scratch.first_slot[j]; ++s) {
      const sfi::slot_terms& st = scratch.slots[s];
      const double G = q2 * sfi::intensity_derivative(sums, sfi::through_sums(a, st.dC1, st.dC2, st.dS1, st.dS2), exact);
      if (st.slot <= 3)
        add_position_derivative(Iph, g, st.slot, G, modes);
      else
        sfi::add_derivative(atom.Atom_Lcode(st.slot), sfi::sign_of(atom.Atom_Code(st.slot)) * G);
    }
    if (atom.Atom_Lcode(4) != 0)
      sfi::add_derivative(atom.Atom_Lcode(4),
                          sfi::sign_of(atom.Atom_Code(4)) * q2 *
                              sfi::intensity_derivative(sums, sfi::through_weights(a, -Ss * a.P, -Ss * a.Q), exact));
    if (atom.Atom_Lcode(5) != 0)
      sfi::add_derivative(atom.Atom_Lcode(5),
                          sfi::sign_of(atom.Atom_Code(5)) * q2 *
                              sfi::intensity_derivative(sums, sfi::through_weights(a, a.Pu, a.Qu), exact));
  }
}

}  // namespace

void Crystal_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                              const vec3<float>& H, float Ss, float& F2) {
  nuclear_structure_factor(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, false);
}

void Sym_Modes_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                const vec3<float>& H, float Ss, float& F2) {
  if (cm::Calc.POS_DONE(Iph) == 0) build_mode_positions(Iph, Nat, Iat0);
  nuclear_structure_factor(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2, true);
}

void Sym_Modes_Structure_Factor_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                      const vec3<float>& H, float Ss, float& F2) {
  if (cm::Calc.POS_DONE(Iph) == 0) build_mode_positions(Iph, Nat, Iat0);
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
  double o = 0.0, v = 0.0, f = 0.0, e = 0.0;
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
    const int n = (Ilast - Iref) * Nat + j;
    const double fj = n >= 1 && n <= wa::VAR.ubound(1) ? wa::VAR(n, 1) : 0.0;
    const int sp = ss::ATOM_SPE(g, Ipat);
    const double fpp = sp != 0 ? ss::SPE_DFPP(std::abs(sp), Ipat) : 0.0;
    const double w = P(5) * std::exp(-P(4) * static_cast<double>(Ss));
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    double Aj = 0.0, Bj = 0.0;
    for (int k = 0; k < ops.n; ++k) {
      const vec3<double>& hr = ops.hr[k];
      double sine, cosine;
      sfi::sincos_cycles(hr[0] * cm::Calc.SIM_POS(1, g) + hr[1] * cm::Calc.SIM_POS(2, g) +
                             hr[2] * cm::Calc.SIM_POS(3, g) + ops.ht[k],
                         sine, cosine);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      Aj += T * cosine;
      if (Cen == 1) Bj += T * sine;
    }
    o += Aj * fj * w, v += Aj * fpp * w, f += Bj * fj * w, e += Bj * fpp * w;
  }
  if (kp.Irf == 3 || kp.Irf == -4) {
    o += wa::ASFA(Iref, Ipat);
    f += wa::BSFA(Iref, Ipat);
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(o - e);
    wa::BSFA(Iref, Ipat) = static_cast<float>(v + f);
  }
  const double q2 = phase.F2MULT;
  double I = o * o + e * e + v * v + f * f;
  if (std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2) I += 2.0 * (v * f - e * o);
  F2 = static_cast<float>(q2 * I);
}

}  // namespace crystal_structure_factors
