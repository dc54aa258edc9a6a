#include "run_job.h"

#include "analysis_report.h"
#include "control_model.h"
#include "conical_structure_factors.h"
#include "control_reader.h"
#include "crystal_structure_factors.h"
#include "extinction.h"
#include "final_output.h"
#include "flipping_ratios.h"
#include "intensity_corrections.h"
#include "latx_string_utilities.h"
#include "laue_intensities.h"
#include "latx_powderprofiles_finger.h"
#include "lsq_cycles.h"
#include "lsq_state.h"
#include "magnetic_basis_structure_factors.h"
#include "magnetic_fourier_structure_factors.h"
#include "magnetic_helix_structure_factors.h"
#include "montecarlo_search.h"
#include "peak_shapes.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "rigid_body_groups.h"
#include "rigid_body_structure_factors.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "run_setup.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"
#include "search_common.h"
#include "simulated_annealing.h"
#include "structure_exports.h"
#include "sxtal_intensities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace run_driver {

namespace {

namespace lsu = latx_string_utilities;

using run_messages::Put_Message;

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int Control_Unit = 1;  // the control file, read by the set-up and rewritten by the final calculations
constexpr const char* Program_Name = "Quarvel.2k";
constexpr const char* Build_Version = "(Version 5.80 - Zur2016-Vestrand)";

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

void both(const std::string& line) {
  runtime_units::write_line(Listing_Unit, line);
  runtime_units::write_line(Summary_Unit, line);
}

void stop_on_run_error() {
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
}

// The run files that could not be written (a full disk) kept their old
// contents, and those that could not be made were said as the job went: the
// run names the first, then every file it could not write, and ends in
// failure for both; its other files are written.
void stop_on_write_failures() {
  const std::vector<runtime_units::write_failure> failures = runtime_units::take_write_failures();
  const std::vector<std::string> not_made = run_messages::Take_Outputs_Not_Written();
  if (failures.empty() && not_made.empty()) return;
  std::string names;
  for (const runtime_units::write_failure& f : failures) {
    Put_Message(" => Error writing file: " + f.name + " (" + f.reason + ")");
    names += (names.empty() ? "" : ", ") + f.name;
  }
  for (const std::string& name : not_made) names += (names.empty() ? "" : ", ") + name;
  std::string kept;
  if (!failures.empty())
    kept = failures.size() == 1 ? " (" + failures.front().name + " keeps what it held before)"
                                : " (those whose writing failed keep what they held before)";
  run_messages::Stop_Warning(" => The run could not write " + names + kept + "; its other files are written", 1);
}

void stop_with_reader_lines(const char* heading) {
  std::vector<std::string> reasons = {heading};
  const auto& messages = latx_string_utilities::findfmt_messages;
  for (int i = 0; i < messages.nlines; ++i) reasons.push_back(messages.lines[i]);
  run_messages::Stop_With_Reasons(reasons, " Program interrupted");
}

void write_banner(int unit) {
  const std::string stars = "        " + std::string(58, '*');
  runtime_units::write_line(unit, "");
  runtime_units::write_line(unit, "");
  runtime_units::write_line(unit, stars);
  runtime_units::write_line(unit, Program_Line());
  runtime_units::write_line(unit, stars);
  runtime_units::write_line(unit, "                       M U L T I -- P A T T E R N                 ");
  runtime_units::write_line(unit, "            Rietveld, Profile Matching & Integrated Intensity     ");
  runtime_units::write_line(unit, "                 Refinement of X-ray and/or Neutron Data");
  runtime_units::write_line(unit, "");
  runtime_units::write_line(unit, "");
}

// The intensity factor that each reflection takes at the cycle's cell, the
// intensity corrections of every kind of powder pattern, the order of the
// reflections of a pattern of several phases, the phase mass with which the
// final output refreshes ATZ from the refined occupancies, and the file of
// the magnetic structure factors of a phase.
void install_pattern_routines() {
  profile_arrays::Profile_Services_Type& s = profile_arrays::Services;
  s.Intensity_Factor = reflection_lists::Intensity_Factor;
  s.Preferred_Orientation = intensity_corrections::Preferred_Orientation;
  s.Preferred_Orientation_Tof = intensity_corrections::Preferred_Orientation_Tof;
  s.Preferred_Orientation_Edx = intensity_corrections::Preferred_Orientation_Edx;
  s.Sort_Reflections = reflection_lists::Sort_Reflections;
  final_output::Service.Calc_Phase_Mass = [](int k, float& mass, float& atz, int listing) {
    run_setup::Calc_Phase_Mass(k, mass, atz, listing != 0);
  };
  final_output::Service.Write_Mstf_File = magnetic_fourier_structure_factors::Write_Mstf_File;
}

// The numerical profile (profile code 8) that the set-up read from CODE.shp or
// global.shp, handed to the peak shapes: the abscissae of delta/H, each
// table's peak position and its values (the file's second column of values is
// not read by the shapes). Without a profile file the shapes' table stays empty.
void hand_over_numerical_profile() {
  static_assert(run_setup::Max_Shp_Points == profile_arrays::Max_Num_Points &&
                run_setup::Max_Shp_Profiles == profile_arrays::Max_Num_Tables);
  const run_setup::Numerical_Profile_Type& file = run_setup::Numerical_Profile;
  profile_arrays::Numerical_Profile_Type& shape = profile_arrays::Numerical_Profile;
  shape = {};
  if (file.NP < 1 || file.NS < 1) return;
  shape.n = file.NP;
  shape.nt = file.NS;
  shape.value = latx::barray2<float>(profile_arrays::Max_Num_Points, profile_arrays::Max_Num_Tables);
  for (int j = 1; j <= file.NP; ++j) {
    shape.abscissa[static_cast<std::size_t>(j - 1)] = file.x(j);
    for (int i = 1; i <= file.NS; ++i) shape.value(j, i) = file.y(j, i);
  }
  for (int i = 1; i <= file.NS; ++i) shape.tag[static_cast<std::size_t>(i - 1)] = file.Shp_Pos(i);
}

// The fixed incident spectra that the set-up read (Inc_Spect 2), wavelengths
// and fluxes, to the Laue passes.
void hand_over_fixed_spectra() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    std::vector<float>& lambda = laue_intensities::Fixed_Spectrum_Lambda(p);
    std::vector<float>& flux = laue_intensities::Fixed_Spectrum_Flux(p);
    lambda.clear();
    flux.clear();
    const int n = run_setup::Spectrum_Points(p);
    if (control_model::Pattern_Inputs(p).Inc_Spect != 2 || n < 1 || !run_setup::SpectrumLambda.allocated()) continue;
    for (int i = 1; i <= std::min(n, run_setup::SpectrumLambda.ubound(1)); ++i) {
      lambda.push_back(run_setup::SpectrumLambda(i, p));
      flux.push_back(work_arrays::BK(i, p));
    }
  }
}

