// The listings of the current structure: atoms with their site
// multiplicities or displacement ellipsoids, Cartesian coordinates with the
// SHAPE input, the supercell atoms, the chemistry, the space-group list and
// the cell listing in a chosen Cartesian frame.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "calc_cifout.h"

#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
namespace sym = latx_crystallographic_symmetry;
namespace lcm = latx_crystal_metrics;
using calc_state::vec3;

namespace {

constexpr int shape_unit = 22;

void say(std::string_view text) { calc_shell::write_screen_and_log(lsu::trim(text)); }
void trace(std::string_view name) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, name);
}
std::string a4(std::string_view text) { return lsu::fit_width(text, 4); }

// The width of the label column of an atom listing: four characters, or the
// longest label held, so that each label is listed whole (C12A_2_2).
std::size_t label_width() {
  std::size_t width = 4;
  for (int i = 1; i <= cs::nb_atoms; ++i) width = std::max(width, lsu::trim(cs::current_atoms(i).label).size());
  return width;
}

// The fractional coordinates times the cell edges, when asked and known.
std::string in_angstrom(const cs::Atom_Entry& a) {
  if (!list_atoms_in_A || !calc_shell::flag("CELL")) return "";
  const auto& c = cs::current_cell.par;
  return rf::format_line("(3X,3F10.5)", a.x[0] * c[0], a.x[1] * c[1], a.x[2] * c[2]);
}

// The calculator's cell as a library cell record in the frame of its code.
lcm::Cell_Type current_crystal_cell(std::string_view frame_code) {
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  lcm::Cell_Type cell;
  lcm::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell, frame_code, vec3<float>{e[0], e[1], e[2]},
                        vec3<float>{e[3], e[4], e[5]});
  return cell;
}

}  // namespace

// ----------------------------------------------------------- atom listings

