// Input files of outside programs: the VESTA file that imports the run's CIF
// or magnetic CIF and density grid, and the Superflip and EDMA inputs of a
// charge-flipping run on the reflection file of the Fourier programs.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

// Units 31 and 32 have to be the ones that Open_By_Code opens for codes 25 and 26, because the two
// writers put their text there without asking which unit was opened.
constexpr int Vesta_Unit = 33;
constexpr int Spf_Unit = 31;
constexpr int Edma_Unit = 32;

// Gives an empty string when the start lies past the end, where substr would throw an exception.
std::string after(const std::string& text, std::size_t from) { return from < text.size() ? text.substr(from) : std::string(); }

// The title from its fifth character when it begins with "COMM", without trailing blanks.
std::string run_title() {
  const std::string& t = Head.Title;
  return trim(t.substr(0, 4) == "COMM" ? after(t, 4) : t);
}

// An operator text with every comma replaced by two blanks, in 48 columns.
std::string operator_line(const std::string& text) {
  std::string line = latx_string_utilities::fit_width(trim(text), 48);
  for (std::size_t c = line.find(','); c != std::string::npos; c = line.find(',')) {
    // Each pass removes one comma, so the loop ends. Two blanks for one comma make the line longer
    // by one, and the resize brings it back to 48 columns: x,y,z becomes x  y  z.
    line.replace(c, 1, "  ");
    line.resize(48);
  }
  return line;
}

// The cell content of phase 1 for pattern i: "  Fe4  O16" (species in order of first appearance).
std::string composition(int pattern) {
  const Phase_Type& ph = Phases(1);
  // An occupancy is m / M times the factor of the occupancies times the
  // chemical one (Phase_Occupancies): M Occ / Q atoms in the cell, whatever
  // the group's symbol letter (an R group on rhombohedral axes is primitive).
  const latx_atoms::Occupancy_Factor factor = Phase_Occupancies(1);
  // The number of atoms in the cell per unit of written occupancy. With a multiplicity of 8 and Q
  // = 1, an atom of occupancy 0.5 counts as 4 atoms. A multiplicity below 1 is taken as 1.
  const float m = float(std::max(ph.Space_Group.Multiplicity, 1)) / factor.Q;
  // Indexed by species number from 1 to 16; element 0 is not used.
  std::array<float, 17> c{};
  std::vector<int> order;
  std::array<std::string, 17> symbol;
  for (int j = 1; j <= ph.Nat; ++j) {
    // The sign of the species number is dropped, and an atom whose number is outside 1..16 is left
    // out of the composition.
    const int t = std::abs(scattering_species::ATOM_SPE(j, pattern));
    if (t < 1 || t > 16) continue;
    c[t] += m * Written_Occupancy(factor, 1, j);
    bool seen = false;
    for (const int o : order) seen = seen || o == t;
    if (seen) continue;
    order.push_back(t);
    const std::string name = trim(lsu::adjustl(scattering_species::SPE_SYMB(t, pattern)));
    // Chemical symbols need a capital followed by small letters: FE becomes Fe. At most three
    // characters after the first are kept.
    symbol[t] = name.size() <= 1 ? lsu::u_case(name) : lsu::u_case(name.substr(0, 1)) + lsu::l_case(name.substr(1, 3));
  }
  std::string text;
  // Contents are rounded to the nearest whole number and joined to the symbol without a blank, so
  // 15.97 atoms of O are written as O16.
  for (const int t : order)
    text = trim(text) + "  " + trim(symbol[t]) + lsu::trim(lsu::adjustl(format_line("(I4)", static_cast<int>(std::lround(c[t])))));
  return text;
}

std::string cell_line() {
  const auto& cell = Cells.Phase_Cell(1);
  return "cell " + format_line("(6F10.4)", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
                               cell.angles[1], cell.angles[2]);
}

// Lists all the operators of the group up to its multiplicity, so centring and inversion are
// written out and need no keyword of their own.
void symmetry_block(int unit) {
  const auto& g = Phases(1).Space_Group;
  Put(unit, "# Space group  " + trim(g.HM_Symb));
  Put(unit, "");
  Put(unit, "symmetry");
  for (int k = 1; k <= g.Multiplicity; ++k) Put(unit, operator_line(g.SymopSymb(k)));
  Put(unit, "endsymmetry");
}

std::string composition_line(int pattern) {
  const std::string text = composition(pattern);
  // If no atom could be counted, the line starts with #, like the remarks in these inputs, so no
  // composition keyword is given.
  return trim(text).empty() ? std::string("#composition C62 H46 N14 (cell content !)") : "composition " + trim(text);
}

}  // namespace

