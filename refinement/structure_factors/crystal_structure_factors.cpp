// The structure factor of crystal phases and of symmetry-mode phases: one sum
// over atoms and operators with the derivatives of the intensity factor,
// taking the atom positions either from the atom slots or from the positions
// displaced by the symmetry modes.
#include "crystal_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The operators of an atom: In..Fin when both are given (from operator 1 at
// the least), else 1..Nsym; as indices from 0.
int atom_operators(const cm::Atom_Type& atom, int Nsym, std::array<int, sfi::Max_Operators>& list) {
  const int nsym = std::min(Nsym, sfi::Max_Operators);
  const bool all = atom.In == 0 || atom.Fin == 0;
  const int first = all ? 1 : std::max(atom.In, 1), last = all ? nsym : std::min(atom.Fin, nsym);
  int n = 0;
  for (int k = first; k <= last; ++k) list[n++] = k - 1;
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

// ------------------------------------------------------ sums kept over calls

// What a reflection's sums were formed from is kept from one call to the next
// (per thread), for calls without derivatives (the others add to DERIV) on
// phases without objects. The operator sums of each atom (C1, C2, S1, S2)
// depend on the reflection's indices and the phase's geometry alone: the
// operators, the positions, the anisotropic betas and the operator ranges of
// its atoms. A reflection asked for again with the same indices and geometry
// takes them back and forms only the atoms' weights and the phase's sums,
// as when the cell alone has moved; with the same s^2 and weights as well
// (the species, the Biso and occupancies of the atoms) it takes back the
// phase's sums. The results that the sums give are formed at every call.
struct kept_inputs {
  int Iph = 0, Ipat = 0, Iat0 = 0, Nat = 0;
  std::uint64_t stamp = 0;           // of the inputs below; a new stamp for every change
  std::vector<unsigned char> bytes;
};
struct kept_reflection {
  std::uint64_t geometry = 0, weights = 0;  // stamps of the inputs the sums were formed with; 0: none known
  float H[3] = {}, Ss = 0;
  int first = 0, count = 0;  // the atoms' operator sums in the pattern's pool
  sfi::phase_sums sums;
};
using operator_sums = std::array<double, 4>;  // C1, C2, S1, S2 of an atom
thread_local std::vector<kept_inputs> kept_geometry, kept_weights;
thread_local std::vector<std::vector<kept_reflection>> kept_reflections;  // by pattern, then reflection
thread_local std::vector<std::vector<operator_sums>> kept_atoms;          // by pattern
thread_local std::vector<unsigned char> inputs_now;
thread_local std::uint64_t last_stamp = 0;
thread_local bool keep_sums = true;
thread_local bool keep_new_sums = true;

// The inputs' bytes, one field after another.
struct byte_writer {
  unsigned char* at;
  template <class T>
  void put(const T* first, std::size_t count) {
    std::memcpy(at, first, count * sizeof(T));
    at += count * sizeof(T);
  }
};

// The stamp of the inputs in inputs_now (length bytes) among the kept ones of the phase.
std::uint64_t stamp_of(std::vector<kept_inputs>& kept, int Ipat, int Iph, int Nat, int Iat0, std::size_t length) {
  const unsigned char* now = inputs_now.data();
  for (kept_inputs& k : kept)
    if (k.Iph == Iph && k.Ipat == Ipat && k.Iat0 == Iat0 && k.Nat == Nat) {
      if (k.bytes.size() != length || std::memcmp(k.bytes.data(), now, length) != 0) {
        k.bytes.assign(now, now + length);
        k.stamp = ++last_stamp;
      }
      return k.stamp;
    }
  kept.push_back({Iph, Ipat, Iat0, Nat, ++last_stamp, {now, now + length}});
  return kept.back().stamp;
}

// The room for n bytes of inputs.
byte_writer inputs_writer(std::size_t n) {
  if (inputs_now.size() < n) inputs_now.resize(n);
  return {inputs_now.data()};
}

// The stamp of the present geometry of the phase; 0 when its sums cannot be kept.
std::uint64_t geometry_stamp(int Ipat, int Iph, int Nsym, int Nat, int Iat0, int Cen) {
  if (Nat < 1) return 0;
  const latx_crystallographic_symmetry::Space_Group_Type& group = cm::Phases(Iph).Space_Group;
  const int nops = std::clamp(std::min(Nsym, group.Multiplicity), 0, sfi::Max_Operators);
  if (nops > 0 && group.SymOp.size() < static_cast<std::size_t>(nops)) return 0;
  using Operator = latx_crystallographic_symmetry::Sym_Oper_Type;
  constexpr std::size_t atom_bytes = 2 * sizeof(int) + 9 * sizeof(float);
  byte_writer out = inputs_writer(3 * sizeof(int) + nops * sizeof(Operator) + Nat * atom_bytes);
  const int head[3] = {Nsym, nops, Cen};
  out.put(head, 3);
  if (nops > 0) out.put(&group.SymOp(1), static_cast<std::size_t>(nops));
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    if (ss::ATOM_SPE(g, Ipat) < 0) return 0;  // an object
    const int range[2] = {atom.In, atom.Fin};
    out.put(range, 2);
    out.put(&atom.Atom_Par(1), 3);
    out.put(&atom.Atom_Par(13), 6);
  }
  return stamp_of(kept_geometry, Ipat, Iph, Nat, Iat0, static_cast<std::size_t>(out.at - inputs_now.data()));
}

