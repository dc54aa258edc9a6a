// The cell content as chemistry: species found in the element table, atomic
// densities, molecular formula and weight, electrons and crystal density.
#include <cmath>

#include "calc_elements.h"
#include "calc_geometry.h"
#include "calc_geometry_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_geometry {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ce = calc_elements;
using calc_shell::write_screen_and_log;

namespace {

// The element of the species, when the table knows it.
const ce::Element_Record* element(int i) {
  const int slot = atom_type_index[std::size_t(i)];
  return slot >= 1 && slot <= ce::atomic_table_slots ? &ce::atomic_data_table(slot) : nullptr;
}

// A share in per cent, 0 of an empty whole.
float percent(float part, float whole) { return whole > 0.0f ? part * 100.0f / whole : 0.0f; }

}  // namespace

std::string formula_piece(const std::string& symbol, float count) {
  if (!(count >= 0.0f) || !std::isfinite(count)) return "?";
  // Two decimals at most, and no more than the count needs; a count of 1000
  // or more whole, in the columns it takes.
  std::string digits = lsu::trim(lsu::adjustl(rf::format_line_widened("(f7.2)", count)));
  if (const std::size_t last = digits.find_last_not_of('0'); last != std::string::npos) digits.erase(last + 1);
  if (digits.ends_with('.')) digits.pop_back();
  if (digits.starts_with('.')) digits.insert(0, "0");
  return symbol + (digits == "1" ? "" : digits);
}

bool atomic_identification() {
  trace(3, "atomic_identification");
  ce::fill_element_names_and_weights();
  auto& f = cs::current_formula;
  // Every species is looked up anew: none keeps the slot of an earlier content.
  bool all = true;
  for (int i = 1; i <= f.formula_n_elements; ++i) {
    f.formula_element(i) = lsu::adjustl(f.formula_element(i));
    atom_type_index[std::size_t(i)] = ce::match_symbol(lsu::trim(f.formula_element(i)));
    if (atom_type_index[std::size_t(i)] != 0) continue;
    all = false;
    calc_shell::count_refused_request();
    empty_line();
    write_screen_and_log("   !!! " + lsu::trim(f.formula_element(i)) + ": incorrect atomic symbol !!");
  }
  return all;
}

bool content_identified() {
  for (int i = 1; i <= cs::current_formula.formula_n_elements; ++i)
    if (!element(i)) return false;
  return true;
}

void atomic_density_calculation() {
  trace(2, "atomic_density_calculation");
  const bool show = cs::results_output;
  if (show) {
    write_screen_and_log(" ");
    line("          Atomic density ");
    line("          --------------");
    write_screen_and_log(" ");
    line("    Atom     nb atoms/cm3 E22");
    write_screen_and_log(" ");
  }
  const auto& f = cs::current_formula;
  float total = 0.0f;
  for (int i = 1; i <= f.formula_n_elements; ++i) {
    atomic_density[std::size_t(i)] = f.cell_content(i) / cell_volume * 1.0e24f;
    total += atomic_density[std::size_t(i)];
    if (show) line(rf::format_line_apart("(a8,10x,f9.2)", lsu::trim(f.formula_element(i)), atomic_density[std::size_t(i)] / 1.0e22f));
  }
  if (show) {
    empty_line();
    line(rf::format_line_apart("(5x,a,f9.2,a)", "           => Atomic density = ", total / 1.0e22f, " E22 atoms/cm3"));
    empty_line();
  }
}

