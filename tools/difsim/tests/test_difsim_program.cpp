// Difsim as a program on an X server, driven by the kit's event script: it
// writes and loads the template, calculates its pattern, starts the plotter
// (a stand-in beside it) on the pattern file, shows the listing and
// exits, its window within a screen of 1366 by 768; a file it saved reads back
// whatever its title holds, and a group given by operators alone is saved by
// its operators; the calculator reads a file it saved to the occupancies
// Difsim took.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

TEST(DifsimProgram, CalculatesTheTemplatePatternStartsThePlotterAndShowsTheListing) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  const fs::path plotter = dir / "bin" / "lumeo-2006";
  std::ofstream(plotter) << "#!/bin/sh\necho \"$@\" > \"" << (dir / "plotted.txt").string() << ".part\"\nmv \""
                         << (dir / "plotted.txt").string() << ".part\" \"" << (dir / "plotted.txt").string() << "\"\n";
  fs::permissions(plotter, fs::perms::owner_all);
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  const std::string script = "timeout 120\n"
                             "wait window 0\n"
                             "grab window 0 " + picture("start.png") + "\n"
                             "command 0 40014\n"
                             "file SrTiO3_Template.cfl\n"
                             "grab window 0 " + picture("template.png") + "\n"
                             "command 0 40009\n"
                             "command 0 40013\n"
                             "wait window \"Dfsm Text Editor\"\n"
                             "grab window \"Dfsm Text Editor\" " + picture("listing.png") + "\n"
                             "close window \"Dfsm Text Editor\"\n"
                             "command 0 40008\n"
                             "wait exit\n";
  // Difsim runs from the folder of the stand-in plotter, which it starts as its own.
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string pattern = suite_testing::read_file(dir / "SrTiO3_Template_dfsm.dat");
  EXPECT_TRUE(pattern.starts_with("!Powder diffraction pattern calculation for SrTiO3  => lambda,Ls,Gs:  1.5600"))
      << pattern.substr(0, 200);
  EXPECT_NE(pattern.find("\n    1.0000    0.0500  140.0000\n"), std::string::npos);
  EXPECT_NE(suite_testing::read_file(dir / "SrTiO3_Template.powder").find(" => Lambda:    1.56000"), std::string::npos);
  for (int tries = 0; tries < 100 && !fs::exists(dir / "plotted.txt"); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(suite_testing::read_file(dir / "plotted.txt"), "SrTiO3_Template_dfsm.dat\n");
  for (const char* name : {"start.png", "template.png", "listing.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(name))).isNull()) << name;
  // The window, with the structure in it, fits the screen of 1366 by 768 the test runs on.
  const QSize window = QImage(QString::fromStdString(picture("template.png"))).size();
  EXPECT_LE(window.width(), 1366);
  EXPECT_LE(window.height(), 768);
}

// The title goes first in the file that Difsim saves; one that holds the
// letters of a keyword inside a word ("a supercell test") is not taken for
// the CELL line, so the file opens again and its pattern is calculated.
TEST(DifsimProgram, AFileSavedWithAKeywordInItsTitleOpensAgain) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  const fs::path plotter = dir / "bin" / "lumeo-2006";
  std::ofstream(plotter) << "#!/bin/sh\nexit 0\n";
  fs::permissions(plotter, fs::perms::owner_all);
  const std::string script = "timeout 120\n"
                             "wait window 0\n"
                             "command 0 40014\n"
                             "file titled.cfl\n"
                             "text 102 1002 \"a supercell test\"\n"
                             "command 0 40003\n"
                             "command 0 40004\n"
                             "command 0 40002\n"
                             "file titled.cfl\n"
                             "command 0 40009\n"
                             "command 0 40008\n"
                             "wait exit\n";
  // Difsim runs from the folder of the stand-in plotter, which it starts as its own.
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(suite_testing::read_file(dir / "titled.cfl").starts_with("Title a supercell test\nCell "))
      << suite_testing::read_file(dir / "titled.cfl");
  const std::string pattern = suite_testing::read_file(dir / "titled_dfsm.dat");
  EXPECT_TRUE(pattern.starts_with("!a supercell test")) << pattern.substr(0, 200);
}

// A CFL file of the calculator's older form gives its title on a TITL line:
// Difsim takes it as its title and saves it, where it kept its default.
TEST(DifsimProgram, AnOldCalculatorFilesTitlLineIsItsTitle) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream(dir / "old.cfl") << "TITL SrTiO3 test\n"
      "!  Automatically generated CFL file (tabulon): Occ is the site occupation factor, m/M for a full site\n"
      "CELL   3.905347 3.905347 3.905347   90.000   90.000   90.000\nSPGR P m -3 m\n"
      "ATOM    Sr1    Sr  0.00000  0.00000  0.00000  0.55000 0.020833334\n"
      "ATOM    Ti1    Ti  0.50000  0.50000  0.50000  0.35000 0.020833334\n"
      "ATOM     O1     O  0.50000  0.50000  0.00000  0.60000  0.05625\n";
  const std::string script = "timeout 120\nwait window 0\ncommand 0 40002\nfile old.cfl\n"
                             "command 0 40006\nfile saved.cfl\ncommand 0 40008\nwait exit\n";
  const suite_testing::scripted_run run = suite_testing::run_scripted(DIFSIM_PROGRAM, script, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(suite_testing::read_file(dir / "saved.cfl").starts_with("Title SrTiO3 test\nCell "))
      << suite_testing::read_file(dir / "saved.cfl");
}

// A file whose ATOM line cannot be read, or a CIF whose operators are of no
// crystallographic group (-x,-y,z+1/5: its square translates by 2/5 of c,
// where the group of 10 they generate was used), is refused with the box of
// the errors: its structure is not taken, and the structure held before (the
// template's) is the one saved next.
TEST(DifsimProgram, AFileWithAnAtomLineThatCannotBeReadIsRefused) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bad.cfl") << "Title bad oxygen\nCell 5.0 5.0 5.0 90 90 90\nSpgr P m -3 m\n"
                                    "Atom Ti Ti 0 0 0 0.5\nAtom O O 0.5 abc 0 0.5\n";
  fs::copy_file(std::string(STRUCTFILES_TEST_DATA) + "/robustness/cif_translation_of_a_fifth.cif", dir / "bad.cif",
                fs::copy_options::overwrite_existing);
  for (const char* bad : {"bad.cfl", "bad.cif"}) {
    fs::remove(dir / "kept.cfl");
    const std::string script = std::string("timeout 120\n"
                                           "wait window 0\n"
                                           "command 0 40002\n"
                                           "file ") +
                               bad +
                               "\n"
                               "wait dialog \"Error Message\"\n"
                               "button \"Error Message\" 1\n"
                               "command 0 40014\n"
                               "file kept.cfl\n"
                               "command 0 40008\n"
                               "wait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    EXPECT_EQ(run.status, 0) << bad << run.output;
    EXPECT_FALSE(fs::exists(dir / "bad_dfsm.dat")) << bad;
    const std::string kept = suite_testing::read_file(dir / "kept.cfl");
    EXPECT_NE(kept.find("\nAtom   Sr"), std::string::npos) << bad << "\n" << kept;
    EXPECT_EQ(kept.find("bad oxygen"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("Cl1"), std::string::npos) << kept;
  }
}

// A field that cannot be read stops the reading of the dialog at its step with
// the step's message: the values read before it are stored, the failing one
// and those after it keep what the state held (the template written next shows
// the state).
TEST(DifsimProgram, AFieldThatCannotBeReadLeavesItsValueAsItWas) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  const std::string script = "timeout 120\n"
                             "wait window 0\n"
                             "command 0 40014\n"
                             "file first.cfl\n"
                             "text 102 1017 2.0\n"
                             "text 102 1023 1.2.3\n"
                             "command 0 40009\n"
                             "wait dialog \"Error Message\"\n"
                             "button \"Error Message\" 1\n"
                             "command 0 40014\n"
                             "file second.cfl\n"
                             "command 0 40008\n"
                             "wait exit\n";
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "first_dfsm.dat"));
  const std::string first = suite_testing::read_file(dir / "first.cfl");
  const std::string second = suite_testing::read_file(dir / "second.cfl");
  const auto line_of = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  };
  EXPECT_NE(line_of(second, "Lambda"), line_of(first, "Lambda")) << second;
  EXPECT_NE(line_of(second, "Lambda").find("2.0"), std::string::npos) << second;
  EXPECT_FALSE(line_of(first, "Backgd").empty()) << first;
  EXPECT_EQ(line_of(second, "Backgd"), line_of(first, "Backgd")) << second;
}

}  // namespace

