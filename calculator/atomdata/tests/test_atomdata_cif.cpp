// The absorption items of the CIF writer fed by the absorption calculation:
// mu, F(000) and the expected transmissions of silicon in tabulon.cif, the
// minimum-transmission rule and the SADABS remarks, and the archive CIF whose
// mu comes from its input CIF; every file read back by python3-gemmi.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "calc_atomdata.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using suite_testing::read_file;
using suite_testing::python_check;

namespace ca = calc_atomdata;
namespace co = calc_cifout;
namespace cs = calc_state;
namespace cg = calc_geometry;
namespace sh = calc_shell;
namespace ru = runtime_units;

// Seven characters, three decimals, right-justified: 0.8566 gives two blanks and 0.857, the form
// in which the tests below expect a transmission in a CIF.
std::string f73(float x) { return runtime_format::format_line("(F7.3)", x); }

// Every test begins here, because the calculator keeps its state in globals: a mode, ratio or
// transmission left by one test would change which items and remarks the next one gets.
void fresh() {
  // The initializer of a function-local static runs once per process, so the handlers are
  // registered at the first call and not again for each test.
  static const bool registered = [] {
    calc_settings::register_settings_handlers();
    co::register_cifout_handlers();
    calc_io::register_io_handlers();
    ca::register_atomdata_handlers();
    cg::register_geometry_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  // The general defaults come first; the values this file depends on are set after them and so
  // hold whatever the defaults are.
  sh::init_global_defaults();
  co::CIF_item_texts.clear();
  co::create_archive_mode = co::archive_file_mode = false;
  // "?" stands for a SADABS line that was not read: with both lines at "?" the TMAX item gets no
  // remark.
  calc_io::absorption_mu_text = calc_io::absorption_transmission_line = calc_io::absorption_ratio_line = "?";
  // -999 stands for no ratio: the minimum transmission of a completed archive then falls back on
  // the factor 0.985.
  calc_io::sadabs_ratio = -999.0f;
  ca::absorption_mu = ca::F000 = ca::T_min = ca::T_max = 0.0f;
  ca::fill_atomic_data_table();
}

// Silicon, a = 5.431 A, 8 atoms in the cell, Mo K-alpha, a crystal of 0.3 x 0.2 x 0.1 mm.
void silicon() {
  // A cubic cell of 5.431^3 = 160.19 A3; eight atoms in it fix the density from which mu follows.
  cs::current_cell.par = {5.431f, 5.431f, 5.431f, 90, 90, 90};
  sh::flag("CELL") = true;
  cg::volume_calculation("no_out");
  auto& f = cs::current_formula;
  f.formula_n_elements = 1;
  f.formula_element(1) = "Si";
  // The content of the whole cell is set directly, so no formula unit or Z enters: F(000) is 8 x
  // 14 = 112 electrons.
  f.cell_content(1) = 8;
  sh::flag("CONT") = sh::flag("BEAM") = sh::flag("WAVE") = true;
  cs::current_beam.beam_xrays = true, cs::current_beam.beam_neutrons = false;
  // The Mo K-alpha line itself, so the cross section of that anode applies.
  cs::current_wavelength = 0.70932f;
  sh::INCIDENT_BEAM();
  // Stated again after INCIDENT_BEAM, so that the calculation sees X-rays whatever that call
  // leaves in the beam.
  cs::current_beam.beam_xrays = true, cs::current_beam.beam_neutrons = false;
  // In mm, largest first: the longest path, 0.3, gives the minimum transmission and the shortest,
  // 0.1, the maximum.
  cs::current_crystal_size = {0.3f, 0.2f, 0.1f};
  sh::flag("SIZE") = true;
}

// The MU calculation with CIF output on writes the computed mu, F(000) and
// transmissions into tabulon.cif, in their columns.
TEST(AbsorptionItems, SiliconInTheResultsFile) {
  // The reset must precede silicon(), whose cell, flags and beam it would otherwise wipe out.
  fresh();
  suite_testing::in_scratch_dir here;
  silicon();
  // The results file is opened before the calculation, which has to find CIF output on, and
  // completed by write_results_CIF before it is read back.
  ASSERT_TRUE(co::open_results_CIF());
  testing::internal::CaptureStdout();
  ca::absorption_routine();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(co::write_results_CIF());
  // mu of silicon for Mo K-alpha worked by hand: 15.481 cm-1.
  ASSERT_NEAR(ca::absorption_mu, 15.481f, 0.002f);
  // exp(-mu t) with mu in cm-1 and t in mm, hence the factor 0.1: exp(-1.5481 x 0.3) = 0.6285 and
  // exp(-1.5481 x 0.1) = 0.8566.
  const float T_min = std::exp(-0.1f * ca::absorption_mu * 0.3f), T_max = std::exp(-0.1f * ca::absorption_mu * 0.1f);
  const std::string text = read_file("tabulon.cif");
  // Builds a whole line, newlines included, with the value starting at a column counted from 1.
  // The 29 characters of the mu tag and column 55 leave 55 - 1 - 29 = 25 blanks. The tag must be
  // shorter than the column, or the unsigned subtraction wraps.
  const auto at = [](std::string_view tag, std::size_t column, std::string_view value) {
    return "\n" + std::string(tag) + std::string(column - 1 - tag.size(), ' ') + std::string(value) + "\n";
  };
  // The CIF has mu in mm-1: 15.481 cm-1 is written as 1.548.
  EXPECT_NE(text.find(at("_exptl_absorpt_coefficient_mu", 55, "  1.548")), std::string::npos) << text;
  EXPECT_NE(text.find(at("_exptl_absorpt_correction_T_min", 55, f73(T_min))), std::string::npos) << text;
  EXPECT_NE(text.find(at("_exptl_absorpt_correction_T_max", 55, f73(T_max))), std::string::npos) << text;
  EXPECT_NE(text.find(at("_exptl_crystal_F_000", 47, "   112.0")), std::string::npos) << text;
  EXPECT_EQ(text.find("Remark"), std::string::npos);  // no SADABS listing was read
  // GTEST_SKIP leaves the test here, so the text comparisons stand before it and run even without
  // gemmi.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // An empty result means that every assert of the script held. The margin of 6e-4 lets through
  // the rounding to three decimals, at most 5e-4: 0.628 is read for 0.6285.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = lambda t: float(b.find_value(t))\n"
                         "assert v('_exptl_absorpt_coefficient_mu') == 1.548\n"
                         "assert abs(v('_exptl_absorpt_correction_T_min') - 0.6285) < 6e-4\n"
                         "assert abs(v('_exptl_absorpt_correction_T_max') - 0.8566) < 6e-4\n"
                         "assert v('_exptl_crystal_F_000') == 112.0\n",
                         "tabulon.cif"),
            "");
}

