// The values of a control file that take no part in the run (for
// time-of-flight patterns the bank, the range and the absorption values), by
// the kind of the pattern, its geometry, its resolution and data files and the
// profile function and models of the phase: one listing line for each value
// that the file gives other than 0, naming it, the field as the file writes
// it with its line and field, and why, so that a value the user set does not
// pass in silence.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "control_reader.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup {

namespace wa = work_arrays;

std::string laue_class_name(int laue);

namespace detail {

namespace {

// The value at item as the control file gives it, when the reading took it
// from a field that holds a number other than 0.
bool given(const void* item, control_reader::Given_Value& v) {
  v = control_reader::Given_At(item);
  if (v.Line == 0) return false;
  char* end = nullptr;
  const double x = std::strtod(v.Word.c_str(), &end);
  return end != v.Word.c_str() && x != 0.0;
}

void not_used_line(std::string_view name, const control_reader::Given_Value& v, std::string_view reason) {
  out(format_line("(a,a,a,a,a,i0,a,i0,a,a)", " => ", name, " ", v.Word, " (line ", v.Line, ", field ", v.Field,
                  ") is not used: ", reason));
}

void not_used(std::string_view name, const void* item, std::string_view reason) { Not_Used(name, item, reason); }

// The same for a value that takes no part whatever it is, 0 too: every value the file gives.
void not_used_any(std::string_view name, const void* item, std::string_view reason) {
  const control_reader::Given_Value v = control_reader::Given_At(item);
  if (v.Line != 0) not_used_line(name, v, reason);
}

bool xray_job(const cm::Pattern_Type& pat) { return pat.Job == 0 || pat.Job == 2; }

// The anomalous-dispersion role of a pattern has its counterpart among the
// active patterns: a reference (Anm -1) for a resonant pattern, a resonant
// pattern for the reference.
bool anomalous_counterpart(int anm) {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (cm::Head.Patt_Flag(p) == 0) continue;
    const int other = cm::Patterns(p).Anm;
    if (anm == -1 ? (other == 1 || other == 2) : other == -1) return true;
  }
  return false;
}

// The microabsorption parameters that the zero-point line's MORE asks for.
void microabsorption_values(const cm::Pattern_Type& pat, std::string_view reason) {
  if (pat.Patt_More != 1 && pat.Patt_More != 3) return;
  not_used("P0", &pat.Glb_Par(10), reason);
  not_used("Cp", &pat.Glb_Par(11), reason);
  not_used("Tau", &pat.Glb_Par(12), reason);
}

void constant_wavelength_values(int ip, const cm::Pattern_Type& pat) {
  const bool refined_lambda = pat.Glb_Code(9) > 0.5f && pat.Glb_Par(9) > 0.01f;
  const bool doublet = pat.Lambda_Ratio(2) > 1.0e-6f && std::abs(pat.Lambda(2) - pat.Lambda(1)) > 1.0e-6f;
  if (refined_lambda) {
    not_used("Lambda2", &pat.Lambda(2), "the refined Lambda of the zero-point line replaces both wavelengths");
    not_used("Ratio", &pat.Lambda_Ratio(2), "the refined Lambda of the zero-point line replaces both wavelengths");
  } else if (pat.Lambda_Ratio(2) <= 1.0e-6f) {
    if (std::abs(pat.Lambda(2) - pat.Lambda(1)) > 1.0e-6f)
      not_used("Lambda2", &pat.Lambda(2), "the ratio of Lambda2 is 0");
  } else if (!doublet) {
    not_used("Ratio", &pat.Lambda_Ratio(2), "Lambda2 equals Lambda1");
  }
  if (!doublet && !refined_lambda) not_used("2nd-muR", &pat.muR(2), "the pattern has one wavelength");
  if (!refined_lambda) not_used("Lambda", &pat.Glb_Par(9), "the zero-point line's wavelength is taken only when refined");
  // the values of the line that the resolution file replaces, and the file's Cthm where it does not act
  const std::array<float, 5>& replaced = control_reader::Irf_Replaced_Values(ip);
  const char* const wave = "the WAVE line of the resolution file gives the wavelengths and their ratio";
  not_used("Lambda1", &replaced[0], wave);
  not_used("Lambda2", &replaced[1], wave);
  not_used("Ratio", &replaced[2], wave);
  not_used("Cthm", &replaced[3], "the CTHM line of the resolution file gives it");
  not_used("Rpolarz", &replaced[4], "the resolution file gives the polarisation");
  const char* const cthm = !xray_job(pat) ? "neutrons and electrons are not polarised"
                           : pat.Ilo == 3 ? "a synchrotron beam (Ilo 3) has the polarisation Rpolarz"
                           : pat.Ilo == -1 ? "the profile is corrected for Lorentz-polarisation (Ilo -1)"
                                           : nullptr;
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(ip);
  if (cthm != nullptr) {
    not_used("Cthm", &pat.Cthm, cthm);
    if (pat.Res != 0 && irf.Irf_Cthm_Given && irf.Cthm != 0.0f)
      out(format_line("(a,a,a,a)", " => Cthm ", lsu::trim(runtime_format::free_form(irf.Cthm)),
                      " (CTHM of the resolution file) is not used: ", cthm));
  }
  if (refined_lambda && pat.Res != 0 && irf.Irf_Lambda_Given)
    out(" => WAVE of the resolution file is not used: the refined Lambda of the zero-point line replaces both wavelengths");
  if (!(xray_job(pat) && (pat.Ilo == 2 || pat.Ilo == 3)) && pat.Anm == 0)
    not_used("Rpolarz", &pat.Rpolarz,
             "only X-rays with Ilo 2 (mosaic share of the monochromator) or 3 (synchrotron) take it");
  if (pat.Ilo != 1) not_used("PSD", &pat.PSD, "only the flat plate at fixed incidence (Ilo 1) takes it");
  if (!(xray_job(pat) && (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1)))
    not_used("Sent0", &pat.Sent0, "only X-rays with Ilo 0, 3 or -1 take it");
  if (pat.Ilo != 0 && pat.Ilo != 3 && pat.Ilo != -1) microabsorption_values(pat, "only the geometries Ilo 0, 3 and -1 take it");
}

void energy_dispersive_values(const cm::Pattern_Type& pat) {
  not_used("Iabscor", &pat.Iabscor, "an energy-dispersive pattern has no absorption correction");
  not_used("Ilo", &pat.Ilo, "the Lorentz factor of energies is d^2 in every geometry");
  not_used("PSD", &pat.PSD, "an energy-dispersive pattern has no flat-plate correction");
  not_used("Sent0", &pat.Sent0, "an energy-dispersive pattern has no low-angle scale");
  microabsorption_values(pat, "an energy-dispersive pattern has no microabsorption correction");
}

// The bank angle of the zero-point line of a time-of-flight or
// energy-dispersive pattern: the TWOTH of a resolution file of the kinds 1,
// 5 and 6 takes its place in time of flight; an energy-dispersive pattern
// takes neither but for its StE1 (12.398419 / 2 sin(theta)) when there is no
// resolution file and the line gives no StE1.
void bank_values(int ip, const cm::Pattern_Type& pat) {
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(ip);
  const void* const bank = &pat.Glb_Par(9);
  control_reader::Given_Value v;
  if (pat.Uni == 2 && pat.Res != 0) {
    const char* const why = "with a resolution file the energies are (Dtt1 + StE1) / d, whatever the bank";
    not_used("2ThetaBank", bank, why);
    if (irf.Kind != 0 && irf.Irf_Bank_Given)
      out(" => TWOTH " + lsu::trim(lsu::adjustl(format_line("(f10.3)", irf.Irf_2Theta_Bank))) +
          " of the resolution file is not used: " + why);
  } else if (pat.Uni == 1 && (pat.Res == 1 || pat.Res == 5 || pat.Res == 6) && irf.Kind != 0 && irf.Irf_Bank_Given) {
    // (the same angle as the file's is the one the run takes)
    if (given(bank, v) && std::abs(std::strtod(v.Word.c_str(), nullptr) - irf.Irf_2Theta_Bank) > 1.0e-3)
      not_used_line("2ThetaBank", v,
                    "the TWOTH of the resolution file gives the angle of the bank, " +
                        lsu::trim(runtime_format::free_form(irf.Irf_2Theta_Bank)) + " degrees");
  } else if (pat.Uni == 2 && given(&pat.Glb_Par(2), v)) {
    not_used("2ThetaBank", bank, "the energies of the reflections are StE1 over d, which the line gives");
  }
}

// The profile functions that take X and Y, by the kind of pattern.
bool takes_x(int npr, int uni) { return uni == 2 ? npr == 5 || npr == 7 : (npr >= 4 && npr <= 7) || npr == 11 || npr == 12; }
bool takes_y(int npr, int uni) { return uni == 2 ? npr == 7 : npr == 4 || npr == 6 || npr == 7; }

// The strain coefficients, from slot 18 (Str1, Str2 and Str3 of the scale
// line, then the further ones), that the strain of a phase takes: the
// phenomenological models (Str 0), the quartic forms (Str 1) and the
// harmonics (Str 4) of a Laue class, and the spread of the cell parameters
// (every other Str, and Str 1 outside the Laue classes), which takes the
// spreads of a and c and their correlation in the trigonal and hexagonal
// classes and of a, b, c, beta and their correlations in the others.
int strain_coefficients(const cm::Phase_Type& p) {
  const int model = p.Strain_Model;
  if (p.Str == 0) {
    switch (model) {
      case 1: case 2: case 3: case 7: return 1;
      case 4: return 2;
      case 5: case 6: case 8: return 3;
      case 9: return 4;
      case 10: return 6;
      case 11: return 8;
      default: return 0;
    }
  }
  if (p.Str == 1 && (model >= 1 || model == -2) && model <= 14) {
    switch (model) {
      case 1: return 15;
      case 2: case -2: return 9;
      case 3: return 6;
      case 13: case 14: return 2;
      default: return model <= 7 ? 4 : 3;
    }
  }
  if (p.Str == 4) {
    switch (model) {
      case 1: case 3: case 5: case 11: return 6;
      case 2: case -2: return 9;
      case 4: return 8;
      case 6: case 8: case 12: case 13: return 5;
      case 7: case 9: case 10: return 7;
      case 14: return 4;
      default: return 0;
    }
  }
  return p.Laue >= 6 && p.Laue <= 12 ? 3 : 10;
}

// The size coefficients, from slot 51 (LorSiz of the profile line), that the
// size model of a phase takes: the quadratic form (Str 2 or 3, or Size-Model
// 30), the harmonics of a Laue class (15 to 22), the conditions that are
// tried (-2 to -9: those after the count less the conditions of no indices
// are never tried), none without a model or for satellites (8) of a phase
// without propagation vectors, and LorSiz alone for the others.
int size_coefficients(const cm::Phase_Type& p) {
  const int model = p.Size_Model;
  if (p.Str == 2 || p.Str == 3 || model == 30) return 6;
  if (model == 0 || (model == 8 && p.Nvk == 0)) return 0;
  if (model >= -9 && model <= -2) return std::max(0, -model - p.Size_Cond_Zero);
  switch (model) {
    case 15: return 9;
    case 16: return 7;
    case 17: case 20: return 5;
    case 21: return 8;
    case 18: case 19: case 22: return 6;
    default: return 1;
  }
}

std::string size_reason(const cm::Phase_Type& p) {
  if (p.Size_Model == 0 && p.Str != 2 && p.Str != 3) return "the phase has no size model (Size-Model 0)";
  if (p.Size_Model == 8 && p.Nvk == 0) return "the size model 8 broadens the satellites, and the phase has no propagation vectors";
  return format_line("(a,i0,a)", "the size model ", p.Size_Model, " of the phase does not take it");
}

// Shape1, X, Y and LorSiz of a phase in a pattern of the variable uni, by its
// profile function; the reason of a LorSiz that the size model does not take.
void shape_values(const cm::Phase_Pattern_Type& kp, int uni, bool no_size, const std::string& size) {
  const std::string profile = format_line("(a,i0)", "profile function ", kp.Npr);
  if (kp.Npr == 8) {
    for (const auto& [name, slot] : {std::pair{"Shape1", 17}, std::pair{"X", 15}, std::pair{"Y", 16}})
      not_used(name, &kp.Prof_Par(slot), profile + " takes its shape from the numerical profile");
    not_used("LorSiz", &kp.Prof_Par(51), profile + " has no Lorentzian size broadening");
    return;
  }
  if (kp.Npr == 7 || kp.Npr < 4)
    not_used("Shape1", &kp.Prof_Par(17),
             kp.Npr == 7 ? profile + " takes its mixing from the Gaussian and Lorentzian widths" : profile + " has no mixing");
  if (!takes_x(kp.Npr, uni)) not_used("X", &kp.Prof_Par(15), profile + " does not take it");
  if (!takes_y(kp.Npr, uni)) not_used("Y", &kp.Prof_Par(16), profile + " does not take it");
  if (kp.Npr != 7)
    not_used("LorSiz", &kp.Prof_Par(51), profile + " has no Lorentzian size broadening");
  else if (no_size)
    not_used("LorSiz", &kp.Prof_Par(51), size);
}

// The two values of the line of Shp1 and Shp2 (slots 41 and 42) of a
// constant-wavelength profile, by the profile function: the offset of the
// side peaks of profile 4 and the share of their weight that grows with
// tan(theta), the asymmetry S_L and D_L of profile 12, the terms of the left
// and right widths of profile 11, which take them below and above 90
// degrees; profile 8 has a numerical shape.
void shape_line_values(const cm::Phase_Pattern_Type& kp, const cm::Pattern_Type& pat) {
  const std::string profile = format_line("(a,i0)", "profile function ", kp.Npr);
  const auto zero = [&kp](int slot) { return kp.Prof_Par(slot) == 0.0f; };
  if (kp.Npr == 8) {
    not_used("Shp1", &kp.Prof_Par(41), profile + " takes its shape from the numerical profile");
    not_used("Shp2", &kp.Prof_Par(42), profile + " takes its shape from the numerical profile");
  } else if (kp.Npr == 4) {
    // the side peaks of weights X and Shp2 tan(theta) + Y at the offset Shp1 tan(theta)
    if (zero(41)) {
      const char* const reason = "the side peaks of profile function 4 lie on the peak (Shp1 0)";
      not_used("X", &kp.Prof_Par(15), reason);
      not_used("Y", &kp.Prof_Par(16), reason);
      not_used("Shp2", &kp.Prof_Par(42), reason);
    } else if (zero(15) && zero(16) && zero(42)) {
      not_used("Shp1", &kp.Prof_Par(41), "the side peaks of profile function 4 have no weight (X, Y and Shp2 0)");
    }
  } else if (kp.Npr == 11) {
    if (pat.Thmax <= 90.0f) not_used("Shp2", &kp.Prof_Par(42), "profile function 11 takes it above 90 degrees, and the pattern ends below");
    if (pat.Thmin > 90.0f) not_used("Shp1", &kp.Prof_Par(41), "profile function 11 takes it below 90 degrees, and the pattern starts above");
  }
}

// The five values of each special reflection of a phase in a pattern: a
// profile other than 7 takes only the shift and the term of the squared
// Gaussian width.
void special_reflection_values(int ph, int ip) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(ph, ip);
  if (kp.Nsp_Ref <= 0 || kp.Npr == 7) return;
  int base = cm::Phases(ph).Last_Prof_Slot;
  for (int j = 1; j < ph; ++j) base += 5 * std::max(cm::Phase_Patterns(j, ip).Nsp_Ref, 0);
  const std::string reason = format_line("(a,i0,a)", "profile function ", kp.Npr, " takes only D-HG^2 and Shift");
  const char* const names[] = {"D-HL", "Del_U/sig1", "Del_Y/gam2"};
  const int offsets[] = {1, 3, 4};
  for (int m = 1; m <= kp.Nsp_Ref; ++m)
    for (int i = 0; i < 3; ++i) {
      const int slot = base + 5 * (m - 1) + 1 + offsets[i];
      if (slot > run_dimensions::Prof_Slots) continue;
      not_used(format_line("(a,a,i0)", names[i], " of special reflection ", m), &kp.Prof_Par(slot), reason);
    }
}

