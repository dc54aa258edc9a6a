// PowderCELL and CaRIne cell files, and the inputs of the structure-solution
// programs (SIR97, SHELXS/T, SUPERFLIP).
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_io {

namespace cs = calc_state;
namespace lat = latx_atomic_tables;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::commit_output;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

void trace(const char* name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, name);
}

void framed(const std::string& text) {
  write_screen_and_log("");
  write_screen_and_log(text);
  write_screen_and_log("");
}

void fill_table() {
  if (lat::Periodic_Table.size() == 0) lat::Fill_Periodic_Table();
}

// The output name of the PowderCELL and CaRIne writers: the structure file
// read last, whose structure is held, named up to the last "." of its own
// name with the suffix of its kind, so that sub.dir/x.y.cif gives
// sub.dir/x.y_CIF.CEL and x.z.cif beside it a file of its own; empty when
// no structure was read.
std::string cell_file_name(const std::string& extension) {
  const std::string& kind = cs::structure_source_kind;
  if (kind.empty()) {
    framed(" ! A CIF file has to be read first !");
    calc_shell::count_refused_request();
    return "";
  }
  const std::string source = lsu::trim(cs::structure_source_name);
  if (calc_shell::name_dot(source) == std::string::npos) return "tabulon" + extension;
  return source.substr(0, source.rfind('.')) + "_" + lsu::trim(kind) + extension;
}

std::string stripped(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

// Whether the number of the current group builds it again: a group in
// another setting than the number's own (P 4/n of origin choice 2, P 1 21/n 1)
// does not.
bool number_gives_current_group() {
  return cs::current_space_group.SG_Num > 0 && text_gives_current_group(std::to_string(cs::current_space_group.SG_Num));
}

// The text of the rgnr line, which the reader builds the group of: the
// group's number, or, where the number gives another setting, the symbol
// that gives the group's own; empty for a group that neither gives.
std::string cel_group_text() {
  const auto& g = cs::current_space_group;
  if (number_gives_current_group()) return rf::format_line("(I3)", g.SG_Num);
  for (const std::string& symbol : {lsu::trim(cs::current_space_group_symbol), lsu::trim(g.HM_Symb)})
    if (!symbol.empty() && symbol.size() <= 20 && text_gives_current_group(symbol)) return symbol;
  return "";
}

}  // namespace

// ------------------------------------------------------------- PowderCELL

void CREATE_CEL_FROM_CIF() {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, " . routine : CREATE_CEL_FROM_CIF");
  cs::CEL_file_name = cell_file_name(".CEL");
  if (cs::CEL_file_name.empty() || !group_known_for(cs::CEL_file_name)) return;
  const std::string group = cel_group_text();
  if (group.empty()) {
    framed("  >>> The space group " + group_name_said() + " is in a setting that neither its " +
           "number nor a symbol gives: " + cs::CEL_file_name + ", which names its group so, is not written <<<");
    return calc_shell::count_refused_request();
  }
  fill_table();
  // The atomic number of each atom, that of the element of its species (an
  // ion, Fe3+, is its element's): one of none would not read back.
  std::vector<int> numbers;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const std::string species = lsu::fit_width(lsu::u_case(lsu::trim(remove_ion_charge(a.type))), 2);
    int z = 0;
    for (int k = 1; k <= lat::num_periodic_rows && z == 0; ++k)
      if (lat::Periodic_Table(k).Symbol == species) z = lat::Periodic_Table(k).Z;
    if (z == 0) {
      framed("  >>> Atom " + lsu::trim(a.label) + " is of the species '" + lsu::trim(a.type) + "', of no element: " +
             cs::CEL_file_name + ", which gives each atom its atomic number, is not written <<<");
      return calc_shell::count_refused_request();
    }
    numbers.push_back(z);
  }
  std::ostringstream out;
  const auto& p = cs::current_cell.par;
  out << "CELL " << rf::format_line_apart("(6F10.4)", p[0], p[1], p[2], p[3], p[4], p[5]) << "\n";
  // A structure of no atom says so too: without the count its rgnr line
  // would be read as its atom.
  if (cs::nb_atoms != 1) out << "natom " << rf::format_line("(I4)", cs::nb_atoms) << "\n";
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    // The atom's label as its name, which the reader takes back (the element
    // of an unlabelled atom), and B after the occupancy, as PowderCELL writes
    // it, so that it reads back.
    std::string name = lsu::trim(a.label);
    if (name.empty()) name = lsu::trim(remove_ion_charge(a.type));
    std::replace(name.begin(), name.end(), ' ', '_');
    if (name.size() < 2) name.resize(2, ' ');
    out << name << "  "
        << rf::format_line("(I3,4F10.5)", numbers[std::size_t(i - 1)], a.x[0], a.x[1], a.x[2], a.occ)
        << calc_shell::fixed_field(a.biso, 10, 5) << "\n";
  }
  out << "rgnr " << group << "\n";
  if (commit_output(cs::CEL_file_name, out)) report_created(cs::CEL_file_name);
}

