// The calculator run where one of its outputs cannot be written (a folder
// stands in the file's place, the disk is full): it names that file, ends in
// failure, announces no file that it did not write and leaves the file in
// its place as it was. Each file it writes is in place when it is said to be
// created, for the lines after it. And the numbers of its inputs that are no
// finite values: refused naming the file, the line and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

fs::path calculator_fixture(const char* module, const char* name) {
  return fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path() / module / "tests" / "data" / name;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

const std::string pbso4 =
    "TITLE PbSO4\n"
    "CELL   8.46685(12) 5.38953(8) 6.94872(11)  90.000   90.000   90.000\n"
    "SPGR   P n m a\n"
    "ATOM   Pb    Pb    0.18738    0.25000    0.16728    1.510\n"
    "ATOM   S     S     0.06480    0.25000    0.68241    0.459\n"
    "ATOM   O1    O    -0.09249    0.25000    0.59558    2.116\n"
    "ATOM   O2    O     0.19404    0.25000    0.54368    1.617\n"
    "ATOM   O3    O     0.08081    0.02706    0.80929    1.432\n";

const std::string with_content = pbso4 + "WAVE 1.5406\nCHEM Pb S O4\nZUNIT 4\n";

const std::string reflections = "CELL 5.4321 7.6543 10.9876 90 101.234 90\nWAVE 0.71073\nSPGR P 21/c\nFILE job.hkl\n";

const fs::path lead_sulfate_reflections = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                                          "tools" / "corrinta" / "tests" / "data" / "pbso4_all.hkl";

// The hidden files of outputs being written that are left in the folder.
std::vector<std::string> held_files_left() {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().find(".held-") != std::string::npos) left.push_back(entry.path().string());
  return left;
}

// Every file the program writes, each blocked in turn by a folder of its
// name. The same run with nothing blocked ends well and writes the file.
TEST(UnwritableOutputs, EachIsNamedFailsTheRunAndIsNeverAnnounced) {
  const struct {
    std::vector<std::string> args;
    std::string job;      // the keyword file job.cfl, when the run has one
    std::string blocked;  // the output blocked by a folder
  } cases[] = {
      {{"keys"}, "", "TABULON_keys.txt"},
      {{"man"}, "", "TABULON_manual.txt"},
      {{"news"}, "", "TABULON_news.txt"},
      {{"cla"}, "", "TABULON_cla.txt"},
      {{"html"}, "", "tabulon.html"},
      {{"report", "pbso4.cif"}, "", "pbso4_structural_report.html"},
      {{"report_txt", "pbso4.cif"}, "", "pbso4_structural_report.txt"},
      {{"report_latex", "pbso4.cif"}, "", "pbso4_structural_report.ltx"},
      {{"create_archive", "pbso4.cif"}, "", "tabulon_archive.cif"},
      {{"archive.cif"}, "", "archive_tabulon.cif"},
      {{"job.cfl"}, pbso4, "tabulon.log"},
      {{"job.cfl", "debug"}, pbso4, "tabulon_debug.txt"},
      {{"job.cfl"}, pbso4 + "CREATE_CIF\nDIST Pb S\n", "tabulon.cif"},
      {{"job.cfl"}, pbso4 + "CREATE_CFL\n", "tabulon_.CFL"},
      {{"job.cfl"}, pbso4 + "CREATE_TDW\n", "tabulon.TDW"},
      {{"job.cfl"}, pbso4 + "CREATE_INS\n", "tabulon.ins"},
      {{"job.cfl"}, pbso4 + "CREATE_PCR\n", "tabulon.pcr"},
      {{"job.cfl"}, with_content + "CREATE_TIDY\n", "tabulon_tidy.dat"},
      {{"job.cfl"}, pbso4 + "CONN S O 2.0 SHAPE\n", "shape_S.dat"},
      {{"job.cfl"}, pbso4 + "WAVE 1.5406\nGEN_HKL STL MIN=0.0 MAX=0.3 PAT PM2K\n", "PM2K_hkl.inp"},
      {{"job.cfl"}, pbso4 + "WAVE 1.5406\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=60 PAT\n", "tabulon_pat.xy"},
      {{"job.cfl"}, pbso4 + "WAVE 1.5406\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=60 PAT\n", "tabulon_pat.prf"},
      {{"job.cfl"}, "READ_CIF pbso4.cif\nCREATE_CEL\n", "pbso4_CIF.CEL"},
      {{"job.cfl"}, "READ_CIF pbso4.cif\nCREATE_ACE\n", "pbso4_CIF.ACE"},
      {{"job.cfl"}, reflections + "MAT -1 0 0  0 -1 0  0 0 1\n", "job_trans.HKL"},
      {{"job.cfl"}, reflections + "CHEM C12 H8\nZUNIT 4\nCREATE_SOLVE\n", "struct.cif"},
      {{"job.cfl"}, reflections + "CHEM C12 H8\nZUNIT 4\nCREATE_SOLVE\n", "tabulon_SIR97.in"},
  };
  for (const auto& c : cases) {
    for (const bool blocked : {false, true}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "pbso4.cif");
      fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "archive.cif");
      fs::copy_file(calculator_fixture("cifout", "job.hkl"), "job.hkl");
      if (!c.job.empty()) std::ofstream("job.cfl") << c.job;
      if (blocked) fs::create_directory(c.blocked);
      const int status = run_tabulon(c.args);
      const std::string screen = suite_testing::read_file("screen.txt");
      if (!blocked) {
        EXPECT_EQ(status, 0) << c.blocked << "\n" << screen;
        EXPECT_TRUE(fs::is_regular_file(c.blocked)) << c.blocked;
        continue;
      }
      EXPECT_EQ(status, 1) << c.blocked << "\n" << screen;
      EXPECT_TRUE(fs::is_directory(c.blocked) && fs::is_empty(c.blocked)) << c.blocked;
      // The file is named with the reason, and no line says that it was written.
      // The log that cannot be opened is said in the program's own words, then why.
      EXPECT_NE(screen.find("\"" + c.blocked + "\" is a directory"), std::string::npos) << c.blocked << "\n" << screen;
      if (c.blocked == "tabulon.log") {
        EXPECT_NE(screen.find("  !! Problem opening tabulon.log file. Please exit other instances of TABULON. !!\n"
                              "  !! \"tabulon.log\" is a directory !!\n  !! Program will be stopped. !!\n"),
                  std::string::npos)
            << screen;
      } else {
        EXPECT_EQ(screen.find("other instances"), std::string::npos) << c.blocked << "\n" << screen;
      }
      std::istringstream lines(screen);
      for (std::string line; std::getline(lines, line);) {
        const std::string l = lower(line);
        if (l.find(lower(c.blocked)) == std::string::npos) continue;
        EXPECT_EQ(l.find("has been created"), std::string::npos) << c.blocked << ": " << line;
        EXPECT_EQ(l.find("stored in"), std::string::npos) << c.blocked << ": " << line;
      }
    }
  }
}

