// The data-set and reflection blocks, import.cif with the frame header,
// struct.cif, the results file kept open while keywords run, and the atom,
// supercell, chemistry and space-group listings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "html_reader_check.h"
#include "latx_crystallographic_symmetry.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using suite_testing::read_file;
using suite_testing::python_check;

namespace cs = calc_state;
namespace co = calc_cifout;
namespace sh = calc_shell;
namespace ru = runtime_units;
namespace cr = calc_reflections;

// Tests share process-wide state, so those that need known flags and texts call this first. It
// covers only what it names and what init_global_defaults sets. A test that depends on other
// globals, such as Bruker_data_set, assigns them itself.
void fresh() {
  // A static local is initialised once per process, so the handlers are registered on the first
  // call only, however many tests call fresh(). run_handler finds the results-file keywords by
  // name, so they must be registered before a test runs them.
  static const bool registered = [] {
    calc_settings::register_settings_handlers();
    co::register_cifout_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  // The assignments below come after the general defaults, so their values hold whatever the
  // defaults set.
  sh::init_global_defaults();
  co::CIF_item_texts.clear();
  co::list_atoms_in_A = co::write_ADP_details = false;
  // Two later tests raise these flags and do not lower them again. Without this line the shape
  // file or the control-file form of the supercell would carry over into the next test.
  cs::CONN_SHAPE = cs::supercell_pcr = false;
  // "?" is the CIF mark for an unknown value, so a test that sets no temperature starts from
  // "unknown", not from the value of an earlier frame header.
  co::cell_measurement_temperature = "?";
  co::frame_header = {};
  calc_geometry::molecular_formula = "?";
}

// A final newline adds no empty entry, so the size is the number of lines written; blank lines in
// between do count. An empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Replaces the reflection list. Each row is h, k, l, F2, its sigma and theta in degrees. For theta
// 4.5 the stored sinTheta/lambda is 0.07846 / 0.71073 = 0.1104. An empty list leaves n_ref at 0
// with the arrays allocated.
void hold_reflections(std::initializer_list<std::array<float, 6>> rows) {
  // The size has to stand before the allocation call, which takes no argument. Keep the lists
  // given here within these 16 rows.
  cr::hkl_reflections = 16;
  cr::allocate_HKL_arrays();
  cr::n_ref = 0;
  for (const auto& r : rows) {
    // The arrays count from 1, so the counter goes up before the row is stored and ends as the
    // number of reflections.
    ++cr::n_ref;
    cr::h(cr::n_ref) = int(r[0]), cr::k(cr::n_ref) = int(r[1]), cr::l(cr::n_ref) = int(r[2]);
    cr::F2(cr::n_ref) = r[3], cr::sig_F2(cr::n_ref) = r[4], cr::Theta_hkl(cr::n_ref) = r[5];
    // The sinTheta/lambda of that theta at the tests' wavelength, 0.71073 A.
    cr::sinTheta_lambda(cr::n_ref) = float(std::sin(r[5] * std::acos(-1.0) / 180.0) / 0.71073);
    cr::code(cr::n_ref) = 1;
  }
}

// The reflection limits and loop, the orientation matrix, the SQUEEZE lines
// and the anisotropic loop (the anisotropic atoms only), read back by gemmi.
TEST(DataBlocks, ReflectionsMatrixSqueezeAndAnisotropicLoopParse) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The extremes are spread over the rows so that the limits have to be searched for: h runs from
  // -4 (second row) to 1 (first), l from 0 to 6 (third), theta from 4.50 (first) to 12.25
  // (second).
  hold_reflections({{1, -2, 3, 123.4f, 5.6f, 4.5f}, {-4, 5, 0, 78.9f, 2.1f, 12.25f}, {0, 0, 6, 10.0f, 1.0f, 8.0f}});
  // The theta limits are written only with a known cell; the next test leaves this flag alone and
  // expects none.
  sh::flag("CELL") = true;
  cs::current_wavelength = 0.71073f;
  // The indices are row, then column. Off-diagonal elements with different values make a
  // transposed matrix show: UB_21 must read back as -0.0200000 and UB_13 as 0.0345678.
  cs::ub_matrix(1, 1) = 0.1f, cs::ub_matrix(2, 1) = -0.02f, cs::ub_matrix(1, 3) = 0.0345678f;
  // The two ";" lines enclose a CIF text field. A semicolon delimits such a field only as the
  // first character of its line, so any indent added by the writer would break the parse below.
  co::SQUEEZE_lines = {"title line, not written", "_platon_squeeze_void_probe_radius 1.20",
                       "_platon_squeeze_details", ";", " solvent removed", ";"};
  cs::nb_atoms = 2;
  cs::current_atoms(1) = {"FE1", "FE", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f, 1.0f};
  cs::current_atoms(1).adp_type = "aniso";
  // Stored in the order 11, 22, 33, 12, 13, 23, whereas the CIF row runs 11, 22, 33, 23, 13, 12.
  // The last three therefore come out reversed: 0.0012, 0.0013, 0.0023 become 0.00230, 0.00130,
  // 0.00120.
  cs::current_atoms(1).u_ij = {0.011f, 0.022f, 0.033f, 0.0012f, 0.0013f, 0.0023f};
  cs::current_atoms(2) = {"O1", "O", {0.5f, 0.5f, 0.5f}, 2.0f, 1.0f, 1.0f};
  ru::open(co::CIF_unit, "blocks.cif", {.status = "replace"});
  ru::write_line(co::CIF_unit, "data_blocks");
  // The order matters for the atoms: a loop's header has to come directly before its rows, so
  // ATOMS_HEADER_LOOP precedes ATOM and ATOMS_ANISO_HEADER precedes ATOMS_ANISO.
  for (const char* code : {"DATA_LIMITS", "HKL_DATA", "MATRIX_SAINT", "SQUEEZE", "ATOMS_HEADER_LOOP", "ATOM",
                           "ATOMS_ANISO_HEADER", "ATOMS_ANISO"})
    co::write_CIF_file(code);
  // Closed before the file is read, so that all the text written to the unit is on disk.
  ru::close(co::CIF_unit);
  const std::string text = read_file("blocks.cif");
  // The newlines at both ends pin the complete row, so a shifted column or an extra field fails.
  // The final 1 is the code that hold_reflections gives each row.
  EXPECT_NE(text.find("\n   1   -2    3   123.40     5.60    1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nFE1    0.01100   0.02200   0.03300   0.00230   0.00130   0.00120\n"), std::string::npos);
  EXPECT_NE(text.find(" Uani  1.00000\n"), std::string::npos);
  EXPECT_NE(text.find(" Uiso  1.00000\n"), std::string::npos);
  EXPECT_EQ(text.find("title line"), std::string::npos);
  // GTEST_SKIP leaves the test at once. The plain text checks stand above it so that they still
  // run on a machine without gemmi.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The expected empty string means that no assert in the script failed. sole_block raises an
  // error unless there is exactly one data block, and find_value gives the raw text, so trailing
  // zeros count: '4.50' would not match 4.5.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "v = lambda t: b.find_value(t)\n"
                         "assert v('_diffrn_reflns_number') == '3'\n"
                         "assert (v('_diffrn_reflns_limit_h_min'), v('_diffrn_reflns_limit_h_max')) == ('-4', '1')\n"
                         "assert (v('_diffrn_reflns_limit_l_min'), v('_diffrn_reflns_limit_l_max')) == ('0', '6')\n"
                         "assert (v('_diffrn_reflns_theta_min'), v('_diffrn_reflns_theta_max')) == ('4.50', '12.25')\n"
                         "t = b.find('_refln_', ['index_h', 'index_k', 'index_l', 'F_squared_meas', 'F_squared_sigma'])\n"
                         "assert [list(r) for r in t][1] == ['-4', '5', '0', '78.90', '2.10'], [list(r) for r in t]\n"
                         "assert v('_diffrn_orient_matrix_UB_21') == '-0.0200000'\n"
                         "assert v('_diffrn_orient_matrix_UB_13') == '0.0345678'\n"
                         "assert v('_platon_squeeze_void_probe_radius') == '1.20'\n"
                         "a = b.find('_atom_site_aniso_', ['label', 'U_11', 'U_23', 'U_12'])\n"
                         "assert [list(r) for r in a] == [['FE1', '0.01100', '0.00230', '0.00120']]\n"
                         "s = gemmi.make_small_structure_from_block(b)\n"
                         "assert [x.label for x in s.sites] == ['FE1', 'O1']\n",
                         "blocks.cif"),
            "");
}

