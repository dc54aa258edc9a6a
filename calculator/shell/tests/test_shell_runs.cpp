// The calculator run as a user runs it, from a keyword file, typed lines or
// its command line: file names keep the case they were given in, the
// documents of the command line end with their own lines, PDP outside expert
// mode does nothing, a refused run keeps none of its outputs and says so, WEB
// opens the page its word names, a note after "!" is no argument, and a
// fraction is its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

fs::path calculator_fixture(const char* module, const char* name) {
  return fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path() / module / "tests" / "data" / name;
}

// The program run in the scratch folder on its arguments and typed input,
// with no settings of the machine; its status, the screen in screen.txt. No
// file of the run may pass some 50 MB: a run that lists without end is stopped.
int run_tabulon(const std::string& arguments, const std::string& typed = "") {
  std::ofstream("typed.txt") << typed;
  const std::string command = "ulimit -f 100000; env -u TABULON HOME=\"$PWD\" " + std::string(TABULON_PROGRAM) + " " +
                              arguments + " < typed.txt > screen.txt 2>&1";
  return std::system(command.c_str());
}

// The scratch folder emptied, for one case of a table.
void empty_folder() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

std::string repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// SYMM lines of as many different operators, pure translations of k/1000 along a.
std::string different_operators(int count) {
  std::string lines;
  for (int k = 1; k <= count; ++k) lines += "SYMM x+" + std::to_string(k) + "/1000,y,z\n";
  return lines;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A file or folder named with a keyword is looked for as it was written,
// upper- and lower-case letters kept, wherever the keyword comes from.
TEST(ShellRuns, FileNamesKeepTheirCase) {
  const struct {
    const char* name;
    std::string keyword_file;  // empty: the lines are typed
    std::string typed;
    const char* read;          // what the reader says of the file
  } cases[] = {
      {"READ_CIF", "READ_CIF Sub/PbSO4.cif\n", "", "  . ATOM LIST:"},
      {"read_cif typed", "", "read_cif Sub/PbSO4.cif\nX\n0\n", "  . ATOM LIST:"},
      {"READ_CIF, default extension", "READ_CIF Sub/PbSO4\n", "", "  . ATOM LIST:"},
      {"CELL of a CIF", "CELL Sub/PbSO4.cif\n", "", "  > CELL PARAMETERS:      8.48000"},
      {"READ_INS", "READ_INS Sub/Job.Res\n", "", "  . TITL: job in P2(1)/c"},
      {"READ_PCR", "READ_PCR Sub/Special.pcr\n", "", "  . TITL:  SPECIAL IN C2/C"},
      {"FILE", "CELL 5.4321 7.6543 10.9876 90 101.234 90\nWAVE 0.71073\nFILE Sub/Job.Hkl\n", "",
       "  >> Total number of reflections:                 4"},
      {"FILE typed", "", "CELL 5.4321 7.6543 10.9876 90 101.234 90\nWAVE 0.71073\nfile Sub/Job.Hkl\nX\n0\n",
       "  >> HKL file name: Sub/Job.Hkl"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::create_directories("Sub");
    fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "Sub/PbSO4.cif", fs::copy_options::overwrite_existing);
    fs::copy_file(calculator_fixture("io", "readers/special.pcr"), "Sub/Special.pcr", fs::copy_options::overwrite_existing);
    fs::copy_file(calculator_fixture("cifout", "job.res"), "Sub/Job.Res", fs::copy_options::overwrite_existing);
    fs::copy_file(calculator_fixture("cifout", "job.hkl"), "Sub/Job.Hkl", fs::copy_options::overwrite_existing);
    if (!c.keyword_file.empty()) std::ofstream("job.cfl") << c.keyword_file;
    EXPECT_EQ(run_tabulon(c.keyword_file.empty() ? "" : "job.cfl", c.typed), 0) << c.name;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(screen.find("does not exist"), std::string::npos) << c.name << "\n" << screen;
    EXPECT_NE(screen.find(c.read), std::string::npos) << c.name << "\n" << screen;
    // The record of the typed lines keeps them as typed, to be run again.
    if (c.keyword_file.empty()) {
      EXPECT_NE(suite_testing::read_file("tabulon.cfl").find(c.typed.substr(0, c.typed.find("X\n"))), std::string::npos)
          << c.name;
    }
  }
}

// A document of the command line writes the program header once, then the
// document, through the log channel into its file, and ends with its own
// closing lines: never with the header and the results line of a run again.
TEST(ShellRuns, CommandLineDocumentsEndWithTheirOwnLines) {
  const struct {
    const char* arguments;
    const char* file;
    std::vector<std::string> held, not_held;
  } cases[] = {
      {"HELP CELL", "TABULON_manual.txt", {"    > CELL:", "CELL 5.4321 7.6543 10.9876 90. 101.234 90."},
       {"    > BEAM:", ">>> List of TABULON commands line arguments", "TABULON manual stored"}},
      {"MAN", "TABULON_manual.txt",
       {"    > CELL:", "    > BEAM:", " >>> List of TABULON commands line arguments :\n       ----------------------------------------\n",
        "     TABULON manual stored in TABULON_manual.txt file. \n"},
       {}},
      {"CLA", "TABULON_cla.txt",
       {"       -----------------------------------------\n",
        "  TABULON commands line arguments are stored in the TABULON_cla.txt file.\n"},
       {}},
      {"NEWS", "TABULON_news.txt", {"  TABULON news are stored in the TABULON_news.txt file.\n"}, {}},
      {"KEYS", "TABULON_keys.txt", {"     . CELL\n", "   TABULON keys stored in TABULON_keys.txt file. \n"}, {}},
      {"HTML", "tabulon.html", {"<HTML>"}, {}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    EXPECT_EQ(run_tabulon(c.arguments), 0) << c.arguments;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::string document = suite_testing::read_file(c.file);
    EXPECT_EQ(count_of(screen, "CRYSTALLOGRAPHIC CALCULATIONS"), 1) << c.arguments << "\n" << screen;
    EXPECT_EQ(screen.find("All TABULON results are stored"), std::string::npos) << c.arguments << "\n" << screen;
    EXPECT_NE(suite_testing::read_file("tabulon.log").find("       . arg.  1: " + std::string(c.arguments).substr(0, 4)),
              std::string::npos)
        << c.arguments;
    // The HTML guide is no listing: its lines are in the file only.
    const bool listing = std::string(c.file) != "tabulon.html";
    for (const std::string& text : c.held) {
      if (listing) {
        EXPECT_NE(screen.find(text), std::string::npos) << c.arguments << ": " << text;
      }
      EXPECT_NE(document.find(text), std::string::npos) << c.arguments << ": " << text;
    }
    for (const std::string& text : c.not_held) EXPECT_EQ(document.find(text), std::string::npos) << c.arguments << ": " << text;
    if (listing) {
      EXPECT_EQ(count_of(document, "CRYSTALLOGRAPHIC CALCULATIONS"), 1) << c.arguments;
    }
  }
  // HELP with a keyword typed at the input-file prompt of the menu: that keyword only.
  suite_testing::in_scratch_dir here;
  EXPECT_EQ(run_tabulon("", "X\n2\nHELP CELL\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("    > CELL:"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("    > BEAM:"), std::string::npos) << screen;
  // A name beginning with KEY typed there keeps the keyword list in the file it names.
  empty_folder();
  EXPECT_EQ(run_tabulon("", "X\n2\nKeys.cfl\n"), 0);
  const std::string keys = suite_testing::read_file("TABULON_keys.txt");
  for (const char* text : {"     . CELL\n", "     TABULON keys stored in TABULON_keys.txt file. \n"})
    EXPECT_NE(keys.find(text), std::string::npos) << text << "\n" << keys;
  EXPECT_EQ(count_of(keys, "CRYSTALLOGRAPHIC CALCULATIONS"), 1) << keys;
  EXPECT_NE(suite_testing::read_file("screen.txt").find("     TABULON keys stored in TABULON_keys.txt file. \n"),
            std::string::npos);
  // The menu's list of keywords and the command line's KEYS keep one file.
  const auto keyword_lines = [](const std::string& text) {
    std::istringstream in(text);
    std::string listed;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("       . ")) listed += line + "\n";
    return listed;
  };
  const std::string prompt_keys = keyword_lines(keys);
  EXPECT_EQ(count_of(prompt_keys, "\n"), 161);
  empty_folder();
  EXPECT_EQ(run_tabulon("KEYS"), 0);
  EXPECT_EQ(keyword_lines(suite_testing::read_file("TABULON_keys.txt")), prompt_keys);
  empty_folder();
  EXPECT_EQ(run_tabulon("", "X\n4\n0\n"), 0);
  EXPECT_EQ(keyword_lines(suite_testing::read_file("TABULON_keys.txt")), prompt_keys);
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    EXPECT_TRUE(name != "tabulon_keys.txt" || entry.path().filename() == "TABULON_keys.txt") << entry.path();
  }
  // A name of a file that is there is that file, whatever command it begins
  // with, typed with or without its extension.
  for (const char* typed : {"manganite.cfl", "keyfile.cfl", "helpers", "Exit.cfl", "QUIT_5K.cfl"}) {
    empty_folder();
    std::string file = typed;
    if (file.find('.') == std::string::npos) file += ".cfl";
    std::ofstream(file) << "CELL 5 5 5 90 90 90\n";
    EXPECT_EQ(run_tabulon("", std::string("X\n2\n") + typed + "\n0\n"), 0) << typed;
    const std::string run = suite_testing::read_file("screen.txt");
    EXPECT_NE(run.find("  Input TABULON file: " + file + "\n"), std::string::npos) << typed << "\n" << run;
    EXPECT_NE(run.find("     . unit cell volume :          125.00 A3\n"), std::string::npos) << typed << "\n" << run;
    EXPECT_FALSE(fs::exists("TABULON_keys.txt")) << typed;
    EXPECT_EQ(run.find("unknown"), std::string::npos) << typed << "\n" << run;
  }
}

// PDP is an expert keyword: in user mode it does nothing, not even run again
// the reflection list that an earlier GEN_HKL asked for.
TEST(ShellRuns, PdpOutsideExpertModeDoesNothing) {
  const std::string structure =
      "CELL 8.48 5.39 6.96 90 90 90\nSPGR P n m a\nATOM PB PB 0.1879 0.25 0.1670\nWAVE 1.5406\n"
      "GEN_HKL 2THETA_MIN=10 2THETA_MAX=30\n";
  const struct {
    const char* lines;
    int lists;
    bool pattern;
  } cases[] = {{"PDP\n", 1, false}, {"PATTERN\nPDP_CU\n", 1, false}, {"&PDP\n", 2, true}, {"EXPERT\nPDP\n", 2, true}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << structure << c.lines;
    EXPECT_EQ(run_tabulon("job.cfl"), 0) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(count_of(screen, "Nb of reflections in the"), c.lists) << c.lines << "\n" << screen;
    EXPECT_EQ(fs::exists("tabulon_pat.xy"), c.pattern) << c.lines;
    EXPECT_EQ(screen.find("Unknown PDP keyword"), std::string::npos) << c.lines;
  }
}

// What a keyword file means is what the listing says: JOBTYPE N of Radiog's
// example (examples/pdf) is a neutron beam, as Radiog and difsim read it,
// where tabulon took it for X-rays in silence, and a beam word it does not
// know is said to change nothing; a PATTERN line of difsim's saved file is
// passed over, naming difsim, where it passed without a word; species
// without a count (no group multiplies the sites) have an unknown formula
// and weight, where "Fe0 O0, weight 0.00" was listed; WRITE_SYM_OP ONE_LINE
// of a group of the identity and the inversion alone writes "none" where
// its line was empty; and the help names the completed archive as written.
TEST(ShellRuns, KeywordFilesMeanWhatTheListingSays) {
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  const std::string pdf = suite_testing::read_file(root / "examples" / "pdf" / "pbso4.cfl");
  const char* no_group_cif =
      "data_z5\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,z+1/5'\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nFe1 Fe 0.1 0.2 0.3 0.01\nO1 O 0.3 0.1 0.05 0.01\n";
  const struct {
    std::string lines;
    std::vector<std::string> held;
    std::vector<std::string> absent;
    int status = 0;
  } cases[] = {
      {pdf, {"    . beam_type: neutrons\n"}, {"beam_type: x-rays"}},
      // A beam of none of the kinds is refused: the run fails.
      {"JOBTYPE NEUTRONS\nJOBTYPE X\nBEAM Q\n",
       {"    . beam_type: neutrons\n", "    . beam_type: x-rays\n",
        "  > The beam 'Q' is none of X (X-rays), NEUT (neutrons) or ELEC (electrons): the beam is not changed\n"},
       {}, 1},
      {"CELL 5 5 5 90 90 90\nPATTERN 1 0.05 140\n",
       {"  > PATTERN as written here is a keyword of difsim, not a TABULON command: the line is passed over\n"}, {}},
      {"READ_CIF z5.cif\n",
       {"   >> Molecular formula: unknown (no count of Fe O in the cell)\n", "   >> Molecular weight: unknown\n"},
       {"Fe0 O0", "weight:     0.00"}},
      {"SPGR P -1\nWRITE_SYM_OP ONE_LINE\n",
       {"     none (the identity, the inversion through the origin and the centrings are left out)\n"},
       {}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("z5.cif") << no_group_cif;
    std::ofstream("job.cfl") << c.lines;
    EXPECT_EQ(run_tabulon("job.cfl") == 0 ? 0 : 1, c.status) << c.lines << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << c.lines << text << "\n" << screen;
    for (const std::string& text : c.absent) EXPECT_EQ(screen.find(text), std::string::npos) << c.lines << text << "\n" << screen;
  }
  suite_testing::in_scratch_dir here;
  run_tabulon("--help");
  const std::string help = suite_testing::read_file("screen.txt");
  EXPECT_NE(help.find("and the structure solution program; writes 'archive_tabulon.cif'"), std::string::npos) << help;
  EXPECT_NE(help.find("together with ARCHIVE.CIF, adds to 'archive_tabulon.cif' the items"), std::string::npos) << help;
}

// Every word that the command line takes is described where the others are:
// in the usage of --help, in the text manual and in the HTML user's guide.
TEST(ShellRuns, EveryCommandLineWordIsInTheHelpAndTheManuals) {
  suite_testing::in_scratch_dir here;
  ASSERT_EQ(run_tabulon("--help"), 0);
  const std::string help = suite_testing::read_file("screen.txt");
  ASSERT_EQ(run_tabulon("MAN"), 0);
  ASSERT_EQ(run_tabulon("HTML"), 0);
  const std::string manual = suite_testing::read_file("TABULON_manual.txt"), guide = suite_testing::read_file("tabulon.html");
  for (const char* word : {"MAN", "HTML", "HTML_BROWSE", "HTM_BROWSE", "KEY/KEYS", "NEWS", "CLA", "P4P", "RAW=", "HKL=",
                           "ABS=", "REPORT", "REPORT_LONG", "REPORT_TXT", "REPORT_TEXT", "REPORT_TEX", "REPORT_LATEX",
                           "ARCHIVE.CIF", "CREATE_ARCHIVE", "SOLVE_TO_INS", "CREATE_INS", "CIFDEP", "ACTA", "INCLUDE_HKL",
                           "NO_HKL", "NO_SQUEEZE", "NO_SQZ", "DEBUG", "LOG", "DEBUG_2", "DEBUG_3", "NO_OUT", "PYMOL",
                           "PAT/PAT_X/PAT_N", "pat_n"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_NE(manual.find(word), std::string::npos) << word;
    EXPECT_NE(guide.find(word), std::string::npos) << word;
  }
}

// One keyword file run two ways: typed at the prompt and as a .cfl file
// named on the command line. A refused request (a value that does not read,
// a file that is not there, a typo) is said, and the outputs of the other
// requests are kept either way, as the run without the refused line writes
// them; the run from the command line ends in failure, the typed session
// well. A file of an earlier run that the run does not write keeps its
// contents, and what a killed run held back is removed.
TEST(ShellRuns, ARefusedRequestKeepsTheOutputsOfTheOthers) {
  const std::string structure =
      "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nATOM Pb Pb 0.188 0.25 0.167 1.0\nATOM S S 0.063 0.25 0.686\n";
  const struct {
    const char* requests;
    std::vector<const char*> outputs;
  } cases[] = {
      {"ACTA\nCREATE_INS\nCREATE_PCR\n", {"tabulon.cif", "tabulon.ins", "tabulon.pcr"}},
      {"CREATE_CFL\nCREATE_TDW\n", {"tabulon_.CFL", "tabulon.TDW"}},
      {"WAVE 1.5406\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=60 PAT\n", {"tabulon_pat.xy", "tabulon_pat.prf"}},
      {"HKL_DIFF d.hkl e.hkl\n", {"HKL_diff.hkl"}},
  };
  const std::string reflections = "   1   0   0  100.00    1.00\n   1   1   0   50.00    2.00\n";
  const auto reflection_files = [&reflections] {
    std::ofstream("d.hkl") << reflections;
    std::ofstream("e.hkl") << reflections;
  };
  const struct {
    const char* line;
    const char* said;
  } refusals[] = {
      {"WAVE abc\n", "\"abc\" is not a decimal number"},
      {"READ_CIF missing.cif\n", ">>> missing.cif does not exist !"},
      {"CELLL 5 5 5\n", "  > Unknown CELLL keyword !"},
  };
  const auto files_here = [] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
      files[entry.path().filename().string()] = suite_testing::read_file(entry.path().filename().string());
    for (const char* listing : {"screen.txt", "typed.txt", "tabulon.log", "tabulon.cfl"}) files.erase(listing);
    return files;
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    reflection_files();
    std::ofstream("good.cfl") << structure << c.requests;
    EXPECT_EQ(run_tabulon("good.cfl"), 0) << c.requests << "\n" << suite_testing::read_file("screen.txt");
    fs::remove("good.cfl");
    std::map<std::string, std::string> good = files_here();
    for (const char* output : c.outputs) EXPECT_TRUE(good.contains(output)) << c.requests << output;
    good["earlier.txt"] = "the file of an earlier run\n";
    for (const auto& refusal : refusals) {
      for (const bool typed : {false, true}) {
        empty_folder();
        reflection_files();
        std::ofstream("earlier.txt") << "the file of an earlier run\n";
        // What a killed run held back goes with the next run of that output.
        if (!typed) std::ofstream("." + std::string(c.outputs.front()) + ".held-2147483646") << "held by a killed run\n";
        const std::string lines = structure + refusal.line + c.requests;
        if (!typed) std::ofstream("refused.cfl") << lines;
        const int status = typed ? run_tabulon("", lines + "0\n0\n") : run_tabulon("refused.cfl");
        EXPECT_EQ(status >> 8, typed ? 0 : 1) << c.requests << refusal.line << typed;
        if (!typed) fs::remove("refused.cfl");
        const std::string screen = suite_testing::read_file("screen.txt");
        EXPECT_NE(screen.find(refusal.said), std::string::npos) << refusal.line << typed << "\n" << screen;
        EXPECT_EQ(screen.find("is not kept"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("the run ends in failure") != std::string::npos, !typed) << screen;
        const std::map<std::string, std::string> kept = files_here();
        EXPECT_EQ(kept.size(), good.size()) << c.requests << refusal.line << typed;
        for (const auto& [name, text] : good) {
          ASSERT_TRUE(kept.contains(name)) << c.requests << refusal.line << typed << name;
          // The outputs as the run without the refused line writes them (the
          // results CIF's header dates itself).
          if (name != "tabulon.cif") {
            EXPECT_EQ(kept.at(name), text) << c.requests << refusal.line << typed << name;
          }
        }
      }
    }
  }
}

// A keyword file read whole (a file of another extension named on the
// command line, or one read from the start menu) runs its requests in the
// fixed order: one that the order has no step for is said not to be run,
// the typo of an unknown keyword is said, and the command-line run ends in
// failure, the menu session well; the same lines run line by line (.cfl) run
// each request and say none of this. The atoms of a group given by SPGR are
// listed with their multiplicities either way.
TEST(ShellRuns, KeywordFileReadWholeSaysWhatItDoesNotRun) {
  const std::string structure = "CELL 8.48 5.398 6.958 90 90 90\nSPGR P n m a\nWAVE 1.5406\n"
                                "ATOM Pb Pb 0.188 0.25 0.167 1.0\nATOM S S 0.063 0.25 0.686\nATOM O1 O 0.908 0.25 0.595\n";
  const char* const requests[] = {
      "CREATE_ACE", "CREATE_CEL", "CREATE_CFL", "CREATE_TDW", "CREATE_INS", "CREATE_PCR", "CREATE_SOLVE",
      "CREATE_TIDY", "SIR", "HKL_DIFF d.hkl e.hkl", "FCF_FILE d.fcf", "P4P", "SEARCH_MONO", "SEARCH_TETRA",
      "EQUIV 1 0 0", "MERGE", "FRIEDEL", "LIST_EXTI", "MATMUL", "DIAG 1 0 0 0 1 0 0 0 1", "DIFF Pb S",
      "PLANE Pb S O1", "APPLY_OP", "STAR_K", "NEWS", "LST_LAUE", "SHAN Pb", "MAG Fe", "READ_NREPORT",
      "READ_FACES f.ins", "READ_TIDY_OUT t.out", "VER", "RESET", "EDIT d.hkl", "WEB x", "UPDATE",
      "SUPERCELL 2 1 1\nWRITE_SUPERCELL", "READ_PCR s.pcr", "READ_CEL c.CEL", "SUPERCELL 2 1 1", "&MAN_EXPERT"};
  std::string reflections;
  for (int h = 1; h <= 4; ++h) reflections += "   " + std::to_string(h) + "   0   1  100.00    1.00\n";
  for (const char* request : requests) {
    const std::string last = std::string(request).substr(std::string(request).rfind('\n') + 1);
    const std::string keyword = last.substr(0, last.find(' '));
    const std::string said = " > " + keyword + " is not run in a keyword file read whole";
    for (const char* way : {"job.txt", "job.cfl", "menu"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("d.hkl") << reflections;
      std::ofstream("e.hkl") << reflections;
      std::ofstream("d.fcf") << "data_d\n";
      std::ofstream("f.ins") << "CELL 1.54 5 6 7 90 90 90\nFACE 1 0 0 0.1\n";
      std::ofstream("t.out") << "\n";
      std::ofstream("c.CEL") << "CELL 5 5 5 90 90 90\nnatom 1\nFe 26 0 0 0 1 0.5\nrgnr 225\n";
      fs::copy_file(calculator_fixture("io", "readers/special.pcr"), "s.pcr");
      const std::string lines = structure + request + "\n";
      const bool menu = std::string(way) == "menu";
      std::ofstream(menu ? "job.txt" : way) << lines;
      // The answers that the line-by-line requests may ask for.
      const std::string answers = "1 0 0 0 1 0 0 0 1\n1 0 0 0 1 0 0 0 1\n\n\n\n";
      const int status = menu ? run_tabulon("", "X\n2\njob.txt\n0\n") : run_tabulon(way, answers);
      const std::string screen = suite_testing::read_file("screen.txt");
      if (std::string(way) == "job.cfl") {
        EXPECT_EQ(screen.find("is not run in a keyword file read whole"), std::string::npos) << request << "\n" << screen;
      } else {
        EXPECT_EQ(count_of(screen, said), 1) << request << " " << way << "\n" << screen;
        EXPECT_EQ(status >> 8, menu ? 0 : 1) << request << " " << way;
      }
    }
  }
  // A typo, and the atoms of the group.
  for (const char* file : {"list.txt", "list.cfl"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream(file) << structure << "LST_ATOMS\nCELLL 5 5 5\n";
    EXPECT_EQ(run_tabulon(file) >> 8, 1) << file;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("  > Unknown CELLL keyword !\n"), std::string::npos) << file << "\n" << screen;
    EXPECT_NE(screen.find("         NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult\n"),
              std::string::npos)
        << file << "\n" << screen;
    EXPECT_NE(screen.find("       1   PB       PB       0.18800   0.25000   0.16700   1.00000   0.50000   1.00000      4\n"),
              std::string::npos)
        << file << "\n" << screen;
  }
}

// A request refused for what it lacks is an input error of a command-line
// run, alike from a keyword file run line by line (.cfl) and from one run in
// the fixed order; a structure file that cannot be read stops the run there,
// one that is not there leaves the one named before; input that ends at a
// question fails the run; the files that the other requests write are kept
// and said to be created.
TEST(ShellRuns, RefusedRequestsFailTheRunAndKeepTheOthersFiles) {
  const std::string shelx_with_bad_size = "TITL t\nCELL 1.54178 5 6 7 90 95 90\nZERR 2 0.001 0.002 0.003 0 0.01 0\n"
                                          "LATT -1\nSIZE 0.3 x 0.1\nSFAC C\nUNIT 2\nC1   1  0.1 0.2 0.3 11.0 0.02\nEND\n";
  std::string reflections;
  for (int h = 1; h <= 6; ++h) reflections += "   " + std::to_string(h) + "   0   1  100.00    1.00\n";
  const struct {
    const char* file;        // the keyword file named on the command line
    std::string lines;
    const char* said;        // a line of the screen
    const char* not_run;     // a line of a later request, which must not appear
    const char* kept;        // a file that another request of the run writes
  } cases[] = {
      {"j.cfl", "WRITE_CELL\n", "  Cell parameters has to be known for WRITE_CELL keyword", "", ""},
      {"j.txt", "WRITE_CELL\n", "  Cell parameters has to be known for WRITE_CELL keyword", "", ""},
      {"j.cfl", "WRITE_WAVE\n", "  Wave has to be known for WRITE_WAVE keyword", "", ""},
      {"j.cfl", "NIGGLI\n", "CELL paramters has to be known", "", ""},
      // a flat cell, refused by the library's check of the angles as CELL reads it
      {"j.cfl", "CELL 5 5 5 90 45 45.000001\nNIGGLI\n", "j.cfl, line 1 (CELL): the three angles close no cell",
       "Original cell WAS", ""},
      {"j.cfl", "LST_ATOMS\n", " > No input atoms !", "", ""},
      // UNIT belongs to the SFAC line before it; the listing of no operators says why.
      {"j.cfl", "CELL 5 6 7\nUNIT 4 8\n",
       "   >> j.cfl, line 2: UNIT gives the numbers of atoms of the species of the SFAC line just before it, and no SFAC "
       "line comes before this one: the line is not read",
       "Unknown UNIT", ""},
      {"j.txt", "CELL 5 6 7\nUNIT 4 8\n", "   >> j.txt, line 2: UNIT gives the numbers of atoms", "Unknown UNIT", ""},
      {"j.cfl", "SPGR X 9 z\nWRITE_SYM_OP\n",
       "   No space group is defined and no SYMM line has given an operator: there is no operator to list.", "Mat_det",
       ""},
      // A group that no symbol names, and a CIF whose operators form no group
      // (their list was counted, of zero matrices), after a group or alone.
      {"j.txt", "SPGR P 5 2 2\nWRITE_SYM_OP\n", "there is no operator to list.", "Mat_det", ""},
      {"j.cfl", "READ_CIF nogroup.cif\nWRITE_SYM_OP\n", "there is no operator to list.", "Mat_det", ""},
      {"j.txt", "READ_CIF nogroup.cif\nWRITE_SYM_OP\n", "there is no operator to list.", "Mat_det", ""},
      {"j.cfl", "SPGR P n m a\nREAD_CIF nogroup.cif\nWRITE_SYM_OP\n", "there is no operator to list.", "SYMM #  1:",
       ""},
      {"j.cfl", "SITE_INFO\n", "  ! No input space group !", "", ""},
      {"j.cfl", "CREATE_TDW\n", " Space group has be known. Please enter SPGR instruction !", "", ""},
      {"j.cfl", "CREATE_CEL\n", " ! A CIF file has to be read first !", "", ""},
      {"j.cfl", "CELL 5 6 7\nSF_HKL 1 0 0\n", "   SPACE GROUP has to be known for structure factor calculation ...", "", ""},
      {"j.cfl", "CELL 5 6 7\nSPGR P 1\nCHEM C6H6\nZ 2\nCREATE_SOLVE\n",
       "  >>> FILE keyword is mandatory to create an input file for SIR97 <<<", "", "struct.cif"},
      {"j.cfl", "READ_CEL bad.CEL\nCREATE_CFL\n", "  > Problem reading bad.CEL file. Wrong format ?",
       "file has been created", ""},
      {"j.cfl", "READ_CEL end.CEL\nCREATE_CFL\n", " Error reading end.CEL (rgnr).", "file has been created", ""},
      {"j.cfl", "READ_INS t.res\nCREATE_CFL\nCREATE_PCR\n",
       "   >> Error reading file at line: SIZE !\n   >> t.res, line 5, field 2: \"x\" is not a decimal number",
       "", "t_INS.CFL"},
      {"j.cfl", "READ_PCR s.pcr\nREAD_PCR missing\nCREATE_TDW\n", "   >>> missing.PCR does not exist !",
       "", "s_PCR.TDW"},
      // A shell asks for its limits (a SORT without an answer takes the whole range).
      {"j.cfl", "CELL 5 6 7 90 90 90\nWAVE 1.5406\nFILE d.hkl\nSHELL D\nSORT INT\n",
       "  !! The input has ended before an answer was given: the run stops !!", "d_sort_i.hkl", ""},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("bad.CEL") << "CELL 5 5 5 90 90 90\nrgnr 225\n";
    std::ofstream("end.CEL") << "CELL 5 5 5 90 90 90\nnatom 2\nFe 26 0 0 0 1 0.5\n";
    std::ofstream("t.res") << shelx_with_bad_size;
    std::ofstream("d.hkl") << reflections;
    fs::copy_file(calculator_fixture("io", "readers/special.pcr"), "s.pcr");
    std::ofstream("nogroup.cif") << "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                                    "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
                                    "'x+y,y,z'\n\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                    "_atom_site_fract_y\n_atom_site_fract_z\nPb1 Pb 0.1882 0.25 0.167\n";
    std::ofstream(c.file) << c.lines;
    EXPECT_NE(run_tabulon(c.file), 0) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.said), std::string::npos) << c.lines << screen;
    if (*c.not_run) {
      EXPECT_EQ(screen.find(c.not_run), std::string::npos) << c.lines << screen;
    }
    if (*c.kept) {
      EXPECT_TRUE(fs::exists(c.kept)) << c.lines;
      const std::size_t said = screen.find("   >> " + std::string(c.kept) + " ");
      EXPECT_NE(said, std::string::npos) << c.lines << screen;
      EXPECT_NE(screen.substr(said, screen.find('\n', said) - said).find("has been created"), std::string::npos) << screen;
    }
    for (const char* left : {"tabulon_.CFL", "d_sort_d.hkl", "d_sort_i.hkl"}) EXPECT_FALSE(fs::exists(left)) << c.lines;
  }
}

// A PowderCELL file that cannot be read whole is refused and the lines after
// it run, typed at the keyboard and in a keyword file alike: the structure is
// the one held before it, or none, said, and what is written after it is
// what the run without it writes (the cell and first atoms of the file with
// the group and last atom of the CIF were written as the CIF's instruction
// file). The session at the keyboard ends well; the keyword file fails, with
// its closing lines, where it ended at the refusal with nothing more said.
TEST(ShellRuns, AFileThatCannotBeReadLeavesTheStructureHeldBefore) {
  const std::string after = "CREATE_INS\nCREATE_CFL\nLST_ATOMS\n";
  const struct {
    const char* what;
    std::string lines;
    const char* said;
  } cases[] = {
      {"a file that ends among its atom lines", "READ_CIF s.cif\nREAD_CEL end.CEL\n" + after,
       "  > end.CEL is not read: the structure is the one held before it\n"},
      {"an atom line of the wrong form", "READ_CIF s.cif\nREAD_CEL bad.CEL\n" + after,
       "  > bad.CEL is not read: the structure is the one held before it\n"},
      {"a group of no number or symbol", "READ_CIF s.cif\nREAD_CEL group.CEL\n" + after,
       "  > group.CEL is not read: the structure is the one held before it\n"},
  };
  const char* const closing = "   A request of the run could not be carried out, as said above: the run ends in failure.\n";
  for (const auto& c : cases) {
    for (const bool typed : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (typed ? ", typed" : ", in a keyword file"));
      suite_testing::in_scratch_dir here;
      empty_folder();
      fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "s.cif");
      std::ofstream("end.CEL") << "CELL 5 5 5 90 90 90\nnatom 4\nFe 26 0 0 0 1 0.5\nO 8 0.5 0.5 0.5 1 0.5\n";
      std::ofstream("bad.CEL") << "CELL 5 5 5 90 90 90\nnatom 2\nFe 26 0 0 0 1 0.5\nO 8 0.5\nrgnr 225\n";
      std::ofstream("group.CEL") << "CELL 5 5 5 90 90 90\nnatom 1\nFe 26 0 0 0\nrgnr 999\n";
      ASSERT_EQ(run_tabulon("", "READ_CIF s.cif\n" + after + "exit\n0\n"), 0);
      const std::string ins = suite_testing::read_file("s_CIF.INS"), cfl = suite_testing::read_file("s_CIF.CFL");
      ASSERT_NE(ins.find("\nPb "), std::string::npos) << ins;
      fs::remove("s_CIF.INS"), fs::remove("s_CIF.CFL");
      std::ofstream("j.cfl") << c.lines;
      const int status = typed ? run_tabulon("", c.lines + "exit\n0\n") : run_tabulon("j.cfl");
      EXPECT_EQ(status != 0, !typed);
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
      EXPECT_EQ(suite_testing::read_file("s_CIF.INS"), ins);
      EXPECT_EQ(suite_testing::read_file("s_CIF.CFL"), cfl);
      EXPECT_EQ(screen.find(" FE "), std::string::npos) << screen;
      EXPECT_EQ(screen.find(closing) != std::string::npos, !typed) << screen;
    }
  }
  // The file read first leaves no structure.
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "in a keyword file");
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("end.CEL") << "CELL 5 5 5 90 90 90\nnatom 4\nFe 26 0 0 0 1 0.5\n";
    const std::string lines = "READ_CEL end.CEL\nLST_ATOMS\nWRITE_CELL\nCELL 4 4 4 90 90 90\nWRITE_CELL\n";
    std::ofstream("j.cfl") << lines;
    EXPECT_EQ((typed ? run_tabulon("", lines + "exit\n0\n") : run_tabulon("j.cfl")) != 0, !typed);
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const char* text : {"  > end.CEL is not read: no structure is held\n", " > No input atoms !",
                             "  Cell parameters has to be known for WRITE_CELL keyword",
                             "                   .     a =      4.00000 A\n"})
      EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_EQ(screen.find(closing) != std::string::npos, !typed) << screen;
  }
}