// Each file that a line of a keyword file writes is in place when it is
// said to be created: a later line reads it (READ_CEL and READ_INS of the
// files just written, a SYST copy of each), where the files were written
// under hidden names until the run ended, so that READ_CEL said that the file
// did not exist and a copy took the file of an earlier run. A keyword file
// read whole writes the same files.
TEST(HeldOutputs, EachFileIsInPlaceWhenItIsSaidToBeCreated) {
  const std::vector<std::string> structure_files = {"pbso4_CIF.CEL", "pbso4_CIF.ACE", "pbso4_CIF.INS", "pbso4_CIF.CFL",
                                                    "pbso4_CIF.TDW"};
  const std::vector<std::string> reflection_files = {"pbso4_all_POS.hkl", "pbso4_all_sort_i.hkl", "pbso4_all_trans.HKL",
                                                     "pbso4_all_trans_merge.hkl"};
  const std::string reflection_lines = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\nSPGR P n m a\n"
                                       "FILE pbso4_all.hkl NO_STAT\nHKL_POS WRITE\nSORT INT\nMAT 0 1 0 1 0 0 0 0 -1\n";
  std::string copies = "SYST ls -a > seen.txt";
  for (const auto& f : structure_files) copies += "; cp " + f + " copy_" + f;
  for (const auto& f : reflection_files) copies += "; cp " + f + " copy_" + f;
  const auto start = [] {
    empty_folder();
    fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "pbso4.cif");
    fs::copy_file(lead_sulfate_reflections, "pbso4_all.hkl");
  };
  suite_testing::in_scratch_dir here;
  start();
  // The files of an earlier run, which the copies must not take.
  for (const auto& f : structure_files) std::ofstream(f) << "earlier\n";
  for (const auto& f : reflection_files) std::ofstream(f) << "earlier\n";
  std::ofstream("job.cfl") << "READ_CIF pbso4.cif\nCREATE_CEL\nCREATE_ACE\nCREATE_INS\nCREATE_CFL\nCREATE_TDW\n"
                           << reflection_lines << "MERGE\n" << copies << "\nREAD_CEL pbso4_CIF.CEL\nCREATE_CFL\nREAD_INS pbso4_CIF.INS\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(screen.find("does not exist"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("is not read"), std::string::npos) << screen;
  EXPECT_EQ(suite_testing::read_file("seen.txt").find(".held-"), std::string::npos) << suite_testing::read_file("seen.txt");
  std::map<std::string, std::string> line_by_line;
  for (const auto& f : structure_files) line_by_line[f] = suite_testing::read_file(f);
  for (const auto& f : reflection_files) line_by_line[f] = suite_testing::read_file(f);
  for (const auto& [f, text] : line_by_line) {
    EXPECT_NE(text, "earlier\n") << f;
    EXPECT_EQ(suite_testing::read_file("copy_" + f), text) << f;
  }
  // The PowderCELL file read back gives the cell and the sites of the CIF.
  const auto cell_and_sites = [](const std::string& cfl) {
    std::istringstream in(cfl);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string key, label, species, x, y, z;
      words >> key;
      if (lower(key) == "cell") kept.push_back(line);
      if (lower(key) == "atom" && words >> label >> species >> x >> y >> z) kept.push_back(x + " " + y + " " + z);
    }
    return kept;
  };
  const auto sites = cell_and_sites(line_by_line["pbso4_CIF.CFL"]);
  EXPECT_EQ(sites.size(), 6u) << line_by_line["pbso4_CIF.CFL"];
  EXPECT_EQ(cell_and_sites(suite_testing::read_file("pbso4_CIF_CEL.CFL")), sites) << suite_testing::read_file("pbso4_CIF_CEL.CFL");
  EXPECT_TRUE(held_files_left().empty());

  // Read whole, of the requests that its fixed order has a step for and
  // whose files do not hang on that order (it selects the positive
  // reflections after the sort).
  start();
  std::ofstream("job.cfl") << reflection_lines;
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  std::map<std::string, std::string> expected;
  for (std::size_t k = 1; k < 3; ++k) expected[reflection_files[k]] = suite_testing::read_file(reflection_files[k]);
  start();
  std::ofstream("job.txt") << reflection_lines;
  ASSERT_EQ(run_tabulon({"job.txt"}), 0) << suite_testing::read_file("screen.txt");
  for (const auto& [f, text] : expected) {
    EXPECT_FALSE(text.empty()) << f;
    EXPECT_EQ(suite_testing::read_file(f), text) << f;
  }
  EXPECT_TRUE(held_files_left().empty());
}