// The integrated-intensity routines in the cycles and the final output.
void install_intensity_routines() {
  namespace si = sxtal_intensities;
  lsq_cycles::Intensity_Calculation.Intensities = [](int p, int npar, bool laue, bool domains) {
    control_model::Job_Options.Cycle_Number = lsq_state::Icyc;
    si::Intensity_Pass(p, npar, laue, domains);
  };
  lsq_cycles::Intensity_Calculation.Simulate = [](int p, bool flipping) {
    control_model::Job_Options.Cycle_Number = lsq_state::Icyc;
    si::Simulation_Pass(p, flipping);
  };
  lsq_cycles::Intensity_Calculation.R_Factors = si::Agreement_Factors;
  final_output::Service.Sxtal_R_Factors = [](int p, int k, int mode, int redraw) {
    si::Agreement_Factors(p, k, mode, redraw, false);
  };
  final_output::Service.Laue_R_Factors = [](int p, int k, int mode, int redraw) {
    si::Agreement_Factors(p, k, mode, redraw, true);
  };
}

std::string stamp_line(const char* text, const std::string& date, const std::string& time) {
  std::string line = std::string(text) + run_control::Date_Text(date) + "  Time => " + run_control::Time_Text(time);
  line.resize(80, ' ');
  return line;
}

}  // namespace

std::string Version_Text() { return Build_Version; }