// With no reflections and no CELL flag the block still has to be written in full. Eight lines are
// the one at index 0, the number of reflections and six index limits.
TEST(DataBlocks, EmptyReflectionSetAndUnknownCellLimits) {
  fresh();
  suite_testing::in_scratch_dir here;
  hold_reflections({});
  ru::open(co::CIF_unit, "limits.cif", {.status = "replace"});
  co::write_CIF_file("DATA_LIMITS");
  ru::close(co::CIF_unit);
  const std::vector<std::string> lines = lines_of(read_file("limits.cif"));
  ASSERT_EQ(lines.size(), 8u);  // no theta items without a cell
  // The tag has 21 characters and 19 blanks follow, so the value field starts in column 41. The
  // longer tag below has 26 characters and 14 blanks, which gives the same column.
  EXPECT_EQ(lines[1], "_diffrn_reflns_number" + std::string(19, ' ') + "     0");
  // No h was found, so the minimum holds a value that does not fit its six-character field. The
  // field is then filled with asterisks, as Fortran formats do.
  EXPECT_EQ(lines[2], "_diffrn_reflns_limit_h_min" + std::string(14, ' ') + "******");
}

// import.cif from a data set whose first frame sits in the parent folder of a
// folder three levels below a group and a proposer.
TEST(ImportCif, ExperimentRecordFromTheFrameHeader) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The current directory belongs to the process, so its starting point is kept in order to return
  // to it after the writer has run in the nested folder.
  const auto top = std::filesystem::current_path();
  // The header takes the group and the proposer from the folder names: the upper two become the
  // "[zolta/" part and the name before it, with the underscore turned into a blank.
  const auto work = top / "zolta" / "Jane_Doe" / "set1" / "work";
  std::filesystem::create_directories(work);
  // The frame goes into set1, one level above work, because the writer looks for "../<sample
  // name>_01_0001.sfrm". The stream is a temporary, so the file is flushed and closed at the end
  // of this statement, before the writer opens it.
  std::ofstream(work.parent_path() / "xy12_01_0001.sfrm")
      << "FORMAT :        100\nCREATED: 19-Dec-2026 13:55:01\nTEMP:   0.0  TEMP:   296.00\n"
         "DISTANC:  5.0000  4.0000\nTARGET : Mo  tube\nSOURCEK:  50.0\nSOURCEM:   1.4\n"
         "PROGRAM: APEX3 v2019.1-0\nDETTYPE: PHOTON-III 7.00\nNOTREAD: 1\n";
  std::filesystem::current_path(work);
  // fresh() does not name this global, so it is emptied here before the fields are filled; scans
  // or programs from another test would otherwise stay in it.
  auto& d = co::Bruker_data_set;
  d = {};
  d.sample_name = "xy12";
  d.P4P_file = "xy12.p4p";
  d.SAINT_version = "V8.40B";
  d.absorption_program = "SADABS";
  d.mosaic = {0.45f, 0.52f};
  // Twelve scans give both one-digit and two-digit scan numbers, which the column check at the end
  // needs.
  for (int i = 1; i <= 12; ++i) d.scans.push_back({10.0f, 0.5f, 100 + i});
  // Leaves CIF_unit open on import.cif, so the next block is added to the same file and the test
  // has to close the unit itself.
  co::write_import_CIF_header();
  co::write_CIF_file("CELL_PARAM");  // the frame's temperature is the cell-measurement one
  ru::close(co::CIF_unit);
  const std::string text = read_file("import.cif");
  // Only after the file has been read, since the name import.cif is relative to the work folder.
  std::filesystem::current_path(top);
  // Taken from the frame, where the TEMP line holds two numbers: the second, 296.00, is the one
  // reported, not the leading 0.0.
  EXPECT_NE(text.find("\n_cell_measurement_temperature" + std::string(11, ' ') + "296.00\n"), std::string::npos);
  for (const std::string& l : lines_of(text))
    if (!l.empty() && l[0] == '#') {
      // Comment lines have one fixed width whatever the length of the values in them, so a long
      // detector or program name must not push a line past 78 characters.
      EXPECT_EQ(l.size(), 78u) << l;
    }
  // The month name of the CREATED line is turned into its number and the parts are joined by
  // slashes, day first.
  EXPECT_NE(text.find("# Date of experiment    : 19/12/2026 13:"), std::string::npos) << text;
  EXPECT_NE(text.find("# Experiment temperature:   296.00K"), std::string::npos);
  // The second DISTANC value is used and converted from centimetres: 4.0000 becomes 40.00 mm. The
  // first one, 5.0000, would give 50.00.
  EXPECT_NE(text.find("# Crystal to detector distance (mm) : 40.00"), std::string::npos);
  EXPECT_NE(text.find("# X-ray target          : Mo "), std::string::npos);
  EXPECT_NE(text.find("# X-ray voltage         : 50.00 KV"), std::string::npos);
  EXPECT_NE(text.find("# Detector              :  PHOTON-III 7.00"), std::string::npos) << text;
  EXPECT_NE(text.find("# Proposer              : Jane Doe [zolta/OVLA]"), std::string::npos);
  EXPECT_NE(text.find("# Sample mosaic         :   0.45  0.52"), std::string::npos);
  EXPECT_NE(text.find(" . HKL file (SADABS)       : xy12.HKL"), std::string::npos);
  // Scan numbers and times of one- and two-digit scans stand in the same columns.
  const std::size_t s9 = text.find("# " + std::string(10, ' ') + "9" + std::string(18, ' ') + "  10.0");
  // The scan number is left-justified in a field of 19: one digit and 18 blanks above, two digits
  // and 17 blanks here. The time then starts in the same column in both rows.
  const std::size_t s12 = text.find("# " + std::string(10, ' ') + "12" + std::string(17, ' ') + "  10.0");
  EXPECT_NE(s9, std::string::npos);
  EXPECT_NE(s12, std::string::npos);
  EXPECT_NE(text.find("\ndata_collect\n"), std::string::npos);
}

