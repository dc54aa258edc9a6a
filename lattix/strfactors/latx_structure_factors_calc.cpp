// Structure factors from the tables: the sums of whole reflection lists, their
// update after a change of a few atoms, and the structure factor (with its
// derivatives) of single reflections.
#include <cmath>
#include <functional>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "latx_structure_factors_internal.h"

namespace latx_structure_factors {

namespace lsu = latx_string_utilities;
using detail::anisotropic_factor;
using detail::phase_angle;

namespace detail {

// For each reflection and atom the phase terms are summed over the reduced operators only, the
// inversion and lattice translations being left to the factors in the amplitudes. With only_atoms
// the listed entries are overwritten, so repeating an atom number does no harm. Without it the
// sums are added to what the tables hold, so the caller must clear Ajh and Bjh first. HR and HTR
// must already be filled for the same list and group.
void accumulate_ab(int n, const Atom_List_Type& atoms, const Space_Group_Type& group,
                   const std::span<const int>* only_atoms, bool anisotropic) {
  const bool centric = group.Centre_Kind == 2;
  const int nop = summed_operators(group);
  const int count = only_atoms ? static_cast<int>(only_atoms->size()) : atoms.natoms;
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= count; ++k) {
      const int j = only_atoms ? (*only_atoms)[k - 1] : k;
      const latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
      double a = 0.0, b = 0.0;
      for (int q = 1; q <= nop; ++q) {
        const vec3<int>& h = HR(q, i);
        const double phi = phase_angle(h, atom.x, HTR(q, i));
        const double t = anisotropic ? anisotropic_factor(atom, h) : 1.0;
        a += std::cos(phi) * t;
        // In a centric group the sine terms of an operator and its inverse cancel, so Bjh is
        // neither computed nor written; the sums below must not read it in that case.
        if (!centric) b += std::sin(phi) * t;
      }
      if (only_atoms) {
        Ajh(j, i) = static_cast<float>(a);
        if (!centric) Bjh(j, i) = static_cast<float>(b);
      } else {
        Ajh(j, i) += static_cast<float>(a);
        if (!centric) Bjh(j, i) += static_cast<float>(b);
      }
    }
  }
}

}  // namespace detail

namespace {

// Stores F = (A, B) in the four structure-factor fields of the record.
void store(latx_reflections_utilities::Reflection_Record_Type& r, double a, double b) {
  // The phase is brought into 0 to below 360 degrees: a = 0, b = -2 gives f_calc 2 and an angle of
  // -90, stored as 270.
  r.f_calc = static_cast<float>(std::sqrt(a * a + b * b));
  float phase = latx_math_general::atan2d_sp(static_cast<float>(b), static_cast<float>(a));
  if (phase < 0.0f) phase += 360.0f;
  // a negative angle of less than the last digit of 360 in single precision is 0
  r.phase = phase < 360.0f ? phase : 0.0f;
  r.a = static_cast<float>(a);
  r.b = static_cast<float>(b);
}

// Runs the sum that the radiation code selects: whole text, case significant.
void run_sum(Reflection_List_Type& reflections, const Atom_List_Type& atoms, const Space_Group_Type& group,
             std::optional<std::string_view> code) {
  // Blanks around the code are dropped before the comparison. A text that matches neither branch
  // runs no sum and leaves the records as they were.
  const std::string text = code ? lsu::trim(*code) : "XRA";
  if (text == "XRA" || text == "ELE")
    Sum_Xray_Structure_Factors(reflections, atoms, group.Centre_Kind);
  else if (text == "NUC")
    Sum_Neutron_Structure_Factors(reflections, atoms, group.Centre_Kind);
}

}  // namespace

// ---------------------------------------------------------- list drivers

void Calc_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& group,
                            Reflection_List_Type& reflections, std::optional<std::string_view> code,
                            std::optional<float> lambda) {
  // The code and lambda reach the amplitudes only through this set-up. Once Tables_Ready is true
  // the existing AF0, AFP and AFPP are used as they stand, so the caller must repeat the set-up
  // itself after changing the list, the group, the radiation or the wavelength.
  if (!Tables_Ready) {
    Setup_Structure_Factors(reflections, atoms, group, code, lambda);
    // Without its tables the sums cannot run; the caller finds the reason in sf_error.
    if (sf_error) return;
  }
  // Occupancies, B values and coordinates may have changed since the set-up, so everything that
  // depends on them is computed again on each call. Both tables are zeroed because accumulate_ab
  // adds to them when it runs over all atoms.
  Fill_DWT_Table(reflections, atoms);
  Ajh.fill(0.0f);
  Bjh.fill(0.0f);
  detail::accumulate_ab(reflections.nref, atoms, group, nullptr, true);
  run_sum(reflections, atoms, group, code);
}

