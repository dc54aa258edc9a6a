// Import of a data collection from hand-written P4P, absorption, scan and
// reflection files: the P4P records into the cell, wavelength, orientation
// and crystal; a command-line import writes import.cif, which the import-file
// readers and an independent CIF reader (python3-gemmi) read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "io_list_items.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace io = calc_io;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
using calc_shell::flag;

const std::string p4p_text =
    std::string("FILEID SAINT  V8.38A") + std::string(26, ' ') + "12/19/26 sample file:  sample42\n" +
    "TITLE   Integration of abc\n"
    "CELL   10.1234  11.2345  12.3456  90.000 103.451  90.000  1371.5\n"
    "CELLSD  0.0012  0.0013  0.0014   0.000   0.007   0.000     0.3\n"
    "ORT1   0.01 0.02 0.03\n"
    "ORT2   0.04 0.05 0.06\n"
    "ORT3   0.07 0.08 0.09\n"
    "SOURCE  MO  0.71073  0.70930 0.71359 0.63229 50.0 30.0\n"
    "BRAVAIS Monoclinic     P\n"
    "CSIZE  0.10 0.30 0.20\n"
    "MORPH  block\n"
    "CCOLOR colourless\n"
    "CHEM   C12 H8\n"
    "SAINGL  4321  2.5  27.5\n"
    "REF05  1 0 0\n"
    "CELL   1 1 1 90 90 90 1\n";

class P4p_Test : public testing::Test {
 protected:
  void SetUp() override {
    calc_shell::init_global_defaults();
    cs::ub_matrix = {};
    io::CIF_space_group_HM = io::CIF_crystal_system = "?";
  }
  void TearDown() override { ru::close_all_units(); }
  suite_testing::in_scratch_dir scratch_;
};

// The items of a record: a slash ends them where it stands apart or ends a
// word, as list-directed input reads; one glued to a number is part of it,
// which then is no number. The items of a CIF row take a slash as any character.
TEST(List_Items, ASlashEndsTheItemsUnlessGluedToANumber) {
  using items = std::vector<std::string>;
  EXPECT_EQ(io::list_items("CELL 1 2/ 3"), (items{"CELL", "1", "2"}));
  EXPECT_EQ(io::list_items("CELL 1 2/"), (items{"CELL", "1", "2"}));
  EXPECT_EQ(io::list_items("x / y"), (items{"x"}));
  EXPECT_EQ(io::list_items("a b/c d"), (items{"a", "b"}));
  EXPECT_EQ(io::list_items("a 1/0 b,-2.5/3"), (items{"a", "1/0", "b", "-2.5/3"}));
  EXPECT_EQ(io::split_CIF_row("N1/2 'a b' 0.1/2"), (items{"N1/2", "a b", "0.1/2"}));
}