// A missing frame is reported on the screen but does not stop the writer: import.cif is still
// made, with "?" for what the frame would have supplied. The empty scan list also comes out as "?"
// and not as 0.
TEST(ImportCif, MissingFrameFileLeavesTheFieldsUnknown) {
  fresh();
  suite_testing::in_scratch_dir here;
  co::frame_header = {};
  co::Bruker_data_set = {};
  co::Bruker_data_set.sample_name = "none";
  // Google Test holds one capture of stdout at a time, so each start needs its GetCapturedStdout
  // before the next one begins.
  testing::internal::CaptureStdout();
  co::write_import_CIF_header();
  ru::close(co::CIF_unit);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find(" > ../none_01_0001.sfrm does not exist !"), std::string::npos) << screen;
  const std::string text = read_file("import.cif");
  EXPECT_NE(text.find("# Detector              : ?"), std::string::npos);
  EXPECT_NE(text.find("# Number of scans: ?"), std::string::npos);
}

// Checks struct.cif twice, first as text for the layout and then through gemmi for the values. It
// also shows which global feeds which item, since the cell content and the chemical formula are
// deliberately different here.
TEST(StructCif, DescribesTheCrystalForSolutionPrograms) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The data block takes its name from this file name without the extension: sample.hkl gives
  // data_sample.
  cs::hkl_file.name = "sample.hkl";
  cs::current_cell.par = {5.4321f, 7.6543f, 10.9876f, 90.0f, 101.234f, 90.0f};
  // The deviations are written in units of the last decimal: 5.4321 with 0.0005 becomes 5.4321(5),
  // and 101.234 with 0.003 becomes 101.234(3).
  cs::current_cell.esd = {0.0005f, 0.0007f, 0.0009f, 0.0f, 0.003f, 0.0f};
  cs::current_z_unit = 4.0f;
  auto& f = cs::current_formula;
  f.formula_n_elements = 2;
  // The number in the cell is listed as an integer with the fraction dropped, so 23.99 has to
  // appear as 23; rounding would give 24.
  f.formula_element(1) = "C", f.cell_content(1) = 23.99f;
  f.formula_element(2) = "O", f.cell_content(2) = 8.0f;
  // The formula of the formula unit, as the CHEM keyword left it; not the cell content above.
  calc_geometry::molecular_formula = " C6 O2";
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  testing::internal::CaptureStdout();
  co::create_struct_CIF_for_solve();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("   >> struct.cif file has been created"), std::string::npos);
  const std::string text = read_file("struct.cif");
  // Anything in front of the data_ line, even a blank line, would fail here.
  EXPECT_TRUE(text.starts_with("data_sample\n"));
  EXPECT_NE(text.find("\nC       23\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n_cell_formula_units_Z" + std::string(18, ' ') + "   4\n"), std::string::npos);
  // The test gives no crystal size, so the item is still written, with the mark for an unknown
  // value.
  EXPECT_NE(text.find("\n_exptl_crystal_size_min" + std::string(16, ' ') + "?\n"), std::string::npos);
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // as_string removes the CIF quotes that a value containing a blank needs, such as the
  // space-group symbol. The formula is also expected without the leading blank it has in
  // molecular_formula.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.name == 'sample'\n"
                         "assert b.find_value('_cell_length_a') == '5.4321(5)'\n"
                         "assert b.find_value('_cell_angle_beta') == '101.234(3)'\n"
                         "assert b.find_value('_symmetry_Int_Tables_number') == '14'\n"
                         "assert gemmi.cif.as_string(b.find_value('_symmetry_space_group_name_H-M')) == 'P 21/c'\n"
                         "assert [list(r) for r in b.find('_atom_type_', ['symbol', 'number_in_cell'])] == "
                         "[['C', '23'], ['O', '8']]\n"
                         "assert gemmi.cif.as_string(b.find_value('_chemical_formula_sum')) == 'C6 O2'\n",
                         "struct.cif"),
            "");
}

