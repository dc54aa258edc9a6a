// The run flow of Thermex, step by step, with what happens on every failure.
#include "thermex_run.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_console_messages.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_refinement_codes.h"
#include "latx_simulated_annealing.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "thermex_costs.h"
#include "thermex_observations.h"
#include "thermex_outputs.h"
#include "thermex_state.h"
#include "latx_structure_factors.h"

namespace thermex_run {

namespace {

using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::is_blank;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;
using latx_string_utilities::wide_fixed;
using runtime_format::format_line;
using runtime_units::write_line;
namespace rc = latx_refinement_codes;
namespace sa = latx_simulated_annealing;
namespace st = thermex_state;
namespace obs = thermex_observations;
namespace costs = thermex_costs;

constexpr int listing_unit = 1;

const std::array<std::string_view, 6> banner_lines = {
    "                                         T H E R M E X",
    "                     ------ Global Optimization by Simulated Annealing ------",
    "                             ------  of Crystal Structures  ------",
    "                              ---- Version 0.5 February-2015 ----",
    "    ****************************************************************************************",
    "    * Optimizes X-tal structures against combined cost functions described in a *.CFL file *"};
constexpr std::string_view credit_line =
    "                 ( Lattix suite: Created in December-2008, Updated in February 2015 )";

void console(std::string_view text) { write_line(6, text); }

// A failure of the run, on the console and, once it is open, in the listing:
// the listing says why the run stopped or what it could not write.
void report(std::string_view text) {
  console(text);
  if (runtime_units::unit_opened(listing_unit)) write_line(listing_unit, text);
}

// The value of the first line that begins with the keyword (upper-cased,
// after any white space, as every keyword of the file): the text from `skip`
// characters after the keyword, cut before "!" and left-adjusted.
std::optional<std::string> keyword_value(const latx_structure_files::File_List_Type& lines, std::string_view keyword,
                                         std::size_t skip, int last = 0) {
  const int end = last > 0 ? last : lines.nlines;
  for (int l = 1; l <= end; ++l) {
    const std::string line = adjustl(lines.line(l));
    if (!u_case(line).starts_with(keyword)) continue;
    std::string value = line.size() > keyword.size() + skip ? line.substr(keyword.size() + skip) : std::string{};
    if (const std::size_t bang = value.find('!'); bang != std::string::npos) value.resize(bang);
    return trim(adjustl(value));
  }
  return std::nullopt;
}

int line_of(const latx_structure_files::File_List_Type& lines, std::string_view keyword) {
  for (int l = 1; l <= lines.nlines; ++l)
    if (u_case(adjustl(lines.line(l))).starts_with(keyword)) return l;
  return 0;
}

bool active(int c) { return costs::Cost_Flags(c) != 0; }

void switch_off(std::initializer_list<int> list) {
  for (int c : list) {
    costs::Cost_Flags(c) = 0;
    costs::Cost_Weights(c) = 0.0f;
  }
}

// Says in the listing which keywords of the job no part of this run reads:
// those of the costs that are not optimised, LOCAL_OPT without several
// configurations, and the steps of the VARY lines under nalgor 0.
void write_unused_keywords(const sa::Anneal_Conditions_Type& cond) {
  const bool diffraction = active(0) || active(1) || active(7) || active(10) || active(11);
  const bool profile = active(10) || active(11), restraints = active(2) || active(3) || active(4);
  const bool neighbours = active(5) || active(6) || active(9);
  const struct {
    std::string_view keyword;
    bool used;
    std::string_view why;
  } keywords[] = {
      {"RESTR_FILE", restraints, "no restraint cost (dis-restr, ang-restr, tor-restr) is optimised"},
      {"BVS_RESTR", active(5), "the bond-valence cost is not optimised"},
      {"HKL-OBS", diffraction, "no cost against observations is optimised"},
      {"MIN-DSPACING", diffraction, "no cost against observations is optimised"},
      {"PROFILE-OBS", profile, "no profile cost is optimised"},
      {"WEIGHT", profile, "no profile cost is optimised"},
      {"RADIATION", diffraction, "no cost against observations is optimised"},
      {"WAVE", diffraction, "no cost against observations is optimised"},
      {"DMAX", neighbours, "no bond-valence or anti-bump cost is optimised"},
      {"TOL ", active(5) || active(6), "no bond-valence cost is optimised"},
      {"DAMIN", active(9), "the anti-bump cost is not optimised"},
      {"COORDINATION", active(8), "the coordination cost is not optimised"},
      {"LOCAL_OPT", cond.num_conf > 1, "a single configuration is annealed"},
  };
  for (const auto& k : keywords)
    if (!k.used && line_of(st::Cfl_Lines, k.keyword) > 0)
      write_line(listing_unit, " => " + trim(std::string(k.keyword)) + ": not used, " + std::string(k.why));
  // Corana's steps from the full range (nalgor 0) replace the steps that the VARY lines give.
  if (cond.nalgor == 0 && (line_of(st::Cfl_Lines, "VARY") > 0 || line_of(st::Cfl_Lines, "GVARY") > 0))
    write_line(listing_unit, " => VARY step: not used, nalgor 0 starts the step of each parameter at its range");
}

// The final step of most endings: the prompt and one line of the console.
int Wait_Enter_To_Finish(int status) {
  console("");
  console(" => Press <Enter> to finish ...");
  std::string answer;
  runtime_units::read_line(5, answer);
  return status;
}

int open_output(std::string_view name, std::string* reason = nullptr) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (unit < 0) {
    if (reason != nullptr) *reason = "no free unit";
    return -1;
  }
  if (runtime_units::open(unit, name, options, reason) != runtime_iostat::iostat_ok) return -1;
  return unit;
}

// A solution file is committed only when all of it was written: a failed
// write leaves the file as it was before the run and fails the run.
bool write_solution(std::string_view name, const latx_atoms::Atom_List_Type& atoms, std::string_view title) {
  std::string reason;
  const int unit = open_output(name, &reason);
  if (unit < 0) {
    report(" => Error creating the file: " + std::string(name) + " (" + reason + ")");
    return false;
  }
  latx_structure_files::Write_CFL(unit, st::Cell, st::SpG, atoms, title);
  if (runtime_units::close(unit, "keep", &reason) != runtime_iostat::iostat_ok) {
    // The message names the file first: only the system's reason is kept of it.
    if (const std::size_t p = reason.rfind("\": "); p != std::string::npos) reason.erase(0, p + 3);
    report(" => Error writing the file: " + std::string(name) + " (" + reason + ")");
    return false;
  }
  return true;
}

// Steps 16 to 20: observations, resolution limit, observed profile, structure
// factors of the starting structure. Returns 0 to go on, 1 to end through the
// final step, 2 to stop at once.
int read_observations() {
  if (!(active(0) || active(1) || active(7) || active(10) || active(11))) return 0;
  const std::optional<std::string> hkl = keyword_value(st::Cfl_Lines, "HKL-OBS", 1);
  if (!hkl || hkl->empty() || !runtime_system::file_exists(*hkl)) {
    console(" => No hkl-file (or wrong name!) has been provided! ");
    switch_off({0, 1, 7, 10, 11});
    return 0;
  }
  st::Hkl_File = *hkl;
  obs::Nref_Considered = 0;
  st::Min_Dspacing = 0.0f;
  if (const auto d = keyword_value(st::Cfl_Lines, "MIN-DSPACING", 1)) {
    float value = 0.0f;
    if (runtime_format::read_list(*d, value) == runtime_iostat::iostat_ok) st::Min_Dspacing = value;
  }
  if (active(7))
    obs::Read_Obs_Groups(st::Hkl_File, st::Cell, st::SpG, true, obs::Obs_Groups, obs::Obs_Reflections);
  else
    obs::Read_Obs_Reflections(st::Hkl_File, st::Cell, st::SpG, true, obs::Obs_Reflections);
  if (obs::Obs_Error) {
    report(" => Error reading observations");
    report(trim(obs::Obs_Message));
    return 2;
  }
  if (active(7) || active(10) || active(11)) costs::Sf_Wavelength = obs::Obs_Wavelength;
  if (st::Min_Dspacing > 0.001f) {
    // The list is cut after the first reflection beyond the resolution limit:
    // that one is kept, those after it are not.
    const float limit = 0.5f / st::Min_Dspacing * 1.01f;
    auto& refs = obs::Obs_Reflections;
    for (int r = 1; r <= refs.nref; ++r)
      if (refs.Ref(r).s > limit) {
        refs.nref = r;
        obs::Nref_Considered = refs.nref;
        break;
      }
    auto& groups = obs::Obs_Groups;
    if (active(7))
      for (int g = 1; g <= groups.Group_Count; ++g) {
        const auto& group = groups.Groups(g);
        if (group.Member_Count >= 1 && group.Member_Refs(group.Member_Count) > refs.nref) {
          groups.Group_Count = g - 1;
          break;
        }
      }
    obs::Obs_Sum = 0.0f;
    if (active(7))
      for (int g = 1; g <= groups.Group_Count; ++g) obs::Obs_Sum += groups.Groups(g).Gobs;
    else
      for (int r = 1; r <= refs.nref; ++r) obs::Obs_Sum += std::fabs(refs.Ref(r).f_obs);
    for (int unit : {6, listing_unit}) {
      write_line(unit, "");
      write_line(unit, format_line("(a,i5)", " => Number of reflections to consider: ", refs.nref));
      write_line(unit, format_line("(a,f8.4)", "    Resolution: ", st::Min_Dspacing));
      if (active(7)) write_line(unit, format_line("(a,i5)", " => Number of Observations to consider: ", groups.Group_Count));
    }
  }
  if (active(10) || active(11)) {
    const int profile_line = line_of(st::Cfl_Lines, "PROFILE-OBS");
    st::Profile_Weighting = false;
    st::Profile_Weight_Scheme = 0;
    for (int l = 1; l < (profile_line > 0 ? profile_line : st::Cfl_Lines.nlines + 1); ++l) {
      const std::string line = adjustl(st::Cfl_Lines.line(l));
      if (!u_case(line).starts_with("WEIGHT")) continue;
      st::Profile_Weighting = true;
      int scheme = 0;
      if (runtime_format::read_list(line.substr(6), scheme) != runtime_iostat::iostat_ok) scheme = 0;
      st::Profile_Weight_Scheme = scheme;
    }
    std::optional<std::string> profile;
    if (profile_line > 0) profile = keyword_value(st::Cfl_Lines, "PROFILE-OBS", 0);
    std::string full = profile ? *profile : std::string{};
    const std::size_t base = full.find_last_of("/\\");
    if (!full.empty() && full.find('.', base == std::string::npos ? 0 : base) == std::string::npos) full += ".spr";
    if (!profile || profile->empty() || !runtime_system::file_exists(full)) {
      console(" => No profile-file (or wrong name!) has been provided! ");
      switch_off({10, 11});
    } else {
      st::Profile_File = *profile;
      obs::Read_Spr_File(st::Profile_File);
      if (obs::Obs_Error) {
        report(" => Error reading powder profile file");
        report(trim(obs::Obs_Message));
        return 1;
      }
    }
  }
  latx_structure_factors::Setup_Structure_Factors(obs::Obs_Reflections, st::Atoms, st::SpG, costs::Radiation_Code,
                                                     costs::Sf_Wavelength, listing_unit);
  if (!latx_structure_factors::sf_error)
    latx_structure_factors::Calc_Structure_Factors(st::Atoms, st::SpG, obs::Obs_Reflections, costs::Radiation_Code,
                                                      costs::Sf_Wavelength);
  if (latx_structure_factors::sf_error) {
    report(" => Error in Structure factor calculations");
    report(trim(latx_structure_factors::sf_error_text));
    return 1;
  }
  return 0;
}

void anti_bump_listing() {
  if (costs::Anti_Bump_Count < 1) return;
  const int u = listing_unit;
  write_line(u, "");
  write_line(u, format_line("(a,i5)", " =>   Anti-Bump relations: ", costs::Anti_Bump_Count));
  write_line(u, " => Repulsion of the form: (dmin/d)**power ");
  write_line(u, " ");
  write_line(u, "   N.A-Bump   Minimal-Distance   Power    Species1  Species2");
  write_line(u, " " + std::string(59, '='));
  for (int i = 1; i <= costs::Anti_Bump_Count; ++i)
    write_line(u, format_line("(i7,8x,f8.4,i11,9x,a2,9x,a2)", i, costs::Anti_Bump_Dmin(i), costs::Anti_Bump_Power(i),
                              costs::Anti_Bump_Species1(i), costs::Anti_Bump_Species2(i)));
}

// A number as the messages give it back: its shortest form.
std::string value_text(float v) { return trim(adjustl(runtime_format::free_form(v))); }

void cost_function(std::span<const float> v, float& cost) { costs::General_Cost_Function(v, cost); }

// The first restraint of a list whose target or sigma is not a finite number, or whose weighted
// square (target / sigma)^2 is beyond what a cost can hold, as a message; empty when all can be costed.
// The listing of the restraints writes the target and the sigma in the fields
// of the formats given (F8.4 and F6.3 for a distance, F12.4 and F7.4 for an
// angle): a value too wide for them is refused as no sound target or sigma.
template <class Record>
std::string restraint_fault(const latx::barray1<Record>& list, int count, std::string_view keyword,
                            std::string_view target_format, std::string_view sigma_format) {
  for (int i = 1; i <= count; ++i) {
    const Record& r = list(i);
    const double ratio = static_cast<double>(r.Obs_Value) / r.Sigma;
    std::string atoms;
    for (const int n : r.Atom_Nums)
      atoms += " " + (n >= 1 && n <= st::Atoms.natoms ? trim(st::Atoms.atoms(n).label) : std::string("?"));
    const std::string which =
        " => " + std::string(keyword) + " restraint " + std::to_string(i) + " (" + trim(adjustl(atoms)) + ")";
    if (!(std::isfinite(r.Obs_Value) && std::isfinite(r.Sigma) && r.Sigma > 0.0f && std::fabs(ratio) < 1.0e15))
      return which + ": its target and sigma give no finite cost";
    if (format_line(target_format, r.Obs_Value).find('*') != std::string::npos)
      return which + ": its target, " + value_text(r.Obs_Value) + ", is too wide for the restraint listing " +
             std::string(target_format);
    if (format_line(sigma_format, r.Sigma).find('*') != std::string::npos)
      return which + ": its sigma, " + value_text(r.Sigma) + ", is too wide for the restraint listing " +
             std::string(sigma_format);
  }
  return {};
}

// The words of a line after its keyword, up to a "!".
std::vector<std::string> words_after_keyword(std::string_view line) {
  std::istringstream in(std::string(line.substr(0, line.find('!'))));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// The first restraint line (DFIX, AFIX, TFIX) whose second value, the sigma,
// begins as a number but is no finite number, as a message naming its line:
// the restraint reader takes such a word for the first atom name and would
// say that the atoms are not found. Empty when there is none.
std::string restraint_sigma_fault(const latx_structure_files::File_List_Type& lines) {
  for (int l = 1; l <= lines.nlines; ++l) {
    const std::string line = adjustl(lines.line(l));
    const std::string key = u_case(line.substr(0, std::min<std::size_t>(4, line.size())));
    if (key != "DFIX" && key != "AFIX" && key != "TFIX") continue;
    const std::vector<std::string> words = words_after_keyword(line);
    if (words.size() < 2 || !latx_string_utilities::begins_as_number(words[1])) continue;
    float sigma = 0.0f;
    if (runtime_format::read_list(words[1], sigma) != runtime_iostat::iostat_ok || !std::isfinite(sigma))
      return " => " + key + ", line " + std::to_string(l) + ": its sigma, '" + words[1] + "', is not a finite number";
  }
  return {};
}

// The first VARY or FIX line (GVARY, GFIX too) with a word that begins as a
// number but is no finite number (a limit of 1e308), as a message naming its
// line: the reader of the codes takes such a word for an atom label and would
// say that the label is not found. Empty when there is none.
std::string code_value_fault(const latx_structure_files::File_List_Type& lines) {
  for (int l = 1; l <= lines.nlines; ++l) {
    const std::string line = adjustl(lines.line(l));
    const std::string key = u_case(line.substr(0, line.find(' ')));
    if (key != "VARY" && key != "FIX" && key != "GVARY" && key != "GFIX") continue;
    for (const std::string& word : words_after_keyword(line)) {
      if (!latx_string_utilities::begins_as_number(word)) continue;
      float value = 0.0f;
      if (runtime_format::read_list(word, value) != runtime_iostat::iostat_ok || !std::isfinite(value))
        return " => " + key + ", line " + std::to_string(l) + ": the value '" + word + "' is not a finite number";
    }
  }
  return {};
}

// The value of a TEMPARM or ALGOR_T line that the annealing conditions could
// not take, as "line L: ..." (its line, and the value and why, or the count of
// its values); empty when the line is not there.
std::string anneal_line_fault(const latx_structure_files::File_List_Type& lines, std::string_view keyword,
                              std::string_view kinds) {
  const int l = line_of(lines, keyword);
  if (l == 0) return {};
  const std::vector<std::string> words = words_after_keyword(adjustl(lines.line(l)));
  const std::string where = "line " + std::to_string(l) + ": ";
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k >= words.size())
      return where + std::to_string(words.size()) + " values, it needs " + std::to_string(kinds.size());
    const std::string field = "value " + std::to_string(k + 1) + ", '" + words[k] + "', ";
    if (kinds[k] == 'i') {
      int whole = 0;
      if (runtime_format::read_list(words[k], whole) != runtime_iostat::iostat_ok) return where + field + "is not a whole number";
    } else {
      float real = 0.0f;
      if (runtime_format::read_list(words[k], real) != runtime_iostat::iostat_ok || !std::isfinite(real))
        return where + field + "is not a finite number";
    }
  }
  return where + std::string(keyword);
}

