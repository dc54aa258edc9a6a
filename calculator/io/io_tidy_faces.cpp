// The standardised structure printed by TIDY, and the crystal faces of a
// faces file.
#include <cctype>
#include <fstream>
#include <sstream>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

std::vector<float> reals_of(const std::string& text) {
  std::vector<float> v;
  std::istringstream in(calc_shell::replace_string(text, ",", " "));
  for (std::string w; in >> w;) {
    float x = 0.0f;
    if (!calc_shell::read_real(w, x)) break;
    v.push_back(x);
  }
  return v;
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

}  // namespace

void read_TIDY_out_input_file(std::string_view file_name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "read_TIDY_out_input_file");
  cs::nb_atoms = 0;
  std::ifstream in{std::string(lsu::trim(file_name))};
  auto& g = cs::current_space_group;
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = lsu::u_case(line_256(raw));
    const std::string t = lsu::trim(line);
    if (t == "TRANS" || t == "OTHER" || t == "END OF STIDY") break;
    if (line.compare(0, 1, "(") == 0) {
      const std::size_t p = line.find(')'), q = p == std::string::npos ? p : symbol_end(line, p);
      if (p == std::string::npos || q == std::string::npos || q <= p + 1) continue;
      const std::string symbol = lsu::trim(lsu::adjustl(line.substr(p + 1, q - p - 1)));
      // A symbol of no group is said and leaves the current group as it was.
      latx_crystallographic_symmetry::Space_Group_Type group;
      latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
      if (latx_crystallographic_symmetry::err_symm) {
        calc_shell::write_screen_and_log("   >>> The space group of the TIDY output " + lsu::trim(file_name) + ": " +
                                         lsu::trim(latx_crystallographic_symmetry::err_symm_mess));
        continue;
      }
      g = group;
      cs::current_space_group_symbol = lsu::fit_width(symbol, 20);
      cs::current_title = lsu::fit_width(" TIDY output in " + symbol, 80);
      cs::current_z_unit = float(g.Multiplicity);
      cs::z_unit_of_structure_held = true;
      cs::z_unit_assumed = false;
      flag("SPGR") = flag("ZUNIT") = true;
    } else if (line.compare(0, 4, "CELL") == 0) {
      auto& c = cs::current_cell.par;
      c[3] = c[4] = c[5] = 90.0f;
      const std::vector<float> v = reals_of(line.substr(4));
      auto at = [&](std::size_t k) { return k < v.size() ? v[k] : 0.0f; };
      const std::string system = lsu::trim(g.Cryst_Sys);
      // A trigonal group on rhombohedral axes (R 3 m:R) has the cell a, alpha.
      const bool rhombohedral_axes = system == "Rhombohedral" || (system == "Trigonal" && !g.Hexa_Axes);
      if (system == "Triclinic") c = {at(0), at(1), at(2), at(3), at(4), at(5)};
      else if (system == "Monoclinic") c[0] = at(0), c[1] = at(1), c[2] = at(2), c[4] = at(3);
      else if (system == "Orthorhombic") c[0] = at(0), c[1] = at(1), c[2] = at(2);
      else if (system == "Tetragonal") c[0] = c[1] = at(0), c[2] = at(1);
      else if (rhombohedral_axes) c[0] = c[1] = c[2] = at(0), c[3] = c[4] = c[5] = at(1);
      else if (system == "Hexagonal" || system == "Trigonal") c[0] = c[1] = at(0), c[2] = at(1), c[5] = 120.0f;
      else if (system.compare(0, 5, "Cubic") == 0) c[0] = c[1] = c[2] = at(0);
      flag("CELL") = true;
    } else if (line.compare(0, 4, "ATOM") == 0) {
      if (cs::nb_atoms >= 1000) continue;
      const int n = ++cs::nb_atoms;
      const std::string text = lsu::trim(lsu::adjustl(line.substr(4)));
      cs::Atom_Entry& a = cs::current_atoms(n);
      a = {};
      a.given_label = text.substr(0, text.find(' '));
      a.label = calc_shell::held_label(a.given_label, n);
      const std::size_t m = text.find('('), o = text.find(')');
      if (m == std::string::npos || o == std::string::npos || m == o) continue;
      int mult = 0;
      calc_shell::read_int(lsu::trim(text.substr(m >= 3 ? m - 3 : 0, std::min<std::size_t>(3, m))), mult);
      atom_extra(n).mult = mult;
      const std::size_t end = text.size() >= 4 ? text.size() - 4 : 0;
      if (end > o + 1) calc_shell::GET_ATOM_COORD(text.substr(o + 1, end - o - 1));
      a.atom_occ_file = g.Multiplicity > 0 ? float(mult) / float(g.Multiplicity) : 0.0f;
    }
  }
}

void read_faces_file(std::string_view file_name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, "read_faces_file");
  nb_faces = 0;
  std::ifstream in{std::string(lsu::trim(file_name))};
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = line_256(raw);
    if (line.compare(0, 1, "#") == 0) continue;
    if (line.compare(0, 4, "CELL") == 0) {
      const std::vector<float> v = reals_of(line.substr(4));
      if (v.size() < 6) continue;
      for (std::size_t k = 0; k < 6; ++k) cs::current_cell.par[k] = v[k];
      flag("CELL") = true;
    } else if (line.compare(0, 4, "FACE") == 0) {
      if (nb_faces == 0) write_screen_and_log("");
      write_screen_and_log("     " + lsu::trim(line));
      std::istringstream w(line.substr(4));
      std::array<std::string, 4> t;
      std::array<int, 3> hkl{};
      float d = 0.0f;
      if (!(w >> t[0] >> t[1] >> t[2] >> t[3])) continue;
      bool ok = calc_shell::read_real(t[3], d);
      for (std::size_t k = 0; k < 3; ++k) ok = ok && calc_shell::read_int(t[k], hkl[k]);
      if (!ok) continue;
      if (nb_faces >= 100) {
        write_screen_and_log("  > Only the first 100 faces are kept.");
        continue;
      }
      face_hkl[std::size_t(nb_faces)] = hkl;
      face_dist[std::size_t(nb_faces)] = d;
      calc_cifout::crystal_faces[std::size_t(nb_faces)].clear();
      ++nb_faces;
    }
  }
}

}  // namespace calc_io