namespace {

// A structure file that cannot be read stops its reading (false) and fails
// the run; the lines after it run, at the keyboard and in a keyword file alike.
bool refused_CEL(const std::string& text) {
  framed(text);
  calc_shell::count_refused_request();
  return false;
}

}  // namespace

bool read_CEL_input_file(std::string_view file_name) {
  trace("read_CEL_input_file");
  const std::string name = lsu::trim(file_name);
  std::ifstream in(name);
  fill_table();
  auto next = [&](std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = lsu::adjustl(line.substr(0, std::min<std::size_t>(256, line.size())));
    return true;
  };
  std::string line;
  if (!next(line) || lsu::u_case(line).compare(0, 4, "CELL") != 0) return refused_CEL(" Error reading " + name + " at line 1 (CELL).");
  {
    // Six numbers of a cell, or no structure: a cell that closes none (an
    // angle of 190 degrees) is refused as a CELL line typed is.
    std::istringstream w(line.size() > 5 ? line.substr(5) : "");
    std::string t;
    std::array<float, 6> p{};
    int read = 0;
    while (read < 6 && w >> t && calc_shell::read_real(t, p[std::size_t(read)])) ++read;
    static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
    if (read < 6 && w)
      return refused_CEL(" Error reading " + name + " at line 1 (CELL), field " + std::to_string(read + 1) + " (" +
                         names[read] + "): \"" + t + "\" is not a decimal number in the range of a real.");
    const std::string fault = read < 6 ? "six numbers of a cell are needed"
                                       : latx_crystal_metrics::cell_fault({p[0], p[1], p[2]}, {p[3], p[4], p[5]});
    if (!fault.empty()) return refused_CEL(" Error reading " + name + " at line 1 (CELL): " + fault + ".");
    // Nor deviations: those of the structure read before are not this cell's.
    cs::current_cell.par = p;
    cs::current_cell.esd = {};
    cs::current_cell.esd_places = {};
    cs::cell_esd_known = false;
  }
  flag("CELL") = true;
  if (!next(line)) return refused_CEL(" Error reading " + name + " at line 2 (natom).");
  int line_number = 2;
  // A number of the file that does not read is said with its line and field.
  const auto unreadable = [&](int field, const std::string& what, const std::string& word, const std::string& why) {
    return refused_CEL(" Error reading " + name + " at line " + std::to_string(line_number) + ", field " +
                       std::to_string(field) + " (" + what + "): \"" + word + "\" " + why + ".");
  };
  bool pending = false;
  int count = 1;
  if (lsu::u_case(line).compare(0, 5, "NATOM") == 0) {
    std::istringstream w(line.size() > 6 ? line.substr(6) : "");
    std::string t;
    if (!(w >> t) || !calc_shell::read_int(t, count) || count < 0)
      return unreadable(2, "natom", t, "is no number of atoms");
  } else {
    pending = true;
  }
  if (count > 1000) {
    write_screen_and_log("  > Only the first 1000 atoms are kept.");
    count = 1000;
  }
  cs::nb_atoms = count;
  for (int i = 1; i <= count; ++i) {
    if (!pending && !next(line)) break;
    if (!pending) ++line_number;
    pending = false;
    int fields = 0;
    calc_shell::count_fields(line, fields);
    if (fields < 5) return refused_CEL("  > Problem reading " + name + " file. Wrong format ?");
    std::istringstream w(line);
    std::vector<std::string> f(static_cast<std::size_t>(fields));
    for (auto& t : f) w >> t;
    cs::Atom_Entry& a = cs::current_atoms(i);
    a = {};
    a.label = calc_shell::held_label(f[0], i);
    a.given_label = f[0];
    int z = 0;
    if (!calc_shell::read_int(f[1], z)) return unreadable(2, "atomic number", f[1], "is no atomic number");
    for (int k = 1; k <= lat::num_periodic_rows; ++k)
      if (lat::Periodic_Table(k).Z == z) {
        a.type = lsu::fit_width(lat::Periodic_Table(k).Symbol, 4);
        break;
      }
    if (lsu::is_blank(a.type))
      return unreadable(2, "atomic number", f[1], "is the atomic number of no element of the periodic table");
    static const char* const names[5] = {"x", "y", "z", "occupancy", "B"};
    const int numbers = fields == 6 ? 4 : fields == 7 ? 5 : 3;
    float* const values[5] = {&a.x[0], &a.x[1], &a.x[2], &a.occ, &a.biso};
    for (int k = 0; k < numbers; ++k)
      if (!calc_shell::read_real(f[std::size_t(2 + k)], *values[k]))
        return unreadable(3 + k, names[k], f[std::size_t(2 + k)], "is not a decimal number in the range of a real");
  }
  if (!next(line)) return refused_CEL(" Error reading " + name + " (rgnr).");
  ++line_number;
  if (lsu::u_case(line).compare(0, 4, "RGNR") == 0) {
    // A group the line does not give leaves the atoms without symmetry: the
    // file is refused, its line named.
    const std::string group = lsu::trim(line.size() > 5 ? line.substr(5) : "");
    namespace lcs = latx_crystallographic_symmetry;
    lcs::Space_Group_Type trial;
    const bool error_before = lcs::err_symm;
    const std::string message_before = lcs::err_symm_mess;
    if (!group.empty()) lcs::Set_SpaceGroup(group, trial);
    const bool built = !group.empty() && !lcs::err_symm && trial.Multiplicity > 0;
    lcs::err_symm = error_before;
    lcs::err_symm_mess = message_before;
    if (!built)
      return refused_CEL(" Error reading " + name + " at line " + std::to_string(line_number) + " (rgnr): " +
                         (group.empty() ? std::string("the line names no space group")
                                        : "\"" + group + "\" is no space-group number or symbol") +
                         ".");
    cs::current_space_group_symbol = lsu::fit_width(group, 20);
    calc_shell::run_handler("space_group_info");
    if (cs::current_space_group.SG_Num == 0) {
      latx_crystallographic_symmetry::Set_SpaceGroup(lsu::trim(cs::current_space_group_symbol), cs::current_space_group);
    }
    if (cs::current_space_group.SG_Num != 0) flag("SPGR") = true;
  }
  // The file gives no content: the species and their numbers come from the
  // atoms, so that the absorption and density know them.
  if (flag("SPGR")) content_from_atoms();
  // Nor a title or a Z: those of the structure read before are not this one's.
  cs::current_title = std::string(80, ' ');
  drop_z_of_previous_file();
  return true;
}