// Only the entries of the listed atoms are recomputed, while the final sum still runs over all
// atoms. The other entries must therefore be valid from an earlier Calc_Structure_Factors for the
// same lists.
void Structure_Factors_By_Mode(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                               const Space_Group_Type& group, std::span<const int> atom_numbers, int count,
                               std::optional<std::string_view> mode, std::optional<std::string_view> code) {
  // Only the first two characters count, in either case. A mode other than CO or TH changes no
  // table and just repeats the sum.
  const std::string kind = mode ? lsu::u_case(lsu::fit_width(*mode, 2)) : "CO";
  // The count must lie between 0 and the size of atom_numbers; taking a longer first part of a
  // span is undefined.
  const std::span<const int> listed = atom_numbers.first(static_cast<std::size_t>(count));
  if (kind == "CO") {
    detail::accumulate_ab(reflections.nref, atoms, group, &listed, false);
  } else if (kind == "TH") {
    // Ajh and Bjh do not depend on occupancy or isotropic B, so they stay valid here. With occ =
    // 1, B = 2 and s = 0.5 the new entry is exp(-2 * 0.25), about 0.607.
    for (int i = 1; i <= reflections.nref; ++i) {
      const float s2 = reflections.Ref(i).s * reflections.Ref(i).s;
      for (int j : listed) DWT(j, i) = atoms.atoms(j).occ * std::exp(-atoms.atoms(j).biso * s2);
    }
  }
  run_sum(reflections, atoms, group, code);
}

// Each atom contributes w (f + i f'')(Aj + i Bj), with f from AF0 and w from DWT. For w = 1, f =
// 10, f'' = 2, Aj = 3, Bj = 1 this adds 10*3 - 2*1 = 28 to a and 10*1 + 2*3 = 16 to b.
void Sum_Xray_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int centre) {
  for (int i = 1; i <= reflections.nref; ++i) {
    double a = 0.0, b = 0.0;
    for (int j = 1; j <= atoms.natoms; ++j) {
      // With Bj zero the general product reduces to these two terms. The imaginary part can still
      // differ from zero through f'', so even a centric reflection goes through the general phase
      // calculation in store.
      if (centre == 2) {
        a += double(DWT(j, i)) * AF0(j, i) * Ajh(j, i);
        b += double(DWT(j, i)) * AFPP(j) * Ajh(j, i);
      } else {
        a += double(DWT(j, i)) * (double(AF0(j, i)) * Ajh(j, i) - double(AFPP(j)) * Bjh(j, i));
        b += double(DWT(j, i)) * (double(AF0(j, i)) * Bjh(j, i) + double(AFPP(j)) * Ajh(j, i));
      }
    }
    store(reflections.Ref(i), a, b);
  }
}

// The scattering lengths are real here and AFPP is not read.
void Sum_Neutron_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int centre) {
  for (int i = 1; i <= reflections.nref; ++i) {
    double a = 0.0, b = 0.0;
    for (int j = 1; j <= atoms.natoms; ++j) {
      a += double(AFP(j)) * DWT(j, i) * Ajh(j, i);
      if (centre != 2) b += double(AFP(j)) * DWT(j, i) * Bjh(j, i);
    }
    latx_reflections_utilities::Reflection_Record_Type& r = reflections.Ref(i);
    // Without an imaginary part the phase can only be 0 or 180, set directly from the sign of a; a
    // sum of exactly 0 gets phase 0.
    if (centre == 2) {
      r.f_calc = static_cast<float>(std::abs(a));
      r.phase = a < 0.0 ? 180.0f : 0.0f;
      r.a = static_cast<float>(a);
      r.b = 0.0f;
    } else {
      store(r, a, b);
    }
  }
}

// -------------------------------------------------- single reflections

