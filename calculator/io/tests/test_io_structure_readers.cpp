// One structure read by every reader that fills the calculator's atom list
// gives the same atoms, occupancies, displacement parameters and structure
// factors, through the program itself.
// Fixture data/readers (scripts/gen_calc_reader_fixtures.py): a C 2/c
// structure with atoms on the 2-fold axis and on an inversion centre, two
// partly occupied sites and three anisotropic atoms, as CIF, SHELX .ins and
// .res, CFL keywords, control file and PowderCELL file; its |F| for neutrons
// and X-rays computed by cctbx, each atom with its equivalent isotropic B.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using Hkl = std::array<int, 3>;

std::string fixture(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/readers/" + name; }

// The output of the calculator run on a keyword file.
std::string run_tabulon(const std::string& job_lines) {
  std::ofstream("job.cfl") << job_lines;
  const int status = std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str());
  EXPECT_EQ(status, 0);
  return suite_testing::read_file("run.txt");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The rows of the block after the first line that holds the header text,
// up to the first blank line that follows a row or the next command.
std::vector<std::vector<std::string>> table_after(const std::vector<std::string>& lines, const std::string& header,
                                                  std::size_t from = 0) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = from;
  while (i < lines.size() && lines[i].find(header) == std::string::npos) ++i;
  for (++i; i < lines.size() && lines[i].find("Input command") == std::string::npos; ++i) {
    const auto w = words_of(lines[i]);
    if (w.empty()) {
      if (!rows.empty()) break;
      continue;
    }
    rows.push_back(w);
  }
  return rows;
}

// One set of equivalent reflections of the Laue class 2/m (b unique) under one key.
Hkl key(Hkl h) {
  const Hkl images[] = {h, {-h[0], h[1], -h[2]}, {h[0], -h[1], h[2]}, {-h[0], -h[1], -h[2]}};
  return *std::max_element(std::begin(images), std::end(images));
}

struct Oracle {
  std::map<Hkl, double> neutrons, xrays;
};

Oracle oracle() {
  Oracle o;
  std::ifstream in(fixture("structure_factors.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    Hkl h{};
    double n = 0, x = 0;
    w >> h[0] >> h[1] >> h[2] >> n >> x;
    o.neutrons[key(h)] = n;
    o.xrays[key(h)] = x;
  }
  return o;
}

// The atoms as the fixture gives them: x, y, z, Beq, site occupation factor,
// chemical occupancy, multiplicity, and U11 U22 U33 U23 U13 U12 of the
// anisotropic ones.
struct Site {
  const char* label;
  const char* species;
  std::array<double, 6> values;
  int mult;
  bool aniso;
  std::array<double, 6> u;
};
const Site sites[] = {
    {"Ca1", "Ca", {0.0, 0.3011, 0.25, 0.80949, 0.5, 1.0}, 4, true, {0.010, 0.012, 0.009, 0.0, 0.003, 0.0}},
    {"Fe1", "Fe", {0.25, 0.25, 0.0, 0.55124, 0.5, 1.0}, 4, true, {0.008, 0.007, 0.006, -0.0005, 0.002, 0.001}},
    {"Si1", "Si", {0.287, 0.093, 0.229, 0.47370, 1.0, 1.0}, 8, true, {0.006, 0.007, 0.005, 0.0003, 0.0015, 0.0002}},
    {"O1", "O", {0.115, 0.087, 0.142, 0.86853, 1.0, 1.0}, 8, false, {}},
    {"O2", "O", {0.361, 0.251, 0.319, 1.02644, 0.5, 0.5}, 8, false, {}},
    {"Na1", "Na", {0.0, 0.8, 0.25, 1.18435, 0.125, 0.25}, 4, false, {}},
};

struct Reader {
  const char* name;
  const char* file;
  std::string job;  // the lines that read the structure
  bool adp;         // the file gives the anisotropic U
};

class Structure_Readers : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"special.cif", "special_bij.cif", "special.ins", "special.res", "special.cfl", "special.pcr",
                          "special.cel", "origin_choice.cif"})
      fs::copy_file(fixture(f), f, fs::copy_options::overwrite_existing);
  }
  suite_testing::in_scratch_dir scratch_;
};

