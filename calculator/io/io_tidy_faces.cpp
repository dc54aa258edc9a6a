// The standardised structure printed by TIDY, and the crystal faces of a
// faces file.
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

// The numbers of a text, in free format (blanks or commas apart), up to the
// first word that is none, whose place (from 1) and text are kept in bad.
struct Numbers {
  std::vector<float> values;
  int bad = 0;
  std::string bad_word;
};

Numbers numbers_of(const std::string& text) {
  Numbers n;
  std::istringstream in(calc_shell::replace_string(text, ",", " "));
  for (std::string w; in >> w;) {
    float x = 0.0f;
    if (!calc_shell::read_real(w, x)) {
      n.bad = int(n.values.size()) + 1;
      n.bad_word = w;
      break;
    }
    n.values.push_back(x);
  }
  return n;
}

// The dash that ends the symbol of a group line, before the point group
// ("(166) R -3 m:R - D3d(5)"): the first from position from on that is no bar
// over a digit (-1, -3, -4, -6); npos when there is none.
std::size_t symbol_end(const std::string& line, std::size_t from) {
  for (std::size_t q = line.find('-', from); q != std::string::npos; q = line.find('-', q + 1))
    if (q + 1 == line.size() || !std::isdigit(static_cast<unsigned char>(line[q + 1]))) return q;
  return std::string::npos;
}

std::string line_256(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return lsu::adjustl(line.substr(0, std::min<std::size_t>(256, line.size())));
}

// The read error of a line of a file that is not the keyword file: the file,
// line, field and value said as the keyword lines' errors are.
void say_line_fault(std::string_view file, int line, std::string_view keyword, std::string_view field,
                    std::string_view value, std::string_view why = "") {
  const std::string keyword_file = cs::reading_file;
  const int keyword_line = cs::reading_line;
  cs::reading_file = lsu::trim(file), cs::reading_line = line;
  calc_shell::write_read_error_line(keyword, field, value, why);
  cs::reading_file = keyword_file, cs::reading_line = keyword_line;
}

// The numbers a TIDY CELL line gives for the crystal system of its group, and
// the cell they make; 0 for a system of none (no group read yet).
int tidy_cell_numbers(const latx_crystallographic_symmetry::Space_Group_Type& g) {
  const std::string system = lsu::trim(g.Cryst_Sys);
  // A trigonal group on rhombohedral axes (R 3 m:R) has the cell a, alpha.
  if (system == "Triclinic") return 6;
  if (system == "Monoclinic") return 4;
  if (system == "Orthorhombic") return 3;
  if (system.compare(0, 5, "Cubic") == 0) return 1;
  if (system == "Tetragonal" || system == "Rhombohedral" || system == "Hexagonal" || system == "Trigonal") return 2;
  return 0;
}

std::array<float, 6> tidy_cell(const latx_crystallographic_symmetry::Space_Group_Type& g, const std::vector<float>& v) {
  std::array<float, 6> c{0.0f, 0.0f, 0.0f, 90.0f, 90.0f, 90.0f};
  const std::string system = lsu::trim(g.Cryst_Sys);
  const bool rhombohedral_axes = system == "Rhombohedral" || (system == "Trigonal" && !g.Hexa_Axes);
  if (system == "Triclinic") c = {v[0], v[1], v[2], v[3], v[4], v[5]};
  else if (system == "Monoclinic") c[0] = v[0], c[1] = v[1], c[2] = v[2], c[4] = v[3];
  else if (system == "Orthorhombic") c[0] = v[0], c[1] = v[1], c[2] = v[2];
  else if (system == "Tetragonal") c[0] = c[1] = v[0], c[2] = v[1];
  else if (rhombohedral_axes) c[0] = c[1] = c[2] = v[0], c[3] = c[4] = c[5] = v[1];
  else if (system == "Hexagonal" || system == "Trigonal") c[0] = c[1] = v[0], c[2] = v[1], c[5] = 120.0f;
  else c[0] = c[1] = c[2] = v[0];
  return c;
}

