// CIF files as the library writes them: a structure in one of three forms
// (single-crystal or powder submission form, or structural data only), and
// the opening of a powder-profile block.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace cm = latx_crystal_metrics;
using detail::blanks;
using detail::put;

namespace {

constexpr double eight_pi2_dp = 78.95683520871486;
constexpr std::size_t row_width = 132;

const std::string separator = "#" + std::string(77, '=');

// Blank, separator, blank.
void section_break(int u) {
  put(u, " ");
  put(u, separator);
  put(u, " ");
}

// The value with its deviation as setnum_std writes it.
std::string with_std(float value, float sigma) {
  std::string text;
  lsu::setnum_std(std::isfinite(value) ? value : 0.0f, sigma, text);
  return text;
}

// The item name padded to n columns.
std::string item(std::string_view name, int n) { return lsu::fit_width(name, static_cast<std::size_t>(n)); }

// The U values and deviations of an anisotropic atom.
void u_values(const Atom_Record_Type& a, const Cell_Type& cell, cm::tensor6& u, cm::tensor6& s) {
  u = a.u;
  s = a.u_std;
  if (a.u_kind == "beta") {
    u = cm::convert_betas_u(a.u, cell);
    s = cm::convert_betas_u(a.u_std, cell);
  } else if (a.u_kind == "b_ij") {
    u = cm::convert_b_u(a.u);
    s = cm::convert_b_u(a.u_std);
  }
}

// The occupancies written: the chemical occupancy of each atom, its stored
// occupancy (site fraction m / M times the factor of the occupancies times
// the chemical one) over the site fraction of its own site and over the
// factor, and its deviation over the factor, whatever the order of the
// atoms. Occupancies of the site-fraction form take the factor of their
// fullest site when it is full or more than full, else 1
// (latx_atoms::Written_Occupancy_Factor), a site full within the precision
// of its occupancies as one full site; chemical ones 1, unless the fullest
// site holds more than one (File_Occupancy_Factor). A division that has no
// value (an unbuilt group, a zero multiplicity, a factor beyond a real) is
// left out.
void written_occupancies(const Space_Group_Type& spg, const Atom_List_Type& atoms, Occupancy_Form form,
                         std::vector<float>& occ, std::vector<float>& occ_std) {
  const int n = atoms.natoms;
  occ.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  occ_std.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  const int general = spg.Multiplicity;
  const latx_atoms::Occupancy_Factor factor = general < 1 ? latx_atoms::Occupancy_Factor{}
                                              : form == Occupancy_Form::chemical
                                                  ? File_Occupancy_Factor(spg, atoms, form)
                                                  : latx_atoms::Written_Occupancy_Factor(atoms, general);
  for (int i = 1; i <= n; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    const int m = general > 0 ? a.site_mult : 0;
    occ[static_cast<std::size_t>(i - 1)] = general > 0 ? factor.chemical[static_cast<std::size_t>(i - 1)] : a.occ;
    occ_std[static_cast<std::size_t>(i - 1)] = latx_atoms::Site_Chemical_Occupancy(a.occ_std, m, general) / factor.Q;
  }
}

// The text as one quoted CIF value: in apostrophes, or in double quotes where
// an apostrophe of the text followed by a blank would end the value early.
std::string quoted(std::string_view text) {
  const std::string t = lsu::trim(lsu::adjustl(text));
  if (t.empty()) return "?";
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\'' && (i + 1 == t.size() || t[i + 1] == ' ' || t[i + 1] == '\t')) return '"' + t + '"';
  return "'" + t + "'";
}