// ACTA opens tabulon.cif; the keywords that follow add their blocks, a PyMOL
// file written meanwhile does not end it, and a block asked twice is written once.
TEST(ResultsCif, StaysOpenWhileKeywordsRun) {
  fresh();
  suite_testing::in_scratch_dir here;
  cs::current_cell.par = {5.0f, 6.0f, 7.0f, 90.0f, 95.0f, 90.0f};
  // These flags are raised by hand because the test assigns the cell, the space group and the
  // wavelength directly and runs no input keywords for them.
  sh::flag("CELL") = sh::flag("SPGR") = sh::flag("WAVE") = true;
  cs::current_wavelength = 0.71073f;
  latx_crystallographic_symmetry::Set_SpaceGroup("P 21/c", cs::current_space_group);
  cs::nb_atoms = 1;
  cs::current_atoms(1) = {"O1", "O", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f, 1.0f};
  testing::internal::CaptureStdout();
  sh::run_handler("open_results_CIF");
  ASSERT_TRUE(co::CIF_output_on);
  sh::run_handler("REF_APEX");
  co::write_current_space_group("P 21/c");
  co::write_atoms_list();
  // The repeat is intended: with one atom, a second writing would give two _atom_site_label values
  // where the script below expects one.
  co::write_atoms_list();
  // Writes a CIF of its own while the results file is open; the check after it makes sure that
  // output to the results file is still on.
  co::write_CIF_PYMOL_file("job.cif", "cif");
  ASSERT_TRUE(co::CIF_output_on);
  // A reflection file read meanwhile writes its converted copy on a unit of its own.
  calc_io::register_io_handlers();
  std::ofstream("import.cif") << "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                                 "_cell_angle_alpha 90\n_cell_angle_beta 95\n_cell_angle_gamma 90\n"
                                 "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                                 "_refln_F_squared_sigma\n_refln_scale_group_code\n"
                                 "   1    0    0   123.45     1.23    1\n   0    2    0    45.60     0.80    1\n";
  // Room for 100 reflections, allocated before the read. The count starts at 0, so the 2 expected
  // afterwards can only come from the two rows of the file above.
  calc_reflections::hkl_reflections = 100;
  calc_reflections::n_ref = 0;
  calc_reflections::allocate_HKL_arrays();
  cs::hkl_file.name = "import.cif";
  // Exactly one of the two format flags is up, so that the reader takes the file as a CIF and not
  // as a plain reflection list.
  cs::hkl_file.hkl = false, cs::hkl_file.cif = true;
  cs::hkl_file.read_done = false;
  sh::flag("FILE") = true;
  calc_reflections::READ_AND_SORT_HKL("sort", "no_out");
  EXPECT_EQ(calc_reflections::n_ref, 2);
  cs::hkl_file.cif = false;
  // Had the converted copy been written on CIF_unit, the unit would now be closed or attached to
  // another file. The name is searched and not compared, so a folder in front of it does not
  // matter.
  const runtime_units::unit_inquiry cif_unit = runtime_units::inquire_unit(co::CIF_unit);
  EXPECT_TRUE(cif_unit.opened);
  EXPECT_NE(cif_unit.name.find("tabulon.cif"), std::string::npos) << cif_unit.name;
  sh::run_handler("close_results_CIF");
  // Ends the capture begun before the results file was opened; its text is not needed.
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(co::CIF_output_on);
  const std::string text = read_file("tabulon.cif");
  EXPECT_NE(text.find("DATA COLLECTION"), std::string::npos);
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // sole_block also proves that the keywords all wrote into one data block. The two length checks
  // catch a label or a wavelength that two blocks both wrote.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "assert b.find_value('_space_group_IT_number') == '14'\n"
                         "assert b.find_value('_cell_length_c') == '7.00000'\n"  // a cell without deviations
                         "assert len(b.find_values('_atom_site_label')) == 1\n"
                         "assert len(b.find_values('_diffrn_radiation_wavelength')) == 1\n",
                         "tabulon.cif"),
            "");
}

// ----------------------------------------------------------------- listings

TEST(AtomListings, AnisotropicAtomsWithTheirPrincipalAxes) {
  fresh();
  cs::current_cell.par = {10, 10, 10, 90, 90, 90};
  sh::flag("WRITE_ADP") = true;
  cs::nb_atoms = 2;
  cs::current_atoms(1) = {"C1", "C", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f, 1.0f};  // isotropic: skipped
  cs::current_atoms(2) = {"FE12A", "FE", {0.5f, 0.5f, 0.5f}, 1.0f, 1.0f, 1.0f};
  cs::current_atoms(2).adp_type = "aniso";
  // A diagonal U in a cubic cell: the principal mean squares are the U_ii.
  cs::current_atoms(2).u_ij = {0.04f, 0.01f, 0.0225f, 0.0f, 0.0f, 0.0f};
  // The listing reaches the calculation through this function pointer, so the test has to install
  // it before the listing is written.
  co::ADP_Principal_Axes = calc_calcs::write_ADP_principal_axes;  // as the calculations module installs it
  testing::internal::CaptureStdout();
  co::write_atoms_list(true);
  const std::string out = testing::internal::GetCapturedStdout();
  // Lowered by hand as soon as the listing is captured, so the flag is not left up for the tests
  // that follow.
  sh::flag("WRITE_ADP") = false;
  EXPECT_EQ(out.find("C1  "), std::string::npos) << out;
  // The label is listed whole.
  const std::size_t row = out.find("   FE12A     FE       0.04000   0.01000   0.02250   0.00000   0.00000   0.00000");
  // Has to stop the test on failure: npos + 79 would wrap round to 78, and substr would then read
  // from an unrelated place in the text.
  ASSERT_NE(row, std::string::npos) << out;
  // The matched text is 79 characters long, so this starts right after the sixth U value and takes
  // three fields of 10 characters, the root mean squares.
  const std::string rest = out.substr(row + 79, 30);
  std::istringstream values(rest);
  std::vector<double> rms(3);
  values >> rms[0] >> rms[1] >> rms[2];
  // Sorted because the order of the principal axes is not part of what is checked. The expected
  // values are the square roots of the U_ii: 0.01 gives 0.1, 0.0225 gives 0.15 and 0.04 gives 0.2.
  std::sort(rms.begin(), rms.end());
  EXPECT_NEAR(rms[0], 0.1, 2e-5);
  EXPECT_NEAR(rms[1], 0.15, 2e-5);
  EXPECT_NEAR(rms[2], 0.2, 2e-5);
}