// ---------------------------------------------------------------- CaRIne

namespace {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The rhombohedral groups, whose number the file gives with the axes it
// describes them on.
bool rhombohedral_number(int ng) {
  return ng == 146 || ng == 148 || ng == 155 || ng == 160 || ng == 161 || ng == 166 || ng == 167;
}

// The structure as a file that names its group by the number alone gives it:
// the cell and the atoms' coordinates in the setting the number stands for.
struct ace_structure {
  std::array<float, 6> cell{};
  std::vector<vec3<float>> x;
};

// The current structure in the setting of its group's number: as held when
// the number gives the group (a rhombohedral group on rhombohedral axes too,
// which the file says), else carried by the change of setting x' = P x + p
// into the number's setting, said; false, said and counted as a refused
// request, for a group of no tabulated setting or no change the library finds.
bool structure_for_ace(ace_structure& ace) {
  namespace lcs = latx_crystallographic_symmetry;
  namespace lcm = latx_crystal_metrics;
  const lcs::Space_Group_Type& held = cs::current_space_group;
  const int ng = held.SG_Num;
  ace.cell = cs::current_cell.par;
  for (int i = 1; i <= cs::nb_atoms; ++i) ace.x.push_back(cs::current_atoms(i).x);
  const std::string group = group_name_said();
  if (ng <= 0) {
    framed("  >>> The space group " + group + " is of no tabulated setting: " + ACE_file_name +
           ", which names its group by its number, is not written <<<");
    calc_shell::count_refused_request();
    return false;
  }
  if (number_gives_current_group()) return true;
  lcs::Space_Group_Type table;
  const bool error_before = lcs::err_symm;
  const std::string message_before = lcs::err_symm_mess;
  lcs::Set_SpaceGroup(std::to_string(ng), table);
  const bool rhombohedral_axes = rhombohedral_number(ng) && text_gives_current_group(lsu::trim(table.HM_Symb) + ":r");
  lcs::err_symm = error_before;
  lcs::err_symm_mess = message_before;
  if (rhombohedral_axes) return true;
  mat3<double> P{};
  vec3<double> p{};
  if (!lcs::Setting_Change_Between(held, table, P, p)) {
    framed("  >>> The space group " + group + " is in a setting that its number, " + std::to_string(ng) +
           ", does not give, and no change of setting carries it into " + lsu::trim(table.HM_Symb) + ": " +
           ACE_file_name + ", which names its group by its number, is not written <<<");
    calc_shell::count_refused_request();
    return false;
  }
  // The new basis in the old one: (a', b', c') = (a, b, c) P^-1, rows of the
  // matrix that the cell routine takes.
  const mat3<double> Q = latx_math_3d::invert(P);
  mat3<float> rows{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) rows(i, j) = float(Q(j, i));
  lcm::Cell_Type cell, moved;
  const auto& c = cs::current_cell.par;
  lcm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  lcm::change_setting_cell(cell, rows, moved);
  ace.cell = {moved.lengths[0], moved.lengths[1], moved.lengths[2], moved.angles[0], moved.angles[1], moved.angles[2]};
  for (vec3<float>& x : ace.x) {
    const vec3<double> old{x[0], x[1], x[2]};
    const vec3<double> now = latx_math_3d::matmul(P, old);
    for (int k = 0; k < 3; ++k) x[std::size_t(k)] = float(now[std::size_t(k)] + p[std::size_t(k)]);
  }
  // The new origin in the old coordinates, x = -P^-1 p, each component
  // between -1/2 and 1/2.
  const vec3<double> o = latx_math_3d::matmul(Q, p);
  vec3<float> origin{};
  for (int k = 0; k < 3; ++k) origin[std::size_t(k)] = float(-o[std::size_t(k)] - std::ceil(-o[std::size_t(k)] - 0.5)) + 0.0f;
  std::string change;
  lcs::get_setting_info(rows, origin, change);
  write_screen_and_log("");
  write_screen_and_log("  > " + ACE_file_name + " gives the space group by its number, " + std::to_string(ng) +
                       ", which stands for the setting " + lsu::trim(table.HM_Symb) + ": the structure, held in " + group +
                       ", is written in that setting (" + lsu::trim(change) + ")");
  return true;
}

}  // namespace

