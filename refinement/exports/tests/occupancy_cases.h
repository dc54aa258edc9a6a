// PbSO4's atoms in P n m a (M = 8), Pb and S on the mirror (m = 4), O3 at a
// general position, with the occupancies of the control file (m / M times a
// factor common to them times the chemical one, the fullest site full), the
// chemical occupancies and the atoms of each species in the cell. Atom 1 is
// half occupied at a general position, half occupied on the mirror, and full
// on the mirror: an occupancy scaled on atom 1 doubled the cell in the first
// two; and the same with every occupancy doubled or halved, which an
// occupancy taken from each atom's own site read as a cell of twice or half
// the atoms; and a structure with no full site (Fe at a general position,
// 0.8, O on a centre, 0.25 of m / M = 1/2: the factor 0.8). The cell
// contents of the listing take the fullest site full; the files that hand
// the structure on take the factor only when it is 1 or more: those of a
// factor below 1 keep the occupancies given (written_scale). And the control
// files of such cases, or of other groups, cells and atoms (anisotropic ones
// among them), and the one-cycle simulation that qvrun runs of them, writing
// the files its output switches ask for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace occupancy_cases {

struct site {
  const char *label, *type;
  float x, y, z, occ;
  std::array<float, 6> beta{};  // anisotropic betas 11, 22, 33, 12, 13, 23: N_t 2 when one is not 0
  float b_with_betas = 0.0f;    // the B of an anisotropic atom, which its structure factor takes with the betas
};

struct occupancy_case {
  const char* name;
  std::vector<site> atoms;
  const char* chemical;       // the chemical occupancies of the atoms, the fullest site full, a Python list
  const char* cell_contents;  // species: atoms in the cell, the fullest site full, a Python dict
  const char* unit;           // the UNIT line of the SHELX file written, species in the order of SFAC
  float factor = 1.0f;        // of the occupancies
};

// The written chemical occupancies and cell contents over those of the
// fullest site full: 1, or the factor when it is below 1.
inline float written_scale(const occupancy_case& c) { return std::min(c.factor, 1.0f); }

inline const std::vector<occupancy_case>& cases() {
  static const site o3_half{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 0.5f},
      o3_full{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.0f}, pb_full{"Pb", "PB", 0.1879f, 0.25f, 0.1670f, 0.5f},
      pb_half{"Pb", "PB", 0.1879f, 0.25f, 0.1670f, 0.25f}, s_half{"S", "S", 0.0654f, 0.25f, 0.6845f, 0.25f},
      o3_three_quarters{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 0.75f};
  const auto scaled = [](const char* name, std::vector<site> atoms, float factor, const occupancy_case& c,
                         const char* unit) {
    for (site& a : atoms) a.occ *= factor;
    return occupancy_case{name, atoms, c.chemical, c.cell_contents, unit, factor};
  };
  static const occupancy_case half_general{"half_general", {o3_half, pb_full}, "[0.5, 1.0]", "{'O': 4, 'Pb': 4}",
                                           "UNIT    4   4"};
  static const occupancy_case half_special{"half_special", {pb_half, o3_full}, "[0.5, 1.0]", "{'Pb': 2, 'O': 8}",
                                           "UNIT    2   8"};
  static const occupancy_case full_special{"full_special", {pb_full, s_half, o3_three_quarters}, "[1.0, 0.5, 0.75]",
                                           "{'Pb': 4, 'S': 2, 'O': 6}", "UNIT    4   2   6"};
  static const occupancy_case no_full_site{"no_full_site",
                                           {{"Fe", "FE", 0.1123f, 0.0412f, 0.3371f, 0.8f},
                                            {"O", "O", 0.0f, 0.0f, 0.0f, 0.25f}},
                                           "[1.0, 0.625]",
                                           "{'Fe': 8, 'O': 2.5}",
                                           "UNIT  6.4   2",
                                           0.8f};
  static const std::vector<occupancy_case> all = {
      half_general, half_special, full_special,
      scaled("half_general_doubled", half_general.atoms, 2.0f, half_general, half_general.unit),
      scaled("half_special_halved", half_special.atoms, 0.5f, half_special, "UNIT    1   4"),
      no_full_site,
  };
  return all;
}

// Writes the control file `name`.pcr (Job -1, 10 to 120 degrees) of one
// phase, named `phase`, of the group and cell given, with the output
// switches Rpa and Fou given, in the folder.
inline void write_structure_file(const std::filesystem::path& dir, const std::string& name, const std::string& phase,
                                 const std::string& symbol, const std::array<float, 6>& cell,
                                 const std::vector<site>& atoms, int rpa, int fou) {
  std::ofstream pcr(dir / (name + ".pcr"));
  pcr << "COMM " << phase << " atoms, " << name << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << "  -1   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   1\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   1   0   1   0   4   0   0   0   0  " << rpa << "   0   0   " << fou << "   0   0\n"
      << "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
      << " 1.540000 1.540000  0.00000   40.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
      << "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000\n"
      << "       0    !Number of refined parameters\n"
      << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
      << "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
      << "!   Background coefficients/codes\n"
      << "      50.000       0.000       0.000       0.000       0.000       0.000\n"
      << "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      << phase << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      << "   " << atoms.size() << "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0\n"
      << symbol << std::string(25 - std::min<std::size_t>(symbol.size(), 24), ' ') << "<--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (const site& a : atoms) {
    const bool aniso = std::any_of(a.beta.begin(), a.beta.end(), [](float b) { return b != 0.0f; });
    pcr << a.label << std::string(7 - std::string(a.label).size(), ' ') << a.type
        << std::string(6 - std::string(a.type).size(), ' ') << "  " << a.x << "  " << a.y << "  " << a.z
        << "  " << (aniso ? a.b_with_betas : 1.0f) << "  " << a.occ << (aniso ? "   0   0   2    0\n" : "   0   0   0    0\n")
        << "                  0.00     0.00     0.00     0.00      0.00\n";
    if (!aniso) continue;
    for (const float b : a.beta) pcr << "  " << b;
    pcr << "\n         0.00     0.00     0.00     0.00     0.00      0.00\n";
  }
  pcr << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      << "  1.0000       0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
      << "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
      << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
      << "   0.150000  -0.450000   0.400000   0.000000   0.000000   0.000000   0.000000    0\n"
      << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      << "!     a          b         c        alpha      beta       gamma\n";
  for (const float c : cell) pcr << "   " << c;
  pcr << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
      << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      << "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
      << "      10.000     120.000       1\n";
}

// Writes the control file of case c, PbSO4's cell in P n m a.
inline void write_control_file(const std::filesystem::path& dir, const occupancy_case& c, int rpa, int fou) {
  write_structure_file(dir, c.name, "PbSO4", "P n m a", {8.48f, 5.398f, 6.958f, 90, 90, 90}, c.atoms, rpa, fou);
}

// Runs qvrun on the control file `name`.pcr beside its simulated data (Job -1,
// 10 to 120 degrees), in the scratch folder.
inline void run_qvrun_simulation(const std::filesystem::path& dir, const std::string& name) {
  {
    std::ofstream data(dir / (name + ".dat"));
    data << "   10.0 0.05 120.0 the range of the simulation\n";
    for (int i = 1; i <= 2201; ++i) data << (i % 10 == 0 ? "100\n" : "100 ");
    data << "\n";
  }
  suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {name, name + ".dat"}, "screen.log", &status) &&
              status == 0)
      << suite_testing::read_file(dir / "screen.log");
}

}  // namespace occupancy_cases