// The files named from the input are named after the structure held, the
// file read last; a structure file refused leaves the name, and the atom
// listing, as they were.
TEST(ShellRuns, OutputsAreNamedAfterTheStructureFileReadLast) {
  const std::string typed = "TITLE held\nCELL 4 5 6 90 90 90\nSPGR P m m m\nATOM Fe1 Fe 0 0 0 0.5\n";
  const struct {
    const char* what;
    std::string lines;
    std::vector<const char*> written, absent;
    bool refused;
  } cases[] = {
      {"a control file after a CIF", "READ_CIF s.cif\nREAD_PCR s.pcr\nCREATE_CFL\nCREATE_INS\n",
       {"s_PCR.CFL", "s_PCR.INS"}, {"s_CIF.CFL", "s_CIF.INS"}, false},
      {"a CIF after a control file", "READ_PCR s.pcr\nREAD_CIF s.cif\nCREATE_CFL\nCREATE_PCR\n",
       {"s_CIF.CFL", "s_CIF.PCR"}, {"s_PCR.CFL"}, false},
      {"a PowderCELL file after a CIF", "READ_CIF s.cif\nREAD_CEL c.cel\nCREATE_CFL\nCREATE_INS\nCREATE_CEL\n",
       {"c_CEL.CFL", "c_CEL.INS", "c_CEL.CEL"}, {"s_CIF.CFL", "s_CIF.INS", "s_CIF.CEL"}, false},
      {"a PowderCELL file alone", "READ_CEL c.cel\nCREATE_CFL\nCREATE_INS\nCREATE_PCR\n",
       {"c_CEL.CFL", "c_CEL.INS", "c_CEL.PCR"}, {"tabulon_.CFL", "tabulon.ins", "tabulon.pcr"}, false},
      // A SHELX file names the SHELX file written of it too, where it gave tabulon.ins.
      {"a SHELX file alone", "READ_INS a.ins\nCREATE_CFL\nCREATE_INS\n", {"a_INS.CFL", "a_INS.INS"}, {"tabulon.ins"}, false},
      {"a SHELX result file after a CIF", "READ_CIF s.cif\nREAD_INS x.res\nCREATE_INS\n", {"x_INS.INS"},
       {"tabulon.ins", "s_CIF.INS"}, false},
      {"a refused control file after a typed structure", typed + "READ_PCR empty.pcr\nCREATE_CFL\n",
       {"tabulon_.CFL"}, {"empty_PCR.CFL"}, true},
      {"a refused control file after a control file", "READ_PCR s.pcr\nREAD_PCR empty.pcr\nCREATE_CFL\n",
       {"s_PCR.CFL"}, {"empty_PCR.CFL"}, true},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "s.cif");
    fs::copy_file(calculator_fixture("io", "readers/special.pcr"), "s.pcr");
    fs::copy_file(calculator_fixture("io", "readers/special.cel"), "c.cel");
    fs::copy_file(calculator_fixture("io", "readers/special.ins"), "a.ins");
    fs::copy_file(calculator_fixture("io", "readers/special.res"), "x.res");
    std::ofstream("empty.pcr");
    std::ofstream("j.cfl") << c.lines;
    EXPECT_EQ(run_tabulon("j.cfl") != 0, c.refused) << c.what;
    for (const char* file : c.written) EXPECT_TRUE(fs::exists(file)) << c.what << ": " << file;
    for (const char* file : c.absent) EXPECT_FALSE(fs::exists(file)) << c.what << ": " << file;
  }
  // The listing of the atoms held is the same with the refused file read
  // between (it listed the control file's B and occupancy of 1).
  std::string listed[2];
  for (int refused = 0; refused < 2; ++refused) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("empty.pcr");
    std::ofstream("j.cfl") << typed + (refused ? "READ_PCR empty.pcr\n" : "") + "LST_ATOMS\n";
    run_tabulon("j.cfl");
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t at = screen.find("           NAME");
    ASSERT_NE(at, std::string::npos) << screen;
    listed[refused] = screen.substr(at, screen.find("FE1", at) + 100 - at);
  }
  EXPECT_EQ(listed[1], listed[0]);
  EXPECT_NE(listed[0].find("Beq"), std::string::npos) << listed[0];
}