// The values of the peak-shift lines (Sol 1): the shift models 1 and -1 take
// Shift1, the forms and the conditions their own coefficients, and model 2 a
// coefficient of each reflection that no reflection list of a run gives;
// Shift2 and Shift3 enter no model.
void shift_values(const cm::Phase_Type& p, const cm::Phase_Pattern_Type& kp) {
  if (p.Sol != 1) return;
  if (p.ModS != 1 && p.ModS != -1)
    not_used("Shift1", &kp.Prof_Par(38),
             p.ModS == 2 ? "the shift model 2 takes a coefficient of each reflection, which no reflection list gives"
                         : format_line("(a,i0,a)", "the shift model ", p.ModS, " of the phase does not take it"));
  not_used("Shift2", &kp.Prof_Par(39), "no shift model takes it");
  not_used("Shift3", &kp.Prof_Par(40), "no shift model takes it");
  // conditions after the count less the conditions of no indices are never tried
  if (p.ModS >= -10 && p.ModS <= -2)
    for (int i = std::max(0, -p.ModS - p.Shift_Cond_Zero) + 1; i <= -p.ModS; ++i)
      not_used(format_line("(a,i0)", "Shift-par of condition ", i), &kp.Prof_Par(63 + i),
               "the conditions after the count less those of no indices are not tried");
}

