// The structure factor of commensurately modulated phases: the enlarged cell
// of the propagation vectors, the displacement phases of the modulation waves
// and the sum over cells, atoms and operators with its derivatives.
#include "modulated_structure_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "form_factor_objects.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"
#include "work_arrays.h"

namespace modulated_structure_factors {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace ss = scattering_species;
namespace sfi = structure_factors_internal;
using sfi::twopi;
using dvec = std::array<double, 3>;

// Wave n fills seven slots from 19 + 7 (n - 1): three cosine amplitudes, three sine amplitudes and
// the phase in cycles. The second wave thus has slots 26 to 32.
constexpr int First_Wave_Slot = 19;
constexpr int Wave_Slots = 7;

// The number of waves an atom carries, within its slots.
int wave_count(const cm::Atom_Type& atom) { return std::clamp(atom.Nki, 0, cm::Max_Mod_Waves); }

// The denominator H of the first fraction w/H (w = 1..500, H = 2..1000)
// within 0.001 of |k|; 1 for an integral component or a vector of non-zero
// type. A component that no such fraction approaches takes the denominator of
// its fractional part, and 1 when even that has none.
int denominator(float k, int type) {
  if (latx_math_general::zbelongn(k) || type != 0) return 1;
  // The numerator runs in the outer loop, so the hit with the smallest w wins. For 0.4 no 1/H
  // comes within 0.001, and w = 2 finds H = 5. Zero means no hit.
  auto search = [](double target) {
    for (int w = 1; w <= 500; ++w)
      for (int H = 2; H <= 1000; ++H)
        if (std::abs(static_cast<double>(w) / H - target) < 0.001) return H;
    return 0;
  };
  // The sign is dropped because k and -k repeat after the same number of cells.
  const double a = std::abs(static_cast<double>(k));
  if (const int H = search(a)) return H;
  if (const int H = search(a - std::floor(a))) return H;
  return 1;
}

// The vectors the modulation uses: Nvk (1 when 0), half of them when they come in pairs.
int vector_count(int Iph) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  if (phase.Nvk == 0) return 1;
  // A vector and its negative need the same enlarged cell, so four vectors in pairs count as two.
  return phase.Nvk_Neg == "Y" ? phase.Nvk / 2 : phase.Nvk;
}

// An index outside the table, a zero code or a code beyond 36 gives the zero matrix, with which
// the wave adds no displacement under that operator. A negative code negates the rotation. The
// bounds are tested before the table is read.
latx_math_3d::mat3<int> displacement_matrix(int Iph, int s, int g) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  latx_math_3d::mat3<int> M{};
  if (g < 1 || g > phase.Dep_Rot.ubound(1) || s < 1 || s > phase.Dep_Rot.ubound(2)) return M;
  const int code = phase.Dep_Rot(g, s);
  const int index = std::abs(code);
  if (index < 1 || index > 36) return M;
  M = latx_crystallographic_symmetry::Standard_Rotation_Table(index);
  if (code < 0)
    for (int& e : M.e) e = -e;
  return M;
}

// Follows the same bounds as displacement_matrix, with no extra phase outside the table.
double displacement_phase(int Iph, int s, int g) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  if (g < 1 || g > phase.Dep_Phase.ubound(1) || s < 1 || s > phase.Dep_Phase.ubound(2)) return 0.0;
  return phase.Dep_Phase(g, s);
}

// A vector number out of range gives the zero vector, which makes the wave the same in every cell.
dvec kvector(int Iph, int v) {
  if (v < 1 || v > cm::Max_Kvectors) return {};
  const cm::Phase_Type& phase = cm::Phases(Iph);
  return {phase.PVK(v, 1), phase.PVK(v, 2), phase.PVK(v, 3)};
}

// One wave of an atom as one operator sees it.
struct wave_view {
  dvec hm{};          // H M(s, g) divided by the cell edges
  double psi = 0.0;   // psi_n + phi(s, g), cycles
  dvec k{};
  int first_slot = 0;
};

