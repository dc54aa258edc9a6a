// Writers of the current structure as other programs' input files: CFL
// keyword files, SHELXL instruction files and refinement control-file
// templates. Each creates its file in the current folder, replacing one of
// that name, and reports it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_atomic_tables.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsf = latx_structure_files;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::commit_output;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

constexpr float eight_pi2 = 78.95684f;

void trace(const char* name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, name);
}

// A text right-aligned in six columns (a longer one keeps its first six).
std::string a6(std::string_view text) {
  std::string t = lsu::trim(text);
  if (t.size() > 6) t = t.substr(0, 6);
  return std::string(6 - t.size(), ' ') + t;
}

// The name up to the first "." of its file name (a dot of a folder, as in
// "../x.cif", does not count).
std::string stem_to_first_dot(std::string_view name) {
  const std::size_t p = calc_shell::name_dot(name);
  return p == std::string_view::npos ? std::string() : std::string(name.substr(0, p));
}

}  // namespace

std::vector<std::string> file_labels(int width) {
  std::vector<std::string> labels;
  for (int i = 1; i <= cs::nb_atoms; ++i) labels.push_back(cs::current_atoms(i).label);
  return lsf::Labels_Unique_At_Width(labels, width);
}

void list_renamed_atoms(const std::vector<std::string>& names, std::string_view heading, std::string_view file) {
  std::vector<std::string> labels;
  for (int i = 1; i <= cs::nb_atoms; ++i) labels.push_back(cs::current_atoms(i).label);
  list_renamed_atoms(names, heading, file, labels);
}

void list_renamed_atoms(const std::vector<std::string>& names, std::string_view heading, std::string_view file,
                        const std::vector<std::string>& labels) {
  std::vector<std::string> renamed;
  // an atom whose label others share is named by its number too
  const auto shared = [&labels](const std::string& label) {
    int n = 0;
    for (const std::string& other : labels) n += lsu::u_case(lsu::trim(other)) == lsu::u_case(label);
    return n > 1;
  };
  for (std::size_t k = 0; k < labels.size() && k < names.size(); ++k) {
    const std::string label = lsu::trim(labels[k]);
    if (names[k] == label) continue;
    renamed.push_back("   > Atom " + label + (shared(label) ? " (atom " + std::to_string(k + 1) + ")" : std::string()) +
                      " is " + names[k] + " in " + std::string(file));
  }
  if (renamed.empty()) return;
  write_screen_and_log("");
  write_screen_and_log(heading);
  for (const std::string& line : renamed) write_screen_and_log(line);
}

void report_created(const std::string& name) {
  write_screen_and_log("");
  write_screen_and_log("   >> " + lsu::trim(name) + " file has been created.");
  write_screen_and_log("");
}

std::string output_name(std::string_view input, std::string_view kind, std::string_view ending, std::string_view fixed) {
  const std::string in = lsu::trim(input);
  if (calc_shell::name_dot(in) == std::string::npos) return std::string(fixed);
  return stem_to_first_dot(in) + "_" + lsu::trim(kind) + std::string(ending);
}

bool group_known_for(const std::string& file) {
  if (!cell_known_for(file)) return false;
  if (cs::current_space_group.Multiplicity >= 1) return true;
  write_screen_and_log("");
  write_screen_and_log("  >>> No space group is known: " + file + " is not written <<<");
  write_screen_and_log("");
  calc_shell::count_refused_request();
  return false;
}

bool cell_known_for(const std::string& file) {
  if (flag("CELL")) return true;
  write_screen_and_log("");
  write_screen_and_log("  >>> No cell is known: " + file + " is not written <<<");
  write_screen_and_log("");
  calc_shell::count_refused_request();
  return false;
}

bool species_known_for(const std::string& file) {
  // An atom line without its species reads as another atom (a CFL reader
  // takes its x for the species).
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    if (!lsu::is_blank(cs::current_atoms(i).type)) continue;
    write_screen_and_log("");
    write_screen_and_log("  >>> Atom " + lsu::trim(cs::current_atoms(i).label) + " has no chemical species: " + file +
                         " is not written <<<");
    write_screen_and_log("");
    calc_shell::count_refused_request();
    return false;
  }
  return true;
}