// In a cell with right angles the Cartesian coordinates are the fractions times the edges: O1 at
// 0.25, 0, 0.5 in a 4, 5, 6 cell lies at 1, 0, 3, and NI1 at 2, 2.5, 3. CONN_SHAPE makes the same
// call write the shape file as well.
TEST(AtomListings, CartesianCoordinatesAndShapeInput) {
  fresh();
  suite_testing::in_scratch_dir here;
  cs::current_cell.par = {4, 5, 6, 90, 90, 90};
  cs::current_title = "A long title of twenty";
  cs::CONN_SHAPE = true;
  cs::nb_atoms = 2;
  cs::current_atoms(1) = {"NI1", "NI", {0.5f, 0.5f, 0.5f}, 1.0f, 1.0f, 1.0f};
  cs::current_atoms(2) = {"O1", "O", {0.25f, 0.0f, 0.5f}, 1.0f, 1.0f, 1.0f};
  testing::internal::CaptureStdout();
  co::write_atoms_list_cart();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("     2   O1       O         1.000000    0.000000    3.000000"), std::string::npos) << out;
  EXPECT_NE(out.find("   > tabulon_shape.dat for SHAPE has been created."), std::string::npos);
  const std::vector<std::string> shape = lines_of(read_file("tabulon_shape.dat"));
  // Stops the test if lines are missing, as the checks below index into the list. The atoms take
  // the last two lines, indices 9 and 10.
  ASSERT_EQ(shape.size(), 11u);
  EXPECT_EQ(shape[1], "$ A long title of twenty");
  EXPECT_EQ(shape[3], "1   1       ");  // the counts' line of 12
  // The title is cut to 15 characters here, while the line at index 1 carries it in full.
  EXPECT_EQ(shape[7], "A long title of");
  EXPECT_EQ(shape[9], "NI1       2.000000    2.500000    3.000000");
}

// Checks the codes, the labels and the shifted coordinates of the copies, then the control-file
// form and the case without a supercell, all with the same two atoms.
TEST(AtomListings, SupercellCopiesInTheirOrder) {
  fresh();
  cs::nb_atoms = 2;
  cs::current_atoms(1) = {"C1", "C", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f, 1.0f};
  cs::current_atoms(2) = {"O1", "O", {0.4f, 0.6f, 0.8f}, 1.0f, 1.0f, 1.0f};
  // The multipliers along the three axes and the bracketed codes expected for one atom, in listing
  // order. There are as many codes as the product of the multipliers: 8, 3 and 4 in the cases
  // below.
  struct Case {
    std::array<int, 3> n;
    std::vector<std::string> codes;
  };
  // An axis with multiplier 1 does not appear in a code: 1, 1, 3 gives only "3". Codes repeat
  // within an atom, so they do not identify a copy; the number in its label does.
  const Case cases[] = {
      {{2, 2, 2}, {"1", "1+2", "1+2+3", "1+3", "1", "1+2", "1+2+3", "1+3"}},
      {{1, 1, 3}, {"3", "3", "3"}},
      {{1, 2, 2}, {"2", "2+3", "2", "2+3"}},
  };
  for (const Case& c : cases) {
    cs::supercell_multipliers = {c.n[0], c.n[1], c.n[2]};
    testing::internal::CaptureStdout();
    co::Generate_atoms_in_SUPERCELL();
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    std::vector<std::string> codes, labels;
    // Only the atom lines end in "]". The code is the text between the brackets, "1+2" for
    // "[1+2]", and the label is the 8 characters from offset 13. Both are stored under one
    // condition, so the two lists stay in step.
    for (const std::string& l : lines)
      if (l.ends_with("]")) codes.push_back(l.substr(l.find('[') + 1, l.size() - l.find('[') - 2)), labels.push_back(l.substr(13, 8));
    const std::size_t per_atom = c.codes.size();
    // Stops the test before the indexing below if the number of atom lines is wrong, and prints
    // the three multipliers to identify the case.
    ASSERT_EQ(codes.size(), 2 * per_atom) << c.n[0] << c.n[1] << c.n[2];
    for (std::size_t i = 0; i < per_atom; ++i) EXPECT_EQ(codes[i], c.codes[i]);
    // The index per_atom is the first copy of the second atom, because all copies of one atom are
    // listed before the next atom begins.
    EXPECT_EQ(labels[per_atom], "O1_1    ");  // copy numbers restart with each atom
  }
  // Multipliers 2, 1, 1: the copies at x/2 and x/2 + 1/2, numbered on.
  cs::supercell_multipliers = {2, 1, 1};
  testing::internal::CaptureStdout();
  co::Generate_atoms_in_SUPERCELL();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Number of atoms in the supercell:      4"), std::string::npos);
  EXPECT_NE(out.find("        2  C1_2         C      0.55000   0.20000   0.30000   [1]"), std::string::npos) << out;
  // As lines of a refinement control file, and no supercell at all.
  cs::supercell_pcr = true;
  // In this form an atom takes two lines, the values and beneath them a line of zeros, without the
  // bracketed code. The multipliers are still 2, 1, 1.
  testing::internal::CaptureStdout();
  co::Generate_atoms_in_SUPERCELL();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("C1_1         C      0.05000   0.20000   0.30000  0.25000   1.00000\n"
                     "                         0.00      0.00      0.00     0.00      0.00"),
            std::string::npos)
      << out;
  // With a product of 1 there is nothing to copy, and a message is printed to say so.
  cs::supercell_multipliers = {1, 1, 1};
  testing::internal::CaptureStdout();
  co::Generate_atoms_in_SUPERCELL();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("    !! No SUPERCELL !!"), std::string::npos);
}