TEST_F(P4p_Test, RecordsGiveCellWavelengthOrientationAndCrystal) {
  std::ofstream("a.p4p") << p4p_text;
  io::read_P4P("a.p4p");
  ASSERT_TRUE(io::file_read_ok);
  EXPECT_TRUE(flag("CELL") && flag("WAVE"));
  EXPECT_FLOAT_EQ(cs::current_cell.par[0], 10.1234f);  // the CELL record after REF05 is not read
  EXPECT_FLOAT_EQ(cs::current_cell.par[4], 103.451f);
  EXPECT_FLOAT_EQ(cs::current_cell.esd[4], 0.007f);
  EXPECT_TRUE(cs::cell_esd_known);
  EXPECT_FLOAT_EQ(cs::current_wavelength, 0.71073f);  // the file's wavelength, not the anode's
  EXPECT_EQ(io::DEVICE_radiation, "X_Mo");
  EXPECT_EQ(io::RADIATION_wavelength, " 0.71073");
  EXPECT_TRUE(cs::ub_matrix_known);
  EXPECT_FLOAT_EQ(cs::ub_matrix(2, 3), 0.06f);
  EXPECT_EQ(io::SAINT_version, "V8.38A");
  EXPECT_EQ(io::data_reduction_date, "19/12/2026");
  EXPECT_EQ(io::chemical_name_common, "abc");
  EXPECT_EQ(calc_cifout::sample_ID, "abc");  // a name of another length replaces the identifier
  EXPECT_EQ(io::CIF_crystal_system, "monoclinic");
  EXPECT_EQ(io::CIF_space_group_HM, "P2");
  EXPECT_FLOAT_EQ(io::crystal_size_max, 0.30f);
  EXPECT_FLOAT_EQ(io::crystal_size_min, 0.10f);
  EXPECT_EQ(io::crystal_colour, "colourless");
  EXPECT_EQ(io::chem_formula, "C12 H8");
  EXPECT_EQ(io::cell_measurement_reflns_used, 4321);
  EXPECT_FLOAT_EQ(io::cell_measurement_theta_max, 27.5f);

  // The P4P keyword's file: the writer's CIF header, "data_P4P" and the
  // P4P values in the writer's blocks.
  io::create_CIF_P4P_import("P4P");
  std::ifstream in("P4P.cif");
  const std::string cif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(cif.find("\ndata_P4P\n"), std::string::npos) << cif;
  EXPECT_NE(cif.find("_exptl_crystal_colour                  colourless\n"), std::string::npos) << cif;
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream("check.py") << "import gemmi, sys\n"
                               "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                               "assert b.name == 'P4P', b.name\n"
                               "assert b.find_value('_cell_length_a') == '10.1234(12)', b.find_value('_cell_length_a')\n"
                               "assert b.find_value('_cell_measurement_theta_max') == '27.50'\n"
                               "assert gemmi.cif.as_string(b.find_value('_symmetry_space_group_name_H-M')) == 'P2'\n";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py P4P.cif"), 0);
}

// A P4P file read after a structure CIF in the same session: its cell, not
// the CIF's cell texts, is written to P4P.cif, in the calculator's routines
// and in a typed tabulon session.
TEST_F(P4p_Test, CellOfAnEarlierCifGivesWayToTheP4pCell) {
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif", "pbso4.cif");
  std::ofstream("a.p4p") << p4p_text;
  const auto cell_items = [](const std::string& name) {
    std::ifstream in(name);
    std::string items;
    for (std::string tag, value; in >> tag;)
      if (tag.starts_with("_cell_length_") || tag == "_cell_angle_beta" || tag == "_cell_volume")
        in >> value, items += tag + " " + value + "\n";
    return items;
  };
  // a b c and beta with the CELLSD deviations; V = abc sin(beta) of that
  // cell, its deviation propagated from theirs (1365.5665, 0.2770), each
  // deviation in units of the last digit of its value, as CIF writes it.
  const std::string want = "_cell_length_a 10.1234(12)\n_cell_length_b 11.2345(13)\n_cell_length_c 12.3456(14)\n"
                           "_cell_angle_beta 103.451(7)\n_cell_volume 1365.6(3)\n";

  io::READ_CIF_INPUT_FILE("pbso4.cif", "?");
  io::READ_CIF_INPUT_FILE_ZEK(55, "pbso4.cif");
  ru::close(55);
  io::read_P4P("a.p4p");
  io::create_CIF_P4P_import("P4P");
  EXPECT_EQ(cell_items("P4P.cif"), want);

  std::filesystem::remove("P4P.cif");
  std::ofstream("typed.txt") << "READ_CIF pbso4.cif\nREAD_P4P a.p4p\nX\n0\n";
  const std::string command = std::string(TABULON_PROGRAM) + " < typed.txt > run.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << suite_testing::read_file("run.txt");
  EXPECT_EQ(cell_items("P4P.cif"), want) << suite_testing::read_file("run.txt");
}

