// The SHELX instruction file of a phase: cell with the pattern's wavelength,
// lattice, symmetry, species and cell contents, a fixed block of refinement
// and Fourier instructions, the atoms under SHELX names, and HKLF.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_structure_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace sym = latx_crystallographic_symmetry;
using runtime_format::format_line;

constexpr int Ins_Unit = 21;
constexpr std::size_t Ins_Columns = 80;  // the columns SHELX reads of a line

// The SHELX names of atoms offset+1..offset+nat of a phase: each label that is a SHELX
// name (at most four letters and digits) as it is, the others made into
// distinct ones; the letters of an atom's species stand before a label that
// does not begin with a letter.
std::vector<std::string> shelx_names(int offset, int nat, int pattern) {
  std::vector<std::string> labels, elements;
  for (int j = offset + 1; j <= offset + nat; ++j) {
    labels.push_back(Atoms(j).Atom);
    const int u = std::abs(scattering_species::ATOM_SPE(j, pattern));
    // the species as an element is written: "Cl" for CL
    std::string element = latx_string_utilities::l_case(
        trim(u >= 1 && u <= 16 ? scattering_species::SPE_SYMB(u, pattern) : Atoms(j).Typ));
    if (!element.empty()) element[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(element[0])));
    elements.push_back(element);
  }
  return latx_structure_files::SHELX_Atom_Names(labels, elements);
}

// A count of atoms in the cell as UNIT takes it: a whole number (within the
// precision of the occupancies) as I4, any other as the real it is, which
// SHELX reads as well, with the decimals that keep it above 0; each field
// four columns wide at least, a blank before it.
std::string unit_field(float count) {
  const float whole = std::round(count);
  if (std::abs(count - whole) <= 1.0e-3f && (whole != 0.0f || count == 0.0f))
    return format_line("(I4)", static_cast<int>(whole));
  int decimals = 3;
  while (decimals < 6 && std::abs(count) < 0.5f * std::pow(10.0f, -decimals)) ++decimals;
  std::string text = trim(latx_string_utilities::adjustl(format_line("(F12." + std::to_string(decimals) + ")", count)));
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return std::string(std::max<std::size_t>(1, 4 - std::min<std::size_t>(text.size(), 4)), ' ') + text;
}

// Each atom whose label the file gives another name, one line on the screen
// and in the listing.
void list_renamed_atoms(int offset, const std::vector<std::string>& names, const std::string& file) {
  std::vector<std::string> lines;
  for (int j = 1; j <= int(names.size()); ++j)
    if (names[std::size_t(j - 1)] != trim(Atoms(offset + j).Atom))
      lines.push_back(" => Atom " + trim(Atoms(offset + j).Atom) + " is " + names[std::size_t(j - 1)] + " in " + file);
  if (lines.empty()) return;
  lines.insert(lines.begin(), " => SHELX atom names hold at most four letters and digits, one name to each atom:");
  const bool listing = runtime_units::unit_opened(Listing_Unit);
  for (const std::string& line : lines) {
    run_messages::Put_Message(line);
    if (listing) Put(Listing_Unit, line);
  }
}

}  // namespace