std::string Program_Line() {
  std::string middle = std::string(Program_Name) + " " + Build_Version;
  std::string line = "        ** PROGRAM " + middle;
  const std::size_t width = 66;
  if (line.size() + 3 < width) line.resize(width - 3, ' ');
  return line + " **";
}

namespace {

// Rigid-body phases and orbital flipping ratios in the routine tables of the
// profile calculation, the searches and the integrated intensities.
void Install_Rigid_Body_Routines() {
  rigid_body_structure_factors::Install_Rigid_Body_Services();
  flipping_ratios::Install_Flipping_Ratio_Services();
  sxtal_intensities::Routines_Type& table = sxtal_intensities::Routines;
  table.Rigid_Body_Structure_Factor = rigid_body_structure_factors::Rigid_Body_Structure_Factor;
  table.Rigid_Body_Structure_Factor_Value = [](int p, int r, int k, int nsym, int nat, int iat0, int cen,
                                               const latx_math_3d::vec3<float>& h, float ss, float& f2) {
    rigid_body_structure_factors::Rigid_Body_Structure_Factor_Value(p, 0, r, k, nsym, nat, iat0, cen, h, ss, f2);
  };
  table.Orbital_Ff_Structure_Factor = flipping_ratios::Orbital_Ff_Structure_Factor;
  // The Fourier coefficients of the spin-density file.
  final_output::Service.Spin_Density_Coefficient = [](int p, int k, int nsym, int nat, int offset, int cen,
                                                      const float h[3], float s2, float& a, float& b) {
    std::array<float, 2> amp_phase{}, f{};
    flipping_ratios::Spin_Density_Grid(p, k, nsym, nat, offset, cen, {h[0], h[1], h[2]}, s2, amp_phase, &f);
    a = f[0];
    b = f[1];
  };
  rigid_body_groups::Reset_Rigid_Body_Groups();
}

// Stops the run before the cycles when a phase in use is of a kind whose
// structure factor this build does not have: a magnetic description whose
// routine is not installed, or the phase type Jbt -4, which the reader takes
// for rigid bodies while the rigid-body structure factor serves Jbt 4 only.
void refuse_unavailable_phases() {
  for (int k = 1; k <= control_model::Job_Options.Nph; ++k) {
    bool in_use = false;
    for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) in_use = in_use || control_model::Phase_Patterns(k, p).Cont != 0;
    if (!in_use) continue;
    const std::string phase = runtime_format::format_line("(A,I3,A)", " => Phase", k, ": ");
    std::string text, box;
    if (control_model::Phases(k).Jbt == -4) {
      text = phase + "phase type Jbt = -4 has no structure factor in this version: rigid bodies are refined with Jbt = 4";
      box = " Phase type Jbt = -4 not available in this version ";
    } else if (const std::string description = Unavailable_Magnetic_Description(k); !description.empty()) {
      text = phase + description + ": the magnetic structure factor of this description is not available in this version";
      box = " Magnetic structure factor not available in this version ";
    } else {
      continue;
    }
    runtime_units::write_line(Listing_Unit, text);
    Put_Message(text);
    run_messages::Stop_Warning(box, 1);
  }
}