// A line refused for a field that does not read changes nothing, in a
// keyword file run line by line (.cfl) as in one run in the fixed order: no
// reflection 0 0 0 (d = Infinity) from an HKL line, no operator from a SYMM
// line that is no operator of a space group, no supercell, nor other
// multipliers, from a SUPERCELL line, no component of a vector, size,
// content or translation, no formula from a CHEM, CONT or UNIT line of a count
// that is negative or beyond a real or the listings, no Z of 0 or less or of
// 100000 or more, no anode dropped by a WAVE line, and a refused
// CELL line keeps the cell before it, with which the file is read on; a
// READ_INS or READ_CIF of a file that is not there keeps the structure read
// before, a number that does not read is named with its field and quoted as
// typed, an HKL index is one its listings hold, an OUT_n of FILE, SORT,
// FIND_HKL_LIST or FCF_FILE is a whole number from 1 on, a FMT= of FILE a
// format that reads reflection lines, and a SYMM, HKL or ATOM line beyond
// the limit of its list, refused, names it.
TEST(ShellRuns, ARefusedLineChangesNothing) {
  const std::string atom = "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM Fe Fe 0.1 0.2 0.3\n";
  // The operator of the line after a refused one applied to C1: the only copy.
  const std::string symm = "ATOM C1 C 0.1 0.2 0.3\n";
  const std::string applied = "SYMM -x+1/2,y,-z\nAPPLY_OP\n";
  const char* const copy = "              ATOM:     C1_1     C  0.40000  0.20000 -0.30000";
  // A content of C24 H40 in a cell that holds it, and its formula listed.
  const std::string chem = "CELL 10 10 10 90 90 90\nZ 1\nCONT C 24 H 40\n";
  const char* const c24h40 = "  . formula                                     : C24 H40\n";
  const struct {
    std::string lines;
    std::vector<std::string> held;  // lines of the screen
    std::vector<std::string> absent;
    std::pair<std::string, int> counted = {};  // a line and how many times the screen holds it
    std::vector<std::string> held_read_whole = {};  // in place of held, read whole
  } cases[] = {
      {"CELL 5 5 5 90 90 90\nHKL 1 A 0\nHKL 1 1 0\n", {"          1.00   1.00   0.00              3.5355"},
       {"Infinity", "  0.00   0.00   0.00 "}},
      {"SYMM 1 0 0 0 0 1 0 0 0 0 A 0\nSYMM -1 0 0 0 0 -1 0 0 0 0 1 0\nWRITE_SYM_OP\n",
       {"     . SYMM #  1:    -x          -y          +z                 ==> Pure rotation"},
       {"No valid symmetry operation", "SYMM #  2"}},
      // Operators in text or numbers that are none of a space group.
      {symm + "SYMM -x, y, A\n" + applied,
       {copy, ", line 2: \"-x, y, a\" holds a component, \"a\", that is no sum of x, y and z terms and a translation"},
       {"C1_2", "Wrong translation"}},
      {symm + "SYMM -x,y\n" + applied, {copy, ", line 2: \"-x,y\" is no operator of three components x, y, z"}, {"C1_2"}},
      {symm + "SYMM -x y z\n" + applied, {copy, ", line 2: \"-x y z\" is no operator of three components"}, {"C1_2"}},
      {symm + "SYMM x,y,z+1/2,extra\n" + applied, {copy, ", line 2: \"x,y,z+1/2,extra\" is no operator of three"},
       {"C1_2", "Wrong translation"}},
      {symm + "SYMM x, y, 1/2\n" + applied,
       {copy, ", line 2: \"x, y, 1/2\" is no operator of a space group: its rotation part has the determinant 0"},
       {"C1_2"}},
      {symm + "SYMM 1.5 0 0 0 0 1 0 0 0 0 1 0\n" + applied,
       {copy, ", line 2, field 1: \"1.5\" is no whole number, where the rotation of an operator is integral"},
       {"C1_2"}},
      {symm + "SYMM 1 0 0 0 0 1 0 0 0 0 1 0 0.5\n" + applied, {copy, "\" gives 13 numbers, where an operator"}, {"C1_2"}},
      // Shears of determinant +1, of no finite order, in text and in numbers.
      {symm + "SYMM x+y,y,z\n" + applied,
       {copy, ", line 2: \"x+y,y,z\" is no operator of a space group: no power of its rotation part up to the sixth"},
       {"C1_2"}},
      {symm + "SYMM x, y, z+x\n" + applied, {copy, ", line 2: \"x, y, z+x\" is no operator of a space group: no power"},
       {"C1_2"}},
      {symm + "SYMM 1 0 0 0 0 1 0 0 0 1 1 0.5\n" + applied,
       {copy, ", line 2: \"1 0 0 0 0 1 0 0 0 1 1 0.5\" is no operator of a space group: no power"}, {"C1_2"}},
      // Rotations of the orders 6, 3, 4 and 6 (-3) are operators, around the shears refused.
      {"SYMM x-y,x,z\nSYMM x+y,y,z\nSYMM -y,x-y,z+1/3\nSYMM 2x+y,x+y,z\nSYMM -y,x,z\nSYMM y,-x+y,-z\nWRITE_SYM_OP\n",
       {"     . SYMM #  1:    x-y         x           z                  ==> Pure rotation",
        "     . SYMM #  2:    -y          x-y         z+1/3              ==> Screw axis",
        "     . SYMM #  3:    -y          x           z                  ==> Pure rotation",
        "     . SYMM #  4:    y           -x+y        -z                 ==> Rotoinversion",
        ", line 2: \"x+y,y,z\" is no operator", ", line 4: \"2x+y,x+y,z\" is no operator"},
       {"SYMM #  5"}},
      {"SYMM 0 -1 0 0 1 -1 0 0 0 0 1 0.5\nSYMM 1 1 0 0 0 1 0 0 0 0 1 0\nWRITE_SYM_OP\n",
       {"     . SYMM #  1:    -y          +x-y        +z+1/2             ==> Screw axis",
        ", line 2: \"1 1 0 0 0 1 0 0 0 0 1 0\" is no operator of a space group"},
       {"SYMM #  2"}},
      {atom + "SUPERCELL 2 A 2\nWRITE_SUPERCELL\n", {"   >> Error reading file at line: SUPERCELL !"},
       {"Atoms in SUPERCELL", "No SUPERCELL", "  > SUPERCELL:"}},
      {atom + "SUPERCELL 2 1 1\nSUPERCELL 3 A 2\nWRITE_SUPERCELL\n", {"  > SUPERCELL:  2a *  1b *  1c"}, {" 3a *"}},
      {"QVEC 0.3 0.3 0.3\nQVEC 0.1 Z 0\nWRITE_QVEC\n",
       {"  > Modulation wave vector Qvec =   0.30  0.30  0.30", ", line 2, field 2: \"Z\""}, {"Qvec =   0.10"}},
      {"QVEC 0.3 0.3 0.3\nQVEC 1/2 Z 0\nWRITE_QVEC\n",
       {"  > Modulation wave vector Qvec =   0.30  0.30  0.30", ", line 2, field 2: \"Z\""}, {"0.50"}},
      // A fraction is read whole: one of no value, or of no whole numbers, is refused.
      {"QVEC 0.3 0.3 0.3\nQVEC 1/0 0 0\nQVEC 0 1/2x 0\nQVEC 0 0 -1/-2\nWRITE_QVEC\n",
       {"  > Modulation wave vector Qvec =   0.30  0.30  0.30",
        ", line 2, field 1: \"1/0\" is no fraction of whole numbers over a denominator above 0",
        ", line 3, field 2: \"1/2x\" is no fraction", ", line 4, field 3: \"-1/-2\" is no fraction"},
       {"0.50", "Infinity"}},
      {"CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 1/0 0 0\nATOM C2 C 0 0 1.5/2\nMAT 1/0 0 0 0 1 0 0 0 1\nLST_ATOMS\n",
       {", line 3, field 3 (x): \"1/0\" is no fraction", ", line 4, field 5 (z): \"1.5/2\" is no fraction",
        ", line 5, field 1: \"1/0\" is no fraction"},
       {" C1       C ", " C2       C ", "Matrix determinant"}},
      // A value read through the fractions is quoted as typed.
      {"QVEC 0.3 0.3 0.3\nQVEC 1/2 z 0\nQVEC +w 0 1/2\nWRITE_QVEC\n",
       {"  > Modulation wave vector Qvec =   0.30  0.30  0.30", ", line 2, field 2: \"z\" is not a decimal number",
        ", line 3, field 1: \"+w\" is not a decimal number"},
       {"\"Z\"", "\"W\"", "0.50"}},
      {"CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 1/2 q 0\nATOM C2 C 1/2 0 0 bq\nATOM C3 C 1/2 0 0 1 oc\nLST_ATOMS\n",
       {", line 3, field 4 (y): \"q\" is not a decimal number", ", line 4, field 6 (Biso): \"bq\" is not a decimal number",
        ", line 5, field 7 (Occ): \"oc\" is not a decimal number"},
       {"\"Q\"", "\"BQ\"", "\"OC\"", " C1       C "}},
      // The spin and the charge of a structure file's atom line are numbers
      // that a word does not replace (the words after the occupancy were
      // passed over); its information text after "#" holds none, and a
      // fraction leaves the B and the occupancy before them taken.
      {"CELL 5 5 5 90 90 90\nSPGR P 1\nATOM S1 S 0 0 0 0.4 0.5 junk\nATOM S2 S 0 0 0 0.4 0.5 0 2e\n"
       "ATOM O1 O 0.1 0.2 0.3 # the oxygen\nATOM O2 O 1/2 0 0 0.8 0.5 0 -2 # 0 oxygen\nLST_ATOMS\n",
       {", line 3, field 8 (spin): \"junk\" is not a decimal number", ", line 4, field 9 (charge): \"2e\" is not",
        "   O1       O        0.10000   0.20000   0.30000   0.00000   1.00000",
        "   O2       O        0.50000   0.00000   0.00000   0.80000   0.50000"},
       {" S1       S ", " S2       S ", "\"#\""}},
      {"SIZE 0.1 0.2 0.3\nSIZE 0.4 X 0.6\n", {"Crystal size (mm)   :   0.100  0.200  0.300", ", line 2, field 2: \"X\""},
       {"0.400"}},
      {"CONT C 24 H 40\nCONT C 12 H X\nWRITE_CHEM\n", {":  C  24.00 H  40.00", ", line 2, field 4: \"X\""}, {"12.00"}},
      // A count that is negative or too large for the listings keeps the formula before it.
      {"CELL 10 10 10 90 90 90\nZ 1\nCHEM C6 H6\nCHEM C6 H-6\nWRITE_CHEM\n",
       {", line 4, field 2 (H): \"-6\" is no count of atoms per formula unit: a number from 0 to 99999.99",
        "  . formula                                     : C6 H6\n"},
       {"C6 ?", "66.02", "-100.00"}},
      {"CELL 10 10 10 90 90 90\nZ 1\nCHEM C6 H6\nCHEM C6H-6\nWRITE_CHEM\n",
       {", line 4, field 2 (H): \"-6\" is no count", "  . formula                                     : C6 H6\n"}, {"C6 ?"}},
      {"CELL 20 20 20 90 90 90\nZ 1\nCHEM C1e30 H2\nWRITE_CHEM\n",
       {", line 3, field 1 (C): \"1e30\" is no count of atoms per formula unit", "  Chemical formula not known !"},
       {"C1000000015047466219876688855040", "Molecular formula:", "Molecular weight:", "Density"}},
      {"CELL 20 20 20 90 90 90\nZ 1\nCHEM O2\nCHEM C3 H1e39\nWRITE_CHEM\n",
       {", line 4, field 2 (H): \"1e39\" is not a decimal number", "  . formula                                     : O2\n"},
       {"Infinity", "formula:  C3", ": C3 H"}},
      // So does a cell content (CONT, SFAC and UNIT) of such a count, its line taken whole or not at all.
      {chem + "CONT C -24 H 40\nWRITE_CHEM\n",
       {", line 4, field 2: \"-24\" is no count of atoms in the cell: a number from 0 to 99999.99", c24h40,
        "  . weight                                      :   328.58\n"},
       {"? H40", "-247.95", "-24.00", "-150.00"}},
      {chem + "CONT C 12 H 1e30\nWRITE_CHEM\n", {", line 4, field 4: \"1e30\" is no count of atoms in the cell", c24h40},
       {"C12 H1000000015047466219876688855040", ": ********", "The cell content of H"}},
      {chem + "CONT C 12 H 100000\nWRITE_CHEM\n", {", line 4, field 4: \"100000\" is no count of atoms", c24h40},
       {"C12 H100000", "The cell content of H"}},
      {chem + "SFAC C H\nUNIT 4 -8\nWRITE_CHEM\n",
       {", line 5, field UNIT 2: \"-8\" is no count of atoms in the cell: a number from 0 to 99999.99", c24h40},
       {"C4 ?", "39.98", "-8.00", "120.17"}},
      {chem + "SFAC C H\nUNIT 1e38 8\nWRITE_CHEM\n", {", line 5, field UNIT 1: \"1e38\" is no count of atoms", c24h40},
       {"C99999996802856924650656260769173209088", ": ********"}},
      {chem + "SFAC C H\nUNIT 4\nWRITE_CHEM\n",
       {", line 5, field UNIT 2: missing, where the UNIT line gives a count of atoms in the cell for each of the 2 "
        "elements of the SFAC line\n",
        c24h40},
       {"C4 ?", "C4 H", ": \"\""}},
      {"SFAC C H\nUNIT 24 40\nSFAC C H O\nUNIT 1 2 X\nWRITE_CHEM\n",
       {":  C  24.00 H  40.00", ", line 4, field UNIT 3: \"X\""}, {"C   1.00"}},
      // A number of formula units is above 0 and below 100000: another keeps the Z before it.
      {"Z 4\nZ 0\nWRITE_Z\n",
       {", line 2, field 1: \"0\" is no number of formula units: a number above 0 and below 100000",
        "    > Z unit number of molecular unit) =   4\n"},
       {"molecular unit) =   0"}},
      {"Z 4\nZ -2\nWRITE_Z\n", {", line 2, field 1: \"-2\" is no number of formula units", ") =   4\n"},
       {"(num. of molecular unit):  -2"}},
      {"Z 4\nZ 1e30\nWRITE_Z\n", {", line 2, field 1: \"1e30\" is no number of formula units", ") =   4\n"},
       {"(num. of molecular unit): 1"}},
      // A factor, a distance or a D-H length of a word that is no number asks
      // for no atom, where DIST_X put one on the first atom.
      {atom + "ATOM O1 O 0.2 0.2 0.3\nDIST_X FE O1 2\nDIST_X FE O1 ZZ\nDIST_+ FE O1 ZZ\nDHA FE O1 ZZ\n",
       {", line 6, field 3 (factor): \"ZZ\" is not a decimal number", ", line 7, field 3 (distance): \"ZZ\"",
        ", line 8, field 3 (D-H): \"ZZ\"", "> Coordinates of the new atom:   0.30000   0.20000   0.30000\n"},
       {"> Coordinates of the new atom:   0.10000   0.20000   0.30000"}},
      {atom + "TRANSLATION 0.1 0 0\nTRANSLATION 0.5 A 0\n", {"    ATOM     FE    FE   0.200000   0.200000   0.300000"},
       {"0.300000   0.200000   0.300000", "0.600000"}},
      // The Mo anode that the first line chose is kept: the run ends with its wavelength.
      {"WAVE XMO\nWAVE XQQ\nWRITE_WAVE\n", {", line 2, field 1: \"XQQ\""}, {}, {"    > WAVELENGTH (A):   0.70932\n", 2}},
      // A wavelength and a crystal dimension are above 0, however they are
      // given: the one before stays, where -1.5 gave negative thetas and a
      // negative dimension an equivalent radius NaN.
      {"CELL 5 6 7\nWAVE 1.2\nWAVE -1.5\nWAVE 0\nHKL 1 0 0\n",
       {", line 3, field 1: \"-1.5\" is not a wavelength above 0", ", line 4, field 1: \"0\" is not a wavelength above 0",
        "          1.00   0.00   0.00              5.0000         0.1000         1.2566         6.8921        13.7842\n"},
       {"-8.6269", "WAVELENGTH (A):  -1.5", "WAVELENGTH (A):   0.00000"}},
      {"BEAM NEUTRONS 1.8\nBEAM NEUTRONS -2\nBEAM ELECTRONS 0\nWRITE_BEAM\n",
       {", line 2, field 2 (wavelength): \"-2\" is not a wavelength above 0",
        ", line 3, field 2 (wavelength): \"0\" is not a wavelength above 0", " > Incident radiation beam : neutrons\n",
        "    > WAVELENGTH (A):   1.80000\n"},
       {"WAVELENGTH (A):  -2", "beam : electrons"}},
      {"CELL 1.2 5 6 7 90 90 90\nCELL -0.5 8 9 10 90 90 90\nHKL 1 0 0\n",
       {", line 2, field 1 (wavelength): \"-0.5\" is not a wavelength above 0",
        "          1.00   0.00   0.00              5.0000         0.1000         1.2566         6.8921        13.7842\n"},
       {"WAVELENGTH (A):  -0.5", "CELL PARAMETERS:      8.00000"}},
      {"SIZE 0.1 0.2 0.3\nSIZE -0.1 0.2 0.3\nSIZE 0.1 0 0.3\n",
       {", line 2, field 1: \"-0.1\" is not a crystal dimension above 0 (mm)",
        ", line 3, field 2: \"0\" is not a crystal dimension above 0 (mm)",
        "              > Crystal size (mm)   :   0.100  0.200  0.300\n", "Crystal equiv. radius <Req> (mm) :  0.11273"},
       {"NaN", "-0.100"}},
      {"CELL 5 6 7 90 90 90\nCELL 8 9 A 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nATOM O1 O 0.2 0.2 0.3\nDIST C1 O1\n",
       {", line 2, field 3 (c): \"A\"", "                . d(C1     - O1    ) =    0.50000 A"}, {"are not read"}},
      // A structure file that is not there: the one read before stays, with its cell and atoms.
      {"READ_INS job.res\nREAD_INS missing\nLST_ATOMS\n",
       {"       2   C1       C        0.23457   0.34568   0.45679   1.65809   1.00000   1.00000      4"},
       {"Bad cell parameters", "is not a length above 0"}, {"does not exist !", 1}},
      {"READ_CIF job.cif\nREAD_CIF missing\nWRITE_CELL\n", {"                 .     a =     5.4321(5) A\n"},
       {"Cell parameters has to be known"}, {"does not exist !", 1}},
      // A number that does not read names its field and why.
      {"CELL 5 5 5 90 90 90\nHKL 1 0 q\nHKL q 0 1\nHKL 1 0 1e400\nSF_HKL 1 0 q\nZUNIT q\nD_HKL q\nTHERM B 1 q\n"
       "MATRIX 1 0 0 0 q 0 0 0 1\nHKL 1 1 0\n",
       {", line 2, field 3 (l): \"q\" is not a decimal number in the range of a real",
        ", line 3, field 1 (h): \"q\" is not a decimal number", ", line 4, field 3 (l): \"1e400\" is not a decimal number",
        ", line 5, field 3 (l): \"q\"", ", line 6, field 1: \"q\"", ", line 7, field 1: \"q\"", ", line 8, field 3: \"q\"",
        ", line 9, field 5: \"q\"", "          1.00   1.00   0.00              3.5355"},
       {"Infinity", "  0.00   0.00   0.00 "}},
      // An index is one the six columns of the listings hold (F6.2): d = 5 A /
      // sqrt(999.99^2 + 99.99^2) = 0.0050 A at the edge, no asterisks beyond it.
      {"CELL 5 5 5 90 90 90\nHKL 1 1 0\nHKL 1e5 0 0\nHKL 0 2147483647 0\nHKL 0 0 -100\nHKL 999.99 0 -99.99\n",
       {", line 3, field 1 (h): \"1e5\" is no index of a reflection that the listings hold: a number from -99.99 to "
        "999.99",
        ", line 4, field 2 (k): \"2147483647\" is no index", ", line 5, field 3 (l): \"-100\" is no index",
        "          1.00   1.00   0.00              3.5355",
        "        999.99   0.00 -99.99              0.0050       100.4977      1262.8909\n"},
       {"HKL: ******", "0.00******", "****** "}},
      // A listing step or count OUT_n is a whole number from 1 on: a line of
      // another leaves the file and requests before it.
      {"FILE r.hkl OUT_2\nFILE r.hkl OUT_-2\nFILE r.hkl OUT_1.5\nFILE r.hkl NEG OUT_\nFILE r.hkl OUT_99999999999\n",
       {", line 2, field 2: \"OUT_-2\" is no listing step, every n-th reflection listed: OUT_ followed by a whole number "
        "from 1 to 2147483647",
        ", line 3, field 2: \"OUT_1.5\" is no listing step", ", line 4, field 3: \"OUT_\" is no listing step",
        ", line 5, field 2: \"OUT_99999999999\" is no listing step",
        "         2     1   1   0       50.00000        1.00000   0\n"},
       {"         1     1   0   0", "         3     1   1   1"}},
      {"FILE r.hkl OUT_q\nFILE r.hkl OUT_1/0\nFILE r.hkl OUT_3x\n",
       {", line 1, field 2: \"OUT_q\" is no listing step", ", line 2, field 2: \"OUT_1/0\" is no listing step",
        ", line 3, field 2: \"OUT_3x\" is no listing step"},
       {"     1   0   0       100.00000", "HKL file name"}},
      {"CELL 5 5 5 90 90 90\nFILE r.hkl\nSORT D PLOT OUT_q\nFIND_HKL_LIST 1 OUT_0\n",
       {", line 3, field 3: \"OUT_q\" is no count of reflections to list: OUT_ followed by a whole number from 1 to "
        "2147483647",
        ", line 4, field 2: \"OUT_0\" is no listing step"},
       {"r_sort_d.hkl", "Enter expected d_hkl", "Search for reflections"}},
      // A range without its upper limit generates nothing, and leaves the range before it whole.
      {"CELL 5 5 5 90 90 90\nWAVE 1.5406\nSPGR P m -3 m\nGEN_HKL STL_MIN=0 STL_MAX=0.2 OUT\nGEN_HKL STL_MIN=0.1\n",
       {", line 5, field MAX=: the range has no upper limit (a word such as STL_MAX=0.5): no reflection is generated",
        "Nb of reflections in the  0.00000 -  0.20000 SinTheta/lambda (A-1) range:"},
       {" 0.10000 -  0.20000 SinTheta/lambda"}},
      // Read whole, a request of no step is not read at all: it is said not to be run.
      {"CELL 5 5 5 90 90 90\nFILE r.hkl\nFCF_FILE r.fcf OUT_x\n", {", line 3, field 2: \"OUT_x\" is no listing step"},
       {"r.fcf"}, {}, {" > FCF_FILE is not run in a keyword file read whole"}},
      // So is a FMT= that reads no reflection line, named as typed before any line is read.
      {"FILE r.hkl OUT_2\nFILE r.hkl FMT=3I4,2F8.q\nFILE r.hkl FMT=3X,5X\nFILE r.hkl FMT=3I0,2F8.2\n",
       {", line 2, field 2: \"FMT=3I4,2F8.q\" is no format of the reflection lines: digits expected after '.' at "
        "position 10 in format '(3I4,2F8.Q)'",
        ", line 3, field 2: \"FMT=3X,5X\" is no format of the reflection lines: it holds no field of data",
        ", line 4, field 2: \"FMT=3I0,2F8.2\" is no format of the reflection lines: a field of width 0 reads nothing",
        "         2     1   1   0       50.00000        1.00000   0\n"},
       {"cannot be read", "         1     1   0   0"}},
      // A line beyond the limit of its list names the limit.
      {different_operators(200) + "SYMM -x,-y,-z\nWRITE_SYM_OP\n",
       {", line 201: \"-x,-y,-z\" is beyond the limit of the list, which holds 200 operators", "     . SYMM #200:"},
       {"SYMM #201"}},
      {"CELL 5 5 5 90 90 90\n" + repeated("HKL 1 0 1\n", 500) + "HKL 2 0 0\n",
       {", line 502: \"2 0 0\" is beyond the limit of the list, which holds 500 reflections"}, {"2.00   0.00   0.00"}},
      {"CELL 5 5 5 90 90 90\nSPGR P 1\n" + repeated("ATOM C1 C 0.1 0.2 0.3\n", 1000) + "ATOM X1 C 0.5 0.5 0.5\nLST_ATOMS\n",
       {", line 1003: \"X1 C 0.5 0.5 0.5\" is beyond the limit of the list, which holds 1000 atoms"},
       {" X1       C "}},
  };
  for (const auto& c : cases)
    for (const char* file : {"j.cfl", "j.txt"}) {
      suite_testing::in_scratch_dir here;
      fs::copy_file(calculator_fixture("cifout", "job.res"), "job.res", fs::copy_options::overwrite_existing);
      fs::copy_file(calculator_fixture("cifout", "job.cif"), "job.cif", fs::copy_options::overwrite_existing);
      std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   0   50.00    1.00\n   1   1   1   20.00    1.00\n";
      std::ofstream(file) << c.lines;
      EXPECT_NE(run_tabulon(file), 0) << file << "\n" << c.lines;
      const std::string screen = suite_testing::read_file("screen.txt");
      const bool whole = std::string(file) == "j.txt" && !c.held_read_whole.empty();
      for (const std::string& text : whole ? c.held_read_whole : c.held)
        EXPECT_NE(screen.find(text), std::string::npos) << file << ": " << text << "\n" << c.lines << screen;
      for (const std::string& text : c.absent)
        EXPECT_EQ(screen.find(text), std::string::npos) << file << ": " << text << "\n" << c.lines << screen;
      if (!c.counted.first.empty()) {
        EXPECT_EQ(count_of(screen, c.counted.first), c.counted.second) << file << "\n" << screen;
      }
    }
}