// The fault of the restraints read, empty when there is none.
std::string restraints_fault() {
  for (const std::string& fault :
       {restraint_fault(rc::Dist_Restraints, rc::Num_Dist_Restraints, "DFIX", "(f8.4)", "(f6.3)"),
        restraint_fault(rc::Angle_Restraints, rc::Num_Angle_Restraints, "AFIX", "(f12.4)", "(f7.4)"),
        restraint_fault(rc::Torsion_Restraints, rc::Num_Torsion_Restraints, "TFIX", "(f12.4)", "(f7.4)")})
    if (!fault.empty()) return fault;
  return {};
}

// True when the cell's metric, its reciprocal cell and the matrices made of
// them are finite reals (an edge of 1e-45 or 1e-30 makes a reciprocal metric
// beyond them, and an edge of 3.4e38 a direct one).
bool finite_metric(const latx_crystal_metrics::Cell_Type& c) {
  bool finite = std::isfinite(c.volume) && c.volume > 0.0f && std::isfinite(c.rec_volume) && c.rec_volume > 0.0f;
  for (int r = 1; r <= 3; ++r) {
    finite = finite && std::isfinite(c.rec_lengths[r - 1]) && std::isfinite(c.rec_angles[r - 1]);
    for (int k = 1; k <= 3; ++k)
      finite = finite && std::isfinite(c.GD(r, k)) && std::isfinite(c.GR(r, k)) && std::isfinite(c.Cr_Orth_cel(r, k)) &&
               std::isfinite(c.Orth_Cr_cel(r, k));
  }
  return finite;
}