namespace {

// Opening a published CIF and saving it: every atom line holds B = 8 pi^2
// U_iso_or_equiv of the file, its Uani atoms as its Uiso ones; a CIF of more
// atoms than the atom table holds is refused with a box, and the structure
// shown before (the template's) is the one saved next.
TEST(DifsimProgram, ACifOpensWithTheBOfEveryAtomAndOneOfTooManyAtomsIsRefused) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  fs::copy_file(std::string(STRUCTFILES_TEST_DATA) + "/real/thpp.cif", dir / "thpp.cif",
                fs::copy_options::overwrite_existing);
  std::ofstream many(dir / "many.cif");
  many << "data_many\n_cell_length_a 30\n_cell_length_b 30\n_cell_length_c 30\n_cell_angle_alpha 90\n"
          "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
          "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
  for (int i = 1; i <= 150; ++i) many << "Na" << i << " 0." << 100 + i << " 0.5 0.5 0.01\n";
  many.close();
  const std::string script = "timeout 120\n"
                             "wait window 0\n"
                             "command 0 40002\n"
                             "file thpp.cif\n"
                             "command 0 40003\n"
                             "command 0 40014\n"
                             "file SrTiO3_Template.cfl\n"
                             "command 0 40002\n"
                             "file many.cif\n"
                             "wait dialog \"Error Message\"\n"
                             "button \"Error Message\" 1\n"
                             "command 0 40003\n"
                             "command 0 40008\n"
                             "wait exit\n";
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;