// A fraction of whole numbers is its value, as the decimal number of that
// value is: 1/20 is 0.05 and 1/23 is 0.0435, where the first three characters
// of a fraction were matched (1/20 read 1/2, 3/80 read 3/8), and a coordinate
// may be any fraction (1/5, 2/7), where those outside a table of eleven were
// refused.
TEST(ShellRuns, FractionsAreTheirValues) {
  const std::string cell = "CELL 5 5 5 90 90 90\nSPGR P 1\n";
  const struct {
    const char* fraction;
    const char* decimal;
    const char* listed;
  } cases[] = {
      {"QVEC 1/20 0 3/40", "QVEC 0.05 0 0.075", " * Qvect :   0.0500  0.0000  0.0750\n"},
      {"QVEC 1/23 -10/9 +1/2", "QVEC 0.0434783 -1.1111111 0.5", " * Qvect :   0.0435 -1.1111  0.5000\n"},
      {"ATOM C1 C 1/23 -1/8 3/80", "ATOM C1 C 0.0434783 -0.125 0.0375",
       "  > ATOM: C1      C     0.043478 -0.125000  0.037500"},
      {"ATOM C1 C 1/5 2/7 -5/6", "ATOM C1 C 0.2 0.2857143 -0.8333333",
       "  > ATOM: C1      C     0.200000  0.285714 -0.833333"},
      {"MAT 1/20 0 0 0 1/3 0 0 0 3", "MAT 0.05 0 0 0 0.3333333 0 0 0 3", "  > Matrix determinant:    0.050\n"},
  };
  for (const auto& c : cases)
    for (const char* line : {c.fraction, c.decimal}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("j.cfl") << cell << line << "\nSTAR_K\n";
      EXPECT_EQ(run_tabulon("j.cfl"), 0) << line;
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_NE(screen.find(c.listed), std::string::npos) << line << "\n" << screen;
    }
}

