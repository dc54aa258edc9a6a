// The report and the archive CIF output as whole runs of the program drive
// them: REPORT lines of a keyword file that is no .cfl file, the CIF that a
// command-line report names, the archive and results files that an
// archive.cif read in a batch run opens, and the closing message of a run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;

namespace fs = std::filesystem;

// A folder of its own with copies of the test CIF under the names given.
fs::path folder_with_cif(const std::string& name, std::initializer_list<const char*> copies) {
  const fs::path folder = suite_testing::scratch_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* c : copies) fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / c);
  return folder;
}

// Runs the program in the folder with the arguments; its exit status. The
// screen goes to screen.txt.
int run(const fs::path& folder, const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && env -u TABULON " + TABULON_PROGRAM + " " + arguments +
                              " < /dev/null > screen.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> reports_in(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find("_structural_report.") != std::string::npos)
      found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  return found;
}

// A keyword file runs its handlers once, after it has been read: its REPORT
// is made with the form and the CIF of the last REPORT line, an earlier line
// of another form said not to be run (which fails the run).
TEST(BatchReport, KeywordFileOfAnyExtensionMakesItsReport) {
  const struct {
    const char* lines;
    std::vector<std::string> reports;
    int status;
  } cases[] = {
      {"REPORT TXT\n", {"archive_structural_report.txt"}, 0},
      {"REPORT my.cif\n", {"my_structural_report.html"}, 0},
      {"REPORT TXT\nREPORT\n", {"archive_structural_report.html"}, 1},
      {"CREATE_REPORT LATEX my.cif\n", {"my_structural_report.ltx"}, 0},
  };
  for (const auto& c : cases) {
    const fs::path folder = folder_with_cif("batch_report", {"archive.cif", "my.cif"});
    std::ofstream(folder / "job.txt") << c.lines;
    EXPECT_EQ(run(folder, "job.txt"), c.status) << c.lines << read_file(folder / "screen.txt");
    EXPECT_EQ(reports_in(folder), c.reports) << c.lines << read_file(folder / "screen.txt");
  }
}

// The command line's report is made from the CIF named after the job word,
// taken as it stands: no ".cif" is added to a name without a dot.
TEST(BatchReport, CommandLineNameIsTakenAsItStands) {
  const fs::path folder = folder_with_cif("command_line_report", {"job.cif", "plain"});
  EXPECT_NE(run(folder, "REPORT job"), 0);
  EXPECT_NE(read_file(folder / "screen.txt").find(" >>> job does not exist !"), std::string::npos);
  EXPECT_TRUE(reports_in(folder).empty());
  // A CIF without an extension gives the report names its whole name as their base.
  EXPECT_EQ(run(folder, "REPORT_TXT plain"), 0) << read_file(folder / "screen.txt");
  EXPECT_EQ(reports_in(folder), std::vector<std::string>{"plain_structural_report.txt"});
  EXPECT_NE(read_file(folder / "plain_structural_report.txt").find("Empirical formula                      C2 H4 O2"), std::string::npos);
}