// A peak's shape value at a point of the final output: the pseudo-Voigt's
// value alone, as Peak_Shape_Value forms it, without its derivative; the
// other codes move the peak's point and ask the dispatcher.
inline float final_pv_at(const final_output::Peak_Shape_State& s, float q) { return peak_shapes::Pv_Value(s.eta, q) / s.fwhm; }
// The pseudo-Voigt's values at the n points of a row: the Gaussian terms by
// the library's exp one by one into out, then the rest of Pv_Value_Of and the
// division by the width four points at a time, by the same operations in the
// same order as final_pv_at, so that each value is the point's own.
void final_pv_row(const final_output::Peak_Shape_State& s, const float* q, float* out, int n) {
  using float4 = float __attribute__((vector_size(16)));
  for (int k = 0; k < n; ++k) out[k] = peak_shapes::Exp_Tail(-peak_shapes::Four_Ln2 * q[k]);
  const float gauss = (1.0f - s.eta) * peak_shapes::Pv_Gauss_Norm, lorentz = s.eta * peak_shapes::Pv_Lorentz_Norm;
  const float4 g = {gauss, gauss, gauss, gauss}, l = {lorentz, lorentz, lorentz, lorentz};
  const float4 one = {1.0f, 1.0f, 1.0f, 1.0f}, four = {4.0f, 4.0f, 4.0f, 4.0f};
  const float4 h = {s.fwhm, s.fwhm, s.fwhm, s.fwhm};
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    float4 e, x;
    std::memcpy(&e, out + k, sizeof e);
    std::memcpy(&x, q + k, sizeof x);
    const float4 v = (g * e + l / (one + four * x)) / h;
    std::memcpy(out + k, &v, sizeof v);
  }
  for (; k < n; ++k) out[k] = peak_shapes::Pv_Value_Of(s.eta, q[k], out[k]) / s.fwhm;
}
// The symmetric pseudo-Voigt of codes 7 and 12 where no asymmetry applies:
// the profile's own value (prof_val without asymmetry) at each point, from
// the same point and peak positions, without its derivatives.
void final_symmetric_row(const final_output::Peak_Shape_State& s, const float* delta, float* out, int n) {
  const float inv = 1.0f / s.fwhm;
  for (int k = 0; k < n; ++k) {
    float dt = 0, dg = 0, de = 0;
    latx_powderprofiles_finger::psvoigtian_of(s.position + delta[k], s.position, s.eta, s.fwhm, inv, dt, dg, de,
                                              out[k]);
  }
}
inline float final_shape_at(const final_output::Peak_Shape_State& s, int code, float q, float delta) {
  if (code == 5) return final_pv_at(s, q);
  profile_arrays::Current_Peak_Type& cp = profile_arrays::Current_Peak;
  cp.delta = delta;
  cp.x_point = s.position + delta;
  return peak_shapes::Peak_Shape_Value(s.pattern, code, q, s.position);
}

// The final output's reflection step and the files of contributions evaluate
// the peak shapes of the profile calculation at one point of a reflection.
void Install_Final_Output_Shapes() {
  final_output::Service.Set_Peak_Shape = [](const final_output::Peak_Shape_State& s) {
    profile_arrays::Current_Peak_Type& cp = profile_arrays::Current_Peak;
    cp.phase = s.phase;
    cp.fwhm = s.fwhm;
    cp.fwhm_right = s.fwhm_right > 0.0f ? s.fwhm_right : s.fwhm;
    cp.delta = s.delta;
    cp.x_peak = s.position;
    cp.x_point = s.position + s.delta;
    cp.below_asylim = s.asymmetry;
    cp.dl_zero = false;
    cp.sl = s.s_l;
    cp.dl = s.d_l;
    cp.tof_alpha = s.alpha;
    cp.tof_beta = s.beta;
    cp.tof_fwhm = s.fwhm;
    cp.tof_eta = s.eta;
    cp.tof_kappa = s.kappa;
    profile_arrays::ETA(s.phase, s.pattern) = s.eta;
    profile_arrays::ETAR(s.phase, s.pattern) = s.eta_right;
  };
  final_output::Service.Peak_Shape_Value = peak_shapes::Peak_Shape_Value;
  final_output::Service.Peak_Shape_At = final_shape_at;
  final_output::Service.Peak_Shape_Row = [](const final_output::Peak_Shape_State& s, int code, const float* q,
                                            const float* delta, float* out, int n) {
    if (code == 5)
      final_pv_row(s, q, out, n);
    else if ((code == 7 || code == 12) && !s.asymmetry)
      final_symmetric_row(s, delta, out, n);
    else
      for (int k = 0; k < n; ++k) out[k] = final_shape_at(s, code, q[k], delta[k]);
  };
  final_output::Service.Peak_Shape_Row_Alone = [](const final_output::Peak_Shape_State& s, int code) {
    return code == 5 || ((code == 7 || code == 12) && !s.asymmetry);
  };
  final_output::Service.Pearson_VII_Norm = peak_shapes::Pearson_VII_Norm;
  // The analysis of a finished refinement, from the phases' final agreement.
  final_output::Service.Refinement_Analysis = [](int p, int nph, int npar) {
    const std::size_t n = static_cast<std::size_t>(std::max(nph, 0));
    std::vector<float> chi2(n), rb(n), rf(n), si(n);
    for (int k = 1; k <= nph; ++k) {
      const std::size_t j = static_cast<std::size_t>(k - 1);
      chi2[j] = final_output::Chi2_Int(k, p);
      rb[j] = final_output::R_Bragg_Final(k, p);
      rf[j] = final_output::RF_Final(k, p);
      si[j] = final_output::Sum_Iobs(k, p);
    }
    lsq_report::Refinement_Analysis(p, nph, npar, chi2, rb, rf, si);
  };
}