  // the atom lines of the saved file: "Atom ", label (A8), symbol (A4), x, y, z (3F14.4), Biso, Occ (2F12.4)
  std::map<std::string, double> biso;
  std::istringstream saved(suite_testing::read_file(dir / "thpp.cfl"));
  for (std::string line; std::getline(saved, line);) {
    if (!line.starts_with("Atom ") || line.size() < 71) continue;
    std::istringstream label(line.substr(5, 8));
    std::string name;
    label >> name;
    biso[name] = std::stod(line.substr(59, 12));
  }
  ASSERT_EQ(biso.size(), 18u) << suite_testing::read_file(dir / "thpp.cfl");
  // U_iso_or_equiv of the file: F1 Uani 0.029513, N3 Uiso 0.020782, C7B Uani 0.029466
  const double eight_pi2 = 8.0 * M_PI * M_PI;
  EXPECT_NEAR(biso["F1"], eight_pi2 * 0.029513, 1e-4);
  EXPECT_NEAR(biso["N3"], eight_pi2 * 0.020782, 1e-4);
  EXPECT_NEAR(biso["C7B"], eight_pi2 * 0.029466, 1e-4);

  const std::string kept = suite_testing::read_file(dir / "many.cfl");
  EXPECT_NE(kept.find("Spgr P m -3 m"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\nAtom Sr"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("Na1"), std::string::npos) << kept;
}

// A CIF whose group is given by operators alone, that no table setting gives
// (P 21/c with its origin moved by a/4), is saved with one Symm line per
// operator, not a blank Spgr line; the saved file opens again and is saved
// with the same operators.
TEST(DifsimProgram, AGroupGivenByOperatorsIsSavedByItsOperators) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "shift.cif")
      << "data_shift\n_cell_length_a 5.5\n_cell_length_b 6.6\n_cell_length_c 7.7\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 104.5\n_cell_angle_gamma 90\nloop_\n_space_group_symop_operation_xyz\n'x,y,z'\n"
         "'-x+1/2,y+1/2,-z+1/2'\n'-x+1/2,-y,-z'\n'x,-y+1/2,z+1/2'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
         "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
         "Ni1 Ni 0.25 0 0 0.005\nCl1 Cl 0.31 0.42 0.13 0.01\n";
  const std::string operators = "Symm x,y,z\nSymm -x+1/2,y+1/2,-z+1/2\nSymm -x+1/2,-y,-z\nSymm x,-y+1/2,z+1/2\n";
  for (const char* input : {"shift.cif", "shift.cfl"}) {
    const std::string script = std::string("timeout 120\nwait window 0\ncommand 0 40002\nfile ") + input +
                               "\ncommand 0 40003\ncommand 0 40008\nwait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    EXPECT_EQ(run.status, 0) << input << run.output;
    const std::string saved = suite_testing::read_file(dir / "shift.cfl");
    EXPECT_NE(saved.find(operators), std::string::npos) << input << "\n" << saved;
    EXPECT_EQ(saved.find("Spgr"), std::string::npos) << input << "\n" << saved;
    EXPECT_NE(saved.find("\nAtom Ni1"), std::string::npos) << input << "\n" << saved;
  }
}

