// CIF item readers on small hand-written files: item lookup, loop columns,
// the experimental items of a structure CIF, decimal-point alignment, the
// SQUEEZE and SADABS remarks, the reflection-loop header and the CIF import
// file of a diffractometer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace io = calc_io;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
using calc_shell::flag;

// Tests write small text files into a scratch folder, most of them attached to this one unit
// number, and pass them to the calc_io readers. Results come back through reference arguments or
// through globals of calc_io, calc_state and calc_cifout. Because those globals outlive a test,
// the fixture resets the ones listed in SetUp, and a test that depends on another one sets it
// itself. A test that opens a second file closes the unit first.
constexpr int unit = 55;

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a reader opens it. An existing file of that name is replaced, which the
// SADABS test relies on.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

class Cif_Items_Test : public testing::Test {
 protected:
  // The general defaults come first, then the start values the checks below count on: "?" for a
  // text not yet read, and numbers such as -1 and -999 that no test expects back as a result.
  void SetUp() override {
    calc_shell::init_global_defaults();
    io::CIF_parameter = {};
    io::crystal_colour = io::crystal_description = io::chem_formula = "?";
    io::cell_volume = -1, io::cell_volume_esd = 0;
    // The lines and their count are separate variables, so they have to be reset together.
    io::squeeze_lines.clear(), io::nb_squeeze_lines = 0, io::squeeze_file_name = "platon.sqf";
    io::sadabs_ratio = -999;
    calc_cifout::create_archive_mode = false;
  }
  void TearDown() override { ru::close_all_units(); }
  // ASSERT_EQ needs a function that returns void, and its failure leaves this helper only, not the
  // test that called it.
  void open(const std::string& name, const std::string& text) {
    write_file(name, text);
    ASSERT_EQ(ru::open(unit, name, {.status = "old"}), 0);
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the units are closed by
  // the time it goes.
  suite_testing::in_scratch_dir scratch_;
};

TEST_F(Cif_Items_Test, ItemValueIsTheRestOfTheFirstLineOrTheNextLine) {
  // The file holds the hard cases: a tag in mixed case looked up in lower case, a value on the
  // line after its tag, and a longer tag (su_max_lt) placed before the one it begins with.
  open("a.cif",
       "data_x\n_Cell_Length_A 10.1234(5)\n_exptl_crystal_colour\n'pale yellow'\n"
       "_refine_ls_shift/su_max_lt 0.001\n_refine_ls_shift/su_max 0.002\n_cell_volume ?\n");
  // An item present with the value "?" counts as not found but still hands back the "?", whereas
  // an absent item leaves the caller's string alone.
  struct Case {
    const char* item;
    bool found;
    const char* value;
  } cases[] = {
      {"_cell_length_a", true, "10.1234(5)"},
      {"_exptl_crystal_colour", true, "'pale yellow'"},
      {"_refine_ls_shift/su_max", true, "0.002"},  // an item is its whole name, not one it begins
      {"_cell_volume", false, "?"},
      {"_cell_length_b", false, "unchanged"},
  };
  for (const Case& c : cases) {
    // Both start values differ from what a reader would have to write: "unchanged" tells an absent
    // item from a "?", and true shows that a failed lookup really sets found to false.
    std::string value = "unchanged";
    bool found = true;
    io::GET_CHAMP_VALUE(unit, c.item, value, found);
    EXPECT_EQ(found, c.found) << c.item;
    EXPECT_EQ(lsu::trim(value), c.value) << c.item;
  }
}

// Shared by three tests. The atom loop comes last, so a test may append further items after its
// rows.
const char* structure_cif =
    "data_sample42\n"
    "_diffrn_radiation_wavelength 0.71073\n"
    "_exptl_crystal_colour\n'pale yellow'\n"
    "_exptl_crystal_size_max 0.30\n_exptl_crystal_size_mid 0.20\n_exptl_crystal_size_min 0.10\n"
    "_cell_formula_units_Z 12\n"
    "_chemical_formula_sum 'C12 H10 N2 O'\n"
    "_cell_volume 845.2(3)\n"
    "_cell_length_a 10.1234(5)\n"
    "_refine_ls_R_factor_gt 0.0345\n"
    "_diffrn_reflns_limit_h_min -12 # from the frames\n"
    "_refine_ls_abs_structure_details\n;\n Flack x determined\n using 1234 quotients\n;\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_calc_flag\n"
    "C1 C 0.1 .\nH1 H 0.2 calc\nD2 D 0.3 d\n";

TEST_F(Cif_Items_Test, ExperimentalItemsOfAStructureCif) {
  open("s.cif", structure_cif);
  io::READ_CIF_INPUT_FILE_ZEK(unit, "s.cif");
  EXPECT_EQ(calc_cifout::sample_ID, "sample42");
  EXPECT_TRUE(flag("WAVE"));
  // This variable keeps the wavelength as the file gives it, while current_wavelength may be moved
  // onto a tabulated line and is therefore compared within the lock tolerance.
  EXPECT_FLOAT_EQ(io::cell_measurement_wavelength, 0.71073f);
  EXPECT_NEAR(cs::current_wavelength, 0.71073f, cs::LOCK_wave_value);  // locked on the anode's line
  EXPECT_EQ(io::crystal_colour, "'pale yellow'");
  EXPECT_TRUE(flag("SIZE"));
  // The sizes are stored in the order max, mid, min, so index 2 is the minimum.
  EXPECT_FLOAT_EQ(cs::current_crystal_size[2], 0.10f);
  EXPECT_TRUE(flag("ZUNIT"));
  EXPECT_EQ(cs::z_unit_integer, 12);
  EXPECT_EQ(io::CIF_parameter.get("cell_formula_units_Z"), "12");
  // The formula loses its quotes, unlike the colour above, which keeps them.
  EXPECT_EQ(io::chem_formula, "C12 H10 N2 O");
  EXPECT_EQ(cs::current_formula.formula_n_elements, 4);
  EXPECT_EQ(io::CIF_parameter.get("cell_volume"), "845.2(3)");
  EXPECT_FLOAT_EQ(io::cell_volume, 845.2f);
  EXPECT_FLOAT_EQ(io::cell_volume_esd, 3.0f);
  EXPECT_EQ(io::CIF_parameter.get("cell_length_a"), "10.1234(5)");
  // Outside the archive mode the refinement texts are not read.
  EXPECT_EQ(io::CIF_parameter.get("refine_ls_R_factor_gt"), "?");
  EXPECT_EQ(io::CIF_parameter.refine_ls_hydrogen_treatment, "?");
}

TEST_F(Cif_Items_Test, ArchiveModeTakesRefinementTextsAndHydrogenTreatment) {
  calc_cifout::create_archive_mode = true;
  open("s.cif", structure_cif);
  io::READ_CIF_INPUT_FILE_ZEK(unit, "s.cif");
  EXPECT_EQ(io::CIF_parameter.get("refine_ls_R_factor_gt"), "0.0345");
  EXPECT_EQ(io::CIF_parameter.get("diffrn_reflns_limit_h_min"), "-12");  // a token
  EXPECT_EQ(io::CIF_parameter.refine_ls_hydrogen_treatment, "constr");  // H1 calc; D2 is not looked at
  // The two delimiting semicolons count as lines: index 0 is the opening ";", 1 and 2 are the text
  // without its leading blank, and 3 is the closing ";".
  ASSERT_EQ(io::CIF_parameter.nb_abs_structure_details, 4);
  EXPECT_EQ(io::CIF_parameter.refine_ls_abs_structure_details[1], "Flack x determined");
  EXPECT_EQ(io::CIF_parameter.refine_ls_abs_structure_details[3], ";");

  // A riding hydrogen (flag not beginning with c) makes it mixed; the first
  // source of a text keeps it.
  io::CIF_parameter.item["refine_ls_R_factor_gt"] = "0.0500";
  std::string riding = structure_cif;
  // 13 is the length of "H1 H 0.2 calc", so exactly that row is exchanged and the rest of the file
  // stays the same.
  riding.replace(riding.find("H1 H 0.2 calc"), 13, "H1 H 0.2 riding");
  ru::close(unit);
  open("r.cif", riding);
  io::READ_CIF_INPUT_FILE_ZEK(unit, "r.cif");
  // The treatment follows the new file, replacing the "constr" of the first read, while the R
  // factor stays at 0.0500 although r.cif still says 0.0345.
  EXPECT_EQ(io::CIF_parameter.refine_ls_hydrogen_treatment, "mixed");
  EXPECT_EQ(io::CIF_parameter.get("refine_ls_R_factor_gt"), "0.0500");
}

// The values taken reach the CIF writer: its blocks write the cell, Z and
// crystal texts exactly as the input CIF gave them, and an independent CIF
// reader finds them there.
TEST_F(Cif_Items_Test, ValuesTakenReachTheCifWriter) {
  calc_cifout::create_archive_mode = true;
  // SetUp does not clear these texts. An entry left by an earlier test could otherwise answer for
  // an item this file lacks, such as _cell_length_b.
  calc_cifout::CIF_item_texts.clear();
  std::string text = structure_cif;
  text += "_refine_ls_shift/su_max 0.002\n_chemical_formula_weight 186.21\n";
  open("s.cif", text);
  io::READ_CIF_INPUT_FILE_ZEK(unit, "s.cif");
  const auto item = [](const char* tag) { return calc_cifout::CIF_item(tag); };
  EXPECT_EQ(item("_cell_length_a"), "10.1234(5)");
  EXPECT_EQ(item("_refine_ls_shift/su_max"), "0.002");  // the "/" of the tag comes back
  EXPECT_EQ(item("_refine_ls_hydrogen_treatment"), "constr");
  EXPECT_EQ(item("_refine_ls_abs_structure_details"), "\n\nFlack x determined\nusing 1234 quotients");
  EXPECT_EQ(item("_cell_length_b"), "?");  // not in the file: nothing handed over

  ASSERT_EQ(ru::open(calc_cifout::CIF_unit, "out.cif", {.status = "replace"}), 0);
  // The items need a data block to belong to, and the check script asks gemmi for the file's sole
  // block.
  ru::write_line(calc_cifout::CIF_unit, "data_out");
  for (const char* code : {"CELL_PARAM_ESD", "CRYSTAL_INFORMATION", "REFINEMENT_INFO"})
    calc_cifout::write_CIF_file(code);
  calc_cifout::write_CIF_item("_refine_ls_abs_structure_details", 40, item("_refine_ls_abs_structure_details"));
  // Closing comes before the Python check, so that the whole file is on disk when another process
  // reads it.
  ru::close(calc_cifout::CIF_unit);
  // The skip stands after the direct checks, so those have already run where gemmi is absent.
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  // find_value gives the raw text, quotes included, hence the quoted colour; as_string removes the
  // delimiters of the text block. The size reads 0.100 for an input of 0.10 because it is written
  // as a number, not as the text read.
  write_file("check.py",
             "import gemmi, sys\n"
             "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
             "want = {'_cell_length_a': '10.1234(5)', '_cell_volume': '845.2(3)', '_cell_formula_units_Z': '12',\n"
             "        '_exptl_crystal_colour': \"'pale yellow'\", '_exptl_crystal_size_min': '0.100'}\n"
             "for tag, value in want.items():\n"
             "    assert b.find_value(tag) == value, (tag, b.find_value(tag))\n"
             "details = gemmi.cif.as_string(b.find_value('_refine_ls_abs_structure_details'))\n"
             "assert 'using 1234 quotients' in details, details\n");
  EXPECT_EQ(std::system("/usr/bin/python3 check.py out.cif"), 0);
}

TEST_F(Cif_Items_Test, SizesWithoutMinimumLeaveSizeUnknown) {
  // With a "?" minimum this reader stores the maximum but does not raise SIZE. The import file
  // reader tested further down does raise it.
  open("s.cif", "_exptl_crystal_size_max 0.30\n_exptl_crystal_size_mid 0.20\n_exptl_crystal_size_min ?\n");
  io::READ_CIF_INPUT_FILE_ZEK(unit, "s.cif");
  EXPECT_FALSE(flag("SIZE"));
  EXPECT_FLOAT_EQ(cs::current_crystal_size[0], 0.30f);
}

TEST_F(Cif_Items_Test, LoopColumnsAndAtomSiteCounts) {
  open("l.cif",
       "_cell_length_a 5\n_atom_site_fract_z_outside 1\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
       "# a comment in the header\n_atom_site_fract_x\n_atom_site_refinement_flags_posn\n"
       "_atom_site_refinement_flags_adp\nC1 C # 0.1 . .\n");
  // Here a tag matches when it begins with the item asked for, unlike in GET_CHAMP_VALUE. So
  // _atom_site_fract_z is met first in the _atom_site_fract_z_outside line, before the loop, and
  // gives 0.
  struct Case {
    const char* item;
    int column;
  } cases[] = {{"_atom_site_type_symbol", 2}, {"_atom_site_fract_x", 4},  // the comment counts
               {"_atom_site_refinement_flags", 5},                         // found in the _posn line
               {"_atom_site_occupancy", 0},
               {"_atom_site_fract_z", 0}};                                 // first met outside a loop
  for (const Case& c : cases) {
    int column = -1;
    io::GET_CIF_CHAMP_NUMOR(unit, c.item, column);
    EXPECT_EQ(column, c.column) << c.item;
  }
  int count = -1, loop_line = -1;
  // Nothing rewinds the unit between these calls, although the lookups before went past this loop,
  // so the readers must search from the top themselves.
  io::GET_CIF_CHAMP_NB(unit, "_atom_site_label", count, loop_line);
  EXPECT_EQ(count, 2);  // the comment line ends the count
  EXPECT_EQ(loop_line, 3);
  io::GET_CIF_CHAMP_NB(unit, "_geom_bond_distance", count, loop_line);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(loop_line, 10);  // the line count of the file
}

TEST_F(Cif_Items_Test, ColumnSpecsLineUpDecimalPoints) {
  // Each column takes 13 characters, blanks included. A value with fewer characters before its
  // decimal point gets that many leading blanks: "109.5" has three and takes a13, "89.5" has two
  // and takes 1x,a12.
  EXPECT_EQ(io::format_CIF_value_esd({"109.5(3)", "89.5(3)", "99.99"}, 100), "a13,1x,a12,1x,a12");
  // The minus sign counts as a character: "-179.9" has four before the point and takes a13, "-1.2"
  // has two and takes 2x,a11, "0.5" has one and takes 3x,a10.
  EXPECT_EQ(io::format_CIF_value_esd({"-179.9(2)", "-65.3(2)", "-1.2(3)", "0.5(3)", "65.3(2)", "179.9(2)", "99.99"},
                                     -100),
            "a13,1x,a12,2x,a11,3x,a10,2x,a11,1x,a12,1x,a12");
  EXPECT_EQ(io::format_CIF_value_esd({"0.1234(5)", "-0.0567(4)"}, 0), "1x,a12,a13");
  // A second argument other than the 0, 100 and -100 used above gives an empty format.
  EXPECT_EQ(io::format_CIF_value_esd({"1.0"}, 7), "");
}

TEST_F(Cif_Items_Test, SqueezeFileIsFoundByItsFirstNameAndKept) {
  // Both candidate files exist and differ in length, so a count of two lines shows that platon.sqf
  // was the one read.
  write_file("platon.sqf", "first line\n  void 1  120 A3\n");
  write_file("platon_sqr.sqf", "other\n");
  io::READ_SQUEEZE_FILE("");
  EXPECT_TRUE(io::SQUEEZE_read);
  EXPECT_EQ(io::nb_squeeze_lines, 2);
  EXPECT_EQ(lsu::trim(io::squeeze_lines[1]), "  void 1  120 A3");

  io::squeeze_lines.clear(), io::nb_squeeze_lines = 0;
  // SQUEEZE_read is still true from the first call, so the check below also shows that this call
  // resets it. The switch is put back before the checks because SetUp does not set it by name.
  calc_cifout::include_squeeze = false;  // NO_SQUEEZE: found, not read
  io::READ_SQUEEZE_FILE("");
  calc_cifout::include_squeeze = true;
  EXPECT_FALSE(io::SQUEEZE_read);
  EXPECT_EQ(io::nb_squeeze_lines, 0);
}

TEST_F(Cif_Items_Test, SadabsRatioFromImportCifRemarks) {
  // The reader takes no argument: it looks for this fixed name in the working folder.
  write_file("import.cif", "# Ratio of minimum to maximum apparent transmission: 0.8123\n");
  io::GET_SADABS_RATIO();
  EXPECT_FLOAT_EQ(io::sadabs_ratio, 0.8123f);
  io::sadabs_ratio = -999;
  // A ratio of 1.05 cannot be minimum over maximum. The result expected is the quotient of the
  // second remark, 0.6012 / 0.7456, about 0.806.
  write_file("import.cif",
             "# Ratio of minimum to maximum apparent transmission: 1.0500\n"
             "# Estimated minimum and maximum transmission: 0.6012 0.7456\n");
  io::GET_SADABS_RATIO();
  EXPECT_NEAR(io::sadabs_ratio, 0.6012 / 0.7456, 1e-5);
}

TEST_F(Cif_Items_Test, ReflectionLoopHeaderIsSkippedAndCosinesSeen) {
  open("r.cif",
       "data_r\nloop_\n_refln_index_h\n_refln_F_squared_sigma\n_refln_nonius_diffracted_cos_cstar\n"
       "   1   0   0  12.5  0.4\n");
  bool cosines = false;
  io::READ_LINES_BEFORE_HKL(unit, cosines);
  EXPECT_TRUE(cosines);
  std::string line;
  // The first reflection must still be unread, with its leading blanks: a reader that consumed it
  // to detect the end of the header would lose one reflection.
  ASSERT_EQ(ru::read_line(unit, line), 0);
  EXPECT_EQ(line, "   1   0   0  12.5  0.4");
}

TEST_F(Cif_Items_Test, CellValueAndStandardDeviation) {
  // The bracketed digits count in units of the last decimal written: 5.4321(3) gives 3 x 0.0001
  // and 90.00(12) gives 12 x 0.01. Without brackets the deviation keeps the caller's value, here
  // -1.
  struct Case {
    const char* text;
    float value, esd;
  } cases[] = {{"5.4321(3)", 5.4321f, 0.0003f}, {"90.00(12)", 90.0f, 0.12f}, {"123(5)", 123.0f, 5.0f},
               {"103.451(7)", 103.451f, 0.007f}, {"90", 90.0f, -1.0f}};
  for (const Case& c : cases) {
    float v = 0.0f, e = -1.0f;
    io::GET_CELL_PARAM(c.text, v, e, "a");
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_NEAR(e, c.esd, 1e-7) << c.text;
  }
}

TEST_F(Cif_Items_Test, ImportFileReaders) {
  // UB_33 is placed before UB_11 on purpose, and the file gives no Z, so the test sets one before
  // the formula is read.
  open("import.cif",
       "data_import\n_diffrn_orient_matrix_UB_33 0.3\n_diffrn_orient_matrix_UB_11 0.1\n"
       "_cell_length_a 10.1(2)\n_cell_length_b 11.2(3)\n_cell_length_c 12.3(4)\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 103.451(7)\n_cell_angle_gamma 90\n"
       "_symmetry_cell_setting 'Monoclinic'\n_symmetry_space_group_name_H-M 'P 21/c'\n"
       "_cell_measurement_reflns_used 4321\n_exptl_crystal_size_min ?\n"
       "_exptl_crystal_colour colourless\n_exptl_crystal_description block\n"
       "_chemical_formula_sum 'C12 H8'\n"
       "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n0.71073 1\n");
  std::array<float, 6> cell{}, esd{};
  // A marker for alpha: the order is a, b, c, alpha, beta, gamma, and "90" carries no deviation to
  // overwrite it with.
  esd[3] = -1.0f;
  io::GET_CELL_PARAMETERS_FROM_CIF_FILE(unit, cell, esd);
  EXPECT_FLOAT_EQ(cell[4], 103.451f);
  EXPECT_NEAR(esd[4], 0.007f, 1e-7);
  EXPECT_FLOAT_EQ(esd[3], -1.0f);  // alpha written without a standard deviation
  EXPECT_EQ(io::CIF_parameter.get("cell_angle_beta"), "103.451(7)");

  cs::mat3<float> ub{};
  ub(1, 1) = -5.0f;
  io::GET_UB_MATRIX_FROM_CIF_FILE(unit, ub);
  EXPECT_TRUE(cs::ub_matrix_known);
  EXPECT_FLOAT_EQ(ub(3, 3), 0.3f);
  EXPECT_FLOAT_EQ(ub(1, 1), -5.0f);  // its item follows the 33 element

  std::string system = "?";
  io::GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(unit, system);
  // The setting is reduced to a short upper-case name without its quotes.
  EXPECT_EQ(lsu::trim(system), "MONO");
  std::string symbol;
  io::GET_H_M_FROM_CIF_FILE(unit, symbol);
  EXPECT_EQ(lsu::trim(symbol), "P 21/c");

  // The cell content is the formula count times Z, so C12 with Z = 4 gives the 48 checked below.
  cs::current_z_unit = 4.0f;
  flag("ZUNIT") = true;
  io::GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
  EXPECT_EQ(io::cell_measurement_reflns_used, 4321);
  EXPECT_TRUE(flag("SIZE"));  // a "?" minimum still marks the size known
  EXPECT_EQ(io::chem_formula, "C12 H8");
  EXPECT_FLOAT_EQ(cs::current_formula.cell_content(1), 48.0f);
  // The crystal's colour and description go to the CIF results as given.
  EXPECT_EQ(calc_cifout::CIF_item("_exptl_crystal_colour"), "colourless");
  EXPECT_EQ(calc_cifout::CIF_item("_exptl_crystal_description"), "block");

  // The readers above have moved through the file, so the unit is set back to the top before the
  // wavelength is looked for.
  ru::rewind(unit);
  float w = 0.0f;
  io::GET_WAVELENGTH_FROM_CIF_FILE(unit, w);
  EXPECT_FLOAT_EQ(w, 0.71073f);
}

// The formula of the import file is read as the structure reader reads
// one: symbols run together (C12H8) are C12 H8, where C12H8 was one symbol
// that failed the run; one that names no element is said and passed over.
TEST_F(Cif_Items_Test, ImportFileFormulaOfSymbolsRunTogether) {
  open("import.cif", "data_import\n_chemical_formula_sum C12H8\n");
  // Zeroed here so that the check below counts only errors raised by this reader.
  cs::input_errors = 0;
  cs::current_z_unit = 4.0f;
  flag("ZUNIT") = true;
  io::GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
  EXPECT_EQ(io::chem_formula, "C12H8");
  ASSERT_EQ(cs::current_formula.formula_n_elements, 2);
  EXPECT_EQ(lsu::trim(cs::current_formula.formula_element(2)), "H");
  EXPECT_FLOAT_EQ(cs::current_formula.cell_content(1), 48.0f);
  EXPECT_FLOAT_EQ(cs::current_formula.cell_content(2), 32.0f);
  EXPECT_EQ(cs::input_errors, 0);

  ru::close(unit);
  // Nothing is cleared before this read, so the C12H8 still found afterwards shows that a formula
  // with an unknown symbol replaces neither the text nor the elements held.
  open("import2.cif", "data_import\n_chemical_formula_sum 'C12 Xq8'\n");
  io::GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
  EXPECT_EQ(io::chem_formula, "C12H8");
  EXPECT_EQ(cs::current_formula.formula_n_elements, 2);
  EXPECT_EQ(cs::input_errors, 0);
}

TEST_F(Cif_Items_Test, WavelengthLinesOfTheImportFile) {
  struct Case {
    const char* text;
    float expected;
  } cases[] = {{"_diffrn_radiation_wavelength_id 1\n_diffrn_radiation_wavelength 0.7\n", 1.0f},
               {"_diffrn_radiation_wavelength 0.0\n", 9.0f},  // none above 0.01: unchanged
               {"_cell_measurement_wavelength 1.54184\n", 1.54184f}};
  for (const Case& c : cases) {
    ru::close(unit);
    open("w.cif", c.text);
    // 9 is in none of the files, so finding it afterwards means that the reader left the argument
    // alone.
    float w = 9.0f;
    io::GET_WAVELENGTH_FROM_CIF_FILE(unit, w);
    EXPECT_FLOAT_EQ(w, c.expected) << c.text;
  }
  ru::close(unit);
  open("w.cif", "_symmetry_cell_setting rhombohedral\n");
  // A setting the reader does not take leaves the caller's string exactly as it was, hence the
  // comparison without trim.
  std::string system = "ORTHO";
  io::GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(unit, system);
  EXPECT_EQ(system, "ORTHO");
}

}  // namespace