// The geometry stamps taken in the fixed-geometry passes open on this
// thread (none open: depth 0), by phase and pattern.
struct fixed_stamp {
  int Ipat, Iph, Nsym, Nat, Iat0, Cen;
  std::uint64_t stamp;
};
thread_local int fixed_depth = 0;
thread_local std::vector<fixed_stamp> fixed_stamps;

// geometry_stamp, taken once per phase and pattern in a fixed-geometry pass.
std::uint64_t pass_geometry_stamp(int Ipat, int Iph, int Nsym, int Nat, int Iat0, int Cen) {
  if (fixed_depth == 0) return geometry_stamp(Ipat, Iph, Nsym, Nat, Iat0, Cen);
  for (const fixed_stamp& f : fixed_stamps)
    if (f.Ipat == Ipat && f.Iph == Iph && f.Nsym == Nsym && f.Nat == Nat && f.Iat0 == Iat0 && f.Cen == Cen)
      return f.stamp;
  const std::uint64_t stamp = geometry_stamp(Ipat, Iph, Nsym, Nat, Iat0, Cen);
  fixed_stamps.push_back({Ipat, Iph, Nsym, Nat, Iat0, Cen, stamp});
  return stamp;
}

// The stamp of the present weights of the phase's atoms; 0 when its sums cannot be kept.
std::uint64_t weights_stamp(int Ipat, int Iph, int Nat, int Iat0, bool electron) {
  if (electron || Nat < 1) return 0;
  constexpr std::size_t atom_bytes = sizeof(int) + 2 * sizeof(float), species_bytes = 11 * sizeof(float);
  byte_writer out = inputs_writer(Nat * (atom_bytes + species_bytes));
  const cm::Pattern_Type& pat = cm::Patterns(Ipat);
  std::array<bool, ss::N_SPE + 1> seen{};
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const int sp = ss::ATOM_SPE(g, Ipat);
    if (sp < 0 || sp > ss::N_SPE) return 0;
    out.put(&sp, 1);
    out.put(&atom.Atom_Par(4), 2);
    if (sp == 0 || seen[sp]) continue;
    if (ss::Has_Form_Table(sp, Ipat)) return 0;
    seen[sp] = true;
    out.put(&pat.Sf_Coef(1, sp), 9);
    out.put(&pat.Sf_Re(sp), 1);
    out.put(&pat.Sf_Im(sp), 1);
  }
  return stamp_of(kept_weights, Ipat, Iph, Nat, Iat0, static_cast<std::size_t>(out.at - inputs_now.data()));
}

// The reflections of the job's phases in pattern Ipat, and their atoms.
struct room {
  std::size_t reflections = 0, atom_sums = 0;
};
room pattern_room(int Ipat) {
  room r;
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    const auto nref = static_cast<std::size_t>(std::max(cm::Phase_Patterns(k, Ipat).Nref, 0));
    r.reflections += nref;
    r.atom_sums += nref * static_cast<std::size_t>(std::max(cm::Phases(k).Nat, 0));
  }
  return r;
}

// The kept entry of reflection Iref of pattern Ipat (made on first use), or
// none for numbers out of range.
kept_reflection* kept_entry(int Ipat, int Iref) {
  if (Ipat < 1 || Iref < 1) return nullptr;
  if (kept_reflections.size() < static_cast<std::size_t>(Ipat)) kept_reflections.resize(Ipat), kept_atoms.resize(Ipat);
  std::vector<kept_reflection>& list = kept_reflections[Ipat - 1];
  const std::size_t n = static_cast<std::size_t>(Iref);
  if (list.size() < n) {
    // room for every reflection of the pattern's phases at once: the list
    // is then neither moved nor made beyond what the pattern reaches
    if (list.capacity() < n) list.reserve(std::max({n, 2 * list.capacity(), pattern_room(Ipat).reflections}));
    list.resize(n);
  }
  return &list[Iref - 1];
}

// The kept entry of reflection Iref of pattern Ipat with room for Nat atoms'
// sums, when one was made before; none otherwise.
kept_reflection* made_entry(int Ipat, int Iref, int Nat) {
  if (Ipat < 1 || Iref < 1 || kept_reflections.size() < static_cast<std::size_t>(Ipat)) return nullptr;
  std::vector<kept_reflection>& list = kept_reflections[Ipat - 1];
  if (list.size() < static_cast<std::size_t>(Iref) || list[Iref - 1].count != Nat) return nullptr;
  return &list[Iref - 1];
}