void symmetry_lines(int u, const Space_Group_Type& spg) {
  put(u, item("_symmetry_cell_setting", 37) + "?");
  // the name of the setting, with the origin choice that the operators below take (":2")
  put(u, item("_symmetry_space_group_name_H-M", 37) +
             quoted(latx_crystallographic_symmetry::HM_Symbol_With_Choice(spg)));
  put(u, item("_symmetry_space_group_name_Hall", 37) + quoted(spg.Hall_Symb));
  put(u, " ");
  put(u, "loop_");
  put(u, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (int k = 1; k <= spg.Multiplicity && k <= static_cast<int>(spg.SymopSymb.size()); ++k)
    put(u, ("'" + lsu::trim(spg.SymopSymb(spg.SymopSymb.lbound(1) + k - 1)) + "'").substr(0, row_width));
}

void cell_lines(int u, const Cell_Type& cell) {
  static constexpr std::array<std::string_view, 6> names{"_cell_length_a",   "_cell_length_b",
                                                         "_cell_length_c",   "_cell_angle_alpha",
                                                         "_cell_angle_beta", "_cell_angle_gamma"};
  for (int k = 0; k < 6; ++k) {
    const float v = k < 3 ? cell.lengths[k] : cell.angles[k - 3];
    const float s = k < 3 ? cell.lengths_std[k] : cell.angles_std[k - 3];
    put(u, item(names[k], 37) + lsu::trim(lsu::adjustl(with_std(v, s))));
  }
  put(u, item("_cell_volume", 31) + runtime_format::format_line("(f14.4)", cell.volume));
}

// The displacement text and adp type of an atom.
void displacement(const Atom_Record_Type& a, const Cell_Type& cell, std::string& text, std::string& adp) {
  if (a.thermal_kind == "aniso") {
    cm::tensor6 uv{};
    cm::tensor6 us{};
    u_values(a, cell, uv, us);
    const float ueq = (uv[0] + uv[1] + uv[2]) / 3.0f;
    text = with_std(ueq, ueq);
    adp = "Uani";
    return;
  }
  const float uiso = static_cast<float>(a.biso / eight_pi2_dp);
  const float uiso_std = static_cast<float>(a.biso_std / eight_pi2_dp);
  text = with_std(uiso, uiso_std);
  adp = a.thermal_kind == "isotr" ? "Uiso" : ".";
}

void atom_loops(int u, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
                Occupancy_Form form) {
  put(u, "loop_");
  for (std::string_view name : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                                "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
    put(u, "    " + std::string(name));
  put(u, item("    _atom_site_adp_type", 37) + "# Not in version 2.0.1");
  put(u, "    _atom_site_type_symbol");
  std::vector<float> occ;
  std::vector<float> occ_std;
  written_occupancies(spg, atoms, form, occ, occ_std);
  bool any_aniso = false;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    std::string line = " " + lsu::trim(a.label);
    for (int k = 0; k < 3; ++k) line += " " + with_std(a.x[k], a.x_std[k]);
    std::string utext;
    std::string adp;
    displacement(a, cell, utext, adp);
    line += " " + utext + " " + with_std(occ[i - 1], occ_std[i - 1]);
    put(u, line.substr(0, row_width) + " " + adp + " " + lsu::fit_width(a.scat_symbol, 4));
    any_aniso = any_aniso || a.thermal_kind == "aniso";
  }
  if (!any_aniso) return;
  put(u, " ");
  put(u, "loop_");
  for (std::string_view name : {"label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"})
    put(u, item("    _atom_site_aniso_" + std::string(name), 27));
  put(u, "    _atom_site_aniso_type_symbol");
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    if (a.thermal_kind != "aniso") continue;
    cm::tensor6 uv{};
    cm::tensor6 us{};
    u_values(a, cell, uv, us);
    std::string line = " " + lsu::trim(a.label);
    for (int k = 0; k < 6; ++k) line += " " + with_std(uv[k], us[k]);
    put(u, line.substr(0, row_width) + "  " + lsu::fit_width(a.scat_symbol, 4));
  }
}

}  // namespace

// Form types other than 0 and 1 are written as structural data only.
void Write_CIF_Structure(std::string_view file_name, int output_form, std::string_view block_code,
                         const Cell_Type& cell, const Space_Group_Type& space_group, const Atom_List_Type& atoms,
                         Occupancy_Form form) {
  const int u = detail::open_writer_unit(file_name);
  if (u < 0) return;
  const bool form_full = output_form == 0 || output_form == 1;
  if (output_form == 0) detail::cif_title_box(u);
  if (!form_full) detail::cif_structural_banner(u);
  if (form_full) detail::cif_processing_summary(u);
  put(u, " ");
  put(u, lsu::is_blank(block_code) ? "data_?" : "data_" + lsu::trim(block_code));
  put(u, " ");
  if (form_full) detail::cif_chemical_data(u);
  section_break(u);
  put(u, output_form == 1 ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  put(u, " ");
  symmetry_lines(u, space_group);
  put(u, " ");
  cell_lines(u, cell);
  if (form_full) detail::cif_experimental_sections(u, output_form);
  section_break(u);
  put(u, "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  put(u, " ");
  atom_loops(u, cell, space_group, atoms, form);
  if (form_full) detail::cif_geometry_and_closing(u);
  detail::close_writer_unit(u, file_name);
}

void Write_CIF_Profile_Header(std::string_view file_name, int block_id) {
  const int u = detail::open_writer_unit(file_name);
  if (u < 0) return;
  put(u, "data_profile");
  put(u, " ");
  put(u, block_id == 0 ? "_pd_block_id      ?" : "_pd_block_id       " + runtime_format::format_line("(i3)", block_id));
  put(u, " ");
  put(u, "loop_");
  put(u, "_pd_proc_point_id");
  put(u, item("_pd_proc_2theta_corrected", 38) + "# one of ");
  put(u, item("_pd_proc_energy_incident", 38) + "# these ");
  put(u, item("_pd_proc_d_spacing", 38) + "# three");
  put(u, "_pd_proc_intensity_net");
  put(u, "_pd_calc_intensity_net ");
  put(u, "_pd_proc_ls_weight      ");
  put(u, "?     ?     ?     ?     ?     ?     ?");
  put(u, " ");
  detail::cif_character_set_test(u);
  detail::close_writer_unit(u, file_name);
}

}  // namespace latx_structure_files