// Writes a file that refers to the structure and density files by name; neither is opened or
// checked here. The cell note, the bonds and the polyhedra come from phase 1, also when the file
// is for another phase.
void Write_Vesta_File(std::string_view mode, int phase) {
  const bool per_phase = !mode.empty() && phase >= 1;
  const std::string code = Code_Name();
  const int p = Job_Options.Plot_Pattern;
  const std::string suffix = run_dimensions::NUM_PATT > 1 ? "_" + std::to_string(p) : std::string();
  const std::string n = per_phase ? std::to_string(phase) : std::string();
  // For code run, phase 2 and plot pattern 1 of several, the structure is run2_1.mcif and the file
  // written here is run2.vesta. Without a mode or a phase the names are run_1.cif and run.vesta.
  const std::string structure = per_phase ? code + n + suffix + ".mcif" : code + suffix + ".cif";
  const std::string density =
      Phase_Patterns(1, 1).Itypdata == 2 ? code + "_dens.pgrid" : code + suffix + ".pgrid";
  if (!Open_Replace(Vesta_Unit, code + n + ".vesta")) return;
  const auto put = [](std::string_view text) { Put(Vesta_Unit, text); };
  for (const char* line : {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE"}) put(line);
  put("  " + run_title());
  put(" ");
  put("IMPORT_STRUCTURE");
  put(structure);
  put(" ");
  put("IMPORT_DENSITY 1");
  put("+1.000000E+000 " + density);
  put(" ");
  put("BOUND");
  // What follows BOX in the cell note is copied as the drawing limits without being checked. The
  // position found in the upper-case copy is also valid in the note itself.
  const std::string note = latx_string_utilities::fit_width(Phases(1).Cell_Info, 80);
  const std::size_t box = lsu::u_case(note).find("BOX");
  put(box == std::string::npos ? std::string("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ")
                               : note.substr(box + 3));
  put("  0   0   0   0  0");
  put("SBOND");
  const int nat = Phases(1).Nat;
  std::vector<std::string> bonds;
  // Indexed by the atom number from 1. An atom without POLY keeps an empty string.
  std::vector<std::string> centres(std::max(nat, 0) + 1);
  int poly = 0;
  for (int k = 1; k <= nat; ++k) {
    const std::string text = latx_string_utilities::fit_width(Atoms(k).Atom_Comment, 80);
    if (trim(text).empty()) continue;
    const std::string upper = lsu::u_case(text);
    const std::size_t i = upper.find("CONN");
    if (i != std::string::npos) {
      // Splits the instruction into two symbols and the rest: CONN Fe O 0.0 2.3 gives Fe, O and
      // 0.0 2.3. The searches allow for missing words, which leave their part empty.
      const std::string w = lsu::adjustl(after(text, i + 4));
      const std::size_t b = w.find(' ');
      const std::string s1 = latx_string_utilities::fit_width(w.substr(0, b), 2);
      const std::string r = lsu::adjustl(b == std::string::npos ? std::string() : w.substr(b));
      const std::size_t q = r.find(' ');
      const std::string first = q == std::string::npos ? r : r.substr(0, q + 1);
      const std::string rest = q == std::string::npos ? std::string() : r.substr(q + 1);
      bonds.push_back(latx_string_utilities::fit_width(s1 + "  " + first + "  " + rest, 80));
    }
    const std::size_t j = upper.find("POLY");
    if (j != std::string::npos) {
      poly = 1;
      centres[k] = latx_string_utilities::fit_width(lsu::adjustl(after(text, j + 4)), 2);
    }
  }
  for (std::size_t m = 0; m < bonds.size(); ++m) {
    // The first symbol of the bond is read back from its first two columns, and a one-letter
    // symbol ends at the blank.
    const std::string s = trim(bonds[m].substr(0, std::min<std::size_t>(bonds[m].find(' '), 2)));
    int found = 0;
    // A bond is marked for polyhedra when its first symbol equals the POLY symbol of some atom,
    // with capitals and small letters told apart. The test for an empty s is needed because atoms
    // without POLY have an empty centre and would match it.
    for (int k = 1; k <= nat; ++k)
      if (!s.empty() && trim(centres[k]) == s) found = 1;
    put(format_line("(I3)", static_cast<int>(m + 1)) + "  " + trim(bonds[m]) + format_line("(5I3)", 0, 1, found, 0, 1));
  }
  for (const char* line : {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0"}) put(line);
  put("POLYS  " + std::to_string(poly));
  runtime_units::close(Vesta_Unit);
}

// The cell, symmetry and composition are those of phase 1; the pattern chooses the species numbers
// and the names of the files. If the file cannot be opened, nothing is written.
void Write_Superflip_File(int pattern) {
  if (!Open_By_Code(25, pattern, 1)) return;
  const int u = Spf_Unit;
  const auto put = [u](std::string_view text) { Put(u, text); };
  put("# Superflip input file from Quarvel");
  put("");
  put("title " + run_title());
  for (const char* line : {"perform CF", "terminal yes", "# keywords describing the file output", "",
                           "outputfile superflip.xplor", "outputformat xplor", "",
                           "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                           "voxel  AUTO"})
    put(line);
  put(cell_line());
  put("");
  symmetry_block(u);
  for (const char* line : {"", "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
                           "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000",
                           "normalize no"})
    put(line);
  put(composition_line(pattern));
  for (const char* line : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                           "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                           "dataformat shelx"})
    put(line);
  // the reflection file of this pattern, as the run names it
  put("fbegin  " + Code_Name() + (run_dimensions::NUM_PATT > 1 ? "_" + std::to_string(pattern) : std::string()) + ".fou");
  // Closes the fbegin entry, which gives the name of the reflection file in place of the
  // reflections themselves.
  put("endf");
  runtime_units::close(u);
}

// Uses the same composition, cell and symmetry helpers as the Superflip input, so both programs
// are given the same crystal.
void Write_Edma_File(int pattern) {
  if (!Open_By_Code(26, pattern, 1)) return;
  const int u = Edma_Unit;
  const auto put = [u](std::string_view text) { Put(u, text); };
  put("# EDMA input file from Quarvel");
  put("");
  put("title " + run_title());
  // The input superflip.xplor is the output file named in Write_Superflip_File; the two names must
  // be changed together.
  for (const char* line : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                           "outputbase superflip", "export edma.ins", "centerofcharge yes"})
    put(line);
  put(composition_line(pattern));
  for (const char* line : {"numberofatoms composition", "plimit 1.5 sigma", "", "# keywords describing crystallographic data"})
    put(line);
  put(cell_line());
  put("");
  symmetry_block(u);
  runtime_units::close(u);
}

}  // namespace structure_exports
