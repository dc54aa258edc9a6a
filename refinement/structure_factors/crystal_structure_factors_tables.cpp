// The real-form-factor variant of the crystal structure factor, the
// form-factor tables of the single-crystal simulation and the listing of the
// atom orbits of a phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "crystal_structure_factors.h"
#include "form_factor_objects.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace crystal_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
namespace lsu = latx_string_utilities;

// These buffers are file-level and not thread-local: each call of the real variant refills them
// and reads them back in its derivative pass, so two calls must not run at the same time.
sfi::operator_terms ops;
sfi::atom_scratch scratch;
latx::barray1<float> dgr(cm::Atom_Slots), dgi(cm::Atom_Slots);

// Per atom of the real variant: the form-factor slot derivatives of f'' (the
// imaginary part of the object form factor) beside the operator sums.
std::vector<std::array<double, cm::Atom_Slots + 1>> dfpp;

}  // namespace

// Works in two passes. The first loops over atoms and operators, building each atom's operator
// sums and, for its refined slots, the derivatives of those sums. Once every atom is in, the
// intensity is formed, and the second pass turns the stored pieces into derivatives. The split is
// needed because a derivative of the intensity depends on the complete sums, not on one atom
// alone.
void Crystal_Structure_Factor_Real(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                   const vec3<float>& H, float Ss, float& F2) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
  const bool derivatives = cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) < 2;
  const bool electron = std::abs(kp.Jtyp) == 4;
  scratch.reset(Nat);
  // One zeroed row per atom, indexed directly by the slot number, so element 0 stays unused.
  dfpp.assign(static_cast<std::size_t>(Nat), {});
  sfi::phase_sums sums;
  double A0 = 0.0, B0 = 0.0;  // the parts without f''
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
    const int sp = ss::ATOM_SPE(g, Ipat);
    const bool object = sp < 0;
    sfi::amplitude amp = sfi::species_amplitude(sp, Ipat, Ss, electron);
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    const std::size_t first = scratch.slots.size();
    // The slots of all atoms lie in one flat list; atom j owns the entries from first_slot[j - 1]
    // up to, but not including, first_slot[j].
    scratch.first_slot[j - 1] = static_cast<int>(first);
    // Slots 4 and 5 are not listed here: they scale the whole atom by a factor common to all
    // operators, so the second pass gets their derivatives from the finished sums.
    if (derivatives) {
      for (int i = 1; i <= 3; ++i)
        if (atom.Atom_Lcode(i) != 0) scratch.slots.push_back({i});
      if (atom.N_t >= 2) {
        for (int p = 13; p <= 18; ++p)
          if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
        if (object)
          for (int p = 19; p <= cm::Atom_Slots; ++p)
            if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
      }
    }
    const std::size_t last = scratch.slots.size();
    sfi::atom_sums a;
    for (int k = 0; k < ops.n; ++k) {
      const vec3<double>& hr = ops.hr[k];
      double sine, cosine;
      // The phase is counted in cycles, not radians, which is why the position derivatives below
      // carry an explicit factor twopi.
      sfi::sincos_cycles(hr[0] * P(1) + hr[1] * P(2) + hr[2] * P(3) + ops.ht[k], sine, cosine);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      double gr = 1.0;
      if (object) {
        const vec3<float> hrf{static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2])};
        float fr = 1.0f, fi = 0.0f;
        // Derivatives of the form factor are requested only if this atom has at least one listed
        // slot; otherwise null pointers are passed and dgr, dgi are not read.
        form_factor_objects::Object_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, last > first ? &dgr : nullptr,
                                                last > first ? &dgi : nullptr);
        gr = fr, amp.fpp = fi;
        for (std::size_t s = first; s < last; ++s) dfpp[j - 1][scratch.slots[s].slot] = dgi(scratch.slots[s].slot);
      }
      const double Tc = T * cosine, Ts = T * sine;
      a.C1 += gr * Tc;
      // With the inversion at the origin the sine parts of x and -x cancel, so only cosines are
      // summed unless Cen is 1.
      if (Cen == 1) a.S1 += gr * Ts;
      for (std::size_t s = first; s < last; ++s) {
        sfi::slot_terms& st = scratch.slots[s];
        if (st.slot <= 3) {
          // The cosine of 2 pi h.x differentiates to -2 pi h times the sine, and the sine to +2 pi
          // h times the cosine, hence the opposite signs and the swapped Ts and Tc.
          const double w = sfi::twopi * hr[st.slot - 1];
          st.dC1 -= gr * Ts * w;
          if (Cen == 1) st.dS1 += gr * Tc * w;
        } else if (st.slot <= 18) {
          // Slots 13-18 enter through an exponential of minus beta times the index products, so
          // each derivative is the term itself times minus its product hh; slot 13 pairs with
          // index 0, slot 18 with index 5.
          st.dC1 -= gr * Tc * ops.hh[k][st.slot - 13];
          if (Cen == 1) st.dS1 -= gr * Ts * ops.hh[k][st.slot - 13];
        } else {
          // Here dgr takes the place of gr rather than multiplying it, because the form factor is
          // the quantity being differentiated.
          st.dC1 += Tc * dgr(st.slot);
          if (Cen == 1) st.dS1 += Ts * dgr(st.slot);
        }
      }
    }
    // Pu and Qu leave out slot 5, so they are directly the derivatives of P and Q by it and stay
    // usable when slot 5 is zero.
    a.Pu = amp.f * Tiso, a.Qu = amp.fpp * Tiso;
    a.P = a.Pu * P(5), a.Q = a.Qu * P(5);
    A0 += a.C1 * a.P, B0 += a.S1 * a.P;
    scratch.sums[j - 1] = a;
    sums.add(a);
  }
  // Closing entry, so that the last atom's range has an end like the others.
  scratch.first_slot[Nat] = static_cast<int>(scratch.slots.size());
  // With Irf 3 the stored values are only read, so they remain the same input for the next call;
  // otherwise they are overwritten with this call's sums.
  if (kp.Irf == 3) {
    sums.o += wa::ASFA(Iref, Ipat);
    sums.v += wa::BSFA(Iref, Ipat);
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(sums.A());
    wa::BSFA(Iref, Ipat) = static_cast<float>(sums.B());
  }
  // The phase angle comes from A0 and B0, which contain neither the f'' terms nor the stored
  // values added for Irf 3.
  if (cm::Patterns(Ipat).Fou != 0 || cm::Job_Options.Rpa == -1) wa::FHASEN(Iref, Ipat) = sfi::phase_angle(A0, B0);
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  const double A = sums.A(), B = sums.B();
  F2 = static_cast<float>(exact ? A * A + B * B : sums.averaged());
  if (!derivatives) return;
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const sfi::atom_sums& a = scratch.sums[j - 1];
    // Adds one parameter's contribution under its Lcode number; only the sign of the multiplier
    // Atom_Code is applied here, not its size.
    auto add = [&](int slot, const sfi::phase_sums& ds) {
      sfi::add_derivative(atom.Atom_Lcode(slot),
                          sfi::sign_of(atom.Atom_Code(slot)) * sfi::intensity_derivative(sums, ds, exact));
    };
    for (int s = scratch.first_slot[j - 1]; s < scratch.first_slot[j]; ++s) {
      const sfi::slot_terms& st = scratch.slots[s];
      sfi::phase_sums ds = sfi::through_sums(a, st.dC1, 0.0, st.dS1, 0.0);
      // A form-factor slot changes the imaginary part too. Its derivative, scaled by slot 5 and
      // the isotropic factor w exactly as Q was, is a change of weight and is added to the change
      // that came through the operator sums.
      if (st.slot >= 19) {
        const double w = atom.Atom_Par(5) * std::exp(-atom.Atom_Par(4) * static_cast<double>(Ss));
        const sfi::phase_sums dq = sfi::through_weights(a, 0.0, dfpp[j - 1][st.slot] * w);
        ds.v += dq.v, ds.e += dq.e;
      }
      add(st.slot, ds);
    }
    // P and Q both contain exp(-P(4) Ss), so their derivative by slot 4 is -Ss times themselves.
    if (atom.Atom_Lcode(4) != 0) add(4, sfi::through_weights(a, -Ss * a.P, -Ss * a.Q));
    if (atom.Atom_Lcode(5) != 0) add(5, sfi::through_weights(a, a.Pu, a.Qu));
  }
}

