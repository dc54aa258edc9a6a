// Difsim's state and input file, offscreen: the start values, the keywords of
// a CFL file with their columns and fall-backs, the choice of the reader by
// the extension, the template, and a written file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "difsim_input.h"
#include "difsim_settings.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace di = difsim_input;
namespace ds = difsim_settings;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using ds::settings;

// The temporary stream closes at the end of the statement, so the text is on disk before a reader
// opens the file. An existing file of that name is replaced, which lets the loops below reuse
// case.cfl and many.cif.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Settings texts are compared without their surrounding blanks, so padding in a stored text cannot
// fail a comparison.
std::string trim(const std::string& text) { return lsu::trim(text); }

// Gives a test its own working directory, a running offscreen toolkit and fresh settings. The
// settings are one object shared by the reader, the writer and the tests, so without the reset a
// value read in one test would still stand in the next.
class DifsimInput : public testing::Test {
 protected:
  // The order matters: the directory is noted before it is left, and the platform is named before
  // the toolkit starts, since Qt chooses its platform when the application is created. The last
  // argument 0 of setenv keeps a platform already set in the environment.
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::WKitStart();
    // The assignment has to come first, because Set_Default_Settings leaves the supercell and
    // saving options as they stand; by itself it would not clear them.
    settings = {};
    ds::Set_Default_Settings();
  }
  // Undoes SetUp in reverse: the toolkit is shut down while the scratch directory is still
  // current, then the directory noted at the start is restored.
  void TearDown() override {
    gui::WKitShutdown();
    fs::current_path(start_);
  }
  // Reads the named file; the text of the error box it raised, or empty.
  std::string read_input(const std::string& name) {
    // The reader takes its file name from the settings, not from an argument, so the name is
    // stored before the call. A bare name is resolved in the scratch directory.
    lsu::assign_text(settings.input_file, name);
    // The responder has to exist before the read, so that an error box finds an answer queued
    // instead of waiting for a user. It also records the boxes it answered, which is how the text
    // is recovered.
    kt::Responder boxes({kt::Response{}});
    di::Read_Pattern_Input();
    // The text of the first box is returned; an empty result therefore means that no box was seen,
    // though the caller must still look at command_state to tell a file read (0) from a blank name
    // (-1).
    return boxes.seen().empty() ? std::string() : boxes.seen()[0].text;
  }

 private:
  // The directory to return to in TearDown; it is filled in SetUp before the change of directory.
  fs::path start_;
};

// Mixes the letter case of the keywords and the blanks after them on purpose, and holds three
// lines that fall back: SUPCEL without its fourth item, POWfile without a name, and REFLIST after
// the atoms. Other tests read it first as a known state of 3 atoms in P m -3 m.
const std::string srtio3 =
    "Title  Strontium titanate\n"
    "Cell 3.905 3.905 3.905 90 90 90\n"
    "Spgr P m -3 m\n"
    "Jobtype   xray\n"
    "LAMBDA 1.54\n"
    "UVWX  1.5 -0.1 0.2 0.003\n"
    "Pattern 5.0 0.02 120.0\n"
    "BACKGD 55\n"
    "Size_LG 800 1200\n"
    "SUPCEL 2 2 2\n"
    "RandomB 0.25\n"
    "POWfile\n"
    "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0\n"
    "Atom Ti Ti 0 0 0 0.34 1.0\n"
    "Atom O O 0.5 0 0 0.53 3.0\n"
    "REFLIST\n";