// The displacement phase Delta of a wave in cell L, with the amplitudes signed by sign and the
// wave phase shifted by shift (cycles); with d, its derivatives by the wave's seven slots.
double wave_phase(const wave_view& w, const latx::barray1<float>& P, double sign, double shift, double kL,
                  std::array<double, Wave_Slots>* d) {
  // With K = 2 pi kL, the wave re cos(psi + K) + im sin(psi + K) is split by the addition theorems
  // into U1 cos K + U2 sin K, where U1 and U2 collect the terms without the cell.
  const double psi = twopi * (w.psi + shift);
  const double c = std::cos(psi), s = std::sin(psi), cK = std::cos(twopi * kL), sK = std::sin(twopi * kL);
  double U1 = 0.0, U2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double re = sign * P(w.first_slot + i), im = sign * P(w.first_slot + 3 + i);
    U1 += w.hm[i] * (c * re + s * im);
    U2 += w.hm[i] * (c * im - s * re);
  }
  // The phase slot is in cycles, so its derivative carries a second factor 2 pi. The amplitude
  // derivatives are cos(psi + K) and sin(psi + K) written out, and they take the sign of the
  // amplitudes.
  if (d) {
    for (int i = 0; i < 3; ++i) {
      (*d)[i] = twopi * sign * w.hm[i] * (c * cK - s * sK);
      (*d)[3 + i] = twopi * sign * w.hm[i] * (s * cK + c * sK);
    }
    (*d)[6] = twopi * twopi * (U2 * cK - U1 * sK);
  }
  return twopi * (U1 * cK + U2 * sK);
}

// The scratch data, the operator terms and the two form-factor arrays are shared by all calls, so
// evaluations must not overlap.
sfi::atom_scratch scratch;
sfi::operator_terms ops;
// Indexed by atom slot; read only for slots beyond the waves and the betas.
latx::barray1<float> dgr(cm::Atom_Slots), dgi(cm::Atom_Slots);

}  // namespace

// Each axis gets the least common multiple of the denominators of the first m vectors. For k =
// (1/2, 0, 0) and (1/3, 0, 1/4) the result is n = (6, 1, 4). The return value is the multiplier
// along c alone.
int Modulation_Cell_Multipliers(int Iph, int m, vec3<int>& n) {
  const cm::Phase_Type& phase = cm::Phases(Iph);
  n = {1, 1, 1};
  for (int l = 1; l <= std::min(m, cm::Max_Kvectors); ++l)
    for (int i = 1; i <= 3; ++i)
      n[i - 1] = latx_math_general::ppcm(n[i - 1], denominator(phase.PVK(l, i), phase.Kvec_Type(l)));
  return n[2];
}

// The direct-space counterpart of wave_phase: the same amplitudes, phases and matrices, summed to
// a displacement in fractions of the cell edges of pattern 1. Any change to the wave convention
// has to be made in both. The return value is false in every case.
bool Modulated_Atom_Displacement(vec3<float>& u, int Iph, int g, int s, int L1, int L2, int L3) {
  u = {0.0f, 0.0f, 0.0f};
  const cm::Atom_Type& atom = cm::Atoms(g);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, 1);
  const latx::barray1<float>& P = atom.Atom_Par;
  for (int n = 1; n <= wave_count(atom); ++n) {
    const int first = First_Wave_Slot + Wave_Slots * (n - 1);
    const dvec k = kvector(Iph, atom.Dvek(n));
    const double psi = twopi * (P(first + 6) + displacement_phase(Iph, s, atom.Dep(n)) + k[0] * L1 + k[1] * L2 + k[2] * L3);
    dvec wave{};
    for (int i = 0; i < 3; ++i)
      wave[i] = (P(first + i) * std::cos(psi) + P(first + 3 + i) * std::sin(psi)) / kp.Cell_Par(i + 1);
    const latx_math_3d::mat3<int> M = displacement_matrix(Iph, s, atom.Dep(n));
    for (int i = 1; i <= 3; ++i)
      u[i - 1] += static_cast<float>(M(i, 1) * wave[0] + M(i, 2) * wave[1] + M(i, 3) * wave[2]);
  }
  return false;
}