// The number of the n-th line (from 1) whose first word is the keyword, in any case; 0 when there is none.
int nth_keyword_line(const latx_structure_files::File_List_Type& lines, std::string_view keyword, int n) {
  for (int l = 1; l <= lines.nlines; ++l) {
    std::istringstream words(lines.line(l));
    std::string first;
    if (words >> first && u_case(first) == keyword && --n == 0) return l;
  }
  return 0;
}

// The fault of the structure read, empty when its cell makes a cell and its
// atoms' numbers are finite and within what the result files hold, as a
// message that names the line and the field.
std::string structure_fault() {
  const auto& c = st::Cell;
  const std::string cell_line = " => CELL, line " + std::to_string(nth_keyword_line(st::Cfl_Lines, "CELL", 1)) + ": ";
  if (const std::string fault = latx_crystal_metrics::cell_fault(c.lengths, c.angles); !fault.empty())
    return cell_line + fault;
  // The result files write an edge with five decimals: an edge below 0.001 A
  // keeps fewer than three figures there, and is no edge of a crystal.
  static const char* const edges[] = {"a", "b", "c"};
  for (int k = 0; k < 3; ++k)
    if (c.lengths[k] < 0.001f)
      return cell_line + edges[k] + " = " + value_text(c.lengths[k]) +
             " is below 0.001 A, the shortest edge the results hold";
  if (!finite_metric(c)) return cell_line + "its metric or its reciprocal cell is beyond the range of a real";
  // The CIF of the result writes the volume in fourteen columns (F14.4).
  if (!(c.volume < 1.0e9f))
    return cell_line + "its volume, " + value_text(c.volume) + " A**3, is not below 1E+09 A**3, what the results hold";
  for (int i = 1; i <= st::Atoms.natoms; ++i) {
    const auto& a = st::Atoms.atoms(i);
    const std::string where = " => ATOM " + trim(a.label) + ", line " +
                              std::to_string(nth_keyword_line(st::Cfl_Lines, "ATOM", i)) + ": ";
    if (!(std::isfinite(a.x[0]) && std::isfinite(a.x[1]) && std::isfinite(a.x[2]) && std::isfinite(a.occ) &&
          std::isfinite(a.biso)))
      return where + "its coordinates, displacement or occupancy are not finite numbers";
    // A B or an occupancy of -10 or less is none of an atom; a large B is
    // taken, and said (the listings widen their columns for it). The
    // occupancies weigh the bond-valence sums, which an occupancy of 100 or
    // more would take beyond what their listing holds.
    for (const auto& [name, v] : {std::pair<const char*, float>{"Biso", a.biso}, {"occupancy", a.occ}})
      if (const std::string fault = latx_structure_files::Atom_Value_Fault(v); !fault.empty())
        return where + "its " + name + ", " + value_text(v) + ", " + fault;
    if (!(a.occ < 100.0f))
      return where + "its occupancy, " + value_text(a.occ) + ", is 100 or more, what its bond-valence sums hold";
  }
  return {};
}