// The same check runs twice: on the fresh state, and after wavelength and base name were changed
// and the defaults set again. The distortion, N1 and the three flags are changed too, but must
// come through the second call unaltered.
TEST_F(DifsimInput, StartValuesAreRestoredAndTheSupercellOptionsKept) {
  const auto check = [] {
    EXPECT_EQ(trim(settings.title), "Default Difsim (neutrons)");
    EXPECT_EQ(settings.radiation, 1);
    EXPECT_FLOAT_EQ(settings.lambda, 1.56f);
    EXPECT_FLOAT_EQ(settings.U, 0.02f);
    EXPECT_FLOAT_EQ(settings.V, -0.02f);
    EXPECT_FLOAT_EQ(settings.W, 0.12f);
    EXPECT_FLOAT_EQ(settings.X, 0.0015f);
    EXPECT_FLOAT_EQ(settings.lorentzian_size, 4900.0f);
    EXPECT_FLOAT_EQ(settings.gaussian_size, 4900.0f);
    EXPECT_FLOAT_EQ(settings.tth_min, 1.0f);
    EXPECT_FLOAT_EQ(settings.tth_max, 140.0f);
    EXPECT_FLOAT_EQ(settings.step, 0.05f);
    EXPECT_FLOAT_EQ(settings.background, 20.0f);
    // The limit lies 10 degrees of 2theta beyond the end of the range: (140 + 10) / 2 = 75
    // degrees, so sin(75) / 1.56, about 0.619. It has to follow the wavelength and the range
    // whenever either changes.
    EXPECT_NEAR(settings.max_sinthl, std::sin(75.0 * M_PI / 180.0) / 1.56, 1e-6);
    EXPECT_TRUE(lsu::is_blank(settings.input_file) && lsu::is_blank(settings.base_name) &&
                lsu::is_blank(settings.output_file));
  };
  check();
  settings.lambda = 2.4f;
  lsu::assign_text(settings.base_name, "abc");
  settings.random_distortion = 0.3f;
  settings.N1 = 3;
  settings.supercell_active = settings.save_atom_list = settings.save_reflections = true;
  ds::Set_Default_Settings();
  check();
  EXPECT_FLOAT_EQ(settings.random_distortion, 0.3f);
  EXPECT_EQ(settings.N1, 3);
  EXPECT_TRUE(settings.supercell_active && settings.save_atom_list && settings.save_reflections);
}