void CREATE_ACE_FROM_CIF() {
  trace("CREATE_ACE_FROM_CIF");
  ACE_file_name = cell_file_name(".ACE");
  if (ACE_file_name.empty() || !group_known_for(ACE_file_name)) return;
  ace_structure ace;
  if (!structure_for_ace(ace)) return;
  std::ostringstream out;
  const auto& p = ace.cell;
  auto num = [](float v, const char* fmt) { return stripped(rf::format_line(fmt, v)); };
  const char tab = '\t';
  out << "CaRIne Crystallography 3.0\n"
      << "Cell Standard ASCII File=" << ACE_file_name << "\n"
      << "File Version Number=1\n\n"
      << "Colors Refered to: Mendele\xEF" "ev Table\n\n"
      << "----------------------\nCell Definition\n----------------------\n\n"
      << "Cell Parameters(\xC5 and \xB0)\n"
      << "a=" << num(p[0], "(F15.5)") << tab << "b=" << num(p[1], "(F15.5)") << tab << "c=" << num(p[2], "(F15.5)") << "\n"
      << "alpha=" << num(p[3], "(F15.5)") << tab << "beta=" << num(p[4], "(F15.5)") << tab << "gamma="
      << num(p[5], "(F15.5)") << "\n\n"
      << "System=CEL\n"
      << "Space Group Number=" << cs::current_space_group.SG_Num << "\n";
  if (rhombohedral_number(cs::current_space_group.SG_Num)) {
    const bool hexagonal = std::fabs(p[3] - 90.0f) < 0.00001f && std::fabs(p[5] - 120.0f) < 0.00001f;
    out << (hexagonal ? "Hexagonal description" : "Trigonal description") << "\n";
  }
  out << "Only Non Equivalent Positions are listed\n"
      << "Number of positions in Cell=" << cs::nb_atoms << "\n\n"
      << "Atom" << tab << "Oxi." << tab << "X" << tab << "Y" << tab << "Z" << tab << "R(\xC5)" << tab << "Occ.\n";
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const vec3<float>& x = ace.x[std::size_t(i - 1)];
    out << stripped(a.type) << tab << "0+" << tab << num(x[0], "(F8.5)") << tab << num(x[1], "(F8.5)") << tab
        << num(x[2], "(F8.5)") << tab << "1" << tab << num(a.occ, "(F5.2)") << "\n";
  }
  if (commit_output(ACE_file_name, out)) report_created(ACE_file_name);
}