void write_atoms_list(bool adp) {
  trace("write_atoms_list");
  if (adp) {
    bool anisotropic = false;
    for (int i = 1; i <= cs::nb_atoms; ++i) anisotropic = anisotropic || lsu::fit_width(cs::current_atoms(i).adp_type, 5) != "isotr";
    if (!anisotropic) return calc_shell::refuse_request("  > No anisotropic atom: there are no displacement parameters U_ij to list !");
  }
  say("");
  say("  > ATOMS LIST:");
  say("");
  // The group of the SPGR keyword: a keyword file read whole lists its atoms
  // before the step that makes that group the current one.
  sym::Space_Group_Type of_symbol;
  if (calc_shell::flag("SPGR") && cs::current_space_group.Multiplicity < 1)
    calc_shell::set_group_of_symbol(lsu::trim(cs::current_space_group_symbol), of_symbol);
  const auto& g = cs::current_space_group.Multiplicity > 0 ? cs::current_space_group : of_symbol;
  const bool group = calc_shell::flag("SPGR") && g.Multiplicity > 0;
  const bool control_file = cs::input_is_pcr || calc_shell::flag("READ_PCR");
  const std::size_t width = label_width();
  const std::string wider(width - 4, ' ');
  const std::string adp_header = "   NAME" + wider + "     LABEL    U_11      U_22      U_33      U_23      U_13      U_12";
  const std::string adp_extended = adp_header + "     rms_U1   rms_U2   rms_U3";
  const std::string in_A = list_atoms_in_A ? "         x(A)      y(A)      z(A)" : "";
  if (adp) {
    say(write_ADP_details ? adp_header : adp_extended);
  } else if (group && control_file) {
    say("         NAME" + wider + "     LABEL          x         y         z      Biso       Occ    Occ(%)   Mult" + in_A);
  } else if (group) {
    say(list_atoms_in_A
            ? "         NAME" + wider + "     LABEL          x         y         z       Beq       Occ    Occ(%)   Mult" + in_A
            : "         NAME" + wider + "     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult");
  } else {
    say("   NAME" + wider + "     LABEL          x         y         z       Beq       Occ" + in_A);
  }
  say("");
  // The occupancy scale of a control file: its fullest site stands for a full
  // site (the atoms at one position summed), whatever the order of the atoms,
  // and so does a site full within the precision of its occupancies.
  float scale = 0.0f;
  latx_atoms::Occupancy_Factor factor;
  if (!adp && group && control_file) {
    std::vector<latx_atoms::Site_Occupancy> sites;
    for (int i = 1; i <= cs::nb_atoms; ++i)
      sites.push_back({cs::current_atoms(i).x, cs::current_atoms(i).atom_occ_file,
                       sym::get_multip_pos(cs::current_atoms(i).x, g)});
    factor = latx_atoms::Fullest_Site_Factor(sites, g.Multiplicity);
    if (!factor.site.empty() && std::isfinite(factor.Q)) scale = 1.0f / factor.Q;
    else factor.filled.clear();
  }
  const auto filled = [&factor](int i) {
    return std::find(factor.filled.begin(), factor.filled.end(), i) != factor.filled.end();
  };
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    cs::Atom_Entry& a = cs::current_atoms(i);
    const std::string label = lsu::fit_width(lsu::trim(a.label), width), type = a4(a.type);
    if (adp) {
      if (lsu::fit_width(a.adp_type, 5) == "isotr") continue;
      const auto& u = a.u_ij;
      const std::string row = rf::format_line("(3X,A,5X,A4,2X,6F10.5)", label, type, u[0], u[1], u[2], u[5], u[4], u[3]);
      if (write_ADP_details) {
        say("  " + std::string(80, '-'));
        say(row);
        say("  " + std::string(80, '-'));
        say("");
      }
      vec3<float> rms{};
      std::string remark;
      cs::therm_kind = "U_IJ";
      cs::therm_shelx_order = false;
      if (ADP_Principal_Axes) ADP_Principal_Axes(u, rms, remark, write_ADP_details);
      if (!write_ADP_details)
        for (float& r : rms) r = r >= 0.0f ? std::sqrt(r) : r;
      if (write_ADP_details) {
        say(adp_extended);
        say("");
      }
      // The remark three blanks after the last value (an X at the end of a
      // format writes nothing).
      const std::string note = lsu::trim(remark);
      say(row + rf::format_line("(3(1X,F8.5))", rms[0], rms[1], rms[2]) + (note.empty() ? "" : "   " + note));
    } else if (group) {
      const int mult = sym::get_multip_pos(a.x, g);
      if (control_file && filled(i)) a.occ = factor.chemical[static_cast<std::size_t>(i - 1)];
      else if (control_file) a.occ = mult > 0 ? scale * a.atom_occ_file * float(g.Multiplicity / mult) : 0.0f;
      else a.atom_occ_file = float(mult) * a.occ / float(g.Multiplicity);
      // A value that fills its column is kept apart from the one before it.
      say(rf::format_line_apart("(3X,I3,3X,A,5X,A4,2X,6F10.5,3X,I4)", i, label, type, a.x[0], a.x[1], a.x[2], a.biso,
                                a.atom_occ_file, a.occ, mult) +
          in_angstrom(a));
    } else {
      say(rf::format_line_apart("(3X,A,5X,A4,2X,5F10.5)", label, type, a.x[0], a.x[1], a.x[2], a.biso, a.occ) +
          in_angstrom(a));
    }
    if (write_ADP_details) say(""), say("");
  }
  if (!CIF_output_on) return;
  if (adp)
    for (const char* code : {"ATOMS_ANISO_HEADER", "ATOMS_ANISO"}) write_CIF_file(code);
  else
    for (const char* code : {"ATOMS_HEADER", "ATOMS_HEADER_LOOP", "ATOM"}) write_CIF_file(code);
}