// CIF files that were refused open with their groups (those gemmi reads): a
// symbol written without quotes (Pnma), six operators that do not form a
// group, cell values on the lines after their items, and the operators of F
// m -3 m listed twice (384 rows, more than a group holds): the listing of
// the pattern says how the operators were taken, and the file saved gives
// the group.
TEST(DifsimProgram, ACifOfAnUnquotedSymbolOrOfOperatorsThatDoNotFormAGroupOpensWithItsGroup) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "lumeo-2006") << "#!/bin/sh\nexit 0\n";
  fs::permissions(dir / "bin" / "lumeo-2006", fs::perms::owner_all);
  const struct {
    const char* fixture;
    const char* spgr;
    const char* note;  // in the listing, empty for none
  } cases[] = {
      {"cif_hm_unquoted.cif", "Spgr P n m a", ""},
      {"cif_six_of_twelve_operators.cif", "Spgr P 63 m c",
       " => The 6 symmetry operators of the file do not form a group: the group they generate, P 63 m c of 12 "
       "operators, is used\n"},
      {"cif_cell_on_next_lines.cif", "Spgr P 21/c", ""},
      {"cif_operators_listed_twice.cif", "Spgr F m -3 m",
       " => 192 of the 384 symmetry operators of the file repeat others (up to whole cells): each is taken once\n"},
  };
  for (const auto& c : cases) {
    fs::copy_file(std::string(STRUCTFILES_TEST_DATA) + "/robustness/" + c.fixture, dir / "x.cif",
                  fs::copy_options::overwrite_existing);
    fs::remove(dir / "x.powder");
    fs::remove(dir / "x.cfl");
    const std::string script =
        "timeout 120\nwait window 0\ncommand 0 40002\nfile x.cif\ncommand 0 40009\ncommand 0 40003\n"
        "command 0 40008\nwait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    EXPECT_EQ(run.status, 0) << c.fixture << run.output;
    const std::string listing = suite_testing::read_file(dir / "x.powder");
    EXPECT_NE(listing.find("=> CALCULATION OF"), std::string::npos) << c.fixture << "\n" << listing;
    const std::size_t note = listing.find(" symmetry operators of the file ");
    EXPECT_EQ(note != std::string::npos, *c.note != '\0') << c.fixture;
    if (*c.note != '\0') {
      EXPECT_NE(listing.find(c.note), std::string::npos) << c.fixture << "\n" << listing;
    }
    const std::string saved = suite_testing::read_file(dir / "x.cfl");
    EXPECT_NE(saved.find(std::string("\n") + c.spgr + "\n"), std::string::npos) << c.fixture << "\n" << saved;
  }
}

}  // namespace

namespace {

// A small job of Difsim's keywords: lead sulphate, its five atoms.
const std::string pbso4_job = "Title  PbSO4\n"
                              "Cell    8.4800   5.3980   6.9580   90.000   90.000   90.000\n"
                              "Spgr  P n m a\n"
                              "Jobtype   neutrons\n"
                              "Lambda  1.909\n"
                              "UVWX   0.0354  -0.076  0.0652  0.002\n"
                              "Pattern  10.0  0.05  155.9\n"
                              "Backgd   0.0\n"
                              "Size_LG  3000  2000\n"
                              "Atom Pb  Pb   0.18820  0.25000  0.16700  0.79000   0.50000\n"
                              "Atom S   S    0.06300  0.25000  0.68600  0.79000   0.50000\n"
                              "Atom O1  O   -0.09500  0.25000  0.60000  0.79000   0.50000\n"
                              "Atom O2  O    0.18100  0.25000  0.54300  0.79000   0.50000\n"
                              "Atom O3  O    0.08500  0.02600  0.80600  0.79000   1.00000\n";

// The job with the line that begins with `key` replaced.
std::string job_with(const std::string& key, const std::string& line) {
  std::string text = pbso4_job;
  const std::size_t at = text.find("\n" + key) + 1;
  text.replace(at, text.find('\n', at) - at, line);
  return text;
}

// Difsim opens the job and calculates its pattern, a stand-in plotter beside it.
suite_testing::scripted_run open_and_calculate(const fs::path& dir, const std::string& job, int seconds) {
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "lumeo-2006") << "#!/bin/sh\nexit 0\n";
  fs::permissions(dir / "bin" / "lumeo-2006", fs::perms::owner_all);
  std::ofstream(dir / "job.cfl") << job;
  const std::string script = "timeout " + std::to_string(seconds) +
                             "\nwait window 0\ncommand 0 40002\nfile job.cfl\ncommand 0 40009\ncommand 0 40008\nwait exit\n";
  return suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
}