TEST_F(DifsimInput, KeywordsAreReadFromTheirColumnsUpToTheFirstAtomLine) {
  write_file("srtio3.cfl", srtio3);
  // Set by hand before the read because the POWfile line gives no name: the output name is then
  // made of this base and _dfsm.dat.
  lsu::assign_text(settings.base_name, "srtio3");
  EXPECT_EQ(read_input("srtio3.cfl"), "");
  EXPECT_EQ(settings.command_state, 0);
  EXPECT_EQ(trim(settings.title), "Strontium titanate");
  EXPECT_EQ(settings.radiation, 0) << "xray";
  EXPECT_FLOAT_EQ(settings.lambda, 1.54f) << "one blank before the value";
  // Counted from 1, UVWX fills columns 1 to 4 and two blanks fill 5 and 6, so column 7 holds the 1
  // of 1.5. With one blank column 7 holds the decimal point, and what is left, .5, gives the U =
  // 0.5 that a case below expects.
  EXPECT_FLOAT_EQ(settings.U, 1.5f) << "two blanks: read whole from column 7";
  EXPECT_FLOAT_EQ(settings.X, 0.003f);
  EXPECT_FLOAT_EQ(settings.tth_min, 5.0f);
  EXPECT_FLOAT_EQ(settings.step, 0.02f);
  EXPECT_FLOAT_EQ(settings.tth_max, 120.0f);
  EXPECT_FLOAT_EQ(settings.background, 55.0f);
  EXPECT_FLOAT_EQ(settings.lorentzian_size, 800.0f);
  EXPECT_FLOAT_EQ(settings.gaussian_size, 1200.0f);
  EXPECT_FALSE(settings.supercell_active) << "three numbers without the fourth item cannot be read";
  EXPECT_FLOAT_EQ(settings.random_distortion, 0.25f);
  EXPECT_FALSE(settings.save_reflections) << "REFLIST after the atoms";
  EXPECT_EQ(trim(settings.output_file), "srtio3_dfsm.dat") << "a POWFILE line without a name";
  // The same margin with the values of this file: (120 + 10) / 2 = 65 degrees and a wavelength of
  // 1.54, so the limit was worked out again after the keywords were read.
  EXPECT_NEAR(settings.max_sinthl, std::sin(65.0 * M_PI / 180.0) / 1.54, 1e-6);
  EXPECT_EQ(settings.atoms.natoms, 3);
  // The count covers the whole file, with the atom lines and the REFLIST line after them, although
  // keywords are taken just up to the first atom.
  EXPECT_EQ(settings.input_lines.nlines, 16);

  // Lines of their own, each read after the defaults.
  const std::vector<std::pair<std::string, std::function<bool()>>> cases = {
      {"Jobtype   X-rays", [] { return settings.radiation == 0; }},
      {"JOBTYPE Neutr", [] { return settings.radiation == 1; }},
      {"Lambda", [] { return settings.lambda == 1.56f; }},
      {"Lambda ! no value", [] { return settings.lambda == 1.56f; }},
      {"Lambda 2.36 ! PG filter", [] { return settings.lambda == 2.36f; }},
      {"UVWX  0.1,0.2, 0.3 ,0.004", [] { return settings.U == 0.1f && settings.W == 0.3f && settings.X == 0.004f; }},
      {"Size_LG 800 ! the Gaussian size left out", [] { return settings.gaussian_size == 4900.0f; }},
      {"UVWX 1.5 -0.1 0.2 0.003", [] { return settings.U == 0.5f && settings.X == 0.003f; }},
      {"UVWX  0.1 0.2", [] { return settings.U == 0.02f && settings.W == 0.12f; }},
      {"SupCel    2   2   2    Y", [] { return settings.supercell_active && settings.save_atom_list && settings.N3 == 2; }},
      {"SUPCEL 3,1,2,n", [] { return settings.supercell_active && !settings.save_atom_list && settings.N1 == 3; }},
      {"RANDOMB", [] { return settings.random_distortion == 0.5f; }},
      {"Reflist ", [] { return settings.save_reflections; }},
      {"POWFILE  pattern.dat", [] { return trim(settings.output_file) == "pattern.dat"; }},
      {"Title One blank", [] { return trim(settings.title) == "One blank"; }},
      {"TITLEWORD x", [] { return trim(settings.title) == "Default Difsim (neutrons)"; }},
      {"Pattern 2 0.1", [] { return settings.tth_max == 140.0f && settings.step == 0.05f; }},
      // a tab is white space before a keyword as between its values, and a plus sign a number's
      {"\tLambda\t2.36", [] { return settings.lambda == 2.36f; }},
      {"  \t UVWX  +0.1 0.2 +0.3 0.004", [] { return settings.U == 0.1f && settings.W == 0.3f && settings.X == 0.004f; }},
  };
  // A list with too few values is dropped whole: UVWX with two numbers leaves U at 0.02 although
  // 0.1 was given, and Pattern with two leaves the step at 0.05. A comment after an exclamation
  // mark counts as no value.
  for (const auto& [line, holds] : cases) {
    // Both steps are repeated for each case, since a flag set by one line, such as
    // supercell_active, would outlast Set_Default_Settings and let a later case pass or fail
    // wrongly.
    settings = {};
    ds::Set_Default_Settings();
    // The line under test stands before the Atom line, because a keyword after the first atom is
    // not taken.
    write_file("case.cfl", "Cell 4 4 4 90 90 90\nSpgr P 1\n" + line + "\nAtom Fe Fe 0 0 0 0.5 1\n");
    EXPECT_EQ(read_input("case.cfl"), "") << line;
    EXPECT_TRUE(holds()) << line;
  }
}

