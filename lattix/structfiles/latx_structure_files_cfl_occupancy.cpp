// The occupancies of the atoms of a CFL file against the sites they fill.
//
// A CFL occupancy is the site fraction m/M of the atom's site (m its
// multiplicity, M the general one) times its chemical occupancy, so that a
// full site of 4c in P n m a reads 0.5. A file that gives chemical
// occupancies instead (1.0 for that site) reads as a site M/m times fuller
// than whole. Atoms of general positions read alike in both conventions;
// only the atoms of special sites tell them apart. Either way a site is
// never more than full, so an atom that fills its site more than one and a
// half times is refused, as is a negative occupancy.
#include <algorithm>
#include <cmath>
#include <string>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files::detail {

namespace {

namespace lsu = latx_string_utilities;

// A chemical occupancy above whole beyond the noise of a refinement.
constexpr double overfull = 1.01;
// A chemical occupancy that no refinement gives: a file of the other
// convention, or a site filled past all noise; refused.
constexpr double other_convention = 1.5;
// A chemical occupancy below 0 beyond the noise of a refinement.
constexpr double noise = 0.01;

// A value in few digits, whatever its size.
std::string number(double x) {
  return lsu::trim(lsu::adjustl(runtime_format::format_line(std::fabs(x) < 1.0e5 ? "(F12.5)" : "(ES12.4)", x)));
}

// What the occupancy of the atom gives on its site, for a message.
std::string reading(const Atom_Record_Type& a, int general, double chemical) {
  return "the occupancy " + number(a.occ) + " on its site of m/M = " + std::to_string(a.site_mult) + "/" +
         std::to_string(general) + " gives the chemical occupancy Occ x M/m = " + number(chemical);
}

}  // namespace

void check_cfl_occupancies(const Space_Group_Type& spg, const Atom_List_Type& atoms) {
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  const int general = std::max(spg.Multiplicity, 1);
  int beyond = 0;
  std::string refusal;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    if (a.site_mult < 1 || !std::isfinite(a.occ)) continue;
    const double chemical = static_cast<double>(a.occ) * general / a.site_mult;
    const std::string label = lsu::trim(a.label);
    if (chemical > other_convention && beyond++ == 0) {
      // On a special site the occupancy is most likely a chemical one; on a
      // general site the two conventions agree and only a full site is right.
      const std::string written = a.site_mult < general
                                      ? number(static_cast<double>(a.occ) * a.site_mult / general) + ", " +
                                            std::to_string(a.site_mult) + "/" + std::to_string(general) + " x " +
                                            number(a.occ)
                                      : "at most " + number(1.0);
      refusal = "Atom " + label + " fills its site more than one and a half times (" +
                reading(a, general, chemical) + "), where no site is more than full: CFL occupancies are the site "
                "fraction m/M times the chemical occupancy; write " + written;
    }
    if (chemical < -noise && beyond++ == 0)
      refusal = "Atom " + label + " has a negative occupancy (" + reading(a, general, chemical) +
                "), where no site holds less than nothing";
    if (chemical > overfull)
      cfl_occupancy_notes.push_back(" => Warning! Atom " + label + ": " + reading(a, general, chemical) +
                                    ", above 1: CFL occupancies are the site fraction m/M times the chemical "
                                    "occupancy");
  }
  if (beyond > 0) cfl_occupancy_refusal = refusal + (beyond > 1 ? ", and the others alike" : "");
}

}  // namespace latx_structure_files::detail