// The fault of the species of the ATOM lines, empty when each charge written
// in a species reads whole: after the symbol's letters, a sign with at most
// one digit ("Pb+2", "O-") or a digit and a sign ("Fe3+"). The reader takes
// a charge from the first digit beside the sign alone, so that "Pb+2..5"
// would be Pb+2 and "Pb+NaN" an atom without charge.
std::string species_fault() {
  static const std::regex charge(R"(([+-]([0-9](\.0*)?)?|[0-9](\.0*)?[+-]))");
  for (int n = 1; n <= st::Cfl_Lines.nlines; ++n) {
    std::istringstream words(st::Cfl_Lines.line(n));
    std::string keyword, label, species;
    if (!(words >> keyword >> label >> species) || latx_string_utilities::u_case(keyword) != "ATOM") continue;
    if (species.find_first_of("+-") == std::string::npos) continue;
    const std::size_t letters = std::min<std::size_t>(
        species.size(), std::find_if_not(species.begin(), species.end(), [](unsigned char c) { return std::isalpha(c); }) -
                            species.begin());
    if (!std::regex_match(species.substr(letters), charge))
      return " => Line " + std::to_string(n) + ": the species " + species + " of atom " + label +
             " holds a charge that does not read whole";
  }
  return {};
}

// The fault of the refinable parameters, empty when their values and bounds
// are finite numbers that the listing of the parameters holds (F8.4: -99.9999
// to 999.9999).
std::string parameters_fault() {
  for (int n = 1; n <= rc::Num_Refinable; ++n) {
    for (const float v : {rc::Param_Values(n), rc::Param_Bounds(1, n), rc::Param_Bounds(2, n), rc::Param_Bounds(3, n)}) {
      if (!std::isfinite(v))
        return " => The limits or the step of the parameter " + trim(rc::Param_Names(n)) + " are not finite numbers";
      if (format_line("(f8.4)", v).find('*') != std::string::npos)
        return " => VARY: the value, limits or step of the parameter " + trim(rc::Param_Names(n)) + " (" +
               value_text(v) + ") are outside -100 to 1000, the values that the listing of the parameters holds";
    }
  }
  return {};
}

