// The 3-D viewer file (.TDW) of the current structure: title, group, cell,
// atoms with their radii, the bond lines of the element pairs present and a
// polyhedron line; the viewer can be started on it.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "calc_io.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

// The element symbols that take part in the bond table.
const char* const bond_symbols[] = {"AL", "AU", "B",  "BA", "BR", "C",  "CA", "CE", "CL", "CO", "CR", "CS", "CU",
                                    "F",  "FE", "H",  "HF", "HG", "I",  "IN", "IR", "K",  "LI", "MO", "MG", "MN",
                                    "N",  "NA", "ND", "NI", "O",  "P",  "PD", "PT", "RE", "RU", "S",  "SB", "SE",
                                    "SI", "SN", "SR", "TI", "U",  "V",  "Y",  "YB", "ZN", "ZR"};

// One line per first symbol: its rows as second=distance.
const char* const bond_table[][2] = {
    {"C", "C=1.7 B=1.7 BR=2. F=2. N=1.7 O=1.7 P=2. S=2. SE=2. H=1.4"},
    {"B", "B=2. F=2. N=2. O=2."},
    {"N", "N=1.7 O=1.7 H=1.4"},
    {"AL", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"AU", "C=2.6 CL=2.6 I=2.6 O=2.6 S=2.6 SE=2.6"},
    {"BA", "N=2.9 O=2.9"},
    {"CA", "N=2.9 O=2.9"},
    {"CE", "N=2.9 O=2.9"},
    {"CL", "O=2.0"},
    {"CO", "C=2.6 CL=2.6 F=2.6 N=2.6 O=2.6 P=2.6 SE=2.6"},
    {"CR", "C=2.6 CL=2.6 N=2.6 O=2.6 P=2.6 SE=2.6"},
    {"CU", "C=2.6 CL=2.6 F=2.6 N=2.6 O=2.6 P=2.6 SE=2.6"},
    {"CS", "N=2.9 O=2.9"},
    {"FE", "C=2.6 CL=2.6 N=2.6 O=2.6 P=2.6 SE=2.6"},
    {"HF", "CL=2.9 N=2.9 O=2.9 P=2.6 S=2.6 SE=2.6"},
    {"HG", "HG=3.0 SB=3.0 I=3.5"},
    {"I", "I=2.6 C=2.6 HG=3.4 SB=3.4"},
    {"IN", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"IR", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"K", "C=2.9 N=2.9 O=2.9"},
    {"LI", "N=2.5 O=2.5"},
    {"MG", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"MN", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"MO", "C=2.6 CL=2.6 F=2.6 N=2.6 O=2.6 P=2.6 SE=2.6"},
    {"NA", "C=2.6 CL=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"ND", "CL=2.9 N=2.9 O=2.9 P=2.6 S=2.6 SE=2.6"},
    {"NI", "C=2.6 CL=2.6 F=2.6 N=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"O", "H=1.4"},
    {"P", "F=2.0 O=2.0"},
    {"PD", "C=2.6 CL=2.6 N=2.6 P=2.6 S=2.6 SE=2.6"},
    {"PT", "C=2.6 CL=2.6 N=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"RE", "C=2.6 CL=2.6 N=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"RU", "C=2.6 CL=2.6 N=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"S", "F=2.0 O=2.0"},
    {"SB", "SB=3.0"},
    {"SE", "O=2.0"},
    {"SI", "SI=2.4 C=2. H=2. N=2.4 O=2.4"},
    {"SN", "C=2. CL=2. F=2. N=2. O=2. S=2. SE=2."},
    {"SR", "N=2.9 O=2.9 CL=2.9"},
    {"TI", "N=2.6 O=2.6 CL=2.6"},
    {"U", "O=2.9"},
    {"V", "O=2.9"},
    {"Y", "CL=2.9 N=2.9 O=2.9 P=2.6 S=2.6 SE=2.6"},
    {"YB", "CL=2.9 N=2.9 O=2.9 P=2.6 S=2.6 SE=2.6"},
    {"ZN", "CL=2.6 N=2.6 O=2.6 P=2.6 S=2.6 SE=2.6"},
    {"ZR", "CL=2.9 N=2.9 O=2.9 P=2.6 S=2.6 SE=2.6"},
};

std::string left(std::string_view text, std::size_t width) { return lsu::fit_width(text, width); }

// Starts the viewer installed beside the calculator on the file (its name one
// argument) and waits for it; a viewer that cannot be started, or fails, is said.
void run_viewer(const std::string& file) {
  int status = 0;
  if (!runtime_system::execute_program("tridraw", {runtime_system::file_argument(file)}, true, &status)) {
    calc_shell::refuse_request("  > The viewer tridraw could not be started on " + file + ": it is neither beside tabulon (" +
                               runtime_system::suite_bin_directory() + ") nor on the PATH");
    return;
  }
  if (status != 0)
    calc_shell::refuse_request("  > The viewer tridraw ended in failure on " + file + " (exit status " + std::to_string(status) +
                               ")");
}

// The name in the file of the atom of a label (compared in capitals), or the
// label itself when no atom carries it.
std::string file_label_of(std::string_view label, const std::vector<std::string>& names) {
  const std::string wanted = lsu::u_case(lsu::trim(label));
  for (int i = 1; i <= cs::nb_atoms && i <= int(names.size()); ++i)
    if (lsu::u_case(lsu::trim(cs::current_atoms(i).label)) == wanted) return names[std::size_t(i - 1)];
  return lsu::trim(label);
}

}  // namespace

std::string remove_ion_charge(std::string_view species) {
  const std::string t = lsu::trim(species);
  std::size_t s = t.find('+');
  if (s == std::string::npos) s = t.find('-');
  if (s == std::string::npos) return t;
  // A sign at the end follows the charge's digits, if any (Fe3+, Na+).
  if (s + 1 == t.size())
    while (s > 0 && std::isdigit(static_cast<unsigned char>(t[s - 1]))) --s;
  return t.substr(0, s);
}

std::string element_key(std::string_view species) { return lsu::u_case(lsu::trim(remove_ion_charge(species))); }

void write_tdw_bonds(std::ostream& out, const std::vector<std::string>& keys, bool no_h, std::string_view heavy_radius,
                     std::string_view h_radius) {
  auto marked = [&](const std::string& symbol) {
    if (std::find(std::begin(bond_symbols), std::end(bond_symbols), symbol) == std::end(bond_symbols)) return false;
    return std::find(keys.begin(), keys.end(), symbol) != keys.end();
  };
  for (const auto& row : bond_table) {
    const std::string a = row[0];
    std::istringstream entries(row[1]);
    for (std::string entry; entries >> entry;) {
      const std::string b = entry.substr(0, entry.find('=')), d = entry.substr(entry.find('=') + 1);
      if (!marked(a) || !marked(b)) continue;
      const bool hydrogen = b == "H";
      if (hydrogen && no_h) continue;
      out << "CONN " << left(a, 4) << left(b, a == "SN" ? 3 : 4) << "0.   " << left(d, 4)
          << lsu::trim(hydrogen ? h_radius : heavy_radius) << "\n";
    }
  }
}

void create_tdw_file(std::string_view input_file, std::string_view input_type) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "create_tdw_file");
  const char* radius[7] = {TDW_POLY ? "RADIUS 0." : "RADIUS 1.", "RADIUS 0.5", TDW_POLY ? "RADIUS 0." : "RADIUS 1.",
                           "RADIUS 0.3", "RADIUS 0.8", "RADIUS 0.8", "RADIUS 0.8"};
  // Named as the other writers name their files: the structure file's name up
  // to the first dot of its own name (not of a folder), beside it.
  tdw_file_name = output_name(input_file, input_type, ".TDW", "tabulon.TDW");
  if (!flag("SPGR")) {
    write_screen_and_log("");
    write_screen_and_log(" Space group has be known. Please enter SPGR instruction !");
    write_screen_and_log("");
    calc_shell::count_refused_request();
    return;
  }
  if (cs::nb_atoms == 0) {
    write_screen_and_log("");
    write_screen_and_log(" No atoms. Please enter ATOM instruction !");
    write_screen_and_log("");
    return calc_shell::count_refused_request();
  }
  // An atom line without its species is passed over by the viewer.
  if (!cell_known_for(tdw_file_name) || !species_known_for(tdw_file_name)) return;
  std::ostringstream out;
  out << "!  File for Tridraw (created by TABULON)\n";
  out << "TITLE   " << lsu::trim(cs::current_title) << "\n";
  // A group with no symbol of the tables goes by its operators, one GENR
  // line each, from which the viewer builds the group. With MOLE the group
  // lines are comments: only the asymmetric unit is drawn.
  const std::string mark = TDW_MOLE ? "!" : "";
  if (TDW_MOLE) out << "! next line is commented : only the asymetric unit cell is drawn\n";
  if (symbol_gives_current_group()) {
    out << mark << "SPACEG  " << group_name_for_files() << "\n";
  } else {
    const latx_crystallographic_symmetry::Space_Group_Type& g = cs::current_space_group;
    for (int k = 1; k <= g.Multiplicity; ++k) out << mark << "GENR " << lsu::trim(g.SymopSymb(k)) << "\n";
  }
  const auto& c = cs::current_cell.par;
  out << "CELL  " << rf::format_line_apart("(3(1X,F8.4),3(1X,F8.3))", c[0], c[1], c[2], c[3], c[4], c[5]) << "   DISPLAY MULTIPLE\n";
  if (TDW_MOLE) {
    std::array<float, 3> lo = cs::current_atoms(1).x, hi = lo;
    for (int i = 2; i <= cs::nb_atoms; ++i)
      for (std::size_t k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], cs::current_atoms(i).x[k]);
        hi[k] = std::max(hi[k], cs::current_atoms(i).x[k]);
      }
    out << "BOX"
        << rf::format_line("(6(2X,F6.2))", 0.99f * lo[0], 1.01f * hi[0], 0.99f * lo[1], 1.01f * hi[1], 0.99f * lo[2],
                           1.01f * hi[2])
        << "\n";
  } else {
    out << "BOX  -0.15  1.15  -0.15 1.15  -0.15 1.15\n";
  }
  std::vector<std::string> keys;
  // A label keeps six characters: those cut alike are kept apart.
  const std::vector<std::string> labels = file_labels(6);
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const std::string key = element_key(a.type);
    keys.push_back(key);
    const std::string label = lsu::u_case(labels[std::size_t(i - 1)]);
    if (!label.empty() && label[0] == 'Q') continue;
    if (key == "H" && TDW_NO_H) continue;
    const char* r = key == "H" ? radius[3] : key == "C" ? radius[4] : key == "N" ? radius[5] : key == "O" ? radius[6] : radius[2];
    // A label of six characters or more is kept apart from the species by a blank, so that the
    // viewer, which splits the line at blanks, reads them as two words.
    out << "ATOM " << lsu::fit_width(label, 6) << (label.size() >= 6 ? " " : "")
        << lsu::fit_width(lsu::u_case(remove_ion_charge(a.type)), 4)
        << rf::format_line_apart("(3(1X,F8.5))", a.x[0], a.x[1], a.x[2]) << "  " << r << "\n";
  }
  write_tdw_bonds(out, keys, TDW_NO_H, radius[0], radius[1]);
  // The polyhedron around the atom of the last CONN keyword, once the
  // connectivity calculation has found it and taken its species.
  const std::string species = lsu::trim(cs::CONN_species);
  if (TDW_POLY && (species.empty() || species[0] == '?'))
    out << "POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0\n";
  else if (TDW_POLY)
    out << "POLY " << lsu::u_case(file_label_of(cs::CONN_label, labels)) << " COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0\n";
  else
    out << "!POLY Ni1 COLOR 1 1 0 0.5 EDGES RADIUS 1. EDGECOL 1 1 0\n";
  if (!calc_shell::commit_output(tdw_file_name, out)) return;
  list_renamed_atoms(labels, "   > The labels of a viewer file keep six characters:", tdw_file_name);
  write_screen_and_log("");
  write_screen_and_log("   >> " + lsu::trim(tdw_file_name) + " (for Tridraw) file has been created.");
  write_screen_and_log("");
  if (TDW_RUN) run_viewer(lsu::trim(tdw_file_name));
}

}  // namespace calc_io