void molecular_weight() {
  trace(2, "molecular_weight");
  const bool show = cs::results_output;
  if (show) {
    write_screen_and_log(" ");
    line("          Molecular features ");
    line("          ------------------");
  }
  auto& f = cs::current_formula;
  const int n = f.formula_n_elements;
  std::vector<std::string> pieces(std::size_t(n + 1), "?");
  for (int i = 1; i <= n; ++i) {
    std::string symbol = lsu::trim(f.formula_element(i));
    if (symbol.size() == 2) symbol[1] = char(std::tolower(static_cast<unsigned char>(symbol[1])));
    f.formula_element(i) = symbol;
    if (!calc_shell::flag("CHEM")) f.formula_count(i) = f.cell_content(i) / cs::current_z_unit;
    pieces[std::size_t(i)] = lsu::trim(formula_piece(symbol, f.formula_count(i)));
  }
  mol_weight = 0.0f;
  nb_electrons = 0;
  if (n > 0) {
    molecular_formula.clear();
    for (int i = 1; i <= n; ++i) molecular_formula += " " + pieces[std::size_t(i)];
  }
  // A formula with an element the table does not know has no weight.
  const bool known = content_identified();
  float total_atoms = 0.0f;
  for (int i = 1; known && i <= n; ++i) {
    const ce::Element_Record& e = *element(i);
    mol_weight += e.weight * f.formula_count(i);
    total_atoms += f.formula_count(i);
    // Truncated after each species, as the count of electrons is defined.
    const float electrons = float(nb_electrons) + float(e.z) * f.formula_count(i);
    nb_electrons = electrons < 2.0e9f ? static_cast<int>(electrons) : 2000000000;
  }
  // Counts whose weight or shares a real cannot hold make no formula: refused
  // before anything of it is listed.
  if (known && !(std::isfinite(mol_weight) && std::isfinite(total_atoms))) {
    empty_line();
    write_screen_and_log("  !! The formula" + molecular_formula + " has no molecular weight a real can hold: no molecular features !!");
    empty_line();
    calc_shell::count_refused_request();
    mol_weight = 0.0f;
    nb_electrons = 0;
    molecular_formula = "?";
    return;
  }
  // Species without a count (atoms whose sites no group multiplies) give no
  // formula and no weight, which a weight of 0 would claim.
  bool counted = false;
  for (int i = 1; i <= n; ++i) counted = counted || f.formula_count(i) != 0.0f;
  if (n > 0 && !counted) {
    std::string species;
    for (int i = 1; i <= n; ++i) species += " " + lsu::trim(f.formula_element(i));
    molecular_formula = "?";
    mol_weight = 0.0f;
    nb_electrons = 0;
    if (!show) return;
    empty_line();
    line("   >> Molecular formula: unknown (no count of" + species + " in the cell)");
    empty_line();
    line("   >> Molecular weight: unknown");
    empty_line();
    return;
  }
  if (!show) return;
  empty_line();
  line("   >> Molecular formula: " + lsu::trim(molecular_formula));
  empty_line();
  if (!known) {
    line("   >> Molecular weight: unknown (the formula holds an element that is not known)");
    empty_line();
    return;
  }
  line(rf::format_line_apart("(a,f8.2)", "   >> Molecular weight: ", mol_weight));
  empty_line();
  line(rf::format_line_apart("(a,i6)", "   >> Total number of electrons in the molecule: ", nb_electrons));
  write_screen_and_log(" ");
  line("    Atom       Z      Atomic weight    Stoechiometry        % atomic        % weight");
  write_screen_and_log(" ");
  for (int i = 1; i <= n; ++i) {
    const ce::Element_Record& e = *element(i);
    const float sto = f.formula_count(i);
    line(rf::format_line_apart("(a8,4x,i4,11x,f8.4,11x,f6.2,2(10x,f6.2))", lsu::trim(f.formula_element(i)), e.z, e.weight,
                         sto, percent(sto, total_atoms), percent(e.weight * sto, mol_weight)));
  }
}

void density_calculation() {
  trace(2, "density_calculation");
  // Without a weight (an unknown element) or a volume there is no density.
  crystal_density = 0.0f;
  if (!(mol_weight > 0.0f) || !(cell_volume > 0.0f)) return;
  crystal_density = cs::current_z_unit * mol_weight / (0.6022f * cell_volume);
  if (!cs::results_output) return;
  empty_line();
  line(rf::format_line_apart("(1x,a,f9.3)", "   >> Density (g/cm3)    = ", crystal_density));
  empty_line();
}

bool content_fits_cell() {
  const auto& f = cs::current_formula;
  for (int i = 1; i <= f.formula_n_elements; ++i) {
    const float n = f.cell_content(i);
    if (n >= 0.0f && n <= max_atoms_per_A3 * cell_volume) continue;
    // The content is kept, but what a content in this cell gives is not
    // computed: the values of the content before it are no longer its own.
    crystal_density = 0.0f;
    atomic_density.fill(0.0f);
    calc_shell::run_if_registered("absorption_cleared");
    empty_line();
    const std::string count = std::isfinite(n) ? rf::free_form(n) + " atoms" : "beyond the range of a real";
    write_screen_and_log("  !! The cell content of " + lsu::trim(f.formula_element(i)) + ", " + count +
                         ", is no count of atoms in a cell of " +
                         lsu::trim(lsu::adjustl(rf::format_line("(F12.2)", cell_volume))) +
                         " A3: no atomic density, density or absorption !!");
    empty_line();
    calc_shell::count_refused_request();
    return false;
  }
  return true;
}

bool content_in_cell() {
  atomic_identification();
  const bool z = calc_shell::flag("ZUNIT");
  if (calc_shell::flag("CELL") && cell_volume < 0.1f) volume_calculation("no_out");
  const bool cell = calc_shell::flag("CELL") && content_fits_cell();
  if (cell) atomic_density_calculation();
  if (z) molecular_weight();
  if (cell && z) density_calculation();
  return cell;
}

void cell_content_chain() {
  // The absorption coefficient of the content closes the chain (atomic data module).
  if (content_in_cell()) calc_shell::run_if_registered("absorption_calculation");
}

}  // namespace calc_geometry
