// CIF files read by the library and by gemmi, an independent reader: the same
// cell, group, labels, species, positions, occupancies and displacements.
// Published files (tests/data/real, see SOURCES.md) and a small file whose
// labels share their first characters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "suite_testing.h"

namespace {

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

bool have_gemmi() { return suite_testing::have_python_module("gemmi"); }

// A site as gemmi_sites.py prints it.
struct Site {
  std::string label, element;
  std::array<double, 3> x{};
  double occ = 0, u_iso = 0;
  int mult = 0;
  bool aniso = false;
  std::array<double, 6> u{};
};

struct Reading {
  std::array<double, 6> cell{};
  int group = 0, operators = 0;
  std::vector<Site> sites;
};

// What gemmi reads of the file; false when the script fails.
bool gemmi_reading(const std::string& file, Reading& r) {
  const std::string out = suite_testing::scratch_file("gemmi_sites.txt");
  const std::string command = "/usr/bin/python3 " + fixture("gemmi_sites.py") + " " + file + " > " + out + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << file << ": " << suite_testing::read_file(out);
    return false;
  }
  std::ifstream in(out);
  std::string word;
  in >> word;
  for (double& v : r.cell) in >> v;
  in >> word >> r.group >> r.operators;
  while (in >> word) {
    Site s;
    int aniso = 0;
    in >> s.label >> s.element >> s.x[0] >> s.x[1] >> s.x[2] >> s.occ >> s.mult >> s.u_iso >> aniso;
    for (double& v : s.u) in >> v;
    s.aniso = aniso != 0;
    r.sites.push_back(s);
  }
  return true;
}

// The file through the library's structure-file reader, compared with gemmi's reading.
void expect_same_as_gemmi(const std::string& name) {
  SCOPED_TRACE(name);
  Reading g;
  if (!gemmi_reading(fixture(name), g)) return;
  sf::Cell_Type cell;
  sf::Space_Group_Type spg;
  sf::Atom_List_Type atoms;
  sf::Read_Structure_File(fixture(name), cell, spg, atoms, "cif");
  ASSERT_FALSE(sf::err_strfiles) << sf::err_strfiles_mess;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.lengths[k], g.cell[k], 1e-4);
    EXPECT_NEAR(cell.angles[k], g.cell[3 + k], 1e-3);
  }
  EXPECT_EQ(spg.SG_Num, g.group);
  EXPECT_EQ(spg.Multiplicity, g.operators);
  ASSERT_EQ(atoms.natoms, static_cast<int>(g.sites.size()));
  for (int i = 1; i <= atoms.natoms; ++i) {
    const sf::Atom_Record_Type& a = atoms.atoms(i);
    const Site& s = g.sites[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(s.label);
    EXPECT_EQ(lsu::trim(a.label), s.label);
    EXPECT_EQ(lsu::trim(a.chem_symbol), s.element);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], s.x[k], 1e-5);
    EXPECT_EQ(a.site_mult, s.mult);
    // the reader gives the occupancy in the structure-factor form
    EXPECT_NEAR(a.occ, s.occ * s.mult / g.operators, 1e-5);
    EXPECT_NEAR(a.u_eq, s.u_iso, 1e-5);
    ASSERT_EQ(lsu::trim(a.thermal_kind), s.aniso ? "aniso" : "isotr");
    if (s.aniso) {
      ASSERT_EQ(lsu::trim(a.u_kind), "beta");
      const latx_crystal_metrics::tensor6 u = latx_crystal_metrics::convert_betas_u(a.u, cell);
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(u[k], s.u[k], 2e-6) << "U component " << k + 1;
    } else {
      EXPECT_NEAR(a.biso, 78.95683 * s.u_iso, 1e-3);
    }
  }
}

// Six chlorine sites whose labels share their first four characters, and a
// seventh that is the prefix of them all, each with its own tensor, the
// anisotropic rows in another order and their U_12, U_13, U_23 columns
// reversed: every site takes the tensor of its own label.
TEST(CifReadAsGemmiReadsIt, LabelsSharingTheirFirstCharactersKeepTheirOwnTensors) {
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  expect_same_as_gemmi("shared_label_prefix.cif");
}

// Published files: a structure of 56 sites, hydrogens isotropic among
// anisotropic sites (cu3182sup1); a global block holding everything, a
// disordered pair and half-occupied isotropic sites (thpp); a mineral whose
// anisotropic loop comes before its atom-site loop, with mixed Fe/Mg sites and
// an anisotropic row (OH3) whose label is not the site's (O-H3), which stays
// isotropic (grunerite_9000000).
TEST(CifReadAsGemmiReadsIt, PublishedFiles) {
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  for (const char* name : {"real/cu3182sup1.cif", "real/thpp.cif", "real/grunerite_9000000.cif"})
    expect_same_as_gemmi(name);
}

// Files of the forms the field writes that the reader refused or read as
// another group: a symbol without quotes, a symbol of the reference setting
// alone on the line after its name, an orthorhombic symbol in comments of a
// monoclinic file that gives its Hall symbol in a text field, and six
// operators of P 63 m c that gemmi completes to the twelve of the group.
TEST(CifReadAsGemmiReadsIt, SymbolsAsCifWritesThemAndOperatorsThatDoNotFormAGroup) {
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi absent";
  for (const char* name : {"robustness/cif_hm_unquoted.cif", "robustness/cif_hm_ref_only.cif",
                           "robustness/cif_commented_symbol.cif", "robustness/cif_six_of_twelve_operators.cif"})
    expect_same_as_gemmi(name);
}

}  // namespace
