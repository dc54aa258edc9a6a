// sgpick as a program on an X server, driven by the kit's event script:
// started on a settings file, it checks the orthorhombic groups against a
// list of reflections of a structure in P n m a (intensities from sgtbx),
// lists them in its Info Window and in <code>.spg, and ends on "Exit"; a
// settings file that names no crystal system ends it with a failure.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// Runs sgpick in the scratch folder with the script and the arguments, HOME a folder of its own there.
suite_testing::scripted_run run_sgpick(const std::string& script, const std::vector<std::string>& args) {
  const fs::path home = suite_testing::scratch_path() / "home";
  fs::create_directories(home);
  return suite_testing::run_scripted(SGPICK_PROGRAM, script, args, {"HOME=" + home.string()});
}

TEST(SgpickProgram, ListsTheGroupsOfAReflectionFileAndEndsOnExit) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(SGPICK_DATA) / "pnma.hkl", dir / "pnma.hkl");
  std::ofstream(dir / "cawo.cfl") << "TITL CaO test in P n m a\nFILE pnma.hkl\nSYST O\nCELL 7.2 5.6 9.1 90 90 90\n";
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  const std::string script = "timeout 60\n"
                             "wait dialog 102\n"
                             "grab dialog 102 " + picture("dialog.png") + "\n"
                             "button 102 1028\n"
                             "wait window \"Info Window\"\n"
                             "grab window \"Info Window\" " + picture("listing.png") + "\n"
                             "button 102 1029\n"
                             "wait exit\n";
  const suite_testing::scripted_run run = run_sgpick(script, {"cawo"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = suite_testing::read_file(dir / "cawo.spg");
  EXPECT_NE(listing.find("                Crystal System      : Orthorhombic"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    Number of Space Group tested: 247"), std::string::npos) << listing;
  // The first group line is that of P n m a or of the other group of its extinction symbol, P n 21 a.
  const std::size_t table = listing.find("Absences\n");
  ASSERT_NE(table, std::string::npos) << listing;
  const std::size_t first = listing.find('\n', listing.find('\n', table) + 1) + 1;
  const int number = std::stoi(listing.substr(first, 10));
  EXPECT_TRUE(number == 62 || number == 33) << listing.substr(first, 80);
  for (const char* shot : {"dialog.png", "listing.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(shot))).isNull()) << shot;
}

// A CIF chosen with "Browse..." whose cell cannot be read is refused with the reader's message in
// an error box, and the dialog keeps the reflection file and cell it had: the run that follows
// checks the groups against them.
TEST(SgpickProgram, ABrowsedCifWithoutAReadableCellLeavesTheDialogAsItWas) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(SGPICK_DATA) / "pnma.hkl", dir / "pnma.hkl");
  std::ofstream(dir / "cawo.cfl") << "TITL CaO test in P n m a\nFILE pnma.hkl\nSYST O\nCELL 7.2 5.6 9.1 90 90 90\n";
  std::ofstream(dir / "bad.cif") << "data_bad\n_cell_length_a 1.2.3\n_cell_length_b 5.6\n_cell_length_c 9.1\n"
                                    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                    "_symmetry_space_group_name_H-M 'P 1'\n";
  const std::string script = "timeout 60\n"
                             "wait dialog 102\n"
                             "button 102 1003\n"
                             "file bad.cif\n"
                             "button \"Error Message\" 1\n"
                             "button 102 1028\n"
                             "wait window \"Info Window\"\n"
                             "button 102 1029\n"
                             "wait exit\n";
  const suite_testing::scripted_run run = run_sgpick(script, {"cawo"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = suite_testing::read_file(dir / "cawo.spg");
  EXPECT_NE(listing.find("    Number of Space Group tested: 247"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("bad.cif"), std::string::npos) << listing;
  EXPECT_NE(listing.find("pnma.hkl"), std::string::npos) << listing;
}

// A reflection line that does not hold the numbers of a reflection (a SHELX
// line out of its columns, a free-format file cut after h k, an entry ended
// by a slash) is refused in an error box: the check writes no listing. A
// SHELX line that ends before its last fields ("  -4", "   1   2   3") reads
// them as 0, as the format pads it, and the line 0 0 0 that ends a SHELX
// file, short or whole, still reads.
TEST(SgpickProgram, AReflectionLineShortOfItsNumbersIsRefused) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  const std::string reflections = suite_testing::read_file(fs::path(SGPICK_DATA) / "pnma.hkl");
  const std::string refused = "timeout 60\n"
                              "wait dialog 102\n"
                              "button 102 1028\n"
                              "button \"Error Message\" 1\n"
                              "button 102 1029\n"
                              "wait exit\n";
  const std::string listed = "timeout 60\n"
                             "wait dialog 102\n"
                             "button 102 1028\n"
                             "wait window \"Info Window\"\n"
                             "button 102 1029\n"
                             "wait exit\n";
  const struct {
    const char* what;
    std::string form, reflections;
    bool refuses;
  } cases[] = {
      {"a SHELX line of h alone", "", "  -4\n" + reflections, false},
      {"a SHELX line of h k l", "", reflections + "   1   2   3\n", false},
      {"a SHELX line out of its columns", "", "  2147483648   0  -3  297.75    3.25\n" + reflections, true},
      {"a free-format file cut after h k", "HKL_F 1\n", "1 0 0 100 5\n0 1 0 100 5\n1 1", true},
      {"a free-format entry ended by a slash", "HKL_F 1\n", "1 0 0 100 5\n0 1 0 100 /\n0 0 1 50 2\n", true},
      {"a SHELX file ended by a short 0 0 0", "", reflections + "   0   0   0\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "cawo.spg");
    std::ofstream(dir / "cawo.hkl") << c.reflections;
    std::ofstream(dir / "cawo.cfl") << "TITL CaO test in P n m a\nFILE cawo.hkl\n" + c.form +
                                           "SYST O\nCELL 7.2 5.6 9.1 90 90 90\n";
    const suite_testing::scripted_run run = run_sgpick(c.refuses ? refused : listed, {"cawo"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(fs::exists(dir / "cawo.spg"), !c.refuses);
  }
}

// An intensity at the top of a real's range is listed whole in a column
// widened for it, where the listing held asterisks.
TEST(SgpickProgram, AnIntensityTooWideForItsColumnIsListedWhole) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::string reflections = suite_testing::read_file(fs::path(SGPICK_DATA) / "pnma.hkl");
  reflections.replace(reflections.find(" 2751.15"), 8, "  3.4e38");
  std::ofstream(dir / "pnma.hkl") << reflections;
  std::ofstream(dir / "cawo.cfl") << "TITL CaO test in P n m a\nFILE pnma.hkl\nSYST O\nCELL 7.2 5.6 9.1 90 90 90\n";
  const std::string script = "timeout 60\n"
                             "wait dialog 102\n"
                             "button 102 1028\n"
                             "wait window \"Info Window\"\n"
                             "button 102 1029\n"
                             "wait exit\n";
  const suite_testing::scripted_run run = run_sgpick(script, {"cawo"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = suite_testing::read_file(dir / "cawo.spg");
  EXPECT_EQ(listing.find("***"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    Maximum intensity           :  339999995214436424907732413799364296704.0000"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("       0   0   2 339999995214436424907732413799364296704.0000"), std::string::npos);
}

TEST(SgpickProgram, SettingsFileWithoutACrystalSystemEndsTheProgramWithAFailure) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream(dir / "bad.cfl") << "SYST\n";
  const std::string script = "timeout 60\n"
                             "wait dialog \"\"\n"
                             "button \"\" 1\n"
                             "wait exit\n";
  const suite_testing::scripted_run run = run_sgpick(script, {"bad.cfl"});
  EXPECT_EQ(run.status, 1) << run.output;
}

TEST(SgpickProgram, BrowsedPowderListFillsTheDialogAndIsRankedByMerit) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  // A cubic P lattice, a = 4 A, whose reflections h00 with h odd are missing.
  std::ofstream list(dir / "cub.hkl");
  list << "Pattern# 1 Phase No: 1 Lambda: 1.5406 CELL: 4.0 4.0 4.0 90.0 90.0 90.0\n"
          "  9  SPGr: P 21 3 <--Space group symbol\n";
  const char* rows[] = {"1 0 0 6 0.0 1.0 22.2 0.3", "1 1 0 12 500.0 1.0 31.6 0.3", "1 1 1 8 500.0 1.0 39.0 0.3",
                        "2 0 0 6 500.0 1.0 45.3 0.3", "2 1 0 24 500.0 1.0 50.9 0.3", "2 1 1 24 500.0 1.0 56.3 0.3",
                        "2 2 0 12 500.0 1.0 65.8 0.3", "3 0 0 6 0.0 1.0 70.1 0.3", "3 1 0 24 500.0 1.0 74.5 0.3"};
  for (const char* row : rows) list << row << "\n";
  list.close();
  const std::string script = "timeout 60\n"
                             "wait dialog 102\n"
                             "button 102 1003\n"
                             "file cub.hkl\n"
                             "text 102 1010 \"80.0\"\n"
                             "button 102 1028\n"
                             "wait window \"Info Window\"\n"
                             "button 102 1029\n"
                             "wait exit\n";
  const suite_testing::scripted_run run = run_sgpick(script, {});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = suite_testing::read_file(dir / "cub.spg");
  EXPECT_NE(listing.find("                Crystal System      : Cubic"), std::string::npos) << listing;
  EXPECT_NE(listing.find("                Maximum angle       :  80.0000"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Hall Symbol         Merit"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    1.00\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" => Title of the hkl file: Pattern# 1 Phase No: 1 Lambda: 1.5406"), std::string::npos)
      << listing;
}

}  // namespace