std::string group_name_said() {
  const auto& g = cs::current_space_group;
  for (const std::string& name : {calc_calcs::origin_choice_symbol(g), lsu::trim(g.HM_Symb),
                                  calc_shell::listed_group_name(), lsu::trim(g.Hall_Symb), lsu::trim(g.GenHall_Symb)})
    if (!name.empty()) return name;
  return "of the structure";
}

std::string group_name_for_files() {
  const std::string named = calc_calcs::origin_choice_symbol(cs::current_space_group);
  return named.empty() ? lsu::trim(cs::current_space_group_symbol) : named;
}

bool symbol_gives_current_group() { return text_gives_current_group(cs::current_space_group_symbol); }

bool text_gives_current_group(std::string_view text) {
  namespace lcs = latx_crystallographic_symmetry;
  const lcs::Space_Group_Type& held = cs::current_space_group;
  const std::string symbol = lsu::trim(text);
  if (held.Multiplicity <= 0) return true;
  if (symbol.empty()) return false;
  // The trial leaves the symmetry module's error state as it found it.
  const bool error_before = lcs::err_symm;
  const std::string message_before = lcs::err_symm_mess;
  lcs::Space_Group_Type g;
  lcs::Set_SpaceGroup(symbol, g);
  const bool built = !lcs::err_symm && g.Multiplicity == held.Multiplicity;
  lcs::err_symm = error_before;
  lcs::err_symm_mess = message_before;
  if (!built) return false;
  // Translations compared modulo whole cell edges.
  const auto same = [](const lcs::Sym_Oper_Type& a, const lcs::Sym_Oper_Type& b) {
    if (a.Rot_Mat != b.Rot_Mat) return false;
    for (std::size_t k = 0; k < 3; ++k) {
      const float d = a.Transl[k] - b.Transl[k];
      if (std::abs(d - std::round(d)) > 1.0e-3f) return false;
    }
    return true;
  };
  for (int i = 1; i <= held.Multiplicity; ++i) {
    bool found = false;
    for (int j = 1; j <= g.Multiplicity && !found; ++j) found = same(held.SymOp(i), g.SymOp(j));
    if (!found) return false;
  }
  return true;
}

// -------------------------------------------------------------------- CFL

namespace {

// A number after a blank, right-aligned in w columns with its decimals, in
// more columns when it needs them (a B of 157.91368 whole, where F8.5 would
// write asterisks).
std::string cfl_field(double value, int w, int decimals) {
  const std::string text =
      lsu::trim(lsu::adjustl(rf::format_line("(F60." + std::to_string(decimals) + ")", value)));
  return " " + std::string(std::size_t(std::max(0, w - int(text.size()))), ' ') + text;
}

// A value of the structure in such a field, with at least d decimals and as
// many as the decimal it holds has, so that it reads back as the value it
// is: the 8.46685 typed for a cell length, the site occupation factor
// 0.020833334 of a full site of m/M = 1/48, where d decimals cut them. A
// float of noise is allowed: a typed value that came through a computation
// one float beside its own is written as typed.
std::string cfl_value(float value, int w, int d) {
  return cfl_field(rf::shortest_decimal(value, 1), w, std::max(d, rf::shortest_decimals(value, 1)));
}

}  // namespace

