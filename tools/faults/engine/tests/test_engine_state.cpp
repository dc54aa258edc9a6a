// The engine state, its set-up operations, the file names of a run, the
// banner and the scattering-factor file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_model.h"
#include "faults_engine.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fe = faults_engine;
namespace em = engine_model;
using em::screen_of;

TEST(EngineState, ReciprocalMetricOfRectangularAndHexagonalCells) {
  em::reset();
  fe::cell_a = 4.0;
  fe::cell_b = 5.0;
  fe::cell_c = 6.0;
  fe::cell_gamma = fe::pi / 2.0;
  fe::RECIP_CELL_CONSTANTS();
  EXPECT_NEAR(fe::recip_aa, 1.0 / 16.0, 1e-15);
  EXPECT_NEAR(fe::recip_bb, 1.0 / 25.0, 1e-15);
  EXPECT_NEAR(fe::recip_cc, 1.0 / 36.0, 1e-15);
  // The cosine of pi / 2 is not exactly zero in floating point, so the cross term gets a tiny
  // tolerance.
  EXPECT_NEAR(fe::recip_hk, 0.0, 1e-16);
  EXPECT_NEAR(fe::recip_ab, 1.0 / 20.0, 1e-15);

  // 1/d^2 in a hexagonal cell of a = 3: 4/(3 a^2) for (1, 0) and (1, -1), 4/a^2 for (1, 1) and (2, -1).
  fe::cell_a = fe::cell_b = 3.0;
  // At 120 degrees, recip_aa is 1 / (a^2 sin^2 gamma) = 1 / (9 * 0.75) = 4/27.
  fe::cell_gamma = 2.0 * fe::pi / 3.0;
  fe::RECIP_CELL_CONSTANTS();
  EXPECT_NEAR(fe::recip_aa, 4.0 / 27.0, 1e-14);
  // recip_hk is the factor of h * k in 1/d^2, so (1, -1) subtracts it once. It also equals 4/27
  // here, and (1, 1) therefore gives 3 * 4/27 = 4/9.
  EXPECT_NEAR(fe::recip_aa + fe::recip_bb - fe::recip_hk, 4.0 / 27.0, 1e-14);
  EXPECT_NEAR(fe::recip_aa + fe::recip_bb + fe::recip_hk, 4.0 / 9.0, 1e-14);
  // For (2, -1) the terms are 16/27 + 4/27 - 8/27 = 12/27 = 4/9, the same as for (1, 1), as
  // hexagonal symmetry demands.
  EXPECT_NEAR(4 * fe::recip_aa + fe::recip_bb - 2 * fe::recip_hk, 4.0 / 9.0, 1e-14);
}

TEST(EngineState, LayerCoordinatesAreScaledOnceBy2Pi) {
  em::reset();
  em::add_layer({{"O", 0.25, 0.5, -0.1, 0, 1}});
  // An empty layer checks that scaling copes with no atoms; its coordinates must stay 0.
  em::add_layer({});
  fe::SCALE_LAYER_COORDS();
  EXPECT_NEAR(fe::atom_pos(1, 1, 1), fe::pi / 2.0, 1e-15);
  // The indices are coordinate, atom, layer. A z of -0.1 becomes -0.1 * 2 pi = -0.2 pi, with its
  // sign kept.
  EXPECT_NEAR(fe::atom_pos(3, 1, 1), -0.2 * fe::pi, 1e-15);
  EXPECT_EQ(fe::atom_pos(1, 1, 2), 0.0);
}