// The basis-function description (Isy = -2) in the same tables; it takes no domain translation.
void Install_Magnetic_Basis_Routines() {
  namespace mbs = magnetic_basis_structure_factors;
  using latx_math_3d::mat3;
  using latx_math_3d::vec3;
  const auto plain = [](int p, int r, int k, int nsym, int nat, int iat0, int cen, const vec3<float>& h, float ss,
                        float& f2) { mbs::Magnetic_Sf_Basis(p, r, k, nsym, nat, iat0, cen, h, ss, f2); };
  profile_arrays::Services.Magnetic_Sf_Basis = plain;
  search_common::Search_Services_Type& search = search_common::Services;
  search.Magnetic_Sf_Basis = plain;
  search.Magnetic_Sf_Basis_Value = [](int p, int last, int r, int k, int nsym, int nat, int iat0, int cen,
                                      const vec3<float>& h, float ss, float& f2, bool opposite, const mat3<int>* rot,
                                      const vec3<float>*, char mode) {
    mbs::Magnetic_Sf_Basis_Value(p, last, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, mode);
  };
  sxtal_intensities::Routines.Magnetic_Sf_Basis = [](int p, int r, int k, int nsym, int nat, int iat0, int cen,
                                                     const vec3<float>& h, float ss, float& f2, bool opposite,
                                                     const mat3<int>* rot, const vec3<float>*, char mode, int v) {
    mbs::Magnetic_Sf_Basis(p, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, mode, v);
  };
}

// The multi-helix description (Hel = 2) in the same tables; it takes no domain translation.
void Install_Multi_Helix_Routines() {
  namespace mhs = magnetic_helix_structure_factors;
  using latx_math_3d::mat3;
  using latx_math_3d::vec3;
  const auto plain = [](int p, int r, int k, int nsym, int nat, int iat0, int cen, const vec3<float>& h, float ss,
                        float& f2) { mhs::Magnetic_Sf_Multi_Helix(p, r, k, nsym, nat, iat0, cen, h, ss, f2); };
  profile_arrays::Services.Magnetic_Sf_Multi_Helix = plain;
  search_common::Search_Services_Type& search = search_common::Services;
  search.Magnetic_Sf_Multi_Helix_Value = plain;
  search.Magnetic_Sf_Multi_Helix = [](int p, int last, int r, int k, int nsym, int nat, int iat0, int cen,
                                      const vec3<float>& h, float ss, float& f2, bool opposite, const mat3<int>* rot,
                                      const vec3<float>*, char mode) {
    mhs::Magnetic_Sf_Multi_Helix_Table_Value(p, last, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, mode);
  };
  sxtal_intensities::Routines.Magnetic_Sf_Multi_Helix = [](int p, int r, int k, int nsym, int nat, int iat0, int cen,
                                                           const vec3<float>& h, float ss, float& f2, bool opposite,
                                                           const mat3<int>* rot, const vec3<float>*, char mode,
                                                           int v) {
    mhs::Magnetic_Sf_Multi_Helix(p, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, mode, v);
  };
}

