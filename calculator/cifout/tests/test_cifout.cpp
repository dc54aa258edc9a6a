// CIF output: the cell items with their esds, the block codes, the results
// file and the archive CIF read back by an independent CIF reader (gemmi),
// the SHELXL files embedded byte for byte, and the report files well formed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "calc_cifout.h"
#include "calc_io.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "html_reader_check.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using suite_testing::read_file;
using suite_testing::python_check;

namespace cs = calc_state;
namespace co = calc_cifout;
namespace sh = calc_shell;
namespace ru = runtime_units;

// Tests in this binary share the global state of the calculator modules, so each test that works
// on that state in this process calls this first. It does not touch the current folder, and the
// switches a test flips in the CIF module for one call are put back by that test itself.
void fresh() {
  // A function-local static is initialised on the first call only, so the settings and CIF
  // handlers are registered once per process, however many tests call fresh(). The cast to void
  // below keeps the otherwise unread variable from raising a warning.
  static const bool registered = [] {
    calc_settings::register_settings_handlers();
    co::register_cifout_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  ::unsetenv("LUMEO");
  // The two environment variables are removed before this call, so values set in the shell that
  // starts the tests cannot reach the defaults or a program started later with std::system, which
  // inherits this environment.
  sh::init_global_defaults();
  // A command-line job starts with no CIF item texts; a CIF read by an
  // earlier test leaves its texts in the import module's record as well as
  // in the writer's map.
  co::CIF_item_texts.clear();
  // Assigning an empty brace list puts every field of the import record back to its initial value,
  // so a field added to the record later is cleared here as well.
  calc_io::CIF_parameter = {};
}

// The lines that the block codes write, through the CIF unit.
std::vector<std::string> block_lines(std::initializer_list<const char*> codes) {
  // The "replace" status drops the content left by an earlier call, and the unit has to be closed
  // before the file is read back, or text still buffered would be missing. The file goes to the
  // current folder, so callers first enter a scratch folder.
  ru::open(co::CIF_unit, "blocks.cif", {.status = "replace"});
  for (const char* c : codes) co::write_CIF_file(c);
  ru::close(co::CIF_unit);
  std::istringstream in(read_file("blocks.cif"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Each row of the table sets one cell parameter with its deviation, asks for its CIF line and
// compares the text to the last blank. The volume, which has no stored deviation but gets one from
// those of the cell, is checked after the table.
TEST(CifText, CellParametersWithTheirEsds) {
  fresh();
  struct Case {
    // Counted from 1: 1 to 3 are the lengths and 4 to 6 the angles, stored at index - 1 in the
    // cell arrays. The number 7, used below the loop, asks for the volume and has no place in
    // those arrays.
    int index;
    float value, esd;
    const char* expected;
    // With 0 the writer has only the size of the deviation to go by. The same 3.0 with 0.00025
    // gives 3.0000(3) when this is 0, but 3.00000(25) when it is 5, since the two typed digits
    // then call for a fifth decimal.
    int typed_places = 0;  // the decimals the deviation was typed at
  };
  // The esd in units of the value's last digit, to one or two significant
  // digits, the value rounded to its place, as CIF writes them; an esd below
  // the parameter's four decimals takes the decimals it needs, up to six, and
  // one of two digits that one digit would round, up or down, keeps both
  // within the parameter's decimals (0.025, held a little above 2.5 units,
  // was written as 3), one of more digits does not; an esd of 0 is not written.
  const Case cases[] = {
      {1, 12.34567f, 0.00071f, "   12.3457(7)"}, {1, 12.34567f, 0.0007f, "   12.3457(7)"},
      {4, 90.0f, 0.15f, "     90.00(15)"},
      {1, 10.0f, 0.0025f, "   10.0000(25)"},   {1, 10.0f, 0.0045f, "   10.0000(45)"},
      {1, 3.0f, 0.025f, "     3.000(25)"},    {3, 10.0f, 0.025f, "    10.000(25)"},  {2, 3.0f, 0.024f, "     3.000(24)"},
      {1, 0.3f, 0.25f, "      0.30(25)"},     {1, 5.0f, 0.35f, "      5.00(35)"},   {1, 5.0f, 0.0253f, "      5.00(3)"}, {4, 90.0f, 0.0f, "   90.0000"},    {4, 90.0f, 0.02f, "     90.00(2)"},
      {2, 7.0f, 1.5f, "       7.0(15)"},      {3, 9.0f, 150.0f, "         9(150)"}, {1, 5.0f, 1.0f, "       5.0(10)"},
      {5, 101.234f, 0.003f, "   101.234(3)"},   {2, 30.456f, 0.0012f, "   30.4560(12)"}, {3, 7.0f, 0.00004f, "   7.00000(4)"},
      {1, 5.0f, 0.00005f, "   5.00000(5)"},   {1, 5.0f, 0.000003f, "  5.000000(3)"}, {1, 8.123456f, 0.000012f, "  8.123456(12)"},
      {1, 5.0f, 0.0000003f, "  5.000000(1)"},   {5, 101.234f, 0.0004f, "  101.2340(4)"},
      // two digits typed below the parameter's decimals keep them, up to the sixth
      {1, 3.0f, 0.00025f, "   3.00000(25)", 5}, {2, 3.0f, 0.000025f, "  3.000000(25)", 6},
      {3, 10.0f, 0.00012f, "  10.00000(12)", 5}, {4, 90.0f, 0.12f, "     90.00(12)", 2},
      {1, 3.0f, 0.00025f, "    3.0000(3)"},   {1, 12.34567f, 0.00071f, "  12.34567(71)", 5},
      // one that rounds to 20 units is 2 of the decimal before
      {1, 5.0f, 0.001995f, "     5.000(2)"}, {1, 5.0f, 0.00184f, "    5.0000(18)"},
  };
  // Only the entry of the row's own parameter is overwritten, so the other five keep what earlier
  // rows left there. That does not matter for a length or an angle, whose line depends on its own
  // value, deviation and typed decimals.
  for (const Case& c : cases) {
    cs::current_cell.par[std::size_t(c.index - 1)] = c.value;
    cs::current_cell.esd[std::size_t(c.index - 1)] = c.esd;
    cs::current_cell.esd_places[std::size_t(c.index - 1)] = c.typed_places;
    std::string esd, with, without;
    co::write_cell_parameter_esd(c.index, esd, with, without);
    // The item name fills the first 36 columns and the value follows. The digits before the
    // bracket are right-aligned in ten columns, whatever the decimals: "   12.3457(7)" and "
    // 9(150)" both open their bracket at the eleventh.
    EXPECT_EQ(with.substr(36), c.expected) << c.index << " " << c.value;
    // A loose check of the name part: its characters must all come from the letters of the six
    // length and angle names, the underscore and the blank. A digit of the value that slipped into
    // the name columns would fail here.
    EXPECT_EQ(with.substr(0, 36).find_first_not_of("_cell_lengthanglebcalphgm "), std::string::npos);
  }
  // The volume takes three decimals: a cube of 10 with sigma(a) = 0.05 has V = 1000(5).
  cs::current_cell.par = {10, 10, 10, 90, 90, 90};
  // Only a has a deviation, so sigma(V) = b x c x sigma(a) = 10 x 10 x 0.05 = 5. The typed
  // decimals of b, c and alpha are still those of the table's last rows, but their deviations are
  // 0 here.
  cs::current_cell.esd = {0.05f, 0, 0, 0, 0, 0};
  std::string esd, with, without;
  co::write_cell_parameter_esd(7, esd, with, without);
  EXPECT_EQ(with, "_cell_volume" + std::string(24, ' ') + "      1000(5)");
  // The bare deviation comes back in units of the last digit written, without its brackets.
  EXPECT_EQ(esd, "5");
  // The form without a deviation keeps the decimals that the deviation allowed, here none, so the
  // two forms show the same digits.
  EXPECT_EQ(without, "_cell_volume" + std::string(24, ' ') + "      1000");
  // The volume of a 3 x 3 x 10 cell of small deviations, computed as
  // 0.001995: 2 units of the third decimal, not 20 of the fourth.
  cs::current_cell.par = {3, 3, 10, 90, 90, 90};
  // The three contributions are 30 x 0.00005 = 0.0015, 30 x 0.000025 = 0.00075 and 9 x 0.00012 =
  // 0.00108. The root of the sum of their squares is 0.001995, which is 19.95 units of the fourth
  // decimal; that rounds to 20, so it is written as 2 of the third.
  cs::current_cell.esd = {0.00005f, 0.000025f, 0.00012f, 0, 0, 0};
  cs::current_cell.esd_places = {5, 6, 5, 0, 0, 0};
  co::write_cell_parameter_esd(7, esd, with, without);
  EXPECT_EQ(with, "_cell_volume" + std::string(24, ' ') + "    90.000(2)");
  // The CIF convention of the listings.
  EXPECT_EQ(co::CIF_value_esd(0.1234, 0.0005), "0.1234(5)");
  // The decimals follow the deviation and not the value: 0.003 is one digit at the third decimal,
  // 0.0012 keeps both digits and so needs four decimals, and 12 needs none. A deviation of 0 drops
  // the brackets and gives five decimals.
  EXPECT_EQ(co::CIF_value_esd(101.234, 0.003), "101.234(3)");
  EXPECT_EQ(co::CIF_value_esd(-0.0123, 0.0012), "-0.0123(12)");
  EXPECT_EQ(co::CIF_value_esd(1234.0, 12.0), "1234(12)");
  EXPECT_EQ(co::CIF_value_esd(2.5, 0.0), "2.50000");
}

// Runs several block codes through one file and checks the lines they leave, then the separate
// routine that turns accented letters into CIF codes.
TEST(CifText, BlockCodesAndBanners) {
  fresh();
  suite_testing::in_scratch_dir here;
  cs::current_z_unit = 4.0f;
  // Blanks after a code are ignored, as the padded ZUNIT shows. The two codes after it must not
  // add an item: the lines checked behind the Z item are empty, so a lower-case code is not taken
  // for the upper-case one.
  const std::vector<std::string> lines = block_lines({"ZUNIT   ", "zunit", "CELL_PARAM_ESDX", "DATACOL"});
  // The checks below index up to lines[7]. An ASSERT ends the test when there are fewer lines,
  // where an EXPECT would go on and read past the end of the vector.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "_cell_formula_units_Z" + std::string(20, ' ') + " 4.0");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  // The rule is 78 characters wide, 76 dashes between two number signs, and the title line that
  // follows must have the same width for the box to close.
  EXPECT_EQ(lines[4], "#" + std::string(76, '-') + "#");
  EXPECT_EQ(lines[5].size(), 78u);
  EXPECT_EQ(lines[5].find("DATA COLLECTION"), 33u);
  EXPECT_EQ(lines[7], " ");
  // Accented letters become CIF codes wherever they stand.
  std::string name = "Universit\xC3\xA9 de Bret\xC3\xA9 \xC3\xA8";
  // The string is changed in place. The input is written as UTF-8 byte escapes, so the test does
  // not depend on the encoding of this source; it has an accent at the end of a word, one at the
  // end of a later word, and one standing alone.
  co::verif_CIF_character(name);
  EXPECT_EQ(name, "Universit\\'e de Bret\\'e \\`e");
}

// Fills the calculator's state by hand, writes tabulon.cif and lets gemmi read it. Values are
// compared as numbers or symmetry where the layout does not matter, and as text where the digits
// and the deviation do.
TEST(ResultsCif, HoldsTheCalculatorsValues) {
  fresh();
  // All checks of the file's content are made by gemmi, so the test is skipped before anything is
  // written when the module is absent.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  cs::current_cell.par = {5.4321f, 7.6543f, 10.9876f, 90.0f, 101.234f, 90.0f};
  cs::current_cell.esd = {0.0005f, 0.0007f, 0.0009f, 0.0f, 0.003f, 0.0f};
  cs::cell_esd_known = true;
  // No keyword has been typed here, so the flags that normally go with the cell, space group,
  // wavelength and Z are set by hand. sh::flag gives a reference, which lets one chained
  // assignment set all four.
  sh::flag("CELL") = sh::flag("SPGR") = sh::flag("WAVE") = sh::flag("ZUNIT") = true;
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  cs::current_wavelength = 0.71073f;
  cs::current_z_unit = 4.0f;
  cs::nb_atoms = 2;
  // Atoms are counted from 1 through the call operator. The 1.5 is an isotropic B, and the file
  // must hold U = B / (8 pi^2) = 1.5 / 78.957 = 0.0190, which the script recomputes.
  cs::current_atoms(1) = {"O1", "O", {0.1235f, 0.2346f, 0.3457f}, 1.5f, 1.0f, 1.0f};
  // A label of five characters, a negative coordinate and a half occupancy, to show that each
  // comes through the file unchanged.
  cs::current_atoms(2) = {"C101B", "C", {-0.25f, 0.5f, 0.75f}, 2.0f, 0.5f, 0.5f};
  // The script opens tabulon.cif, so there is no point in going on when the writer reports
  // failure.
  ASSERT_TRUE(co::write_results_CIF());
  // python_check hands back an empty string when the script ends well and the failure text
  // otherwise, so the comparison with "" below prints the Python message. The symmetry operators
  // are not compared as text: gemmi has to recognise them as group 14, so their order and spelling
  // may change.
  const std::string failure = python_check(
      "import gemmi, sys, math\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "assert b.find_value('_cell_length_a') == '5.4321(5)', b.find_value('_cell_length_a')\n"
      "assert b.find_value('_cell_angle_beta') == '101.234(3)', b.find_value('_cell_angle_beta')\n"
      "assert b.find_value('_cell_angle_alpha') == '90.0000'\n"
      "assert gemmi.cif.as_string(b.find_value('_space_group_name_H-M_alt')) == 'P 21/c'\n"
      "assert b.find_value('_space_group_IT_number') == '14'\n"
      "ops = list(b.find_loop('_space_group_symop_operation_xyz'))\n"
      "assert len(ops) == 4, ops\n"
      "g = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(o)) for o in ops]))\n"
      "assert g.number == 14, g\n"
      "assert abs(float(b.find_value('_diffrn_radiation_wavelength')) - 0.71073) < 1e-5\n"
      "assert float(b.find_value('_cell_formula_units_Z')) == 4\n"
      "s = gemmi.make_small_structure_from_block(b)\n"
      "assert [x.label for x in s.sites] == ['O1', 'C101B'], [x.label for x in s.sites]\n"
      "assert abs(s.sites[0].fract.x - 0.1235) < 1e-5 and abs(s.sites[1].fract.x + 0.25) < 1e-5\n"
      "assert abs(s.sites[0].u_iso - 1.5 / (8 * math.pi ** 2)) < 1e-5\n"
      "assert abs(s.sites[1].occ - 0.5) < 1e-6\n"
      "assert abs(s.cell.b - 7.6543) < 1e-4 and abs(s.cell.beta - 101.234) < 1e-4\n",
      "tabulon.cif");
  EXPECT_EQ(failure, "");
}

// Gives each test a folder of its own holding a small finished structure determination, and makes
// it the current folder, because the archive and report routines look for their inputs and write
// their results there.
class Archive : public ::testing::Test {
 protected:
  // The state is reset first, then the inputs are copied, and the folder is entered last, once it
  // is complete.
  void SetUp() override {
    fresh();
    // A folder named as the laboratory names its determinations: <job>_<date>.
    folder = suite_testing::scratch_path() / "tr123_0312";
    std::filesystem::create_directories(folder);
    // std::filesystem::copy_file throws when the target exists, so the scratch path must not
    // already hold this folder with its files. Working on copies also lets a test remove or add
    // inputs without touching the shared test data.
    for (const char* f : {"job.cif", "job.res", "job.hkl", "job.fcf", "import.cif"})
      std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/" + f, folder / f);
    // Has to be read before the change of folder below, since TearDown goes back to it.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  // GoogleTest calls this also after a failed ASSERT or a skip, so a test that leaves early does
  // not leave its folder as the current one for the next test.
  void TearDown() override { std::filesystem::current_path(previous); }
  std::filesystem::path folder, previous;
};

// The full archive with both SHELXL files embedded: first the fixed layout is checked as plain
// text, then the content through gemmi, and last the embedded files byte for byte.
TEST_F(Archive, CarriesCellGroupAtomsAndTheEmbeddedFiles) {
  // Both switches are set here since the result depends on them: the reflection file decides the
  // archive's name as well as its content.
  calc_settings::options.include_res_file = calc_settings::options.include_hkl_file = true;
  testing::internal::CaptureStdout();
  // The job is named without an extension; the routine finds job.cif and the files beside it, and
  // returns the name of the archive it wrote.
  const std::string name = co::create_archive_CIF({"job"});
  // The capture is ended before the first ASSERT, so the screen text can be shown with a failure
  // and no capture stays open when the test returns early.
  const std::string screen = testing::internal::GetCapturedStdout();
  ASSERT_EQ(name, "tabulon_archive_hkl.cif") << screen;
  EXPECT_NE(screen.find("TABULON_ARCHIVE_hkl.cif file has been created."), std::string::npos);
  // Making the archive also sets the calculator's current space group from the input CIF; it was
  // not set in this test.
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  const std::string archive = read_file(name);
  // The data block takes its name from the folder, not from the job: tr123_0312 is split at the
  // underscore, tr123 becomes TR123 in capitals, and 0312 becomes the date checked next.
  EXPECT_NE(archive.find("\ndata_TR123\n"), std::string::npos);
  EXPECT_NE(archive.find("# Date of diffraction experiment : 0312"), std::string::npos);
  // The closing line is padded to the same 78 columns as the banners: 29 characters of text, 48
  // blanks and the final number sign.
  EXPECT_NE(archive.find("#===END OF CIF FILE FOR TR123" + std::string(48, ' ') + "#\n"), std::string::npos);
  // The atom rows in fixed columns: the partial atom gets the wide occupancy column.
  EXPECT_NE(archive.find("O1   O   0.12346(12)  0.23457(9)   0.34568(6)   0.0246(3)   Uani 1  1 d    .  . .\n"),
            std::string::npos);
  // A full occupancy is written in 3 columns, a partial one in 11, so 0.5 is followed by 8 blanks.
  // Whatever follows shifts with it, and the P flag of the partial atom stands where the full atom
  // has its dot.
  EXPECT_NE(archive.find("C1   C   0.23457(15)  0.34568(11)  0.45679(8)   0.0210(3)   Uiso 0.5        1 d    P  . .\n"),
            std::string::npos);
  // GTEST_SKIP returns from the test, so everything below runs only with gemmi, the byte
  // comparisons at the end included. A failure recorded above still counts.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The text fields are compared without their outer line ends, because the delimiters of a CIF
  // text field bring line breaks of their own. The exact bytes are checked after the script.
  const std::string failure = python_check(
      "import gemmi, sys\n"
      "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
      "assert b.name == 'TR123', b.name\n"
      "assert b.find_value('_cell_length_a') == '5.4321(5)'\n"
      "assert b.find_value('_cell_angle_beta') == '101.234(3)'\n"
      "assert b.find_value('_cell_volume') == '448.12(7)'\n"
      "assert gemmi.cif.as_string(b.find_value('_space_group_name_H-M_alt')) == 'P 21/c'\n"
      "assert len(list(b.find_loop('_space_group_symop_operation_xyz'))) == 4\n"
      "t = b.find('_atom_site_', ['label', 'fract_x', 'fract_y', 'fract_z', 'U_iso_or_equiv', 'occupancy'])\n"
      "rows = [list(r) for r in t]\n"
      "assert rows[0] == ['O1', '0.12346(12)', '0.23457(9)', '0.34568(6)', '0.0246(3)', '1'], rows\n"
      "assert rows[1][0] == 'C1' and rows[1][5] == '0.5', rows\n"
      "assert list(b.find_loop('_atom_site_aniso_U_23')) == ['0.0035(3)']\n"
      "assert list(b.find_loop('_geom_bond_distance')) == ['1.2345(17)']\n"
      // The expected transmissions come from the atomic-data module, not linked here.
      "assert b.find_value('_exptl_absorpt_correction_T_min') == '?'\n"
      "assert b.find_value('_shelx_res_checksum') == '12345'\n"
      "res = gemmi.cif.as_string(b.find_value('_shelx_res_file'))\n"
      "hkl = gemmi.cif.as_string(b.find_value('_shelx_hkl_file'))\n"
      "assert res.strip('\\n') == open('job.res').read().strip('\\n')\n"
      "assert hkl.strip('\\n') == open('job.hkl').read().strip('\\n')\n"
      "s = gemmi.make_small_structure_from_block(b)\n"
      "assert abs(s.cell.a - 5.4321) < 1e-4 and len(s.sites) == 2\n"
      "assert s.find_spacegroup().number == 14\n",
      name);
  EXPECT_EQ(failure, "");
  // Byte for byte: the reflection file stands whole between the field's delimiters.
  EXPECT_NE(archive.find("_shelx_hkl_file\n;\n" + read_file("job.hkl") + ";\n"), std::string::npos);
  // The closing semicolon is expected straight after the file's last byte, and CIF only takes it
  // as a delimiter at the start of a line. So the comparison relies on job.res and job.hkl ending
  // with a line break.
  EXPECT_NE(archive.find("_shelx_res_file\n;\n" + read_file("job.res") + ";\n"), std::string::npos);
}

// Covers the archive that only names the reflection file, and the call whose input files do not
// exist.
TEST_F(Archive, WithoutReflectionsAndWithMissingInputs) {
  calc_settings::options.include_res_file = true;
  calc_settings::options.include_hkl_file = false;
  testing::internal::CaptureStdout();
  // An empty list is not an error: the routine then picks the inputs from the current folder, and
  // the names job.res and job.hkl in the checks below show which job it found.
  EXPECT_EQ(co::create_archive_CIF({}), "tabulon_archive.cif");
  // With no readable input the routine returns an empty name. Its message speaks of stopping the
  // program, but the call comes back, and the archive of the line before must still be there to be
  // read below.
  EXPECT_EQ(co::create_archive_CIF({"nothing.cif", "neither.cif"}), "");
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("CIF files does not exist. Program will be stopped !"), std::string::npos);
  const std::string archive = read_file("tabulon_archive.cif");
  // Without reflections the field opens with a title line and a rule of 69 characters before the
  // text of job.res. With reflections, as in the test before, the file's bytes stand there alone.
  EXPECT_NE(archive.find("_shelx_res_file\n;\n .res SHELXL file: job.res\n#" + std::string(68, '-') + "\n"), std::string::npos);
  EXPECT_EQ(archive.find("_shelx_hkl_file"), std::string::npos);
  // The reflection file is not embedded, but a comment line still names it, as job.hkl is in the
  // folder.
  EXPECT_NE(archive.find("# .HKL SHELXL file: job.hkl"), std::string::npos);
}

// A SQUEEZE result file of the folder goes into the archive after the
// absorption items, its title line left out; NO_SQUEEZE keeps it out.
TEST_F(Archive, SqueezeResultsAreEmbedded) {
  // The stream is a temporary that is destroyed at the end of the statement, which closes the
  // file, so the text is on disk before the archive is made.
  std::ofstream("platon.sqf") << "# SQUEEZE RESULTS (APPEND TO CIF)\n"
                                 "_platon_squeeze_void_probe_radius 1.20\n"
                                 "_platon_squeeze_details\n;\n 2 DMF removed\n;\n";
  // The CIF module reaches the reader through this function pointer; the test sets it because it
  // does not go through the start of the program.
  co::Squeeze_File_Reader = calc_io::READ_SQUEEZE_FILE;  // as the import module installs it
  // The archive is made twice from the same inputs, with the option on and then off, so any
  // difference in the SQUEEZE text comes from the option.
  for (const bool include : {true, false}) {
    co::include_squeeze = include;
    testing::internal::CaptureStdout();
    const std::string name = co::create_archive_CIF({"job"});
    testing::internal::GetCapturedStdout();
    const std::string archive = read_file(name);
    // The words of the title line are checked in two parts. "SQUEEZE RESULTS" must come from the
    // archive's own heading when the option is on, while "APPEND TO CIF" stands only in the title
    // line of the input and must be gone in both passes.
    EXPECT_EQ(archive.find("SQUEEZE RESULTS") != std::string::npos, include);
    EXPECT_EQ(archive.find("APPEND TO CIF"), std::string::npos);
    // A continue and not a GTEST_SKIP: a skip would return at once, so the second pass would not
    // run and the option would not be put back.
    if (!include || !suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                           "assert b.find_value('_platon_squeeze_void_probe_radius') == '1.20'\n"
                           "assert 'DMF' in b.find_value('_platon_squeeze_details')\n",
                           name),
              "");
  }
  // The option is global, and the last pass left it off, so it is switched on again for the tests
  // that follow in this process.
  co::include_squeeze = true;
}

// The report files read back: the HTML page through Python's HTML parser (a
// reader that takes the page as a browser does), the LaTeX file with its
// braces and environments balanced and, when a LaTeX processor is there,
// made into a PDF.
TEST_F(Archive, ReportFilesReadBackInTheirFormats) {
  // The listing of the report routine is captured only to keep it out of the test output; the
  // checks work on the files.
  testing::internal::CaptureStdout();
  // The three switches ask for the HTML, text and LaTeX forms, and the names come back in that
  // order. With only the first one set, as further down, the HTML file alone is rewritten.
  const std::vector<std::string> files = co::create_report("job.cif", true, true, true);
  testing::internal::GetCapturedStdout();
  // The names are indexed below, so the test must stop here when one of the three is absent.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], "job_structural_report.html");
  const std::string text = read_file("job_structural_report.txt");
  EXPECT_NE(text.find("5.4321(5) \xC5"), std::string::npos);  // Latin-1 angstrom
  // Rows have their label at column 10 and their value at column 49, counted from 0, with an empty
  // line between rows. The title takes the job name from the data of the CIF.
  EXPECT_NE(text.find("\n  Table 1. Crystal data and structure refinement for job.\n\n\n"
                      "          Empirical formula                      C2 H4 O2\n\n"
                      "          Formula weight                         60.05\n\n"), std::string::npos) << text;
  // The three lines make one row: the second and third carry 49 blanks in place of the label, so
  // the parameters stand under each other. An angle without a deviation is written as a plain 90.
  EXPECT_NE(text.find("          Unit cell dimensions                   a = 5.4321(5) \xC5, alpha = 90 \xB0\n"
                      "                                                 b = 7.6543(7) \xC5, beta = 101.234(3) \xB0\n"
                      "                                                 c = 10.9876(9) \xC5, gamma = 90 \xB0\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("          Wavelength                             0.71073 \xC5 \n"), std::string::npos);
  EXPECT_NE(text.find("          O1             0.12346(12)    0.23457(9)"), std::string::npos) << text;
  {
    // The returned text is only the start of a script, the imports and the search path; each use
    // appends its own checks to it.
    const std::string reader = html_reader_check();
    // The last argument holds two words, the file name and the form, which the script sees as
    // argv[1] and argv[2]. The first four subscripts of the table are 2, 4, 2 from C2 H4 O2 and
    // then the 1 of the screw axis in P 21/c. The blanks of the page come back as U+00A0, hence
    // the escapes.
    const std::string failure = python_check(
        reader +
            "page = html_reader.Page(sys.argv[1])\n"
            "assert page.all('title')[0].text.startswith('Structural report [')\n"
            "header = page.all('p', 'header')[0].text\n"
            "assert 'Input CIF file : job.cif' in header and 'TABULON version : ' in header, header\n"
            "pre = ''.join(p.text for p in page.all('pre'))\n"
            "assert 'P\u00a0\u00a021/c' in pre and 'C2\u00a0H4\u00a0O2' in pre, pre\n"
            "table = page.all('pre')[0]\n"
            "assert [e.text for e in page.inside('sub', table)][:4] == ['2', '4', '2', '1']\n"
            "assert {'P', 'c'} <= {e.text for e in page.inside('i', table)}\n"
            "assert '0.12346(12)' in pre and '1.2345(17)' in pre, pre\n"
            "assert ('Crystal color' in pre) == (sys.argv[2] == 'long'), pre\n"
            "assert ('Unique reflections' in pre) == (sys.argv[2] == 'short'), pre\n",
        files[0] + " short");
    EXPECT_EQ(failure, "");
    // The long form, as REPORT_LONG asks for it, adds the rows of the data collection.
    co::long_report = true;
    // The long form is a global switch, so it is on just for this one call and put back before the
    // checks. The page takes the place of the short one under the same name; the LaTeX file read
    // below is still that of the first call.
    testing::internal::CaptureStdout();
    co::create_report("job.cif", true, false, false);
    testing::internal::GetCapturedStdout();
    co::long_report = false;
    EXPECT_EQ(python_check(reader + "pre = ''.join(p.text for p in html_reader.Page(sys.argv[1]).all('pre'))\n"
                                    "assert 'Crystal color' in pre and 'h_min, h_max' in pre, pre\n"
                                    "assert 'Unique reflections' not in pre\n",
                           files[0]),
              "");
  }
  const std::string ltx = read_file("job_structural_report.ltx");
  EXPECT_NE(ltx.find("5.4321(5) \\AA"), std::string::npos);
  // In LaTeX a formula is set in math mode with \sb for each count, and the blanks between the
  // elements are left out.
  EXPECT_NE(ltx.find("          Empirical formula                      \\(C\\sb{2}H\\sb{4}O\\sb{2}\\)\n"), std::string::npos);
  EXPECT_NE(ltx.find("Crystal system, space group            monoclinic, \\(P 2\\sb{1}/c\\)\n"), std::string::npos);
  // Braces balance, and every environment that opens is closed in order.
  EXPECT_EQ(python_check("import re, sys\n"
                         "t = open(sys.argv[1], encoding='latin-1').read()\n"
                         "t = re.sub(r'(?<!\\\\)%.*', '', re.sub(r'\\\\[{}%]', '', t))\n"
                         "depth = 0\n"
                         "for c in t:\n"
                         "    depth += {'{': 1, '}': -1}.get(c, 0)\n"
                         "    assert depth >= 0\n"
                         "assert depth == 0, depth\n"
                         "stack = []\n"
                         "for kind, name in re.findall(r'\\\\(begin|end)\\{(\\w+)\\}', t):\n"
                         "    if kind == 'begin': stack.append(name)\n"
                         "    else: assert stack.pop() == name, name\n"
                         "assert stack == [], stack\n",
                         "job_structural_report.ltx"),
            "");
  EXPECT_NE(ltx.find("\\header{Input CIF file : job.cif} \\\\\n"), std::string::npos) << ltx.substr(0, 4000);
  // A missing header would give npos, the largest value, and satisfy this comparison; the check
  // before it rules that out. A missing \begin{document} fails here.
  EXPECT_LT(ltx.find("\\begin{document}"), ltx.find("\\header{Input CIF file"));
  // The LaTeX processor checks the report where it is installed with every package that the
  // report's preamble loads (a TeX installation of the machine may have only some of them).
  if (std::system("pdflatex --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no LaTeX processor";
  // kpsewhich returns a non-zero status for a file it does not find. A package loaded by the
  // report's preamble in future needs its file in this list, or the run below fails on machines
  // without it.
  for (const char* file : {"article.cls", "babel.sty", "francais.ldf", "geometry.sty", "color.sty", "graphicx.sty",
                           "fancybox.sty", "footmisc.sty", "hyperref.sty", "alltt.sty", "inputenc.sty"})
    if (std::system(("kpsewhich " + std::string(file) + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "the LaTeX installation has no " << file;
  // In nonstopmode pdflatex does not wait for an answer at an error, which would hang the test;
  // errors still show in its exit status.
  EXPECT_EQ(std::system("pdflatex -interaction=nonstopmode job_structural_report.ltx >/dev/null 2>&1"), 0);
  EXPECT_TRUE(std::filesystem::exists("job_structural_report.pdf"));
}

// Counts and charges become subscripts, a leading count and the word
// breaks stay on the line, in each form of the report.
TEST_F(Archive, ReportFormulasCarrySubscripts) {
  // A CIF with a formula, a moiety and a group but no cell or atoms: the reports must be made all
  // the same, and the data block name serves as the title of the text form.
  std::ofstream("formula.cif") << "data_glucose\n_chemical_formula_sum 'C6 H12 O6'\n"
                                  "_chemical_formula_moiety '2(C2 H6 O) Cl-'\n_space_group_name_H-M_alt 'P 21/c'\n";
  testing::internal::CaptureStdout();
  const std::vector<std::string> files = co::create_report("formula.cif", true, true, true);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(files.size(), 3u);
  // The order is that of the three switches: HTML, text, LaTeX.
  const std::string html = read_file(files[0]), txt = read_file(files[1]), ltx = read_file(files[2]);
  EXPECT_NE(html.find("Empirical formula                      C<sub>6</sub>&nbsp;H<sub>12</sub>&nbsp;O<sub>6</sub>\n"),
            std::string::npos);
  // The 2 before the bracket stays on the line because it counts the whole group, while the 2 and
  // 6 behind element symbols and the charge sign go into subscripts. Blanks become non-breaking
  // ones, so the formula is not split over two lines.
  EXPECT_NE(html.find("Extended  formula                      2(C<sub>2</sub>&nbsp;H<sub>6</sub>&nbsp;O)&nbsp;Cl<sub>-</sub>\n"),
            std::string::npos);
  EXPECT_NE(html.find("<i>P</i>&nbsp;&nbsp;2<sub>1</sub>/<i>c</i>"), std::string::npos);
  EXPECT_NE(ltx.find("Empirical formula                      \\(C\\sb{6}H\\sb{12}O\\sb{6}\\)\n"), std::string::npos);
  EXPECT_NE(ltx.find("Extended  formula                      \\(2(C\\sb{2}H\\sb{6}O)Cl\\sb{-}\\)\n"), std::string::npos);
  EXPECT_NE(txt.find("Table 1. Crystal data and structure refinement for glucose.\n"), std::string::npos);
  EXPECT_NE(txt.find("Empirical formula                      C6 H12 O6\n"), std::string::npos);
  // The row of the moiety formula is expected in the HTML and LaTeX forms only; the text form
  // leaves it out even though the CIF gives one.
  EXPECT_EQ(txt.find("Extended  formula"), std::string::npos);
  EXPECT_EQ(txt.find("Flack parameter"), std::string::npos);  // "?" hides it
}

}  // namespace

namespace {

// Takes a plain function pointer, so it serves the listing routines without arguments; one that
// needs an argument is captured in its own lambda, as in the next test.
std::string captured(void (*run)()) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// The values derived from the wavelength for neutrons and for X-rays, the case without a
// wavelength, the choice of anodes, and which listings the output switch silences.
TEST(Listings, WavelengthQuantitiesAndAnodeTable) {
  fresh();
  cs::current_wavelength = 1.54056f;
  sh::flag("BEAM") = true;
  cs::current_beam.beam_neutrons = true;
  cs::current_beam.beam_type = "neutrons";
  const std::string neutrons = captured(co::write_beam_features);
  EXPECT_NE(neutrons.find(" > Incident radiation beam : neutrons"), std::string::npos);
  // All four follow from 1.54056 A: the wave vector is 2 pi / 1.54056 = 4.07851, and the velocity
  // also goes with 1/lambda, while energy and temperature go with its square. The X-ray energy in
  // KeV must not appear for this beam.
  for (const char* v : {"   2.56790 Km/s", "  34.47148 meV", " 399.96881 K", "   4.07851 A-1"})
    EXPECT_NE(neutrons.find(v), std::string::npos) << v;
  EXPECT_EQ(neutrons.find("KeV"), std::string::npos);
  cs::current_wavelength = 0.71073f;
  // Only the logical value is changed and beam_type still reads "neutrons". As that word must be
  // absent from the next listing, the routine has to choose by the logical value.
  cs::current_beam.beam_neutrons = false;
  const std::string xrays = captured(co::write_wave_features);
  // 12.398 / 0.71073 = 17.44404, and for the wave vector 2 pi / 0.71073 = 8.84047.
  EXPECT_NE(xrays.find(". X-rays energy      [12.398/lambda]      :   17.44404 KeV"), std::string::npos);
  EXPECT_NE(xrays.find(". X-rays wave vector [2pi/lambda]         :    8.84047 A-1"), std::string::npos);
  EXPECT_EQ(xrays.find("neutron"), std::string::npos);
  cs::current_wavelength = 0.0f;
  // Each quantity is a division by the wavelength, so at 0 an unguarded one would print "inf".
  EXPECT_EQ(captured(co::write_wave_features).find("inf"), std::string::npos);
  // The table prints the anodes marked as listed. Marking every entry, and not just setting
  // copper, also clears any mark left on the others.
  for (cs::Anode& a : cs::anode_table) a.listed = a.symbol == "Cu";
  const std::string table = captured(co::write_xrays_wavelength);
  // The third number equals the mean of the first two weighted 2 to 1: (2 x 1.54060 + 1.54440) / 3
  // = 1.54187.
  EXPECT_NE(table.find("    Cu     1.54060     1.54440     1.54187     1.39220\n"), std::string::npos);
  EXPECT_EQ(table.find("Mo "), std::string::npos);
  // The switch silences the quantities of the wavelength, but the anode table is still written.
  cs::results_output = false;
  EXPECT_EQ(captured(co::write_wave_features), "");
  EXPECT_NE(captured(co::write_xrays_wavelength), "");
}

// Each device code writes its block of CIF items to the screen. The test covers blocks with their
// own wavelength, one that borrows that of the run, and codes that are not recognised.
TEST(Listings, DeviceReferences) {
  fresh();
  // write_ref needs an argument, so the helper above does not fit and the capture is repeated
  // here.
  auto ref = [](const char* code) {
    testing::internal::CaptureStdout();
    co::write_ref(code);
    return testing::internal::GetCapturedStdout();
  };
  const std::string cu = ref("D8V_CU");
  EXPECT_NE(cu.find("_diffrn_radiation_wavelength      1.54178"), std::string::npos);
  EXPECT_NE(cu.find("_diffrn_radiation_type            CuK\\a"), std::string::npos);
  EXPECT_NE(cu.find("'D8 VENTURE Bruker AXS'"), std::string::npos);
  // The SuperNova gives no wavelength: the run's own when it has one, else "?"; its texts of several words quoted.
  cs::current_wavelength = 0.0f;
  const std::string supernova = ref("SUPERNOVA");
  EXPECT_NE(supernova.find("  _diffrn_radiation_wavelength      ?\n"), std::string::npos) << supernova;
  EXPECT_NE(supernova.find("  _diffrn_radiation_source          'X-ray microsource'\n"), std::string::npos) << supernova;
  EXPECT_NE(supernova.find("  _diffrn_radiation_monochromator   'multiplayer optics'\n"), std::string::npos) << supernova;
  // The block itself is unchanged; only the run's wavelength is set, and it appears with five
  // decimals in place of the question mark.
  cs::current_wavelength = 1.5406f;
  EXPECT_NE(ref("SUPERNOVA").find("  _diffrn_radiation_wavelength      1.54060\n"), std::string::npos);
  cs::current_wavelength = 0.0f;
  // Blanks after the code are accepted. The two checks that follow show the limits: a lower-case
  // code and a code cut short, D8V without its anode, write nothing at all.
  const std::string kccd = ref("KCCD   ");
  EXPECT_NE(kccd.find("_diffrn_measurement_device              '95mm CCD camera on \\k-goniostat'"), std::string::npos);
  EXPECT_EQ(ref("kccd"), "");
  EXPECT_EQ(ref("D8V"), "");
  EXPECT_NE(ref("SADABS").find("multi-scan"), std::string::npos);
}

}  // namespace

namespace {

// Writes the author block and the text block of a deposition one after the other through the CIF
// unit, then reads the whole file back.
TEST(Deposition, AuthorAddressAndTextBlocks) {
  fresh();
  suite_testing::in_scratch_dir here;
  calc_settings::experimenter.name = "Tabor";
  calc_settings::experimenter.first_name = "Zoe";
  calc_settings::experimenter.email = "zoe@zolta.example.org";
  // The address is split at its commas and each part is trimmed and indented by five blanks. The
  // double comma makes an empty part, which must stay as an empty line between the laboratory and
  // the street.
  calc_settings::experimenter.address = "ZOLTA laboratory,,  1 rue du Cristal , Rennes";
  // The two item texts stand in for a CIF read earlier. The text block uses them: the treatment of
  // the hydrogens selects the sentence with "Except XXX linked atoms", and the moiety goes into
  // the abstract.
  co::CIF_item_texts["_refine_ls_hydrogen_treatment"] = "mixed";
  co::CIF_item_texts["_chemical_formula_moiety"] = "C12 H10 N2 O, 2(H2 O)";
  // Both writers add to the unit opened here, in the order of the calls, and the file is read only
  // after the unit is closed.
  ru::open(co::CIF_unit, "deposit.cif", {.status = "replace"});
  co::write_CIF_author(co::CIF_unit);
  co::write_CIF_text(co::CIF_unit);
  ru::close(co::CIF_unit);
  const std::string text = read_file("deposit.cif");
  EXPECT_NE(text.find("_publ_contact_author_name          'Tabor, Zoe'\n"), std::string::npos);
  EXPECT_NE(text.find(";\n     ZOLTA laboratory\n\n     1 rue du Cristal\n     Rennes\n;\n"), std::string::npos);
  EXPECT_NE(text.find("#" + std::string(31, ' ') + " AUTHORS DETAILS"), std::string::npos);
  EXPECT_NE(text.find("Except XXX linked atoms"), std::string::npos);
  // The abstract carries the moiety formula with its counts as CIF subscripts.
  EXPECT_NE(text.find("The molecule of the title compound " +
                      co::transf_moiety_string("CIF", "C12 H10 N2 O, 2(H2 O)")),
            std::string::npos);
  // The check before builds its expected text with the module's own conversion, so it shows only
  // where the formula goes. This one fixes the result itself: CIF marks a subscript by a tilde on
  // each side.
  EXPECT_NE(text.find("C~12~H~10~N~2~O"), std::string::npos) << text;
  // A code matches in any case but only as a whole: "dar" and "tirke" are accepted, while a
  // leading blank or one letter more is not.
  for (const auto& [code, team] : {std::pair{"dar", true}, std::pair{" DAR", false}, std::pair{"ZOLTAX", false},
                                   std::pair{"YEBR", true}, std::pair{"tirke", true}})
    EXPECT_EQ(co::is_team_code(code), team) << code;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // find_loop gives the raw value, so its quotes belong to the expected text, while as_string
  // takes them off for the single item.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).find_block('global')\n"
                         "assert gemmi.cif.as_string(b.find_value('_publ_contact_author_name')) == 'Tabor, Zoe'\n"
                         "assert list(b.find_loop('_publ_author_name')) == [\"'Tabor, Zoe'\"]\n",
                         "deposit.cif"),
            "");
}

// Writes the structure in memory as a small CIF for PyMOL and reads it back with a trigonal group,
// where an angle of 120 degrees and six operators have to come through.
TEST(Deposition, PymolFileOfTheCurrentStructure) {
  fresh();
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  suite_testing::in_scratch_dir here;
  cs::current_cell.par = {4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f};
  latx_crystallographic_symmetry::Set_SpaceGroup("P 32 2 1", cs::current_space_group);
  cs::nb_atoms = 1;
  cs::current_atoms(1) = {"Si1", "Si", {0.4697f, 0.0f, 0.0f}, 0.5f, 0.5f, 0.5f};
  // The sample name becomes the name of the data block, while the output name comes from the
  // input's: quartz.cif gives quartz_pml.cif.
  co::sample_ID = "quartz";
  testing::internal::CaptureStdout();
  EXPECT_EQ(co::write_CIF_PYMOL_file("quartz.cif", "cif"), "quartz_pml.cif");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.name == 'quartz'\n"
                         "s = gemmi.make_small_structure_from_block(b)\n"
                         "assert abs(s.cell.gamma - 120) < 1e-4 and abs(s.cell.c - 5.4052) < 1e-4\n"
                         "assert len(list(b.find_loop('_symmetry_equiv_pos_as_xyz'))) == 6\n"
                         "assert s.sites[0].label == 'Si1' and abs(s.sites[0].fract.x - 0.4697) < 1e-5\n"
                         "assert b.find_value('_symmetry_Int_Tables_number') == '154'\n",
                         "quartz_pml.cif"),
            "");
}

}  // namespace

namespace {

// The program itself: the settings file read at start, the keywords reaching
// the handlers, and the command-line archive job.
TEST_F(Archive, TheProgramRunsTheSettingsKeywordsAndTheArchiveJob) {
  // The program reads this file from the folder it is started in. It sets the radiation and the
  // embedding of the .res file, which the checks below find in the listing and in the archive.
  std::ofstream("tabulon.ini") << "[DEVICE]\nradiation = X_Cu\n[OPTIONS]\ninclude_res_file = 1\n";
  // One keyword per line, as typed at the keyboard. The last two lines end the session, so the
  // program finishes by itself with the status 0 that the next check asks for.
  std::ofstream("typed.txt") << "SETTING\nWRITE_WAVE\nVER\nREF_D8V_MO\nexit\n0\n";
  // The path of the built program comes from the build as a macro. It runs as a separate process,
  // so it shares no state with this test: only files, arguments, standard input and the
  // environment reach it.
  const std::string program = TABULON_PROGRAM;
  ASSERT_EQ(std::system((program + " < typed.txt > screen.txt 2>&1").c_str()), 0) << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find("   > radiation      = X_Cu"), std::string::npos);
  // The wavelength was not typed: it comes from the X_Cu of the settings file and is the first
  // copper line of the anode table.
  EXPECT_NE(screen.find("  > WAVELENGTH (A):   1.54060"), std::string::npos);
  EXPECT_NE(screen.find("   > TABULON version       : May 2016"), std::string::npos);
  EXPECT_NE(screen.find("'(CMOS) PHOTON 100'"), std::string::npos);
  // This message would show that a typed keyword reached no handler.
  EXPECT_EQ(screen.find("not available yet"), std::string::npos);
  // The .res file is asked for by the settings file and the .hkl file by the argument; both have
  // to act together for the archive to carry the _hkl name.
  ASSERT_EQ(std::system((program + " CREATE_ARCHIVE job INCLUDE_HKL > archive.txt 2>&1").c_str()), 0)
      << read_file("archive.txt");
  EXPECT_NE(read_file("archive.txt").find("        - include hkl file   : Y"), std::string::npos);
  // The import module's item reader runs on each input CIF and reports what it takes.
  const std::string extracted = "  > " + std::string("_cell_length_a") + std::string(34, ' ') + "extracted from job.cif [5.4321(5)]";
  // The item name is padded to 48 columns, 14 characters and 34 blanks, and the value stands in
  // brackets with its deviation.
  EXPECT_NE(read_file("archive.txt").find(extracted), std::string::npos) << read_file("archive.txt");
  if (suite_testing::have_python_module("gemmi")) {
    EXPECT_EQ(python_check("import gemmi, sys\n"
                           "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                           "assert b.find_value('_cell_length_a') == '5.4321(5)'\n"
                           "assert b.find_value('_shelx_res_checksum') == '12345'\n",
                           "tabulon_archive_hkl.cif"),
              "");
  }
  EXPECT_NE(read_file("tabulon_archive_hkl.cif").find("_shelx_hkl_file\n;\n" + read_file("job.hkl") + ";\n"),
            std::string::npos);
}

// A command-line archive of one named CIF: the job lists what it extracts,
// not the structure readers' listings; the data-collection CIF it adds and a
// reflection file it only names may be missing without failing the run. The
// main CIF has a Hall symbol only, a 15-item atom loop and torsion and
// hydrogen-bond loops.
TEST_F(Archive, CommandLineArchiveOfOneNamedCif) {
  // The data-collection CIF is taken away, and of the files beside run.cif only run.res is made,
  // not run.hkl. The run must report both missing files and still end with status 0.
  std::filesystem::remove("import.cif");
  std::filesystem::copy_file("job.res", "run.res");
  std::ofstream("tabulon.ini") << "[OPTIONS]\ninclude_res_file = 1\n";
  std::ofstream("run.cif")
      << "data_run\n_chemical_formula_sum 'C12 H10 CL2 O'\n_space_group_name_Hall '-P 2ybc'\n"
         "loop_\n _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
         " 'x, -y-1/2, z-1/2'\n\n"
         "_cell_length_a 5.4321(5)\n_cell_length_b 7.6543(7)\n_cell_length_c 10.9876(9)\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 101.234(3)\n_cell_angle_gamma 90\n_cell_formula_units_Z 2\n\n"
         "loop_\n _atom_site_label\n _atom_site_type_symbol\n _atom_site_fract_x\n _atom_site_fract_y\n"
         " _atom_site_fract_z\n _atom_site_U_iso_or_equiv\n _atom_site_adp_type\n _atom_site_occupancy\n"
         " _atom_site_site_symmetry_order\n _atom_site_calc_flag\n _atom_site_refinement_flags_posn\n"
         " _atom_site_refinement_flags_adp\n _atom_site_refinement_flags_occupancy\n _atom_site_disorder_assembly\n"
         " _atom_site_disorder_group\n"
         "CL1 Cl 0.12346(12) -0.23457(9) 0.34568(6) 0.0246(3) Uani 0.50 1 d . . P A 1\n"
         "O1 O 0.5 0.0 0.5 0.0210(3) Uiso 1 2 d S . . . .\n\n"
         "loop_\n _geom_torsion_atom_site_label_1\n _geom_torsion_atom_site_label_2\n"
         " _geom_torsion_atom_site_label_3\n _geom_torsion_atom_site_label_4\n _geom_torsion\n"
         " _geom_torsion_site_symmetry_1\n _geom_torsion_site_symmetry_2\n _geom_torsion_site_symmetry_3\n"
         " _geom_torsion_site_symmetry_4\n _geom_torsion_publ_flag\n"
         "C1 C2 C3 C4 5.2(3) . . . . ?\nC1 C2 C3 C4 -5.2(3) . . . . ?\nC1 C2 C3 C4 -175.2(3) . . . . ?\n\n"
         "loop_\n _geom_hbond_atom_site_label_D\n _geom_hbond_atom_site_label_H\n _geom_hbond_atom_site_label_A\n"
         " _geom_hbond_distance_DH\n _geom_hbond_distance_HA\n _geom_hbond_distance_DA\n _geom_hbond_angle_DHA\n"
         " _geom_hbond_site_symmetry_A\n"
         "O1 H1 CL1 0.82 2.01 2.801(2) 162 2_655\n";
  const std::string program = TABULON_PROGRAM;
  // The exit status is the main point: a missing added CIF or reflection file is a message, not a
  // failure.
  ASSERT_EQ(std::system((program + " CREATE_ARCHIVE run.cif NO_HKL > screen.txt 2>&1").c_str()), 0)
      << read_file("screen.txt");
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find(" >>> import.cif does not exist !"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" >>> run.hkl does not exist !"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  > _geom_hbond_                           features extracted from run.cif"), std::string::npos);
  // run.cif has no Hermann-Mauguin name, so P 1 21/c 1 must have been found from the Hall symbol
  // -P 2ybc.
  EXPECT_NE(screen.find("  > _space group                           features extracted from run.cif [P 1 21/c 1]"),
            std::string::npos);
  EXPECT_EQ(screen.find(". ATOM LIST"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Space group deduced"), std::string::npos) << screen;
  const std::string archive = read_file("tabulon_archive.cif");
  // The row is laid out again from the 15 items: the negative y takes the blank before its column,
  // the 0.50 takes the 11-column occupancy, and the disorder assembly A and group 1 close the
  // line.
  EXPECT_NE(archive.find("\nCL1  Cl  0.12346(12) -0.23457(9)   0.34568(6)   0.0246(3)   Uani 0.50       1 d    .  . P   A 1\n"),
            std::string::npos)
      << archive;
  EXPECT_NE(archive.find("\nO1   O   0.5          0.0          0.5          0.0210(3)   Uiso 1  2 d    S  . .  . .\n"),
            std::string::npos);
  // The torsion angles are right-aligned, so 5.2(3), -5.2(3) and -175.2(3) end in the same column,
  // while the hydrogen-bond values start at fixed columns.
  for (const char* row : {"C1   C2   C3   C4      5.2(3)     .", "C1   C2   C3   C4     -5.2(3)     .",
                          "C1   C2   C3   C4   -175.2(3)     .", "O1   H1   CL1  0.82        2.01        2.801(2)    162         2_655"})
    EXPECT_NE(archive.find(std::string("\n") + row), std::string::npos) << row;
  EXPECT_NE(archive.find("\n_shelx_res_file\n;\n .res SHELXL file: run.res\n"), std::string::npos);
  EXPECT_EQ(archive.find("# .HKL SHELXL file"), std::string::npos);  // missing: not named either
  // Named through its folder: the dots of ../ are no extension.
  std::filesystem::create_directory("sub");
  // Settings are read from the folder the program runs in, so sub needs its own copy; without it
  // the .res file would not be asked for and the check of its name below would fail.
  std::filesystem::copy_file("tabulon.ini", "sub/tabulon.ini");
  ASSERT_EQ(std::system(("cd sub && " + program + " CREATE_ARCHIVE ../run.cif NO_HKL > screen.txt 2>&1").c_str()), 0)
      << read_file("sub/screen.txt");
  const std::string from_sub = read_file("sub/tabulon_archive.cif");
  // The name of the .res file keeps the folder part of the input: ../run.cif gives ../run.res.
  EXPECT_NE(from_sub.find("\n .res SHELXL file: ../run.res\n"), std::string::npos) << from_sub;
  EXPECT_NE(from_sub.find("\nO1   H1   CL1  0.82"), std::string::npos);
  // In the script below as_string takes off one pair of quotes, so a reference quoted twice would
  // still begin with a quote and fail the startswith.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The program references are quoted once.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = gemmi.cif.as_string(b.find_value('_computing_structure_solution'))\n"
                         "assert v.startswith('SIR97 ('), v\n"
                         "assert gemmi.cif.as_string(b.find_value('_space_group_name_Hall')) == '-P 2ybc'\n"
                         "assert len(b.find_loop('_geom_torsion')) == 3\n",
                         "tabulon_archive.cif"),
            "");
}

// Typed keywords after ACTA add to tabulon.cif, and the end of the program
// completes it with the cell and the space group.
TEST_F(Archive, TypedKeywordsAfterActaReachTheResultsFile) {
  // ACTA opens the results file, so REF_APEX after it writes its block there as well. The cell and
  // group were typed before ACTA and reach the file when the program ends.
  std::ofstream("typed.txt") << "CELL 5.4321 7.6543 10.9876 90 101.234 90\nSPGR P 21/c\nACTA\nREF_APEX\nexit\n0\n";
  const std::string program = TABULON_PROGRAM;
  ASSERT_EQ(std::system((program + " < typed.txt > screen.txt 2>&1").c_str()), 0) << read_file("screen.txt");
  const std::string cif = read_file("tabulon.cif");
  EXPECT_NE(cif.find("DATA COLLECTION"), std::string::npos) << cif;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.find_value('_space_group_IT_number') == '14'\n"
                         "assert b.find_value('_cell_length_b') == '7.65430'\n"  // typed without deviations
                         "assert len(b.find_values('_space_group_symop_operation_xyz')) == 4\n",
                         "tabulon.cif"),
            "");
}

// A batch run with ACTA: tabulon.cif stays open while the keywords run, so
// the reflection file read adds its limits and reflections, the REF keyword
// its device block, and the end adds the cell, group and atoms.
TEST_F(Archive, BatchRunKeepsTheResultsFileOpen) {
  // The file name is given as an argument, so the keywords run without a session and need no
  // closing lines.
  std::ofstream("job.txt") << "CELL 5.4321 7.6543 10.9876 90 101.234 90\nWAVE 1.2345\nSPGR P 21/c\nACTA\n"
                              "REF_APEX\nFILE job.hkl\nATOM O1 O 0.1 0.2 0.3\n";
  const std::string program = TABULON_PROGRAM;
  ASSERT_EQ(std::system((program + " job.txt > screen.txt 2>&1").c_str()), 0) << read_file("screen.txt");
  const std::string cif = read_file("tabulon.cif");
  // One reflection of job.hkl as a row of the results file, which shows that the FILE keyword
  // wrote to the file while it was open.
  EXPECT_NE(cif.find("\n   2    0   -2     8.90     0.77    1\n"), std::string::npos) << cif;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = b.find_value\n"
                         "assert v('_diffrn_reflns_number') == '4'\n"
                         "assert (v('_diffrn_reflns_limit_l_min'), v('_diffrn_reflns_limit_l_max')) == ('-2', '2')\n"
                         "assert len(b.find_values('_refln_index_h')) == 4\n"
                         "assert v('_space_group_IT_number') == '14'\n"
                         "assert v('_diffrn_radiation_wavelength') == '1.23450'\n"
                         "assert v('_cell_length_a') == '5.43210'\n"
                         "assert list(b.find_values('_atom_site_label')) == ['O1']\n",
                         "tabulon.cif"),
            "");
}

}  // namespace

namespace {

// Occupancies from the site symmetry: in P-1 a general position and an atom
// on an inversion centre (International Tables: multiplicities 2 and 1). A
// label of five characters is listed whole, the column as wide as it.
TEST(Listings, AtomsListWithSiteMultiplicities) {
  fresh();
  latx_crystallographic_symmetry::Set_SpaceGroup("P -1", cs::current_space_group);
  // The group is set directly and not by the keyword, so its flag is set by hand to go with it.
  sh::flag("SPGR") = true;
  cs::nb_atoms = 2;
  cs::current_atoms(1) = {"O1ABC", "O", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f, 1.0f};
  cs::current_atoms(2) = {"FE1", "FE", {0.5f, 0.5f, 0.5f}, 0.8f, 1.0f, 1.0f};
  testing::internal::CaptureStdout();
  co::write_atoms_list();
  const std::string out = testing::internal::GetCapturedStdout();
  // The last column is the multiplicity of the site. A general position of P-1 has 2, the full
  // number, so the occupancy stays at 1.
  EXPECT_NE(out.find("     1   O1ABC     O        0.10000   0.20000   0.30000   1.00000   1.00000   1.00000      2"),
            std::string::npos) << out;
  // The atom on the inversion centre has multiplicity 1 out of 2, so its occupancy is 1.0 x 1/2 =
  // 0.5, while the column after it keeps 1.0.
  EXPECT_NE(out.find("     2   FE1       FE       0.50000   0.50000   0.50000   0.80000   0.50000   1.00000      1"),
            std::string::npos) << out;
  // The listing also changes the state: the computed occupancy is stored in the atom, which was
  // set up with 1.0 here, and not merely printed.
  EXPECT_FLOAT_EQ(cs::current_atoms(2).atom_occ_file, 0.5f);
}

}  // namespace

namespace {

TEST(Listings, SupercellAndSpaceGroup) {
  fresh();
  cs::current_cell.par = {2, 3, 4, 90, 90, 90};
  // The cell becomes 2x2, 3x1 and 4x3, that is 4, 3 and 12, which gives the volume of 144 checked
  // below.
  cs::supercell_multipliers = {2, 1, 3};
  testing::internal::CaptureStdout();
  co::write_SUPERCELL();
  // The same name is passed in both calls, so the answer depends on the current space group and
  // not on the text. This first call relies on fresh() having cleared the group of an earlier
  // test.
  co::write_current_space_group("P 21/c");  // no group yet
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  co::write_current_space_group("P 21/c");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  > SUPERCELL:  2a *  1b *  3c\n"), std::string::npos);
  EXPECT_NE(out.find("      Volume =  144.00000 A3\n"), std::string::npos);
  EXPECT_NE(out.find("  !! Unknown space group !!"), std::string::npos);
  EXPECT_NE(out.find("   .  Number of space group:  14"), std::string::npos);
  EXPECT_NE(out.find("   .   General multiplicity:   4"), std::string::npos);  // International Tables: 4e
}

}  // namespace

namespace {

// The lines of a text from the first one holding `from`, `count` of them.
std::string block_from(const std::string& text, const std::string& from, int count) {
  std::istringstream in(text);
  std::string out;
  bool on = false;
  // The count is tested before a line is read, and it only falls once the first match is found.
  // The result is shorter when the text ends early, and empty when nothing matches.
  for (std::string l; count > 0 && std::getline(in, l);) {
    // Once set, this stays true, so the matching line itself is the first of those counted and
    // later lines need not match.
    on = on || l.find(from) != std::string::npos;
    if (on) out += l + "\n", --count;
  }
  return out;
}

// The options that the keyword parsers store reach the handlers in a keyword
// file run and in the same lines typed at the keyboard: SITE_INFO for one
// atom in the control-file form, LST_ATOMS with the coordinates in angstrom.
TEST(StoredOptions, KeywordFileAndTypedLinesAgree) {
  // The test needs none of the archive's input files, so it makes a plain folder of its own. The
  // work is done by the program in separate processes, so the state of this one is not reset.
  const std::filesystem::path folder = suite_testing::scratch_path() / "stored_options";
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::string lines =
      "CELL 5 6 7 90 100 90\nSPGR P 1 21/n 1\nATOM Fe1 FE 0.1 0.2 0.3 0.5\nATOM O1 O 0 0 0 0.5\n"
      "SYMM x,y,z\nSITE_INFO O1 PCR\nLST_ATOMS IN_A\n";
  std::ofstream("job.txt") << lines;
  // The typed run gets the same lines plus the operators in SHELX form, and then the two lines
  // that end the session.
  std::ofstream("typed.txt") << lines << "WRITE_SYM_OP SHELX\nX\n0\n";
  const std::string program = TABULON_PROGRAM;
  ASSERT_EQ(std::system((program + " job.txt > batch.txt 2>&1").c_str()), 0) << read_file("batch.txt");
  ASSERT_EQ(std::system((program + " < typed.txt > typed_out.txt 2>&1").c_str()), 0) << read_file("typed_out.txt");
  const std::string batch = read_file("batch.txt"), typed = read_file("typed_out.txt");
  for (const std::string& text : {batch, typed}) {
    // Only the atom named is reported, with its atom lines for a control file.
    const std::string site = block_from(text, "ATOM #:", 16);
    // O1 is the second ATOM line, so it is reported under number 2. Finding it here also keeps the
    // comparison after the loop from passing on two empty blocks.
    EXPECT_NE(site.find("ATOM #:    2    O1"), std::string::npos) << text;
    EXPECT_NE(site.find("!Atom Typ       X        Y        Z     Biso"), std::string::npos) << site;
    // Fe1 is atom 1; a report on it would mean that the name given with SITE_INFO was lost and all
    // atoms were listed.
    EXPECT_EQ(text.find("ATOM #:    1"), std::string::npos) << text;
    EXPECT_NE(text.find("x(A)      y(A)      z(A)"), std::string::npos) << text;
  }
  // Sixteen lines from the atom's heading must be the same in both runs, which leaves out prompts
  // and headings that differ between a file run and a typed one.
  EXPECT_EQ(block_from(batch, "ATOM #:", 16), block_from(typed, "ATOM #:", 16));
  // The SHELX form of the operators, typed.
  EXPECT_NE(typed.find("LATT      1"), std::string::npos) << typed;
  std::filesystem::current_path(previous);
}

}  // namespace