// The values of the preferred orientation that the multi-axial models (Nor 2
// and 3) replace by their own lines.
void multi_axial_values(const cm::Phase_Pattern_Type& kp, const cm::Pattern_Type& pat) {
  if (pat.Nor != 2 && pat.Nor != 3) return;
  const std::string reason = format_line("(a,i0,a)", "the multi-axial model (Nor ", pat.Nor, ") takes the lines of its directions");
  not_used("Pref1", &kp.Prof_Par(12), reason);
  not_used("Pref2", &kp.Prof_Par(13), reason);
  if (kp.naxes >= 1) {
    const char* const names[] = {"Pr1", "Pr2", "Pr3"};
    for (int i = 0; i < 3; ++i) {
      control_reader::Given_Value v = control_reader::Given_First(&kp.PO_Axis(i + 1, 1));
      char* end = nullptr;
      if (v.Line != 0 && v.Line != control_reader::Given_At(&kp.PO_Axis(i + 1, 1)).Line &&
          std::strtod(v.Word.c_str(), &end) != 0.0 && end != v.Word.c_str())
        not_used_line(names[i], v, "the first direction of the multi-axial model takes its place");
    }
  }
  if (pat.Nor == 2) not_used("N_Int_steps", &kp.N_Int_steps, "only the March-Dollase-Wright model (Nor 3) integrates");
}