// The conical description (|Jbt| = 5) in the same tables.
void Install_Conical_Routines() {
  namespace csf = conical_structure_factors;
  using latx_math_3d::vec3;
  const auto plain = [](int p, int r, int k, int nsym, int nat, int iat0, int cen, const vec3<int>& hkl,
                        const vec3<float>& h, float ss, float& f2) {
    csf::Conical_Structure_Factor(p, r, k, nsym, nat, iat0, cen, hkl, h, ss, f2);
  };
  profile_arrays::Services.Conical_Structure_Factor = plain;
  search_common::Services.Conical_Structure_Factor = plain;
  sxtal_intensities::Routines.Conical_Structure_Factor = [](int p, int r, int k, int nsym, int nat, int iat0,
                                                            int cen, const vec3<int>& hkl, const vec3<float>& h,
                                                            float ss, float& f2, int v) {
    csf::Conical_Structure_Factor(p, r, k, nsym, nat, iat0, cen, hkl, h, ss, f2, v);
  };
}

}  // namespace

void Install_Magnetic_Fourier_Routines() {
  namespace mff = magnetic_fourier_structure_factors;
  using latx_math_3d::mat3;
  using latx_math_3d::vec3;
  const auto plain = [](int p, int r, int k, int nsym, int nat, int iat0, int cen, const vec3<float>& h, float ss,
                        float& f2) { mff::Magnetic_Structure_Factor(p, r, k, nsym, nat, iat0, cen, h, ss, f2); };
  profile_arrays::Services.Magnetic_Structure_Factor = plain;
  search_common::Search_Services_Type& search = search_common::Services;
  search.Magnetic_Structure_Factor = plain;
  search.Magnetic_Structure_Factor_Opposite = [](int p, int r, int k, int nsym, int nat, int iat0, int cen,
                                                 const vec3<float>& h, float ss, float& f2) {
    mff::Magnetic_Structure_Factor(p, r, k, nsym, nat, iat0, cen, h, ss, f2, true);
  };
  search.Magnetic_Sf_Fourier_Value = [](int p, int last, int r, int k, int nsym, int nat, int iat0, int cen,
                                        const vec3<float>& h, float ss, float& f2, bool opposite,
                                        const mat3<int>* rot, const vec3<float>* tr, char mode) {
    mff::Magnetic_Sf_Fourier_Value(p, last, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, tr, mode);
  };
  sxtal_intensities::Routines.Magnetic_Structure_Factor = [](int p, int r, int k, int nsym, int nat, int iat0, int cen,
                                                             const vec3<float>& h, float ss, float& f2, bool opposite,
                                                             const mat3<int>* rot, const vec3<float>* tr, char mode,
                                                             int v) {
    mff::Magnetic_Structure_Factor(p, r, k, nsym, nat, iat0, cen, h, ss, f2, opposite, rot, tr, mode, v);
  };
  Install_Magnetic_Basis_Routines();
  Install_Conical_Routines();
  Install_Multi_Helix_Routines();
}

std::string Unavailable_Magnetic_Description(int k) {
  const control_model::Phase_Type& ph = control_model::Phases(k);
  const profile_arrays::Profile_Services_Type& s = profile_arrays::Services;
  const int jbt = std::abs(ph.Jbt);
  if (jbt == 5) return s.Conical_Structure_Factor ? "" : "conical magnetic structure";
  const bool satellites = jbt == 1 || (jbt == 10 && ph.Nvk > 0);
  const bool magnetic = jbt == 1 || (jbt == 10 && ph.Isy != 2 && (ph.Nvk > 0 || ph.MagMat >= 1 || ph.Mag_Symbol_Flag == 1));
  if (jbt == 15 && ph.MagMat >= 1)
    return s.Magnetic_Structure_Factor ? "" : "moments given by their Fourier components";
  if (!magnetic) return "";
  if (ph.Hel == 2 && satellites) return s.Magnetic_Sf_Multi_Helix ? "" : "multi-helix description of the moments (Hel = 2)";
  if (ph.Isy == -2) return s.Magnetic_Sf_Basis ? "" : "moments given by basis functions (Isy = -2)";
  return s.Magnetic_Structure_Factor ? "" : "moments given by their Fourier components";
}

namespace {

void install_run_services() {
  structure_exports::Register_Structure_Exports();
  Install_Rigid_Body_Routines();
  Install_Magnetic_Fourier_Routines();
  Install_Final_Output_Shapes();
  install_pattern_routines();
  install_intensity_routines();
}

}  // namespace