TEST_F(P4p_Test, BravaisOrientationOrderAndUnknownSize) {
  struct Case {
    const char* text;
    const char* system;
    const char* symbol;
    bool ub;
  } cases[] = {
      {"BRAVAIS Trigonal RO\n", "trigonal", "R3", false},
      {"BRAVAIS Orthorhombic C\nORT3 1 0 0\nORT1 1 0 0\nORT2 0 1 0\n", "orthorhombic", "C222", false},
      // no lattice letters give no symbol, never a field of an earlier record
      {"BRAVAIS Cubic\nCSIZE ? ? ?\n", "cubic", "?", false},
      {"CSIZE ? 0.150 0.220\nBRAVAIS Orthorhombic\n", "orthorhombic", "?", false},
      {"BRAVAIS Rhomboedral R\n", "rhombohedral", "R3", false},
  };
  for (const Case& c : cases) {
    SetUp();
    std::ofstream("b.p4p") << c.text;
    io::READ_P4P_FILE("b.p4p");
    EXPECT_TRUE(io::file_read_ok) << c.text;
    EXPECT_EQ(io::CIF_crystal_system, c.system) << c.text;
    EXPECT_EQ(io::CIF_space_group_HM, c.symbol) << c.text;
    EXPECT_EQ(cs::ub_matrix_known, c.ub) << c.text;
    EXPECT_FALSE(flag("SIZE")) << c.text;
  }
  io::READ_P4P_FILE("missing.p4p");
  EXPECT_FALSE(io::file_read_ok);
}