// A value of a keyword line that is there but cannot be read whole, or is not
// finite, a wavelength not above 0 and a cell that floats cannot hold stop the
// job at the error box, whose text names the file, line and field: no pattern
// is calculated on a value the file does not hold, and the run, ending on the
// box (the script cannot choose Calculate), ends with the script's status 3. Answered, the box leaves the program
// going, and Exit ends it well, nothing written.
TEST(DifsimProgram, AKeywordValueThatIsNoNumberStopsTheJobAtTheErrorBox) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  const suite_testing::scripted_run stopped = open_and_calculate(dir, job_with("Lambda", "Lambda  NaN"), 5);
  EXPECT_EQ(stopped.status, 3) << stopped.output;
  EXPECT_FALSE(fs::exists(dir / "job_dfsm.dat") || fs::exists(dir / "job.powder"));

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Lambda", "Lambda  1/0"},      {"Lambda", "Lambda  -0.0"},
      {"Lambda", "Lambda  12a"},      {"Pattern", "Pattern  10.0  1.2.3  155.9"},
      {"Pattern", "Pattern  10.0  0.05  Inf"}, {"UVWX", "UVWX   0.0354  NaN  0.0652  0.002"},
      {"Backgd", "Backgd   1/0"},     {"Size_LG", "Size_LG  3000  12a"},
      {"Cell", "Cell    1e-45   5.3980   6.9580   90.000   90.000   90.000"},
  };
  for (const auto& [key, line] : cases) {
    std::ofstream(dir / "job.cfl") << job_with(key, line);
    const std::string script = "timeout 60\nwait window 0\ncommand 0 40002\nfile job.cfl\n"
                               "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\ncommand 0 40008\nwait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    EXPECT_EQ(run.status, 0) << line << run.output;
    EXPECT_FALSE(fs::exists(dir / "job_dfsm.dat") || fs::exists(dir / "job.powder")) << line;
  }
}

// What the keyword lines may hold beside their numbers still reads: a note
// after the values, commas between them, and values left out, which take the
// keyword's fall-back; the listing shows the values the pattern was made with.
TEST(DifsimProgram, KeywordLinesWithNotesCommasAndValuesLeftOutStillRead) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::string text = job_with("UVWX", "UVWX   0.0354, -0.076, 0.0652, 0.002");
  text.replace(text.find("Lambda  1.909"), 13, "Lambda  2.36 ! PG filter");
  text.replace(text.find("Size_LG  3000  2000"), 19, "Size_LG  3000 ! no Gaussian size");
  text.replace(text.find("Backgd   0.0"), 12, "Backgd");
  const suite_testing::scripted_run run = open_and_calculate(dir, text, 120);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = suite_testing::read_file(dir / "job.powder");
  for (const char* line : {" => Lambda:    2.36000\n", " => Resolution parameters UVWX:    0.03540  -0.07600   0.06520   0.00200\n",
                           " => Lorentzian and Gaussian sizes:    4900.00   4900.00\n",
                           " => Background level:   20.00000 counts\n"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << listing.substr(listing.find(" => CALC"));
  const std::string pattern = suite_testing::read_file(dir / "job_dfsm.dat");
  EXPECT_TRUE(pattern.starts_with("!PbSO4")) << pattern.substr(0, 200);
}

}  // namespace

