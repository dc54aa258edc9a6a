// The cost-function set-up from the CFL lines, its two reports, and the
// general cost function that the annealing minimises.
#include "thermex_costs.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>
#include <cmath>
#include <string>
#include <string_view>

#include "latx_bond_valence.h"
#include "latx_geometry.h"
#include "latx_module_error.h"
#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "thermex_observations.h"
#include "thermex_state.h"
#include "latx_structure_factors.h"

namespace thermex_costs {

namespace {

using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::l_case;
using latx_string_utilities::trim;
using runtime_format::format_line;
using runtime_format::read_list;
using runtime_units::write_line;
namespace rc = latx_refinement_codes;

// The cost names of an OPTI line in the order they are examined, with their cost numbers.
struct Cost_Name {
  std::string_view name;
  // The cost number indexes Cost_Flags, Cost_Weights, Cost_Values and cost_texts alike, so all
  // four must keep the same numbering.
  int cost;
};
// The bond-valence entry has to stay ahead of bvs_coulomb. The C6 entry also writes the weight of
// C5, and a later bond-valence entry that is absent from the line would set that weight back to
// zero.
constexpr std::array<Cost_Name, 12> cost_names = {{{"f2obs-f2cal", 0},
                                                   {"fobs-fcal", 1},
                                                   {"fofc-powder", 7},
                                                   {"dis-restr", 2},
                                                   {"ang-restr", 3},
                                                   {"tor-restr", 4},
                                                   {"bond-valence", 5},
                                                   {"bvs_coulomb", 6},
                                                   {"coordination", 8},
                                                   {"anti_bump", 9},
                                                   {"powder_profile", 10},
                                                   {"powder_wprofile", 11}}};

// The report texts of the costs; the final report of C11 has its own.
constexpr std::array<std::string_view, 12> cost_texts = {
    "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ",
    "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight: ",
    "  => Cost(dis-restr): Optimization of C2=Sum{w(dobs-dcal)^2}, w=1/var(d),with weight: ",
    "  => Cost(Ang-restr): Optimization of C3=Sum{w(Ang_obs-Ang_cal)^2}, w=1/var(Ang),with weight: ",
    "  => Cost(Tor-restr): Optimization of C4=Sum{w(Tor_obs-Tor_cal)^2}, w=1/var(Tor),with weight: ",
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight: ",
    "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight: ",
    "  => Cost(FoFc-Powder): Optimization of C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight: ",
    "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight: ",
    "  => Cost(Anti_Bump): Optimization of C9=Sum{(dmin/d)**power}, with weight: ",
    "  => Cost(Powder_Profile): Optimization of C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight: ",
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with weight: "};
// Printed for the C5 part that comes along with C6, whose own text follows it in the report.
constexpr std::string_view c5_in_c6_text =
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight: ";
constexpr std::string_view c11_final_text =
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight: ";

// The characters from..to (counted from 1) of the text.
std::string columns(std::string_view text, std::size_t from, std::size_t to) {
  // substr throws when its start lies beyond the end, so a line too short to reach column from
  // gives an empty string instead. For example, columns 5 to 132 of "dmax 4.0" are " 4.0".
  if (from > text.size()) return {};
  return std::string(text.substr(from - 1, std::min(to, text.size()) - from + 1));
}

bool active(int c) { return Cost_Flags(c) != 0; }

// Raises the module's error flag and message but does not stop the caller, which has to return or
// test CostFun_Error itself.
void cost_failure(std::string_view text) { latx::raise_error(CostFun_Error, CostFun_Message, text); }

// Reads the values of line l of a keyword; true when every value is there. A
// value that is there but is no finite number is a failure that names the
// keyword, the line and the item.
template <class... T>
bool read_line_values(std::string_view keyword, int l, std::string_view text, T&&... values) {
  std::string message;
  const int status = read_list(text, &message, std::forward<T>(values)...);
  // Only the first bad field is recorded; later ones leave its message in place. A line that
  // merely has too few values returns false without raising an error, and the caller decides what
  // that means.
  if (status == runtime_iostat::iostat_bad_field && !CostFun_Error)
    cost_failure(" => " + std::string(keyword) + ", line " + std::to_string(l) + ": " + message);
  return status == runtime_iostat::iostat_ok;
}

// Reads the anti-bump relations of the DAMIN lines.
void read_anti_bump(const latx_structure_files::File_List_Type& lines) {
  // The matching lines are collected first because the arrays are allocated once, to the number of
  // relations. The blank in "damin " keeps longer words with the same beginning out.
  std::vector<int> relation_lines;
  for (int l = 1; l <= lines.nlines; ++l)
    if (l_case(adjustl(lines.line(l))).starts_with("damin ")) relation_lines.push_back(l);
  Anti_Bump_Count = static_cast<int>(relation_lines.size());
  // With no DAMIN line the arrays are left as they are, so Anti_Bump_Count has to be consulted
  // before they are used.
  if (Anti_Bump_Count == 0) return;
  Anti_Bump_Species1.allocate(latx::bounds{1, Anti_Bump_Count});
  Anti_Bump_Species2.allocate(latx::bounds{1, Anti_Bump_Count});
  Anti_Bump_Species1.fill("  ");
  Anti_Bump_Species2.fill("  ");
  Anti_Bump_Dmin.allocate(latx::bounds{1, Anti_Bump_Count});
  Anti_Bump_Power.allocate(latx::bounds{1, Anti_Bump_Count});
  // Counts the relations stored so far, which keeps the good ones contiguous. With three lines of
  // which the second is unreadable, lines one and three fill slots 1 and 2, and read ends at 2.
  int read = 0;
  for (int l : relation_lines) {
    // The species are read from the original line, not a lower-case copy, so they keep the case in
    // which they were written.
    std::string s1, s2;
    float dmin = 0.0f;
    int power = 0;
    // The values follow the keyword, also on a line that starts with blanks.
    if (!read_line_values("DAMIN", l, columns(adjustl(lines.line(l)), 7, 256), s1, s2, dmin, power)) continue;
    ++read;
    Anti_Bump_Species1(read) = fit_width(s1, 2);
    Anti_Bump_Species2(read) = fit_width(s2, 2);
    Anti_Bump_Dmin(read) = dmin;
    Anti_Bump_Power(read) = power;
  }
  // The arrays keep their allocated size, and only the count is lowered. Slots beyond it hold no
  // relation. A line with missing values ends up here as a warning, while a malformed number has
  // raised an error as well.
  if (read < Anti_Bump_Count) {
    write_line(6, " => Warning: some anti-bump relations are badly written! ");
    Anti_Bump_Count = read;
  }
}

// The weights written after a cost name of an OPTI line, at most n: the
// words up to the next name that are meant as numbers (a name begins with a
// letter, a number with a digit, a sign, a point, "nan" or "inf").
std::string weights_after(std::string_view rest, int n) {
  // Collects the words separated by blanks, to be read as a list afterwards. For the rest " 1.0
  // 3.0 dis-restr 2" and n = 2 the result is " 1.0 3.0"; for " dis-restr 2" it is empty, and the
  // caller keeps its default of 1.
  std::string weights;
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) {
    const std::size_t first = rest.find_first_not_of(' ', at);
    if (first == std::string_view::npos) break;
    // The last word has no blank after it, so npos is brought back to the length of the text.
    const std::size_t end = std::min(rest.find(' ', first), rest.size());
    const std::string word = l_case(rest.substr(first, end - first));
    // Accepting "nan" and "inf" as numbers passes them on to the reading and the finite check.
    // Taken as names, they would end the list and the default weight would be used silently.
    const bool number = std::string_view("0123456789+-.").find(word[0]) != std::string_view::npos ||
                        word.starts_with("nan") || word.starts_with("inf");
    if (!number) break;
    weights += " " + word;
    at = end;
  }
  return weights;
}

// Switches the costs of an OPTI line on and off, with their weights.
void read_opti(const std::string& line, int l, bool coord_read) {
  // Every cost is decided anew for each OPTI line. One that the line does not name is switched
  // off, so the last of several OPTI lines settles the choice.
  for (const Cost_Name& c : cost_names) {
    const std::size_t p = line.find(c.name);
    // The coordination cost compares with expected values, so its name counts only if a COOR line
    // was read successfully before this OPTI line.
    const bool found = p != std::string::npos && (c.cost != 8 || coord_read);
    if (!found) {
      Cost_Flags(c.cost) = 0;
      Cost_Weights(c.cost) = 0.0f;
      continue;
    }
    Cost_Flags(c.cost) = 1;
    const std::string rest = line.substr(p + c.name.size());
    // C6 is minimised together with C5 and takes two weights, C5 first. "bvs_coulomb 1 3" gives C5
    // the weight 1 and C6 the weight 3, although the flag of C5 is not set here.
    if (c.cost == 6) {
      float w5 = 1.0f;
      float w6 = 1.0f;
      const std::string weights = weights_after(rest, 2);
      // Writing only one of the two weights is allowed: the read then returns false without an
      // error, and the set-up goes on. Only a recorded failure ends the line.
      if (!weights.empty() && !read_line_values("OPTI", l, weights, w5, w6) && CostFun_Error) return;
      Cost_Weights(5) = w5;
      Cost_Weights(6) = w6;
      continue;
    }
    float w = 1.0f;
    const std::string weight = weights_after(rest, 1);
    if (!weight.empty() && !read_line_values("OPTI", l, weight, w)) return;
    Cost_Weights(c.cost) = w;
    if (c.cost == 8) {
      // The norm is 100 over the sum of the expected coordinations. Two atoms expecting 4 and 6
      // give 100 / 10 = 10. A sum of zero gives a norm of 0 instead of a division by zero.
      float total = 0.0f;
      for (int i = 1; i <= thermex_state::Atoms.natoms; ++i) total += thermex_state::Atoms.atoms(i).free_vars[expected_coordination_slot];
      Coord_Norm = total > 0.0f ? 100.0f / total : 0.0f;
    }
  }
}

// Handles the keywords in the order of the lines, which matters for COOR and OPTI. Unknown
// keywords are passed over, DAMIN among them, since read_anti_bump deals with it.
void read_keywords(const latx_structure_files::File_List_Type& lines) {
  bool coord_read = false;
  auto& atoms = thermex_state::Atoms;
  for (int l = 1; l <= lines.nlines; ++l) {
    std::string line = l_case(fit_width(adjustl(lines.line(l)), 132));
    if (latx_string_utilities::is_blank(line) || line[0] == '!' || line[0] == '#') continue;
    // Cuts a trailing remark, so that a cost name or number inside it is not taken as input.
    if (const std::size_t bang = line.find('!'); bang != std::string::npos) line.resize(bang);
    // Four characters decide the keyword, so COOR and COORD are the same. A shorter word is
    // matched with its blank, as in "tol ".
    const std::string key = fit_width(line, 4);
    if (key == "coor") {
      // One value is needed for each atom, in atom order, so the atom list has to be filled before
      // the lines are read.
      std::vector<float> values(static_cast<std::size_t>(atoms.natoms));
      // The values are taken all or none: if one is missing or malformed, the expected
      // coordination of all atoms becomes 0. Columns 5 to 12 are not looked at, and the numbers
      // start at column 13.
      const bool ok = read_line_values("COORD", l, columns(line, 13, 132), std::span<float>(values));
      for (int i = 1; i <= atoms.natoms; ++i)
        atoms.atoms(i).free_vars[expected_coordination_slot] = ok ? values[static_cast<std::size_t>(i - 1)] : 0.0f;
      coord_read = coord_read || ok;
    } else if (key == "opti") {
      read_opti(line, l, coord_read);
    } else if (key == "dmax") {
      float v = 0.0f;
      if (read_line_values("DMAX", l, columns(line, 5, 132), v)) Coord_Dmax = v;
    } else if (key == "tol ") {
      float v = 0.0f;
      if (read_line_values("TOL", l, columns(line, 5, 132), v)) {
        Bvs_Tolerance = v;
        Bvs_Tolerance_Given = true;
      }
    } else if (key == "radi") {
      // If neither word is found, Radiation_Code keeps its value; if both occur, the electron code
      // wins because it is tested last.
      if (line.find("xra") != std::string::npos || line.find("x-ra") != std::string::npos) Radiation_Code = "XRA";
      if (line.find("elect") != std::string::npos) Radiation_Code = "ELE";
    } else if (key == "wave") {
      float v = 0.0f;
      if (read_line_values("WAVE", l, columns(line, 5, 132), v)) Sf_Wavelength = v;
    }
  }
}

// The bond-valence atom list, the coordination record and the pair tables.
void set_up_bond_valence() {
  auto& atoms = thermex_state::Atoms;
  // Both allocations below are sized by the number of atoms, so an empty list is refused before
  // anything is set up.
  if (atoms.natoms == 0)
    return cost_failure(" Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
  latx_bond_valence::Allocate_BVS_Atom_List(atoms.natoms, Bvs_Atoms);
  // Atom i has the same index in both lists. The expected coordinations from the COOR line come
  // along, and the final report reads them from Bvs_Atoms.
  for (int i = 1; i <= atoms.natoms; ++i) Bvs_Atoms.Atoms(i) = atoms.atoms(i);
  latx_bond_valence::init_err_bondval();
  const int mult = thermex_state::SpG.Multiplicity;
  if (Bvs_Tolerance_Given)
    latx_bond_valence::Set_Species_List(Bvs_Atoms, mult, Bvs_Tolerance);
  else
    latx_bond_valence::Set_Species_List(Bvs_Atoms, mult);
  if (latx_bond_valence::err_bondval) return cost_failure(trim(latx_bond_valence::err_bondval_mess));
  latx_geometry::init_err_geom();
  // Coord_Dmax goes into this allocation, so the DMAX line must have been read by now.
  latx_geometry::Allocate_Coordination_Info(atoms.natoms, mult, Coord_Dmax, Max_Coor);
  if (latx_geometry::geom_error_flag) return cost_failure(trim(latx_geometry::geom_error_message));
  // Only C5 and C6 ask for the pair tables; C8 and C9 are set up with the species list and the
  // coordination record alone.
  if (active(5) || active(6)) {
    latx_bond_valence::Set_BVS_Tables(Bvs_Atoms);
    if (latx_bond_valence::err_bondval) cost_failure(trim(latx_bond_valence::err_bondval_mess));
  }
}

void cost_line(int unit, std::string_view text, int c, bool final) {
  std::string line = format_line("(a,f8.4)", text, Cost_Weights(c));
  // A cost too wide for its field widens it, where it gave asterisks.
  if (final) line += "  Final Cost: " + latx_string_utilities::wide_fixed(Cost_Values(c), 12, 4);
  write_line(unit, line);
}

void banner(int unit, std::string_view text) {
  const std::string rule(text.size(), '=');
  write_line(unit, "");
  write_line(unit, rule);
  write_line(unit, text);
  write_line(unit, rule);
  write_line(unit, "");
}

// Serves both reports. The final one adds the cost values, a blank line after each cost from C8
// on, and the atom list of C8.
void report(int unit, bool final) {
  for (int c = 0; c <= 11; ++c) {
    if (!active(c)) continue;
    // C6 brings C5 with it, so the C5 part gets a line of its own ahead of C6.
    if (c == 6) cost_line(unit, c5_in_c6_text, 5, final);
    cost_line(unit, final && c == 11 ? c11_final_text : cost_texts[static_cast<std::size_t>(c)], c, final);
    if (!final || c < 8) continue;
    write_line(unit, "");
    if (c != 8) continue;
    for (int i = 1; i <= Bvs_Atoms.Num_Atoms; ++i) {
      const auto& a = Bvs_Atoms.Atoms(i);
      // Atoms without an expected coordination carry zero there and are left out of the list.
      if (a.free_vars[expected_coordination_slot] < 0.001f) continue;
      write_line(unit, format_line("(a,a20,2f8.4)", "  Obs-Calc Coordination for Atom ", fit_width(a.label, 20),
                                   a.free_vars[expected_coordination_slot], a.free_vars[calculated_coordination_slot]));
    }
  }
}

// The first number of the cost set-up that is not finite, as the failure that names its keyword.
bool numbers_are_finite() {
  // This has to come before the weights are normalised: one infinite weight would make the sum
  // infinite and turn the others into zeros. The comma operator lets each return raise the failure
  // and yield false.
  for (int c = 0; c <= 11; ++c)
    if (!std::isfinite(Cost_Weights(c))) return cost_failure(" => OPTI: the weight of a cost is not a finite number"), false;
  const std::pair<const char*, float> values[] = {{"DMAX", Coord_Dmax}, {"TOL", Bvs_Tolerance}, {"WAVE", Sf_Wavelength}};
  for (const auto& [key, value] : values)
    if (!std::isfinite(value)) return cost_failure(std::string(" => ") + key + ": the value is not a finite number"), false;
  // Only the relations up to the reduced count are tested, because the slots after it were not
  // filled.
  for (int i = 1; i <= Anti_Bump_Count; ++i)
    if (!std::isfinite(Anti_Bump_Dmin(i)))
      return cost_failure(" => DAMIN: the minimal distance of relation " + std::to_string(i) + " is not a finite number"),
             false;
  return true;
}

}  // namespace

void Readn_Set_CostFunctPars(const latx_structure_files::File_List_Type& lines) {
  // Flags, weights and the distance limit go back to their defaults before any line is read, so a
  // keyword left out does not inherit these from an earlier set-up.
  latx::clear_error(CostFun_Error, CostFun_Message);
  Cost_Flags.fill(0);
  Cost_Weights.fill(0.0f);
  Coord_Dmax = 3.2f;
  read_anti_bump(lines);
  read_keywords(lines);
  // On a failure the weights stay as read and the bond-valence data are not set up, so the caller
  // has to test CostFun_Error before using the costs.
  if (CostFun_Error || !numbers_are_finite()) return;
  float total = 0.0f;
  for (int c = 0; c <= 11; ++c) total += Cost_Weights(c);
  // Scales the weights to a sum of 1: weights 1 and 3 become 0.25 and 0.75. A sum of zero is left
  // alone to avoid dividing by it.
  if (total > 0.0f)
    for (int c = 0; c <= 11; ++c) Cost_Weights(c) /= total;
  // The coordination cost counts the neighbours of the other sign within the
  // species' radii: it needs the bond-valence atom list too.
  if (active(5) || active(6) || active(8) || active(9)) set_up_bond_valence();
}

// The weights shown are the normalised ones, so they can differ from the numbers on the OPTI line.
void Write_CostFunctPars(int unit) {
  banner(unit, "= Cost functions to be minimized =");
  report(unit, false);
}

// Prints what the last call of General_Cost_Function left in Cost_Values, so at least one
// evaluation has to come first.
void Write_FinalCost(int unit) {
  banner(unit, "= Final Cost of minimized functions =");
  report(unit, true);
}

void General_Cost_Function(std::span<const float> v, float& cost) {
  for (int i = 1; i <= rc::Num_Refinable && i <= static_cast<int>(v.size()); ++i) {
    // The shift needs the old value, so it is taken before the next statement overwrites it.
    rc::Param_Shifts(i) = v[static_cast<std::size_t>(i - 1)] - rc::Param_Values(i);
    rc::Param_Values(i) = v[static_cast<std::size_t>(i - 1)];
  }
  // The atoms that own the changed parameters. A move of one parameter, and
  // the next move after a rejected one (two parameters), touch one or two
  // atoms: only what depends on them is recomputed.
  std::array<int, 2> moved{};
  int n_moved = 0;
  int changed = 0;
  for (int i = 1; i <= rc::Max_Refinable; ++i) {
    // Shifts up to 1.0e-5 count as no change and do not mark their atom as moved.
    if (!(std::fabs(rc::Param_Shifts(i)) > 1.0e-5f)) continue;
    ++changed;
    const int owner = rc::Param_Atom(i);
    // Several parameters of one atom count as one move. Shifts owned by atoms 4, 4 and 7 give
    // changed = 3 and n_moved = 2; a further owner raises n_moved to 3 and forces the full
    // calculation.
    if (n_moved > 0 && (moved[0] == owner || (n_moved == 2 && moved[1] == owner))) continue;
    if (n_moved < 2) moved[static_cast<std::size_t>(n_moved)] = owner;
    ++n_moved;
  }
  // When nothing has changed, the costs are computed in full too, so a call with the current
  // parameters rebuilds every active cost from scratch.
  const bool incremental = changed >= 1 && n_moved <= 2;
  auto& atoms = thermex_state::Atoms;
  if (incremental) {
    Changed_Atom = moved[0];
    rc::State_Vector_To_Atom_Params(atoms);
  } else {
    // n_moved may exceed 2 here while moved holds two entries; resetting it keeps the span below
    // within the array.
    n_moved = 0;
    rc::State_Vector_To_Atom_Params(atoms, "V");
  }
  const std::span<const int> moved_atoms(moved.data(), static_cast<std::size_t>(n_moved));
  auto& refs = thermex_observations::Obs_Reflections;
  const auto& spg = thermex_state::SpG;
  // The structure-factor costs call this first. The wavelength matters only in the full
  // calculation: C7 passes that of the observations, the others Sf_Wavelength.
  const auto structure_factors = [&](float lambda) {
    if (incremental)
      latx_structure_factors::Structure_Factors_By_Mode(refs, atoms, spg, moved_atoms, n_moved, "CO", Radiation_Code);
    else
      latx_structure_factors::Calc_Structure_Factors(atoms, spg, refs, Radiation_Code, lambda);
  };
  // C5, C6, C8 and C9 share one coordination calculation per evaluation, made by whichever active
  // cost comes first.
  bool coordination_done = false;
  const auto coordination = [&] {
    if (coordination_done) return;
    if (incremental)
      for (int a : moved_atoms) latx_geometry::Calc_Coordination_Atom(a, Max_Coor, Coord_Dmax, thermex_state::Cell, spg, atoms);
    else
      latx_geometry::Calc_Coordination_All(Max_Coor, Coord_Dmax, thermex_state::Cell, spg, atoms);
    coordination_done = true;
  };
  // A restraint cost in full, or with the restraints of the moved atoms recomputed.
  const auto restraints = [&](void (*single)(int, float&), float& value) {
    // Atom number 0 asks for all restraints. Otherwise value still holds the cost of the previous
    // evaluation, and each moved atom's call works on it, so Cost_Values must not be cleared
    // between evaluations.
    if (!incremental) return single(0, value);
    for (int a : moved_atoms) single(a, value);
  };
  cost = 0.0f;
  for (int c = 0; c <= 11; ++c) {
    if (!active(c)) continue;
    // A reference, so each result stays in Cost_Values for the next incremental step and for the
    // final report.
    float& value = Cost_Values(c);
    switch (c) {
      case 0: structure_factors(Sf_Wavelength); Cost_F2obs_F2cal(value); break;
      case 1: structure_factors(Sf_Wavelength); Cost_Fobs_Fcal(value); break;
      case 2: restraints(Cost_Dis_Restr_Atom, value); break;
      case 3: restraints(Cost_Ang_Restr_Atom, value); break;
      case 4: restraints(Cost_Tor_Restr_Atom, value); break;
      case 5: coordination(); latx_bond_valence::BVS_Instability_Cost(Bvs_Atoms, value); break;
      // Cost_Values(5) is handed over as well, since the C5 part is added to the total along with
      // C6.
      case 6: coordination(); latx_bond_valence::BVS_Coulomb_Cost(Bvs_Atoms, Cost_Values(5), value); break;
      case 7: structure_factors(thermex_observations::Obs_Wavelength); Cost_FoFc_Powder(value); break;
      case 8:
        // Without C5 or C6, which leave the calculated coordinations, they are counted here.
        if (!active(5) && !active(6)) {
          coordination();
          latx_bond_valence::BVS_Coordination_Numbers(Bvs_Atoms);
        }
        Cost_Coordination(value);
        break;
      case 9: coordination(); Cost_Anti_Bump(value); break;
      // Takes C10 and C11, which share one function.
      default: structure_factors(Sf_Wavelength); Cost_Powder_Profile(value); break;
    }
    cost += Cost_Weights(c) * value;
    // With only C6 active, weights 0.25 and 0.75 and values C5 = 8 and C6 = 4, the total is 0.75 *
    // 4 + 0.25 * 8 = 5.
    if (c == 6) cost += Cost_Weights(5) * Cost_Values(5);
  }
}

}  // namespace thermex_costs