// The fault of the annealing conditions, empty when their reals are finite numbers.
std::string conditions_fault(const sa::Anneal_Conditions_Type& cond) {
  const std::pair<const char*, float> values[] = {{"TEMPARM: the starting temperature", cond.T_ini},
                                                  {"TEMPARM: the annealing factor", cond.anneal},
                                                  {"ALGOR_T: the acceptance", cond.acc_min},
                                                  {"THRESHO: the threshold", cond.threshold}};
  for (const auto& [what, value] : values)
    if (!std::isfinite(value)) return std::string(" => ") + what + " is not a finite number";
  // The temperatures of the run as the annealing takes them (a temperature
  // not above 0 is 5, a factor not above 0.001 is 0.9): the run starts from
  // T/anneal and lists T with three decimals, so that a temperature below
  // 0.001 is listed as 0 and one whose schedule leaves the range of a real
  // makes every temperature infinite.
  const std::string where = " => TEMPARM, line " + std::to_string(line_of(st::Cfl_Lines, "TEMPARM")) + ": ";
  const double t = cond.T_ini > 0.0f ? cond.T_ini : 5.0, anneal = cond.anneal > 0.001f ? cond.anneal : 0.9;
  if (t < 0.001) return where + "the starting temperature " + value_text(cond.T_ini) + " is below 0.001";
  const double last = std::log10(t) + std::max(cond.num_temps - 1, 0) * std::log10(anneal);
  if (!(t / anneal < std::numeric_limits<float>::max()) || !(last < std::log10(std::numeric_limits<float>::max())))
    return where + "the temperatures that start at " + value_text(cond.T_ini) + " with the factor " +
           value_text(cond.anneal) + " go beyond the range of a real";
  return {};
}

// A search that ended with a cost that is not a finite number wrote nothing and fails.
bool finite_cost(float cost) {
  if (std::isfinite(cost)) return true;
  report(" => The annealing ended with a cost that is not a finite number: no solution is written");
  return false;
}

