// The occupancies of the atoms of a structure file against the sites they fill.
//
// A CFL, control or SHELX occupancy is the site fraction m/M of the atom's
// site (m its multiplicity, M the general one) times a factor common to the
// file times its chemical occupancy: the fullest site is full (latx_atoms'
// Fullest_Site_Factor), so that a full site of 4c in P n m a reads 0.5 in a
// file of factor 1 and 1.0 in a file of factor 2, and rock salt with 1.0 on
// 4a and 4b, factor 48, is Na4 Cl4. A CIF occupancy is the chemical one,
// which the reader stores times m/M: its factor is 1, but for a file whose
// fullest site holds more than a full site, which is read on the scale of
// that site as a CFL file is. A factor other than 1 is said with the site
// that sets it; a negative occupancy is refused, with its atom and line.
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

}  // namespace

void check_occupancies(const Space_Group_Type& spg, const Atom_List_Type& atoms, Occupancy_Form form) {
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal = Negative_Occupancy_Refusal(spg, atoms, form, atom_lines);
  if (std::string note = Occupancy_Factor_Note(spg, atoms, form); !note.empty())
    cfl_occupancy_notes.push_back(std::move(note));
}

}  // namespace latx_structure_files::detail

namespace latx_structure_files {

using detail::factor_noise;
using detail::number;
namespace lsu = latx_string_utilities;

latx_atoms::Occupancy_Factor File_Occupancy_Factor(const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                                   Occupancy_Form form) {
  const int general = std::max(spg.Multiplicity, 1);
  latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(atoms, general);
  if (std::isfinite(factor.Q) && (form != Occupancy_Form::chemical || factor.Q > 1.0 + factor_noise)) return factor;
  // the occupancies as they stand: a factor of 1, no site setting it
  factor = {};
  for (int i = 1; i <= atoms.natoms; ++i)
    factor.chemical.push_back(
        latx_atoms::Site_Chemical_Occupancy(atoms.atoms(i).occ, atoms.atoms(i).site_mult, general));
  return factor;
}

std::string Occupancy_Factor_Note(const Space_Group_Type& spg, const Atom_List_Type& atoms, Occupancy_Form form) {
  std::vector<std::string> labels;
  for (int i = 1; i <= atoms.natoms; ++i) labels.push_back(lsu::trim(atoms.atoms(i).label));
  return Occupancy_Factor_Note(File_Occupancy_Factor(spg, atoms, form), labels, form);
}

std::string Occupancy_Factor_Note(const latx_atoms::Occupancy_Factor& factor, std::span<const std::string> labels,
                                  Occupancy_Form form) {
  if (factor.site.empty() || !std::isfinite(factor.Q) || !(std::fabs(factor.Q - 1.0) > factor_noise)) return {};
  std::string site;
  for (const int n : factor.site)
    if (n >= 1 && static_cast<std::size_t>(n) <= labels.size())
      site += (site.empty() ? "" : ", ") + lsu::trim(labels[static_cast<std::size_t>(n - 1)]);
  if (form == Occupancy_Form::chemical)
    return " => The chemical occupancies fill the site of " + site + " " + number(factor.Q) +
           " times, more than full: they are taken as " + number(factor.Q) +
           " times the chemical occupancy, that site as full";
  return " => The occupancies are the site fraction m/M times " + number(factor.Q) +
         " times the chemical occupancy: the fullest site, of " + site + ", is taken as full";
}

std::string Negative_Occupancy_Refusal(const Space_Group_Type& spg, const Atom_List_Type& atoms, Occupancy_Form form,
                                       std::span<const int> lines) {
  const int general = std::max(spg.Multiplicity, 1);
  const float Q = File_Occupancy_Factor(spg, atoms, form).Q;
  std::string refusal;
  int negative = 0;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    if (a.site_mult < 1 || !std::isfinite(a.occ)) continue;
    const double chemical = latx_atoms::Site_Chemical_Occupancy(a.occ, a.site_mult, general) / Q;
    if (!(chemical < -detail::noise) || negative++ > 0) continue;
    const int line = static_cast<std::size_t>(i) <= lines.size() ? lines[static_cast<std::size_t>(i - 1)] : 0;
    refusal = "Atom " + lsu::trim(a.label) + (line > 0 ? " (line " + std::to_string(line) + ")" : "") +
              " has a negative occupancy (" +
              (form == Occupancy_Form::chemical
                   ? "the chemical occupancy " + number(chemical * Q)
                   : "the occupancy " + number(a.occ) + " on its site of m/M = " + std::to_string(a.site_mult) +
                         "/" + std::to_string(general)) +
              "), where no site holds less than nothing";
  }
  if (negative > 1) refusal += ", and the others alike";
  return refusal;
}

}  // namespace latx_structure_files

namespace latx_structure_files {

std::string Atom_Value_Fault(float v) {
  if (!std::isfinite(v)) return "is not a finite number";
  return v > -10.0f ? std::string() : "is -10 or less, no value of an atom";
}

std::string Large_Biso_Note(std::string_view label, float biso) {
  if (!(biso >= Large_Biso)) return {};
  // The B as the echo of the atom shows it: the most decimals that nine columns hold.
  std::string value;
  for (int d = 6; d >= 0 && (value.empty() || value.find('*') != std::string::npos); --d)
    value = runtime_format::format_line("(F9." + std::to_string(d) + ")", biso);
  if (value.find('*') != std::string::npos) value = runtime_format::format_line("(ES9.2)", biso);
  return "Note: the B of atom " + lsu::trim(label) + ", " + lsu::trim(lsu::adjustl(value)) + " A2, is unusually large";
}

}  // namespace latx_structure_files
