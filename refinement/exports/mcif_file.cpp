// The magnetic CIF of a nuclear and magnetic phase described by a magnetic
// space group: the group with its operators and time-reversal signs, the
// refined cell, the atom sites and the moments along the crystal axes.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "run_setup.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
using latx_math_3d::vec3;

// The operator record "   i  x,y,z,+1" of operator k with the given sign.
std::string operator_record(int i, const std::string& text, bool plus) {
  return runtime_format::format_line("(I4)", i) + "  " + Cif_Text(lsu::trim(text) + "," + (plus ? "+1" : "-1"));
}

// The parent group and the transformation from it: those the group holds;
// without a parent, the group of its positions (in the setting of its own
// cell) when the group gives no other transformation; "?" when unknown.
void parent_group(const latx_magnetic_groups::Magnetic_Space_Group_Type& mg, std::string& parent,
                  std::string& from_parent) {
  parent = lsu::trim(mg.parent_name);
  from_parent = lsu::trim(mg.transform_from_parent);
  latx_crystallographic_symmetry::Space_Group_Type family;
  if (parent.empty() && (from_parent.empty() || from_parent == "a,b,c;0,0,0") && Magnetic_Family_Group(mg, family)) {
    parent = lsu::trim(family.HM_Symb);
    from_parent = "a,b,c;0,0,0";
  }
}

// The components along the crystal axes of a moment held as modulus, phi and
// theta (slots 6 to 8), with deviations propagated from the refined ones
// (their correlations left out).
void Spherical_Moment_Components(const Atom_Type& a, const latx_crystal_metrics::Cell_Type& cell, vec3<float>& m,
                                 vec3<float>& sm) {
  const auto components = [&](float mod, float phi, float theta) {
    vec3<float> out{};
    Spherical_To_Crystal_Moment(mod, phi, theta, cell.Orth_Cr_cel, cell.lengths, out);
    return out;
  };
  const float p[3] = {a.Atom_Par(6), a.Atom_Par(7), a.Atom_Par(8)};
  m = components(p[0], p[1], p[2]);
  double var[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const float sigma = a.Atom_Lcode(6 + k) != 0 ? Refined_Sigma(a.Atom_Lcode(6 + k)) : 0.0f;
    if (sigma == 0.0f) continue;
    const float h = k == 0 ? 1.0e-3f * std::max(1.0f, std::abs(p[0])) : 0.01f;
    float up[3] = {p[0], p[1], p[2]}, down[3] = {p[0], p[1], p[2]};
    up[k] += h;
    down[k] -= h;
    const vec3<float> u = components(up[0], up[1], up[2]), d = components(down[0], down[1], down[2]);
    for (int i = 0; i < 3; ++i) var[i] += std::pow((u[i] - d[i]) / (2.0 * h) * sigma, 2);
  }
  for (int i = 0; i < 3; ++i) sm[i] = static_cast<float>(std::sqrt(var[i]));
}

}  // namespace