// The operator list is one in every mode, a keyword file run line by line
// (.cfl) or read whole: SPGR makes the group's operators the list, the SYMM
// lines after it add to them, an operator the list holds already is not added
// twice (the group P 21/c of four operators, ITA No. 14, and the inversion of
// P -1), and its 200 operators count what it holds: after SPGR P 21/c the
// 197th different SYMM line is refused, saying so.
TEST(ShellRuns, OneOperatorListInEveryMode) {
  const std::string p21c = "CELL 5 6 7 90 100 90\nSPGR P 21/c\n";
  const char* const glide = "     . SYMM #  4:    x           -y+1/2      z+1/2              ==> Glide plane";
  const struct {
    std::string lines;
    bool success;
    std::vector<std::string> held;
    std::vector<std::string> absent;
    std::pair<std::string, int> counted = {};
  } cases[] = {
      {p21c + different_operators(197) + "WRITE_SYM_OP\n", false,
       {"line 199: \"x+197/1000,y,z\" is beyond the limit of the list, which holds 200 operators, the 4 of the space "
        "group among them\n",
        "     . SYMM #200:    x+196/1000  y           z                  ==> Pure translation"},
       {"SYMM #201"}},
      {p21c + repeated("SYMM x,y,z\n", 200) + "WRITE_SYM_OP\n", true, {glide},
       {"SYMM #  5", "beyond the limit"}, {"   >> \"x,y,z\" is operator 1 of the list already: it is not added twice\n", 200}},
      {p21c + "SYMM x+1/2,y,z\nSYMM -x,y+1/2,-z+1/2\nWRITE_SYM_OP\n", true,
       {glide, "     . SYMM #  5:    x+1/2       y           z                  ==> Pure translation",
        "   >> \"-x,y+1/2,-z+1/2\" is operator 2 of the list already: it is not added twice\n"},
       {"SYMM #  6"}},
      {"CELL 5 6 7 90 100 90\nSYMM x,y,z\nSYMM -x,y+1/2,-z\nSPGR P -1\nSYMM -x,-y,-z\nWRITE_SYM_OP\n", true,
       {"     . SYMM #  2:    -x          -y          -z                 ==> Inversion",
        "   >> \"-x,-y,-z\" is operator 2 of the list already: it is not added twice\n"},
       {"SYMM #  3", "Screw axis"}},
  };
  for (const auto& c : cases)
    for (const char* file : {"g.cfl", "g.key"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream(file) << c.lines;
      EXPECT_EQ(run_tabulon(file) == 0, c.success) << file << "\n" << c.lines;
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const std::string& text : c.held)
        EXPECT_NE(screen.find(text), std::string::npos) << file << ": " << text << "\n" << screen;
      for (const std::string& text : c.absent)
        EXPECT_EQ(screen.find(text), std::string::npos) << file << ": " << text << "\n" << screen;
      if (!c.counted.first.empty()) {
        EXPECT_EQ(count_of(screen, c.counted.first), c.counted.second) << file << "\n" << screen;
      }
    }
}

