// The builders of parameter names and the walk that names the refined parameters.
#include "parameter_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "control_model.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace parameter_names {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;

// The number in as many digits as it needs.
std::string digits(int n) { return runtime_format::format_line("(i0)", n); }

// Stores the name as long as it needs, whatever the caller's text held.
void store(std::string& name, std::string_view text) { lsu::set_text(name, text); }

std::string phase_suffix(int phase) { return "_ph" + digits(phase); }

// The phase marker comes before the pattern marker because Parse_Param_Name takes a name with both
// markers as a profile name only in that order: phase 1 and pattern 2 give _ph1_pat2.
std::string profile_suffix(int phase, int pattern) { return phase_suffix(phase) + "_pat" + digits(pattern); }

// ---------------------------------------------------------------- atom roots

bool magnetic_cartesian(int jbt) { return jbt == 1 || jbt == 10; }
bool magnetic_spherical(int jbt) { return jbt == -1 || jbt == -10; }

// Root of atom slots 1 to 18 in a phase of the given kind.
std::string_view atom_root(int slot, const Phase_Type& ph) {
  static constexpr std::array<std::string_view, 5> position{"X_", "Y_", "Z_", "Biso_", "Occ_"};
  // Slots 6 to 11 by column: Isy -2, Hel 2, Jbt 1 or 10, Jbt -1 or -10, Jbt 5, other phases.
  static constexpr std::array<std::string_view, 6> coefficients{"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
  // The empty sixth entry only fills the row: the Hel test in the lookup stops at slot 10, so it
  // is not returned.
  static constexpr std::array<std::string_view, 6> helix{"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_", ""};
  static constexpr std::array<std::string_view, 6> cartesian{"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  static constexpr std::array<std::string_view, 6> spherical{"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
  // Mphas_ stands at slot 8 in this column but at slot 12 for phases with Jbt 1 or 10, so
  // parse_atom has to consult Jbt when it reads this root back.
  static constexpr std::array<std::string_view, 6> conical{"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
  static constexpr std::array<std::string_view, 6> other{"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
  static constexpr std::array<std::string_view, 3> more_coefficients{"C7_", "C8_", "C9_"};
  static constexpr std::array<std::string_view, 3> rgb{"Y_RGB_", "Z_RGB_", "ChRGB_"};
  static constexpr std::array<std::string_view, 6> betas{"bet11_", "bet22_", "bet33_", "bet12_", "bet13_", "bet23_"};
  if (slot <= 5) return position[slot - 1];
  if (slot <= 11) {
    const int j = slot - 6;
    // The order of these tests decides when several apply: with Isy -2 and Jbt 1, slot 6 is C1_
    // and not Rx_. The Jbt columns are reached only when neither Isy nor Hel has claimed the slot.
    if (ph.Isy == -2) return coefficients[j];
    if (ph.Hel == 2 && slot <= 10) return helix[j];  // slot 11 falls through to the Jbt columns
    if (magnetic_cartesian(ph.Jbt)) return cartesian[j];
    if (magnetic_spherical(ph.Jbt)) return spherical[j];
    if (ph.Jbt == 5) return conical[j];
    return other[j];
  }
  // Slot 12 depends on Jbt alone; Isy and Hel play no part here, unlike in slots 6 to 10.
  if (slot == 12) return magnetic_cartesian(ph.Jbt) ? "Mphas_" : "X_RGB_";
  if (slot <= 15) {
    if (ph.Isy == -2) return more_coefficients[slot - 13];
    if (std::abs(ph.Jbt) == 4) return rgb[slot - 13];
  }
  // Slots 16 to 18 land here in every phase, and 13 to 15 when neither test above took them, so
  // slot 13 gives bet11_ and slot 18 bet23_. The index is good only up to slot 18; Atom_Param_Name
  // handles higher slots before calling.
  return betas[slot - 13];
}

// ---------------------------------------------------------------- profile roots

// Root of profile slots 1 to 63 (with its number where it has one); empty when the slot has no name here.
std::string profile_root(int slot, const Phase_Pattern_Type& kp, int uni, int n_domains) {
  // A pattern whose Uni is neither 0 nor 1 leaves both flags false; it then gets the names of the
  // non-tof branches, and no name where cw_only guards the slot.
  const bool tof = uni == 1, cw = uni == 0;
  const bool intensities = kp.Irf == 4;
  const bool domains = intensities && n_domains != 0;
  const int npr = kp.Npr;
  // Scale(n) of integrated intensities without domains, Dom_x(m) with them, else the profile root.
  const auto scales = [&](int n, int m, std::string_view profile) -> std::string {
    // Domains imply integrated intensities, so they must be tested first. Slot 12, for example, is
    // Dom_x5 with domains, Scale6 with intensities alone and Or1 otherwise.
    if (domains) return "Dom_x" + digits(m);
    if (intensities) return "Scale" + digits(n);
    return std::string(profile);
  };
  // An empty root is how a slot reports that it has no name; Profile_Param_Name then leaves out
  // the suffix as well.
  const auto cw_only = [&](std::string_view name) -> std::string { return cw ? std::string(name) : std::string(); };
  switch (slot) {
    // With domains slot 1 keeps the plain Scale, since the numbered fractions begin with Dom_x1 on
    // slot 2.
    case 1: return intensities && !domains ? "Scale1" : "Scale";
    case 2: return scales(2, 1, "Bover");
    case 3: case 4: case 5: {
      // Slot 3 gives Scale3 or Dom_x2. The empty profile root is never used, because intensities
      // is already known to be true.
      if (intensities) return scales(slot, slot - 1, "");
      static constexpr std::array<std::string_view, 3> sig{"Sig-2", "Sig-1", "Sig-0"};
      static constexpr std::array<std::string_view, 3> left{"U-left", "V-left", "W-left"};
      static constexpr std::array<std::string_view, 3> cagl{"U-Cagl", "V-Cagl", "W-Cagl"};
      if (tof) return std::string(sig[slot - 3]);
      return cw_only(npr == 11 ? left[slot - 3] : cagl[slot - 3]);
    }
    case 6: case 7: case 8: case 9: case 10: case 11:
      return std::string("Cell_") + char('A' + slot - 6);
    case 12: return scales(6, 5, "Or1");
    case 13: return intensities ? "Ext1" : "Or2";
    case 14: return intensities ? "Ext2" : tof ? "Alpha0" : "Asym1";
    case 15: return intensities ? "Ext3" : tof ? "XTOF" : cw_only(npr == 11 ? "X-left" : "X-tan");
    case 16: return intensities ? "Ext4" : tof ? "YTOF" : cw_only(npr == 11 ? "Y-left" : "Y-cos");
    case 17:
      if (intensities) return "Ext5";
      if (tof) return "ExtTOF";
      return cw_only(npr == 5 || npr == 12 ? "EtaPV" : npr == 6 ? "MPears" : "");
    case 18: return intensities ? "Ext6" : "Strain1";
    case 19: return intensities ? "Ext7" : "Strain2";
    case 33: return scales(20, 19, "LorStr");
    case 34: return scales(21, 20, tof ? "Z1" : "G-Size");
    // This slot lies outside the run of scales and fractions: Dom_x20 is on slot 34 and Dom_x21 on
    // 36. The tof test comes first here, so a tof pattern gets Beta0 even when Irf is 4.
    case 35: return tof ? "Beta0" : intensities ? "x-Lamb1_2" : "Asym2";
    case 36: return scales(22, 21, tof ? "Alpha1" : "Asym3");
    case 37: return scales(23, 22, tof ? "Beta1" : "Asym4");
    case 38: return scales(24, 23, "Shift1");
    case 39: return intensities ? "Chir_frac" : "Shift2";
    case 40: return intensities ? "" : "Shift3";
    case 41: return tof ? "TOF_Abs1" : npr == 7 || npr == 12 ? "SL_asym" : "Shp1";
    case 42: return tof ? "TOF_Abs2" : npr == 7 || npr == 12 ? "DL_asym" : "Shp2";
    case 43: return "U-Lam2";
    case 44: return "V-Lam2";
    case 45: return "W-Lam2";
    case 46: return tof ? "Gam-2" : "U-Rght";
    case 47: return tof ? "Gam-1" : "V-Rght";
    case 48: return tof ? "Gam-0" : "W-Rght";
    case 49: return tof ? "LStr" : "EtaRght0";
    case 50: return tof ? "LSiz" : "X-Rght";
    case 51: return tof ? "Z0" : "L-Size";
    case 60: return "Alph0t";
    case 61: return "Beta0t";
    case 62: return "Alph1t";
    case 63: return "Beta1t";
    default: break;
  }
  // Slots 20 to 32 have no case of their own: slot 20 is Scale7, Dom_x6 or Strain3, and slot 32 is
  // Scale19, Dom_x18 or Strain15. profile_roots and domain_fraction_slot hold the inverse of these
  // offsets and must change with them.
  if (slot >= 20 && slot <= 32) return scales(slot - 13, slot - 14, "Strain" + digits(slot - 17));
  return "Size" + digits(slot - 50);  // slots 52 to 59
}

// Root of profile slots 64 to 97.
std::string shift_and_orientation_root(int slot, int mods) {
  if (slot <= 84) {
    // Below 100 in size, ModS gives one run, Shf1 to Shf21 on slots 64 to 84. Otherwise the run
    // splits into D2_Shf1 to 6 on slots 64 to 69 and D4_Shf1 to 15 on slots 70 to 84.
    if (std::abs(mods) < 100) return "Shf" + digits(slot - 63);
    return slot <= 69 ? "D2_Shf" + digits(slot - 63) : "D4_Shf" + digits(slot - 69);
  }
  // Slots 85 to 94 hold five pairs, the odd slot first: 85 is PO_MDol_1, 86 PO_Frac_1, 93
  // PO_MDol_5 and 94 PO_Frac_5.
  if (slot <= 94) return slot % 2 == 1 ? "PO_MDol_" + digits((slot - 83) / 2) : "PO_Frac_" + digits((slot - 84) / 2);
  static constexpr std::array<std::string_view, 3> phase_zero{"phZero", "phSyCos", "phSySin"};
  return std::string(phase_zero[slot - 95]);
}

// Name of a slot from 98 on: a further parameter, a reflection's own shape, or none.
std::string further_name(int phase, int slot, int pattern) {
  const Phase_Type& ph = Phases(phase);
  const int last = ph.Last_Prof_Slot;
  // Slot 98 is further parameter 1. The test against the bound of Furth_Name keeps a large Furth
  // from indexing past the stored names.
  if (ph.Furth >= 1 && slot <= last && slot - 97 <= ph.Furth_Name.ubound(1)) return lsu::trim(ph.Furth_Name(slot - 97)) + profile_suffix(phase, pattern);
  const int d = slot - last;
  if (Phase_Patterns(phase, pattern).Nsp_Ref >= 1 && d >= 1) {
    static constexpr std::array<std::string_view, 5> roots{"DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref",
                                                           "DYG2_ref"};
    // Reflections take five slots each after the last profile slot. With last 99, slot 106 gives d
    // 7, hence r 2 and root index 1: DHLo_ref2. parse_profile inverts this arithmetic.
    const int r = (d - 1) / 5 + 1;
    return std::string(roots[d - 5 * (r - 1) - 1]) + digits(r) + profile_suffix(phase, pattern);
  }
  return {};
}

// ---------------------------------------------------------------- the walk

// Reads parameter numbers from the number arrays while they are current, else from the codewords.
int parameter_number(float code, int number) {
  if (Job_Options.Codes_Decoded) return number;
  // The parameter number is the code's size divided by ten, with the sign dropped: a code of
  // -211.0 gives 21.1 and so parameter 21.
  return latx::saturated_int(std::fabs(code) / 10.0f);
}

// Names parameter n after the place visited, unless it is out of range or named already.
class Namer {
 public:
  // The limit is the smaller of npar and the table's own size, so no visit can write outside
  // NAMPAR. The marks have one element more than the limit so that a parameter number indexes them
  // directly, and a negative limit still leaves a valid vector.
  explicit Namer(int npar)
      : npar_(std::min(npar, work_arrays::NAMPAR.ubound(1))),
        marked_(static_cast<std::size_t>(std::max(npar_, 0)) + 1, 0) {}

  template <class Build>
  void visit(int n, Build build) {
    // The range test must come before the mark is read, as n indexes the marks. Number 0, which
    // belongs to no parameter, stops here too, and build runs only for a name that will be stored,
    // so repeated numbers cost no string work.
    if (n < 1 || n > npar_ || marked_[static_cast<std::size_t>(n)]) return;
    std::string name;
    build(name);
    lsu::assign_text(work_arrays::NAMPAR(n), name);  // the table keeps its width
    marked_[static_cast<std::size_t>(n)] = 1;
  }

  // Visits slots 1..n of a family's tables of codes and numbers, read in
  // place (the last one through each table's own access too); build(s, name)
  // names slot s.
  template <class Build>
  void visit_row(const latx::barray1<float>& codes, const latx::barray1<int>& numbers, int n, Build build) {
    if (n < 1) return;
    (void)codes(n), (void)numbers(n);
    // Walking by pointer relies on the elements of each table lying next to each other, and taking
    // the address of element 1 needs the test for an empty row above.
    const float* const code = &codes(1);
    const int* const number = &numbers(1);
    const bool decoded = Job_Options.Codes_Decoded;
    for (int s = 1; s <= n; ++s) {
      visit(decoded ? number[s - 1] : parameter_number(code[s - 1], number[s - 1]),
            [&](std::string& name) { build(s, name); });
    }
  }

 private:
  // Must stay declared before marked_: members are initialised in declaration order, and the size
  // of marked_ is computed from this value.
  int npar_;
  std::vector<unsigned char> marked_;  // a byte per parameter: a test is a plain load
};

}  // namespace

// Unlike the other builders, this one gives an empty name for a slot out of range rather than an
// "unknown" one.
void Atom_Param_Name(int atom, int slot, int phase, std::string& name) {
  if (slot < 1 || slot > Atom_Slots) {
    store(name, "");
    return;
  }
  // The label is trimmed because the phase suffix follows it directly, and parse_atom compares
  // against the trimmed label too.
  const std::string label = lsu::trim(Atoms(atom).Atom);
  // Slots from 19 on are numbered instead of looked up: slot 20 of an atom labelled Fe1 in phase 2
  // is FF2_Fe1_ph2.
  if (slot >= 19) {
    store(name, "FF" + digits(slot - 18) + "_" + label + phase_suffix(phase));
    return;
  }
  store(name, std::string(atom_root(slot, Phases(phase))) + label + phase_suffix(phase));
}

void Kvector_Param_Name(int phase, int vector, int component, std::string& name) {
  static constexpr std::array<std::string_view, 3> roots{"Kx_", "Ky_", "Kz_"};
  // A component outside 1 to 3 must not index the roots; the name still carries the vector and
  // phase numbers.
  const std::string_view root = component >= 1 && component <= 3 ? roots[component - 1] : "PVK_unknown";
  store(name, std::string(root) + digits(vector) + phase_suffix(phase));
}

void Domain_Param_Name(int phase, int kind, int domain, std::string& name) {
  const std::string_view root = kind == 1 ? "Pop_MagD_" : kind == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
  store(name, std::string(root) + digits(domain) + phase_suffix(phase));
}

void Profile_Param_Name(int phase, int slot, int pattern, std::string& name) {
  if (slot < 1) {
    store(name, "PAR_unknown" + profile_suffix(phase, pattern));
    return;
  }
  if (slot >= First_Further_Slot) {
    store(name, further_name(phase, slot, pattern));
    return;
  }
  // The remaining slots run from 1 to 97, which the two root functions share at 63. Both rely on
  // the range tests above, as they index small tables without checks of their own.
  const std::string root =
      slot <= 63 ? profile_root(slot, Phase_Patterns(phase, pattern), Patterns(pattern).Uni, Phases(phase).N_Domains)
                 : shift_and_orientation_root(slot, Phases(phase).ModS);
  // The suffix is added only to a real root; otherwise a slot without a name would show up as bare
  // phase and pattern markers.
  store(name, root.empty() ? std::string() : root + profile_suffix(phase, pattern));
}

void Laue_Name_Format(int number, int pattern, std::string& format) {
  // The field widths match the digits exactly, so no blanks enter the name. Global slots end at
  // 300, which makes 260 the largest number and three digits enough.
  const int width = number < 10 ? 1 : number < 100 ? 2 : 3;
  const int pattern_width = pattern < 10 ? 1 : 2;
  lsu::set_text(format, "(a,i" + digits(width) + ",a,i" + digits(pattern_width) + ")");
}

void Global_Param_Name(int slot, int pattern, std::string& name) {
  if (Patterns(pattern).Uni == 10) {
    if (slot < 1) {
      store(name, "");
      return;
    }
    const std::string_view root = slot <= 11 ? "Laue_DEff_" : slot <= 39 ? "Laue_Abs_" : "Laue_flux_";
    // Only the first family counts from 1: slot 11 is Laue_DEff_11, slot 12 is Laue_Abs_0, slot 39
    // is Laue_Abs_27 and slot 40 is Laue_flux_0.
    const int number = slot <= 11 ? slot : slot <= 39 ? slot - 12 : slot - 40;
    // Twelve characters hold the longest format, the eleven of (a,i3,a,i2); blanks left over are
    // trimmed before use.
    std::string format(12, ' ');
    Laue_Name_Format(number, pattern, format);
    store(name, runtime_format::format_line(lsu::trim(format), root, number, "_pat", pattern));
    return;
  }
  if (slot < 1) {
    store(name, "GLB_unknown_pat" + digits(pattern));
    return;
  }
  const bool cw = Patterns(pattern).Uni == 0;
  static constexpr std::array<std::string_view, 13> roots{
      "Zero",    "SyCos",   "SySin",    "Ztherm",     "Dtt1t", "Dtt2t", "Xcross",
      "Wcross",  "Lambda",  "P0_mabs",  "Cp_mabs",    "Tau_mabs", "Lambda_rat"};
  std::string root;
  // Background numbers start at 0, so slot 14 is Bck_0 and slot 26 is Bck_12. Taking these slots
  // first also keeps the lookup in roots within its 13 entries.
  if (slot >= 14)
    root = "Bck_" + digits(slot - 14);
  else if (!cw && (slot == 2 || slot == 3 || slot == 9))
    root = slot == 2 ? "Dtt1" : slot == 3 ? "Dtt2" : "TOF_2Theta";
  else
    root = roots[slot - 1];
  store(name, root + "_pat" + digits(pattern));
}

// The order of the walk decides the name of a shared parameter, because Namer keeps the first. One
// number carried by an atom and by a pattern's zero is named after the atom; reordering the loops
// would rename such parameters.
void Set_Param_Names(int npar) {
  if (!work_arrays::NAMPAR.allocated()) return;
  Namer namer(npar);
  // Both counts are clamped to the sizes of the model's arrays, so a bad count shortens the walk
  // instead of indexing outside them.
  const int nph = std::clamp(Job_Options.Nph, 0, NPHT);
  const int npatt = std::clamp(run_dimensions::NUM_PATT, 0, Max_Patterns);
  int offset = 0;
  for (int p = 1; p <= nph; ++p) {
    const Phase_Type& ph = Phases(p);
    for (int i = 1; i <= ph.Nat && offset + i <= NATS; ++i) {
      const int atom = offset + i;
      const Atom_Type& at = Atoms(atom);
      namer.visit_row(at.Atom_Code, at.Atom_Lcode, Atom_Slots,
                      [&](int s, std::string& name) { Atom_Param_Name(atom, s, p, name); });
    }
    // The offset advances by the full atom count even when the NATS limit ended the loop early,
    // and a negative count must not pull it back over the previous phase's atoms.
    offset += std::max(ph.Nat, 0);
    for (int v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c)
        namer.visit(parameter_number(ph.PVK_Code(v, c), ph.PVK_Lcode(v, c)),
                    [&](std::string& name) { Kvector_Param_Name(p, v, c, name); });
    // A phase without a valid domain set is skipped. Phases that share a set visit the same
    // numbers, and the first phase gives them its name.
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      const Mag_Domain_Type& set = Mag_Domains(ph.Dom_Set);
      for (int d = 1; d <= std::min(set.N_Dom, Max_Domains); ++d)
        for (int kind = 1; kind <= 2; ++kind)
          namer.visit(parameter_number(set.Pop_Code(kind, d), latx::saturated_int(set.Pop_Lcode(kind, d))),
                      [&](std::string& name) { Domain_Param_Name(p, kind, d, name); });
    }
  }
  // Each pattern is finished, profile slots of all phases and then globals, before the next
  // begins, so a number shared between patterns is named after the lower one.
  for (int q = 1; q <= npatt; ++q) {
    for (int p = 1; p <= nph; ++p) {
      const Phase_Pattern_Type& kp = Phase_Patterns(p, q);
      namer.visit_row(kp.Prof_Code, kp.Prof_Lcode, Prof_Slots,
                      [&](int s, std::string& name) { Profile_Param_Name(p, s, q, name); });
    }
    const Pattern_Type& pt = Patterns(q);
    namer.visit_row(pt.Glb_Code, pt.Glb_Lcode, Glb_Slots,
                    [&](int s, std::string& name) { Global_Param_Name(s, q, name); });
  }
}

}  // namespace parameter_names