TEST(GroupListings, ChemistryAndCellListing) {
  fresh();
  cs::current_formula.formula_text = "C6 H6";
  calc_geometry::mol_weight = 78.11f;
  // With these values at or near zero the listing is expected to have exactly six lines, so an
  // item that starts to be printed for an unset value shows up in the count.
  calc_geometry::crystal_density = 0.005f;
  calc_geometry::nb_electrons = 0;
  cs::z_unit_integer = 0;
  testing::internal::CaptureStdout();
  co::write_molecular_features();
  std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "      . formula                                     : C6 H6");
  EXPECT_EQ(lines[4], "      . weight                                      :    78.11");
  // Entered before the cell listing so that the check for latx_cell.out looks in a fresh folder.
  // The listing has to reach the screen without leaving that file behind.
  suite_testing::in_scratch_dir here;
  cs::current_cell.par = {3, 4, 5, 90, 90, 90};
  testing::internal::CaptureStdout();
  co::write_cell_listing();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Metric information"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("latx_cell.out"));
}

// The table holds 14 small letters and then their 14 capitals, so a capital stands 14 places after
// its small letter: index 12 and index 26 here. The code that replaces letters in a text is
// checked at the end.
TEST(CharacterTable, AccentedLettersAndTheirCodes) {
  co::set_accented_characters_table();
  // Stops the test before fixed indices up to 26 are used on a table of another size.
  ASSERT_EQ(co::nb_accented_characters, 28);
  const co::Accented_Character& c = co::accented_characters_table[12];
  EXPECT_EQ(c.letter, '\xE7');
  EXPECT_EQ(c.CIF_code, "\\,c");
  EXPECT_EQ(c.HTML_entity, "&ccedil;");
  // 231 is 0xE7 in decimal. The loop below converts through unsigned char because a plain char may
  // be signed, in which case the same letter would give -25.
  EXPECT_EQ(c.numeric_reference, "&#231;");
  // The capitals follow in the same order.
  const co::Accented_Character& C = co::accented_characters_table[26];
  EXPECT_EQ(C.letter, '\xC7');
  EXPECT_EQ(C.CIF_code, "\\,C");
  EXPECT_EQ(C.HTML_entity, "&Ccedil;");
  EXPECT_EQ(co::accented_characters_table[16].CIF_code, "\\'E");
  // Every numeric reference is the letter's Latin-1 code.
  for (const co::Accented_Character& a : co::accented_characters_table)
    EXPECT_EQ(a.numeric_reference, "&#" + std::to_string(int(static_cast<unsigned char>(a.letter))) + ";");
  std::string text = "Mu\xF1oz Fran\xE7ois";
  // The text is changed in place and grows: each accented byte becomes three characters, such as
  // 0xF1 turning into a backslash, a tilde and n.
  co::verif_CIF_character(text);
  EXPECT_EQ(text, "Mu\\~noz Fran\\,cois");
}