// The atom values of a nuclear and magnetic phase of a magnetic space group
// (|Jbt| 10, Isy 2): its operators turn the real moments of the atoms of N_t
// 1 or 3 (slots 6 to 8) with their own magnetic matrices, so no atom's Mag
// (0 no more than another) names a set of matrices or a vector, and the
// imaginary parts and the magnetic phase (slots 9 to 12) enter no structure
// factor.
void magnetic_group_atom_values(const cm::Phase_Type& p, int ph) {
  const char* const spherical[] = {"Im", "Iphi", "Itheta"}, *const components[] = {"Ix", "Iy", "Iz"};
  const char* const* const imaginary = p.Jbt < 0 ? spherical : components;
  for (int i = 1; i <= p.Nat; ++i) {
    const cm::Atom_Type& atom = cm::Atoms(cm::Atom_Offset(ph) + i);
    const std::string of = " of atom " + lsu::trim(atom.Atom);
    not_used_any("Mag" + of, &atom.Mag,
                 "the operators of the magnetic space group turn the moments of the atoms of N_t 1 or 3");
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    for (int s = 0; s < 3; ++s)
      not_used(imaginary[s] + of, &atom.Atom_Par(9 + s), "the moments of a magnetic space group are real");
    not_used("MagPh" + of, &atom.Atom_Par(12), "the operators of the magnetic space group give the phases of the moments");
  }
}