// The import from the command line: import.cif holds the data set, the
// face lines as the P4P file gives them and the volume of its CELL and
// CELLSD records (1365.57 with 0.3 for this cell); the run ends there with
// its log removed and without the closing lines of a keyword run.
TEST_F(P4p_Test, CommandLineImportWritesImportCifThatReadsBack) {
  std::string p4p = p4p_text;
  p4p.replace(p4p.find("1371.5"), 6, "1365.57");
  p4p.insert(p4p.find("REF05"), "FACE   1  0  0  0.150\nFACE  -1  0  0  0.150\n");
  std::ofstream("sample_0M.P4P") << p4p;
  std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1\n   0   2   0   45.60    0.80   1\n\n";
  std::ofstream("samplem.abs") << "SADABS-2016/2 - area detector scaling and absorption correction\n"
                                  "Linear absorption coefficient set to 0.095 mm-1\n"
                                  "Equivalent reflections defined by point group 2/m for scaling\n"
                                  "Ratio of minimum to maximum apparent transmission: 0.812300\n"
                                  "     2345 Corrected reflections written to file sample_0m.hkl\n"
                                  "Estimated minimum and maximum transmission: 0.6012 0.7456\n"
                                  "not read after the stop line\n";
  std::ofstream("sample_01._ls") << "Command: /NFRAMES=\"100,200,300\"/\nNominal time per frame (s): 10.0\n"
                                    "Nominal frame width in degrees: 0.500\n";
  std::ofstream("sample_02._ls") << "Shutterless data: yes\nNominal time per frame (s): 20.0\n";
  const std::string command = std::string(TABULON_PROGRAM) + " P4P=sample_0M.P4P > run.txt 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream run("run.txt");
  const std::string screen((std::istreambuf_iterator<char>(run)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << command << "\n" << screen;
  ASSERT_TRUE(std::filesystem::exists("import.cif"));
  EXPECT_FALSE(std::filesystem::exists("tabulon.log"));
  EXPECT_EQ(screen.find("All TABULON results are stored"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  . Number of scans:  2 (Shutterless data)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("     . Point group           : 2/m"), std::string::npos) << screen;
  // The header of the import file is the CIF writer's, with the data set read.
  std::ifstream cif_in("import.cif");
  const std::string cif((std::istreambuf_iterator<char>(cif_in)), std::istreambuf_iterator<char>());
  for (const char* box : {"# Sample ID             : abc", "# SADABS point group for merging  :2/m",
                          "# Number of corrected reflections :     2345", "#  Option          : shutterless mode",
                          "# Date of experiment    : ?", "# X-ray target          : ?"})
    EXPECT_NE(cif.find(box), std::string::npos) << box << "\n" << cif;
  EXPECT_EQ(cif.find("#  Data collection:"), std::string::npos);  // no second, shorter header
  // The reflection file named is the one read, in its own letter case.
  EXPECT_NE(cif.find("): sample_0M.hkl"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("sample_0M.HKL"), std::string::npos) << cif;
  EXPECT_NE(cif.find("\n_exptl_crystal_face_perp_dist\n1  0  0  0.150\n-1  0  0  0.150\n"), std::string::npos) << cif;
  EXPECT_NE(cif.find("\n_cell_volume" + std::string(24, ' ') + "    1365.6(3)\n"), std::string::npos) << cif;

  // The import-file readers give back what the P4P file and listings held.
  ASSERT_EQ(ru::open(12, "import.cif", {.status = "old"}), 0);
  std::array<float, 6> cell{}, esd{};
  io::GET_CELL_PARAMETERS_FROM_CIF_FILE(12, cell, esd);
  EXPECT_NEAR(cell[0], 10.1234f, 1e-4);
  EXPECT_NEAR(cell[4], 103.451f, 1e-3);
  EXPECT_NEAR(esd[4], 0.007f, 1e-4);
  cs::mat3<float> ub{};
  io::GET_UB_MATRIX_FROM_CIF_FILE(12, ub);
  EXPECT_TRUE(cs::ub_matrix_known);
  EXPECT_NEAR(ub(3, 1), 0.07f, 1e-6);
  ru::rewind(12);
  float w = 0.0f;
  io::GET_WAVELENGTH_FROM_CIF_FILE(12, w);
  EXPECT_NEAR(w, 0.71073f, 1e-5);
  bool cosines = true;
  io::READ_LINES_BEFORE_HKL(12, cosines);
  EXPECT_FALSE(cosines);  // a SADABS reflection file carries none
  std::string row;
  ASSERT_EQ(ru::read_line(12, row), 0);
  EXPECT_EQ(row, "   1    0    0   123.45     1.23    1");
  ru::close(12);
  io::sadabs_ratio = -999;
  io::GET_SADABS_RATIO();
  EXPECT_NEAR(io::sadabs_ratio, 0.8123f, 1e-5);

  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream("check.py") << "import gemmi, sys\n"
                               "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                               "assert b.name == 'collect', b.name\n"
                               "assert list(b.find_loop('_refln_F_squared_meas')) == ['123.45', '45.60']\n"
                               "assert b.find_value('_cell_length_b').startswith('11.23')\n"
                               "assert b.find_value('_diffrn_orient_matrix_UB_31') == '0.0700000'\n"
                               "assert gemmi.cif.as_string(b.find_value('_chemical_name_common')) == 'abc'\n"
                               "# C12 H8 from the atomic weights of the tables: 152.19\n"
                               "assert abs(float(b.find_value('_chemical_formula_weight')) - 152.19) < 0.02\n"
                               "assert b.find_value('_cell_measurement_reflns_used') == '4321'\n";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py import.cif"), 0);
}

// Without an absorption listing beside the data set the import says so and
// is made all the same: import.cif is written and the run ends well.
TEST_F(P4p_Test, CommandLineImportWithoutAbsorptionListingEndsWell) {
  std::ofstream("sample_0M.P4P") << p4p_text;
  std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1\n   0   2   0   45.60    0.80   1\n\n";
  const std::string command = std::string(TABULON_PROGRAM) + " P4P=sample_0M.P4P > run.txt 2>&1";
  const int status = std::system(command.c_str());
  const std::string screen = suite_testing::read_file("run.txt");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find(" >>> sample_0m.abs does not exist !"), std::string::npos) << screen;
  EXPECT_NE(screen.find("    >>> import.cif file has been created."), std::string::npos) << screen;
  EXPECT_NE(suite_testing::read_file("import.cif").find("_refln_F_squared_meas"), std::string::npos);
}

TEST_F(P4p_Test, RawFileBecomesShelxFileWithF2BelowOneHundredThousand) {
  struct Case {
    const char* name;
    const char* F2;
    const char* output;
    const char* first_line;
  } cases[] = {
      {"big.raw", "250000.0", "big_raw.HKL", "   1   2   3250000.00  120.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"},
      {"edge.raw", "99999.99", "edge_raw.HKL", "   1   2   399999.99 1200.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"},
      {"nodot", "10.0", "_raw.HKL", "   1   2   3   10.00 1200.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"},
  };
  for (const Case& c : cases) {
    const std::string fields = std::string(c.F2) + " 1200.0";
    std::ofstream(c.name) << "   1   2   3" << fields << std::string(16 - fields.size(), ' ')
                          << "   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n"
                          << "end of frames\n";  // not a reflection: left out
    io::RAW_file_name = c.name;
    io::READ_RAW_FILE("1");
    std::ifstream in(c.output);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << c.output;
    // 250000 is divided by ten once, with the sigma; 99999.99 stays.
    if (std::string(c.name) == "big.raw")
      EXPECT_EQ(line, "   1   2   325000.00  120.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000");
    else
      EXPECT_EQ(line, c.first_line) << c.name;
    EXPECT_FALSE(std::getline(in, line)) << c.name;
  }
}

// The raw reflections are held in the reflection arrays, scaled with the file
// written; a file longer than the arrays keeps the reflections that fit.
TEST_F(P4p_Test, RawReflectionsFillTheReflectionArrays) {
  namespace cr = calc_reflections;
  const int saved = cr::hkl_reflections;
  cr::hkl_reflections = 2;
  cr::allocate_HKL_arrays();
  cr::n_ref = 7;  // left from an earlier file
  std::ofstream("three.raw") << "   1   2   3300000.0 2000.00   4 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n"
                             << "  -1   0   5  1000.0    20.0   5 0.60000 0.50000 0.40000 0.30000 0.20000 0.10000\n"
                             << "   2   2   2    10.0     1.0   6 0.10000 0.10000 0.10000 0.10000 0.10000 0.10000\n";
  io::RAW_file_name = "three.raw";
  io::READ_RAW_FILE("1");
  ASSERT_EQ(cr::n_ref, 2);
  EXPECT_EQ(cr::h(2), -1);
  EXPECT_EQ(cr::l(2), 5);
  EXPECT_EQ(cr::code(1), 4);
  EXPECT_NEAR(cr::F2(1), 30000.0f, 0.01f);  // divided by ten once, with its sigma
  EXPECT_NEAR(cr::sig_F2(1), 200.0f, 0.001f);
  EXPECT_NEAR(cr::F2(2), 100.0f, 0.001f);
  EXPECT_NEAR(cr::cos_dir(2, 1), 0.6f, 1e-6);
  EXPECT_NEAR(cr::cos_dir(2, 6), 0.1f, 1e-6);
  std::ifstream in("three_raw.HKL");
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 2);
  cr::hkl_reflections = saved;
  cr::allocate_HKL_arrays();
}

}  // namespace

namespace {

// Ten scan listings (the tenth named _10._ls) and a TWINABS listing, whose
// own phrases replace those of SADABS.
TEST(Import_Listings, TenScansAndTwinabsPhrases) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  cs::P4P_file_name = "twin_0M.P4P";
  for (int k = 1; k <= 10; ++k)
    std::ofstream("twin" + std::string(k < 10 ? "_0" : "_") + std::to_string(k) + "._ls")
        << "Nominal time per frame (s): " << k << ".0\nNominal frame width in degrees: 0.300\n";
  io::READ_LS_FILES();
  EXPECT_EQ(io::nb_scans, 10);
  EXPECT_FLOAT_EQ(io::scan_time[9], 10.0f);
  EXPECT_FLOAT_EQ(io::scan_width[9], 0.3f);

  std::ofstream("twinm.abs") << "TWINABS - Bruker scaling - 2012/1\n"
                                "Linear absorption coefficient set to 0.095 mm-1\n"
                                "Equivalent reflections defined according to point group 2/m\n"
                                "    987 Corrected reflections written to file twin_4.hkl\n"
                                "Minimum and maximum apparent transmission: 0.70 0.80\n";
  io::TWINABS_data = true;
  io::ABS_file_name.clear();
  io::READ_SADABS_FILE();
  io::TWINABS_data = false;
  EXPECT_EQ(io::absorption_version, "2012/1");
  EXPECT_EQ(io::absorption_mu_text, "?");  // a SADABS phrase
  EXPECT_EQ(io::absorption_point_group, "2/m");
  EXPECT_EQ(io::absorption_nb_reflections, 987);
  EXPECT_EQ(io::absorption_transmission_line, "Minimum and maximum apparent transmission: 0.70 0.80");
  runtime_units::close_all_units();
}

}  // namespace

