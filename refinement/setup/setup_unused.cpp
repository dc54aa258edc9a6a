// The values of a constant-wavelength or energy-dispersive control file that
// take no part in the run, by the kind of the pattern, its geometry and the
// profile function and models of the phase: one listing line for each value
// that the file gives other than 0, naming it, the field as the file writes
// it with its line and field, and why, so that a value the user set does not
// pass in silence.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control_reader.h"
#include "run_dimensions.h"
#include "setup_internal.h"

namespace run_setup {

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

void constant_wavelength_values(const cm::Pattern_Type& pat) {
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
  if (!xray_job(pat))
    not_used("Cthm", &pat.Cthm, "neutrons and electrons are not polarised");
  else if (pat.Ilo == 3)
    not_used("Cthm", &pat.Cthm, "a synchrotron beam (Ilo 3) has the polarisation Rpolarz");
  else if (pat.Ilo == -1)
    not_used("Cthm", &pat.Cthm, "the profile is corrected for Lorentz-polarisation (Ilo -1)");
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

// The profile functions that take X and Y, by the kind of pattern.
bool takes_x(int npr, int uni) { return uni == 2 ? npr == 5 || npr == 7 : (npr >= 4 && npr <= 7) || npr == 11 || npr == 12; }
bool takes_y(int npr, int uni) { return uni == 2 ? npr == 7 : npr == 4 || npr == 6 || npr == 7; }

// The strain coefficients of the scale line that the phenomenological model
// (Str 0) takes.
int scale_line_strains(int model) {
  switch (model) {
    case 0: return 0;
    case 1:
    case 2:
    case 3:
    case 7: return 1;
    case 4: return 2;
    default: return model >= 5 && model <= 11 ? 3 : 0;
  }
}

// Shape1, X, Y and LorSiz of a phase in a pattern of the variable uni, by its
// profile function; `no_size` when the phase has no size model.
void shape_values(const cm::Phase_Pattern_Type& kp, int uni, bool no_size) {
  const std::string profile = format_line("(a,i0)", "profile function ", kp.Npr);
  if (kp.Npr == 7 || kp.Npr < 4)
    not_used("Shape1", &kp.Prof_Par(17),
             kp.Npr == 7 ? profile + " takes its mixing from the Gaussian and Lorentzian widths" : profile + " has no mixing");
  if (!takes_x(kp.Npr, uni)) not_used("X", &kp.Prof_Par(15), profile + " does not take it");
  if (!takes_y(kp.Npr, uni)) not_used("Y", &kp.Prof_Par(16), profile + " does not take it");
  if (kp.Npr != 7)
    not_used("LorSiz", &kp.Prof_Par(51), profile + " has no Lorentzian size broadening");
  else if (no_size)
    not_used("LorSiz", &kp.Prof_Par(51), "the phase has no size model (Size-Model 0)");
}

const char* const Cell_Names[] = {"a", "b", "c", "alpha", "beta", "gamma"};

}  // namespace

void Not_Used(std::string_view name, const void* item, std::string_view reason) {
  control_reader::Given_Value v;
  if (given(item, v)) not_used_line(name, v, reason);
}

void List_Unused_Pattern_Values(int ip) {
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  if (pat.Int) return;
  if (pat.Uni == 0) constant_wavelength_values(pat);
  if (pat.Uni == 2) energy_dispersive_values(pat);
  if ((pat.Uni == 0 || pat.Uni == 2) && pat.Anm != 0 && !anomalous_counterpart(pat.Anm))
    not_used("Anm", &pat.Anm,
             pat.Anm == -1 ? "no pattern of the run is compared with this reference"
                           : "no active pattern of the run is the non-resonant reference (Anm -1)");
}

void List_Unused_Profile_Values(int ph, int ip, bool first_pass) {
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  if (pat.Uni != 0 && pat.Uni != 2) return;
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(ph, ip);
  // the shape values, for the profile functions whose shape the run knows
  if (pat.Uni == 2 ? kp.Npr == 5 || kp.Npr == 7 : kp.Npr <= 7 || kp.Npr == 11 || kp.Npr == 12)
    shape_values(kp, pat.Uni, p.Size_Model == 0 && p.Str < 2);
  if (p.Str == 0)
    for (int i = scale_line_strains(p.Strain_Model) + 1; i <= 3; ++i)
      not_used(format_line("(a,i0)", "Str", i), &kp.Prof_Par(17 + i),
               format_line("(a,i0,a)", "the strain model ", p.Strain_Model, " of the phase does not take it"));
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