namespace {

// Where the terms of one atom and operator come from.
struct Terms {
  // These functions let structure_factor serve both a free hkl and a reflection of the tables. The
  // callers capture their arguments by reference, so a Terms object must not outlive the call that
  // built it.
  std::function<vec3<int>(int q)> rotated;    // h'_q
  std::function<double(int q)> shift;         // t_q . h
  std::function<float(int j)> weight;         // w_j
  std::function<float(int j)> amplitude;      // amp_j
  std::function<float(int j)> anomalous;      // fpp_j
};

// Code 0 marks a parameter without a derivative slot. Only the sign of the multiplier is applied,
// so -0.5 acts like -1. Parameters sharing a code add up in one element, which the array must
// contain; the caller clears it beforehand.
void sign_add(latx::barray1<float>& d, int code, float multiplier, float value) {
  if (code != 0) d(code) += (multiplier < 0.0f ? -1.0f : 1.0f) * value;
}

// The first pass collects the sums of each atom and the totals; the second forms the derivatives,
// which need the finished totals and so cannot be taken in the same loop. SC and SS carry the
// normal amplitudes, DC and DS the anomalous ones.
void structure_factor(std::string_view mode, const Atom_List_Type& atoms, const Space_Group_Type& group,
                      const Terms& terms, float s2, float& value, latx::barray1<float>* derivatives,
                      std::complex<float>* F) {
  const bool powder = !mode.empty() && lsu::u_case(mode.substr(0, 1)) == "P";
  const bool centric = group.Centre_Kind == 2;
  const int nat = atoms.natoms;
  const bool deriv = derivatives != nullptr;
  struct Atom_Sums {
    double a = 0, b = 0, f = 0, p = 0;
    std::array<double, 3> sx{}, cx{};
    std::array<double, 6> cq{}, sq{};
  };
  std::vector<Atom_Sums> sums(static_cast<std::size_t>(nat));
  double SC = 0, SS = 0, DC = 0, DS = 0;
  for (int j = 1; j <= nat; ++j) {
    const latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
    Atom_Sums& s = sums[static_cast<std::size_t>(j - 1)];
    for (int q = 1; q <= detail::summed_operators(group); ++q) {
      const vec3<int> h = terms.rotated(q);
      const double h1 = h[0], h2 = h[1], h3 = h[2];
      const double phi = phase_angle(h, atom.x, terms.shift(q));
      const double t = anisotropic_factor(atom, h);
      const double tc = t * std::cos(phi);
      // A centric value needs no sine, but its coordinate derivatives do, since the derivative of
      // a cosine is a sine.
      const double ts = (centric && !deriv) ? 0.0 : t * std::sin(phi);
      s.a += tc;
      if (!centric) s.b += ts;
      if (deriv) {
        const std::array<double, 3> hh{h1, h2, h3};
        // The index products follow the order 11 22 33 12 13 23 of the anisotropic coefficients,
        // which the u_code loop below relies on.
        const std::array<double, 6> P{h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
        for (int m = 0; m < 3; ++m) {
          s.sx[m] += hh[m] * ts;
          if (!centric) s.cx[m] += hh[m] * tc;
        }
        for (int m = 0; m < 6; ++m) {
          s.cq[m] += P[m] * tc;
          if (!centric) s.sq[m] += P[m] * ts;
        }
      }
    }
    const double w = terms.weight(j);
    s.f = w * terms.amplitude(j);
    s.p = w * terms.anomalous(j);
    SC += s.f * s.a;
    SS += s.f * s.b;
    DS += s.p * s.b;
    DC += s.p * s.a;
  }
  // Going from h to -h reverses the signs of SS and DS, so the cross terms cancel in the mean. For
  // SC = 3, SS = 2, DC = 1, DS = 1 the two intensities are 13 and 17, and the powder form gives 9
  // + 4 + 1 + 1 = 15. F is that of h itself in either mode.
  const double A = SC - DS, B = SS + DC;
  value = static_cast<float>(powder ? SC * SC + SS * SS + DC * DC + DS * DS : A * A + B * B);
  if (F) *F = {static_cast<float>(A), static_cast<float>(B)};
  if (!deriv) return;
  for (int j = 1; j <= nat; ++j) {
    const latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
    const Atom_Sums& s = sums[static_cast<std::size_t>(j - 1)];
    for (int m = 0; m < 3; ++m) {
      // This is A dA/dx + B dB/dx (or its powder counterpart) without its constants: one factor 2
      // comes from the square, the factor 2 pi from the phase.
      const double bracket =
          powder ? (SS * s.cx[m] - SC * s.sx[m]) * s.f + (DS * s.cx[m] - DC * s.sx[m]) * s.p
                 : -A * (s.f * s.sx[m] + s.p * s.cx[m]) + B * (s.f * s.cx[m] - s.p * s.sx[m]);
      sign_add(*derivatives, atom.x_code[m], atom.x_mult[m],
               static_cast<float>(2.0 * bracket * 2.0 * detail::pi));
    }
    // Twice core is the derivative of the value with respect to the logarithm of the atom's
    // weight. B enters that weight as exp(-B s2), hence the factor -s2, and occupancy enters
    // linearly, hence the division. A lone atom of occupancy 0.5 with value 8 gets 2 * 8 / 0.5 =
    // 32.
    const double core = powder ? (SC * s.a + SS * s.b) * s.f + (DC * s.a + DS * s.b) * s.p
                              : A * (s.f * s.a - s.p * s.b) + B * (s.f * s.b + s.p * s.a);
    sign_add(*derivatives, atom.biso_code, atom.biso_mult, static_cast<float>(-2.0 * s2 * core));
    // An atom of occupancy 0 has no finite occupancy derivative by this form: it gets none.
    if (atom.occ != 0.0f) sign_add(*derivatives, atom.occ_code, atom.occ_mult, static_cast<float>(2.0 * core / atom.occ));
    for (int n = 0; n < 6; ++n) {
      // The mixed coefficients 12, 13 and 23 stand twice in the exponent, so their derivatives
      // take a factor 2.
      const double k = n < 3 ? 1.0 : 2.0;
      const double bracket = powder ? (SC * s.cq[n] + SS * s.sq[n]) * s.f + (DC * s.cq[n] + DS * s.sq[n]) * s.p
                                   : A * (s.f * s.cq[n] - s.p * s.sq[n]) + B * (s.f * s.sq[n] + s.p * s.cq[n]);
      sign_add(*derivatives, atom.u_code[n], atom.u_mult[n], static_cast<float>(-2.0 * k * bracket));
    }
  }
}

// True when the per-atom tables of Setup_Form_Factors hold every atom of the
// list (and, for X-rays and electrons, a species of the table for each): a
// set-up that failed, or one made for a shorter list, leaves them short.
bool form_factors_cover(const Atom_List_Type& atoms, char letter) {
  // An empty atom list needs no table. Allocation is tested before the bounds are asked for.
  const auto holds = [&](const auto& table) {
    return atoms.natoms <= 0 || (table.allocated() && table.lbound(1) <= 1 && table.ubound(1) >= atoms.natoms);
  };
  if (!holds(AFP) || !holds(AFPP)) return false;
  // Other radiations do not use species numbers. Here each number must lie in 1 to Num_Species,
  // because it later indexes f0 without a further check.
  if (letter != 'X' && letter != 'E') return true;
  if (!holds(Species_Of_Atom)) return false;
  for (int j = 1; j <= atoms.natoms; ++j)
    if (Species_Of_Atom(j) < 1 || Species_Of_Atom(j) > Num_Species) return false;
  return true;
}

}  // namespace

void Calc_SF_Hkl(std::string_view mode, std::string_view radiation, const vec3<int>& hkl, float s2,
                 const Atom_List_Type& atoms, const Space_Group_Type& group, float& value,
                 latx::barray1<float>* derivatives, std::complex<float>* F) {
  // These factors stand for the operators that are not summed: a centric group with two lattice
  // points multiplies the amplitudes by 2 * 2 = 4. A Num_Latt of 0 counts as 1.
  const float c2 = group.Centre_Kind == 2 ? 2.0f : 1.0f;
  const float cL = group.Num_Latt > 1 ? static_cast<float>(group.Num_Latt) : 1.0f;
  const char letter = radiation.empty() ? ' ' : radiation[0];
  // On this path the derivatives are left untouched, and an error text already present is kept.
  if (!form_factors_cover(atoms, letter)) {
    // The set-up's own message, when it failed, says why.
    if (!sf_error) detail::set_error("The form factors of the atoms are not set up");
    value = 0.0f;
    if (F) *F = {};
    return;
  }
  // X-ray or electron form factor of each species, once per call.
  std::vector<float> f0(static_cast<std::size_t>(std::max(Num_Species, 0)));
  if (letter == 'X' || letter == 'E') {
    for (int k = 1; k <= Num_Species; ++k) {
      float f = Species_C(k);
      for (int m = 1; m <= 4; ++m) f += Species_A(m, k) * std::exp(-Species_B(m, k) * s2);
      // The reflection 0 0 0 has no finite electron amplitude: it is taken as 0.
      if (letter == 'E') f = s2 > 0.0f ? 0.023934f * (Species_Z(k) - f) / s2 : 0.0f;
      f0[static_cast<std::size_t>(k - 1)] = f;
    }
  }
  Terms terms;
  terms.rotated = [&](int q) { return latx_reflections_utilities::hr_i(hkl, group.SymOp(q).Rot_Mat); };
  // The shift uses the unrotated indices, because h.(Rx + t) = (hR).x + h.t.
  terms.shift = [&](int q) {
    const auto& t = group.SymOp(q).Transl;
    return t[0] * static_cast<float>(hkl[0]) + t[1] * static_cast<float>(hkl[1]) + t[2] * static_cast<float>(hkl[2]);
  };
  // The weight is taken from the atoms at each call, so DWT need not be filled for this routine.
  terms.weight = [&](int j) { return atoms.atoms(j).occ * std::exp(-atoms.atoms(j).biso * s2); };
  terms.amplitude = [&](int j) {
    switch (letter) {
      case 'N': return AFP(j) * c2 * cL;
      case 'X': return (f0[static_cast<std::size_t>(Species_Of_Atom(j) - 1)] + AFP(j)) * c2 * cL;
      case 'E': return f0[static_cast<std::size_t>(Species_Of_Atom(j) - 1)] * c2 * cL;
      default: return 0.0f;  // no amplitude for a radiation the module does not know
    }
  };
  terms.anomalous = [&](int j) { return AFPP(j) * c2 * cL; };
  structure_factor(mode, atoms, group, terms, s2, value, derivatives, F);
}

// The index n must lie within the list of the last set-up; it is not checked. DWT must have been
// filled too, since Setup_Structure_Factors alone leaves it zero and the value would be 0. No
// centring factor is applied here, as the tables are expected to contain it. The argument s2
// affects only the derivative with respect to B.
void Calc_SF_Reflection(std::string_view mode, std::string_view radiation, int n, float s2,
                        const Atom_List_Type& atoms, const Space_Group_Type& group, float& value,
                        latx::barray1<float>* derivatives, std::complex<float>* F) {
  const bool neutron = !radiation.empty() && radiation[0] == 'N';
  Terms terms;
  terms.rotated = [&](int q) { return HR(q, n); };
  terms.shift = [&](int q) { return HTR(q, n); };
  terms.weight = [&](int j) { return DWT(j, n); };
  terms.amplitude = [&](int j) { return neutron ? AFP(j) : AF0(j, n); };
  terms.anomalous = [&](int j) { return AFPP(j); };
  structure_factor(mode, atoms, group, terms, s2, value, derivatives, F);
}

// One pass over atoms and operators serves all three radiations, which differ only in the factor
// multiplying the same phase sum. The indices may be fractional, and the scattering data come from
// the record, not from the module tables.
void Calc_SF_Species(const vec3<float>& hkl, float s2, const Atom_List_Type& atoms, const Space_Group_Type& group,
                     const Scattering_Species_Type& species, std::complex<float>& F_neutron,
                     std::complex<float>& F_xray, std::complex<float>& F_electron) {
  const bool centric = group.Centre_Kind == 2;
  std::complex<float> fn{}, fx{}, fe{};
  for (int j = 1; j <= atoms.natoms; ++j) {
    const latx_atoms::Atom_Record_Type& atom = atoms.atoms(j);
    double a = 0.0, b = 0.0;
    for (int q = 1; q <= detail::summed_operators(group); ++q) {
      const vec3<float> h = latx_reflections_utilities::hr_r(hkl, group.SymOp(q).Rot_Mat);
      const auto& t = group.SymOp(q).Transl;
      const double phi = phase_angle(h, atom.x, double(t[0]) * hkl[0] + double(t[1]) * hkl[1] + double(t[2]) * hkl[2]);
      const double tf = anisotropic_factor(atom, h);
      a += tf * std::cos(phi);
      if (!centric) b += tf * std::sin(phi);
    }
    // The species number must be a valid index, counted from 1, into this very record;
    // Set_Scattering_Species writes such numbers to the atoms.
    const int r = atom.species_number;
    const float w = atom.occ * std::exp(-atom.biso * s2);
    const latx_atomic_tables::Xray_FF_Type& row = species.Xcoef(r);
    float f0 = row.c;
    for (int m = 1; m <= 4; ++m) f0 += row.a(m) * std::exp(-row.b(m) * s2);
    const std::complex<float> phase_sum{static_cast<float>(a), static_cast<float>(b)};
    fn += w * std::complex<float>{species.Br(r), species.Bi(r)} * phase_sum;
    fx += w * std::complex<float>{f0 + species.Dfp(r), species.Dfpp(r)} * phase_sum;
    fe += w * (static_cast<float>(row.Z) - f0) * phase_sum;
  }
  const float c2 = centric ? 2.0f : 1.0f;
  const float cL = group.Num_Latt > 1 ? static_cast<float>(group.Num_Latt) : 1.0f;
  F_neutron = fn * (c2 * cL);
  F_xray = fx * (c2 * cL);
  F_electron = fe * (c2 * cL);
}

}  // namespace latx_structure_factors