// An archive.cif named on the command line opens the CIF output: the archive
// file is made (empty when new, kept when it is there), and the results file
// gets its header and the author block of the settings' user, accented
// letters in their CIF codes. The file is read and the run ends: the keyword
// order (and with it the references of the diffractometer) does not run.
TEST(ArchiveOutput, ArchiveReadInABatchRunOpensTheArchiveAndResultsFiles) {
  const struct {
    const char* options;
    const char* archive;
    bool archive_there;
  } cases[] = {{"", "archive_tabulon.cif", false},
               {"INCLUDE_HKL", "archive_tabulon_hkl.cif", false},
               {"", "archive_tabulon.cif", true}};
  for (const auto& c : cases) {
    // Named with a folder: the word ARCHIVE.CIF alone would be the job that
    // completes the archive (the folder name holds no dot, which would end
    // the name's kind).
    const fs::path folder = folder_with_cif("archive_output", {});
    fs::create_directory(folder / "data");
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / "data" / "archive.cif");
    std::ofstream(folder / "tabulon.ini") << "[USER]\nname = M\xc3\xbcller\nfirst_name = Zo\xc3\xa9\n"
                                          << "address = Lab, Street 1, Town\nemail = zoe@lab.org\n"
                                          << "[DEVICE]\nDIFFRACTOMETER = APEXII\n";
    if (c.archive_there) std::ofstream(folder / c.archive) << "data_earlier\n";
    EXPECT_EQ(run(folder, std::string("data/archive.cif ") + c.options), 0) << read_file(folder / "screen.txt");
    ASSERT_TRUE(fs::exists(folder / c.archive)) << c.options;
    EXPECT_EQ(read_file(folder / c.archive), c.archive_there ? "data_earlier\n" : "") << c.options;
    const std::string results = read_file(folder / "tabulon.cif");
    EXPECT_EQ(results.rfind("####", 0), 0u) << results;
    // The ten header lines, then the author block: no data block before its data_global.
    std::istringstream lines(results);
    std::vector<std::string> head;
    for (std::string line; head.size() < 12 && std::getline(lines, line);) head.push_back(line);
    ASSERT_EQ(head.size(), 12u) << results;
    EXPECT_EQ(head[10], "") << results;
    EXPECT_EQ(head[11], "data_global") << results;
    EXPECT_EQ(results.find("data_tabulon"), std::string::npos) << results;
    EXPECT_NE(results.find("_publ_contact_author_name          'M\\\"uller, Zo\\'e'\n"), std::string::npos) << results;
    EXPECT_EQ(results.find("_diffrn_measurement_device_type"), std::string::npos) << results;
    EXPECT_EQ(read_file(folder / "screen.txt").find(std::string(68, '%')), std::string::npos) << read_file(folder / "screen.txt");
  }
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  const fs::path folder = suite_testing::scratch_path() / "archive_output";
  std::ofstream(folder / "check.py")
      << "import gemmi, sys\n"
         "d = gemmi.cif.read_file(sys.argv[1])\n"
         "assert [b.name for b in d][0] == 'global', [b.name for b in d]\n"
         "g = d.find_block('global')\n"
         "assert g.find_value('_publ_contact_author_email') == 'zoe@lab.org'\n"
         "assert list(g.find_loop('_publ_author_name')) == [\"'M\\\\\\\"uller, Zo\\\\'e'\"], list(g.find_loop('_publ_author_name'))\n"
         "assert g.find_value('_journal_name_full') == \"'private communication'\"\n";
  const std::string command = "cd '" + folder.string() + "' && /usr/bin/python3 check.py tabulon.cif > check.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(folder / "check.out");
}

// The address of a settings file in Latin-1: each accented letter, small or
// capital, in its CIF code, the file all ASCII, and one address line for each
// part between commas, the comma of a cedilla's code kept with its letter.
TEST(ArchiveOutput, AccentedAddressLinesInTheirCifCodes) {
  const fs::path folder = folder_with_cif("archive_address", {});
  fs::create_directory(folder / "data");
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / "data" / "archive.cif");
  std::ofstream(folder / "tabulon.ini") << "[USER]\nname = Fran\xe7ois\nfirst_name = \xc9lise\n"
                                        << "address = 2 Fran\xe7ois street, F\xc7" "ADE building, \xc0 Town\n";
  EXPECT_EQ(run(folder, "data/archive.cif"), 0) << read_file(folder / "screen.txt");
  const std::string results = read_file(folder / "tabulon.cif");
  EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }))
      << results;
  EXPECT_NE(results.find("_publ_contact_author_address\n;\n     2 Fran\\,cois street\n     F\\,CADE building\n"
                         "     \\`A Town\n;\n"),
            std::string::npos)
      << results;
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream(folder / "check.py")
      << "import gemmi, sys\n"
         "g = gemmi.cif.read_file(sys.argv[1]).find_block('global')\n"
         "a = gemmi.cif.as_string(g.find_value('_publ_contact_author_address')).split('\\n')\n"
         "assert [l.strip() for l in a if l.strip()] == ['2 Fran\\\\,cois street', 'F\\\\,CADE building', '\\\\`A Town'], a\n"
         "assert g.find_value('_publ_contact_author_name') == \"'Fran\\\\,cois, \\\\'Elise'\", g.find_value('_publ_contact_author_name')\n";
  const std::string command = "cd '" + folder.string() + "' && /usr/bin/python3 check.py tabulon.cif > check.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(folder / "check.out");
}