// The values of the second control line of a phase (More) and of its atoms
// that the run does not use: the output options Jvi, the helix description
// of magnetic phases, Sol other than 1, Mom and Ter, the domains of
// integrated intensities, and the species number of an atom that is neither
// a SASH atom nor a cation or anion of a bond-valence calculation.
void phase_values(int ph) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const int jbt = std::abs(p.Jbt);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  if (p.More != 0) {
    bool resolution = false, integrated = false;
    for (int ip = 1; ip <= run_dimensions::NUM_PATT; ++ip) {
      if (cm::Phase_Patterns(ph, ip).Cont == 0) continue;
      resolution = resolution || cm::Patterns(ip).Res != 0;
      integrated = integrated || std::abs(cm::Phase_Patterns(ph, ip).Irf) == 4 || cm::Job_Options.Cry == 4;
    }
    const int jvi = std::abs(p.Jvi);
    if (jvi == 5 && !resolution)
      not_used("Jvi", &p.Jvi, "the size and strain files (Jvi 5) need a resolution file");
    else if ((jvi == 11 || jvi == 12) && jbt != 2)
      not_used("Jvi", &p.Jvi, "the clusters of overlapped reflections are those of a profile-matching phase (Jbt 2)");
    else if (p.Jvi != 1 && p.Jvi != 2 && jvi != 5 && jvi != 11 && jvi != 12)
      not_used("Jvi", &p.Jvi, "the output options are 1, 2, 5, 11 and 12");
    if (!magnetic) {
      not_used("Hel", &p.Hel, "only magnetic phases describe helices");
      not_used("Mom", &p.Mom, "only magnetic phases have moment restraints");
    }
    if (p.Sol != 1) not_used("Sol", &p.Sol, "only Sol 1 gives the phase peak-shift lines");
    not_used("Ter", &p.Ter, "no part of a run takes it");
    if (!integrated) not_used("N_Domains", &p.N_Domains, "only integrated intensities take domain fractions");
  }
  if (jbt == 10 && p.Isy == 2) magnetic_group_atom_values(p, ph);
  if (p.Jbt != 0 && jbt != 2) return;
  const bool bond_valence = (p.Jdi == 3 || p.Jdi == 4) && p.BVS_Key == "BVS";
  for (int i = 1; i <= p.Nat; ++i) {
    const cm::Atom_Type& atom = cm::Atoms(cm::Atom_Offset(ph) + i);
    if (lsu::trim(atom.Typ) == "SASH")
      not_used("Spc of atom " + lsu::trim(atom.Atom), &atom.Spc, "a SASH atom takes the number of its SASH line");
    else if (!bond_valence)
      not_used("Spc of atom " + lsu::trim(atom.Atom), &atom.Spc, "only the cations and anions of a bond-valence calculation take it");
  }
}