void Set_Up_Job(std::optional<int> plot_request) {
  install_run_services();
  // the structure-factor sums kept between cycles belong to one job
  crystal_structure_factors::Forget_Kept_Sums();
  run_messages::Write_Cpu_Time(1);
  run_files::Open_File_By_Code(1, 1, 1);
  stop_on_run_error();
  run_files::Open_File_By_Code(2, 1, 1);
  stop_on_run_error();
  write_banner(Listing_Unit);
  write_banner(Summary_Unit);

  std::string date, time;
  run_control::Write_Date_Line(date, time);
  for (const int unit : {Listing_Unit, Summary_Unit}) {
    runtime_units::write_line(unit, run_control::Run_Date_Line);
    runtime_units::write_line(unit, "");
  }
  Put_Message(" ");
  Put_Message(stamp_line(" => START Date:", date, time));
  both(" => PCR file code: " + trim(run_files::codfil));

  Put_Message(" => Reading control file *.PCR ...");
  control_reader::Read_Control_File(plot_request);
  stop_on_run_error();
  if (latx_string_utilities::findfmt_error != 0) stop_with_reader_lines(" Error reading the PCR file:");
  if (run_dimensions::NUM_PATT > 1) run_files::Open_File_By_Code(1000, 1, 1);

  run_setup::Preliminary_Calculations();
  stop_on_run_error();
  hand_over_numerical_profile();
  hand_over_fixed_spectra();
  if (latx_string_utilities::findfmt_error > 0) stop_with_reader_lines(" Error during treating the content of the PCR file:");

  refuse_unavailable_phases();
  sxtal_intensities::Prepare_Integrated_Run();
}

bool Run_Job(int /*control_choice*/, std::optional<int> plot_request) {
  run_control::Job_Converged = true;
  run_control::Job_Chi2 = 0.0f;  // a job whose cycles abort leaves none
  lsq_state::Last_Cycle = 0;
  Set_Up_Job(plot_request);
  int abort_flag = 0;
  const int cry = std::abs(control_model::Job_Options.Cry);
  if (cry == 3) {
    simulated_annealing::Simulated_Annealing(1, control_model::Job_Options.Nre);
  } else if (cry == 2) {
    montecarlo_search::Montecarlo_Search(1);
  } else {
    // The profile and structure-factor routines form derivatives for the refined parameters only.
    control_model::Job_Options.NFREE = control_model::Job_Options.N_Refined;
    lsq_cycles::Refinement_Cycles(abort_flag, control_model::Job_Options.N_Refined);
    run_control::Job_Converged = abort_flag != 0 || !lsq_cycles::Cycle_Limit_Reached;
  }
  const std::string not_converged =
      runtime_format::format_line("(A,I4,A)", " => NOT CONVERGED: the refinement reached its last cycle (NCY =",
                                  control_model::Job_Options.NCY, ") before the convergence test was met");
  if (!run_control::Job_Converged) Put_Message(not_converged);
  if (abort_flag == 0) {
    run_control::Job_Chi2 = lsq_state::Stats_All(1).Pattern_Chi2;
    final_output::Final_Calculations(16);
  } else {
    // The final calculations, which rewrite and close the control file, are
    // not made: its unit is let go as it is, the file unchanged, so that the
    // next job of a series, or its driver, finds it free.
    runtime_units::abandon_unit(Control_Unit);
  }
  if (extinction::Extinction_Warning) Put_Message(extinction::Extinction_Warning_Text);
  run_messages::Write_Cpu_Time(2);

  std::string date, time;
  run_control::Write_Date_Line(date, time);
  for (const int unit : {Listing_Unit, Summary_Unit}) {
    runtime_units::write_line(unit, "");
    if (!run_control::Job_Converged) {
      runtime_units::write_line(unit, not_converged);
      runtime_units::write_line(unit, "");
    }
    runtime_units::write_line(unit, " => Run finished at: " + run_control::Run_Date_Line);
  }
  Put_Message(" ");
  Put_Message(stamp_line(" => END   Date:", date, time));
  runtime_units::close(Listing_Unit);
  runtime_units::close(Summary_Unit);
  stop_on_write_failures();
  return abort_flag == 0;
}

}  // namespace run_driver