void Write_Ins_File(int pattern, int phase, bool own_file) {
  const Phase_Type& ph = Phases(phase);
  const Pattern_Type& pat = Patterns(pattern);
  const auto& cell = Cells.Phase_Cell(phase);
  const auto& g = ph.Space_Group;
  const int offset = Atom_Offset(phase);
  if (!Open_By_Code(own_file ? 28 : 17, 0, phase)) return;
  const std::string file_name = trim(Code_Name()) + (own_file ? std::to_string(phase) : std::string()) + ".ins";
  const auto put = [](std::string_view text) { Put(Ins_Unit, text); };

  // SHELX reads 80 columns of a line: the title is cut to fit them.
  const std::string& title = Head.Title;
  put(trim(("TITL " + trim(title.substr(0, 4) == "COMM" ? title.substr(4) : title)).substr(0, Ins_Columns)));
  const bool sxtal = std::abs(Phase_Patterns(phase, pattern).Irf) == 4 || Job_Options.Cry == 4;
  const float lambda = sxtal ? Phase_Patterns(phase, pattern).Lambda_Sx : pat.Lambda(1);
  put("CELL " + format_line("(F8.4,6F10.4)", lambda, cell.lengths[0], cell.lengths[1], cell.lengths[2],
                            cell.angles[0], cell.angles[1], cell.angles[2]));
  put("ZERR " + format_line("(I4,6F10.4)", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f));
  // The group's own centring and centre, not its symbol's letter: an R group
  // on rhombohedral axes is primitive, and a centre off the origin is no LATT's.
  put("LATT " + format_line("(I3)", sym::shelx_lattice_number(g)));
  for (const std::string& text : sym::shelx_symm_operators(g))
    put("SYMM " + latx_string_utilities::fit_width(text, 50));

  // An occupancy is m / M times the factor of the occupancies times the
  // chemical one (Phase_Occupancies: the fullest site's when it is full or
  // more than full, else 1): M Occ / Q atoms in the cell, a site full within
  // the precision of its occupancies full.
  const float general = float(std::max(g.Multiplicity, 1));
  const latx_atoms::Occupancy_Factor factor = Phase_Occupancies(phase);
  const float Q = factor.Q;
  // The species of the phase in the order its atoms first name them: SFAC
  // lists them so, UNIT counts them so and each atom gives its number in
  // that list (sfac_number), whatever numbers the pattern's table gives them.
  std::array<float, 17> total{};
  std::array<int, 17> sfac_number{};
  std::string sfac = "SFAC";
  int nspecies = 0;
  for (int j = 1; j <= ph.Nat; ++j) {
    const int u = std::abs(scattering_species::ATOM_SPE(offset + j, pattern));
    if (u < 1 || u > 16) continue;
    if (sfac_number[u] == 0) {
      sfac_number[u] = ++nspecies;
      sfac = latx_string_utilities::fit_width(trim(sfac) + "  " + scattering_species::SPE_SYMB(u, pattern), Ins_Columns);
    }
    total[sfac_number[u]] += general * Written_Occupancy(factor, phase, j) / Q;
  }
  put(trim(sfac));
  // The counts as they are: occupancies of five decimals (1/12 as 0.08333)
  // leave a full count just below it, which truncation took one atom short,
  // and a count of 0.4 is no 0; a line longer than SHELX reads goes on, after
  // " =", on the next.
  std::string unit = "UNIT ";
  for (int u = 1; u <= nspecies; ++u) {
    const std::string field = unit_field(total[u]);
    if (unit.size() + field.size() + 2 > Ins_Columns) {
      put(unit + " =");
      unit = " ";
    }
    unit += field;
  }
  put(unit);
  for (const char* line : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                           "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    put(line);

  const std::vector<std::string> names = shelx_names(offset, ph.Nat, pattern);
  const auto atom_sfac = [&](int g) {
    const int u = std::abs(scattering_species::ATOM_SPE(g, pattern));
    return u >= 1 && u <= 16 ? sfac_number[u] : 0;
  };
  // A SHELX site occupation factor is the site fraction m / M times the
  // chemical occupancy, the control file's occupancy over the factor of the
  // occupancies: 10 + Occ / Q fixes it, whatever atom 1 holds, and agrees with
  // UNIT (0.3333 on a site of m/M = 1/3 taken as full is 10.33333; a phase
  // with no full site keeps its occupancies, 10.80000 for 0.8).
  for (int j = 1; j <= ph.Nat; ++j) {
    const Atom_Type& a = Atoms(offset + j);
    const float sof = 10.0f + Written_Occupancy(factor, phase, j) / Q;
    const std::string common = latx_string_utilities::fit_width(names[std::size_t(j - 1)], 6) + " " + format_line("(I2)", atom_sfac(offset + j)) +
                               " " + format_line("(4F12.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3), sof);
    // Every atom of anisotropic betas (N_t 2, 3 and 5) is written with its U,
    // its B among them: an isotropic entry would carry its B alone.
    if ((a.N_t == 2 || a.N_t == 3 || a.N_t == 5) && std::abs(ph.Jbt) != 4) {
      latx_crystal_metrics::tensor6 u{}, su{};
      Atom_U_Values(a, cell, u, su);
      // U11 on the atom's line and the rest, in SHELX's order, on its
      // continuation, each within 80 columns
      put(common + format_line("(F12.5)", u[0]) + " =");
      put(std::string(10, ' ') + format_line("(5F12.5)", u[1], u[2], u[5], u[4], u[3]));
    } else {
      put(common + format_line("(F12.5)", a.Atom_Par(4) / 78.95683f));
    }
  }
  // SHELX reads nothing after HKLF: it closes the instructions, after the atoms.
  put("HKLF 3");
  put("END  ");
  runtime_units::close(Ins_Unit);
  list_renamed_atoms(offset, names, file_name);
}

}  // namespace structure_exports
