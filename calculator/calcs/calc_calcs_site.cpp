// Site symmetry of the atoms in the current space group: multiplicity and
// occupancy, the operators of the site group, the complete orbit (kept in the
// list of generated atoms), the orbit as control-file atom lines, and the
// constraints of the site on the anisotropic displacement parameters.
#include <cmath>
#include <span>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
namespace rf = runtime_format;

namespace {

// A position is on an element of symmetry when the element takes it within
// this of itself, in each coordinate: the tolerance of the library's site
// multiplicities, so that the site group, the orbit and the multiplicity
// listed are those every other keyword and file of the run give.
constexpr float site_tolerance = 0.001f;

void out(std::string_view line) { sh::write_screen_and_log(lsu::trim(line)); }

std::string right6(std::string_view label) {
  std::string t = lsu::trim(label);
  if (t.size() > 6) t.resize(6);
  return std::string(6 - t.size(), ' ') + t;
}

// The label of orbit position j: the atom's label, "_" and j.
std::string orbit_label(std::string_view label, int j) { return right6(label) + "_" + std::to_string(j); }

void report_atom(int h, const cs::Atom_Entry& atom, std::string_view mode) {
  const lcs::Space_Group_Type& g = cs::current_space_group;
  out("");
  out("     ATOM #: " + rf::format_line("(I4)", h) + right6(atom.label));
  out("");
  const lcs::Site_Symmetry_Type site = lcs::get_site_symmetry(atom.x, g, site_tolerance);
  const int m = int(site.orbit.size());
  site_multiplicities[std::size_t(h)] = m;
  const int M = g.Multiplicity;
  out("     . site multiplicity: " + rf::format_line("(I5)", m));
  out("     . site occupancy   : " + rf::format_line("(I3,A,I3,A,F12.8)", m, " / ", M, " = ", M > 0 ? float(m) / float(M) : 0.0f));
  out("     . list of symmetry operators and symmetry elements of the site point group:");
  for (std::size_t i = 0; i < site.ops.size(); ++i) {
    const lcs::Sym_Oper_Type& op = g.SymOp(site.ops[i]);
    vec3<float> t = op.Transl;
    for (std::size_t c = 0; c < 3; ++c) t[c] += site.translations[i][c];
    std::string text, symbol;
    lcs::get_symsymbi(op.Rot_Mat, t, text);
    lcs::symmetry_symbol_xyz(text, symbol);
    out("        Operator " + rf::format_line("(I3)", int(i + 1)) + ": " + lsu::fit_width(text, 40) + symbol);
  }
  out("");
  out("     --> Complete orbit of the atom: ");
  out("");
  for (int j = 1; j <= m; ++j) {
    const vec3<float>& x = site.orbit[std::size_t(j - 1)];
    if (generated_atoms.size() < max_generated_atoms)
      generated_atoms.push_back({x, lsu::fit_width(lsu::trim(atom.label) + "_" + std::to_string(j), 8), atom.type});
    const std::string op_text = j == 1 ? "x,y,z" : lsu::trim(g.SymopSymb(site.generators[std::size_t(j - 1)]));
    const std::string n = std::to_string(j);
    out(std::string(10, ' ') + orbit_label(atom.label, j) + (n.size() == 1 ? ":   " : n.size() == 2 ? ":  " : ": ") +
        rf::format_line("(3F9.5)", x[0], x[1], x[2]) + "    " + op_text);
  }
  if (mode == "pcr") {
    out("");
    out("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    out("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
    for (int j = 1; j <= m; ++j) {
      const vec3<float>& x = site.orbit[std::size_t(j - 1)];
      out(orbit_label(atom.label, j) + "   " + lsu::trim(atom.type) + rf::format_line("(3F9.5)", x[0], x[1], x[2]) + "   " + "   0.300    1.000   0   0   0");
      out(std::string(17, ' ') + "0.000    0.000    0.000      0.000    0.000");
    }
  } else if (mode == "pcr_mag") {
    out("");
    out("!Atom Typ  Mag Vek    X      Y      Z       Biso   Occ      Rx      Ry      Rz");
    out("!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
    for (int j = 1; j <= m; ++j) {
      const vec3<float>& x = site.orbit[std::size_t(j - 1)];
      out(orbit_label(atom.label, j) + "   ?" + lsu::trim(atom.type) + "?   1   0  " +
          rf::format_line("(3F8.5)", x[0], x[1], x[2]) + " 0.30000 1.00000   0.000   0.000   0.000");
      out(std::string(29, ' ') + "0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00");
      out(std::string(20, ' ') + "0.000   0.000   0.000   0.000   0.000   0.000 0.00000");
      out(std::string(20, ' ') + " 0.00    0.00    0.00    0.00    0.00    0.00    0.00");
    }
  }
  // Each component first gets a parameter of its own; the site group listed
  // above then ties or fixes them. A code reads 10 x parameter + multiplier.
  std::array<float, 6> betas;
  betas.fill(0.01f);
  std::array<int, 6> codes{};
  std::array<float, 6> multipliers;
  multipliers.fill(1.0f);
  int counter = 0;
  latx_atoms::Get_Tensor_Symmetry_Codes(atom.x, betas, g, counter, codes, multipliers, int(site.ops.size()),
                                        std::span<const int>(site.ops));
  std::string line(8, ' ');
  for (int c = 0; c < 6; ++c) {
    const float code = codes[std::size_t(c)] == 0 ? 0.0f
                                                  : std::copysign(10.0f * float(codes[std::size_t(c)]) +
                                                                      std::fabs(multipliers[std::size_t(c)]),
                                                                  multipliers[std::size_t(c)]);
    line += "  " + rf::format_line("(F6.2)", code);
  }
  out("");
  out("     --> Constraints on anisotropic ADP (11 22 33 12 13 23): ");
  out("");
  out(line);
}

}  // namespace

void GET_SITE_INFO(std::string_view mode) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "GET_SITE_INFO (" + std::string(mode) + ")");
  std::vector<std::string> requested;
  for (int i = 1; i <= site_info_count; ++i) requested.push_back(lsu::u_case(lsu::fit_width(site_info_labels[std::size_t(i - 1)], 6)));
  const bool all = requested.empty();
  std::vector<bool> selected(std::size_t(cs::nb_atoms + 1), all);
  for (const std::string& r : requested) {
    bool found = false;
    for (int h = 1; h <= cs::nb_atoms; ++h)
      if (lsu::u_case(lsu::fit_width(cs::current_atoms(h).label, 8)) == lsu::fit_width(r, 8))
        selected[std::size_t(h)] = found = true;
    if (!found) out("        >> Wrong " + lsu::trim(r) + " atom !!"), sh::count_refused_request();
  }
  if (site_multiplicities.size() < std::size_t(cs::nb_atoms + 1)) site_multiplicities.resize(std::size_t(cs::nb_atoms + 1));
  for (int h = 1; h <= cs::nb_atoms; ++h)
    if (selected[std::size_t(h)]) report_atom(h, cs::current_atoms(h), mode);
}

int GET_SITE_MULTIPLICITY(const vec3<float>& x) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "GET_SITE_MULTIPLICITY");
  return int(lcs::get_site_symmetry(x, cs::current_space_group, site_tolerance).orbit.size());
}

}  // namespace calc_calcs