// The minimum transmission: the expected value, or, completing an existing
// archive, Tmax times the SADABS ratio, else 0.985 times the expected value.
TEST(AbsorptionItems, MinimumTransmissionRule) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The numbers of the rule: 0.985 x 0.60 = 0.591 and 0.85 x 0.8 = 0.680. The ratio counts only
  // when an archive is being completed and Tmax is positive; an expected minimum of zero or less
  // is written "?" in either mode.
  const struct {
    float T_min, T_max, ratio;
    bool archive_file;
    const char* written;
  } cases[] = {
      {0.60f, 0.85f, -999.0f, false, "  0.600"}, {0.60f, 0.85f, 0.8f, false, "  0.600"},
      {0.60f, 0.85f, -999.0f, true, "  0.591"},  {0.60f, 0.85f, 0.8f, true, "  0.680"},
      {0.60f, 0.0f, 0.8f, true, "  0.591"},      {0.0f, 0.85f, 0.8f, true, "?"},
      {-1.0f, 0.85f, 0.8f, false, "?"},
  };
  // The value written in each case is collected as a row of one loop, so that gemmi reads all of
  // them in a single pass.
  std::string loop = "data_tmin\nloop_\n_case_tmin\n";
  for (const auto& c : cases) {
    ca::T_min = c.T_min, ca::T_max = c.T_max;
    calc_io::sadabs_ratio = c.ratio;
    co::archive_file_mode = c.archive_file;
    // "replace" empties the file for each case, so that it holds the one item compared below.
    ru::open(co::CIF_unit, "one.cif", {.status = "replace"});
    co::write_CIF_file("TMIN");
    ru::close(co::CIF_unit);
    const std::string one = read_file("one.cif"), tag = "_exptl_absorpt_correction_T_min";
    // "?" stands in column 54, while a number fills a seven-character field from column 55.
    const std::size_t column = c.written[0] == '?' ? 54 : 55;
    EXPECT_EQ(one, tag + std::string(column - 1 - tag.size(), ' ') + c.written + "\n")
        << c.T_min << " " << c.T_max << " " << c.ratio << " " << c.archive_file;
    // Keeps the value and its newline. The std::min is for a line shorter than expected: substr
    // throws when it starts past the end, which would hide the failed comparison above.
    loop += one.substr(std::min(one.size(), column - 1));
  }
  // The temporary stream is closed at the end of the statement, so the file is complete when
  // Python opens it.
  std::ofstream("tmin.cif") << loop;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "got = list(b.find_loop('_case_tmin'))\n"
                         "assert got == ['0.600', '0.600', '0.591', '0.680', '0.591', '?', '?'], got\n",
                         "tmin.cif"),
            "");
}

