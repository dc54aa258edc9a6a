// CFL files as the library writes them: title, cell, space group and the atom
// table with the anisotropic lines, on a unit the caller has open.
#include <algorithm>
#include <span>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace cm = latx_crystal_metrics;
using detail::blanks;
using detail::put;

namespace {

// The value-with-deviation text of setnum_std in 40 characters (the layouts take its first characters).
std::string with_std(float value, float sigma) {
  std::string text;
  lsu::setnum_std(value, sigma, text);
  return lsu::fit_width(text, 40);
}

// The six texts of six values with their deviations.
std::array<std::string, 6> six_with_std(const cm::tensor6& v, const cm::tensor6& s) {
  std::array<std::string, 6> t;
  for (int k = 0; k < 6; ++k) t[k] = with_std(v[k], s[k]);
  return t;
}

// A count as the digits of a run-time format ("(i1)", or "(i2)" from 10 on).
std::string format_count(int n) { return runtime_format::format_line(n >= 10 ? "(i2)" : "(i1)", n); }

// The anisotropic lines of an atom: its own values and, with a cell, their conversion.
void aniso_lines(int unit, const Atom_Record_Type& a, const Cell_Type* cell) {
  if (a.thermal_kind != "aniso") return;
  if (a.u_kind == "beta") {
    runtime_io::write_formatted(unit, "(a,tr1,6a14)", "Beta  ", six_with_std(a.u, a.u_std));
    if (cell)
      runtime_io::write_formatted(unit, "(a,6a14)", "!U_ij  ",
                                  six_with_std(cm::convert_betas_u(a.u, *cell), cm::convert_betas_u(a.u_std, *cell)));
  } else if (a.u_kind == "u_ij") {
    runtime_io::write_formatted(unit, "(a,6a14)", "U_ij  ", six_with_std(a.u, a.u_std));
    if (cell)
      runtime_io::write_formatted(unit, "(a,6a14)", "!Beta  ",
                                  six_with_std(cm::convert_u_betas(a.u, *cell), cm::convert_u_betas(a.u_std, *cell)));
  }
}

}  // namespace

namespace detail {

void write_cfl_head(int unit, const Cell_Type& cell, const Space_Group_Type& spg,
                    std::optional<std::string_view> title) {
  if (title) put(unit, "TITLE " + lsu::trim(*title));
  put(unit, "!  Automatically generated CFL file (Write_CFL)");
  put(unit, "!         a               b               c            alpha           beta            gamma");
  std::array<std::string, 6> texts;
  for (int k = 0; k < 3; ++k) {
    texts[k] = with_std(cell.lengths[k], cell.lengths_std[k]);
    texts[k + 3] = with_std(cell.angles[k], cell.angles_std[k]);
  }
  runtime_io::write_formatted(unit, "(a,6a16)", "Cell ", texts);
  runtime_io::write_formatted(unit, "(a,i3)", "!     Space Group # ", spg.SG_Num);
  // A group the settings table does not hold (its symbol "unknown", or
  // blank) is written as all its operators on generator lines, from which the
  // readers build it again with its class: "Spgr unknown" made a file that no
  // reader could read back. The keyword is written "GENR": the CFL readers
  // take every line whose first three letters are "gen" (the text from
  // column 5), and the structure viewer, which opens CFL files too, knows
  // its generators by that word alone.
  if (spg.SG_Num == 0 && spg.Multiplicity > 0) {
    for (int i = 1; i <= spg.Multiplicity; ++i) put(unit, "GENR  " + lsu::trim(spg.SymopSymb(i)));
    return;
  }
  put(unit, "Spgr  " + lsu::fit_width(spg.HM_Symb, 20));
}

}  // namespace detail

namespace {

// The atom table, each atom with the occupancy of occ (in list order from 0).
void atom_table(const Atom_List_Type& atoms, int u, const Cell_Type* cell, std::span<const float> occ) {
  if (atoms.natoms <= 0) {
    put(u, "!  No atoms ...");
    return;
  }
  int width = 4;
  for (int i = 1; i <= atoms.natoms; ++i) width = std::max(width, lsu::len_trim(atoms.atoms(i).label));
  const std::string header_fmt = "(a,tr" + format_count(width - 3) + ",a)";
  const std::string atom_fmt = "(a,a" + format_count(width + 1) + ",tr2,a,tr3,5a14,2f8.2,tr3,a)";
  runtime_io::write_formatted(u, header_fmt, "!     ",
                              "Atom  Type     x/a           y/b           z/c           Biso          Occ"
                              "           Spin    Charge    Info");
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    const std::array<std::string, 5> texts{with_std(a.x[0], a.x_std[0]), with_std(a.x[1], a.x_std[1]),
                                           with_std(a.x[2], a.x_std[2]), with_std(a.biso, a.biso_std),
                                           with_std(occ[static_cast<std::size_t>(i - 1)], a.occ_std)};
    runtime_io::write_formatted(u, atom_fmt, "Atom   ", lsu::trim(a.label), lsu::fit_width(a.chem_symbol, 2), texts,
                                a.moment, a.charge, "# " + lsu::fit_width(a.info, 40));
    aniso_lines(u, a, cell);
  }
}

}  // namespace

// An atom of a site full within the precision of its occupancies is written
// with its share of the full site (0.3333 on a site of m/M = 1/3 as
// 0.33333): the file read again gives the structure as it was taken. A
// structure with no full site keeps its occupancies
// (latx_atoms::Written_Occupancy_Factor).
void Write_CFL(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
               std::optional<std::string_view> title) {
  detail::write_cfl_head(unit, cell, spg, title);
  const int general = spg.Multiplicity;
  const latx_atoms::Occupancy_Factor factor =
      general > 0 ? latx_atoms::Written_Occupancy_Factor(atoms, general) : latx_atoms::Occupancy_Factor{};
  std::vector<float> occ;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    occ.push_back(latx_atoms::Taken_Occupancy(factor, i, a.occ, a.site_mult, general));
  }
  atom_table(atoms, unit, &cell, occ);
}

void Write_CFL_Atom_List(const Atom_List_Type& atoms, std::optional<int> unit, const Cell_Type* cell) {
  std::vector<float> occ;
  for (int i = 1; i <= atoms.natoms; ++i) occ.push_back(atoms.atoms(i).occ);
  atom_table(atoms, unit.value_or(6), cell, occ);
}

}  // namespace latx_structure_files