// Sums cosine and sine terms over atoms, operators and the cells of the enlarged cell, each term
// with the displacement phases of the atom's waves. The derivatives of the individual sums are
// gathered in scratch along the way and become intensity derivatives only in the last loop, since
// those need the totals of the whole phase.
void Modulated_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                const vec3<float>& H, float Ss, float& F2) {
  cm::Phase_Type& phase = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  vec3<int> cells{};
  Modulation_Cell_Multipliers(Iph, vector_count(Iph), cells);
  const dvec h{H[0], H[1], H[2]};
  // Makes the sum an average over the cells, and over both partners of a centric phase: 2 x 1 x 3
  // cells with Cen = 2 give 1/12.
  const double norm = 1.0 / (static_cast<double>(cells[0]) * cells[1] * cells[2] * (Cen == 2 ? 2 : 1));
  // Done once while the flag is set, as it changes the atom parameters themselves. Whole cycles
  // are cut from slot 12 where it is refined; trunc keeps the sign, so -1.25 becomes -0.25.
  if (cm::Calc.MagPh_Reduced(Iph) == 0) {
    for (int g = Iat0 + 1; g <= Iat0 + Nat; ++g) {
      cm::Atom_Type& atom = cm::Atoms(g);
      if (atom.Atom_Lcode(12) != 0) atom.Atom_Par(12) -= std::trunc(atom.Atom_Par(12));
    }
    cm::Calc.MagPh_Reduced(Iph) = 1;
  }
  const dvec edge{kp.Cell_Par(1), kp.Cell_Par(2), kp.Cell_Par(3)};
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, phase.Space_Group, Nsym, ops);
  const bool derivatives = cm::Job_Options.NFREE != 0 && std::abs(cm::Job_Options.Cry) < 2;
  const bool electron = std::abs(kp.Jtyp) == 4;
  scratch.reset(Nat);
  sfi::phase_sums sums;
  std::array<wave_view, cm::Max_Mod_Waves> waves;
  std::array<std::array<double, Wave_Slots>, cm::Max_Mod_Waves> dw{}, dw_partner{};
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const latx::barray1<float>& P = atom.Atom_Par;
    const double Tiso = std::exp(-P(4) * static_cast<double>(Ss));
    const int sp = ss::ATOM_SPE(g, Ipat);
    const sfi::amplitude amp = sfi::species_amplitude(sp, Ipat, Ss, electron);
    sfi::atom_sums a;
    a.Pu = amp.f * Tiso, a.Qu = amp.fpp * Tiso;
    a.P = a.Pu * P(5), a.Q = a.Qu * P(5);
    const std::array<double, 6> beta{P(13), P(14), P(15), P(16), P(17), P(18)};
    // A negative species number selects an object form factor, which depends on the direction of
    // the rotated vector and is evaluated for each operator.
    const bool object = sp < 0;
    const int nw = wave_count(atom);
    // Without waves this is 18, so the wave loop is empty and object parameters may start at slot
    // 19.
    const int last_wave_slot = First_Wave_Slot + Wave_Slots * nw - 1;
    const std::size_t first = scratch.slots.size();
    // The slots of atom j run from first_slot[j - 1] up to, not including, first_slot[j]. The
    // entry written after the atom loop closes the last range.
    scratch.first_slot[j - 1] = static_cast<int>(first);
    bool object_slots = false;
    if (derivatives) {
      for (int p = 1; p <= 3; ++p)
        if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
      for (int p = First_Wave_Slot; p <= last_wave_slot; ++p)
        if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
      if (atom.N_t == 2 || atom.N_t == 3) {
        for (int p = 13; p <= 18; ++p)
          if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p});
        // Object parameters take the slots left over after the waves. The form-factor derivatives
        // are asked for only if one of them is refined.
        if (object)
          for (int p = std::max(First_Wave_Slot, last_wave_slot + 1); p <= cm::Atom_Slots; ++p)
            if (atom.Atom_Lcode(p) != 0) scratch.slots.push_back({p}), object_slots = true;
      }
    }
    const std::size_t last = scratch.slots.size();
    const dvec x{P(1), P(2), P(3)};
    for (int s = 1; s <= ops.n; ++s) {
      const vec3<double>& hr = ops.hr[s - 1];
      const double T = sfi::anisotropic_factor(beta, ops.hh[s - 1]);
      // An ordinary atom keeps the factor 1 + 0i, so both kinds share the sums below.
      double gr = 1.0, gi = 0.0;
      if (object) {
        const vec3<float> hrf{static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2])};
        float fr = 1.0f, fi = 0.0f;
        form_factor_objects::Object_Form_Factor(Ipat, Iph, sp, g, Ss, hrf, fr, fi, object_slots ? &dgr : nullptr,
                                                object_slots ? &dgi : nullptr);
        gr = fr, gi = fi;
      }
      // The views depend on the operator but not on the cell, so they are prepared outside the
      // cell loops.
      for (int n = 1; n <= nw; ++n) {
        wave_view& w = waves[n - 1];
        const latx_math_3d::mat3<int> M = displacement_matrix(Iph, s, atom.Dep(n));
        // The unrotated h is used, because the matrix of operator s already carries its action on
        // the wave. Dividing by the edges matches amplitudes given in length units.
        for (int i = 1; i <= 3; ++i) w.hm[i - 1] = (h[0] * M(1, i) + h[1] * M(2, i) + h[2] * M(3, i)) / edge[i - 1];
        w.psi = P(First_Wave_Slot + Wave_Slots * (n - 1) + 6) + displacement_phase(Iph, s, atom.Dep(n));
        w.k = kvector(Iph, atom.Dvek(n));
        w.first_slot = First_Wave_Slot + Wave_Slots * (n - 1);
      }
      const double site = twopi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ops.ht[s - 1]);
      // tn leaves out the form factor, because the derivatives by object parameters put dgr and
      // dgi in its place.
      const double tr = T * gr * norm, ti = T * gi * norm, tn = T * norm;
      // One term of phase Phi, its positions entering with the sign psign.
      auto add_term = [&](double Phi, double psign, const std::array<std::array<double, Wave_Slots>, cm::Max_Mod_Waves>& d) {
        const double c = std::cos(Phi), sn = std::sin(Phi);
        a.C1 += tr * c, a.C2 += ti * c, a.S1 += tr * sn, a.S2 += ti * sn;
        for (std::size_t k = first; k < last; ++k) {
          sfi::slot_terms& st = scratch.slots[k];
          // The order of the tests matters: positions and waves change the phase, the remaining
          // slots up to 18 are betas, and whatever follows belongs to the object. Slot 28 gives
          // wave index (28 - 19) / 7 = 1 and remainder 2, the third cosine amplitude of the second
          // wave.
          if (st.slot <= 3 || (st.slot >= First_Wave_Slot && st.slot <= last_wave_slot)) {
            const double dPhi = st.slot <= 3 ? psign * twopi * hr[st.slot - 1]
                                             : d[(st.slot - First_Wave_Slot) / Wave_Slots][(st.slot - First_Wave_Slot) % Wave_Slots];
            st.dC1 -= tr * sn * dPhi, st.dC2 -= ti * sn * dPhi, st.dS1 += tr * c * dPhi, st.dS2 += ti * c * dPhi;
          } else if (st.slot <= 18) {
            // The betas enter through T only, which multiplies each term by minus the index
            // product.
            const double w = ops.hh[s - 1][st.slot - 13];
            st.dC1 -= tr * c * w, st.dC2 -= ti * c * w, st.dS1 -= tr * sn * w, st.dS2 -= ti * sn * w;
          } else {
            st.dC1 += tn * c * dgr(st.slot), st.dC2 += tn * c * dgi(st.slot);
            st.dS1 += tn * sn * dgr(st.slot), st.dS2 += tn * sn * dgi(st.slot);
          }
        }
      };
      // Without refined slots for this atom the null pointer spares the wave derivatives in every
      // cell.
      const bool wave_derivatives = last > first;
      for (int L1 = 0; L1 < cells[0]; ++L1)
        for (int L2 = 0; L2 < cells[1]; ++L2)
          for (int L3 = 0; L3 < cells[2]; ++L3) {
            const double HL = twopi * (h[0] * L1 + h[1] * L2 + h[2] * L3);
            // The partner by inversion reverses the site phase but lies in the same cell L, so HL
            // keeps its sign. Its waves have negated amplitudes and a phase shifted by -(k1 + k2 +
            // k3) cycles, and its position derivatives change sign.
            double Phi = site + HL, Phi_partner = -site + HL;
            for (int n = 0; n < nw; ++n) {
              const wave_view& w = waves[n];
              const double kL = w.k[0] * L1 + w.k[1] * L2 + w.k[2] * L3;
              Phi += wave_phase(w, P, 1.0, 0.0, kL, wave_derivatives ? &dw[n] : nullptr);
              if (Cen == 2)
                Phi_partner += wave_phase(w, P, -1.0, -(w.k[0] + w.k[1] + w.k[2]), kL,
                                          wave_derivatives ? &dw_partner[n] : nullptr);
            }
            add_term(Phi, 1.0, dw);
            if (Cen == 2) add_term(Phi_partner, -1.0, dw_partner);
          }
    }
    scratch.sums[j - 1] = a;
    sums.add(a);
  }
  scratch.first_slot[Nat] = static_cast<int>(scratch.slots.size());

  // For these values of Irf, ASFA and BSFA hold a contribution that is added to the sums and left
  // unchanged; otherwise they receive this phase's own A and B. The addition comes before A, B and
  // F2 are formed, so the intensity and its derivatives both include it.
  if (kp.Irf == 3 || kp.Irf == -4) {
    sums.o += wa::ASFA(Iref, Ipat);
    sums.f += wa::BSFA(Iref, Ipat);
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(sums.A());
    wa::BSFA(Iref, Ipat) = static_cast<float>(sums.B());
  }
  const double A = sums.A(), B = sums.B();
  if (cm::Patterns(Ipat).Fou != 0) wa::FHASEN(Iref, Ipat) = sfi::phase_angle(A, B);
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  F2 = static_cast<float>(exact ? A * A + B * B : sums.averaged());
  if (!derivatives) return;
  for (int j = 1; j <= Nat; ++j) {
    const cm::Atom_Type& atom = cm::Atoms(Iat0 + j);
    const sfi::atom_sums& a = scratch.sums[j - 1];
    auto add = [&](int slot, const sfi::phase_sums& ds) {
      sfi::add_derivative(atom.Atom_Lcode(slot),
                          sfi::sign_of(atom.Atom_Code(slot)) * sfi::intensity_derivative(sums, ds, exact));
    };
    // Only the refined slots were listed, so no further test of the code is needed here.
    for (int k = scratch.first_slot[j - 1]; k < scratch.first_slot[j]; ++k) {
      const sfi::slot_terms& st = scratch.slots[k];
      add(st.slot, sfi::through_sums(a, st.dC1, st.dC2, st.dS1, st.dS2));
    }
    // The isotropic factor and the occupancy scale the weights of the whole atom, so their
    // derivatives follow from the finished sums without scratch slots. Pu and Qu, per unit
    // occupancy, also serve an occupancy of zero.
    if (atom.Atom_Lcode(4) != 0) add(4, sfi::through_weights(a, -Ss * a.P, -Ss * a.Q));
    if (atom.Atom_Lcode(5) != 0) add(5, sfi::through_weights(a, a.Pu, a.Qu));
  }
}

}  // namespace modulated_structure_factors