// A record whose numbers do not read whole refuses the P4P file, on the
// command line and in a typed session, naming the file, the line and the
// field: no import file is written from the values before it, and the
// command-line run fails. A note after a record's values and a word where a record may end
// early still read.
TEST(P4p_Program, ARecordWhoseNumbersDoNotReadWholeRefusesTheFile) {
  const struct {
    const char *from, *to, *said;
  } bad[] = {
      {"1371.5", "1.2.3", "line 3: field 8 of the CELL record, \"1.2.3\""},
      {"11.2345", "1/0", "line 3: field 3 of the CELL record, \"1/0\""},
      {"11.2345", "abc", "line 3: field 3 of the CELL record, \"abc\""},
      {"90.000  1371.5", "", "line 3: the CELL record ends before its field 7"},
      {"0.0013", "NaN", "line 4: field 3 of the CELLSD record, \"NaN\""},
      {"0.05", "Inf", "line 6: field 3 of the ORT2 record, \"Inf\""},
      {"0.71073", "-Inf", "line 8: field 3 of the SOURCE record, \"-Inf\""},
      {"4321", "4321.5", "line 14: field 2 of the SAINGL record, \"4321.5\""},
      {"0.30 0.20", "0.30 2e999", "line 10: field 4 of the CSIZE record, \"2e999\""},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.to);
    suite_testing::in_scratch_dir here;
    std::string p4p = p4p_text;
    p4p.replace(p4p.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream("sample_0M.P4P") << p4p;
    std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1\n";
    EXPECT_EQ(suite_testing::run_program(TABULON_PROGRAM, {"P4P=sample_0M.P4P"}, {.output = "run.txt"}), 1);
    const std::string screen = suite_testing::read_file("run.txt");
    EXPECT_NE(screen.find(std::string(" !! sample_0M.P4P, ") + c.said), std::string::npos) << screen;
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
    std::ofstream("typed.txt") << "1\nREAD_P4P sample_0M.P4P\nX\n";
    suite_testing::run_program(TABULON_PROGRAM, {}, {.input = "typed.txt", .output = "typed_run.txt"});
    EXPECT_NE(suite_testing::read_file("typed_run.txt").find(c.said), std::string::npos)
        << suite_testing::read_file("typed_run.txt");
    EXPECT_FALSE(std::filesystem::exists("P4P.cif"));
  }

  // Notes after the values, and a mosaicity of one value, read as the file without them.
  suite_testing::in_scratch_dir here;
  std::string p4p = p4p_text;
  p4p.replace(p4p.find("1371.5"), 6, "1371.5 ! SAINT");
  p4p.replace(p4p.find("0.07 0.08 0.09"), 14, "0.07 0.08 0.09 row 3");
  p4p.replace(p4p.find("27.5\n"), 5, "27.5 degrees\n");
  p4p.insert(p4p.find("REF05"), "MOSAIC 0.45 deg\n");
  std::ofstream("sample_0M.P4P") << p4p;
  std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1\n";
  ASSERT_EQ(suite_testing::run_program(TABULON_PROGRAM, {"P4P=sample_0M.P4P"}, {.output = "run.txt"}), 0)
      << suite_testing::read_file("run.txt");
  const std::string cif = suite_testing::read_file("import.cif");
  EXPECT_NE(cif.find("_diffrn_orient_matrix_UB_33"), std::string::npos) << cif;
  EXPECT_NE(cif.find("_cell_measurement_theta_max"), std::string::npos) << cif;
}