// The multipliers of a supercell are whole numbers from 1 to 99, the two
// columns of its line, and make at most 9999 copies of an atom, the copy
// numbers its labels hold: a negative cell (a = -10 A) and a listing of 10^9
// atoms are refused (run_tabulon stops a run whose output grows without end).
TEST(ShellRuns, SupercellMultipliersAreWholeNumbersWithinTheListing) {
  const struct {
    const char* multipliers;
    const char* said;
  } cases[] = {
      {"-2 1 1", ", line 4, field 1 (na): \"-2\" is no multiplier of a cell axis: a whole number from 1 to 99"},
      {"1E9 1 1", ", line 4, field 1 (na): \"1E9\" is no multiplier of a cell axis"},
      {"2 0 1", ", line 4, field 2 (nb): \"0\" is no multiplier of a cell axis"},
      {"2 1 3.7", ", line 4, field 3 (nc): \"3.7\" is no multiplier of a cell axis"},
      {"99 99 2", ", line 4: \"99 99 2\" makes 19602 copies of each atom, where their labels number at most 9999"},
      {"99 99 1", nullptr},
  };
  for (const auto& c : cases)
    for (const char* file : {"j.cfl", "j.txt"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream(file) << "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nSUPERCELL " << c.multipliers
                          << "\nWRITE_SUPERCELL\n";
      const int status = run_tabulon(file);
      const std::string screen = suite_testing::read_file("screen.txt");
      if (!c.said) {
        // Read whole, the atoms of the supercell are not made, which fails the run.
        const bool whole = std::string(file) == "j.txt";
        EXPECT_EQ(status >> 8, whole ? 1 : 0) << file << "\n" << screen.substr(0, 5000);
        EXPECT_EQ(screen.find(" > SUPERCELL is not run in a keyword file read whole") != std::string::npos, whole);
        EXPECT_NE(screen.find("  > SUPERCELL: 99a * 99b *  1c\n"), std::string::npos) << file;
        // Run line by line, the keyword lists the atoms of the supercell too.
        if (std::string(file) == "j.cfl") {
          EXPECT_NE(screen.find(" Number of atoms in the supercell:   9801\n"), std::string::npos);
          EXPECT_NE(screen.find("  C1_9801 "), std::string::npos);
        }
        continue;
      }
      EXPECT_NE(status, 0) << c.multipliers;
      EXPECT_NE(screen.find(c.said), std::string::npos) << file << "\n" << screen.substr(0, 5000);
      for (const char* absent : {"  > SUPERCELL:", "Atoms in SUPERCELL", "No SUPERCELL", "Volume ="})
        EXPECT_EQ(screen.find(absent), std::string::npos) << file << ": " << absent << "\n" << screen.substr(0, 5000);
    }
}

// A keyword file run in the fixed order (any extension but .cfl), as one run
// line by line, takes the requests after a READ_CIF or READ_INS line with
// what its structure file gives: the cell of WRITE_CELL, NIGGLI, DIST and
// ANG, the group of WRITE_SG, the cell, group and atoms of CONN, the Z of
// WRITE_Z and the wavelength of WRITE_WAVE. They were refused ("Cell
// parameters has to be known for WRITE_CELL keyword", "SPGR keyword is
// mandatory for WRITE_SG keyword"), checked before the file was read. What
// the file does not give is refused once it is read (a CIF of no wavelength).
TEST(ShellRuns, RequestsAfterAStructureFileTakeWhatItGives) {
  const std::string cif = "data_nacl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n_cell_formula_units_Z 4\n"
                          "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                          "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n";
  const std::string shelx = "TITL nacl\nCELL 0.71073 5.64 5.64 5.64 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\n"
                            "LATT 4\nSYMM -X,-Y,Z\nSYMM -X,Y,-Z\nSYMM Z,X,Y\nSYMM Y,X,-Z\nSFAC NA CL\nUNIT 4 4\n"
                            "NA1 1 0 0 0 10.02083 0.01\nCL1 2 0.5 0.5 0.5 10.02083 0.01\nEND\n";
  const std::string requests = "WRITE_CELL\nNIGGLI\nDIST NA1 CL1\nANG CL1 NA1 CL1\nWRITE_SG\nCONN NA1\nWRITE_Z\n";
  const std::vector<const char*> results = {"          Crystallographic unit cell", "Niggli cell parameters",
                                            "d(NA1    - CL1   ) =    4.88438 A", "            > HM symbol : F m -3 m",
                                            "Atomic connectivity calculation", "    > Z unit number of molecular unit) =   4"};
  for (const char* file : {"j.txt", "j.cfl"})
    for (const auto& [structure, line] : {std::pair<const char*, const char*>{"nacl.cif", "READ_CIF nacl.cif\n"},
                                          {"nacl.ins", "READ_INS nacl.ins\n"}}) {
      SCOPED_TRACE(std::string(file) + ", " + line);
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("nacl.cif") << cif;
      std::ofstream("nacl.ins") << shelx;
      const bool shelx_file = std::string(structure) == "nacl.ins";
      // the SHELX file gives the wavelength, the CIF none
      std::ofstream(file) << line << requests << "WRITE_WAVE\n";
      EXPECT_EQ(run_tabulon(file) == 0, shelx_file);
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const char* result : results) EXPECT_NE(screen.find(result), std::string::npos) << result << "\n" << screen;
      // the one refusal, of a CIF's WRITE_WAVE
      EXPECT_EQ(count_of(screen, "  Wave has to be known for WRITE_WAVE keyword"), shelx_file ? 0 : 1) << screen;
      EXPECT_EQ(count_of(screen, "has to be known") + count_of(screen, "is mandatory"), shelx_file ? 0 : 1) << screen;
    }
}

// What a run says at its end and on its way: a keyword file read in batch
// mode says each line it does not know, an expert keyword outside expert
// mode among them, and that it has no step for READ_PCR and READ_CEL (which
// fails a run from the command line), an import whose .P4P
// file cannot be read and a .raw conversion end without the results line,
// and a new Z is not a listing of the formula (a refused one changes nothing).
TEST(ShellRuns, LinesOfTheScreenAsTheRunGoes) {
  const struct {
    const char* what;
    std::string arguments, typed;
    bool success;
    std::vector<const char*> held, not_held;
    const char* from = "";  // where the lines not held are looked for from
  } cases[] = {
      {"unknown lines of a batch file", "", "X\n2\nunk.cfl\n0\n", true,
       {"          Crystallographic unit cell", "  > Unknown CELLPARAM keyword !\n", "  > Unknown CELL=5.0 keyword !\n",
        "  > Unknown FIC keyword !\n"},
       {}},
      {"unreadable .P4P file", "P4P=my.p4p", "", false, {" >>> my.p4p does not exist !"},
       {"All TABULON results are stored in tabulon.log file."}},
      {"raw conversion", "data.raw", "", true, {" >> data_raw.HKL file (SHELX format) has been created."},
       {"All TABULON results are stored in tabulon.log file."}},
      {"structure files of no step in a keyword file read whole", "files.key", "", false,
       {"   > READ_PCR is not run in a keyword file read whole: x.pcr is not read\n"
        "     (a keyword file run line by line, .cfl, runs its line)\n",
        "   > READ_CEL is not run in a keyword file read whole: x.cel is not read\n",
        "          Crystallographic unit cell"},
       {}},
      {"Z after a formula", "", "CELL 5 6 7\nCHEM C6 H6\nZ 4\nZUNIT\nWRITE_CHEM\nexit\n0\n", true,
       {"      . number of formula units                     :   4", "      . density                                     :     2.471"},
       {"Molecular features \n", "   >> Molecular weight:"}, "Input command: Z 4"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("unk.cfl") << "CELL 5 6 7\nCELLPARAM 5 5 5\nCELL=5.0\nFIC\nWRITE_CELL\n";
    std::ofstream("data.raw") << "   1   0   0  2500.0   123.4   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n";
    std::ofstream("files.key") << "READ_PCR x.pcr\nREAD_CEL x.cel\nCELL 5 6 7\nWRITE_CELL\n";
    std::ofstream("x.pcr") << "COMM x\n";
    std::ofstream("x.cel") << "CELL 5 6 7 90 90 90\n";
    EXPECT_EQ(run_tabulon(c.arguments, c.typed) == 0, c.success) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const char* text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    const std::size_t from = screen.find(c.from);
    ASSERT_NE(from, std::string::npos) << c.what;
    for (const char* text : c.not_held)
      EXPECT_EQ(screen.find(text, from), std::string::npos) << c.what << ": " << text << "\n" << screen;
  }
}

// The Cartesian cell listing of WRITE_CELL is shown alike typed and from a
// keyword file run line by line, and its scratch file is gone afterwards. A
// WRITE_CELL alone keeps the frame that the last CART argument chose; an
// argument of another kind goes back to the cell listing.
TEST(ShellRuns, CartesianCellListingIsShownAndLeavesNoFile) {
  const std::string a_frame = "Cartesian frame: x // a; y is in the ab-plane; z is x ^ y";
  const std::string c_frame = "Cartesian frame: z // c; y is in the bc-plane; x is y ^ z";
  const struct {
    std::string arguments, lines, frame;
    int listings;
  } cases[] = {
      {"", "WRITE_CELL CART_C\n", c_frame, 1},
      {"job.cfl", "WRITE_CELL CART_A\n", a_frame, 1},
      {"", "WRITE_CELL CART_C\nWRITE_CELL\n", c_frame, 2},
      {"job.cfl", "WRITE_CELL CART_C\nWRITE_CELL\nWRITE_CELL\n", c_frame, 3},
      {"job.cfl", "WRITE_CELL CART_C\nWRITE_CELL X\nWRITE_CELL\n", c_frame, 1},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    const std::string lines = "CELL 5 6 7 90 95 90\n" + c.lines;
    std::ofstream("job.cfl") << lines;
    EXPECT_EQ(run_tabulon(c.arguments, c.arguments.empty() ? lines + "exit\n0\n" : ""), 0) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : {std::string("           Metric information:"), "    =>  " + c.frame,
                                    std::string("                           Direct Cell Volume =     209.2009")})
      EXPECT_EQ(count_of(screen, text + "\n"), c.listings) << c.lines << ": " << text << "\n" << screen;
    EXPECT_FALSE(fs::exists("latx_cell.out")) << c.lines;
  }
}