namespace {

// The counts of a pattern file, after its title and range lines.
std::vector<double> pattern_counts(const fs::path& file) {
  std::istringstream in(suite_testing::read_file(file));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> counts;
  for (double y; in >> y;) counts.push_back(y);
  return counts;
}

// Lead sulphate as a CIF, its chemical occupancies those given.
std::string pbso4_cif(const std::string& pb, const std::string& o3) {
  return "data_pbso4\n_cell_length_a 8.48\n_cell_length_b 5.398\n_cell_length_c 6.958\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P n m a'\nloop_\n"
         "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
         "Pb Pb 0.1882 0.25 0.167 " + pb + " 0.01\nS S 0.063 0.25 0.686 " + pb + " 0.01\n"
         "O1 O -0.095 0.25 0.6 " + pb + " 0.01\nO2 O 0.181 0.25 0.543 " + pb + " 0.01\n"
         "O3 O 0.085 0.026 0.806 " + o3 + " 0.01\n";
}

// Difsim takes the occupancies of the file it opens as the other readers of
// structure files do. A CFL file gives the site fraction m/M times a factor
// common to the file times the chemical occupancy, the fullest site full:
// every occupancy doubled gives the pattern of the file as m/M, where it gave
// four times its intensities, and the listing names the factor and the site
// (O3 given 1.5 sets the factor 1.5). A CIF gives the chemical occupancies: a
// structure partly occupied keeps them, a fullest site fuller than full is
// read on its scale and said, and a negative occupancy is refused with the box
// of the errors, which names the file, the atom and its line, no pattern
// calculated.
TEST(DifsimProgram, OccupanciesOfTheFileOpenedAreTakenOnTheScaleOfTheFullestSite) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  const auto doubled = [](std::string text) {
    for (const auto& [from, to] : {std::pair{"1.00000\n", "2.00000\n"}, std::pair{"0.50000\n", "1.00000\n"}})
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
        text.replace(at, std::string(from).size(), to);
    return text;
  };
  const std::string over = job_with("Atom O3", "Atom O3  O    0.08500  0.02600  0.80600  0.79000   1.50000");
  const struct {
    const char* name;
    const char* file;
    std::string text;
    const char* same_as;  // the case whose pattern it gives, times the ratio
    double ratio;
    std::string note;
  } cases[] = {
      {"cfl as m/M", "job.cfl", pbso4_job, nullptr, 1.0, ""},
      {"cfl doubled", "job.cfl", doubled(pbso4_job), "cfl as m/M", 1.0,
       " => The occupancies are the site fraction m/M times 2.00000 times the chemical occupancy: the fullest site, "
       "of Pb, is taken as full\n"},
      {"cfl O3 at 1.5", "job.cfl", over, nullptr, 1.0,
       " => The occupancies are the site fraction m/M times 1.50000 times the chemical occupancy: the fullest site, "
       "of O3, is taken as full\n"},
      {"cif full", "job.cif", pbso4_cif("1.0", "1.0"), nullptr, 1.0, ""},
      {"cif doubled", "job.cif", pbso4_cif("2.0", "2.0"), "cif full", 1.0,
       " => The chemical occupancies fill the site of Pb 2.00000 times, more than full: they are taken as 2.00000 "
       "times the chemical occupancy, that site as full\n"},
      {"cif half occupied", "job.cif", pbso4_cif("0.5", "0.5"), "cif full", 0.25, ""},
      {"cif O3 at 1.5", "job.cif", pbso4_cif("1.0", "1.5"), nullptr, 1.0,
       " => The chemical occupancies fill the site of O3 1.50000 times, more than full: they are taken as 1.50000 "
       "times the chemical occupancy, that site as full\n"},
  };
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "lumeo-2006") << "#!/bin/sh\nexit 0\n";
  fs::permissions(dir / "bin" / "lumeo-2006", fs::perms::owner_all);
  std::map<std::string, std::vector<double>> patterns;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* old : {"job.cfl", "job.cif", "job_dfsm.dat", "job.powder"}) fs::remove(dir / old);
    std::ofstream(dir / c.file) << c.text;
    const std::string script = std::string("timeout 120\nwait window 0\ncommand 0 40002\nfile ") + c.file +
                               "\ncommand 0 40009\ncommand 0 40008\nwait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string listing = suite_testing::read_file(dir / "job.powder");
    if (c.note.empty()) {
      EXPECT_EQ(listing.find("occupancies"), std::string::npos) << listing;
    } else {
      EXPECT_NE(listing.find(c.note), std::string::npos) << listing;
    }
    // the counts less the background (20 for a CIF, which gives no Backgd line)
    const double background = std::string_view(c.file).ends_with(".cif") ? 20.0 : 0.0;
    std::vector<double>& counts = patterns[c.name] = pattern_counts(dir / "job_dfsm.dat");
    ASSERT_GT(counts.size(), 2000u);
    for (double& y : counts) y -= background;
    if (!c.same_as) continue;
    const std::vector<double>& want = patterns.at(c.same_as);
    ASSERT_EQ(counts.size(), want.size());
    double top = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      top = std::max(top, want[i]);
      worst = std::max(worst, std::fabs(counts[i] - c.ratio * want[i]));
    }
    EXPECT_GT(top, 1.0);
    EXPECT_LT(worst, 2e-4 * top + 2e-4) << "the largest difference from " << c.ratio << " times " << c.same_as;
  }

  std::ofstream(dir / "job.cif") << pbso4_cif("1.0", "-0.5");
  fs::remove(dir / "job_dfsm.dat");
  const std::string refused = "timeout 60\nwait window 0\ncommand 0 40002\nfile job.cif\n"
                              "wait dialog \"Error Message\"\ngrab dialog \"Error Message\" " +
                              (dir / "box.png").string() + "\nbutton \"Error Message\" 1\ncommand 0 40008\nwait exit\n";
  const suite_testing::scripted_run run =
      suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), refused, {}, {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "job_dfsm.dat"));
}

}  // namespace

