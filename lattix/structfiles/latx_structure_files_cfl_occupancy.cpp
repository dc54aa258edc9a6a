// The occupancies of the atoms of a CFL file against the sites they fill.
//
// A CFL occupancy is the site fraction m/M of the atom's site (m its
// multiplicity, M the general one) times a factor common to the file times
// its chemical occupancy: the fullest site is full (latx_atoms'
// Fullest_Site_Factor), so that a full site of 4c in P n m a reads 0.5 in a
// file of factor 1 and 1.0 in a file of factor 2, and rock salt with 1.0 on
// 4a and 4b, factor 48, is Na4 Cl4. A factor other than 1 is said with the
// site that sets it; a negative occupancy is refused.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

namespace {

// A factor that differs from 1 beyond the noise of a refinement.
constexpr double factor_noise = 0.01;
// A chemical occupancy below 0 beyond the noise of a refinement.
constexpr double noise = 0.01;

// A value in few digits, whatever its size.
std::string number(double x) {
  return lsu::trim(lsu::adjustl(runtime_format::format_line(std::fabs(x) < 1.0e5 ? "(F12.5)" : "(ES12.4)", x)));
}

// The labels of the atoms of a site, "Pb" or "Pb, Ba".
std::string site_labels(const Atom_List_Type& atoms, const std::vector<int>& site) {
  std::string text;
  for (const int n : site) text += (text.empty() ? "" : ", ") + lsu::trim(atoms.atoms(n).label);
  return text;
}

}  // namespace

void check_cfl_occupancies(const Space_Group_Type& spg, const Atom_List_Type& atoms) {
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  const int general = std::max(spg.Multiplicity, 1);
  const float Q = latx_atoms::Fullest_Site_Factor(atoms, general).Q;
  int negative = 0;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    if (a.site_mult < 1 || !std::isfinite(a.occ)) continue;
    const double chemical = latx_atoms::Site_Chemical_Occupancy(a.occ, a.site_mult, general) / Q;
    if (!(chemical < -noise) || negative++ > 0) continue;
    cfl_occupancy_refusal = "Atom " + lsu::trim(a.label) + " has a negative occupancy (the occupancy " +
                            number(a.occ) + " on its site of m/M = " + std::to_string(a.site_mult) + "/" +
                            std::to_string(general) + "), where no site holds less than nothing";
  }
  if (negative > 1) cfl_occupancy_refusal += ", and the others alike";
  if (std::string note = Occupancy_Factor_Note(spg, atoms); !note.empty()) cfl_occupancy_notes.push_back(std::move(note));
}

}  // namespace latx_structure_files::detail

namespace latx_structure_files {

std::string Occupancy_Factor_Note(const Space_Group_Type& spg, const Atom_List_Type& atoms) {
  const latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(atoms, std::max(spg.Multiplicity, 1));
  if (factor.site.empty() || !std::isfinite(factor.Q) || !(std::fabs(factor.Q - 1.0) > detail::factor_noise)) return {};
  return " => The occupancies are the site fraction m/M times " + detail::number(factor.Q) +
         " times the chemical occupancy: the fullest site, of " + detail::site_labels(atoms, factor.site) +
         ", is taken as full";
}

}  // namespace latx_structure_files