namespace {

// The scratch folder emptied, for one case of a table.
void empty_here() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
}

// The command-line import of the data set of the scratch folder, with no
// settings but those of a tabulon.ini written there; its exit status.
int import_run(const std::vector<std::string>& args) {
  const std::string here = std::filesystem::current_path().string();
  return suite_testing::run_program(TABULON_PROGRAM, args,
                                    {.output = "run.txt", .unset = {"TABULON", "LUMEO"},
                                     .set = {"HOME=" + here, "XDG_CONFIG_HOME=" + here}, .errors_to_output = true});
}

// The values gemmi reads in the CIF: each item of the list, "-" when absent,
// and the number of rows of the reflection loop, one to a line.
std::string gemmi_values(const std::string& cif, const std::vector<std::string>& items) {
  std::string script = "import gemmi, sys\nb = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                       "for t in sys.argv[2:]:\n"
                       "    v = b.find_value(t)\n"
                       "    print(t, '-' if v is None else v if v in ('?', '.') else gemmi.cif.as_string(v))\n"
                       "print('rows', len(b.find_loop('_refln_index_h')))\n"
                       "print('cosines', len(b.find_loop('_refln_nonius_incident_cos_astar')))\n";
  std::ofstream("values.py") << script;
  std::string command = "/usr/bin/python3 values.py " + cif;
  for (const std::string& item : items) command += " '" + item + "'";
  std::system((command + " > values.txt 2>&1").c_str());
  return suite_testing::read_file("values.txt");
}

}  // namespace