// A value of a keyword line that is there but is no finite number (or no
// whole number where one is read), and a wavelength not above 0, are refused
// with the file, line, keyword and field: the file is not taken, and the state
// held before it stays. A cell that floats cannot hold is refused by the
// structure reader with its line.
TEST_F(DifsimInput, AKeywordValueThatIsNoNumberIsRefused) {
  // A good file is read first, so that its values (3 atoms, wavelength 1.54, step 0.02, V -0.1)
  // can show that a refused file changed nothing.
  write_file("sample.cfl", srtio3);
  ASSERT_EQ(read_input("sample.cfl"), "");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Lambda  NaN", "line 3, LAMBDA field lambda: 'NaN' is not a finite number"},
      {"Lambda  Inf", "line 3, LAMBDA field lambda: 'Inf' is not a finite number"},
      {"Lambda  12a", "line 3, LAMBDA field lambda: '12a' is not a finite number"},
      {"Lambda  1.2.3", "line 3, LAMBDA field lambda: '1.2.3' is not a finite number"},
      {"Lambda  1/0", "line 3, LAMBDA field lambda: '1/0' is not a finite number"},
      {"Lambda  -0.0", "line 3, LAMBDA field lambda: -0.0 is not a wavelength above 0"},
      {"Lambda  -1.5 ! negative", "line 3, LAMBDA field lambda: -1.5 is not a wavelength above 0"},
      {"UVWX   0.0354 1/0 0.0652 0.002", "line 3, UVWX field V: '1/0' is not a finite number"},
      {"Pattern  10.0 NaN 155.9", "line 3, PATTERN field step: 'NaN' is not a finite number"},
      {"Pattern  10.0 0.05 1e39", "line 3, PATTERN field 2theta max: '1e39' is not a finite number"},
      {"Backgd   12a", "line 3, BACKGD field level: '12a' is not a finite number"},
      {"Size_LG  3000 -Inf", "line 3, SIZE_LG field Gaussian size: '-Inf' is not a finite number"},
      {"RandomB  1.2.3", "line 3, RANDOMB field D: '1.2.3' is not a finite number"},
      {"SupCel 2 1.5 2 Y", "line 3, SUPCEL field N2: '1.5' is not a whole number"},
  };
  for (const auto& [line, message] : cases) {
    write_file("case.cfl", "Cell 4 4 4 90 90 90\nSpgr P 1\n" + line + "\nAtom Fe Fe 0 0 0 0.5 1\n");
    EXPECT_EQ(read_input("case.cfl"), "Error in case.cfl, " + message) << line;
    EXPECT_EQ(settings.command_state, 1) << line;
    // The refused file holds one atom and the sample three, so a count of 3 shows that the
    // structure was not replaced either.
    EXPECT_EQ(settings.atoms.natoms, 3) << line;
    EXPECT_FLOAT_EQ(settings.lambda, 1.54f) << line;
    EXPECT_FLOAT_EQ(settings.step, 0.02f) << line;
    EXPECT_FLOAT_EQ(settings.V, -0.1f) << line;
  }
  // As a float 1e-45 is the smallest value above zero, about 1.4e-45. The volume is then about
  // 5.3e-44 and still not zero, but its inverse, about 1.9e43, is beyond the float limit of
  // 3.4e38.
  write_file("cell.cfl", "Cell 1e-45 5.398 6.958 90 90 90\nSpgr P 1\nAtom Fe Fe 0 0 0 0.5 1\n");
  const std::string cell = read_input("cell.cfl");
  EXPECT_TRUE(cell.starts_with("Error in cell.cfl: ")) << cell;
  EXPECT_NE(cell.find("line 1"), std::string::npos) << cell;
  EXPECT_NE(cell.find("the cell volume or its inverse is zero or beyond the range of a real"), std::string::npos)
      << cell;
  EXPECT_EQ(settings.atoms.natoms, 3);
}