// A translation of an operator that is no finite number (x+nan, x+inf) is
// refused as one that does not read: the typed line adds no operator, and
// no NaN reaches the atoms.
TEST(ShellRuns, AnOperatorTranslationThatIsNotFiniteIsRefused) {
  for (const char* component : {"x+nan", "x-inf"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    EXPECT_EQ(run_tabulon({}, "SYMM " + std::string(component) + ",-y,z\nWRITE_SYM_OP\nATOM Fe Fe 0.1 0.2 0.3\n"
                                                                 "APPLY_OP\nexit\n0\n"),
              0);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("   >> \"" + std::string(component) + ",-y,z\" holds a component, \"" + component +
                          "\", that is no sum of x, y and z terms and a translation"),
              std::string::npos) << screen;
    EXPECT_EQ(screen.find("FE_1"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("NaN"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(" nan "), std::string::npos) << screen;
  }
}

// A space group of a .red file that the library cannot set is said, and the
// group given before stays the current one, where the unknown group took its
// place.
TEST(ShellRuns, AnUnknownGroupOfARedFileIsSaidAndLeavesTheGroup) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.red") << "TITLE x\nINPFIL a.hkl\nCELL 5 6 7 90 90 90\nSPGR 'Q 9 z'\n";
  EXPECT_EQ(run_tabulon({}, "SPGR P n m a\nCELL job.red\nSPACE_GROUP_INFO\nexit\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("     >>> job.red, line 4, SPGR record: Unknown space-group symbol: Q 9 z\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   =>  Hermann-Mauguin Symbol: P n m a"), std::string::npos) << screen;
}

// NIGGLI lists the Niggli cell of the lattice of the CELL line: a skewed
// cell once reduced to one at 90, 78.7 and 90 degrees, the cubic F lattice
// on a basis at 90, 60 and 60 degrees (once taken for reduced), a tetragonal
// I lattice on its primitive basis, a hexagonal lattice on a skewed one, and
// skewed cells of oI, cF and hR lattices whose special metric their values
// rounded to reals lost (reduced to 83.7, 61.5 and 61.5 degrees, 90, 120 and
// 120, and 4.8993 4.8998 6.3334 90 112.8 120), and a cF lattice on a basis
// skewed twice whose typed values lie beyond the tolerance from the cubic
// metric (once listed as 10.08789 10.08763 10.08827 60.003 59.997 60.0015, a
// cell of a > b). The reduced cells are cctbx's of the values as typed, with
// the tolerance of the library's reduction
// (lattix/crystal/tests/data/niggli_cases.txt); for the skewed cells typed
// with six decimals that tolerance covers their rounding and leaves open a
// few 1e-4 degrees.
TEST(ShellRuns, NiggliListsTheReducedCellOfTheLattice) {
  const struct {
    const char* cell;
    std::array<double, 6> reduced;
    double within = 5e-5;
  } cases[] = {
      {"22.486 37.517 9.2 11.220 92.547 81.610",
       {5.10298733119, 7.29993620475, 9.2, 90.000403061, 101.290706053, 90.0056142612}},
      {"2.8284271 2.8284271 2.8284271 90 60 60", {2.82842707634, 2.82842707634, 2.82842707634, 60, 60, 60}},
      {"5.45820379 5.45820379 5.45820379 139.434586 139.434586 58.7128029",
       {3.78420069921, 3.78420069921, 5.45820379257, 110.282707214, 110.282707214, 90.0000206873}},
      {"3.20939994 3.20939994 6.1198597 58.3705406 74.7986526 60",
       {3.20939993858, 3.20939993858, 5.21079986934, 90.0000011491, 90.0000002031, 120}},
      {"13.601471 11.661904 17.930421 101.866992 47.264712 149.025921",
       {5.00000183248, 5.24404444816, 5.24404452087, 69.7904621602, 61.5278447932, 61.5278931634}, 5e-4},
      {"14.870667 9.405036 10.158600 157.792346 92.796858 65.062017",
       {3.83958059174, 3.83956882791, 3.8395683527, 60.000366265, 60.0002209762, 60.0002208152}, 5e-4},
      {"26.718179 19.000789 34.351274 33.863014 140.740272 174.563990",
       {4.90000589796, 4.90001015359, 6.33359610819, 67.2429050805, 67.2428740267, 60.0003207433}, 5e-4},
      {"39.069187 50.438103 52.416815 80.025778 29.5899 109.612589",
       {10.0876277781, 10.0877013267, 10.0878945917, 60.0031115599, 60.0015012543, 89.9997267085}},
  };
  const char* labels[] = {".     a =", ".     b =", ".     c =", ".  alfa =", ".  beta =", ". gamma ="};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << c.cell << "\nNIGGLI\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << c.cell;
    const std::string screen = suite_testing::read_file("screen.txt");
    std::size_t at = screen.find(">>> Niggli cell parameters:");
    ASSERT_NE(at, std::string::npos) << c.cell << "\n" << screen;
    for (int i = 0; i < 6; ++i) {
      at = screen.find(labels[i], at);
      ASSERT_NE(at, std::string::npos) << c.cell << ": " << labels[i] << "\n" << screen;
      const double value = std::atof(screen.c_str() + at + std::string(labels[i]).size());
      // The listing's five decimals, and the choices the tolerance leaves open.
      EXPECT_NEAR(value, c.reduced[std::size_t(i)], c.within) << c.cell << ": " << labels[i];
    }
    EXPECT_NE(screen.find("    >> Original cell WAS NOT the Niggli one !"), std::string::npos) << c.cell;
  }
}

// NIGGLI lists a cell that meets every Niggli condition at 1e-4 V^(1/3),
// where the lattice has such a cell near the one the reduction's steps end
// on, and lists a Niggli cell given to it as it is: a cF lattice on a basis
// skewed twice (once listed at 119.99952, 119.99978 and 89.99998 degrees,
// edges equal within that tolerance with their products out of order) and
// that old listing (once reduced to yet another cell), two edges within it
// whose products call for their exchange (once listed as given, "WAS the
// Niggli one"), an oC cell of a product within it of zero and one beyond it
// (once listed as given) and an oI lattice whose cell broke "xi = -B: zeta =
// 0" (116.73859 115.00616 90.00468). The cells are those of an independent
// reduction at that tolerance, within the choices it leaves open (which three of the
// twelve shortest cF vectors, on which side of zero a product within it
// lies). Each listed cell, given again, is listed as it is.
TEST(ShellRuns, NiggliListsACellThatMeetsTheConditionsAndKeepsIt) {
  const struct {
    const char* cell;
    std::array<double, 6> reduced;
    double within;
  } cases[] = {
      {"28.357412 11.513080 8.917993 52.953421 118.146535 171.089253",
       {2.972680, 2.972664, 2.972674, 60.000144, 59.999775, 60.000221}, 1e-3},
      {"2.97266 2.97267 2.97268 119.99952 119.99978 89.99998",
       {2.972680, 2.972697, 2.972660, 60.000381, 60.000220, 59.999593}, 1e-3},
      {"4.9 5 5.00003 70 69.9 70.1", {4.900000, 5.000030, 5.000000, 70.000000, 70.100000, 69.900000}, 1.5e-5},
      {"3.38082 5.72623 7.59028 89.99996 89.99966 72.83042",
       {3.380820, 5.726230, 7.590280, 90.000040, 90.000340, 107.169580}, 1e-3},
      {"35.030529 24.469159 33.142561 60.73777 153.914737 145.345918",
       {4.632154, 4.928786, 5.477365, 63.260991, 64.989287, 89.995323}, 1.5e-5},
  };
  const char* labels[] = {".     a =", ".     b =", ".     c =", ".  alfa =", ".  beta =", ". gamma ="};
  // The six values listed, and the lines that list them.
  const auto listed = [&](const std::string& screen, std::array<double, 6>& values) {
    const std::size_t from = screen.find(">>> Niggli cell parameters:");
    const std::size_t to = screen.find(">> Original cell", from);
    if (from == std::string::npos || to == std::string::npos) return std::string();
    for (int i = 0; i < 6; ++i) {
      const std::size_t at = screen.find(labels[i], from);
      values[std::size_t(i)] = at < to ? std::atof(screen.c_str() + at + std::strlen(labels[i])) : -1.0;
    }
    return screen.substr(from, to - from);
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << c.cell << "\nNIGGLI\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << c.cell;
    std::string screen = suite_testing::read_file("screen.txt");
    std::array<double, 6> values{};
    const std::string lines = listed(screen, values);
    ASSERT_FALSE(lines.empty()) << c.cell << "\n" << screen;
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(values[std::size_t(i)], c.reduced[std::size_t(i)], c.within) << c.cell << ": " << labels[i];
    EXPECT_NE(screen.find("    >> Original cell WAS NOT the Niggli one !"), std::string::npos) << c.cell;
    std::ostringstream again;
    for (int i = 0; i < 6; ++i) again << (i ? " " : "") << std::fixed << std::setprecision(5) << values[std::size_t(i)];
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << again.str() << "\nNIGGLI\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << again.str();
    screen = suite_testing::read_file("screen.txt");
    std::array<double, 6> twice{};
    EXPECT_EQ(listed(screen, twice), lines) << again.str();
    EXPECT_NE(screen.find("    >> Original cell WAS the Niggli one !"), std::string::npos) << again.str();
  }
}

// A flat cell (V / abc down to 5e-4: centred lattices on bases skewed
// twice) is a cell as long as its metric is positive definite, where a floor
// of 1e-6 on (V / abc)^2 refused it as closing no cell and NIGGLI could not
// run; its volume and reciprocal cell are listed as python3-cctbx computes
// them from the values typed, where the cosines in reals gave 726.46 A3 for
// 725.94 and a* 3.58431 for 3.58688. Angles that miss the closing of a cell by
// a hundredth of a degree make one; at or past it they make none.
TEST(ShellRuns, FlatCellsAreCellsListedInTheirDigits) {
  const struct {
    const char* cell;
    const char* volume;  // cctbx's, as listed
    std::array<double, 6> reciprocal;  // within the listing's 5 decimals of their reals
  } cells[] = {
      {"39.069187 50.438103 52.416815 80.025778 29.5899 109.612589", "725.94",
       {3.586882289673925, 1.3929897938485583, 2.5570451868592494, 179.13425681701312, 179.56595786777444,
        0.828028346289971}},
      {"64.820916 57.443799 48.752687 112.029141 41.092209 70.93698", "178.32",
       {14.558730867705284, 11.648355514106083, 19.73644210200726, 0.09059615174311933, 179.93576396146977,
        179.90762839329983}},
      {"72.465232 60.266223 45.389633 157.866207 174.688513 16.82419", "161.50",
       {6.381816138721495, 1.8853595730045354, 7.826952380651016, 178.25751540127854, 0.4280556461315335,
        178.66150457579718}},
      {"71.620883 64.684447 25.934675 5.354151 10.840327 5.490884", "63.10",
       {2.4808905080308765, 5.53652540335485, 7.025631984628661, 178.32778366462887, 3.371874620942295,
        178.2851956336137}},
  };
  const char* labels[] = {".     a* =", ".     b* =", ".     c* =", ".  alfa* =", ".  beta* =", ". gamma* ="};
  suite_testing::in_scratch_dir here;
  for (const auto& c : cells) {
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << c.cell << "\nNIGGLI\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << c.cell;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(screen.find("Bad cell"), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string(". unit cell volume :") + std::string(16 - std::strlen(c.volume), ' ') + c.volume +
                          " A3"),
              std::string::npos)
        << c.cell << "\n" << screen;
    for (int i = 0; i < 6; ++i) {
      const std::size_t at = screen.find(labels[i]);
      ASSERT_NE(at, std::string::npos) << labels[i];
      EXPECT_NEAR(std::atof(screen.c_str() + at + std::strlen(labels[i])), c.reciprocal[std::size_t(i)], 1.2e-5)
          << c.cell << ": " << labels[i];
    }
    EXPECT_NE(screen.find(">>> Niggli cell parameters:"), std::string::npos) << screen;
  }
  // Ordinary cells list the digits of their reciprocal angles too, where the
  // cosines in reals gave 62.78701 for 62.78700 and 59.91126, 97.53747 for
  // 59.91127, 97.53746.
  const std::pair<const char*, std::vector<std::string>> ordinary[] = {
      {"20.7782 11.1807 21.4743 90 117.213 90", {".  beta* =   62.78700 (deg)", ". unit cell volume :         4436.60 A3"}},
      {"12.1008 5.2466 8.5194 84.221 119.426 86.319",
       {".  alfa* =   98.75060 (deg)", ".  beta* =   59.91127 (deg)", ". gamma* =   97.53746 (deg)"}}};
  for (const auto& [cell, lines] : ordinary) {
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << cell << "\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << cell;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& line : lines) EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  const std::pair<const char*, bool> edges[] = {{"10 10 10 120 120 119.99", true}, {"10 10 10 120 120 119.9999", true},
                                                {"10 10 10 120 120 120", false},  {"10 10 10 120 120 120.0001", false},
                                                {"10 10 10 90 45 45.0001", true},  {"10 10 10 90 45 44.9999", false}};
  for (const auto& [cell, made] : edges) {
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << cell << "\n";
    EXPECT_EQ(run_tabulon("j.cfl") == 0, made) << cell;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(screen.find("j.cfl, line 1 (CELL): the three angles close no cell") != std::string::npos, !made)
        << cell << "\n" << screen;
  }
}