// Fills VAR from entry 1 with a running counter, reflections descending and atoms ascending inside
// each. With Ilast = 10 and Nat = 3, atom 2 of reflection 9 lands at n = (10 - 9) * 3 + 2 = 5, so
// a reader must use the same Ilast and Nat to find it.
void Fast_Sf_Table(int Ipat, int Iph, int Iat0, int Ilast, int Ifirst, const latx_math_3d::mat3<float>& G,
                   Extinction_Routine extinction) {
  const int Nat = cm::Phases(Iph).Nat;
  // The product is formed in 64 bits so that a huge block cannot wrap round and slip under the
  // limit; it is clamped to the int range only for the message.
  const std::int64_t entries = static_cast<std::int64_t>(Ilast - Ifirst + 1) * Nat;
  if (entries > run_dimensions::MaxPOINT) {
    run_messages::Put_Message_Values("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                                     static_cast<int>(std::min<std::int64_t>(entries, INT32_MAX)), 0.0f, 1);
    run_messages::Stop_Warning(" To overcome this problem increase MaxPOINT above NATM x NREF in quarvel.dim", 1);
    return;
  }
  if (Ilast < Ifirst) return;
  const cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const bool electron = std::abs(kp.Jtyp) == 4;
  int n = 0;
  for (int Iref = Ilast; Iref >= Ifirst; --Iref) {
    // The low 24 bits hold the three indices as bytes offset by 128, giving a range of -128 to
    // 127; the sign of IREFS is dropped first. For example 8487038 = 129 * 65536 + 128 * 256 + 126
    // unpacks to (1, 0, -2).
    const int code = std::abs(wa::IREFS(Iref, Ipat));
    vec3<float> H{static_cast<float>(((code >> 16) & 255) - 128), static_cast<float>(((code >> 8) & 255) - 128),
                  static_cast<float>((code & 255) - 128)};
    const int kv = wa::IHKL(Iref, Ipat);
    // A kv outside 1..Max_Kvectors leaves the integer indices as they are.
    if (kv >= 1 && kv <= cm::Max_Kvectors)
      for (int i = 1; i <= 3; ++i) H[i - 1] += phase.PVK(kv, i);
    // The quarter turns 1/d^2 into s^2 = 1/(4 d^2). The cross terms appear once because G already
    // holds their doubled coefficients. With G11 = G22 = 0.04 and G12 = 0, reflection (1, 1, 0)
    // gives 0.25 * 0.08 = 0.02.
    const float Ss = 0.25f * (G(1, 1) * H[0] * H[0] + G(2, 2) * H[1] * H[1] + G(3, 3) * H[2] * H[2] +
                              G(1, 2) * H[0] * H[1] + G(1, 3) * H[0] * H[2] + G(2, 3) * H[1] * H[2]);
    // For Jtyp -1 the wavelength belongs to the reflection and is read from its REFS row; the
    // other types share the phase's single value.
    const float lambda = kp.Jtyp == -1 ? wa::REFS(Iref, 5, Ipat) : kp.Lambda_Sx;
    if (extinction) extinction(Ipat, Iref, Iph, H, Ss, lambda);
    for (int j = 1; j <= Nat; ++j) {
      ++n;
      const int g = Iat0 + j;
      const int sp = ss::ATOM_SPE(g, Ipat);
      // Only the real amplitude f is tabulated; atoms without a species and object atoms get zero.
      wa::VAR(n, 1) = sp >= 1 ? static_cast<float>(sfi::species_amplitude(sp, Ipat, Ss, electron).f) : 0.0f;
      // The magnetic species of an atom sits in the same array, NATS rows beyond its nuclear one.
      const int sm = ss::ATOM_SPE(run_dimensions::NATS + g, Ipat);
      if (sm != 0) wa::VAR(n, 2) = static_cast<float>(ss::Magnetic_Form_Factor(std::abs(sm), Ipat, Ss));
    }
  }
}

void Write_Atom_Orbits(int Iph, int Iat0, int Unit) {
  runtime_units::write_line(Unit, "   ");
  const latx_crystallographic_symmetry::Space_Group_Type& SpG = cm::Phases(Iph).Space_Group;
  // 192 is the largest number of general positions a space group has in its conventional cell, so
  // one buffer serves every atom.
  latx::barray2<float> orbit(3, 192);
  for (int g = Iat0 + 1; g <= Iat0 + cm::Phases(Iph).Nat; ++g) {
    const cm::Atom_Type& atom = cm::Atoms(g);
    // Symbol in 4 columns, two blanks and label in 6 make 12 characters, padded to 16 to keep the
    // lines of equal length.
    const std::string tag = lsu::fit_width(lsu::fit_width(atom.Typ, 4) + "  " + lsu::fit_width(atom.Atom, 6), 16);
    int mult = 0;
    latx_crystallographic_symmetry::get_orbit({atom.Atom_Par(1), atom.Atom_Par(2), atom.Atom_Par(3)}, SpG, mult, orbit);
    for (int k = 1; k <= mult; ++k)
      runtime_io::write_formatted(Unit, "(3f10.5,2x,a)", orbit(1, k), orbit(2, k), orbit(3, k), tag);
  }
}

}  // namespace crystal_structure_factors