// The atom listing, the U values and the structure factors of a run that read
// the structure and asked for them (the lines of the job that follow it).
void expect_the_structure(const std::vector<std::string>& out, bool adp_given) {
  const Oracle truth = oracle();

  // The atom listing: x, y, z, Beq, site occupation factor, chemical occupancy, multiplicity.
  const auto atoms = table_after(out, "NAME     LABEL          x");
  ASSERT_EQ(atoms.size(), std::size(sites));
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Site& s = sites[i];
    SCOPED_TRACE(s.label);
    ASSERT_EQ(atoms[i].size(), 10u);
    EXPECT_EQ(upper(atoms[i][1]), upper(s.label));
    EXPECT_EQ(upper(atoms[i][2]), upper(s.species));
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(std::stod(atoms[i][3 + k]), s.values[k], k == 3 ? 2e-4 : 1e-5) << "column " << k + 4;
    EXPECT_EQ(std::stoi(atoms[i][9]), s.mult);
  }

  // The anisotropic displacements, in the order U11 U22 U33 U23 U13 U12.
  const auto adp = table_after(out, "NAME     LABEL    U_11");
  ASSERT_EQ(adp.size(), adp_given ? 3u : 0u);
  for (std::size_t i = 0; i < adp.size(); ++i) {
    SCOPED_TRACE(sites[i].label);
    EXPECT_EQ(upper(adp[i][0]), upper(sites[i].label));
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(std::stod(adp[i][2 + k]), sites[i].u[k], 2e-5);
  }

  // Neutron |F| of every reflection to d = 1.2 A against the independent values.
  const auto table = table_after(out, "H   K   L   Mult     SinTh/Lda");
  ASSERT_EQ(table.size(), truth.neutrons.size());
  for (const auto& row : table) {
    const Hkl h{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])};
    const auto expected = truth.neutrons.find(key(h));
    ASSERT_NE(expected, truth.neutrons.end()) << row[1] << " " << row[2] << " " << row[3];
    EXPECT_NEAR(std::stod(row[7]), expected->second, 1e-4 * expected->second + 2e-4)
        << row[1] << " " << row[2] << " " << row[3];
  }

  // X-ray |F| of the reflections asked for, each SF_HKL line listing its own;
  // the absent one is named as such.
  std::size_t first = 0;
  for (std::size_t i = out.size(); i-- > 0;)
    if (out[i].find("Structure factor calculation (X-rays)") != std::string::npos) first = i;
  ASSERT_GT(first, 0u);
  std::vector<std::vector<std::string>> asked;
  for (std::size_t i = first; i < out.size(); ++i)
    if (const auto w = words_of(out[i]); w.size() == 13 && w[0].find_first_not_of("0123456789") == std::string::npos)
      asked.push_back(w);
  ASSERT_EQ(asked.size(), 3u);
  for (const auto& row : asked) {
    const Hkl h{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])};
    EXPECT_NEAR(std::stod(row[8]), truth.xrays.at(key(h)), 1e-4 * truth.xrays.at(key(h)) + 2e-3)
        << row[1] << " " << row[2] << " " << row[3];
  }
  bool absent = false;
  for (std::size_t i = first; i < out.size(); ++i)
    absent = absent || out[i].find(" Reflection (  1  0  0) is absent in the current space group !") != std::string::npos;
  EXPECT_TRUE(absent);
}

// The questions asked of each structure; WRITE_ADP of a file that gives
// anisotropic atoms (of one that gives none it is refused).
std::string questions(bool adp) {
  return std::string("BEAM NEUTRONS\nLST_ATOMS\n") + (adp ? "WRITE_ADP\n" : "") +
         "GEN_HKL STL_min=0.01 STL_max=0.4167 OUT\nBEAM X\nSF_HKL 1 1 0\nSF_HKL 1 0 0\nSF_HKL -3 1 1\nSF_HKL 2 2 -2\n";
}