TEST_F(DifsimInput, TheReaderIsChosenByTheLastExtension) {
  // The name is in capitals, so the extension has to be recognised whatever its letter case.
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif", "PBSO4.CIF");
  EXPECT_EQ(read_input("PBSO4.CIF"), "");
  EXPECT_EQ(settings.command_state, 0);
  EXPECT_EQ(settings.atoms.natoms, 5);
  EXPECT_EQ(trim(settings.title), "Default Difsim (neutrons)") << "a CIF file leaves the title";

  // The content is a valid CFL file, but the last extension is bak: the name decides, not the text
  // or an earlier cfl in the name.
  write_file("a.cfl.bak", srtio3);
  EXPECT_EQ(read_input("a.cfl.bak"), "Extention file unknown!");
  EXPECT_EQ(settings.command_state, 1);
  // A name without an extension is tried with those of the known files; neither exists here, so
  // the answer is that of an unknown extension.
  EXPECT_EQ(read_input("nothing"), "Extention file unknown!");

  write_file("sample.cfl", srtio3);
  // With both files present the CIF is taken first, as its 5 atoms against the 3 of the CFL file
  // show. The completed name is stored back in input_file.
  fs::copy_file("PBSO4.CIF", "sample.cif");
  EXPECT_EQ(read_input("sample"), "");
  EXPECT_EQ(trim(settings.input_file), "sample.cif");
  EXPECT_EQ(settings.atoms.natoms, 5);
  // Once the CIF is gone, the same bare name leads to the CFL file.
  fs::remove("sample.cif");
  EXPECT_EQ(read_input("sample"), "");
  EXPECT_EQ(trim(settings.input_file), "sample.cfl");

  write_file("empty.cfl", "");
  EXPECT_NE(read_input("empty.cfl"), "");
  EXPECT_EQ(settings.command_state, 1);

  // A blank name is a state of its own, -1, apart from 0 for a file read and 1 for one refused.
  EXPECT_EQ(read_input(""), "") << "nothing to read, no box";
  EXPECT_EQ(settings.command_state, -1);
}

// A CIF of P 1 with n sodium atoms along the diagonal.
std::string sodium_cif(int n) {
  // The steps of 0.005 put atom 100 at 0.5 and atom 101 at 0.505, so the positions stay distinct
  // and inside the cell, and the number of atoms read is n.
  std::string text = "data_many\n_cell_length_a 30\n_cell_length_b 30\n_cell_length_c 30\n_cell_angle_alpha 90\n"
                     "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                     "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                     "_atom_site_U_iso_or_equiv\n";
  for (int i = 1; i <= n; ++i) {
    const std::string x = std::to_string(0.005 * i);
    text += "Na" + std::to_string(i) + " " + x + " " + x + " " + x + " 0.01\n";
  }
  return text;
}

// The atom table holds 100 atoms: a file of more is refused with a word, and
// the structure held before stays; a file of 100 is taken.
TEST_F(DifsimInput, AFileOfMoreAtomsThanTheTableHoldsIsRefused) {
  write_file("sample.cfl", srtio3);
  ASSERT_EQ(read_input("sample.cfl"), "");
  // One atom above the limit; the accepted file of 100 below tests the other side of the same
  // bound.
  write_file("many.cif", sodium_cif(101));
  EXPECT_EQ(read_input("many.cif"), "many.cif holds 101 atoms: Difsim takes at most 100");
  EXPECT_EQ(settings.command_state, 1);
  EXPECT_EQ(settings.atoms.natoms, 3);
  // The sodium file is in P 1, so the old symbol shows that the space group was kept along with
  // the atoms.
  EXPECT_EQ(trim(settings.spg.HM_Symb), "P m -3 m");
  write_file("many.cif", sodium_cif(100));
  EXPECT_EQ(read_input("many.cif"), "");
  EXPECT_EQ(settings.atoms.natoms, 100);
}