// ------------------------------------------------------ structure solution

namespace {

bool check_mandatory_keyword(const std::string& keyword, const std::string& program) {
  bool present = false;
  std::string message;
  if (keyword == "CELL") present = flag("CELL");
  else if (keyword == "SPGR") present = cs::current_space_group.Multiplicity > 0;
  else if (keyword == "FILE") present = flag("FILE");
  // A formula gives the cell content with its Z: one that was never given
  // (the 1 of a formula alone) gives none.
  else present = flag("CONT") || flag("SFAC") || (flag("CHEM") && flag("ZUNIT") && !cs::z_unit_assumed);
  if (present) return true;
  if (keyword == "CHEM")
    message = "  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to create an input file " +
              program + " <<<";
  else
    message = "  >>> " + keyword + " keyword is mandatory to create an input file for " + program + " <<<";
  framed(message);
  calc_shell::count_refused_request();
  return false;
}

bool checks_pass(const std::string& program) {
  for (const char* k : {"CELL", "SPGR", "FILE", "CHEM"})
    if (!check_mandatory_keyword(k, program)) return false;
  return true;
}

// The name the FILE keyword gave the reflection file, and the file of SHELX
// layout that was read for it (the file itself, or the one a CIF, a raw or
// another kind of file was turned into).
std::string hkl_name() { return lsu::trim(cs::hkl_file.name); }
std::string hkl_file_read() {
  const std::string shelx = lsu::trim(calc_reflections::HKL_SHELX_file);
  return shelx.empty() ? hkl_name() : shelx;
}

}  // namespace

namespace {

// The SIR97 input file; false when the group has no symbol to give it. The
// file names its group by the Hermann-Mauguin symbol alone: a group built from
// a file's operators outside the table has none.
bool write_SIR_file() {
  if (!checks_pass("SIR97")) return true;
  const std::string hm = lsu::trim(cs::current_space_group.HM_Symb);
  if (hm.empty() || lsu::u_case(hm) == "UNKNOWN") {
    framed("  >>> The space group was built from its operators and has no symbol: the input file for SIR97, "
           "which names the group by its symbol, is not written <<<");
    return false;
  }
  std::ostringstream out;
  const std::string file = hkl_name();
  const std::size_t dot = calc_shell::name_dot(file);
  const std::string structure = dot == std::string::npos ? "" : file.substr(0, dot);
  const auto& p = cs::current_cell.par;
  out << "%window\n%structure " << structure << "\n%init\n%job " << structure << "   in " << hm << "\n%data\n"
      << "      Cell         " << rf::format_line_apart("(6F12.5)", p[0], p[1], p[2], p[3], p[4], p[5]) << "\n"
      << "      Space        " << hm << "\n"
      << "      Content      " << lsu::fit_width(cs::current_formula.formula_text, 256) << "\n"
      << "      Reflections  " << hkl_file_read() << "\n"
      << "      Format (3i4,2F8.2)\n      Fosquare\n%normal\n%invariants\n%phase\n%fourier\n%menu\n"
      << "      shelx  " << structure << ".res\n%end\n";
  if (commit_output("tabulon_SIR97.in", out)) framed("   >> tabulon_SIR97.in input file for SIR97 has been created");
  return true;
}

}  // namespace

// Asked for alone, a SIR97 file that cannot be written fails the run; among
// the structure-solution files the others stand without it.
void create_SIR_file() {
  trace("create_SIR_file");
  if (!write_SIR_file()) calc_shell::count_refused_request();
}