void create_CFL_file(std::string_view input_file_name, std::string_view file_kind) {
  trace("create_CFL_file");
  CFL_file_name = output_name(input_file_name, file_kind, ".CFL", "tabulon_.CFL");
  if (!cell_known_for(CFL_file_name)) return;
  if (!species_known_for(CFL_file_name)) return;
  std::ostringstream out;
  const auto& p = cs::current_cell.par;
  // TITLE, the title keyword of every CFL reader of the suite (the library's
  // readers do not take SHELX's TITL).
  out << "TITLE " << lsu::trim(cs::current_title) << "\n";
  out << calc_shell::cfl_occupancy_note << "\n";
  out << "CELL  ";
  for (std::size_t k = 0; k < 6; ++k) out << cfl_value(p[k], 8, k < 3 ? 4 : 3);
  out << "\n";
  // The wavelength as it was given or read (1.54184), not the anode line it is locked to.
  if (flag("WAVE")) out << "WAVE " << cfl_value(calc_cifout::data_wavelength(), 8, 5) << "\n";
  if (flag("ZUNIT")) out << "ZUNIT " << rf::format_line_apart("(F4.1)", cs::current_z_unit) << "\n";
  if (flag("SIZE")) {
    const auto& s = cs::current_crystal_size;
    out << "SIZE  " << rf::format_line_apart("(3(1X,F6.3))", s[0], s[1], s[2]) << "\n";
  }
  if (flag("SFAC")) {
    const int n = std::min(cs::current_formula.formula_n_elements, 99);
    std::string sfac = "SFAC ", unit = "UNIT ";
    for (int i = 1; i <= n; ++i) {
      sfac += " " + lsu::fit_width(cs::current_formula.formula_element(i), 6);
      unit += " " + rf::format_line_apart("(F6.1)", cs::current_formula.cell_content(i));
    }
    out << sfac << "\n" << unit << "\n";
  }
  if (flag("SPGR") && symbol_gives_current_group()) {
    out << "SPGR " << group_name_for_files() << "\n";
  } else if (flag("SPGR")) {
    // A group with no symbol of the tables: its full operator list, one SYMM
    // line each, which the structure-file readers build the group from.
    const latx_crystallographic_symmetry::Space_Group_Type& g = cs::current_space_group;
    for (int k = 1; k <= g.Multiplicity; ++k) out << "SYMM " << lsu::trim(g.SymopSymb(k)) << "\n";
  }
  // A label keeps six characters: those cut alike are kept apart.
  const std::vector<std::string> labels = file_labels(6);
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    std::string line = "ATOM " + a6(labels[std::size_t(i - 1)]) + a6(a.type) + cfl_value(a.x[0], 8, 5) +
                       cfl_value(a.x[1], 8, 5) + cfl_value(a.x[2], 8, 5);
    // B stands before the occupancy, as every reader of the line takes them.
    // The occupancy is the site occupation factor of every CFL file, the
    // chemical one times m/M, so that a full site on a mirror of P n m a reads
    // 0.5 in the structure-file readers; the note above tells the calculator's
    // own reader to take it back to the chemical occupancy. Both are written
    // whatever the occupancy: one above 1 is the atom's as given.
    line += cfl_field(a.biso, 8, 5) + cfl_value(site_occupation_factor(i), 8, 5);
    out << line << "\n";
  }
  if (!commit_output(CFL_file_name, out)) return;
  list_renamed_atoms(labels, "   > The labels of a CFL file keep six characters:", CFL_file_name);
  report_created(CFL_file_name);
}

// ------------------------------------------------------------------ SHELX

int get_SHELX_nlatt() {
  trace("get_SHELX_nlatt");
  shelx.latt = calc_calcs::shelx_lattice_number(cs::current_space_group);
  return shelx.latt;
}