namespace {

// A job of five decimals: its cell, atoms and wavelength, and a pattern that starts at 8.125
// in steps of 0.025.
const std::string five_decimals = "Title  PbSO4 five decimals\n"
                                  "Cell    8.47921   5.39775   6.95813   90.000   90.000   90.000\n"
                                  "Spgr  P n m a\n"
                                  "Jobtype   neutrons\n"
                                  "Lambda  1.909312\n"
                                  "UVWX   0.03541  -0.07602  0.06523  0.00201\n"
                                  "Pattern  8.125  0.025  60.0\n"
                                  "Backgd   0.0\n"
                                  "Size_LG  3000  2000\n"
                                  "Atom Pb  Pb   0.18817  0.25000  0.16701  0.79012   0.50000\n"
                                  "Atom S   S    0.06303  0.25000  0.68598  0.79000   0.50000\n"
                                  "Atom O1  O   -0.09502  0.25000  0.59997  0.79000   0.50000\n"
                                  "Atom O2  O    0.18103  0.25000  0.54302  0.79000   0.50000\n"
                                  "Atom O3  O    0.08503  0.02601  0.80599  0.79000   1.00000\n";

// Difsim opens a file, calculates its pattern and saves it as another, in one run.
suite_testing::scripted_run calculate_and_save_as(const fs::path& dir, const std::string& input,
                                                  const std::string& saved) {
  const std::string script = "timeout 120\nwait window 0\ncommand 0 40002\nfile " + input +
                             "\ncommand 0 40009\ncommand 0 40006\nfile " + saved + "\ncommand 0 40008\nwait exit\n";
  return suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
}

// The file Difsim saves gives back, opened again, the pattern it was saved from: the values
// are written with the decimals they were read with (a step of 0.025, where two decimals gave
// 0.03 and 1667 points in place of 2076; cell and atoms of five decimals, where four cut them),
// and the form shows them so (a start of 8.125 is calculated from 8.125, not 8.12). Saved and
// opened again, the file saved is the same; the pattern file says the range to its decimals.
TEST(DifsimProgram, AFileSavedGivesBackThePatternItWasSavedFrom) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "lumeo-2006") << "#!/bin/sh\nexit 0\n";
  fs::permissions(dir / "bin" / "lumeo-2006", fs::perms::owner_all);
  std::ofstream(dir / "job.cfl") << five_decimals;
  ASSERT_EQ(calculate_and_save_as(dir, "job.cfl", "saved.cfl").status, 0);
  ASSERT_EQ(calculate_and_save_as(dir, "saved.cfl", "again.cfl").status, 0);
  const std::string first = suite_testing::read_file(dir / "job_dfsm.dat");
  const std::string second = suite_testing::read_file(dir / "saved_dfsm.dat");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(second, first) << "the pattern of the file saved";
  EXPECT_EQ(suite_testing::read_file(dir / "again.cfl"), suite_testing::read_file(dir / "saved.cfl"));

  std::istringstream lines(first);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line, "    8.1250    0.0250   60.0000");
  EXPECT_EQ(pattern_counts(dir / "job_dfsm.dat").size(), 2076u);  // trunc((60 - 8.125)/0.025 + 1.02)

  const std::string saved = suite_testing::read_file(dir / "saved.cfl");
  for (const char* held : {"Cell    8.47921   5.39775   6.95813     90.00     90.00     90.00\n",
                           "Lambda     1.909312\n",
                           "Pattern        8.125       0.025       60.00\n",
                           "Atom Pb        Pb       0.18817        0.2500       0.16701     0.79012      0.5000\n",
                           "Atom O3        O        0.08503       0.02601       0.80599      0.7900      1.0000\n"})
    EXPECT_NE(saved.find(held), std::string::npos) << held << saved;
}

}  // namespace