// The TIDY output into the current structure; false, said with the line and
// field, at a line that cannot be taken.
bool read_TIDY_lines(const std::string& name) {
  std::ifstream in(name);
  auto& g = cs::current_space_group;
  int number = 0;
  bool capacity_said = false, group_read = false;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string typed = line_256(raw), line = lsu::u_case(typed);
    const std::string t = lsu::trim(line);
    if (t == "TRANS" || t == "OTHER" || t == "END OF STIDY") break;
    if (line.compare(0, 1, "(") == 0) {
      const std::size_t p = line.find(')'), q = p == std::string::npos ? p : symbol_end(line, p);
      if (p == std::string::npos || q == std::string::npos || q <= p + 1) continue;
      const std::string symbol = lsu::trim(lsu::adjustl(line.substr(p + 1, q - p - 1)));
      latx_crystallographic_symmetry::Space_Group_Type group;
      latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
      if (latx_crystallographic_symmetry::err_symm) {
        say_line_fault(name, number, "space group", "", symbol,
                       "is no space-group symbol: " + lsu::trim(latx_crystallographic_symmetry::err_symm_mess));
        return false;
      }
      g = group;
      cs::current_space_group_symbol = lsu::fit_width(symbol, 20);
      cs::current_title = lsu::fit_width(" TIDY output in " + symbol, 80);
      cs::current_z_unit = float(g.Multiplicity);
      cs::z_unit_of_structure_held = true;
      cs::z_unit_assumed = false;
      flag("SPGR") = flag("ZUNIT") = true;
      group_read = true;
    } else if (line.compare(0, 4, "CELL") == 0) {
      // The numbers of the cell are those of the crystal system of the
      // file's group, whose line comes before it; each must be one, and the
      // cell close.
      const int needed = group_read ? tidy_cell_numbers(g) : 0;
      if (needed == 0) {
        say_line_fault(name, number, "CELL", "", "",
                       "comes before the space-group line, whose crystal system tells which parameters it gives");
        return false;
      }
      const Numbers n = numbers_of(typed.substr(4));
      if (n.bad > 0 && n.bad <= needed) {
        say_line_fault(name, number, "CELL", std::to_string(n.bad), n.bad_word);
        return false;
      }
      if (int(n.values.size()) < needed) {
        say_line_fault(name, number, "CELL", "", "",
                       "gives " + std::to_string(n.values.size()) + " of the " + std::to_string(needed) +
                           " parameters of a " + lsu::l_case(lsu::trim(g.Cryst_Sys)) + " cell");
        return false;
      }
      const std::array<float, 6> c = tidy_cell(g, n.values);
      if (const std::string fault = latx_crystal_metrics::cell_fault({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
          !fault.empty()) {
        say_line_fault(name, number, "CELL", "", "", fault);
        return false;
      }
      cs::current_cell.par = c;
      cs::current_cell.esd = {};
      cs::current_cell.esd_places = {};
      cs::cell_esd_known = false;
      flag("CELL") = true;
    } else if (line.compare(0, 4, "ATOM") == 0) {
      if (cs::nb_atoms >= 1000) {
        if (!capacity_said) write_screen_and_log("  > Only the first 1000 atoms are kept.");
        capacity_said = true;
        continue;
      }
      // Label, site (multiplicity and Wyckoff letter, "4(e)"), x, y, z, and
      // four characters of TIDY's own after them.
      const std::string typed_text = lsu::trim(lsu::adjustl(typed.substr(4))), text = lsu::u_case(typed_text);
      const std::size_t m = text.find('('), o = text.find(')');
      if (m == std::string::npos || o == std::string::npos || o < m) {
        say_line_fault(name, number, "ATOM", "", "",
                       "gives no site of the atom, its multiplicity and Wyckoff letter as in 4(e), before its coordinates");
        return false;
      }
      int mult = 0;
      const std::string site = lsu::trim(text.substr(m >= 3 ? m - 3 : 0, std::min<std::size_t>(3, m)));
      if (!calc_shell::read_int(site, mult) || mult < 1 || (g.Multiplicity > 0 && mult > g.Multiplicity)) {
        say_line_fault(name, number, "ATOM", "2 (site)",
                       lsu::trim(lsu::adjustl(typed_text.substr(m >= 3 ? m - 3 : 0, o + 1 - (m >= 3 ? m - 3 : 0)))),
                       "is no site of the group: a multiplicity from 1 to its general multiplicity, and a letter");
        return false;
      }
      const std::size_t end = text.size() >= 4 ? text.size() - 4 : 0;
      const int n = ++cs::nb_atoms;
      cs::Atom_Entry& a = cs::current_atoms(n);
      a = {};
      a.given_label = typed_text.substr(0, typed_text.find(' '));
      a.label = calc_shell::held_label(lsu::u_case(a.given_label), n);
      // The species of the label's element (the output gives none), as the
      // readers of the other files that give none take it.
      std::string symbol(2, ' ');
      int z = 0;
      latx_atomic_tables::Get_Chemical_Symbol(a.given_label, symbol, &z);
      if (z > 0) a.type = lsu::fit_width(lsu::trim(symbol), 4);
      atom_extra(n).mult = mult;
      const int errors = cs::input_errors;
      const std::string coordinates = end > o + 1 ? typed_text.substr(o + 1, end - o - 1) : "";
      const std::string keyword_file = cs::reading_file;
      const int keyword_line = cs::reading_line;
      cs::reading_file = name, cs::reading_line = number;
      if (lsu::is_blank(coordinates))
        calc_shell::write_read_error_line("ATOM", "3 (x)", "", "the coordinates of the atom are missing");
      else
        calc_shell::GET_ATOM_COORD(coordinates);
      cs::reading_file = keyword_file, cs::reading_line = keyword_line;
      if (cs::input_errors != errors) return false;
      a.atom_occ_file = g.Multiplicity > 0 ? float(mult) / float(g.Multiplicity) : 0.0f;
    }
  }
  return true;
}

}  // namespace