// After Tmax the SADABS transmission line, else its ratio line, stands in a
// remark box; an archive gets the item alone.
TEST(AbsorptionItems, SadabsRemarkAfterTmax) {
  fresh();
  suite_testing::in_scratch_dir here;
  // Set directly, without a calculation: the item and its remark depend on this value, the two
  // SADABS texts and the archive mode.
  ca::T_max = 0.8566f;
  const std::string transmission = "Estimated minimum and maximum transmission: 0.6193 0.7456";
  const std::string ratio = "Ratio of minimum to maximum apparent transmission: 0.830602";
  struct Case {
    std::string transmission, ratio;
    bool archive;
    std::vector<std::string> remark;  // the lines after the item
  };
  // The first case has both texts and must show the transmission line alone; the second has the
  // ratio line and gets a wider box with other wording. The empty string at the head of a remark
  // is the blank line that separates it from the item.
  const Case cases[] = {
      {transmission, ratio, false,
       {"", "#----------------------------- Remark ---------------------------------#",
        "# Tmax and Tmin values correspond to EXPECTED values calculated        #",
        "# from crystal size. In the case of absorption correction performed    #",
        "# with SADABS program, Tmax should be given as Tmax_expected and       #",
        "# and Tmin = Tmax * 'relative-correction-factor'.                      #",
        "# SADABS output:                                                       #", "# " + transmission + "         #",
        "#----------------------------------------------------------------------#"}},
      {"?", ratio, false,
       {"", "#------------------------------- Remark -------------------------------------#",
        "# SADABS output:                                                             #", "# " + ratio + "                #",
        "# The ratio of these values is more reliable than their absolute values!     #",
        "#----------------------------------------------------------------------------#"}},
      {transmission, ratio, true, {}},
      {"?", "?", false, {}},
  };
  std::string blocks;  // one data block per case with a remark, for gemmi
  for (const Case& c : cases) {
    calc_io::absorption_transmission_line = c.transmission;
    calc_io::absorption_ratio_line = c.ratio;
    co::create_archive_mode = c.archive;
    ru::open(co::CIF_unit, "tmax.cif", {.status = "replace"});
    co::write_CIF_file("TMAX");
    ru::close(co::CIF_unit);
    // The tag has 31 characters, so 23 blanks bring the seven-character field to column 55; 0.8566
    // is rounded to 0.857.
    std::string expected = "_exptl_absorpt_correction_T_max" + std::string(23, ' ') + "  0.857\n";
    for (const std::string& l : c.remark) expected += l + "\n";
    const std::string text = read_file("tmax.cif");
    // The whole file is compared, so a remark written for the archive, or for two absent lines,
    // fails here too.
    EXPECT_EQ(text, expected);
    // c is a reference into the array, so the pointer difference is the index of the case. Each
    // block needs a name of its own, here data_case0 and data_case1, since the same tag comes back
    // in both.
    if (!c.remark.empty()) blocks += "data_case" + std::to_string(&c - cases) + "\n" + text;
  }
  std::ofstream("remarks.cif") << blocks;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The lines of the box begin with "#" and are comments to a CIF reader: gemmi must find two
  // blocks holding the plain value.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "d = gemmi.cif.read_file(sys.argv[1])\n"
                         "assert [b.find_value('_exptl_absorpt_correction_T_max') for b in d] == ['0.857', '0.857']\n",
                         "remarks.cif"),
            "");
}