// Difsim's atoms are isotropic: the Uani atoms of a CIF take B = 8 pi^2 Ueq of
// the file, as gemmi reads it, and keep their labels and occupancies
// (published files: 16 Uani and 2 Uiso sites; 56 sites with riding
// hydrogens; a mineral whose anisotropic loop comes first).
TEST_F(DifsimInput, AnisotropicAtomsOfACifTakeTheirEquivalentB) {
  // The expected values come from gemmi as a second, independent reader; without the Python module
  // there is nothing to compare with and the test is skipped.
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string data = STRUCTFILES_TEST_DATA;
  for (const std::string& name : {std::string("thpp"), std::string("cu3182sup1"), std::string("grunerite_9000000")}) {
    SCOPED_TRACE(name);
    const std::string file = data + "/real/" + name + ".cif";
    // The script writes its lines to gemmi.txt in the scratch directory; a status other than 0
    // ends the test before an incomplete list is compared.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + data + "/gemmi_sites.py " + file + " > gemmi.txt").c_str()), 0);
    fs::copy_file(file, name + ".cif", fs::copy_options::overwrite_existing);
    ASSERT_EQ(read_input(name + ".cif"), "");
    std::ifstream in("gemmi.txt");
    std::string line;
    int i = 0, operators = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string tag, label, element;
      words >> tag;
      // Two whole numbers follow the group tag; the second overwrites the first and is the count
      // of operators used as M below. The group line must come before the sites, or the division
      // would be by 0.
      if (tag == "group") words >> operators >> operators;
      if (tag != "site") continue;
      double x, y, z, occ, u_iso;
      int mult;
      words >> label >> element >> x >> y >> z >> occ >> mult >> u_iso;
      ASSERT_LT(i, settings.atoms.natoms);
      // The atoms are counted from 1, so the index is raised before it is used; the assertion
      // above keeps it within the table.
      const auto& a = settings.atoms.atoms(++i);
      EXPECT_EQ(trim(a.label), label);
      EXPECT_NEAR(a.biso, 8.0 * M_PI * M_PI * u_iso, 1e-4) << label;
      // The table holds the site fraction, the chemical occupancy times m/M: a full atom on a site
      // of multiplicity 4 in a group of 8 operators is held as 0.5.
      EXPECT_NEAR(a.occ, occ * mult / operators, 1e-5) << label;
    }
    // Without this an empty list from the script would pass the loop unchecked; the next line then
    // rules out atoms beyond those listed.
    EXPECT_GT(i, 0);
    EXPECT_EQ(settings.atoms.natoms, i);
  }
}

// A Uani atom of a CIF that gives no U_iso_or_equiv takes the Ueq of its
// tensor: in a monoclinic cell Ueq = (U11 (a a*)^2 + U22 + U33 (c c*)^2 +
// 2 U13 a c a* c* cos(beta)) / 3, with a a* = c c* = 1 / sin(beta).
TEST_F(DifsimInput, AUaniAtomWithoutItsEquivalentTakesThatOfItsTensor) {
  // The atom loop has no displacement column at all, so the anisotropic loop is the one source of
  // a B for Cu1.
  write_file("tensor.cif",
             "data_tensor\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
             "_cell_angle_beta 110\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n"
             "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCu1 0.1 0.2 0.3\nloop_\n"
             "_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
             "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\nCu1 0.010 0.020 0.030 0 0.004 0\n");
  ASSERT_EQ(read_input("tensor.cif"), "");
  ASSERT_EQ(settings.atoms.natoms, 1);
  const double beta = 110.0 * M_PI / 180.0, s2 = std::sin(beta) * std::sin(beta);
  // With beta = 110 degrees the sum is about 0.0622 and Ueq 0.02073, so B is about 1.637. A plain
  // mean of the three diagonal terms, 0.02, would give 1.579, well outside the tolerance.
  const double u_eq = (0.010 / s2 + 0.020 + 0.030 / s2 + 2.0 * 0.004 * std::cos(beta) / s2) / 3.0;
  EXPECT_NEAR(settings.atoms.atoms(1).biso, 8.0 * M_PI * M_PI * u_eq, 1e-4);
}

TEST_F(DifsimInput, TemplateIsWrittenUnderTheChosenNameAndReadsBack) {
  {
    // The block ends the life of this responder before read_input sets up its own. The dialog
    // returns a full path, while the settings are expected to keep the bare name.
    kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("SrTiO3_Template.cfl")}}});
    di::Write_Pattern_Template();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_TRUE(answers.seen()[0].save);
    EXPECT_EQ(answers.seen()[0].title, "Saving Template for Difsim Calculation");
  }
  EXPECT_EQ(trim(settings.input_file), "SrTiO3_Template.cfl");
  EXPECT_EQ(trim(settings.base_name), "SrTiO3_Template");
  EXPECT_EQ(trim(settings.output_file), "SrTiO3_Template_dfsm.dat");
  EXPECT_EQ(suite_testing::read_file("SrTiO3_Template.cfl"),
            "Title  Powder diffraction pattern calculation for SrTiO3\n"
            "Cell     3.900   3.900  3.900   90.0  90.0  90.0\n"
            "Spgr  P m -3 m\n"
            "Jobtype   neutrons\n"
            "Lambda      1.56000\n"
            "UVWX         0.02000       -0.02000        0.12000        0.00150\n"
            "Pattern         1.00        0.05      140.00\n"
            "Backgd       20.000\n"
            "Size_LG    4900.00   4900.00\n"
            "POWfile SrTiO3_Template_dfsm.dat\n"
            "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
            "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
            "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n");
  // Moves the wavelength off the template's value, so that the 1.56 found afterwards must come
  // from the read and not from what was held before.
  settings.lambda = 2.0f;
  EXPECT_EQ(read_input("SrTiO3_Template.cfl"), "");
  EXPECT_FLOAT_EQ(settings.lambda, 1.56f);
  EXPECT_EQ(trim(settings.title), "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(trim(settings.spg.HM_Symb), "P m -3 m");
}