void Write_Mcif_File(const std::string& file_name, int phase, int pattern) {
  const int u = Open_Cif_Unit(file_name, Cif_Unit);
  if (u == 0) return;
  const auto put = [u](std::string_view text) { Put(u, text); };
  const auto lines = [&](std::initializer_list<std::string_view> list) {
    for (const auto line : list) put(line);
  };
  const Phase_Type& ph = Phases(phase);
  const auto& mg = Phase_MGp(phase);
  const auto& cell = Cells.Phase_Cell(phase);
  const std::string rule = "#" + std::string(77, '=');
  lines({std::string(78, '#'), "###      Quarvel-generated mCIF output file  (version: May 2016)          ###",
         std::string(78, '#'), " ", "# Please notify any error or suggestion to: ",
         "#           the maintainers of the suite (see the README of the distribution)",
         "# Improvements will be progressively added as needed.", " ", rule, " data_global", rule, " "});
  put("data_" + Cif_Block_Name(file_name));
  lines({"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
         "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?", "loop_",
         "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
         "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?", "_magn_diffrn_temperature  ?",
         "_exptl_crystal_magnetic_properties_details", ";", ";", "_active_magnetic_irreps_details", ";", ";", " ",
         "_magnetic_space_group_standard_setting  'no'"});
  // The phase's symbol line holds the magnetic group's symbol and number, not its parent.
  std::string parent, from_parent;
  parent_group(mg, parent, from_parent);
  put("_parent_space_group_name_H-M  " + Cif_Quoted(parent));
  put("_magnetic_space_group.transform_from_parent_Pp_abc  " + Cif_Quoted(from_parent));
  put("_magnetic_space_group.transform_to_standard_Pp_abc  " + Cif_Quoted(mg.transform_to_standard));
  put("");
  put("_space_group.magn_number_BNS " + Cif_Text(mg.number_bns));
  put("_space_group.magn_name_BNS   " + Cif_Quoted(mg.name_bns));
  lines({"_space_group.magn_number_OG  ?", "_space_group.magn_name_OG    ?", "", "loop_", "    _irrep_id",
         "    _irrep_dimension", "    _small_irrep_dimension", "    _irrep_direction_type", "    _irrep_action",
         "    _irrep_modes_number", " ?  ?  ?  ?  ?  ?", ""});

  const Phase_Pattern_Type& pp = Phase_Patterns(phase, pattern);
  std::array<std::string, 6> text;
  for (int e = 1; e <= 6; ++e) text[e - 1] = Refined_Text(pp.Cell_Par(e), pp.Prof_Lcode(5 + e));
  if (ph.Laue >= 8 && ph.Laue <= 12) {
    text[1] = text[0];
    for (int e = 4; e <= 6; ++e) text[e - 1] = Value_Text(pp.Cell_Par(e), 0.0f);
  }
  const char* tags[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                         "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (int e = 0; e < 6; ++e) put(tags[e] + text[e]);
  put("");
  put("");

  lines({"loop_", "    _space_group_symop.magn_id", "    _space_group_symop.magn_operation_xyz"});
  const int nops = std::min(mg.centre_code == 2 ? 2 * mg.reduced_op_count : mg.reduced_op_count, mg.multiplicity);
  const auto time_reversal = [&](int k) { return mg.mag_ops(k).phase; };
  for (int k = 1; k <= nops; ++k) put(operator_record(k, mg.op_texts(k), time_reversal(k) > 0.0f));
  if (mg.lattice_point_count > 1 || mg.anti_translation_count > 0) {
    lines({"", "loop_", "    _space_group_symop.magn_centering_id", "    _space_group_symop.magn_centering_xyz"});
    int id = 1;
    if (mg.multiplicity >= 1) put(operator_record(id, mg.op_texts(1), true));
    const auto identity = latx_math_3d::identity3<int>();
    for (int k = nops + 1; k <= mg.multiplicity; ++k)
      if (mg.ops(k).Rot_Mat == identity) put(operator_record(++id, mg.op_texts(k), time_reversal(k) > 0.0f));
  }

  lines({"", "loop_", "    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
         "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
         "    _atom_site_adp_type              # Not in version 2.0.1"});
  const int offset = Atom_Offset(phase);
  const float general = float(std::max(mg.multiplicity, 1));
  const auto type_of = [&](const Atom_Type& a) {
    const int jbt = std::abs(ph.Jbt);
    return Cif_Type_Symbol(a.Atom, a.Typ, jbt == 10 && (a.N_t == 1 || a.N_t == 3),
                           jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15);
  };
  // The chemical occupancy: the control file's occupancy is the site fraction
  // m / M times the factor of the phase's occupancies times it, the factor
  // set by the fullest site, whatever the order of the atoms, when that site
  // is full or more than full, else 1; a site full within the precision of
  // its occupancies is full.
  const latx_atoms::Occupancy_Factor factor = run_setup::Phase_Occupancy_Factor(phase, mg.multiplicity, true);
  const float scale = std::isfinite(factor.Q) ? factor.Q : 1.0f;
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    std::string row = " " + Cif_Text(a.Atom);
    Append_Text(row, type_of(a));
    for (int k = 1; k <= 3; ++k) Append_Text(row, Refined_Text(a.Atom_Par(k), a.Atom_Lcode(k)));
    float uiso = 0.0f, su = 0.0f;
    std::string adp;
    // An atom of no displacement kind has its U unknown: the row keeps a value for each column.
    Append_Text(row, Atom_U_Iso(a, cell, uiso, su, adp) ? Value_Text(uiso, su) : std::string(" ?"));
    const float r = float(run_setup::Mult(offset + i)) / general;
    float occ = latx_atoms::Filled_Site(factor, i) && std::isfinite(factor.Q)
                    ? factor.chemical[static_cast<std::size_t>(i - 1)]
                    : (r != 0.0f ? a.Atom_Par(5) / r : a.Atom_Par(5)) / scale;
    const float socc =
        a.Atom_Lcode(5) != 0 ? (r != 0.0f ? Refined_Sigma(a.Atom_Lcode(5)) / r : Refined_Sigma(a.Atom_Lcode(5))) / scale
                             : 0.0f;
    if (std::abs(occ - 1.0f) <= 0.001f) occ = 1.0f;
    Append_Text(row, Value_Text(occ, socc));
    Append_Text(row, adp);
    put(row);
  }
  // A loop needs a row: the anisotropic and moment loops are written only with atoms to list.
  const auto any_atom = [&](int kind_a, int kind_b) {
    for (int i = 1; i <= ph.Nat; ++i)
      if (Atoms(offset + i).N_t == kind_a || Atoms(offset + i).N_t == kind_b) return true;
    return false;
  };
  if (ph.Nat < 1) put(" ?  ?  ?  ?  ?  ?  ?  ?");
  if (ph.Aniso_Level != 0 && any_atom(2, 3)) {
    lines({" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
           "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
           "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (int i = 1; i <= ph.Nat; ++i) {
      const Atom_Type& a = Atoms(offset + i);
      if (a.N_t != 2 && a.N_t != 3) continue;
      latx_crystal_metrics::tensor6 uu{}, s{};
      Atom_U_Values(a, cell, uu, s);
      std::string row = " " + Cif_Text(a.Atom);
      for (int j = 0; j < 6; ++j) Append_Text(row, Value_Text(uu[j], s[j]));
      put(row + "  " + type_of(a));
    }
  }
  if (any_atom(1, 3))
    lines({" ", "", "loop_", "    _atom_site_moment_label", "    _atom_site_moment_crystalaxis_x",
           "    _atom_site_moment_crystalaxis_y", "    _atom_site_moment_crystalaxis_z"});
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    if (a.N_t != 1 && a.N_t != 3) continue;
    std::string row = " " + Cif_Text(a.Atom);
    if (ph.Jbt == -10) {
      // Moments held as modulus and two angles go under the crystal-axis items
      // as their components along a, b and c.
      vec3<float> m{}, sm{};
      Spherical_Moment_Components(a, cell, m, sm);
      for (int k = 0; k < 3; ++k) Append_Text(row, Value_Text(m[k], sm[k]));
    } else {
      for (int k = 6; k <= 8; ++k) Append_Text(row, Refined_Text(a.Atom_Par(k), a.Atom_Lcode(k)));
    }
    put(row);
  }
  put("");
  runtime_units::close(u);
}

}  // namespace structure_exports