bool read_TIDY_out_input_file(std::string_view file_name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "read_TIDY_out_input_file");
  // A file that cannot be read whole is not taken in part: the structure
  // held before it stays, said.
  const Structure_Snapshot before = current_structure();
  cs::nb_atoms = 0;
  const std::string name = lsu::trim(file_name);
  if (read_TIDY_lines(name)) return true;
  restore_structure(before);
  calc_shell::refuse_request(holds_a_structure(before) ? "  > " + name + " is not read: the structure is the one held before it"
                                                       : "  > " + name + " is not read: no structure is held");
  return false;
}

bool read_faces_file(std::string_view file_name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "read_faces_file");
  // The faces of the file, all of them or none: a habit with a face left out
  // is another crystal. A line that cannot be read is said with its field.
  const std::string name = lsu::trim(file_name);
  std::ifstream in(name);
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> dist;
  std::optional<std::array<float, 6>> cell;
  int number = 0;
  bool echoed = false;
  // A line that cannot be taken: said with its field, and the file refused.
  const auto refused = [&](std::string_view keyword, std::string_view field, std::string_view value, std::string_view why) {
    say_line_fault(name, number, keyword, field, value, why);
    calc_shell::refuse_request("  > " + name + " is not read: " +
                               (nb_faces > 0 ? "the faces are those read before it" : "no faces are known"));
    return false;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string line = line_256(raw);
    if (line.compare(0, 1, "#") == 0) continue;
    if (line.compare(0, 4, "CELL") == 0) {
      const Numbers n = numbers_of(line.substr(4));
      if (n.bad > 0 && n.bad <= 6) return refused("CELL", std::to_string(n.bad), n.bad_word, "");
      if (n.values.size() < 6) return refused("CELL", "", "", "the six cell parameters are needed");
      const std::array<float, 6> c{n.values[0], n.values[1], n.values[2], n.values[3], n.values[4], n.values[5]};
      if (const std::string fault = latx_crystal_metrics::cell_fault({c[0], c[1], c[2]}, {c[3], c[4], c[5]}); !fault.empty())
        return refused("CELL", "", "", fault);
      cell = c;
    } else if (line.compare(0, 4, "FACE") == 0) {
      if (!echoed) write_screen_and_log("");
      echoed = true;
      write_screen_and_log("     " + lsu::trim(line));
      std::istringstream w(line.substr(4));
      std::array<int, 3> h{};
      float d = 0.0f;
      static const char* const fields[4] = {"1 (h)", "2 (k)", "3 (l)", "4 (distance)"};
      for (int k = 0; k < 4; ++k) {
        std::string t;
        const bool given = bool(w >> t);
        const bool read = given && (k < 3 ? calc_shell::read_int(t, h[std::size_t(k)]) : calc_shell::read_real(t, d));
        if (read) continue;
        return refused("FACE", fields[k], t,
                       !given  ? "the face's indices h, k, l and its distance are needed"
                       : k < 3 ? "is no Miller index: a whole number"
                               : "");
      }
      if (hkl.size() >= 100) {
        if (hkl.size() == 100) write_screen_and_log("  > Only the first 100 faces are kept.");
        continue;
      }
      hkl.push_back(h);
      dist.push_back(d);
    }
  }
  if (cell) {
    cs::current_cell.par = *cell;
    cs::current_cell.esd = {};
    cs::current_cell.esd_places = {};
    cs::cell_esd_known = false;
    flag("CELL") = true;
  }
  nb_faces = int(hkl.size());
  for (std::size_t f = 0; f < hkl.size(); ++f) {
    face_hkl[f] = hkl[f];
    face_dist[f] = dist[f];
    calc_cifout::crystal_faces[f].clear();
  }
  return true;
}

}  // namespace calc_io