namespace {

// The CELL, SFAC and UNIT lines of the SHELX writers.
std::string shelx_cell_line() {
  const auto& p = cs::current_cell.par;
  const float lambda = cs::current_wavelength < 0.01f ? 0.71073f : calc_cifout::data_wavelength();
  return "CELL " + rf::format_line_apart("(F8.5,3(1X,F8.4),3(1X,F8.3))", lambda, p[0], p[1], p[2], p[3], p[4], p[5]);
}

std::string shelx_zerr_line() {
  const auto& e = cs::current_cell.esd;
  return "ZERR " + rf::format_line_apart("(F8.2,3(1X,F8.4),3(1X,F8.3))", cs::current_z_unit, e[0], e[1], e[2], e[3], e[4], e[5]);
}

// The species of an instruction file, in the order of SFAC, with the number
// of atoms of each in the cell (UNIT), and the SFAC number of each atom.
struct ins_species {
  std::vector<std::string> symbols;
  std::vector<float> cell_counts;
  std::vector<int> of_atom;
};

// The chemical symbol of an atom: that of its type ("O2-" is O), else that of
// its label ("Pb1" is Pb); empty when neither holds one.
std::string chemical_symbol_of(const cs::Atom_Entry& a) {
  for (const std::string& text : {a.type, a.label}) {
    std::string symbol(2, ' ');
    int z = 0;
    latx_atomic_tables::Get_Chemical_Symbol(lsu::trim(text), symbol, &z);
    if (z > 0) return lsu::trim(symbol);
  }
  return {};
}

// The species given (SFAC and UNIT, CHEM or CONT) or, without them, those of
// the atoms, each counted in the cell as multiplicity times occupancy, as
// SHELX reads UNIT. False, with the reason said, when an atom has no species:
// an instruction file without them cannot be read.
bool species_for_ins(const std::string& file, ins_species& s) {
  const cs::Formula_Record& f = cs::current_formula;
  for (int j = 1; j <= std::min(f.formula_n_elements, 99); ++j) {
    s.symbols.push_back(lsu::trim(f.formula_element(j)));
    s.cell_counts.push_back(f.cell_content(j));
  }
  const bool given = !s.symbols.empty();
  std::string fault = given || cs::nb_atoms > 0 ? "" : "no species are given (SFAC and UNIT, CHEM or CONT) and no atoms";
  for (int i = 1; i <= cs::nb_atoms && fault.empty(); ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const std::string symbol = chemical_symbol_of(a);
    int index = 0;
    get_sfac_index(a.type, index);
    if (index == 0 && !symbol.empty()) get_sfac_index(symbol, index);
    if (index == 0 && !given && !symbol.empty()) {
      const auto listed = std::find(s.symbols.begin(), s.symbols.end(), symbol);
      index = static_cast<int>(listed - s.symbols.begin()) + 1;
      if (listed == s.symbols.end()) {
        s.symbols.push_back(symbol);
        s.cell_counts.push_back(0.0f);
      }
      s.cell_counts[std::size_t(index - 1)] += float(site_multiplicity(a.x)) * a.occ;
    }
    if (index == 0)
      fault = "atom " + lsu::trim(a.label) + " (type " + lsu::trim(a.type) + ") is " +
              (symbol.empty() ? "of no chemical species" : symbol + ", which SFAC does not list");
    s.of_atom.push_back(index);
  }
  if (fault.empty()) return true;
  write_screen_and_log("");
  write_screen_and_log("  >>> The species of the instruction file are not known: " + fault + ". " + file +
                       " is not written <<<");
  write_screen_and_log("");
  calc_shell::count_refused_request();
  return false;
}

void write_sfac_unit(std::ostream& out, const ins_species& s) {
  std::string sfac = "SFAC ", unit = "UNIT ";
  for (std::size_t j = 0; j < s.symbols.size(); ++j) {
    sfac += " " + lsu::fit_width(s.symbols[j], 6);
    unit += " " + rf::format_line_apart("(F6.1)", s.cell_counts[j]);
  }
  out << sfac << "\n" << unit << "\n";
}

void write_symm_lines(std::ostream& out) {
  for (const std::string& text : calc_calcs::shelx_symm_operators(cs::current_space_group))
    out << "SYMM " << lsu::fit_width(text, 50) << "\n";
}

}  // namespace

std::vector<std::string> shelx_atom_names(const std::vector<std::string>& labels) {
  std::vector<std::string> elements;
  for (int i = 1; i <= cs::nb_atoms; ++i) elements.push_back(remove_ion_charge(cs::current_atoms(i).type));
  return lsf::SHELX_Atom_Names(labels, elements);
}