TEST_F(DifsimInput, WrittenFileReadsBackToTheSameState) {
  write_file("srtio3.cfl", srtio3);
  lsu::assign_text(settings.base_name, "srtio3");
  ASSERT_EQ(read_input("srtio3.cfl"), "");
  // Ten characters, two more than the atom line has room for, to show the cut in the written line.
  lsu::assign_text(settings.atoms.atoms(1).label, "Strontium1");
  settings.supercell_active = settings.save_atom_list = settings.save_reflections = true;
  settings.N1 = 2;
  settings.N2 = 3;
  settings.N3 = 1;
  // With a base name set, the file is written under it with the extension cfl and no dialog is
  // needed; the blank base at the end of the test takes the other way.
  lsu::assign_text(settings.base_name, "saved");
  di::Write_Pattern_Input();
  EXPECT_EQ(trim(settings.input_file), "saved.cfl");
  const std::vector<std::string> written = di::pattern_input_lines();
  EXPECT_EQ(written[0], "Title Strontium titanate");
  EXPECT_EQ(written[1], "Cell     3.9050    3.9050    3.9050     90.00     90.00     90.00");
  EXPECT_EQ(written[3], "Jobtype   X-rays");
  // Reflist, SupCel and RandomB are written ahead of the atoms, where the reader still takes
  // keywords; behind them they would be lost on reading back.
  EXPECT_EQ(written[9], "Reflist ");
  EXPECT_EQ(written[10], "SupCel    2   3   1    Y");
  EXPECT_EQ(written[11], "RandomB        0.250");
  EXPECT_EQ(written[12], "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ");
  EXPECT_EQ(written[13], "Atom Strontiu  Sr        0.5000        0.5000        0.5000      0.4400      1.0000")
      << "the label cut to 8 characters";
  // A label that fits replaces the long one, and the file is written again, so that the lines kept
  // in saved are those of the file read back below.
  lsu::assign_text(settings.atoms.atoms(1).label, "Sr");
  di::Write_Pattern_Input();
  const std::vector<std::string> saved = di::pattern_input_lines();

  // The copy is taken before the settings are cleared; without the clearing the supercell options
  // would still hold their values and the comparison would prove nothing about the file.
  const ds::Pattern_Settings before = settings;
  settings = {};
  ds::Set_Default_Settings();
  lsu::assign_text(settings.base_name, "saved");
  ASSERT_EQ(read_input("saved.cfl"), "");
  // The comparison is between formatted lines, so it asks that a value gives the same text again,
  // not that each float is the same to the last bit.
  EXPECT_EQ(di::pattern_input_lines(), saved);
  EXPECT_EQ(suite_testing::read_file("saved.cfl").substr(0, 25), "Title Strontium titanate\n");
  EXPECT_EQ(settings.title, before.title);
  EXPECT_EQ(settings.N2, 3);
  EXPECT_TRUE(settings.supercell_active && settings.save_atom_list && settings.save_reflections);

  // Without a base name the writer has to ask for one, and the cancelled dialog leaves the earlier
  // input_file in place.
  lsu::assign_text(settings.base_name, "");
  kt::Responder cancel({{.kind = kt::RespondFile, .confirm = false}});
  di::Write_Pattern_Input();
  EXPECT_EQ(trim(settings.input_file), "saved.cfl") << "a cancelled save dialog writes nothing";
}