void write_atoms_list_cart() {
  trace("write_atoms_list_cart");
  const std::string frame = lsu::fit_width(cs::cartesian_frame_text, 13);
  const lcm::Cell_Type cell = current_crystal_cell(frame.substr(0, 1));
  say("");
  say(" Cartesian frame type : " + cs::cartesian_frame_label());
  say("");
  const bool shape = cs::CONN_SHAPE && calc_shell::open_output(shape_unit, "tabulon_shape.dat", {.status = "replace"});
  if (shape) {
    auto out = [](std::string_view text) { ru::write_line(shape_unit, lsu::trim(text)); };
    out("! Input file for SHAPE, created by TABULON (TC, ZOLTA, OVLA)");
    out("$ " + lsu::trim(cs::current_title));
    out("! Ligands    central atom (line 1 in the atoms list)");
    // The two counts left-adjusted in a line of 12, its blanks kept.
    ru::write_line(shape_unit, lsu::fit_width(lsu::adjustl(rf::format_line("(2(1X,I3))", cs::nb_atoms - 1, 1)), 12));
    out("! Polyedron will be compared to any kind of polyedra");
    out("1 2 3 4 5 6 7 8 9 10 11 12 13");
    out("! Label for the structure");
    const std::string title = lsu::trim(cs::current_title);
    out(title.size() < 16 ? title : title.substr(0, 15));
    out("! List of cartesian atomic coordinates");
  }
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    const vec3<float> X = lcm::cart_vector("D", a.x, cell);
    say(rf::format_line("(3X,I3,3X,A4,5X,A4,2X,3F12.6)", i, a4(a.label), a4(a.type), X[0], X[1], X[2]));
    if (shape) ru::write_line(shape_unit, rf::format_line("(A4,2X,3F12.6)", a4(a.label), X[0], X[1], X[2]));
  }
  if (!shape || !calc_shell::close_output(shape_unit, "tabulon_shape.dat")) return;
  say("");
  say("   > tabulon_shape.dat for SHAPE has been created.");
  say("");
}

// ---------------------------------------------------------- the supercell

namespace {

// The label of copy n of an atom: label, "_" and n; blank past 9999 copies.
// A label that does not fit 8 characters is cut so that its copy number stays.
std::string make_supercell_label(int copy, std::string_view label) {
  if (copy >= 10000) return std::string(8, ' ');
  const std::string number = "_" + std::to_string(copy);
  std::string base = lsu::trim(label);
  if (base.size() + number.size() > 8) base.resize(8 - number.size());
  return lsu::fit_width(base + number, 8);
}

void write_supercell_atom(int copy, int running, const cs::Atom_Entry& a, vec3<float> x, std::string_view shift) {
  const std::string label = make_supercell_label(copy, a.label);
  if (cs::supercell_pcr) {
    say(label + "     " + a4(a.type) + rf::format_line("(3F10.5)", x[0], x[1], x[2]) + "  0.25000   1.00000");
    say("                       0.00      0.00      0.00     0.00      0.00");
  } else {
    say("     " + rf::format_line("(I4)", running) + "  " + label + "     " + a4(a.type) +
        rf::format_line("(3F10.5)", x[0], x[1], x[2]) + "   [" + std::string(shift) + "]");
  }
}

}  // namespace