void create_INS_file(std::string_view input_name, std::string_view input_type) {
  trace("create_INS_file");
  const std::string in = lsu::trim(input_name);
  INS_output_file = in == "tabulon.ins" ? in : stem_to_first_dot(in) + "_" + lsu::trim(input_type) + ".INS";
  // SHELX reads a file without LATT as centrosymmetric.
  if (!group_known_for(INS_output_file)) return;
  ins_species species;
  if (!species_for_ins(INS_output_file, species)) return;
  std::ostringstream out;
  out << "TITL " << lsu::trim(cs::current_title) << "\n";
  out << shelx_cell_line() << "\n";
  if (flag("ZUNIT")) out << shelx_zerr_line() << "\n";
  out << "LATT " << rf::format_line("(I6)", get_SHELX_nlatt()) << "\n";
  write_symm_lines(out);
  write_sfac_unit(out, species);
  for (const char* line : {"ACTA", "BOND $H", "WPDB -2", "L.S. 4", "WGHT 0.2", "FVAR 0.1"}) out << line << "\n";
  std::vector<std::string> labels;
  for (int i = 1; i <= cs::nb_atoms; ++i) labels.push_back(cs::current_atoms(i).label);
  const std::vector<std::string> names = shelx_atom_names(labels);
  // An atom whose B is below 1e-5 A2 (none given, or one that SHELX would
  // not start from) is written with U 0.03, which it keeps once the file is
  // written, said.
  constexpr float default_biso = 2.3687053f;
  std::vector<int> replaced;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const float b = a.biso < 1e-5f ? default_biso : a.biso;
    if (b != a.biso) replaced.push_back(i);
    const std::string number = rf::format_line("(I4)", species.of_atom[std::size_t(i - 1)]);
    out << lsu::fit_width(names[std::size_t(i - 1)], 8) << " " << number
        << rf::format_line_apart("(5F10.5)", a.x[0], a.x[1], a.x[2], 10.0f + site_occupation_factor(i), b / eight_pi2) << "\n";
  }
  out << "HKLF  4\nEND\n";
  if (!commit_output(INS_output_file, out)) return;
  list_renamed_atoms(names, "   > SHELX atom names hold at most four letters and digits, one name to each atom:", INS_output_file);
  // The atoms of no B named, the first eight of them.
  std::string without_b;
  int named = 0, unnamed = 0;
  for (const int i : replaced) {
    cs::Atom_Entry& a = cs::current_atoms(i);
    if (a.biso == 0.0f && named == 8)
      ++unnamed;
    else if (a.biso == 0.0f)
      without_b += (named++ == 0 ? "" : ", ") + lsu::trim(a.label);
    else
      write_screen_and_log("   > Atom " + lsu::trim(a.label) + ": its B, " +
                           lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", a.biso))) + " A2, is below 1e-5: " +
                           lsu::trim(INS_output_file) + " gives it U 0.03000 (B 2.36871 A2), which it keeps");
    a.biso = default_biso;
  }
  if (!without_b.empty())
    write_screen_and_log("   > The atoms of no B (" + without_b +
                         (unnamed > 0 ? " and " + std::to_string(unnamed) + " more" : std::string()) +
                         ") are given U 0.03000 (B 2.36871 A2) in " + lsu::trim(INS_output_file) + ", which they keep");
  report_created(INS_output_file);
}

// ------------------------------------------------------- control template

namespace {

// A value read from text, for a field of d decimals: the decimal typed for
// it when it has no more decimals than that (89.475, which F10.6 of its float
// writes 89.474998), a float of noise allowed for one that came through a
// computation; a value of more decimals is the float, rounded as before (the
// decimal 0.362645 would round down where its float rounds up).
double typed(float x, int d) { return rf::shortest_decimals(x, 1) <= d ? rf::shortest_decimal(x, 1) : x; }

}  // namespace