// The absorption values of a time-of-flight phase: Iabscor 1 (a flat plate),
// 2 and 4 (cylinders) take ABSCOR1 alone, 3 both, 0 none.
void tof_absorption_values(const cm::Phase_Pattern_Type& kp, const cm::Pattern_Type& pat) {
  if (pat.Iabscor <= 0 || pat.Iabscor > 4) {
    const std::string reason = format_line("(a,i0,a)", "the pattern has no absorption correction (Iabscor ", pat.Iabscor, ")");
    not_used("ABSCOR1", &kp.Prof_Par(41), reason);
    not_used("ABSCOR2", &kp.Prof_Par(42), reason);
  } else if (pat.Iabscor != 3) {
    not_used("ABSCOR2", &kp.Prof_Par(42),
             format_line("(a,i0,a)", "the absorption correction of Iabscor ", pat.Iabscor, " takes ABSCOR1 alone"));
  }
}

const char* const Cell_Names[] = {"a", "b", "c", "alpha", "beta", "gamma"};

}  // namespace

bool Edx_Bank_Gives_Ste1(int ip) {
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  control_reader::Given_Value v;
  return pat.Uni == 2 && pat.Res == 0 && !given(&pat.Glb_Par(2), v);
}

void Not_Used(std::string_view name, const void* item, std::string_view reason) {
  control_reader::Given_Value v;
  if (given(item, v)) not_used_line(name, v, reason);
}

void List_Unused_Integrated_Values(int ph, int ip) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(ph, ip);
  const cm::Phase_Type& p = cm::Phases(ph);
  if (cm::Job_Options.Cry == 4 || cm::Patterns(ip).Uni == 10 || std::abs(kp.Irf) != 4) return;
  if (std::abs(p.Jbt) == 10 && kp.Itypdata == 2) return;  // (flipping ratios are scaled by no factor)
  // the block of the phase's reflections, in the order of the file
  int above = 0;
  for (int j = 1; j < ph; ++j) above += cm::Phase_Patterns(j, ip).Nref_Int;
  const int top = run_dimensions::MaxREFLX - above, bottom = top - kp.Nref_Int + 1;
  const bool lambda2 = kp.Prof_Code(35) != 0.0f || kp.Prof_Par(35) > 1.0e-4f;
  std::array<bool, 25> coded{};
  bool half = false;
  for (int f = top; f >= bottom && f >= 1; --f) {
    const int c = std::abs(wa::ICOD(f, ip)), w = std::abs(wa::IWW(f, ip));
    half = half || w != 0;
    // an excluded reflection (code 0) is still fitted by its lambda/2 companion, scaled by the factor of that code
    const int scale = c != 0 ? c : lambda2 ? w : 0;
    if (scale >= 1 && scale <= 24) coded[static_cast<std::size_t>(scale)] = true;
  }
  if (!half) not_used("x-Lambda/2", &kp.Prof_Par(35), "no reflection of the file has a lambda/2 code");
  // the scale factors Sc2 to Sc24 (slots 36 to 38, Sc22 to Sc24, are also the
  // second to fourth values of the x-Lambda/2 line); domain fractions aside
  static constexpr int slots[25] = {1, 1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  for (int c = 2; c <= 24 && p.N_Domains == 0; ++c)
    if (!coded[static_cast<std::size_t>(c)])
      not_used(format_line("(a,i0)", "Sc", c), &kp.Prof_Par(slots[c]),
               format_line("(a,i0)", "no reflection of the file has the scale code ", c));
  if (p.Nvk == 0)
    not_used("Chir_frac", &kp.Prof_Par(39),
             "only a magnetic phase of propagation vectors mixes its two evaluations by it (the fifth value of the"
             " x-Lambda/2 line)");
}