// The import writes what the data set's files give, read back by gemmi: no Z
// where only a formula is known (the formula's decoding made it 1, where the
// P4P keyword wrote "?"), the SHELX end record 0 0 0 as no reflection, the
// direction cosines of a first reflection whose six are negative (they were
// dropped), the radiation of the P4P's anode whatever the settings'
// diffractometer, a BRAVAIS record without lattice letters with no symbol
// (a crystal size of the record before became '0.222') and the crystal
// system in CIF's words, and a volume of the CELL record that is not its
// cell's given way to, said.
TEST(P4p_Program, ImportWritesWhatTheFilesOfTheDataSetGive) {
  const std::string end_record = "   0   0   0    0.00    0.00   0\n";
  const std::string cosines = "-0.41234-0.52345-0.63456-0.31234-0.22345-0.83456\n";
  const struct {
    const char* what;
    std::string p4p;
    std::string hkl;
    const char* settings;
    std::vector<std::string> expected;  // "item value" lines of gemmi_values
    const char* said;
  } cases[] = {
      {"a formula and no Z, the end record", p4p_text,
       "   1   0   0  123.45    1.23   1\n   0   2   0   45.60    0.80   1\n" + end_record, "",
       {"_cell_formula_units_Z ?", "_chemical_formula_sum C12 H8", "rows 2", "cosines 0"}, ""},
      {"cosines all negative, a copper source beside an APEX of the settings",
       [] {
         std::string p = p4p_text;
         return p.replace(p.find("MO  0.71073"), 11, "CU  1.54184");
       }(),
       "   1   0   0  123.45    1.23   1" + cosines + "   0   2   0   45.60    0.80   1" + cosines + end_record,
       "[DEVICE]\ndiffractometer = APEX\n",
       {"_diffrn_radiation_wavelength 1.54184", "_diffrn_radiation_type CuK\\a", "rows 2", "cosines 2"},
       "  . HKL file: sample_0M.hkl"},
      {"a molybdenum source beside a D8 VENTURE with copper of the settings", p4p_text,
       "   1   0   0  123.45    1.23   1\n", "[DEVICE]\ndiffractometer = D8V CU\n",
       {"_diffrn_radiation_wavelength 0.71073", "_diffrn_radiation_type MoK\\a"}, ""},
      {"no lattice letters after a crystal size; a volume not of the cell",
       [] {
         std::string p = p4p_text;
         p.replace(p.find("BRAVAIS Monoclinic     P\nCSIZE  0.10 0.30 0.20\n"), 46,
                   "CSIZE  0.10 0.30 0.20\nBRAVAIS Monoclinic\n");
         return p.replace(p.find("1371.5"), 6, "1372.5");
       }(),
       "   1   0   0  123.45    1.23   1\n", "",
       {"_symmetry_cell_setting monoclinic", "_symmetry_space_group_name_H-M -", "_cell_volume 1365.6(3)", "rows 1"},
       "  > The volume of the CELL record of sample_0M.P4P, 1372.50 A3, is not that of its cell, 1365.57 A3: "
       "the cell's volume is written"},
      // A file without a cell gives no cell: unknown, not a cell of zeros with its deviations.
      {"no CELL record",
       [] {
         std::string p = p4p_text;
         const std::size_t at = p.find("CELL ");
         return p.erase(at, p.find('\n', at) + 1 - at);
       }(),
       "   1   0   0  123.45    1.23   1\n", "",
       {"_cell_length_a ?", "_cell_length_c ?", "_cell_angle_beta ?", "_cell_volume ?", "rows 1"}, ""},
      {"a rhombohedral crystal",
       [] {
         std::string p = p4p_text;
         return p.replace(p.find("BRAVAIS Monoclinic     P"), 24, "BRAVAIS Rhomboedral R");
       }(),
       "   1   0   0  123.45    1.23   1\n", "",
       {"_symmetry_cell_setting rhombohedral", "_symmetry_space_group_name_H-M R3"}, ""},
  };
  const bool gemmi = suite_testing::have_python_module("gemmi");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    empty_here();
    std::ofstream("sample_0M.P4P") << c.p4p;
    std::ofstream("sample_0M.hkl") << c.hkl;
    if (*c.settings) std::ofstream("tabulon.ini") << c.settings;
    ASSERT_EQ(import_run({"sample_0M.P4P"}), 0) << suite_testing::read_file("run.txt");
    EXPECT_NE(suite_testing::read_file("run.txt").find(c.said), std::string::npos) << suite_testing::read_file("run.txt");
    if (!gemmi) continue;
    std::vector<std::string> items;
    for (const std::string& e : c.expected)
      if (e.starts_with('_')) items.push_back(e.substr(0, e.find(' ')));
    const std::string read = gemmi_values("import.cif", items);
    for (const std::string& e : c.expected)
      EXPECT_NE(read.find(e + "\n"), std::string::npos) << e << "\n" << read << suite_testing::read_file("import.cif");
    // The keyword reads the P4P file as the import does: its CIF says the same Z.
    std::ofstream("typed.txt") << "1\nREAD_P4P sample_0M.P4P\nX\n";
    suite_testing::run_program(TABULON_PROGRAM, {}, {.input = "typed.txt", .output = "typed_run.txt"});
    const auto z_line = [](const std::string& values) { return values.substr(0, values.find('\n')); };
    EXPECT_EQ(z_line(gemmi_values("P4P.cif", {"_cell_formula_units_Z"})),
              z_line(gemmi_values("import.cif", {"_cell_formula_units_Z"})));
  }
  if (!gemmi) GTEST_SKIP() << "python3-gemmi absent";
}