// The Niggli matrix gives each element its room and a blank before it: two
// digits after a negative one (-15. -52.) and three (-158.), where they ran
// together (-15.-52.) or widened the row out of its columns; an element of
// one digit keeps its four columns.
TEST(ShellRuns, NiggliMatrixKeepsItsElementsApart) {
  const struct {
    const char* cell;
    const char* rows;
  } cases[] = {
      {"71.742275 30.297884 54.340316 18.624285 152.102507 170.723373",
       "           Niggli matrix:    6. 21. -4.\n"
       "                             1.  4. -1.\n"
       "                           -15. -52. 10.\n"},
      {"65.115971 295.430390 16.278256 54.601212 96.778941 151.380004",
       "           Niggli matrix:  -41. -11. 96.\n"
       "                           -15. -4. 35.\n"
       "                            67. 18. -158.\n"},
      {"39.069187 50.438103 52.416815 80.025778 29.5899 109.612589",
       "           Niggli matrix:    3.  1. -2.\n"
       "                            10.  4. -7.\n"
       "                           -18. -7. 13.\n"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("j.cfl") << "CELL " << c.cell << "\nNIGGLI\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << c.cell;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.rows), std::string::npos) << c.cell << "\n" << screen;
  }
}

// SG_SUB lists the group rebuilt from its operators and its subgroups: R -3
// on rhombohedral axes, whose threefold operators z,x,y and y,z,x were once
// dropped, so that the report described P -1 with its one subgroup P 1.
TEST(ShellRuns, SubgroupReportKeepsEveryOperator) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("j.cfl") << "SPGR R -3 :R\nSG_SUB\n";
  EXPECT_EQ(run_tabulon("j.cfl"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("   =>  Hermann-Mauguin Symbol: R -3:r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   =>    General multiplicity:   6\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("     => R 3:r                P 3*            Index: [ 2]   ->  { x,y,z : z,x,y : y,z,x }"),
            std::string::npos)
      << screen;
}

// SG_SUB names the group rebuilt from its operators as SG_INFO names it, in
// the case of a built group (P 1 21/c 1, R -3:r), where it gave the table's
// capitals (P 1 21/C 1), and so does its list of subgroups.
TEST(ShellRuns, SubgroupReportNamesTheGroupAsItsInformation) {
  suite_testing::in_scratch_dir here;
  const std::pair<const char*, bool> groups[] = {{"P 1 21/c 1", true}, {"C 1 2/m 1", true}, {"P 42/n m c", false},
                                                 {"F d -3 m", false}};  // and whether it is a subgroup of its list
  for (const auto& [symbol, listed] : groups) {
    empty_folder();
    std::ofstream("j.cfl") << "SPGR " << symbol << "\nSG_SUB\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << symbol;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string("   =>  Hermann-Mauguin Symbol: ") + symbol + "\n"), std::string::npos)
        << screen;
    std::string own = std::string("     => ") + symbol;
    own.resize(28, ' ');
    if (listed) {
      EXPECT_NE(screen.find(own), std::string::npos) << screen;
    }
  }
  // The subgroups of P 4/m m m in the case of built groups.
  empty_folder();
  std::ofstream("j.cfl") << "SPGR P 4/m m m\nSG_SUB\n";
  EXPECT_EQ(run_tabulon("j.cfl"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* sub : {"     => P 4/m m m           -P 4 2", "     => P 4 2 2              P 4 2", "     => P 4 m m              P 4 -2"})
    EXPECT_NE(screen.find(sub), std::string::npos) << sub << "\n" << screen;
}

// A Hall symbol with a change of origin of several digits or of half a cell,
// or after a centre "-1n", gives the group python3-cctbx builds from it: the
// operators SG_INFO ALL lists (they stayed at the origin of the centre, or the
// symbol was no group).
TEST(ShellRuns, HallSymbolsWithAChangeOfOrigin) {
  struct group {
    const char* hall;
    const char* operators;  // cctbx's, sorted
  };
  const group groups[] = {
      {"P 4n -1n (1 2 3)",
       "-x+1/6,-y+1/3,z;-x+2/3,-y+5/6,-z;-y+1/4,x+1/12,-z+1/2;-y+3/4,x+7/12,z+1/2;x+1/2,y+1/2,-z;x,y,z;"
       "y+11/12,-x+1/4,-z+1/2;y+5/12,-x+3/4,z+1/2;"},
      {"-P 2ac 2n (11 5 7)",
       "-x+1/3,-y+5/6,z+1/2;-x+1/3,y+1/2,z+1/2;-x+5/6,-y+5/6,-z+1/6;-x+5/6,y+1/2,-z+1/6;x+1/2,-y+1/3,-z+2/3;"
       "x+1/2,y,-z+2/3;x,-y+1/3,z;x,y,z;"},
      {"-P 2ybc (6 0 0)", "-x,-y,-z;-x,y+1/2,-z+1/2;x,-y+1/2,z+1/2;x,y,z;"},
  };
  suite_testing::in_scratch_dir here;
  for (const group& g : groups) {
    empty_folder();
    std::ofstream("j.cfl") << "SPGR " << g.hall << "\nSG_INFO ALL\n";
    EXPECT_EQ(run_tabulon("j.cfl"), 0) << g.hall;
    std::istringstream screen(suite_testing::read_file("screen.txt"));
    std::set<std::string> listed;
    for (std::string line; std::getline(screen, line);)
      if (const std::size_t at = line.find("=> SYMM("); at != std::string::npos) {
        std::istringstream words(line.substr(line.find("):", at) + 2));
        std::string op;
        words >> op;
        listed.insert(op);
      }
    std::string texts;
    for (const std::string& op : listed) texts += op + ";";
    EXPECT_EQ(texts, g.operators) << g.hall;
  }
}

// A typed symbol longer than the 20 characters that the symbol holds is said
// to be cut, with what is read, before the group of the cut symbol is said
// to be erroneous, where it was cut in silence; one of 20 is read whole.
TEST(ShellRuns, ASymbolLongerThanItsRoomIsSaidToBeCut) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* symbol;
    int status;        // 0 for a run that ends well
    const char* said;  // empty: no word of a cut
  } cases[] = {
      {"-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)", 1,
       "  > The space-group symbol '-F 4VW 2VW 3 (X+1/8,Y+1/8,Z+1/8)' has 32 characters, more than the 20 that a "
       "symbol holds: it is read as '-F 4VW 2VW 3 (X+1/8,'\n"},
      {"-P 2ybc (x-1/4,y,z)", 0, ""},
  };
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("j.cfl") << "SPGR " << c.symbol << "\nSG_INFO\n";
    EXPECT_EQ(run_tabulon("j.cfl") != 0, c.status != 0) << c.symbol;
    const std::string screen = suite_testing::read_file("screen.txt");
    if (*c.said) {
      EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    } else {
      EXPECT_EQ(screen.find("characters, more than the"), std::string::npos) << screen;
    }
  }
}

// The settings' browser, a script that writes each address it is given to
// opened.txt, and a page of the settings named HOME.
void browser_in_settings() {
  std::ofstream("browser.sh") << "#!/bin/sh\necho \"$1\" >> opened.txt\n";
  fs::permissions("browser.sh", fs::perms::owner_all);
  std::ofstream("tabulon.ini") << "[EXTERNAL APPLICATIONS]\nbrowser = " << (fs::current_path() / "browser.sh").string()
                               << "\n[WEB ADDRESS]\nhome = https://home.example.org/\n";
}

// WEB: a word that begins with ZOLTA or TABULON opens the program's web site;
// another word the page of the settings of that whole name, else the address
// as it was typed.
TEST(ShellRuns, WebWordsOpenTheirPages) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  browser_in_settings();
  std::ofstream("web.cfl") << "WEB ZOLTA\nWEB zolta_lab\nWEB Tabulon_page\nWEB home\nWEB HOMEPAGE\n"
                              "WEB https://x.example.org/A\n";
  ASSERT_EQ(run_tabulon("web.cfl"), 0) << suite_testing::read_file("screen.txt");
  const std::string site = "https://zolta.example.org/tabulon/\n";
  EXPECT_EQ(suite_testing::read_file("opened.txt"),
            site + site + site + "https://home.example.org/\nHOMEPAGE\nhttps://x.example.org/A\n");
}

// A note after "!" in a keyword file is no argument, whichever reader takes
// the file (a .cfl run by name, one typed at the batch prompt, a keyword file
// of another extension, the keyword lines of a SHELX file): it gives no value
// and does not make the count, so that a count that is wrong without it is
// warned about. A "!" within quotes belongs to its argument (an address, the
// name of a file), and a note line may be indented.
TEST(ShellRuns, NotesInKeywordFilesAreNoArguments) {
  const std::string read_cif = "READ_CIF 'pb!so4.cif' ! the structure\n";
  const char* atoms = "         Pb     Pb     0.18820   0.25000   0.16700   1.00000   4";
  const struct {
    std::string arguments, typed, file, lines;
    bool success;
    const char* held;
    const char* opened;
  } cases[] = {
      {"job.cfl", "", "job.cfl",
       "CELL 5 6 7\n   ! an indented note\nWEB 'https://x.example.org/#!/Page' ! the page\nWRITE_CELL ! its volume\n",
       true, "          Crystallographic unit cell", "https://x.example.org/#!/Page\n"},
      {"job.cfl", "", "job.cfl", read_cif, true, atoms, ""},
      {"", "X\n2\njob.cfl\n0\n", "job.cfl", read_cif, true, atoms, ""},
      {"job.key", "", "job.key", read_cif, true, atoms, ""},
      {"s.res", "", "s.res", "MAT -I ! the inversion\n", true, "    > Matrix determinant:   -1.000", ""},
      {"job.cfl", "", "job.cfl", "CELL 5 6 7\nPLANE C1 C2 ! C3\n", false,
       "  Warning: 3 arguments are mandatory for PLANE keyword ...", ""},
      {"job.cfl", "", "job.cfl", "WEB ! no address yet\n", false,
       "  Warning: Argument(s) is(are) mandatory for WEB keyword ...", ""},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    browser_in_settings();
    fs::copy_file(calculator_fixture("io", "pbso4-start.cif"), "pb!so4.cif");
    if (c.file == "s.res") {
      // The keyword line among the instructions of a SHELX result file.
      const std::string res = suite_testing::read_file(calculator_fixture("io", "readers/special.res").string());
      std::ofstream(c.file) << res.substr(0, res.find("FVAR")) << c.lines << res.substr(res.find("FVAR"));
    } else {
      std::ofstream(c.file) << c.lines;
    }
    EXPECT_EQ(run_tabulon(c.arguments, c.typed) == 0, c.success) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.held), std::string::npos) << c.lines << "\n" << screen;
    EXPECT_EQ(screen.find("Unknown"), std::string::npos) << c.lines << "\n" << screen;
    EXPECT_EQ(screen.find("Warning") == std::string::npos, c.success) << c.lines << "\n" << screen;
    EXPECT_EQ(fs::exists("opened.txt") ? suite_testing::read_file("opened.txt") : "", c.opened) << c.lines;
  }
}

// Every request that is not carried out says why and fails a run of the
// command line, in a keyword file run line by line (.cfl) as in one read
// whole (.txt), whatever its kind: a calculation that lacks the cell, the
// wavelength, the content or the reflection file, a beam of no kind, atoms
// named that are not there. Typed at the prompt, the same lines leave the
// session to end well by its stop.
TEST(ShellRuns, EveryRefusedRequestFailsTheRun) {
  const std::string cell = "CELL 8.48 5.397 6.958 90 90 90\n";
  const struct {
    std::string lines;
    const char* said;
  } cases[] = {
      {"MU\n", "Cell parameters are mandatory for a absorption coefficient calculation."},
      {"ABSORPTION\n", "Cell parameters are mandatory for a absorption coefficient calculation."},
      {cell + "CHEM Pb S O4\nZUNIT 4\nMU\n", "Wavelength value of incident beam is mandatory"},
      {cell + "WAVE 1.5406\nMU\n", "The cell content is mandatory for a absorption coefficient calculation."},
      {"HKL_DIFF run1.hkl run2.hkl\nWAVE 0.71073\nCHEM Pb S O4\nZUNIT 4\nMU\n", "Cell parameters are mandatory"},
      {"THETA 20\n", "!! WAVE keyword is a mandatory keyword !!"},
      {"HKL 1 0 0\n", "CELL parameters have to be known for d_hkl calculation ..."},
      {"SORT D\n", ">>> FILE is a mandatory keyword !"},
      {"SPGR P 21/c\nRINT\n", " FILE "},  // the Rint procedure, or the reflection-file block of a file read whole
      {"BEAM PROTONS\n", "the beam is not changed"},
      {cell + "SPGR P n m a\nATOM Pb Pb 0.19 0.25 0.17\nDIST Pb O9\n", "O9 atom not available"},
      {cell + "SPGR P n m a\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=60 OUT\n", "WAVE parameter (wavelength in A) is a mandatory"},
  };
  const std::string hkl = "   1   0   0   12.34    0.56   1\n   0   1   1  234.50    3.21   1\n   0   0   0    0.00    0.00   0\n";
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt", ""}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("run1.hkl") << hkl;
      std::ofstream("run2.hkl") << hkl;
      const bool typed = *file == 0;
      if (!typed) std::ofstream(file) << c.lines;
      const int status = run_tabulon(typed ? "" : file, typed ? c.lines + "exit\n0\n" : "");
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_EQ(status == 0, typed) << (typed ? "typed" : file) << "\n" << c.lines << screen;
      EXPECT_NE(screen.find(c.said), std::string::npos) << (typed ? "typed" : file) << "\n" << c.lines << screen;
      EXPECT_EQ(screen.find("the run ends in failure") == std::string::npos, typed) << c.lines;
    }
  }
}

// A keyword file read whole (.txt) runs its listings as the same file run
// line by line (.cfl) does: WRITE_SYM_OP in the form its argument asks for,
// LST_ATOMS and WRITE_ADP each its own listing (whatever options the other
// took), and WRITE_ADP of atoms none of which is anisotropic says so and
// fails the run, where it listed the header alone.
TEST(ShellRuns, KeywordFileReadWholeListsWhatItsLinesAskFor) {
  const std::string shelx_cards = "     LATT      7     ! Bravais C (centric)\n     SYMM -x,y,-z+1/2\n";
  const std::string one_line = "     Symmetry operators (for Symmetry Calculator [Tabulo]):\n   \n     -x,y,-z+1/2\n";
  const std::string positions = "         NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult";
  const std::string ca_tensor = "     Ca1      Ca       0.01000   0.01200   0.00900   0.00000   0.00300   0.00000  0.10032";
  const std::string cartesian = "       1   Ca1      Ca       -0.357368    2.679790    1.262911";
  const std::string none = "    > No anisotropic atom: there are no displacement parameters U_ij to list !";
  const struct {
    std::string lines;
    int status;
    std::vector<std::string> held, absent;
  } cases[] = {
      {"READ_INS special.res\nWRITE_SYM_OP SHELX\n", 0, {shelx_cards}, {"SYMM #  1:", one_line}},
      {"READ_INS special.res\nWRITE_SYM_OP ONE_LINE\n", 0, {one_line}, {"SYMM #  1:", shelx_cards}},
      {"READ_INS special.res\nLST_ATOMS\nWRITE_ADP\n", 0, {positions, ca_tensor}, {none}},
      {"READ_INS special.res\nWRITE_ADP\nLST_ATOMS\n", 0, {positions, ca_tensor}, {none}},
      {"READ_INS special.res\nLST_ATOMS CART\nWRITE_ADP\n", 0, {cartesian, ca_tensor}, {none}},
      {"CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3 1.0\nLST_ATOMS\nWRITE_ADP\n", 1, {"   C1  ", none}, {"U_11"}},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      fs::copy_file(calculator_fixture("io", "readers/special.res"), "special.res");
      std::ofstream(file) << c.lines;
      EXPECT_EQ(run_tabulon(file) == 0 ? 0 : 1, c.status) << file << "\n" << c.lines;
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const std::string& text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << file << c.lines << text << "\n" << screen;
      for (const std::string& text : c.absent) EXPECT_EQ(screen.find(text), std::string::npos) << file << c.lines << text;
    }
  }
}

// A keyword value that does not read is said with the place of its line: the
// file and the line for a keyword line of a SHELX file, as for a keyword file.
TEST(ShellRuns, ReadErrorOfAShelxFilesKeywordLineNamesItsLine) {
  suite_testing::in_scratch_dir here;
  const std::string res = suite_testing::read_file(calculator_fixture("io", "readers/special.res").string());
  const std::string before = res.substr(0, res.find("FVAR"));
  std::ofstream("s.res") << before << "SHIFT_2TH X\n" << res.substr(res.find("FVAR"));
  const int line = int(std::count(before.begin(), before.end(), '\n')) + 1;
  EXPECT_NE(run_tabulon("s.res"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("   >> Error reading file at line: SHIFT_2TH !\n   >> s.res, line " + std::to_string(line) +
                        ", field 1: \"X\" is not a decimal number"),
            std::string::npos)
      << screen;
}

}  // namespace