void List_Unused_Range_Values(int ip) {
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  if (pat.Int || pat.Uni < 0 || pat.Uni > 2 || pat.NPTS < 1) return;
  // (a Bkpos of 0 or below is placed from the range as the file gives it)
  const control_reader::Given_Value bkpos = control_reader::Given_At(&pat.Bkpos);
  const bool origin = bkpos.Line != 0 && std::strtod(bkpos.Word.c_str(), nullptr) <= 0.0;
  const bool tof = pat.Uni == 1, energies = pat.Uni == 2;
  const auto number = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", x);
    return std::string(text);
  };
  const std::string step = pat.ConstStep == 1 ? "the points of the run lie " + number(pat.Step) + " apart"
                                              : std::string("the data file gives the positions of the points");
  const std::string names[] = {tof ? "TOF-min" : energies ? "Emin" : "Thmin", "Step",
                               tof ? "TOF-max" : energies ? "Emax" : "Thmax"};
  const std::string reasons[] = {"the points of the run start at " + number(pat.Thmin), step,
                                 "the points of the run end at " + number(pat.Thmax)};
  const float* const items[] = {&pat.Thmin, &pat.Step, &pat.Thmax};
  const auto differs = [](double x, float used) { return std::abs(x - used) > 1.0e-4 * std::max(1.0, std::abs(x)); };
  for (int i = 0; i < 3 && !origin; ++i) {
    control_reader::Given_Value v;
    if (given(items[i], v) && differs(std::strtod(v.Word.c_str(), nullptr), *items[i]))
      not_used_line(names[i], v, reasons[i]);
  }
  // the range of the resolution file (THRG, TOFRG), which the reading took where larger
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(ip);
  if (pat.Res == 0 || irf.Kind == 0 || !irf.Irf_Range_Given) return;
  const char* const keyword = tof ? "TOFRG" : "THRG";
  const float given_range[] = {irf.Thmin, irf.Step, irf.Thmax};
  for (int i = 0; i < 3; ++i)
    if (given_range[i] != 0.0f && differs(given_range[i], *items[i]))
      out(format_line("(a,a,a,a,a,a,a)", " => ", names[i], " ", number(given_range[i]),
                      " (", keyword, " of the resolution file) is not used: ") + reasons[i]);
}

void List_Unused_Pattern_Values(int ip) {
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  if (pat.Int) return;
  if (pat.Uni == 0) constant_wavelength_values(ip, pat);
  if (pat.Uni == 2) energy_dispersive_values(pat);
  if (pat.Uni == 1 || pat.Uni == 2) bank_values(ip, pat);
  const int job = std::abs(pat.Job);
  if (job >= 2 && job != 4 && pat.Nba == 2 && pat.Nba_Sign < 0)
    not_used("Window", &pat.Window_Fourier, "a calculated pattern has no residual to filter");
  if (job >= 2 && job != 4 && pat.Cor == 2 && pat.Cor_Kind == 2)
    not_used("Cor", &pat.Cor, "the correction function of kind 2 corrects observed intensities, which a calculated pattern has not");
  if ((pat.Uni == 0 || pat.Uni == 2) && pat.Anm != 0 && !anomalous_counterpart(pat.Anm))
    not_used("Anm", &pat.Anm,
             pat.Anm == -1 ? "no pattern of the run is compared with this reference"
                           : "no active pattern of the run is the non-resonant reference (Anm -1)");
}