// A reflection or RAW file that the command line names and that is not
// there stops the import before import.cif is begun, said as missing (a
// named .hkl was "Wrong format", a missing RAW file left an import.cif of
// the header alone).
TEST(P4p_Program, AMissingFileNamedStopsTheImportBeforeItsFile) {
  for (const char* named : {"HKL=missing.hkl", "RAW=none.raw"}) {
    SCOPED_TRACE(named);
    suite_testing::in_scratch_dir here;
    empty_here();
    std::ofstream("sample_0M.P4P") << p4p_text;
    std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1\n";
    EXPECT_EQ(import_run({"sample_0M.P4P", named}), 1);
    const std::string file = std::string(named).substr(4);
    EXPECT_NE(suite_testing::read_file("run.txt").find("  !! " + file + " does not exist. Program is stopped !!"),
              std::string::npos)
        << suite_testing::read_file("run.txt");
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
  }
}

// The header of an import of reflections with direction cosines names its
// file as the HKL file of SAINT it is, not as a RAW file.
TEST(P4p_Program, AReflectionFileWithCosinesIsNamedAsSuch) {
  suite_testing::in_scratch_dir here;
  std::ofstream("sample_0M.P4P") << p4p_text;
  std::ofstream("sample_0M.hkl") << "   1   0   0  123.45    1.23   1 0.41234 0.52345 0.63456 0.31234 0.22345 0.83456\n";
  ASSERT_EQ(import_run({"sample_0M.P4P"}), 0) << suite_testing::read_file("run.txt");
  const std::string cif = suite_testing::read_file("import.cif");
  EXPECT_NE(cif.find("#  . HKL file (SAINT V8.38A) : sample_0M.hkl"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("RAW file"), std::string::npos) << cif;
}