// Steps 22 and 23: the annealing search and the solution files; false after a failure.
bool anneal_and_write(sa::Anneal_Conditions_Type& cond) {
  const std::string xx = trim(st::Run_Code);
  const std::string viewer = xx + ".tdw  " + trim(st::Tdw_Command);
  const std::optional<std::string_view> viewer_file =
      st::Tdw_Command_Given ? std::optional<std::string_view>(viewer) : std::nullopt;
  sa::Write_TDW = thermex_outputs::Write_TDW;
  latx_atoms::Atom_List_Type solution;
  const auto state_vector_failure = [] {
    report(" => Error setting Simulated Annealing State Vector");
    report(trim(sa::Anneal_Message));
    return false;
  };
  sa::Anneal_Error = false;
  if (cond.num_conf == 1) {
    static sa::Anneal_State_Vector_Type vs;
    sa::Set_Anneal_State_Vector(rc::Num_Refinable, rc::Param_Bound_Cond, rc::Param_Bounds, rc::Param_Names,
                                rc::Param_Values, vs);
    if (sa::Anneal_Error) return state_vector_failure();
    sa::Write_Anneal_State_Vector(listing_unit, vs, "INITIAL STATE");
    sa::Simanneal_Gen(cost_function, cond, vs, listing_unit, std::nullopt, viewer_file);
    if (sa::Anneal_Error || !finite_cost(vs.cost)) return false;
    sa::Write_Anneal_State_Vector(listing_unit, vs, "FINAL STATE");
    latx_atoms::Copy_Atom_List(st::Atoms, solution);
    return write_solution(xx + "_sol.cfl", solution,
                          "  Best Configuration found by Simanneal_Gen,  cost=" + wide_fixed(vs.cost, 12, 2));
  }
  if (cond.num_conf < 1 || cond.num_conf > sa::np_conf) {
    sa::Anneal_Message =
        fit_width(format_line("(a,i4)", " => The number of configurations (NUM_CONF of ALGOR_T) must be 1 to ", sa::np_conf),
                  150);
    return state_vector_failure();
  }
  static sa::Anneal_Multi_State_Vector_Type mvs;
  sa::Set_Anneal_Multi_State_Vector(rc::Num_Refinable, cond.num_conf, rc::Param_Bound_Cond, rc::Param_Bounds,
                                    rc::Param_Names, rc::Param_Values, mvs);
  if (sa::Anneal_Error) return state_vector_failure();
  sa::Write_Anneal_Multi_State_Vector(listing_unit, mvs, "INITIAL STATE");
  if (st::Local_Opt)
    sa::SimAnneal_MultiConf_LocOpt(cost_function, cond, mvs, listing_unit, std::nullopt, viewer_file);
  else
    sa::SimAnneal_MultiConf(cost_function, cond, mvs, listing_unit, std::nullopt, viewer_file);
  if (sa::Anneal_Error) return false;
  for (int i = 1; i <= cond.num_conf; ++i)
    if (!finite_cost(mvs.cost(i))) return false;
  const bool show_costs = true;
  sa::Write_Anneal_Multi_State_Vector(listing_unit, mvs, "FINAL STATE", &show_costs);
  latx_atoms::Copy_Atom_List(st::Atoms, solution);
  bool written = true;
  for (int i = 1; i <= cond.num_conf; ++i) {
    for (int n = 1; n <= mvs.NPAR; ++n) rc::Param_Values(n) = mvs.value(n, i);
    rc::State_Vector_To_Atom_Params(solution, "V");
    const std::string name = xx + "_sol" + format_line("(i2.2)", i) + ".cfl";
    written = write_solution(name, solution,
                             format_line("(a,i2,a)", "  Configuration #", i, " found by SimAnneal_MultiConf,  cost=") +
                                 wide_fixed(mvs.cost(i), 12, 2)) &&
              written;
  }
  return written;
}

// Steps 22 and 23 with the viewer file of a failed annealing removed when the run made it.
bool anneal(sa::Anneal_Conditions_Type& cond) {
  const std::string viewer = trim(st::Run_Code) + ".tdw";
  const bool viewer_existed = runtime_system::file_exists(viewer);
  const bool done = anneal_and_write(cond);
  std::error_code ignored;
  if (!done && !viewer_existed) std::filesystem::remove(viewer, ignored);
  return done;
}

}  // namespace