// An archive file that cannot be made ends the run with its message, before
// any results file is written.
TEST(ArchiveOutput, ArchiveThatCannotBeMadeEndsTheRun) {
  const fs::path folder = folder_with_cif("archive_refused", {});
  fs::create_directories(folder / "data");
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.cif", folder / "data" / "archive.cif");
  fs::create_directory(folder / "archive_tabulon.cif");
  EXPECT_NE(run(folder, "data/archive.cif"), 0);
  EXPECT_NE(read_file(folder / "screen.txt").find(" Error opening archive_tabulon.cif file. Program will be stopped."),
            std::string::npos)
      << read_file(folder / "screen.txt");
  EXPECT_FALSE(fs::exists(folder / "tabulon.cif"));
}

// The closing message names the file that holds the CIF results as it is
// written: the archive of an ARCHIVE.CIF run, with the reflection file when
// it is embedded (named ARCHIVE_TABULON.CIF and TABULON.CIF, no such files).
TEST(ArchiveOutput, ClosingMessageNamesTheCifResultsFile) {
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"ARCHIVE.CIF", "   Results in CIF format are stored in archive_tabulon.cif file. "},
      {"ARCHIVE.CIF INCLUDE_HKL", "   Results in CIF format are stored in archive_tabulon_hkl.cif file. "},
      {"job.txt", "   Results in CIF format are stored in tabulon.cif file. "},
  };
  for (const auto& c : cases) {
    const fs::path folder = folder_with_cif("closing_message", {"archive.cif"});
    std::ofstream(folder / "job.txt") << "ACTA\n";
    run(folder, c.arguments);
    const std::string screen = read_file(folder / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.arguments << "\n" << screen;
    EXPECT_EQ(screen.find("Results in CIF format"), screen.rfind("Results in CIF format")) << c.arguments;
    const std::string named = std::string(c.message).substr(39);
    EXPECT_TRUE(fs::exists(folder / named.substr(0, named.find(' ')))) << c.arguments << " " << named;
  }
}

}  // namespace