// A file whose writing fails (the disk full beyond 20000 bytes a file) is
// never put in place: the file of an earlier run stays as it was and no
// hidden file is left, in a keyword file run line by line and read whole
// alike, for writers that write their file whole (the pattern) and line by
// line (the reflection files); run line by line, a later line sees the file
// of the earlier run and the lines after it write their files.
TEST(HeldOutputs, AWriteThatFailsCommitsNothing) {
  const std::vector<std::string> failing = {"tabulon_pat.xy", "tabulon_pat.prf", "pbso4_all_POS.hkl", "pbso4_all_sort_i.hkl"};
  const std::string lines = pbso4 + "WAVE 1.5406\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=60 PAT\n" +
                            "WAVE 0.71073\nFILE pbso4_all.hkl NO_STAT\nHKL_POS WRITE\nSORT INT\n" +
                            "SYST cp tabulon_pat.xy seen.xy\nCREATE_CFL\n";
  for (const char* job : {"job.cfl", "job.txt"}) {
    SCOPED_TRACE(job);
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::copy_file(lead_sulfate_reflections, "pbso4_all.hkl");
    for (const auto& f : failing) std::ofstream(f) << "earlier\n";
    std::ofstream(job) << lines;
    const int status = suite_testing::run_with_file_size_limit(20000, [&] { return run_tabulon({job}); });
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status, 1) << screen;
    for (const auto& f : failing) {
      EXPECT_EQ(suite_testing::read_file(f), "earlier\n") << f;
      EXPECT_NE(screen.find("> The file " + f + " can not be created !"), std::string::npos) << f << "\n" << screen;
      EXPECT_EQ(screen.find(f + " file has been created"), std::string::npos) << f << "\n" << screen;
    }
    if (std::string(job) == "job.cfl") {
      EXPECT_EQ(suite_testing::read_file("seen.xy"), "earlier\n");
      EXPECT_NE(screen.find(">> tabulon_.CFL file has been created."), std::string::npos) << screen;
      EXPECT_TRUE(fs::is_regular_file("tabulon_.CFL"));
    }
    EXPECT_TRUE(held_files_left().empty());
  }
}