// The codes of the CIF 1.1 text conventions (IUCr), for letters within the
// accented-character table and beyond it, in UTF-8 and in Latin-1 (or
// Windows-1252): each text comes out in ASCII, a character of no code in
// letters, and one of neither code nor transliteration as "?".
TEST(CharacterTable, EveryCharacterBeyondAsciiTakesItsCifCode) {
  // Some literals are split, as in "\xDF" "e", because a hex escape takes in all the hex digits
  // that follow it and e, d and c are such digits. The same name given as C3 B6 and as F6 must
  // yield one result, and a three-byte character without a code gives a single "?".
  const struct {
    const char* given;
    const char* coded;
  } cases[] = {
      {"J\xC3\xB6rg", "J\\\"org"},   {"J\xF6rg", "J\\\"org"},    {"\xC3\x85ngstr\xC3\xB6m", "\\%Angstr\\\"om"},
      {"S\xF8ren", "S\\/oren"},     {"Stra\xDF" "e", "Stra\\&se"},  {"\xC4\xB1", "\\?i"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\\/L\\'od\\'z"}, {"Dvo\xC5\x99\xC3\xA1k", "Dvo\\<r\\'ak"},
      {"Erd\xC5\x91s", "Erd\\>os"}, {"W\xC4\x99gry", "W\\;egry"}, {"\xC5\x8C" "saka", "\\=Osaka"},
      {"\xC3\xA6\xC3\x86", "aeAE"},   {"\xCE\xB1\xCE\xA9", "\\a\\W"}, {"90\xB0, \xB1 2 \xD7 3", "90\\%, +- 2 \\times 3"},
      {"l\x92\xE9" "cole \x80", "l'\\'ecole EUR"}, {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93", "\"q\" -"},
      {"\xE4\xB8\xAD x", "? x"},      {"\x81", "?"},                {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(co::CIF_ascii_text(c.given), c.coded) << c.given;
  // Every byte alone, and every character of the table, comes out in ASCII.
  for (int b = 0; b < 256; ++b) {
    // Built with a length so that byte 0 is passed as a real character; as a C string it would be
    // empty. A lone byte of 128 or more is not complete UTF-8, so these values exercise the
    // one-byte reading.
    const std::string coded = co::CIF_ascii_text(std::string(1, char(b)));
    EXPECT_TRUE(std::all_of(coded.begin(), coded.end(), [](char c) { return static_cast<unsigned char>(c) < 128; })) << b;
  }
  // Compares neighbours, so the table has to be in strictly rising order without duplicates. A new
  // letter must be inserted at its place and not appended.
  for (std::size_t i = 1; i < co::CIF_letter_codes.size(); ++i)
    EXPECT_LT(co::CIF_letter_codes[i - 1].code_point, co::CIF_letter_codes[i].code_point) << i;
}

}  // namespace

namespace {

// ------------------------------------------------------------------ report

TEST(ReportText, SpaceGroupSubscriptsAndCellSentence) {
  // The two flags choose the markup separately. If both are false the symbol has to stay as it is.
  struct Case {
    const char* symbol;
    bool html, latex;
    const char* expected;
  };
  // A screw axis is a digit followed by a smaller one, with or without blanks: P3121 is read as 3
  // with subscript 1, then 2 and 1. A minus sign becomes an overline only with the LaTeX flag, so
  // HTML alone keeps "-3". With both flags the subscript takes the HTML form and the bar the LaTeX
  // one.
  const Case cases[] = {
      {"P 21 21 21", true, false, "P 2<sub>1</sub> 2<sub>1</sub> 2<sub>1</sub>"},
      {"P 41 21 2", false, true, "P 4\\sb{1} 2\\sb{1} 2"},
      {"R -3 c", false, true, "R \\overline{3} c"},
      {"R -3 c", true, false, "R -3 c"},
      {"P -6 m 2", false, true, "P \\overline{6} m 2"},
      {"P3121", true, false, "P3<sub>1</sub>21"},
      {"P4232", false, true, "P4\\sb{2}32"},
      {"P 21 -1", true, true, "P 2<sub>1</sub> \\overline{1}"},
      {"P 21/c", false, false, "P 21/c"},
  };
  for (const Case& c : cases) {
    std::string s = c.symbol;
    co::space_group_subscripts(s, c.html, c.latex);
    EXPECT_EQ(s, c.expected) << c.symbol;
  }
  co::CIF_item_texts.clear();
  // The crystal system decides which parameters the sentence names. Monoclinic gives five parts,
  // a, b, c, beta and the volume; b has no text here and comes out as "?".
  co::CIF_item_texts["_space_group_crystal_system"] = "Monoclinic";
  co::CIF_item_texts["_cell_length_a"] = "10.123(2)";
  co::CIF_item_texts["_cell_angle_beta"] = "98.76(2)";
  co::CIF_item_texts["_cell_volume"] = "851.2(3)";
  const std::vector<std::string> html = co::report_cell_parameters("HTML");
  ASSERT_EQ(html.size(), 5u);
  EXPECT_EQ(html[0], "a = 10.123(2), ");
  EXPECT_EQ(html[1], "b = ?, ");
  EXPECT_EQ(html[3], "&beta; = 98.76(2) \xC2\xB0, ");
  EXPECT_EQ(html[4], "<i>V</i> = 851.2(3) \xC3\x85<sup>3</sup>.");
  // With an unknown crystal system no edge or angle is named and only the volume is left.
  co::CIF_item_texts["_space_group_crystal_system"] = "?";
  EXPECT_EQ(co::report_cell_parameters("LATEX"), std::vector<std::string>{"$V = 851.2(3)$ \\AA$^3$, "});
  // The volume is still set, so the empty result comes from the format name, which is matched with
  // its case.
  EXPECT_TRUE(co::report_cell_parameters("html").empty());
  co::CIF_item_texts.clear();
}

// The report of a CIF with geometry loops: the rows, the symmetry notes, the
// torsion limit, the fixed benchtop paragraph of the benchtop diffractometer
// chosen in the settings, and HTML that its reader takes.
TEST(ReportText, GeometryTablesAndTheirSymmetryNotes) {
  fresh();
  suite_testing::in_scratch_dir here;
  // Slot 15 holds the measurement device type, and its text selects the benchtop paragraph looked
  // for in the HTML below. fresh() does not reset it, so it is cleared at the end of the test.
  calc_settings::current_CIF_texts[15] = "'Bruker SMART X2S benchtop'";
  // Copied into the scratch folder because the reports are written to the current folder under
  // names built from the stem: report.cif gives report_structural_report.txt, .ltx and .html.
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/report.cif", "report.cif");
  testing::internal::CaptureStdout();
  const std::vector<std::string> files = co::create_report("report.cif", true, true, true);
  const std::string screen = testing::internal::GetCapturedStdout();
  ASSERT_EQ(files.size(), 3u) << screen;
  EXPECT_EQ(screen.find("does not exist"), std::string::npos);  // no picture looked for with the text report
  const std::string text = read_file("report_structural_report.txt");
  const std::string ten(10, ' ');
  for (const std::string& row :
       {ten + "C1   - C2       = 1.523(3)", ten + "C1   - O1_#1    = 1.401(2)", ten + "C2   - O1_#1    = 1.402(2)",
        ten + "O1   - O2_#2    = 2.801(2)", ten + " #1   -x+1, -y, -z              T = [ 1,  0,  0]",
        ten + " #2   -x, y+1/2, -z+1/2         T = [ 0, -1,  0]",
        ten + "C1       - C2       - C3       - O1_#1    = -179.2(3)", ten + "O1       - C2       - C3       - C4       = 65.4(2)",
        ten + "O1             0.1            0.2            0.3            ?              ?",
        ten + "H1             -0.123456(1"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
  // The first match of the unsigned text has to be the tail of the negative one, one character
  // further on. If both were missing, npos would be compared with npos + 1, which is 0, and the
  // check would still fail.
  EXPECT_EQ(text.find("179.2(3)\n"), text.find("-179.2(3)\n") + 1);  // only the negative one is listed
  EXPECT_EQ(text.find("Table 3."), std::string::npos);
  const std::string ltx = read_file("report_structural_report.ltx");
  EXPECT_NE(ltx.find("\\SousTitre{Anisotropic displacement parameters (\\AA$^2$)}"), std::string::npos);
  EXPECT_NE(ltx.find("$P 2\\sb{1}/c$"), std::string::npos);
  EXPECT_NE(ltx.find("transmission is  87.5 :100"), std::string::npos);
  EXPECT_NE(ltx.find("\\end{document}"), std::string::npos);
  const std::string html = read_file("report_structural_report.html");
  EXPECT_NE(html.find("<i>V</i> = 851.2(3) \xC3\x85<sup>3</sup>. They are based"), std::string::npos);
  // The two row styles alternate and the first row takes ligne_2. The reader check below confirms
  // this order and the total of six rows.
  EXPECT_LT(html.find("<span class=\"ligne_2\">"), html.find("<span class=\"ligne_1\">"));
  // The reader's own source is put in front of the script, which uses the name html_reader. It
  // does not need gemmi, so nothing is skipped here.
  EXPECT_EQ(python_check(html_reader_check() +
                             "page = html_reader.Page(sys.argv[1])\n"
                             "spans = [s for s in page.all('span') if s.cls in ('ligne_1', 'ligne_2')]\n"
                             "assert len(spans) == 6, [s.text for s in spans]\n"
                             "assert [s.cls for s in spans][:2] == ['ligne_2', 'ligne_1']\n"
                             "assert any('O1_#1' in s.text for s in spans)\n"
                             "assert any('SMART X2S' in p.text for p in page.all('p'))\n",
                         "report_structural_report.html"),
            "");
  // HTML alone looks for the picture: the first candidates are announced missing.
  std::ofstream("ortep.gif") << "GIF89a";
  testing::internal::CaptureStdout();
  // The first argument asks for HTML. The two names tried earlier are reported missing; ortep.gif,
  // made above, exists and ends up in the page, which replaces the one from the first call.
  co::create_report("report.cif", true, false, false);
  const std::string second = testing::internal::GetCapturedStdout();
  EXPECT_NE(second.find(" >>> mo_x_0m_293K_ortep.gif does not exist !"), std::string::npos) << second;
  EXPECT_NE(second.find(" >>> platon_ortep.gif does not exist !"), std::string::npos);
  EXPECT_NE(read_file("report_structural_report.html").find("<center><img width=600 src=\"ortep.gif\"></center>"), std::string::npos);
  calc_settings::current_CIF_texts[15].clear();
}

}  // namespace

namespace {

// Each experiment block lays its items out in its own columns, and the
// file they make stays a CIF that an independent reader takes.
TEST(ExperimentBlocks, ItemColumnsAndParse) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The texts of a diffractometer that the settings name: each block is
  // written as the settings naming its diffractometer give it.
  for (std::size_t k = 8; k <= 28; ++k) calc_settings::current_CIF_texts[k] = "t" + std::to_string(k);
  // Assigns all four device flags on each call, so a flag from the previous case cannot stay up.
  // DATACOL and EVAL_PROGRAMS share the flag of APEX, and a code that names no device lowers all
  // four.
  const auto settings_name = [](std::string_view code) {
    calc_settings::Device_Settings& d = calc_settings::device;
    d.device_APEX = code == "APEX" || code == "DATACOL" || code == "EVAL_PROGRAMS";
    d.device_X2S = code == "X2S";
    d.device_KCCD = code == "KCCD";
    d.device_SAPHIRE = code == "XCALIBUR";
  };
  // The absorption values as the atomic-data module hands them over: mu as
  // an input CIF gave it, Tmax known, Tmin not.
  co::Absorption_State = [] {
    co::Absorption_Values a;
    a.mu_input_text = "0.123";
    a.transmission_max = 0.85f;
    return a;
  };
  // The destructor takes the hook out on every way out of the test, including the early return of
  // GTEST_SKIP, so later tests do not see these absorption values.
  struct Unhook {
    ~Unhook() { co::Absorption_State = nullptr; }
  } unhook;
  // Builds the expected line with the value starting in the given column, counted from 1: a
  // 16-character tag with column 40 gets 39 - 16 = 23 blanks. The tag must not be longer than
  // column - 1, because the unsigned subtraction would wrap.
  const auto at = [](std::string_view tag, std::size_t column, std::string_view value) {
    return std::string(tag) + std::string(column - 1 - tag.size(), ' ') + std::string(value);
  };
  // Each code also names its data block. The layouts differ on purpose: XCALIBUR puts values on
  // the next line, COMPUTER_PROGRAMS quotes them, and TMAX includes the leading blanks of its
  // number field.
  const struct {
    const char* code;
    std::vector<std::string> lines;
  } cases[] = {
      {"ABSORPTION", {at("_exptl_absorpt_coefficient_mu", 55, "0.123")}},
      {"TMIN", {at("_exptl_absorpt_correction_T_min", 54, "?")}},
      {"TMAX", {at("_exptl_absorpt_correction_T_max", 55, "  0.850")}},
      {"DATACOL", {at("_diffrn_measurement_device_type", 40, "t15"), at("_diffrn_detector", 40, "t17")}},
      {"X2S", {at("_diffrn_measurement_method", 36, "t16"), at("_diffrn_detector_area_resol_mean", 36, "t18")}},
      {"APEX", {at("_diffrn_radiation_probe", 36, "t13"), at("_computing_data_reduction", 34, "t23")}},
      {"KCCD", {at("_diffrn_source", 40, "t8"), at("_diffrn_measurement_device", 40, "t14")}},
      {"XCALIBUR", {"_diffrn_detector_area_resol_mean\nt18", "_computing_cell_refinement\n          t22"}},
      {"COMPUTER_PROGRAMS", {at("_computing_structure_solution", 34, "'t24'"), at("_computing_publication_material", 34, "'t28'")}},
      {"EVAL_PROGRAMS", {at("_computing_data_collection", 32, "")}},
  };
  ru::open(co::CIF_unit, "experiment.cif", {.status = "replace"});
  // One data block per device, since the device blocks share their tags.
  for (const auto& c : cases) {
    ru::write_line(co::CIF_unit, std::string("data_") + c.code);
    // Has to come before the block is written, since the block takes its texts according to the
    // device flag that is up.
    settings_name(c.code);
    co::write_CIF_file(c.code);
  }
  ru::close(co::CIF_unit);
  const std::string text = read_file("experiment.cif");
  // The newline in front ties each expected text to the start of a line; its end is left open, so
  // this checks columns and not what follows the value.
  for (const auto& c : cases)
    for (const std::string& l : c.lines) EXPECT_NE(text.find("\n" + l), std::string::npos) << c.code << ": " << l << "\n" << text;
  EXPECT_EQ(text.find("_computing_data_collection         t21"), std::string::npos);  // only in an archive
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // v takes the value from the first data block that has the tag, and next raises an error if no
  // block has it, which fails the check. The blanks around 0.850 are gone because gemmi splits the
  // file into tokens.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "d = gemmi.cif.read_file(sys.argv[1])\n"
                         "v = lambda t: next(b.find_value(t) for b in d if b.find_value(t) is not None)\n"
                         "assert v('_exptl_absorpt_coefficient_mu') == '0.123'\n"
                         "assert v('_exptl_absorpt_correction_T_max') == '0.850'\n"
                         "assert v('_exptl_absorpt_correction_T_min') == '?'\n"
                         "assert v('_diffrn_source') == 't8' and v('_diffrn_radiation_probe') == 't13'\n"
                         "assert gemmi.cif.as_string(v('_computing_publication_material')) == 't28'\n",
                         "experiment.cif"),
            "");
}

}  // namespace