// Room in the pattern's pool for Nat more atoms' sums.
void grow_pool(std::vector<operator_sums>& pool, int Ipat, int Nat) {
  const std::size_t n = pool.size() + static_cast<std::size_t>(Nat);
  if (pool.capacity() < n) pool.reserve(std::max({n, 2 * pool.capacity(), pattern_room(Ipat).atom_sums}));
  pool.resize(n);
}

bool same_bits(const float* a, const float* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// ------------------------------------------------------------- the sum

void nuclear_structure_factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                              const vec3<float>& H, float Ss, float& F2, bool modes) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const bool derivatives = sfi::atom_derivatives_wanted(Iph);
  const bool electron = std::abs(kp.Jtyp) == 4;
  const bool chain = modes && derivatives && any_mode_refined(Iph);
  sfi::phase_sums sums;
  std::array<sfi::amplitude, ss::N_SPE + 1> species{};  // the amplitude of each species, once per call
  std::array<bool, ss::N_SPE + 1> known{};
  auto amplitude_of = [&](int sp) {
    if (sp < 1 || sp > ss::N_SPE) return sfi::species_amplitude(sp, Ipat, Ss, electron);
    if (!known[sp]) species[sp] = sfi::species_amplitude(sp, Ipat, Ss, electron), known[sp] = true;
    return species[sp];
  };
  // The inputs are looked at only for a reflection met before with the same
  // indices (and s^2); what is formed without looking at them is kept unstamped.
  kept_reflection* kept = modes || derivatives || !keep_sums ? nullptr
                          : keep_new_sums                    ? kept_entry(Ipat, Iref)
                                                             : made_entry(Ipat, Iref, Nat);
  const float now[4] = {H[0], H[1], H[2], Ss};
  const std::uint64_t geometry =
      kept && same_bits(now, kept->H, 3) ? pass_geometry_stamp(Ipat, Iph, Nsym, Nat, Iat0, Cen) : 0;
  const bool same_geometry = geometry != 0 && kept->geometry == geometry && kept->count == Nat;
  std::vector<operator_sums>* pool = kept ? &kept_atoms[Ipat - 1] : nullptr;
  const std::uint64_t weights =
      geometry != 0 && same_bits(now + 3, &kept->Ss, 1) ? weights_stamp(Ipat, Iph, Nat, Iat0, electron) : 0;
  if (same_geometry && weights != 0 && kept->weights == weights) {
    sums = kept->sums;
  } else if (same_geometry) {
    for (int j = 1; j <= Nat; ++j) {
      const int g = Iat0 + j;
      const latx::barray1<float>& P = cm::Atoms(g).Atom_Par;
      const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
      const sfi::amplitude amp = amplitude_of(ss::ATOM_SPE(g, Ipat));
      const operator_sums& o = (*pool)[static_cast<std::size_t>(kept->first + j - 1)];
      sfi::atom_sums a;
      a.Pu = amp.f * Tiso, a.Qu = amp.fpp * Tiso;
      a.P = a.Pu * P(5), a.Q = a.Qu * P(5);
      a.C1 = o[0], a.C2 = o[1], a.S1 = o[2], a.S2 = o[3];
      sums.add(a);
    }
    kept->weights = weights;
    kept->Ss = Ss;
    kept->sums = sums;
  } else {
    sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
    const bool acentric = Cen == 1;
    scratch.reset(Nat);
    std::array<int, sfi::Max_Operators> list;
    if (kept && kept->count != Nat) {
      kept->first = static_cast<int>(pool->size()), kept->count = Nat;
      grow_pool(*pool, Ipat, Nat);
    }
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
      if (kept) (*pool)[static_cast<std::size_t>(kept->first + j - 1)] = {a.C1, a.C2, a.S1, a.S2};
    }
    scratch.first_slot[Nat] = static_cast<int>(scratch.slots.size());
    if (kept) {
      kept->geometry = geometry, kept->weights = weights;
      std::memcpy(kept->H, now, sizeof kept->H);
      kept->Ss = Ss;
      kept->sums = sums;
    }
  }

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

void Keep_No_Sums_On_This_Thread() {
  keep_sums = false;
  Forget_Kept_Sums();
}

Fixed_Geometry_Pass::Fixed_Geometry_Pass() {
  if (fixed_depth++ == 0) fixed_stamps.clear();
}

Fixed_Geometry_Pass::~Fixed_Geometry_Pass() {
  if (--fixed_depth == 0) fixed_stamps.clear();
}

void Keep_New_Sums(bool on) { keep_new_sums = on; }

void Forget_Kept_Sums() {
  fixed_stamps.clear();
  kept_geometry.clear();
  kept_weights.clear();
  kept_reflections.clear();
  kept_atoms.clear();
}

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