TEST_F(Structure_Readers, EveryReaderGivesTheSameAtomsAndStructureFactors) {
  std::ifstream cfl(fixture("special.cfl"));
  std::stringstream cfl_lines;
  cfl_lines << cfl.rdbuf();
  const Reader readers[] = {
      {"CIF", "special.cif", "READ_CIF special.cif\n", true},
      {"CIF with B values", "special_bij.cif", "READ_CIF special_bij.cif\n", true},
      {"SHELX .ins", "special.ins", "READ_INS special.ins\n", true},
      {"SHELX .res", "special.res", "READ_INS special.res\n", true},
      {"control file", "special.pcr", "READ_PCR special.pcr\n", true},
      {"PowderCELL", "special.cel", "READ_CEL special.cel\nWAVE 0.71073\n", false},
      {"CFL keywords", "special.cfl", cfl_lines.str(), false},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    expect_the_structure(lines_of(run_tabulon(r.job + questions(r.adp))), r.adp);
  }
}

// The control file's occupancies are the site fraction m / M times a factor
// common to them times the chemical occupancy, the fullest site full: the
// file with its first atom half occupied gives Ca1 the chemical occupancy 0.5
// and every other its own, where atom 1 taken as full doubled them; the file
// with every occupancy doubled, and so written, the chemical occupancies of
// the file as given, the factor 2 said with its site as the file is read.
TEST_F(Structure_Readers, ControlFileOccupanciesTakeTheFullestSiteAsFull) {
  const std::string control = suite_testing::read_file("special.pcr");
  const struct {
    const char* name;
    double first, others;  // factors of Ca1's occupancy and of the others'
    std::array<double, 6> chemical;
    const char* said;  // of the factor, as the file is read
  } cases[] = {{"Ca1 half occupied", 0.5, 1.0, {0.5, 1.0, 1.0, 1.0, 0.5, 0.25}, ""},
               {"every occupancy doubled", 2.0, 2.0, {1.0, 1.0, 1.0, 1.0, 0.5, 0.25},
                "    > The occupancies are the site fraction m/M times 2.00000 times the chemical occupancy: the "
                "fullest site, of Ca1, is taken as full\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = control;
    for (std::size_t i = 0, at = text.find("\n", text.find("!Atom   Typ")) + 1; i < std::size(sites); ++i) {
      // the atom line of each site, its occupancy the sixth number (columns 50 to 56)
      ASSERT_EQ(text.compare(at, std::strlen(sites[i].label), sites[i].label), 0) << text.substr(at, 80);
      std::ostringstream value;
      value.setf(std::ios::fixed);
      value.precision(5);
      value << std::stod(text.substr(at + 49, 7)) * (i == 0 ? c.first : c.others);
      text.replace(at + 49, 7, value.str());
      for (int line = 0; line < (sites[i].aniso ? 4 : 2); ++line) at = text.find('\n', at) + 1;
    }
    std::ofstream("factor.pcr") << text;
    const std::string screen = run_tabulon("READ_PCR factor.pcr\nLST_ATOMS\n");
    if (*c.said) {
      EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    } else {
      EXPECT_EQ(screen.find("The occupancies are"), std::string::npos) << screen;
    }
    const auto atoms = table_after(lines_of(screen), "NAME     LABEL          x");
    ASSERT_EQ(atoms.size(), std::size(sites));
    for (std::size_t i = 0; i < atoms.size(); ++i)
      EXPECT_NEAR(std::stod(atoms[i][8]), c.chemical[i], 1e-5) << sites[i].label;
  }
}

// A value is its value within the precision it is typed to: fluorapatite,
// Ca10(PO4)6F2 in P 63/m, whose site occupation factors give 1/3 on 4f and
// 1/6 on 2a to five or four decimals (10.33333 and 10.16667, 10.3333 and
// 10.1667), is full, every chemical occupancy 1 (0.99999 and 1.00002 for Ca1
// and F at five decimals, 0.99990 and 1.00020 at four); a structure whose
// fullest site is half full keeps the occupancies as they are typed.
TEST_F(Structure_Readers, ShelxSitesFullWithinThePrecisionOfTheirFactorsAreFull) {
  const auto ins = [](const std::array<const char*, 7>& sof) {
    const char* atoms[] = {"Ca1     1      0.33333     0.66667     0.00100    ",
                           "Ca2     1     -0.00712     0.24227     0.25000    ",
                           "P       2      0.36895     0.39850     0.25000    ",
                           "O1      3      0.48500     0.32725     0.25000    ",
                           "O2      3      0.46670     0.58837     0.25000    ",
                           "O3      3      0.25762     0.34175     0.07044    ",
                           "F       4      0.00000     0.00000     0.25000    "};
    std::string file = "TITL fluorapatite\nCELL   1.5405    9.3684    9.3684    6.8841   90.0000   90.0000  120.0000\n"
                       "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000\nLATT   1\n"
                       "SYMM x-y,x,z+1/2\nSYMM -y,x-y,z\nSYMM -x,-y,z+1/2\nSYMM -x+y,-x,z\nSYMM y,-x+y,z+1/2\n"
                       "SFAC  ca  p  o  f\nUNIT   10   6  24   2\nFVAR  1.0\n";
    for (std::size_t i = 0; i < 7; ++i) file += std::string(atoms[i]) + sof[i] + "     0.01001\n";
    return file + "HKLF 3\nEND\n";
  };
  const struct {
    const char* name;
    std::array<const char*, 7> sof;
    std::array<double, 7> chemical;
  } cases[] = {
      {"five decimals", {"10.33333", "10.50000", "10.50000", "10.50000", "10.50000", "11.00000", "10.16667"},
       {1, 1, 1, 1, 1, 1, 1}},
      {"four decimals", {"10.3333", "10.5000", "10.5000", "10.5000", "10.5000", "11.0000", "10.1667"},
       {1, 1, 1, 1, 1, 1, 1}},
      {"its fullest site half full", {"10.16667", "10.25", "10.25", "10.25", "10.25", "10.5", "10.08333"},
       {0.50001, 0.5, 0.5, 0.5, 0.5, 0.5, 0.49998}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("fap.ins") << ins(c.sof);
    const auto atoms = table_after(lines_of(run_tabulon("READ_INS fap.ins\nLST_ATOMS\n")), "NAME     LABEL          x");
    ASSERT_EQ(atoms.size(), 7u);
    for (std::size_t i = 0; i < atoms.size(); ++i) EXPECT_EQ(std::stod(atoms[i][8]), c.chemical[i]) << atoms[i][1];
  }
}

// The files the writers make of the CIF read back as the same structure
// (isotropic: the written files give B; the PowderCELL file gives none).
TEST_F(Structure_Readers, WrittenFilesReadBackAsTheSameStructure) {
  run_tabulon("READ_CIF special.cif\nCREATE_CFL\nCREATE_INS\nCREATE_PCR\n");
  std::ifstream cfl("special_CIF.CFL");
  ASSERT_TRUE(cfl.good());
  std::stringstream cfl_lines;
  cfl_lines << cfl.rdbuf();
  const Reader readers[] = {
      {"SHELX", "special_CIF.INS", "READ_INS special_CIF.INS\n", false},
      {"control file", "special_CIF.PCR", "READ_PCR special_CIF.PCR\n", false},
      {"CFL keywords", "special_CIF.CFL", cfl_lines.str(), false},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    expect_the_structure(lines_of(run_tabulon(r.job + questions(r.adp))), r.adp);
  }
}

}  // namespace

namespace {

// The chemistry derived from each reader that gives the content and Z: the
// formula of the formula unit, its weight and the density, on the screen and
// in the CIF results, and a run without failure.
TEST_F(Structure_Readers, FormulaWeightAndDensityOfEveryReaderWithZ) {
  for (const char* reader : {"READ_CIF special.cif", "READ_INS special.ins", "READ_INS special.res"}) {
    SCOPED_TRACE(reader);
    fs::remove("tabulon.cif");
    const std::string out = run_tabulon(std::string("ACTA\n") + reader + "\nSIZE 0.1 0.2 0.3\nWRITE_CHEM\nABSORPTION\n");
    EXPECT_NE(out.find("    . formula                                     : Ca Fe Si2 O3 Na0.25"), std::string::npos);
    EXPECT_NE(out.find("    . weight                                      :   205.84"), std::string::npos);
    EXPECT_NE(out.find("    . density                                     :     3.119"), std::string::npos);
    const std::string cif = suite_testing::read_file("tabulon.cif");
    EXPECT_NE(cif.find("_chemical_formula_sum                  'Ca Fe Si2 O3 Na0.25'"), std::string::npos) << cif;
    EXPECT_NE(cif.find("_chemical_formula_weight                  205.84"), std::string::npos) << cif;
    // The absorption at the file's wavelength (0.71073 A: the Mo anode's line
    // of 0.70932 A; a SHELX file's wavelength is not locked to it, so all
    // seven anodes are listed and the nearest one gives the CIF item).
    EXPECT_NE(cif.find("_exptl_absorpt_coefficient_mu                           5.044\n"), std::string::npos) << cif;
    // The calculated density and the crystal, largest dimension first; F(000) once.
    EXPECT_NE(cif.find("_exptl_crystal_density_diffrn             3.119\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find("_exptl_crystal_size_max                 0.300\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find("_exptl_crystal_size_min                 0.100\n"), std::string::npos) << cif;
    const std::size_t f000 = cif.find("_exptl_crystal_F_000");
    ASSERT_NE(f000, std::string::npos) << cif;
    EXPECT_EQ(cif.find("_exptl_crystal_F_000", f000 + 1), std::string::npos) << cif;
  }
}

// A Z typed after the structure: a cell content (SHELX UNIT, the atoms of a
// CIF without a formula) is shared among the new number of formula units and
// keeps its density; a chemical formula (the CIF's, CHEM) is multiplied by it.
TEST_F(Structure_Readers, ZTypedAfterTheStructureKeepsFormulaAndDensityInStep) {
  std::ofstream("no_formula.cif") << "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                     "_symmetry_space_group_name_H-M 'P m m m'\nloop_\n_atom_site_label\n"
                                     "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                     "_atom_site_fract_z\nNi1 Ni 0 0 0\nS1 S 0.5 0.5 0.5\nS2 S 0.5 0 0\n";
  const struct {
    const char* input;
    const char* formula;
    const char* weight;
    const char* density;
  } cases[] = {
      {"READ_INS special.ins", "Ca0.5 Fe0.5 Si O1.5 Na0.12", "102.92", "3.119"},
      {"READ_INS special.res", "Ca0.5 Fe0.5 Si O1.5 Na0.12", "102.92", "3.119"},
      {"READ_CIF special.cif", "Ca Fe Si2 O3 Na0.25", "205.84", "6.238"},
      // Ni S2 in a cell of 210 A3: 122.82 / (0.6022 x 210) = 0.971 g/cm3 whatever Z.
      {"READ_CIF no_formula.cif", "Ni0.12 S0.25", "15.35", "0.971"},
      {"CELL 5 6 7 90 90 90\nCHEM C6 H6\nZ 2", "C6 H6", "78.11", "4.941"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = run_tabulon(std::string(c.input) + "\nZ 8\nWRITE_CHEM\n");
    const std::size_t at = out.rfind(">> Molecular features:");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string listing = out.substr(at);
    EXPECT_NE(listing.find(std::string("    . formula                                     : ") + c.formula),
              std::string::npos) << listing;
    EXPECT_NE(listing.find("    . number of formula units                     :   8"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string(" ") + c.weight + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("    . density                                     :     ") + c.density),
              std::string::npos) << listing;
  }
}

// The CIF results hold the values of the last calculation: a formula, Z and
// wavelength typed one after another recompute F(000), mu and the density,
// and the file carries those (C12 H12 in 210 A3 with Cu Ka: F(000) 84,
// mu = 12 (89.9 + 0.655) b / 210 A3 = 0.517 mm-1, density 1.235 g/cm3).
TEST_F(Structure_Readers, CifResultsHoldTheLastValues) {
  const struct {
    const char* lines;
    std::vector<std::pair<const char*, const char*>> items;
  } cases[] = {
      {"CELL 5 6 7 90 90 90\nCHEM C6 H6\nZ 2\nWAVE 1.5406\nABSORPTION",
       {{"_cell_formula_units_Z", "2.0"}, {"_exptl_crystal_F_000", "84.0"},
        {"_exptl_absorpt_coefficient_mu", "0.517"}, {"_exptl_crystal_density_diffrn", "1.235"}}},
      {"CELL 5 6 7 90 90 90\nSFAC C H\nUNIT 12 12\nZ 2\nWAVE 1.5406\nABSORPTION",
       {{"_chemical_formula_sum", "'C6 H6'"}, {"_exptl_crystal_F_000", "84.0"},
        {"_exptl_absorpt_coefficient_mu", "0.517"}, {"_exptl_crystal_density_diffrn", "1.235"}}},
      {"READ_CIF special.cif\nZ 8", {{"_cell_formula_units_Z", "8"}, {"_exptl_crystal_density_diffrn", "6.238"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    fs::remove("tabulon.cif");
    run_tabulon(std::string("ACTA\n") + c.lines + "\n");
    std::map<std::string, std::vector<std::string>> items;
    std::istringstream in(suite_testing::read_file("tabulon.cif"));
    for (std::string l; std::getline(in, l);)
      if (const auto w = words_of(l); w.size() >= 2 && w[0][0] == '_') items[w[0]].push_back(l.substr(l.find(w[1])));
    for (const auto& [tag, value] : c.items) {
      ASSERT_EQ(items[tag].size(), 1u) << tag;  // once: a CIF may not repeat an item
      EXPECT_EQ(items[tag][0], value) << tag;
    }
  }
}

// A structure read after a formula (a CHEM line, a CIF with its formula)
// brings its own content: the formula, weight and density are those of the
// new structure, never 0; and the CIF results describe the structure in use
// at the end: the group, cell and atoms of the last file, a cell typed after
// the file with its own values (plain, when typed without deviations).
TEST_F(Structure_Readers, AStructureReadAfterAnotherIsTheOneDescribed) {
  std::ofstream("ni3s.cif") << "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                               "_symmetry_space_group_name_H-M 'P m m m'\nloop_\n_atom_site_label\n"
                               "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                               "_atom_site_fract_z\nNi1 Ni 0 0 0\nS1 S 0.5 0.5 0.5\nS2 S 0.5 0 0\n";
  const struct {
    const char* lines;
    const char* formula;
    const char* density;
  } cases[] = {
      // The second file gives no Z and does not take the first one's (4): the
      // formula is the cell content Ni S2, 122.82 / (0.6022 x 210) = 0.971 g/cm3.
      {"READ_CIF special.cif\nREAD_CIF ni3s.cif", "Ni S2", "0.971"},
      {"CELL 5 6 7 90 90 90\nCHEM C6 H6\nZ 2\nREAD_INS special.ins", "Ca Fe Si2 O3 Na0.25", "3.119"},
      {"CHEM C6 H6\nREAD_PCR special.pcr\nZ 4", "Ca Fe Si2 O3 Na0.25", "3.119"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string out = run_tabulon(std::string(c.lines) + "\nWRITE_CHEM\n");
    const std::string listing = out.substr(std::min(out.size(), out.rfind(">> Molecular features:")));
    EXPECT_NE(listing.find(std::string("    . formula                                     : ") + c.formula),
              std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("    . density                                     :     ") + c.density),
              std::string::npos) << listing;
  }

  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream("check.py") << "import gemmi, sys\n"
                               "b = gemmi.cif.read_file('tabulon.cif').sole_block()\n"
                               "got = [b.find_value(t) for t in ('_space_group_IT_number', '_cell_length_a', "
                               "'_cell_angle_beta', '_cell_volume')] + [list(b.find_loop('_atom_site_label'))]\n"
                               "assert got == eval(sys.argv[1]), got\n";
  const struct {
    const char* lines;
    const char* expected;
  } results[] = {
      {"READ_CIF special.cif\nREAD_CIF ni3s.cif", "['47', '5.0000', '90.0000', '210.000', ['Ni1', 'S1', 'S2']]"},
      {"READ_CIF special.cif\nCELL 9.8 8.9 5.3 90 106 90",
       "['15', '9.80000', '106.00000', '444.35860', ['Ca1', 'Fe1', 'Si1', 'O1', 'O2', 'Na1']]"},
  };
  for (const auto& r : results) {
    SCOPED_TRACE(r.lines);
    fs::remove("tabulon.cif");
    run_tabulon(std::string("ACTA\n") + r.lines + "\n");
    EXPECT_EQ(std::system((std::string("/usr/bin/python3 check.py \"") + r.expected + "\"").c_str()), 0)
        << suite_testing::read_file("tabulon.cif");
  }
}

}  // namespace

namespace {

// The bonds of the connectivity command reach the CIF results with their
// site-symmetry codes, in the file the other CIF items go to.
TEST_F(Structure_Readers, ConnectivityBondsReachTheCifResults) {
  fs::remove("tabulon.cif");
  run_tabulon("READ_CIF special.cif\nACTA\nCONN FE1 1.5 2.5\n");
  const std::string cif = suite_testing::read_file("tabulon.cif");
  EXPECT_NE(cif.find("_geom_bond_site_symmetry_2"), std::string::npos) << cif;
  EXPECT_NE(cif.find("Fe1   O2       1.72891   7_555 ?"), std::string::npos) << cif;
  EXPECT_NE(cif.find("Fe1   Na1      2.47385   3_565 ?"), std::string::npos) << cif;
  EXPECT_NE(cif.find("_chemical_formula_weight"), std::string::npos) << cif;
}

// The results CIF with its bonds reads back with its atoms when its bond loop (items
// "_geom_bond_atom_site_label_1", ...) comes before the atom-site loop, as other programs
// write it: the instruction file made of it holds them where they were.
TEST_F(Structure_Readers, TheResultsCifWithItsBondsReadsBackWithItsAtoms) {
  fs::remove("tabulon.cif");
  run_tabulon("ACTA\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl1 Cl 0.5 0.5 0.5\n"
              "CONN Na1 2.9\n");
  std::string cif = suite_testing::read_file("tabulon.cif");
  const std::size_t bonds_item = cif.find("_geom_bond_atom_site_label_1"), atoms_item = cif.find("_atom_site_label");
  ASSERT_NE(bonds_item, std::string::npos) << cif;
  ASSERT_NE(atoms_item, std::string::npos) << cif;
  // The bond loop, from its "loop_" to the next loop or item, moved ahead of the atom-site loop.
  const std::size_t bonds = cif.rfind("loop_", bonds_item), atoms = cif.rfind("loop_", atoms_item);
  std::size_t end = bonds_item;
  for (std::size_t line = cif.find('\n', bonds_item); line != std::string::npos; line = cif.find('\n', line + 1)) {
    end = line + 1;
    if (cif.compare(end, 5, "loop_") == 0 || cif.compare(end, 1, "_") == 0) break;
    end = cif.size();
  }
  if (bonds > atoms) {
    const std::string loop = cif.substr(bonds, end - bonds);
    cif.erase(bonds, end - bonds);
    cif.insert(atoms, loop + "\n");
  }
  ASSERT_LT(cif.find("_geom_bond_atom_site_label_1"), cif.find("_atom_site_fract_x")) << cif;
  std::ofstream("bonds.cif", std::ios::binary) << cif;
  fs::remove("tabulon.cif");
  const std::string screen = run_tabulon("READ_CIF bonds.cif\nCREATE_INS\n");
  EXPECT_EQ(screen.find("No atoms founded"), std::string::npos) << screen;
  const std::string ins = suite_testing::read_file("bonds_CIF.INS");
  EXPECT_NE(ins.find("\nNA1         1   0.00000   0.00000   0.00000 "), std::string::npos) << ins;
  EXPECT_NE(ins.find("\nCL1         2   0.50000   0.50000   0.50000 "), std::string::npos) << ins;
}

}  // namespace

namespace {

// The linear absorption coefficient at the Cu line is the same whatever file
// gave the structure: the content comes from the formula or from the atoms.
TEST_F(Structure_Readers, AbsorptionOfEveryReader) {
  for (const char* reader : {"READ_CIF special.cif", "READ_INS special.ins", "READ_PCR special.pcr",
                             "READ_CEL special.cel"}) {
    SCOPED_TRACE(reader);
    const std::string out = run_tabulon(std::string(reader) + "\nWAVE XCU\nABSORPTION\n");
    EXPECT_NE(out.find("     >> F000 =    403.0"), std::string::npos) << out;
    EXPECT_NE(out.find("     > mu:    423.71460 cm-1"), std::string::npos) << out;
  }
}

}  // namespace

namespace {

// A neutron beam given before the CIF is read stays neutrons, although the
// CIF names an X-ray wavelength: typed (a .cfl file, line by line) and as a
// keyword file run in the fixed order (another extension).
TEST_F(Structure_Readers, NeutronBeamBeforeTheCifStaysNeutrons) {
  const std::string lines = "BEAM NEUTRONS\nREAD_CIF special.cif\nGEN_HKL STL_min=0.07 STL_max=0.08 OUT\n";
  for (const char* job : {"job.cfl", "job.txt"}) {
    SCOPED_TRACE(job);
    std::ofstream(job) << lines;
    ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " " + job + " > run.txt 2>&1").c_str()), 0);
    const auto rows = table_after(lines_of(suite_testing::read_file("run.txt")), "H   K   L   Mult     SinTh/Lda");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(std::stod(rows[0][7]), oracle().neutrons.at(key({1, 1, 0})), 2e-4);
  }
}

}  // namespace

namespace {

// A CIF whose symbol (F d -3 m, origin choice 2 by default) and operator loop
// (origin choice 1) disagree is read in the setting of its operators: the
// carbon at 0 0 0 has multiplicity 8 and the |F| of diamond (cctbx).
TEST_F(Structure_Readers, TheOperatorLoopDecidesTheSettingOfACif) {
  const auto out = lines_of(run_tabulon("READ_CIF origin_choice.cif\nWAVE 1.0\nBEAM NEUTRONS\nLST_ATOMS\n"
                                        "GEN_HKL STL_min=0.01 STL_max=0.714 OUT\n"));
  const auto atoms = table_after(out, "NAME     LABEL          x");
  ASSERT_EQ(atoms.size(), 1u);
  EXPECT_EQ(atoms[0][9], "8");
  // |F| by the set of |h|, |k|, |l| (the Laue class m-3m).
  auto cubic_key = [](Hkl h) {
    for (int& v : h) v = std::abs(v);
    std::sort(h.begin(), h.end());
    return h;
  };
  std::map<Hkl, double> truth;
  std::ifstream in(fixture("origin_choice_factors.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    Hkl h{};
    double f = 0;
    w >> h[0] >> h[1] >> h[2] >> f;
    truth[cubic_key(h)] = f;
  }
  const auto table = table_after(out, "H   K   L   Mult     SinTh/Lda");
  ASSERT_EQ(table.size(), truth.size());
  for (const auto& row : table) {
    const Hkl h{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])};
    ASSERT_TRUE(truth.count(cubic_key(h))) << row[1] << row[2] << row[3];
    EXPECT_NEAR(std::stod(row[7]), truth.at(cubic_key(h)), 1e-4 * truth.at(cubic_key(h)) + 2e-4)
        << row[1] << " " << row[2] << " " << row[3];
  }
}

}  // namespace

namespace {

// A structure file read after another replaces its title and Z: a file that
// gives none (a PowderCELL file gives neither, a control file no Z) leaves
// no title or Z of the structure read before, as a CIF does, where READ_CEL
// kept both (the CFL file of a rock salt, its Z too) and READ_PCR the Z;
// the CFL file is named after the file read last. A Z typed after the first
// file is that structure's and goes with it; one typed after the new file is
// the new structure's.
TEST_F(Structure_Readers, ANewStructureReadReplacesTheTitleAndZOfTheOldOne) {
  std::string first = suite_testing::read_file("special.ins");
  first.replace(first.find("TITL special in C2/c"), 20, "TITL the first structure");
  first.replace(first.find("ZERR 4 "), 7, "ZERR 8 ");
  std::ofstream("first.ins") << first;
  const struct {
    const char* read;
    const char* cfl;    // the CFL file written of it
    const char* title;  // its TITLE line
    const char* z;      // its ZUNIT line, none when empty
  } cases[] = {
      {"READ_CEL special.cel", "special_CEL.CFL", "TITLE \n", ""},
      {"READ_PCR special.pcr", "special_PCR.CFL", "TITLE  SPECIAL IN C2/C\n", ""},
      {"ZUNIT 2\nREAD_CEL special.cel", "special_CEL.CFL", "TITLE \n", ""},
      {"READ_CEL special.cel\nZUNIT 2", "special_CEL.CFL", "TITLE \n", "\nZUNIT  2.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    fs::remove(c.cfl);
    run_tabulon(std::string("READ_INS first.ins\n") + c.read + "\nCREATE_CFL\n");
    const std::string cfl = suite_testing::read_file(c.cfl);
    EXPECT_TRUE(cfl.starts_with(c.title)) << cfl;
    EXPECT_EQ(cfl.find("first structure"), std::string::npos) << cfl;
    if (*c.z) {
      EXPECT_NE(cfl.find(c.z), std::string::npos) << cfl;
    } else {
      EXPECT_EQ(cfl.find("\nZUNIT"), std::string::npos) << cfl;
    }
  }
}

}  // namespace