// An input that is a folder is said to be one, not to be missing, and the
// run fails.
TEST(UnwritableOutputs, InputsThatAreFoldersAreSaidToBeFolders) {
  const struct {
    std::vector<std::string> args;
    std::string job;     // job.cfl, when the run has one
    std::string folder;  // the input that is a folder
  } cases[] = {
      {{"job.cfl"}, "", "job.cfl"},
      {{"job.ins"}, "", "job.ins"},
      {{"job.cif"}, "", "job.cif"},
      {{"job.cfl"}, "READ_INS struct.ins\n", "struct.ins"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (!c.job.empty()) std::ofstream("job.cfl") << c.job;
    fs::create_directory(c.folder);
    EXPECT_EQ(run_tabulon(c.args), 1) << c.folder;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(" >>> " + c.folder + " is a directory, not a file !"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("does not exist"), std::string::npos) << screen;
  }
}

// A number of a keyword file that is not a finite value in the range of a
// real, a standard deviation that is no number, or a B or an occupancy of
// -10 or less: the line is refused, the file, the line and the field named,
// and the run fails; the results CIF of the other lines holds no such value.
TEST(UnwritableOutputs, NumbersThatAreNoFiniteValuesAreRefusedWhereTheyStand) {
  const struct {
    const char* from;
    const char* to;
    const char* said;
  } cases[] = {
      {"8.46685(12)", "1e39(12)", "job.cfl, line 2, field 1 (a): \"1e39(12)\""},
      {"5.38953(8)", "5.38953(1.2.3)", "job.cfl, line 2, field 2 (b): \"5.38953(1.2.3)\""},
      {"6.94872(11)", "6.94872(1/0)", "job.cfl, line 2, field 3 (c): \"6.94872(1/0)\""},
      {"8.46685(12)", "8.46685(NaN)", "job.cfl, line 2, field 1 (a): \"8.46685(NaN)\""},
      {"90.000   90.000   90.000", "90.000   90.000   -Inf", "job.cfl, line 2, field 6 (gamma): \"-Inf\""},
      {"0.16728    1.510", "0.16728    1e39", "job.cfl, line 4, field 6 (Biso): \"1e39\""},
      {"0.18738", "1e39", "job.cfl, line 4, field 3 (x): \"1e39\""},
      {"0.25000    0.68241", "0.25000(NaN)    0.68241", "job.cfl, line 5, field 4 (y): \"0.25000(NaN)\""},
      // Decimal numbers only: no hexadecimal form, no infinity written out.
      {"8.46685(12)", "0x10", "job.cfl, line 2, field 1 (a): \"0x10\""},
      {"5.38953(8)", "0x1p3(8)", "job.cfl, line 2, field 2 (b): \"0x1p3(8)\""},
      {"0.16728    1.510", "0.16728    infinity", "job.cfl, line 4, field 6 (Biso): \"infinity\""},
      {"0.18738", "1e", "job.cfl, line 4, field 3 (x): \"1e\""},
      // A B or an occupancy of -10 or less is none of an atom.
      {"0.16728    1.510", "0.16728    -9999999999",
       "job.cfl, line 4, field 6 (Biso): \"-9999999999\" is -10 or less, no value of an atom"},
      {"0.16728    1.510", "0.16728    -10", "job.cfl, line 4, field 6 (Biso): \"-10\" is -10 or less"},
      {"0.16728    1.510", "0.16728    1.510  -10", "job.cfl, line 4, field 7 (Occ): \"-10\" is -10 or less"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::string job = pbso4 + "CREATE_CIF\n";
    job.replace(job.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream("job.cfl") << job;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 1) << c.to;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.said), std::string::npos) << c.to << "\n" << screen;
    EXPECT_EQ(screen.find("Infinity"), std::string::npos) << c.to;
    const std::string results = suite_testing::read_file("tabulon.cif");
    for (const char* no_value : {"Inf", "inf", "NaN", "nan", "1e39", "*****", "-10.000", "-9999999999"})
      EXPECT_EQ(results.find(no_value), std::string::npos) << c.to << " " << no_value << "\n" << results;
  }
  // The keyword file as given reads.
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << pbso4;
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
}