// A value is shown and saved with the decimals it was read with, at least those of its field:
// read exactly (a keyword, a field of the dialog), it needs those that give it back; read by the
// structure reader, whose sums of digits stand a few steps of a float off (0.18817 held as
// 0.18817002), those of its file; and without a file to count them in (a CIF), the fewest that
// come within those steps. The decimals of a word leave out its trailing zeros.
TEST(DifsimDecimals, AValueIsWrittenWithTheDecimalsItWasReadWith) {
  const struct {
    float value;
    int width, decimals, written;  // written -1: not known; -2: read exactly (held_fixed)
    const char* text;
  } cases[] = {
      {0.025f, 12, 2, -2, "       0.025"},      {8.125f, 12, 2, -2, "       8.125"},
      {10.0f, 12, 2, -2, "       10.00"},       {0.00125f, 10, 4, -2, "   0.00125"},
      {1.540598f, 12, 5, -2, "    1.540598"},   {4900.0f, 10, 2, -2, "   4900.00"},
      {123456.789f, 10, 4, -2, " 123456.7891"},  // widened, one blank kept before the digits
      {0.18817002f, 14, 4, 5, "       0.18817"}, {8.479209f, 10, 4, 5, "   8.47921"},
      {0.78999996f, 12, 4, 2, "      0.7900"},   {0.18817002f, 14, 4, -1, "       0.18817"},
      {0.78999996f, 12, 4, -1, "      0.7900"},   {2.13183451f, 12, 4, -1, "     2.13183"},
      {0.500016f, 10, 4, -1, "  0.500016"},      {10.12345f, 10, 4, 5, "  10.12345"},
  };
  for (const auto& c : cases) {
    // The two ways to a text: held_text formats a value read exactly, while read_fixed builds a
    // format from the decimals written, which format_line then applies. For 0.78999996 with 2
    // decimals written the field's minimum of 4 wins and gives 0.7900; for 0.18817002 the 5
    // written win and give 0.18817.
    const std::string text = c.written == -2 ? ds::held_text(c.value, c.width, c.decimals)
                                             : runtime_format::format_line(
                                                   ds::read_fixed(c.value, c.width, c.decimals, c.written), c.value);
    EXPECT_EQ(text, c.text) << c.value << " " << c.written;
  }
  // An exponent shifts the count: 1.5E-3 is 0.0015 with 4 decimals, and 1.25e1 is 12.5 with 1. A
  // standard uncertainty in brackets is not counted, and a word that is no number gives -1, the
  // same mark read_fixed takes for decimals not known.
  for (const auto& [word, decimals] : std::vector<std::pair<std::string, int>>{
           {"0.18817(3)", 5}, {"  -0.09502 ", 5}, {"1.5E-3", 4}, {"8.4800", 2}, {"2", 0}, {"90.000", 0},
           {"1.25e1", 1}, {"abc", -1}, {"1.2.3", -1}, {"", -1}})
    EXPECT_EQ(di::decimals_written(word), decimals) << word;
}

TEST_F(DifsimInput, OpenTakesTheFileNameAndItsBase) {
  // A name with two dots, so that the base must lose just the last extension and stay job.v2.
  write_file("job.v2.cfl", srtio3);
  {
    kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("job.v2.cfl")}}});
    di::Select_Pattern_Input();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_FALSE(answers.seen()[0].save);
  }
  EXPECT_EQ(trim(settings.input_file), "job.v2.cfl");
  EXPECT_EQ(trim(settings.base_name), "job.v2");
  // Cancelling the open dialog blanks both names, unlike the cancelled save above, which keeps the
  // input file name.
  kt::Responder cancel({{.kind = kt::RespondFile, .confirm = false}});
  di::Select_Pattern_Input();
  EXPECT_TRUE(lsu::is_blank(settings.input_file) && lsu::is_blank(settings.base_name));
}

}  // namespace