namespace {

// The cell angles of the CIF results take three decimals once the structure
// comes from a SHELX file (the file's own precision), four otherwise; a cell
// typed without deviations is written as its plain values, in five.
TEST(ResultsOutput, CellAnglesOfAShelxStructureTakeThreeDecimals) {
  const struct {
    const char* keywords;
    const char* beta;
  } cases[] = {
      {"ACTA\nREAD_INS job.res\n", "_cell_angle_beta                       101.234(3)\n"},
      {"ACTA\nCELL job.P4P\n", "_cell_angle_beta                       101.234(3)\n"},
      {"ACTA\nCELL 5.4321 7.6543 10.9876 90 101.234 90\n", "_cell_angle_beta                     101.23400\n"},
      // A deviation typed with two digits is written with them, never smaller.
      {"ACTA\nCELL 10.0000(25) 11.0000(45) 12.0000(95) 90 90.00(15) 90\n",
       "_cell_length_a                         10.0000(25)\n_cell_length_b                         11.0000(45)\n"
       "_cell_length_c                         12.0000(95)\n_cell_angle_alpha                      90.0000\n"
       "_cell_angle_beta                         90.00(15)\n"},
      // At whatever decimals they are typed (25 units of the third decimal were written as 3 of the second).
      {"ACTA\nCELL 3.000(25) 3.0000(25) 10.000(25) 90 90 90\n",
       "_cell_length_a                           3.000(25)\n_cell_length_b                          3.0000(25)\n"
       "_cell_length_c                          10.000(25)\n"},
      {"ACTA\nCELL 10.000(2) 11.0000(20) 12.00(3) 90 95.51(2) 90\n",
       "_cell_length_a                          10.000(2)\n_cell_length_b                          11.000(2)\n"
       "_cell_length_c                           12.00(3)\n_cell_angle_alpha                      90.0000\n"
       "_cell_angle_beta                         95.51(2)\n"},
      // A deviation below the parameter's decimals takes the decimals it needs
      // (up to six), the value with them; two digits typed at them stay two.
      {"ACTA\nCELL 5.00000(5) 6.00000(4) 7.000000(3) 90 90 90\n",
       "_cell_length_a                         5.00000(5)\n_cell_length_b                         6.00000(4)\n"
       "_cell_length_c                        7.000000(3)\n"},
      {"ACTA\nCELL 3.00000(25) 3.000000(25) 10.00000(12) 90 90 90\n",
       "_cell_length_a                         3.00000(25)\n_cell_length_b                        3.000000(25)\n"
       "_cell_length_c                        10.00000(12)\n"},
      {"ACTA\nCELL 8.123456(12) 12.34567(71) 30.4560(12) 90 90 90\n",
       "_cell_length_a                        8.123456(12)\n_cell_length_b                        12.34567(71)\n"
       "_cell_length_c                         30.4560(12)\n"},
  };
  for (const auto& c : cases) {
    const fs::path folder = folder_with_cif("shelx_angles", {});
    fs::copy_file(std::string(SUITE_TEST_DATA) + "/job.res", folder / "job.res");
    std::ofstream(folder / "job.P4P") << "CELL  5.4321 7.6543 10.9876 90.0 101.234 90.0 448.0\n"
                                          "CELLSD 0.0005 0.0007 0.0009 0.0 0.003 0.0 0.5\n";
    std::ofstream(folder / "job.txt") << c.keywords;
    EXPECT_EQ(run(folder, "job.txt"), 0) << read_file(folder / "screen.txt");
    EXPECT_NE(read_file(folder / "tabulon.cif").find(c.beta), std::string::npos) << c.keywords << read_file(folder / "tabulon.cif");
  }
}

}  // namespace

namespace {

// A deviation that the cell's deviations give the volume is written with two
// digits at most, in the listing of WRITE_CELL as in the results CIF: one of
// 11.5 units of the second decimal (0.115 A3, from a of 7.1234(10) in a
// triclinic cell of the CIF) is 819.19(12), one of 1.15 A3 is 52.9(11).
// They were written with three (819.191(115), 52.90(115)).
TEST(ResultsOutput, VolumeDeviationOfTwoDigitsAtMost) {
  const std::string triclinic = "data_tric\n_cell_length_a 7.1234(10)\n_cell_length_b 8.2345\n_cell_length_c 14.9636\n"
                                "_cell_angle_alpha 85.123\n_cell_angle_beta 78.456\n_cell_angle_gamma 72.345\n"
                                "_symmetry_space_group_name_H-M 'P -1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 C 0.1 0.2 0.3\n";
  const struct {
    const char* keywords;
    const char* listed;  // the volume line of WRITE_CELL
    const char* item;    // the volume of the results CIF
  } cases[] = {
      {"READ_CIF tric.cif\nWRITE_CELL\n", "        . unit cell volume =     819.19(12) A3\n", nullptr},
      {"CELL 7.1234(10) 8.2345 14.9636 85.123 78.456 72.345\nWRITE_CELL\n",
       "        . unit cell volume =     819.19(12) A3\n", "_cell_volume                            819.19(12)\n"},
      {"CELL 4.6(1) 5 2.3 90 90 90\nWRITE_CELL\n", "        . unit cell volume =       52.9(11) A3\n",
       "_cell_volume                              52.9(11)\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    tabulon_runs::empty_folder();
    std::ofstream("tric.cif") << triclinic;
    std::ofstream("job.cfl") << "ACTA\n" << c.keywords;
    EXPECT_EQ(tabulon_runs::run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
    EXPECT_NE(read_file("screen.txt").find(c.listed), std::string::npos) << c.keywords << read_file("screen.txt");
    if (c.item) {
      EXPECT_NE(read_file("tabulon.cif").find(c.item), std::string::npos) << c.keywords << read_file("tabulon.cif");
    }
  }
}

}  // namespace