TEST(EngineState, FirstWordAndFileExtension) {
  EXPECT_EQ(fe::FIRST_WORD_LEN("SPGR P 6/m"), 4);
  EXPECT_EQ(fe::FIRST_WORD_LEN("CELL"), 4);
  EXPECT_EQ(fe::FIRST_WORD_LEN("CELL   "), 4);
  // The length counts the characters before the first blank, so a leading blank gives 0. Text has
  // to be moved to the left before it is measured.
  EXPECT_EQ(fe::FIRST_WORD_LEN(" x"), 0);
  struct ext_case {
    std::string name, extension, expected;
  };
  // The base name ends at the first "." or blank and is cut to 30 characters. The extension also
  // ends at its first blank, so " out" counts as empty and leaves only "run.".
  const ext_case cases[] = {
      {"sample.flts", "out", "sample.out"},
      {"my file", "dat", "my.dat"},
      {std::string(31, 'a'), "out", std::string(30, 'a') + ".out"},
      {"run.flts", "out more", "run.out"},
      {"run.flts", " out", "run."},
  };
  for (const ext_case& c : cases) {
    // The result starts with old text to show that it is replaced entirely, with no remains behind
    // a shorter name.
    std::string result = "leftover text of the caller";
    fe::SET_FILE_EXTENSION(c.name, result, c.extension);
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

TEST(EngineState, OutputNamesAreNumberedOrReplaced) {
  suite_testing::in_scratch_dir here;
  std::string name(80, '#');
  bool ok = false;
  fe::MAKE_OUTPUT_FILE_NAME("data.flts", name, ".out", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(name, "data1.out");
  // Creating data1.out takes number 1, so the next call has to move on to 2.
  std::ofstream("data1.out") << "x";
  fe::MAKE_OUTPUT_FILE_NAME("data.flts", name, ".out", ok);
  EXPECT_EQ(name, "data2.out");
  // The last argument asks for replacement: the plain name is returned without a number.
  fe::MAKE_OUTPUT_FILE_NAME("run", name, ".sadp", ok, true);
  EXPECT_EQ(name, "run.sadp");
  // A "." of a folder's name is no extension: the file stays in its folder.
  fe::MAKE_OUTPUT_FILE_NAME("dir.v2/run", name, ".out", ok, true);
  EXPECT_EQ(name, "dir.v2/run.out");
  // A backslash separates folders just as "/" does, so only the ".flts" after it is removed.
  fe::MAKE_OUTPUT_FILE_NAME("dir.v2\\run.flts", name, ".out", ok, true);
  EXPECT_EQ(name, "dir.v2\\run.out");
  // The number is appended and a digit already there is not counted up: base "data1" with number 1
  // gives "data11".
  fe::MAKE_OUTPUT_FILE_NAME("data1.flts", name, ".out", ok, false);
  EXPECT_EQ(name, "data11.out");
}

TEST(EngineState, BannerHasTwentyRecordsOf55AndTwoEmptyOnes) {
  const std::string written = screen_of([] { fe::WRITE_BANNER(); });
  std::istringstream in(written);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // This must be an ASSERT, since the lines are indexed up to 21 below and a shorter banner would
  // be read past its end.
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[i].size(), 55u) << i;
  EXPECT_EQ(lines[2], "               _______ FAULTS 2015 _______             ");
  // A record starts with one blank, so 54 underscores fill the 55 characters.
  EXPECT_EQ(lines[0], " " + std::string(54, '_'));
  EXPECT_TRUE(lines[20].empty() && lines[21].empty());
}

// ---------------------------------------------------------------- scattering factors

TEST(EngineScatteringFactors, LabelsOfAnyCaseMakeOneTypeAndTakeTheFirstDataLine) {
  em::reset();
  // "o", "O" and "O   " differ only in case and trailing blanks and must share type 1. Types are
  // numbered as they first appear, which makes Si type 2.
  em::add_layer({{"o", 0, 0, 0, 0, 1}});
  em::add_layer({{"O", 0, 0, 0, 0, 1}, {"Si", 0.5, 0, 0, 0, 1}});
  em::add_layer({{"O   ", 0, 0, 0, 0, 1}});
  const std::string path = em::write_sfc({"O", "SI", "O"});
  {  // A second O line with other numbers must be ignored.
    std::ofstream out(path, std::ios::app);
    out << "O   " << std::string(110, '9') << "\n";
  }
  ASSERT_TRUE(em::read_sfc(path));
  EXPECT_EQ(fe::n_atom_types, 2);
  EXPECT_EQ(fe::atom_type_index(1, 1), 1);
  EXPECT_EQ(fe::atom_type_index(1, 2), 1);
  EXPECT_EQ(fe::atom_type_index(2, 2), 2);
  EXPECT_EQ(fe::atom_type_index(1, 3), 1);
  // Type names are stored in upper case and padded to four characters.
  EXPECT_EQ(fe::atom_type_name(2), "SI  ");
  // The nine coefficients of O as tabulated (a1 b1 ... c) in six decimals.
  EXPECT_NEAR(fe::xray_coeff(1, 1), 3.0485, 1e-6);
  // The first index is the coefficient in the order a1, b1 and so on, the second the atom type; c
  // is the ninth.
  EXPECT_NEAR(fe::xray_coeff(2, 1), 13.2771, 1e-6);
  EXPECT_NEAR(fe::xray_coeff(9, 1), 0.2508, 1e-6);
  // The reader closes the unit itself, so another file can be read on it.
  EXPECT_FALSE(runtime_units::unit_opened(fe::sfc_unit));
}

TEST(EngineScatteringFactors, NeutronLengthFromItsColumnsAlone) {
  em::reset();
  fe::radiation_kind = fe::NEUTRON;
  em::add_layer({{"Ni", 0, 0, 0, 0, 1}});
  const std::string path = suite_testing::scratch_file("neutron.sfc");
  // Four characters of label and 99 blanks put the length in columns 104 to 114. The X-ray columns
  // stay blank, so the test fails if a neutron run tries to use them.
  std::ofstream(path) << "NI  " << std::string(99, ' ') << "   1.030000\n";
  ASSERT_TRUE(em::read_sfc(path));
  EXPECT_NEAR(fe::neutron_length(1), 1.03, 1e-12);
}

TEST(EngineScatteringFactors, ElectronsReadTheAtomicNumber) {
  em::reset();
  fe::radiation_kind = fe::ELECTRON;
  em::add_layer({{"C", 0, 0, 0, 0, 1}});
  ASSERT_TRUE(em::read_sfc(em::write_sfc({"C"})));
  EXPECT_EQ(fe::atom_z(1), 6);
  // An electron run needs the X-ray coefficients as well as the atomic number, so both are
  // checked.
  EXPECT_NEAR(fe::xray_coeff(1, 1), 2.31, 1e-6);
}

TEST(EngineScatteringFactors, MissingLabelIsNamedAndTheKnownLabelsListed) {
  em::reset();
  em::add_layer({{"Xx1", 0, 0, 0, 0, 1}});
  const std::string path = em::write_sfc({"O", "C"});
  // The path and the unit are set by hand so that READ_SCATT_FACTORS can run inside screen_of and
  // its messages be compared.
  latx_string_utilities::assign_text(fe::sfc_path, path);
  ASSERT_EQ(runtime_units::open(fe::sfc_unit, path, {.status = "old", .action = "read"}), 0);
  bool ok = true;
  const std::string written = screen_of([&] { ok = fe::READ_SCATT_FACTORS(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(written.find(" => ERROR: Data for atom 'XX1 ' NOT FOUND IN FILE '" + path + "'"), std::string::npos);
  EXPECT_NE(written.find("Legal atom types are: \n  'H   ' 'O   ' 'C   ' \n"), std::string::npos) << written;
}

TEST(EngineScatteringFactors, TwentyOneTypesOverflowAndNoAtomsGiveNoType) {
  em::reset();
  std::vector<em::atom> atoms;
  // The labels A1 to A21 are all different, so the twenty-first is one more than the table of 20
  // can hold.
  for (int n = 1; n <= 21; ++n) atoms.push_back({"A" + std::to_string(n), 0, 0, 0, 0, 1});
  em::add_layer(atoms);
  const std::string path = em::write_sfc({"O"});
  latx_string_utilities::assign_text(fe::sfc_path, path);
  ASSERT_EQ(runtime_units::open(fe::sfc_unit, path, {.status = "old", .action = "read"}), 0);
  bool ok = true;
  const std::string written = screen_of([&] { ok = fe::READ_SCATT_FACTORS(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(written.find(" => There are too many types of atoms in layer  1\n => Atoms recorded so far are:\n"
                         "       Atom type  1   A1  \n"),
            std::string::npos);
  EXPECT_NE(written.find("       Atom type 20   A20 \n => Maximum number of types allowed is 20\n"), std::string::npos);
  // The unit is closed here so that the reading below can open the same number again.
  runtime_units::close(fe::sfc_unit);

  em::reset();
  em::add_layer({});
  // A model without atoms is no error: reading succeeds and leaves no types.
  EXPECT_TRUE(em::read_sfc(path));
  EXPECT_EQ(fe::n_atom_types, 0);
}

TEST(EngineScatteringFactors, UnreadableNumbersFail) {
  em::reset();
  em::add_layer({{"O", 0, 0, 0, 0, 1}});
  const std::string path = suite_testing::scratch_file("bad.sfc");
  // The label matches, so the failure comes from "abc" where a number belongs and not from a
  // missing atom.
  std::ofstream(path) << "O      3.0485    abc\n";
  latx_string_utilities::assign_text(fe::sfc_path, path);
  ASSERT_EQ(runtime_units::open(fe::sfc_unit, path, {.status = "old", .action = "read"}), 0);
  bool ok = true;
  const std::string written = screen_of([&] { ok = fe::READ_SCATT_FACTORS(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(written.find(" => ERROR reading scattering factor data."), std::string::npos);
  // The unit must be closed on this failing path too, or it would stay open for the next reading.
  EXPECT_FALSE(runtime_units::unit_opened(fe::sfc_unit));
}

}  // namespace