void Generate_atoms_in_SUPERCELL() {
  trace("Generate_atoms_in_SUPERCELL");
  const int na = cs::supercell_multipliers[0], nb = cs::supercell_multipliers[1], nc = cs::supercell_multipliers[2];
  if (na < 2 && nb < 2 && nc < 2) {
    say("");
    say("    !! No SUPERCELL !!");
    say("");
    return;
  }
  // The atoms of the whole cell when the site information has listed them,
  // else the atoms given.
  std::vector<cs::Atom_Entry> atoms;
  for (const cs::Orbit_Atom& o : cs::orbit_atoms) {
    cs::Atom_Entry a;
    a.x = o.x, a.label = o.label, a.type = o.type;
    atoms.push_back(a);
  }
  if (atoms.empty())
    for (int i = 1; i <= cs::nb_atoms; ++i) atoms.push_back(cs::current_atoms(i));
  say("");
  say("  > Atoms in SUPERCELL: ");
  say("");
  say(" Number of atoms in the supercell: " + rf::format_line("(I6)", na * nb * nc * int(atoms.size())));
  say("");
  int running = 0;
  for (const cs::Atom_Entry& a : atoms) {
    const vec3<float> base{a.x[0] / float(na), a.x[1] / float(nb), a.x[2] / float(nc)};
    int copy = 0;
    auto emit = [&](int ia, int jb, int kc, const char* shift) {
      ++copy, ++running;
      write_supercell_atom(copy, running, a,
                           {base[0] + float(ia) / float(na), base[1] + float(jb) / float(nb), base[2] + float(kc) / float(nc)},
                           shift);
    };
    if (na == 1 && nb == 1) {
      for (int kc = 0; kc < nc; ++kc) emit(0, 0, kc, "3");
    } else if (na == 1) {
      for (int jb = 0; jb < nb; ++jb) {
        emit(0, jb, 0, "2");
        for (int kc = 1; kc < nc; ++kc) emit(0, jb, kc, "2+3");
      }
    } else {
      for (int ia = 0; ia < na; ++ia) {
        emit(ia, 0, 0, "1");
        for (int jb = 1; jb < nb; ++jb) {
          emit(ia, jb, 0, "1+2");
          for (int kc = 1; kc < nc; ++kc) emit(ia, jb, kc, "1+2+3");
        }
        for (int kc = 1; kc < nc; ++kc) emit(ia, 0, kc, "1+3");
      }
    }
  }
}

// ------------------------------------------------------------- chemistry

void write_molecular_features() {
  trace("write_molecular_features");
  namespace cg = calc_geometry;
  say("");
  say("  >> Molecular features:");
  say("");
  // The formula of the formula unit once it is computed, else the content given.
  const std::string unit_formula = lsu::trim(lsu::adjustl(cg::molecular_formula));
  const bool known = !unit_formula.empty() && unit_formula[0] != '?';
  say("    . formula                                     : " +
      (known ? unit_formula : lsu::trim(cs::current_formula.formula_text)));
  const bool z_known = calc_shell::flag("ZUNIT") && cs::z_unit_integer != 0;
  if (z_known) say("    . number of formula units                     : " + rf::format_line_apart("(I3)", cs::z_unit_integer));
  if (chem_content[0] != '?') say("    . content                                     : " + lsu::trim(chem_content));
  // A weight not computed is said to be unknown, with the reason, not shown as
  // 0; a value too wide for its column takes a wider one.
  if (cg::mol_weight > 0.0f) say("    . weight                                      : " + rf::format_line_apart("(F8.2)", cg::mol_weight));
  else if (!z_known) say("    . weight                                      :        ? (the number of formula units Z is not known)");
  else say("    . weight                                      :        ? (the species are not known)");
  if (cg::crystal_density > 0.01f)
    say("    . density                                     : " + rf::format_line_apart("(F9.3)", cg::crystal_density));
  if (cg::nb_electrons != 0)
    say("    . total number of electrons in the molecule   : " + rf::format_line_apart("(I6)", cg::nb_electrons));
  say("");
}

// ------------------------------------------------------------ the cell

void write_cell_listing() {
  const std::string frame = lsu::fit_width(cs::cartesian_frame_text, 13);
  const lcm::Cell_Type cell = current_crystal_cell(frame.substr(0, 1));
  // A scratch file of the listing, read back at once and removed: it is no
  // output of the run, so it is written where it is read, never held.
  const char* name = "latx_cell.out";
  std::string why;
  if (ru::open(shape_unit, name, {.status = "replace"}, &why) != 0) return calc_shell::report_unwritable_output(name, why);
  lcm::write_crystal_cell(cell, shape_unit);
  ru::close(shape_unit);
  if (ru::open(shape_unit, name, {.status = "old", .action = "read"}) == 0) {
    for (std::string l; ru::read_line(shape_unit, l) == 0;) calc_shell::write_screen_and_log(" " + lsu::trim(l));
    ru::close(shape_unit);
  }
  // The listing file is removed directly: no command interpreter is needed.
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

}  // namespace calc_cifout