namespace {

// The species of an atom as the refinement program's tables name it, and
// their rows: for X-rays the row of the species itself, an ion typed with
// its charge after the sign or before it (Fe3+, Fe+3, O2-, Cl-) written as
// the element, the sign and the charge (FE+3, O-2, CL-1), and an ion the
// table does not hold as its element, said; for neutrons the element, whose
// scattering length the charge does not change. Empty for a species of no
// element, which no table holds.
std::string refinement_species(const cs::Atom_Entry& atom, bool xrays) {
  namespace lat = latx_atomic_tables;
  const std::string type = lsu::trim(atom.type);
  std::size_t n = 0;
  while (n < type.size() && n < 2 && std::isalpha(static_cast<unsigned char>(type[n]))) ++n;
  std::string element = type.substr(0, n);
  const std::string charge = type.substr(n);
  if (lat::Xray_FF_Table.size() == 0) lat::Fill_Xray_FF_Table();
  if (lat::Periodic_Table.size() == 0) lat::Fill_Periodic_Table();
  const auto in_xray_table = [](const std::string& key) {
    for (int r = 1; r <= lat::num_xray_rows; ++r)
      if (lsu::trim(lat::Xray_FF_Table(r).Symb) == key) return true;
    return false;
  };
  // The element of one letter or two (Cl, not C of a species "Cl").
  const auto is_element = [](const std::string& symbol) {
    for (int r = 1; r <= lat::num_periodic_rows; ++r)
      if (lsu::trim(lat::Periodic_Table(r).Symbol) == lsu::u_case(symbol)) return true;
    return false;
  };
  if (n == 2 && !is_element(element)) element = type.substr(0, 1);
  if (element.empty() || !is_element(element)) return "";
  const std::size_t sign_at = charge.find_first_of("+-");
  const std::string digits = sign_at == std::string::npos ? "" : charge.substr(0, sign_at) + charge.substr(sign_at + 1);
  const bool ion = element.size() == type.size() - charge.size() && sign_at != std::string::npos &&
                   (sign_at == 0 || sign_at == charge.size() - 1) &&
                   (digits.empty() || (digits.size() == 1 && std::isdigit(static_cast<unsigned char>(digits[0]))));
  if (!xrays) return lsu::u_case(element);
  if (!ion) return in_xray_table(lsu::l_case(type)) ? type : lsu::u_case(element);
  const std::string key = lsu::l_case(element) + charge[sign_at] + (digits.empty() ? "1" : digits);
  if (in_xray_table(key)) return lsu::u_case(key);
  write_screen_and_log("   > Atom " + lsu::trim(atom.label) + ": the ion " + type + " has no X-ray scattering factors " +
                       "of its own in the refinement program's table: the control file gives it those of " +
                       lsu::u_case(element));
  return lsu::u_case(element);
}

}  // namespace