// A cell that is refused leaves the lines after it run as they would be
// typed, in a keyword file run line by line or read whole alike: the group
// and the atoms are taken, and what needs a cell refuses itself. The
// reading of the file ended at the refused cell before. A refused atom line
// is one atom less, and the lines after it are read.
TEST(UnwritableOutputs, ARefusedCellLeavesTheLinesAfterItRunAsTyped) {
  for (const char* cell : {"CELL   NaN 5.38953(8) 6.94872(11)  90.000   90.000   90.000\n",
                           "CELL   8.46685(12) -inf 6.94872(11)  90.000   90.000   90.000\n"})
    for (const char* name : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::string job = pbso4;
      job.replace(job.find("CELL"), job.find("SPGR") - job.find("CELL"), cell);
      std::ofstream(name) << job + "DIST Pb O3\nWRITE_CELL\n";
      EXPECT_EQ(run_tabulon({name}), 1) << cell << name;
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_NE(screen.find(std::string(name) + ", line 2, field "), std::string::npos) << screen;
      EXPECT_EQ(screen.find("are not read"), std::string::npos) << screen;
      EXPECT_NE(screen.find("    > SPACE GROUP : P N M A\n"), std::string::npos) << screen;
      EXPECT_NE(screen.find("  > ATOM: O3      O     0.080810  0.027060  0.809290  1.432000\n"), std::string::npos) << screen;
      EXPECT_NE(screen.find("  CELL keyword is mandatory for interatomic distance calculations\n"), std::string::npos) << screen;
      EXPECT_NE(screen.find("  Cell parameters has to be known for WRITE_CELL keyword\n"), std::string::npos) << screen;
    }
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::string job = pbso4;
  job.replace(job.find("0.18738"), 7, "0x1");
  std::ofstream("job.cfl") << job;
  EXPECT_EQ(run_tabulon({"job.cfl"}), 1);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("job.cfl, line 4, field 3 (x): \"0x1\""), std::string::npos) << screen;
  EXPECT_NE(screen.find("  > ATOM: O3      O     0.080810  0.027060  0.809290  1.432000\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("> ATOM: Pb"), std::string::npos) << screen;
}

// The echo of an atom line keeps its ten columns a value: one too wide for
// F9.6 takes fewer decimals, never asterisks.
TEST(UnwritableOutputs, AtomEchoGivesAValueTooWideForItsColumnsFewerDecimals) {
  const struct {
    const char* z;
    const char* echo;
  } cases[] = {
      {"0.80929", "  0.809290"},
      {"123.456", " 123.45600"},
      {"-999.5", " -999.5000"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::string job = pbso4;
    job.replace(job.find("0.80929"), 7, c.z);
    std::ofstream("job.cfl") << job;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.z;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("  > ATOM: O3      O     0.080810  0.027060" + std::string(c.echo) + "  1.432000\n"),
              std::string::npos)
        << c.z << "\n" << screen;
  }
}

// The numbers that an archive copies from its CIF, and that the completion of
// archive.cif keeps: one that is no finite number makes no archive.
TEST(UnwritableOutputs, ArchivesRefuseACifNumberThatIsNoFiniteValue) {
  const std::string cif = suite_testing::read_file(calculator_fixture("io", "pbso4-start.cif"));
  const struct {
    const char* from;
    const char* to;
    const char* said;
  } cases[] = {
      {"_cell_length_a  8.48", "_cell_length_a  NaN(2)", ": _cell_length_a 'NaN(2)' is no number"},
      {"_cell_length_a  8.48", "_cell_length_a  Inf(2)", ": _cell_length_a 'Inf(2)' is no number"},
      {"_cell_angle_beta   90", "_cell_angle_beta   1.2.3(2)", ": _cell_angle_beta '1.2.3(2)' is no number"},
      {"_cell_volume  318.503", "_cell_volume  1e39", ": _cell_volume '1e39' is no number"},
      {"0.06300     0.25000", "0.06300     -Inf", ": _atom_site_fract_y '-Inf' is no number"},
  };
  for (const auto& c : cases) {
    for (const char* job : {"create_archive", "archive.cif"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::string text = cif;
      ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
      text.replace(text.find(c.from), std::string(c.from).size(), c.to);
      const bool create = std::string(job) == "create_archive";
      const std::string input = create ? "struct.cif" : "archive.cif";
      std::ofstream(input) << text;
      EXPECT_EQ(run_tabulon(create ? std::vector<std::string>{job, input} : std::vector<std::string>{job}), 1)
          << job << " " << c.to;
      const std::string screen = suite_testing::read_file("screen.txt");
      const std::size_t line = std::count(text.begin(), text.begin() + std::ptrdiff_t(text.find(c.to)), '\n') + 1;
      EXPECT_NE(screen.find(input + " line " + std::to_string(line) + c.said), std::string::npos)
          << job << " " << c.to << "\n" << screen;
      for (const char* archive : {"tabulon_archive.cif", "archive_tabulon.cif"})
        EXPECT_FALSE(fs::exists(archive)) << job << " " << c.to;
    }
  }
}

}  // namespace