// The archive takes mu from its input CIF (mm-1) and writes the expected
// transmissions of the crystal size read there, Tmin scaled by the SADABS
// ratio that import.cif records.
TEST(AbsorptionItems, ArchiveTransmissionsFromTheInputCif) {
  fresh();
  suite_testing::in_scratch_dir here;
  // This file gives mu but no crystal size; the size comes from import.cif.
  std::ofstream("job.cif") << "data_job\n"
                              "_chemical_formula_sum              'C2 H4 O2'\n"
                              "_space_group_name_H-M_alt          'P 21/c'\n"
                              "loop_\n _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n"
                              " '-x, -y, -z'\n 'x, -y-1/2, z-1/2'\n\n"
                              "_cell_length_a                     5.4321(5)\n"
                              "_cell_length_b                     7.6543(7)\n"
                              "_cell_length_c                     10.9876(9)\n"
                              "_cell_angle_alpha                  90\n"
                              "_cell_angle_beta                   101.234(3)\n"
                              "_cell_angle_gamma                  90\n"
                              "_cell_volume                       448.12(7)\n"
                              "_cell_formula_units_Z              4\n"
                              "_exptl_absorpt_coefficient_mu      0.075\n"
                              "_diffrn_radiation_wavelength       0.71073\n"
                              "loop_\n _atom_site_label\n _atom_site_type_symbol\n _atom_site_fract_x\n"
                              " _atom_site_fract_y\n _atom_site_fract_z\n _atom_site_U_iso_or_equiv\n"
                              " _atom_site_adp_type\n _atom_site_occupancy\n"
                              " O1 O 0.1235(1) 0.2346(1) 0.3457(1) 0.0246(3) Uiso 1\n";
  // The ratio stands in a comment line, which a CIF parser skips, and still has to reach the
  // minimum transmission.
  std::ofstream("import.cif") << "data_import\n"
                                 "_exptl_crystal_size_max            0.30\n"
                                 "_exptl_crystal_size_mid            0.20\n"
                                 "_exptl_crystal_size_min            0.10\n"
                                 "# Ratio of minimum to maximum apparent transmission: 0.8123\n";
  // The scratch folder holds no .res or .hkl file, so neither is asked for in the archive.
  calc_settings::options.include_res_file = calc_settings::options.include_hkl_file = false;
  testing::internal::CaptureStdout();
  const std::string name = co::create_archive_CIF({"job.cif", "import.cif"});
  const std::string screen = testing::internal::GetCapturedStdout();
  ASSERT_EQ(name, "tabulon_archive.cif") << screen;
  // The 0.075 mm-1 of the input is kept in cm-1, the unit of the calculation.
  EXPECT_FLOAT_EQ(ca::absorption_mu, 0.75f);
  // mu is already in mm-1 here, so the factor 0.1 is the crystal size: exp(-0.0075) = 0.9925.
  const float T_max = std::exp(-0.075f * 0.1f);
  const std::string text = read_file(name);
  const std::string pad = std::string(23, ' ');
  EXPECT_NE(text.find("\n_exptl_absorpt_coefficient_mu" + std::string(25, ' ') + "0.075\n"), std::string::npos) << text;
  // 0.9925 x 0.8123 = 0.806. The largest dimension alone would give exp(-0.075 x 0.3) = 0.978, so
  // this line tells the two rules apart.
  EXPECT_NE(text.find("\n_exptl_absorpt_correction_T_min" + pad + f73(T_max * 0.8123f) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n_exptl_absorpt_correction_T_max" + pad + f73(T_max) + "\n"), std::string::npos) << text;
  // A ratio line was read, yet the archive takes no remark box.
  EXPECT_EQ(text.find("Remark"), std::string::npos);
  // The wavelength of the input CIF in F10.5 (the calculator's own is the anode line of the beam).
  EXPECT_NE(text.find("\n_cell_measurement_wavelength" + std::string(8, ' ') + "   0.71073\n"), std::string::npos) << text;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The values are compared as strings, so the number of decimals counts as well.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = lambda t: b.find_value(t)\n"
                         "assert v('_exptl_absorpt_coefficient_mu') == '0.075'\n"
                         "assert (v('_exptl_absorpt_correction_T_min'), v('_exptl_absorpt_correction_T_max')) == "
                         "('0.806', '0.993')\n"
                         "assert b.find_value('_exptl_absorpt_correction_type') is not None\n",
                         name),
            "");
}

}  // namespace