namespace {

// The chemical occupancy of each atom, by its name in capitals, in the
// calculator's atom list (LST_ATOMS: number, name, label, x, y, z, Beq, Occ,
// Occ(%), Mult).
std::map<std::string, double> calculator_occupancies(const std::string& screen) {
  std::map<std::string, double> occ;
  const std::size_t head = screen.rfind("NAME     LABEL");
  if (head == std::string::npos) return occ;
  std::istringstream rows(screen.substr(screen.find('\n', head) + 1));
  std::string line;
  std::getline(rows, line);
  while (std::getline(rows, line)) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.size() != 10) break;
    occ[w[1]] = std::stod(w[8]);
  }
  return occ;
}

// A structure that Difsim opens and saves reads in the calculator as the
// occupancies Difsim took: the file it saves heads its atom lines as the
// suite's other CFL writers do, which says that Occ is the site occupation
// factor, m/M for a full site, where the calculator read it as the chemical
// occupancy and halved lead sulphate's atoms on its mirrors. Whether the
// structure came from a job of Difsim's keywords, from the calculator's own
// CFL file (whose title, on its TITLE line, Difsim takes and saves) or from
// a CIF, its lead half occupying its site (or full) comes back so.
TEST(DifsimProgram, AFileSavedReadsInTheCalculatorWithTheOccupanciesDifsimTook) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::create_directories(dir / "bin");
  const auto tabulon = [&](const std::string& keywords) {
    std::ofstream(dir / "keywords.cfl") << keywords;
    const int status = suite_testing::run_program(
        TABULON_PROGRAM, {"keywords.cfl"},
        {.output = (dir / "tabulon.txt").string(), .unset = {"TABULON", "LUMEO"},
         .set = {"HOME=" + dir.string(), "XDG_CONFIG_HOME=" + dir.string()}, .errors_to_output = true});
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "tabulon.txt");
    return suite_testing::read_file(dir / "tabulon.txt");
  };
  std::string half_lead_cif = pbso4_cif("1.0", "1.0");
  half_lead_cif.replace(half_lead_cif.find("Pb Pb 0.1882 0.25 0.167 1.0"), 27, "Pb Pb 0.1882 0.25 0.167 0.5");
  half_lead_cif.insert(half_lead_cif.find("_cell_length_a"), "_publ_section_title 'Lead sulphate, half its lead'\n");
  std::ofstream(dir / "half.cif") << half_lead_cif;
  tabulon("READ_CIF half.cif\nCREATE_CFL\n");
  ASSERT_TRUE(fs::exists(dir / "half_CIF.CFL"));
  std::ofstream(dir / "full.cif") << pbso4_cif("1.0", "1.0");
  std::ofstream(dir / "job.cfl") << job_with("Atom Pb", "Atom Pb  Pb   0.18820  0.25000  0.16700  0.79000   0.25000");

  const std::map<std::string, double> full = {{"PB", 1.0}, {"S", 1.0}, {"O1", 1.0}, {"O2", 1.0}, {"O3", 1.0}};
  std::map<std::string, double> half = full;
  half["PB"] = 0.5;
  const struct {
    const char* input;
    std::map<std::string, double> occupancies;
    const char* title;  // of the saved file; none for a CIF, which leaves the one before
  } cases[] = {{"job.cfl", half, "PbSO4"},
               {"half_CIF.CFL", half, "Lead sulphate, half its lead"},
               {"full.cif", full, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    fs::remove(dir / "saved.cfl");
    const std::string script = std::string("timeout 120\nwait window 0\ncommand 0 40002\nfile ") + c.input +
                               "\ncommand 0 40006\nfile saved.cfl\ncommand 0 40008\nwait exit\n";
    const suite_testing::scripted_run run =
        suite_testing::run_scripted(suite_testing::program_in_folder(DIFSIM_PROGRAM, dir / "bin"), script, {}, {});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string saved = suite_testing::read_file(dir / "saved.cfl");
    if (c.title) {
      EXPECT_TRUE(saved.starts_with(std::string("Title ") + c.title + "\n")) << saved;
    }
    EXPECT_NE(saved.find("\n!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ\nAtom Pb"),
              std::string::npos)
        << saved;
    const std::string screen = tabulon(saved + "LST_ATOMS\n");
    EXPECT_EQ(calculator_occupancies(screen), c.occupancies) << saved << screen;
  }
}

}  // namespace