void List_Unused_Profile_Values(int ph, int ip, bool first_pass) {
  if (first_pass) phase_values(ph);
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  if (pat.Uni == 1) tof_absorption_values(cm::Phase_Patterns(ph, ip), pat);
  if (pat.Uni != 0 && pat.Uni != 2) return;
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(ph, ip);
  const int sizes = size_coefficients(p);
  // the shape values, for the profile functions whose shapes the run knows
  if (pat.Uni == 2 ? kp.Npr == 5 || kp.Npr == 7 : kp.Npr <= 8 || kp.Npr == 11 || kp.Npr == 12)
    shape_values(kp, pat.Uni, sizes == 0, size_reason(p));
  if (pat.Uni == 0) {
    shape_line_values(kp, pat);
    special_reflection_values(ph, ip);
    shift_values(p, kp);
    multi_axial_values(kp, pat);
  }
  // the further size coefficients: a profile other than 7 has no Lorentzian size broadening
  const bool known = pat.Uni == 2 ? kp.Npr == 5 || kp.Npr == 7 : kp.Npr <= 8 || kp.Npr == 11 || kp.Npr == 12;
  for (int slot = 52; slot <= 59 && known; ++slot)
    if (kp.Npr != 7 || slot - 50 > sizes)
      not_used(format_line("(a,i0)", "Size", slot - 50), &kp.Prof_Par(slot),
               kp.Npr != 7 ? format_line("(a,i0,a)", "profile function ", kp.Npr, " has no Lorentzian size broadening")
                           : size_reason(p));
  // the strain coefficients beyond those of the phase's strain
  const int strains = strain_coefficients(p);
  const std::string strain = p.Str == 0 ? format_line("(a,i0,a)", "the strain model ", p.Strain_Model, " of the phase does not take it")
                                        : format_line("(a,i0,a,i0,a,i0,a)", "the strain of the phase (Str ", p.Str,
                                                      ", Strain-Model ", p.Strain_Model, ") takes ", strains, " coefficients");
  for (int slot = 18 + strains; slot <= 32; ++slot)
    not_used(slot <= 20 ? format_line("(a,i0)", "Str", slot - 17) : format_line("(a,i0)", "Strain", slot - 17),
             &kp.Prof_Par(slot), strain);
  if (pat.Uni == 0 && p.Strain_Model != 0 && kp.Npr != 7 && kp.Npr != 11 && kp.Npr != 12)
    not_used("LorStr", &kp.Prof_Par(33), format_line("(a,i0,a)", "profile function ", kp.Npr, " has no Lorentzian strain"));
  if (pat.Uni == 2) {
    const char* const names[] = {"Asy1", "Asy2", "Asy3", "Asy4"};
    const int slots[] = {14, 35, 36, 37};
    for (int i = 0; i < 4; ++i) not_used(names[i], &kp.Prof_Par(slots[i]), "energy-dispersive peaks are symmetric");
    if (kp.Npr == 7) {
      not_used("S_L", &kp.Prof_Par(41), "energy-dispersive peaks have no axial divergence");
      not_used("D_L", &kp.Prof_Par(42), "energy-dispersive peaks have no axial divergence");
    }
  }
  // (a phase of |Jbt| 3 may take its cell from its hkl file)
  control_reader::Given_Value v;
  for (int i = 1; i <= 6 && std::abs(p.Jbt) != 3; ++i)
    if (given(&kp.Prof_Par(5 + i), v) && std::abs(std::strtod(v.Word.c_str(), nullptr) - kp.Cell_Par(i)) >
                                             1.0e-4 * std::max(1.0, std::abs(double(kp.Cell_Par(i)))))
      not_used_line(Cell_Names[i - 1], v,
                    "the Laue class " + lsu::trim(lsu::adjustl(laue_class_name(p.Laue))) + " of the phase makes it " +
                        lsu::trim(runtime_format::free_form(kp.Cell_Par(i))));
  if (kp.Jtyp_In_File.value && *kp.Jtyp_In_File.value != pat.Job)
    not_used("Jtyp", &kp.Jtyp, format_line("(a,i0,a)", "the pattern's Job ", pat.Job, " gives the kind of data"));
  for (const auto& [name, value] : {std::pair{"Rmua", &kp.RMua}, std::pair{"Rmub", &kp.RMub}, std::pair{"Rmuc", &kp.RMuc}})
    not_used(name, value, "only patterns of integrated intensities take it");
  if (!first_pass) return;
  if (std::abs(p.Jbt) != 4 && std::abs(p.Jbt) != 6)
    not_used("Furth", &p.Furth, "only rigid-body (Jbt 4) and symmetry-mode (Jbt 6) phases have further parameters");
  if (p.Jbt == 0 || std::abs(p.Jbt) == 2 || std::abs(p.Jbt) == 6)
    for (int i = 1; i <= p.Nat; ++i) {
      const cm::Atom_Type& atom = cm::Atoms(cm::Atom_Offset(ph) + i);
      const int nt = atom.N_t;
      if (nt != 0 && nt != 2 && std::abs(nt) != 4 && std::abs(nt) != 5)
        not_used("N_t of atom " + lsu::trim(atom.Atom), &atom.N_t, "the atom of a nuclear phase is isotropic");
    }
}

}  // namespace detail
}  // namespace run_setup