void create_SHELXS_file() {
  trace("create_SHELXS_file");
  if (!checks_pass("SHELXS")) return;
  std::ostringstream out;
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  const float lambda = cs::current_wavelength < 0.01f ? 0.71073f : calc_cifout::data_wavelength();
  out << "TITL " << lsu::trim(cs::current_title) << "\n"
      << "CELL " << rf::format_line_apart("(F8.5,3(1X,F8.4),3(1X,F8.3))", lambda, p[0], p[1], p[2], p[3], p[4], p[5]) << "\n"
      << "ZERR " << rf::format_line_apart("(F8.2,3(1X,F8.4),3(1X,F8.3))", cs::current_z_unit, e[0], e[1], e[2], e[3], e[4], e[5])
      << "\n"
      << "LATT " << rf::format_line("(I6)", get_SHELX_nlatt()) << "\n";
  for (const std::string& text : calc_calcs::shelx_symm_operators(cs::current_space_group))
    out << "SYMM " << lsu::fit_width(text, 50) << "\n";
  const int n = std::min(cs::current_formula.formula_n_elements, 99);
  if (n == 0) {
    out << "SFAC ?\nUNIT ?\n";
  } else {
    std::string sfac = "SFAC ", unit = "UNIT ";
    for (int i = 1; i <= n; ++i) {
      sfac += " " + lsu::fit_width(cs::current_formula.formula_element(i), 6);
      unit += " " + rf::format_line_apart("(F6.1)", cs::current_formula.cell_content(i));
    }
    out << sfac << "\n" << unit << "\n";
  }
  out << "TEMP " << rf::format_line_apart("(F8.0)", calc_settings::create_ins.temperature) << "\n";
  if (flag("SIZE")) {
    const auto& s = cs::current_crystal_size;
    out << "SIZE  " << rf::format_line_apart("(3(1X,F6.3))", s[0], s[1], s[2]) << "\n";
  }
  out << "PATT\nHKLF  4\nEND\n";
  if (commit_output("tabulon_SHELXS.ins", out)) framed("   >> tabulon_SHELXS.ins input file for SHELXS/T has been created");
}

void create_SUPERFLIP_file() {
  if (!checks_pass("SUPERFLIP")) return;
  std::ostringstream out;
  const auto& p = cs::current_cell.par;
  const auto& g = cs::current_space_group;
  out << "# Superflip input file from Tabulon\n\ntitle " << lsu::trim(cs::current_title) << "\nperform CF\nterminal yes\n\n"
      << "# keywords describing the file output\n\noutputfile superflip.xplor\noutputformat xplor\n\n"
      << "# keywords describing crystallographic data\n\ndimension 3\nrealdimension 3\nvoxel  AUTO\n"
      << "cell " << rf::format_line_apart("(6F10.4)", p[0], p[1], p[2], p[3], p[4], p[5]) << "\n"
      << "lambda " << rf::format_line_apart("(F10.5)", calc_cifout::data_wavelength()) << "\n\n"
      << "# Space group  " << lsu::trim(g.HM_Symb) << "\n\nsymmetry\n";
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::string op;
    for (char c : lsu::trim(g.SymopSymb(k))) {
      if (c == ',') op += "  ";
      else if (c == 'x' || c == 'X') op += "x1";
      else if (c == 'y' || c == 'Y') op += "x2";
      else if (c == 'z' || c == 'Z') op += "x3";
      else op += c;
    }
    out << lsu::fit_width(op, 48) << "\n";
  }
  // The formula of the formula unit, as the CHEM keyword gives it (Pb S O4).
  std::string formula = lsu::trim(lsu::adjustl(calc_geometry::molecular_formula));
  if (formula == "?") formula.clear();
  out << "endsymmetry\ncenters\n 0.00000 0.00000 0.00000\nendcenters\n\n# keywords influencing the algorithm\n\n"
      << "derivesymmetry yes\nsearchsymmetry average\ndelta AUTO\nweakratio   0.00\nbiso        2.500\n"
      << "randomseed  AUTO\nmaxcycles 10000\nnormalize no\n"
      << (formula.empty() ? std::string("#composition C62 H46 N14 (cell content !)") : "composition " + formula) << "\n"
      << "polish yes\ncoverage yes\nconvergencemode normal       0.80\nexpandedlog no\nbestdensities 1\nrepeatmode  1\n\n"
      << "# Reflection list, as intensities (F**2)\n\ndataformat shelx\nfbegin  " << hkl_file_read() << "\nendf\n";
  if (commit_output("tabulon_SUPERFLIP.in", out)) framed("   >> tabulon_SUPERFLIP.in input file for SUPERFLIP has been created");
}

void create_solve_files() {
  trace("create_SIR_file");
  write_SIR_file();
  create_SHELXS_file();
  create_SUPERFLIP_file();
}

}  // namespace calc_io
