// Difsim's supercell, structure factors, profile, pattern file and listing.
#include "difsim_calculation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

#include "difsim_settings.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_peak_shapes.h"
#include "latx_string_utilities.h"
#include "latx_structure_factors.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "small_calc_shell.h"

namespace difsim_calculation {

namespace {

namespace lsu = latx_string_utilities;
namespace lmg = latx_math_general;
namespace lsf = latx_structure_factors;
namespace lfiles = latx_structure_files;
namespace sym = latx_crystallographic_symmetry;
using difsim_settings::settings;
using runtime_format::format_line;

std::string trim(std::string_view text) { return lsu::trim(text); }

// The most reflections a calculation lists.
constexpr double max_reflections = 10'000'000;

// Callers write "return failed(...)" from void functions, so reporting an error and leaving take
// one statement. The message goes to the user and command_state becomes 1, the value that marks
// the run as failed.
void failed(const std::string& message) {
  latx_gui_messages::Error_Message(message);
  settings.command_state = 1;
}

// The structure-factor module's failure, said; true when there was one.
bool sf_failed() {
  // The check reads the flag the structure-factor module leaves behind, so it belongs after a call
  // into that module. It sets command_state through failed(), and the caller has only to return.
  if (!lsf::sf_error) return false;
  failed(trim(lsf::sf_error_text));
  return true;
}

// Seeds given in random_seeds make a supercell repeatable; without them the clock supplies a pair
// that differs from run to run.
void install_seeds() {
  if (random_seeds) {
    latx_random_deviates::put_random_seeds(*random_seeds);
    return;
  }
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  // The remainder gives a fast-changing first seed and the quotient a slowly changing second one.
  // Both remainders fit an int, and adding 1 keeps a seed from being 0.
  latx_random_deviates::put_random_seeds({static_cast<int>(ticks % 2147483563) + 1,
                                          static_cast<int>((ticks / 2147483563) % 2147483399) + 1});
}

// A uniform number in [-1, 1].
float centred_uniform() { return 2.0f * latx_random_deviates::random_uniform() - 1.0f; }

// The points of the pattern file: y + background, eight to a line.
bool write_pattern_file(const std::string& file) {
  // A negative unit means the file could not be opened; the caller turns the false result into a
  // failed command_state.
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return false;
  runtime_units::write_line(unit, "!" + trim(pattern.title));
  // the range with the decimals it holds, from which a reader places the points (a step of 0.00125)
  std::string range;
  for (float value : {settings.tth_min, settings.step, settings.tth_max})
    range += difsim_settings::held_text(value, 10, 4);
  runtime_units::write_line(unit, range);
  std::vector<float> counts;
  // The background is added to the written counts alone. pattern.y keeps the bare sum of the
  // peaks, so code that reads the pattern in memory has to add settings.background itself.
  for (int i = 1; i <= pattern.npts; ++i) counts.push_back(pattern.y(i) + settings.background);
  runtime_io::write_formatted(unit, "(8f16.4)", counts);
  small_calc_shell::close_written(unit, file);
  return true;
}

}  // namespace

// Builds working_atoms, super_cell and super_group from the settings: each atom is expanded to its
// full orbit in one cell, then that content is repeated N1 x N2 x N3 times with a random shift per
// atom. Returns false, before any random number is drawn, when a repeat count is below 1, the
// atoms exceed ten million or the allocation fails.
bool Generate_Random_Supercell() {
  auto& s = settings;
  const auto& cell = s.cell;
  latx_crystal_metrics::set_crystal_cell({s.N1 * cell.lengths[0], s.N2 * cell.lengths[1], s.N3 * cell.lengths[2]},
                                         cell.angles, super_cell);
  // Half the box side as a fraction of the subcell edge, since the shifts run from minus to plus
  // this value. A box of 0.2 on an edge of 5 gives 0.02. Write_Powder_Listing works out the same
  // fractions for its text, so a change here is needed there too.
  const float hx = 0.5f * s.random_distortion / cell.lengths[0];
  const float hy = 0.5f * s.random_distortion / cell.lengths[1];
  const float hz = 0.5f * s.random_distortion / cell.lengths[2];
  struct Cell_Position {
    latx_math_3d::vec3<float> x;
    float biso;
    std::string symbol;
  };
  std::vector<Cell_Position> content;
  for (int n = 1; n <= s.atoms.natoms; ++n) {
    const auto& a = s.atoms.atoms(n);
    int mult = 0;
    latx::barray2<float> orbit;
    // The symmetry is used up here: the orbit lists the mult equivalent positions explicitly,
    // because the random shifts leave the atoms with no symmetry but P 1.
    sym::get_orbit(a.x, s.spg, mult, orbit);
    for (int m = 1; m <= mult; ++m) content.push_back({{orbit(1, m), orbit(2, m), orbit(3, m)}, a.biso, a.chem_symbol});
  }
  sym::Set_SpaceGroup("P 1", super_group);
  const long total = static_cast<long>(s.N1) * s.N2 * s.N3 * static_cast<long>(content.size());
  if (s.N1 < 1 || s.N2 < 1 || s.N3 < 1 || total > 10'000'000) return false;
  bool err = false;
  latx_atoms::Allocate_Atom_List(static_cast<int>(total), working_atoms, &err);
  if (err) return false;
  install_seeds();
  int n = 0;
  for (int i = 0; i < s.N1; ++i)
    for (int j = 0; j < s.N2; ++j)
      for (int k = 0; k < s.N3; ++k)
        for (const Cell_Position& m : content) {
          // Three separate statements fix the order of the draws as x, y, z. Together with the
          // loop order this ties a given pair of seeds to one particular supercell; reordering
          // either changes the result.
          const float dx = centred_uniform() * hx;
          const float dy = centred_uniform() * hy;
          const float dz = centred_uniform() * hz;
          auto& a = working_atoms.atoms(++n);
          // The label carries the subcell indices, counted from 0: a Si atom in subcell 0, 1, 2
          // becomes Si_000102.
          lsu::assign_text(a.label, trim(m.symbol) + "_" + format_line("(3i2.2)", i, j, k));
          lsu::assign_text(a.chem_symbol, m.symbol);
          lsu::assign_text(a.scat_symbol, m.symbol);
          // Converts subcell fractions to supercell fractions. With i = 1, x = 0.25, dx = 0.02 and
          // N1 = 2 the result is 1.27 / 2 = 0.635. A shift below 0 or above 1 is not wrapped back
          // into the cell.
          a.x = {(i + m.x[0] + dx) / s.N1, (j + m.x[1] + dy) / s.N2, (k + m.x[2] + dz) / s.N3};
          a.occ = 1.0f;
          a.biso = m.biso;
        }
  working_atoms.natoms = n;
  return true;
}

// Sums one pseudo-Voigt peak per reflection onto an evenly spaced 2Theta grid. It needs f_calc
// filled in refs and settings.inv_volume already set for the cell in use. The title must not refer
// into pat, which is cleared before the title is read.
void Calculate_Pattern_Profile(const std::string& title,
                               const latx_reflections_utilities::Reflection_List_Type& refs,
                               latx_diffraction_patterns::Diffraction_Pattern& pat) {
  const auto& s = settings;
  pat = {};
  // One is added for the first point and 0.02 to absorb rounding before the cast truncates. A
  // range of 10 with a step of 0.05 may divide to 199.99998, which still yields 201 points.
  const int npts = static_cast<int>((s.tth_max - s.tth_min) / s.step + 1.02f);
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(pat, npts);
  const std::string head = trim(title.substr(0, 140));
  lsu::assign_text(pat.title, head + " " + format_line("(a,f7.4,2f7.1)", " => lambda,Ls,Gs: ", s.lambda,
                                                        s.lorentzian_size, s.gaussian_size));
  pat.xmin = s.tth_min;
  pat.xmax = s.tth_max;
  pat.step = s.step;
  // Positions come from the index, not from repeated addition of the step, so rounding errors do
  // not pile up along the range.
  for (int i = 1; i <= npts; ++i) pat.x(i) = s.tth_min + static_cast<float>(i - 1) * s.step;
  // The factor turns radians into degrees, so the size terms LS and GS are in the same degrees of
  // 2Theta as the other width terms. A smaller size gives a broader peak.
  const float kappa = static_cast<float>(s.lambda * 57.29577951308232);
  const float LS = kappa / s.lorentzian_size;
  const float GS = kappa / s.gaussian_size;
  const std::span<const float> x(pat.x.data(), static_cast<std::size_t>(npts));
  for (int r = 1; r <= refs.nref; ++r) {
    const auto& ref = refs.Ref(r);
    // ref.s is sin(Theta)/Lambda, so multiplying by the wavelength gives the sine.
    const float sin_theta = ref.s * s.lambda;
    // The absolute value keeps the root real when rounding carries the sine slightly past 1, close
    // to 2Theta = 180.
    const float cos_theta = std::sqrt(std::abs(1.0f - sin_theta * sin_theta));
    const float tan_theta = sin_theta / cos_theta;
    const float two_theta = 2.0f * lmg::asind_sp(sin_theta);
    // A negative square of the Gaussian width (V too negative for U and W) gives a width of 0, as
    // the refinement program and the calculator take it, rather than a width that is no number.
    const float H_G = std::sqrt(
        std::max(0.0f, s.U * tan_theta * tan_theta + s.V * tan_theta + s.W + GS * GS / (cos_theta * cos_theta)));
    const float H_L = s.X * tan_theta + LS / cos_theta;
    // Combines the Gaussian and Lorentzian widths into one total width. When either is 0 the sum
    // reduces to the fifth power of the other, and H equals that one.
    const float H = std::pow(std::pow(H_G, 5.0f) + 2.69269f * std::pow(H_G, 4.0f) * H_L +
                                 2.42843f * std::pow(H_G, 3.0f) * H_L * H_L +
                                 4.47163f * H_G * H_G * std::pow(H_L, 3.0f) + 0.07842f * H_G * std::pow(H_L, 4.0f) +
                                 std::pow(H_L, 5.0f),
                             0.2f);
    const float q = H_L / H;
    // The mixing share grows with the Lorentzian part: q = 1 gives 1.36603 - 0.47719 + 0.11116 =
    // 1, a pure Lorentzian. The floor keeps eta above 0 for a pure Gaussian.
    const float eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
    const int k = static_cast<int>(std::lround(10.0f * eta));
    // Lorentzian tails fall off slowly, so the peak is followed further out as eta rises. An eta
    // of 0.24 rounds to k = 2 and reaches 25 widths to either side; an eta of 1 reaches 90.
    const float extent = k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f;
    // The two limits are clamped to the 1-based grid, so a peak near an end of the range adds just
    // the part of its tail that lies inside.
    const int i1 = std::max(lmg::locate_r(x, npts, two_theta - extent * H), 1);
    const int i2 = std::min(lmg::locate_r(x, npts, two_theta + extent * H), npts);
    // Multiplicity times the squared structure factor over the cell volume, times the Lorentz
    // factor 1 / (2 sin² cos). At Theta = 30 degrees that last factor is 0.5 / (0.25 x 0.866),
    // about 2.31.
    const float intensity = static_cast<float>(ref.mult) * s.inv_volume * ref.f_calc * ref.f_calc * 0.5f /
                            (sin_theta * sin_theta * cos_theta);
    const float par[2] = {H, eta};
    for (int i = i1; i <= i2; ++i)
      pat.y(i) += intensity * latx_peak_shapes::Pseudo_Voigt_Value(pat.x(i) - two_theta, par);
  }
}

// Reports what the calculation left in the shared state, so it runs last: working_atoms,
// reflections, occupancy_note and, for a supercell, super_cell have to be filled by then.
bool Write_Powder_Listing() {
  auto& s = settings;
  const std::string file = trim(s.base_name) + ".powder";
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return false;
  const auto line = [unit](const std::string& text) { runtime_units::write_line(unit, text); };
  for (const char* text :
       {"", "", "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------",
        "                     ---- Version 0.1 April-2009----",
        "    ***********************************************************************",
        "    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *",
        "    ***********************************************************************",
        "                            (Quarvel suite, December 2026)", ""})
    line(text);
  latx_crystal_metrics::write_crystal_cell(s.cell, unit);
  sym::write_spacegroup(s.spg, unit);
  for (const std::string& note : s.group_notes) line(note);
  if (s.supercell_active) {
    line("");
    line(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    line(" -- The Effective Space Group after atom ramdomization is 'P 1' ");
    line(format_line("(a,f8.4)", " -- Box side for atom generation in angstroms: ", s.random_distortion));
    line(format_line("(a,i3,a,i3,a,i3)", "    Overlatt : ", s.N1, " x ", s.N2, " x ", s.N3));
    line(format_line("(a,3f9.5)", "    Fractional (Subcell) Box Values for atom generation: ",
                     0.5f * s.random_distortion / s.cell.lengths[0], 0.5f * s.random_distortion / s.cell.lengths[1],
                     0.5f * s.random_distortion / s.cell.lengths[2]));
    latx_crystal_metrics::write_crystal_cell(super_cell, unit);
    line("");
    line("    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  latx_atoms::Write_Atom_List(working_atoms, std::nullopt, unit);
  if (!occupancy_note.empty()) line(occupancy_note);
  line(" ");
  line(" ");
  line("");
  const bool neutrons = s.radiation == 1;
  line(neutrons ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  // This changes the shared title, cut to 140 characters. The pattern took its own title earlier,
  // in Calculate_Pattern_Profile, and so does not carry the radiation suffix.
  lsu::assign_text(s.title, (trim(s.title) + (neutrons ? "; NEUTRONS: " : "; X-RAYS: ")).substr(0, 140));
  line(format_line("(a,4f10.5)", " => Resolution parameters UVWX: ", s.U, s.V, s.W, s.X));
  line(format_line("(a,f10.5)", " => Lambda: ", s.lambda));
  line(format_line("(a,f10.5,a)", " => Background level: ", s.background, " counts"));
  line(format_line("(a,2f10.2)", " => Lorentzian and Gaussian sizes: ", s.lorentzian_size, s.gaussian_size));
  line(format_line("(a,3f10.5)", " => 2Theta range and step: ", s.tth_min, s.step, s.tth_max));
  line(format_line("(a,f10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", s.max_sinthl));
  if (s.save_reflections) lsf::Write_Structure_Factors(unit, reflections, neutrons ? "NUC" : "XRA");
  small_calc_shell::close_written(unit, file);
  return true;
}

// Runs the whole calculation: atoms, reflection list, structure factors, profile, then the two
// output files. Each stage reads what the previous one left in the shared variables, so the order
// matters. The outcome is in settings.command_state, 0 for success and 1 for failure.
void Calculate_Powder_Pattern() {
  auto& s = settings;
  s.command_state = 0;
  if (s.atoms.natoms <= 0) return failed("No atoms was defined!");
  // The comparisons are negated so that a value that is not a number is refused as well; step <= 0
  // would let it through.
  if (!(s.step > 0.0f) || !(s.tth_max > s.tth_min) || !std::isfinite((s.tth_max - s.tth_min) / s.step))
    return failed("The 2Theta range (Thmin, Step, Thmax) holds no pattern point beyond the first!");
  const latx_crystal_metrics::Cell_Type* cell = &s.cell;
  const sym::Space_Group_Type* group = &s.spg;
  int multiplicity = 1;
  // The supercell branch sets no note, so one left from an earlier run would otherwise appear in
  // the listing.
  occupancy_note.clear();
  if (s.supercell_active) {
    if (!Generate_Random_Supercell()) return failed("Error allocating the atom list");
    cell = &super_cell;
    group = &super_group;
  } else {
    bool err = false;
    latx_atoms::Allocate_Atom_List(s.atoms.natoms, working_atoms, &err);
    if (err) return failed("Error allocating the atom list");
    working_atoms = s.atoms;
    // The occupancies, those of the file or of the dialog, are the site
    // fraction m/M times a factor common to them times the chemical
    // occupancy, as the structure-file readers take them: on the scale of a
    // full fullest site, whose multiplicity the dialog does not keep; a
    // negative one is refused.
    for (int i = 1; i <= working_atoms.natoms; ++i)
      working_atoms.atoms(i).site_mult = sym::get_multip_pos(working_atoms.atoms(i).x, s.spg);
    const std::string refusal = lfiles::Negative_Occupancy_Refusal(s.spg, working_atoms, s.occupancy_form);
    if (!refusal.empty()) return failed(refusal);
    occupancy_note = lfiles::Occupancy_Factor_Note(s.spg, working_atoms, s.occupancy_form);
    const latx_atoms::Occupancy_Factor factor = lfiles::File_Occupancy_Factor(s.spg, working_atoms, s.occupancy_form);
    // Division by the common factor comes first, then the sites in factor.filled get their full
    // occupancy outright. In the reverse order those would be divided by Q too.
    for (int i = 1; i <= working_atoms.natoms; ++i) working_atoms.atoms(i).occ /= factor.Q;
    for (const int i : factor.filled)
      working_atoms.atoms(i).occ =
          latx_atoms::Full_Site_Occupancy(factor, i, working_atoms.atoms(i).site_mult, std::max(s.spg.Multiplicity, 1));
    // Symmetry shrinks the list to be generated. The supercell branch leaves the value at 1, since
    // its group is P 1.
    multiplicity = 2 * s.spg.Num_Red_Ops;
  }
  // The reflections up to the limit are bounded by the volume of the sphere of
  // radius 2 s in the reciprocal space; a wavelength or cell that would give
  // more than can be listed is refused, not calculated on a list cut short.
  const double bound = 8.0 * std::pow(static_cast<double>(s.max_sinthl), 3) * 1.05 * 4.0 * M_PI / 3.0 *
                       static_cast<double>(cell->volume) * 2.0 / multiplicity;
  // With a limit of 0.5, a volume of 1000 and a multiplicity of 1 the bound is 1 x 1.05 x 4.18879
  // x 1000 x 2, about 8796. The negated test also refuses a bound that is not a number.
  if (!(bound <= max_reflections))
    return failed("Up to sin(Theta)/Lambda = " + trim(runtime_format::free_form(s.max_sinthl)) + " the cell holds " +
                  (std::isfinite(bound) ? "about " + trim(format_line("(es10.2)", bound)) : std::string("too many")) +
                  " reflections, more than the " + std::to_string(static_cast<long>(max_reflections)) +
                  " that can be listed: check the wavelength and the cell!");
  const int maxref = latx_reflections_utilities::get_maxnumref(s.max_sinthl, cell->volume, std::nullopt, multiplicity);
  latx_reflections_utilities::hkl_uni_refllist(*cell, *group, true, 0.0f, s.max_sinthl, "s", maxref, reflections);
  const bool neutrons = s.radiation == 1;
  // The error state is reset before the module is used, so that sf_failed() reports on this run.
  lsf::init_err_sfac();
  if (neutrons) lsf::Setup_Form_Factors(working_atoms, "NUC");
  else lsf::Setup_Form_Factors(working_atoms, "XRA", s.lambda);
  if (sf_failed()) return;
  for (int r = 1; r <= reflections.nref; ++r) {
    auto& ref = reflections.Ref(r);
    float f2 = 0.0f;
    std::complex<float> F;
    // The routine takes the square of sin(Theta)/Lambda. It hands back the squared modulus in f2,
    // from which f_calc is the root, and the complex value in F for the parts and the phase.
    lsf::Calc_SF_Hkl("P", neutrons ? "N" : "X", ref.h, ref.s * ref.s, working_atoms, *group, f2, nullptr, &F);
    ref.f_calc = std::sqrt(f2);
    ref.a = F.real();
    ref.b = F.imag();
    ref.phase = lmg::atan2d_sp(ref.b, ref.a);
  }
  if (sf_failed()) return;
  // Calculate_Pattern_Profile reads this from the settings, so it must be set first, and from the
  // supercell's volume when one is active.
  s.inv_volume = 1.0f / cell->volume;
  Calculate_Pattern_Profile(s.title, reflections, pattern);
  // An infinite or undefined intensity stops the run here, before either output file is opened.
  for (int i = 1; i <= pattern.npts; ++i)
    if (!std::isfinite(pattern.y(i)))
      return failed("The calculated pattern holds a value that is not a number: check the profile parameters!");
  // The listing is attempted only once the pattern file has been written; a failure of either one
  // marks the run as failed.
  if (!write_pattern_file(trim(s.output_file)) || !Write_Powder_Listing()) s.command_state = 1;
}

}  // namespace difsim_calculation