void create_PCR_file(std::string_view input_name, std::string_view input_type) {
  trace("create_PCR_file");
  const std::string in = lsu::trim(input_name);
  PCR_output_file = in == "tabulon.pcr" ? in : stem_to_first_dot(in) + "_" + lsu::trim(input_type) + ".PCR";
  // A phase without its space group symbol is no control file, nor one of a
  // symbol that gives another group (a group built from operators of no
  // tabulated setting has none).
  if (!group_known_for(PCR_output_file) || !species_known_for(PCR_output_file)) return;
  if (!text_gives_current_group(cs::current_space_group.HM_Symb)) {
    write_screen_and_log("");
    write_screen_and_log("  >>> The space group " + group_name_said() + " has no symbol that " +
                         "gives it: " + PCR_output_file + ", which names its group by its symbol, is not written <<<");
    write_screen_and_log("");
    return calc_shell::count_refused_request();
  }
  current_pattern = cs::current_beam.beam_xrays ? x_pattern : n_pattern;
  const Pattern_Set& s = current_pattern;
  std::ostringstream out;
  const std::string dashes = "!" + std::string(79, '-');
  const auto& p = cs::current_cell.par;
  out << "COMM PCR file created by TABULON\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rf::format_line("(I4)", s.job) << "   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   1   1\n"
      << "!\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   1   0   1   0   4   0   0   1   6   1   1   0   0   1   1\n"
      << "!\n"
      << "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n"
      << rf::format_line("(2F9.6)", typed(pdp_wave, 6), typed(pdp_wave, 6))
      << "  1.00000   70.000  6.0000  0.7899  0.0000  160.00    0.0000  0.0000\n"
      << "!\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
      << "  1  0.10  1.00  1.00  1.00  1.00" << rf::format_line("(3F10.4)", typed(s.xmin, 4), typed(s.step, 4), typed(s.xmax, 4))
      << "   0.000   0.000\n"
      << "!\n!\n"
      << "   0    !Number of refined parameters\n"
      << "!\n"
      << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
      << " 0.00000   00.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
      << "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
      << rf::format_line("(F12.3)", typed(s.background, 3)) << "    0.000       0.000       0.000       0.000       0.000\n"
      << "       00.00       00.00       00.00       00.00       00.00       00.00\n"
      << dashes << "\n"
      << "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
      << dashes << "\n"
      << (lsu::is_blank(cs::current_title) ? std::string("Phase #1:") : lsu::trim(cs::current_title)) << "\n"
      << "!\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      << rf::format_line("(I4)", cs::nb_atoms)
      << "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0\n"
      << lsu::trim(cs::current_space_group.HM_Symb) << "             <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  // The species the refinement program's tables hold, or no file.
  std::vector<std::string> species;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    species.push_back(refinement_species(cs::current_atoms(i), cs::current_beam.beam_xrays));
    if (!species.back().empty()) continue;
    write_screen_and_log("");
    write_screen_and_log("  >>> Atom " + lsu::trim(cs::current_atoms(i).label) + " is of the species '" +
                         lsu::trim(cs::current_atoms(i).type) + "', of no element that the refinement program's tables hold: " +
                         PCR_output_file + " is not written <<<");
    write_screen_and_log("");
    return calc_shell::count_refused_request();
  }
  // The refinement program reads a name of six characters at most, apart
  // from the species: those cut alike are kept apart.
  const std::vector<std::string> labels = file_labels(6);
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    out << lsu::fit_width(labels[std::size_t(i - 1)], 8) << lsu::fit_width(species[std::size_t(i - 1)], 4)
        << rf::format_line_apart("(5(1X,F8.5))", typed(a.x[0], 5), typed(a.x[1], 5), typed(a.x[2], 5),
                                typed(a.biso, 5), typed(site_occupation_factor(i), 5)) << "   0   0   0    0\n"
        << "                 0.00     0.00     0.00     0.00     0.00\n";
  }
  out << "!-------> Profile Parameters for Pattern #  1\n"
      << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      << rf::format_line("(F10.6,F10.5)", typed(s.scale, 6), typed(s.eta0, 5)) << "   0.00000   0.00000   0.00000   0.00000       0\n"
      << "     0.000     0.000     0.000     0.000     0.000     0.000\n"
      << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
      << rf::format_line_apart("(4(1X,F10.6))", typed(s.u, 6), typed(s.v, 6), typed(s.w, 6), typed(s.eta1, 6)) << "   0.000000   0.000000   0.000000    0\n"
      << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      << "!     a          b         c        alpha      beta       gamma\n"
      << rf::format_line_apart("(6(1X,F10.6))", typed(p[0], 6), typed(p[1], 6), typed(p[2], 6), typed(p[3], 6),
                                typed(p[4], 6), typed(p[5], 6)) << "\n"
      << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
      << "0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      << "   0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  if (!commit_output(PCR_output_file, out)) return;
  list_renamed_atoms(labels, "   > The labels of a control file keep six characters:", PCR_output_file);
  report_created(PCR_output_file);
}

// ------------------------------------------------------------------- TIDY

void create_TIDY_file(std::string_view input_name, std::string_view input_type) {
  trace("create_TIDY_file");
  TIDY_output_file = output_name(input_name, input_type, "_tidy.dat", "tabulon_tidy.dat");
  if (!cell_known_for(TIDY_output_file)) return;
  std::ostringstream out;
  const auto& p = cs::current_cell.par;
  const std::vector<std::string> labels = file_labels(4);
  out << " " << lsu::u_case(lsu::trim(cs::current_space_group.HM_Symb)) << "\n"
      << rf::format_line_apart("(6F10.4)", p[0], p[1], p[2], p[3], p[4], p[5]) << "\n\n";
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    // Into [0, 1) as its fields write it, by the rule of INSIDE.
    cs::vec3<float> x = a.x;
    calc_calcs::reduce_coord_to_cell(x, 5);
    out << lsu::fit_width(labels[std::size_t(i - 1)], 4)
        << rf::format_line_apart("(4F10.5)", x[0], x[1], x[2], site_occupation_factor(i)) << "\n";
  }
  out << "END\n";
  if (!commit_output(TIDY_output_file, out)) return;
  list_renamed_atoms(labels, "   > The labels of a TIDY file keep four characters:", TIDY_output_file);
  report_created(TIDY_output_file);
}

}  // namespace calc_io