int Thermex_Main() {
  if (runtime_system::command_argument_count() >= 1) st::Run_Code = runtime_system::get_command_argument(1);
  const auto cut_extension = [] {
    if (const std::size_t p = st::Run_Code.find(".cfl"); p != std::string::npos) st::Run_Code.resize(p);
  };
  cut_extension();
  console("");
  console("");
  for (std::string_view l : banner_lines) console(l);
  console(banner_lines[4]);
  console("");
  console(credit_line);
  console("");
  console(std::string(80, ' '));
  if (runtime_system::command_argument_count() < 1) {
    runtime_units::write_no_advance(6, " => Code of the file xx.cfl (give xx): ");
    std::string answer;
    if (runtime_units::read_line(5, answer) != runtime_iostat::iostat_ok) {
      console("");
      console(" => The input ended before the code of a file was given: nothing is done");
      return 1;
    }
    if (is_blank(answer)) return 0;
    st::Run_Code = trim(adjustl(answer));
    cut_extension();
  }
  const std::string xx = trim(st::Run_Code);

  // A job file that cannot be read ends the run before the listing is made,
  // so that the listing of an earlier run is not replaced by a banner.
  const std::string cfl = xx + ".cfl";
  std::string input_fault;
  if (runtime_system::directory_exists(cfl)) input_fault = " File: " + cfl + " is a directory!";
  else if (!runtime_system::file_exists(cfl)) input_fault = " File: " + xx + ".cif (or .cfl) does'nt exist!";
  else if (std::error_code error; std::filesystem::file_size(cfl, error) == 0 && !error)
    input_fault = " File: " + cfl + " is empty!";
  if (!input_fault.empty()) {
    console(input_fault);
    return Wait_Enter_To_Finish(1);
  }

  runtime_units::open_options listing_options;
  listing_options.status = "replace";
  listing_options.action = "write";
  if (runtime_units::open(listing_unit, xx + ".out", listing_options) != runtime_iostat::iostat_ok) {
    console(" => Error creating the file: " + xx + ".out");
    return Wait_Enter_To_Finish(1);
  }
  write_line(listing_unit, "");
  write_line(listing_unit, "");
  for (std::string_view l : banner_lines) write_line(listing_unit, l);
  write_line(listing_unit, "");
  write_line(listing_unit, banner_lines[4]);
  write_line(listing_unit, credit_line);
  write_line(listing_unit, "");
  const auto fail = [](std::string_view message) {
    if (!message.empty()) report(message);
    runtime_units::close(listing_unit);
    return Wait_Enter_To_Finish(1);
  };

  // The lines are read first (a tab read as a blank), the structure then from them.
  st::Cfl_Lines = latx_structure_files::File_List_Type{};
  latx_structure_files::init_err_strfiles();
  latx_structure_files::Read_File_Lines(xx + ".cfl", st::Cfl_Lines);
  if (latx_structure_files::err_strfiles)
    return fail(" Error in " + xx + ".cfl: " + trim(adjustl(latx_structure_files::err_strfiles_mess)));
  latx_structure_files::Read_Structure_File(xx + ".cfl", st::Cell, st::SpG, st::Atoms, "CFL", std::nullopt, nullptr,
                                            &st::Cfl_Lines);
  for (const std::string& note : latx_structure_files::cfl_occupancy_notes) {
    console(note);
    write_line(listing_unit, note);
  }
  if (latx_structure_files::err_strfiles)
    return fail(" Error in " + xx + ".cfl: " + trim(adjustl(latx_structure_files::err_strfiles_mess)));
  if (!latx_structure_files::cfl_occupancy_refusal.empty())
    return fail(" Error in " + xx + ".cfl: " + latx_structure_files::cfl_occupancy_refusal);
  if (const std::string fault = structure_fault(); !fault.empty()) return fail(fault + " in " + xx + ".cfl");
  if (const std::string fault = species_fault(); !fault.empty()) return fail(fault + " in " + xx + ".cfl");
  for (int i = 1; i <= st::Atoms.natoms; ++i)
    if (const std::string note = latx_structure_files::Large_Biso_Note(st::Atoms.atoms(i).label, st::Atoms.atoms(i).biso);
        !note.empty()) {
      console(" => " + note);
      write_line(listing_unit, " => " + note);
    }
  latx_crystal_metrics::write_crystal_cell(st::Cell, listing_unit);
  latx_crystallographic_symmetry::write_spacegroup(st::SpG, listing_unit);
  latx_atoms::Write_Atom_List(st::Atoms, std::nullopt, listing_unit);
  rc::Allocate_Refinable_Params(11 * st::Atoms.natoms);

  costs::Readn_Set_CostFunctPars(st::Cfl_Lines);
  if (costs::CostFun_Error) return fail(trim(costs::CostFun_Message));
  costs::Write_CostFunctPars(listing_unit);

  if (active(2) || active(3) || active(4)) {
    if (const auto file = keyword_value(st::Cfl_Lines, "RESTR_FILE", 1); file && !file->empty()) {
      st::Restr_File = *file;
      latx_structure_files::init_err_strfiles();
      latx_structure_files::Read_File_Lines(st::Restr_File, st::Restr_Lines);
      if (latx_structure_files::err_strfiles) return fail(trim(latx_structure_files::err_strfiles_mess));
      st::Restr_File_Given = true;
    }
    rc::Allocate_Restraints_From_Lines(st::Restr_File_Given ? st::Restr_Lines : st::Cfl_Lines);
  }
  if (active(5)) {
    std::vector<int> excluded(static_cast<std::size_t>(st::Atoms.natoms), 0);
    if (const auto text = keyword_value(st::Cfl_Lines, "BVS_RESTR", 0);
        text && runtime_format::read_list(*text, std::span<int>(excluded)) == runtime_iostat::iostat_ok)
      for (int i = 1; i <= st::Atoms.natoms; ++i) {
        const float value = static_cast<float>(excluded[static_cast<std::size_t>(i - 1)]);
        st::Atoms.atoms(i).free_vars[latx_bond_valence::exclusion_slot] = value;
        if (i <= costs::Bvs_Atoms.Num_Atoms) costs::Bvs_Atoms.Atoms(i).free_vars[latx_bond_valence::exclusion_slot] = value;
      }
  }
  for (const auto check : {restraint_sigma_fault, code_value_fault}) {
    if (const std::string fault = check(st::Cfl_Lines); !fault.empty()) return fail(fault + " in " + xx + ".cfl");
    if (st::Restr_File_Given)
      if (const std::string fault = check(st::Restr_Lines); !fault.empty()) return fail(fault + " in " + st::Restr_File);
  }
  rc::Clear_Refinement_Codes(&st::Atoms);
  rc::Read_Refinement_Codes(st::Cfl_Lines, 1, st::Cfl_Lines.nlines, st::Atoms, st::SpG);
  if (rc::Refcode_Err_Flag) return fail(" => " + trim(adjustl(rc::Refcode_Err_Text)) + " in " + xx + ".cfl");
  if (st::Restr_File_Given) {
    rc::Read_Refinement_Codes(st::Restr_Lines, 1, st::Restr_Lines.nlines, st::Atoms, st::SpG);
    if (rc::Refcode_Err_Flag) return fail(" => " + trim(adjustl(rc::Refcode_Err_Text)) + " in " + st::Restr_File);
  }
  if (const std::string fault = restraints_fault(); !fault.empty())
    return fail(fault + " in " + (st::Restr_File_Given ? st::Restr_File : xx + ".cfl"));
  if (const std::string fault = parameters_fault(); !fault.empty()) return fail(fault + " in " + xx + ".cfl");
  anti_bump_listing();
  rc::Write_Refinable_Params(st::Atoms, st::SpG, listing_unit);
  st::Tdw_Command.clear();
  if (const auto tdw = keyword_value(st::Cfl_Lines, "TDW_CMD", 1)) {
    if (const std::string fault = thermex_outputs::Viewer_Command_Fault(*tdw); !fault.empty())
      return fail(" => " + fault + " (line " + std::to_string(line_of(st::Cfl_Lines, "TDW_CMD")) + ") in " + xx + ".cfl");
    st::Tdw_Command = *tdw;
    st::Tdw_Command_Given = true;
  }
  st::Local_Opt = line_of(st::Cfl_Lines, "LOCAL_OPT") > 0;

  if (const int outcome = read_observations(); outcome != 0) {
    if (outcome == 2) {
      runtime_units::close(listing_unit);
      return 1;
    }
    return fail("");
  }

  sa::Anneal_Conditions_Type cond;
  sa::Anneal_Error = false;
  sa::Read_Anneal_Conditions(st::Cfl_Lines, cond);
  if (sa::Anneal_Error) {
    report(" => Error setting Simulated Annealing conditions");
    // A message that points at a line of the input names its file too.
    const std::string message = trim(sa::Anneal_Message);
    const bool names_a_line = message.ends_with(")") && message.find(" (line ") != std::string::npos;
    if (names_a_line) return fail(message + " in " + xx + ".cfl");
    // A TEMPARM or ALGOR_T line that could not be read: its file, its line and the value at fault.
    std::string fault;
    if (message.find("TemParM") != std::string::npos) fault = anneal_line_fault(st::Cfl_Lines, "TEMPARM", "rri");
    else if (message.find("Algor_T") != std::string::npos) fault = anneal_line_fault(st::Cfl_Lines, "ALGOR_T", "iiiir");
    return fail(fault.empty() ? message : message + " (" + fault + ") in " + xx + ".cfl");
  }
  if (const std::string fault = conditions_fault(cond); !fault.empty()) {
    report(" => Error setting Simulated Annealing conditions");
    return fail(fault + " in " + xx + ".cfl");
  }
  sa::Write_Anneal_Conditions(listing_unit, cond);
  write_unused_keywords(cond);
  const double start = runtime_system::cpu_time();
  if (!anneal(cond)) return fail("");

  costs::Write_FinalCost(listing_unit);
  latx_atoms::Write_Atom_List(st::Atoms, std::nullopt, listing_unit);
  bool written = true;
  if (active(1)) thermex_outputs::Write_Obs_Reflections(listing_unit, obs::Obs_Reflections, costs::Radiation_Code);
  if (active(7))
    thermex_outputs::Write_Obs_Groups(listing_unit, obs::Obs_Groups, obs::Obs_Reflections, costs::Radiation_Code);
  if (active(2) || active(3) || active(4)) rc::Write_Restraints_ObsCalc(st::Atoms, listing_unit);
  if (active(5) || active(6)) {
    latx_bond_valence::init_err_bondval();
    latx_bond_valence::Calc_BVS(costs::Bvs_Atoms, listing_unit);
    if (latx_bond_valence::err_bondval) {
      report(latx_string_utilities::trim(latx_bond_valence::err_bondval_mess));
      written = false;
    }
  }
  if (active(10) || active(11)) written = thermex_outputs::Write_Prf_File(xx) && written;
  bool cif_written = true;
  {
    // the title names the data block: a CIF block code holds no blank
    std::string block = latx_string_utilities::trim(adjustl(st::Cif_Title));
    std::replace(block.begin(), block.end(), ' ', '_');
    latx_structure_files::init_err_strfiles();
    latx_structure_files::Write_CIF_Structure(xx + "_gen.cif", 2, block, st::Cell, st::SpG, st::Atoms);
    if (latx_structure_files::err_strfiles) {
      report(latx_string_utilities::trim(latx_structure_files::err_strfiles_mess));
      cif_written = written = false;
    }
  }
  // The VESTA file imports the CIF: without the CIF there is nothing for it to show.
  if (cif_written)
    thermex_outputs::Write_Vesta();
  else
    report(" => No file " + xx + ".vesta is written: the structure it imports, " + xx + "_gen.cif, was not written");
  // A result file that could not be created, or whose writing failed and kept
  // what it held before: the run says so and does not end as a normal one.
  for (const std::string& name : thermex_outputs::Take_Files_Not_Created()) {
    report(" => Error creating the file: " + name);
    written = false;
  }
  for (const runtime_units::write_failure& failure : runtime_units::take_write_failures()) {
    report(" => Error writing the file: " + failure.name + " (" + failure.reason + ")");
    written = false;
  }

  const double seconds = runtime_system::cpu_time() - start;
  if (written)
    console(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES ");
  else
    console(" => End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES, but not every result file could be written");
  console(" Results in File: " + xx + ".out");
  const std::string seconds_line = format_line("(a,f10.2,a)", "  CPU-Time: ", seconds, " seconds");
  console(seconds_line);
  console(format_line("(a,f10.2,a)", "  CPU-Time: ", seconds / 60.0, " minutes"));
  write_line(listing_unit, "");
  write_line(listing_unit, seconds_line);
  runtime_units::close(listing_unit);
  return Wait_Enter_To_Finish(written ? 0 : 1);
}

}  // namespace thermex_run
