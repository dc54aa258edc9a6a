// The calculator run as a user runs it, at the keyboard and from its command
// line: a typed command runs only when what it needs is known (no result on a
// missing atom list, cell or wavelength, no stale request of an earlier line),
// the normal stops of a session succeed whatever it refused on the way, and
// the command line lists its arguments and import files before the header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;

// The program on a command line of blank-separated arguments.
int run_tabulon(const std::string& arguments, const std::string& typed = "") {
  std::vector<std::string> args;
  std::istringstream words(arguments);
  for (std::string w; words >> w;) args.push_back(w);
  return tabulon_runs::run_tabulon(args, typed);
}

struct Session {
  const char* what;
  std::string typed;
  std::vector<std::string> held, not_held;
  int times = 0;  // when not 0: how often the first held text is written
};

// Each case typed at the keyboard and left by the menu's stop: the session
// ends in success, and the screen holds what it should and nothing else.
void run_sessions(const std::vector<Session>& cases) {
  for (const Session& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    EXPECT_EQ(run_tabulon("", c.typed + "exit\n0\n"), 0) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    for (const std::string& text : c.not_held) EXPECT_EQ(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    if (c.times > 0) {
      EXPECT_EQ(count_of(screen, c.held.front()), c.times) << c.what << "\n" << screen;
    }
  }
}

TEST(ShellSessions, TypedCommandsRunOnlyWhatTheirStateAllows) {
  run_sessions({
      {"translation and reduction without atoms", "MOVE 0.5 0.5 0.5\nINSIDE\n", {}, {"Unit cell translation", "inside the unit cell"}},
      {"help of the keywords that a star selects, each by its whole name", "HELP REF*\n",
       {"REF_ABS_CRYSALIS", "REF_SUPERNOVA"}, {" ... unknown REF_"}},
      {"debug switches written in several words", "&DEBUG_2\n&DEBUG OFF\nEXPERT\nDEBUG 3 ON\n",
       {" > Debug mode (level 2) activated.", " > Debug mode OFF.", " > Debug mode (level 3) activated."},
       {" > Debug mode activated."}},
      {"theta list refused", "TH\n", {"Warning: Argument(s) is(are) mandatory for THETA_HKL keyword"},
       {"WAVE keyword is a mandatory keyword"}},
      {"theta list refused after a good one", "WAVE 1.5406\nTH 10\nTH\n", {"       Theta(deg)           d(A)"}, {}, 1},
      {"vector angle without a cell", "DIR_ANG 1 0 0 0 1 0\nREC_ANG 1 0 0 0 1 0\n",
       {"  CELL keyword is mandatory for the angle between two vectors"}, {"NaN", "Angle between them", "Bad cell"}, 2},
      {"wavelength listing without a wavelength", "WRITE_WAVE\n", {"  Wave has to be known for WRITE_WAVE keyword"},
       {"WAVELENGTH (A)"}},
      {"wavelength echoed as given, then locked", "WAVE 1.53\nWRITE_WAVE\n",
       {"  > WAVELENGTH (A):   1.53000", "  > WAVELENGTH (A):   1.54060"}, {"is used for the value given"}},
      {"UNIT without SFAC: the typed line is said, no file", "UNIT 4\n",
       {"   >> Error reading the typed line: UNIT !"}, {"Error reading file"}},
      {"atom with an unreadable coordinate", "CELL 5 6 7\nATOM X3 C a 0 0\nLST_ATOMS\n",
       {"   >> Error reading the typed line: ATOM !", " > No input atoms !"}, {"X3       C", "Error reading file"}},
      {"angle refused after a good one",
       "CELL 10 10 10\nATOM C8 C 0 0 0\nATOM C9 C 0.1 0 0\nATOM C10 C 0 0.1 0\nANG C9 C8 C10\nANG C8 C10\n",
       {"    . ANGLES CALCULATIONS"}, {}, 1},
      {"Cartesian cell listing instead of the cell listing", "CELL 5 6 7 90 100 90\nWRITE_CELL CART\n",
       {"          Crystallographic unit cell", "Metric information:"}, {}, 1},
      {"supercell written when given", "CELL 5 6 7\nSUPERCELL 2 1 3\n",
       {"  > SUPERCELL:  2a *  1b *  3c", "           c =   21.00000 A", "      Volume = 1260.00000 A3"}, {}},
      {"supercell of the atoms of the whole cell",
       "CELL 5 6 7\nSPGR P -1\nATOM C1 C 0.1 0.2 0.3\nSITE_INFO\nSUPERCELL 2 1 1\n",
       {" Number of atoms in the supercell:      4", "C1_1_1", "C1_1_2", "C1_2_1", "C1_2_2"}, {}},
      {"matrix after a setting listing replaces the cell",
       "CELL 5 6 7 90 100 90\nTRICLINIC\nMATR 0 1 0 1 0 0 0 0 -1\nWRITE_CELL\n",
       {"                 .     a =      6.00000 A\n"}, {}},
      {"singular matrix keeps the cell", "CELL 5 6 7 90 100 90\nMATR 1 0 0 0 1 0 0 0 0\nWRITE_CELL\n",
       {"the matrix is singular and makes no cell; it is not used !", "                 .     c =      7.00000 A"},
       {"NaN", "Bad cell parameters"}},
      {"atom heading with the label in six columns",
       "CELL 5 5 5\nATOM FE1 FE 0.1 0.2 0.3\nSYMM x+1/2,-y+1/2,-z\nAPPLY_OP\n",
       {" * ATOM #  1: FE1   :    0.10000   0.20000   0.30000"}, {}},
      {"negative count refused, the formula before it kept",
       "CELL 20 20 20 90 90 90\nZUNIT 1\nCHEM C6 H6\nCHEM C-1 H2\nWRITE_CHEM\n",
       {"   >> \"-1\" is no count of atoms per formula unit: a number from 0 to 99999.99\n",
        "  . formula                                     : C6 H6\n"},
       {"? H2", "-100.00", "-10.00"}},
      {"negative cell content refused, the formula before it kept",
       "CELL 20 20 20 90 90 90\nZUNIT 1\nCONT C 6 H 6\nCONT C -1 H 2\nSFAC C H\n4 -8\nWRITE_CHEM\n",
       {"   >> \"-1\" is no count of atoms in the cell: a number from 0 to 99999.99\n",
        "   >> \"-8\" is no count of atoms in the cell: a number from 0 to 99999.99\n",
        "  . formula                                     : C6 H6\n"},
       {"? H2", "C4 ?", "-8.00"}},
      {"a UNIT value missing, the formula before it kept", "CONT C 6 H 6\nSFAC C H\n4\nWRITE_CHEM\n",
       {"   >> field UNIT 2: missing, where the UNIT line gives a count of atoms in the cell for each of the 2 elements "
        "of the SFAC line\n",
        ":  C   6.00 H   6.00"},
       {"C   4.00"}},
      {"shear refused as an operator", "CELL 5 5 5\nATOM FE1 FE 0.1 0.2 0.3\nSYMM x+y,y,z\nAPPLY_OP\nWRITE_SYM_OP\n",
       {"   >> \"x+y,y,z\" is no operator of a space group: no power of its rotation part up to the sixth is the identity"},
       {"FE1_1", "SYMM #  1"}},
  });
}

// The letters of the centred lattices select the rules of their names.
TEST(ShellSessions, CentredLatticeLettersSelectTheirRules) {
  const std::string file = "   1   1   2  100.00    1.00\n   1   1   1  100.00    1.00\n   0   0   0    0.00    0.00\n";
  const struct {
    const char* letter;
    const char* rule;
  } cases[] = {{"I", "hkl h+k+l=2n+1  I"}, {"F", "hkl not all odd/even F"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("d.hkl") << file;
    EXPECT_EQ(run_tabulon("", std::string("CELL 5 5 5\nWAVE 0.71073\nSPGR P 1\nFILE d.hkl NO_STAT\nFIND_HKL_LIST ") + c.letter +
                                  " OUT\nexit\n0\n"),
              0);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("    ... Search for reflections:   " + std::string(c.rule)), std::string::npos) << c.letter << screen;
  }
}

// A session at the keyboard ends as its user ends it: every stop of the
// session (the menu's 0, X and XX, XX, QQ and 00 at the keyword prompt, QUIT
// and EXIT at the input-file prompt, and the input ending at the menu)
// succeeds, refused commands, names typed again at the input-file prompt and
// missing files included, and input that ends at a question fails. A run of
// the command line fails when its input was refused or never found: an expert
// keyword outside expert mode is an unknown keyword as FOO is, which fails a
// keyword file run line by line and which one read whole passes over.
TEST(ShellSessions, ExitStatusOfSessionsAndRuns) {
  const struct {
    const char* what;
    const char* arguments;
    const char* typed;
    bool success;
    bool input_ends_at_prompt = false;  // the end of the input said, once
  } cases[] = {
      {"refused and unknown commands, then the menu's stop", "", "FOO\nWRITE_Z\nNIGGLI\nCELL X\nexit\n0\n", true},
      {"the input ends at the keyword prompt", "", "CELL 5 6 7\n", false, true},
      {"a refused keyword, then the input ends at the keyword prompt", "", "FOO\n", false, true},
      {"the input ends at the input-file prompt", "", "X\n2\n", false, true},
      {"a blank line, then the input ends at the input-file prompt", "", "X\n2\n\n", false, true},
      {"a missing name, then the input ends at the input-file prompt", "", "X\n2\nmissing\n", false, true},
      {"the stops of the input-file prompt", "", "X\n2\nquit\n", true},
      {"a refused command, then XX", "", "FOO\nxx\n", true},
      // The menu is a question as the prompts are.
      {"the input ends at the menu", "", "CELL 5 6 7\nEND\n", false, true},
      {"a refused command, then the input ends at the menu", "", "FOO\nEND\n", false, true},
      {"a refused command, X, then the input ends at the menu", "", "FOO\nx\n", false, true},
      {"a refused command, then QQ", "", "FOO\nQQ\n", true},
      {"a number that does not read, then XX", "", "CELL 5 5 5\nHKL 1 0 q\nxx\n", true},
      {"a structure file that is not there, then XX", "", "READ_CIF MISSING\nxx\n", true},
      {"a refused command, then the input ends at the keyword prompt", "", "FOO\nCELL 5 6 7\n", false, true},
      {"a keyword file with an unknown keyword and XX", "refusedxx.cfl", "", false},
      {"a missing name typed again at the prompt", "", "X\n2\nmissing\njob.cfl\n0\n", true},
      {"a missing input file, then its name typed", "missing.cfl", "job.cfl\n", true},
      {"a missing input file and no name", "missing.cfl", "", false, true},
      // A document asked for at the prompt takes the place of the missing
      // file, as a name typed there does; a stop there leaves it missing.
      {"a missing input file, then KEYS", "missing.cfl", "KEYS\n", true},
      {"a missing input file, then MAN", "missing.cfl", "MAN\n", true},
      {"a missing input file, then HELP of a keyword", "missing.cfl", "HELP CELL\n", true},
      {"a missing input file, then QUIT", "missing.cfl", "QUIT\n", false},
      {"a missing .raw file", "nofile.raw", "", false},
      {"a keyword file with an unknown keyword", "refused.cfl", "", false},
      {"a keyword file with an expert keyword outside expert mode", "expert.cfl", "", false},
      {"a keyword file read whole with an unknown keyword", "refused.key", "", false},
      {"a keyword file read whole with an expert keyword outside expert mode", "expert.key", "", false},
      {"an expert keyword typed outside expert mode, then the menu's stop", "", "FIC\nexit\n0\n", true},
      {"a good keyword file", "job.cfl", "", true},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << "CELL 5 6 7\n";
    for (const char* extension : {".cfl", ".key"}) {
      std::ofstream(std::string("refused") + extension) << "CELL 5 6 7\nFOO\n";
      std::ofstream(std::string("expert") + extension) << "CELL 5 6 7\nFIC\n";
    }
    std::ofstream("refusedxx.cfl") << "FOO\nxx\n";
    const int status = run_tabulon(c.arguments, c.typed);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status == 0, c.success) << c.what << "\n" << screen;
    EXPECT_EQ(count_of(screen, "  !! The input has ended before an answer was given: the run stops !!\n"),
              c.input_ends_at_prompt ? 1 : 0)
        << c.what << "\n" << screen;
  }
}

// The documents answered at the input-file prompt after a missing input
// file are written, each once: the keyword list in its file, the help on the
// screen (of every keyword, or of the one named). The help ended the run in
// failure, where the keyword list ended it well.
TEST(ShellSessions, DocumentsAnsweredAtTheFilePromptAreWritten) {
  const struct {
    const char* answer;
    const char* file;
    const char* held;
    const char* not_held;
  } cases[] = {{"KEYS", "TABULON_keys.txt", "     . CELL\n", ""},
               {"MAN", "screen.txt", "    > CELL:", ""},
               {"HELP CELL", "screen.txt", "    > CELL:", "    > BEAM:"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    EXPECT_EQ(run_tabulon("missing", std::string(c.answer) + "\n"), 0) << c.answer;
    const std::string text = suite_testing::read_file(c.file);
    EXPECT_EQ(count_of(text, c.held), 1) << c.answer << "\n" << text;
    if (*c.not_held) {
      EXPECT_EQ(text.find(c.not_held), std::string::npos) << c.answer;
    }
    EXPECT_EQ(text.find("the run ends in failure"), std::string::npos) << c.answer;
  }
}

// A pause reads one line and discards it, whatever it holds: Enter alone goes
// on, and the command after it runs, typed or in a keyword file run from the menu.
TEST(ShellSessions, PauseReadsOneLine) {
  const struct {
    const char* what;
    const char* typed;
    const char* text;
    int times;
    int status = 0;
  } cases[] = {
      {"Enter alone at a typed pause", "PAUSE\n\nSETTING\nexit\n0\n", "    >> Input command: SETTING\n", 1},
      {"a line typed at the pause is discarded", "PAUSE\nSETTING\n\nSETTING\nexit\n0\n",
       "    >> Input command: SETTING\n", 1},
      {"Enter alone at the pause of a keyword file", "X\n2\npb.txt\n\n2\npb.txt\n\n0\n",
       "  Input TABULON file: pb.txt\n", 2},
      // The pause waits for nothing at the end of the input: the menu after it then asks in vain.
      {"the end of the input at a pause", "X\n2\npb.txt\n", "  !! The input has ended", 1, 1},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("pb.txt") << "CELL 4 4 4\nPAUSE\n";
    const int status = run_tabulon("", c.typed);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(status, c.status) << c.what << "\n" << screen;
    EXPECT_EQ(count_of(screen, c.text), c.times) << c.what << "\n" << screen;
    EXPECT_EQ(count_of(screen, " Press <Enter> key to continue.\n"), c.times == 2 ? 2 : 1) << c.what << "\n" << screen;
  }
}

// The command line: the arguments and the import files are listed, and a
// missing input file said, before the program header; the debug file records
// the command line as given and without its option words.
TEST(ShellSessions, CommandLineListedBeforeTheHeader) {
  const struct {
    const char* arguments;
    std::vector<std::string> before_header;
  } cases[] = {
      {"P4P=my.p4p HKL=Y_4.HKL ABS=z.abs",
       {"       . arg.  1: P4P=my.p4p", "       P4P file name : my.p4p\n", "       HKL file name : Y_4.HKL\n",
        "       ABS file name : z.abs\n"}},
      {"CREATE_ARCHIVE ambi", {"    . Create_archive options  : \n          - include hkl file   : N\n"}},
      {"missing.cfl", {" >>> missing.cfl does not exist !", "       . arg.  1: missing.cfl"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    run_tabulon(c.arguments);
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t header = screen.find("CRYSTALLOGRAPHIC CALCULATIONS");
    ASSERT_NE(header, std::string::npos) << c.arguments << "\n" << screen;
    for (const std::string& text : c.before_header) {
      EXPECT_LT(screen.find(text), header) << c.arguments << ": " << text << "\n" << screen;
      EXPECT_NE(suite_testing::read_file("tabulon.log").find(text), std::string::npos) << c.arguments << ": " << text;
    }
  }
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << "CELL 5 6 7\n";
  EXPECT_EQ(run_tabulon("job.cfl DEBUG_3"), 0);
  const std::string debug = suite_testing::read_file("tabulon_debug.txt");
  for (const char* text : {" COMMAND LINE :  job.cfl DEBUG_3\n", "   . arg_1 : job.cfl\n", "   . arg_2 : DEBUG_3\n",
                           " NEW COMMAND LINE :  job.cfl\n"})
    EXPECT_NE(debug.find(text), std::string::npos) << text << "\n" << debug;
  // The command line built without the option word goes to the debug file
  // alone: the screen and the log show the arguments' listing, no line of it.
  EXPECT_EQ(suite_testing::read_file("screen.txt").find("  job.cfl\n"), std::string::npos);
  EXPECT_EQ(suite_testing::read_file("tabulon.log").find("  job.cfl\n"), std::string::npos);
}

// The documents of the start menu end with their own closing lines.
TEST(ShellSessions, MenuDocumentsEndWithTheirLines) {
  const struct {
    const char* choice;
    const char* file;
    const char* in_file;
    const char* closing;
  } cases[] = {
      {"3", "TABULON_manual.txt",
       "   \n   >>> List of TABULON commands line arguments :\n       -----------------------------------------\n",
       "   \n     TABULON manual stored in TABULON_manual.txt file. \n   \n"},
      {"5", "TABULON_cla.txt",
       "   \n   >>> List of TABULON commands line arguments :\n       ----------------------------------------\n",
       "   \n     TABULON commands line arguments stored in TABULON_cla.txt file. \n   \n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    EXPECT_EQ(run_tabulon("", std::string("X\n") + c.choice + "\n0\n"), 0);
    EXPECT_NE(suite_testing::read_file(c.file).find(c.in_file), std::string::npos) << c.choice;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.closing), std::string::npos) << c.choice << "\n" << screen.substr(screen.size() - 2000);
    // The closing lines come after the log channel is back on tabulon.log.
    EXPECT_EQ(suite_testing::read_file(c.file).find(std::string(c.closing).substr(4)), std::string::npos) << c.choice;
  }
}

// The CIF results file opens with its header, an empty line, data_tabulon
// and an empty line.
TEST(ShellSessions, ResultsFileBlockIsDataTabulon) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  EXPECT_EQ(run_tabulon("", "ACTA\nCELL 5 6 7\nexit\n0\n"), 0);
  const std::string cif = suite_testing::read_file("tabulon.cif");
  EXPECT_NE(cif.find("#\n\n\n\n\n\n\ndata_tabulon\n\n"), std::string::npos) << cif;
  EXPECT_EQ(cif.find("data_job"), std::string::npos) << cif;
  // The file opens with the five lines of its comment box, each 59 characters wide.
  std::istringstream box(cif);
  std::string line;
  for (int i = 1; i <= 5 && std::getline(box, line); ++i) {
    EXPECT_EQ(line.size(), 59u) << i << ": " << line;
    EXPECT_TRUE(line.front() == '#' && line.back() == '#') << line;
  }
}

// A typed request runs what it asks for, with the settings file and the files
// of the folder as given: a generation only on a whole range, the pattern at
// the copper wavelength the settings ask for, a CIF archive that asks for the
// CIF output, the paths given with SET, the user matrices from the identity.
TEST(ShellSessions, TypedRequestsFollowTheirSettingsAndFiles) {
  const fs::path archive = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path() / "cifout" / "tests" /
                           "data" / "job.cif";
  const std::string crystal = "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\n";
  const struct {
    const char* what;
    std::string ini, typed;
    std::vector<std::string> held, not_held, made;
    int times = 0;  // when not 0: how often the first held text is written
  } cases[] = {
      {"generation without a whole range", "", crystal + "GEN_HKL D_MIN=0.5\nGEN_HKL\nGEN_HKL D_MIN=1 D_MAX=3\n",
       {"    . hkl list generation", "Warning: Argument(s) is(are) mandatory for GEN_HKL keyword"}, {}, {}, 1},
      {"pattern at the copper wavelength", "[OPTIONS]\npdp_cu = 1\n", crystal + "WAVE 2.2\n&PDP\nWRITE_WAVE\n",
       {"    . hkl list generation (l= 1.54060 A)", "  > WAVELENGTH (A):   2.20000"}, {"(l= 2.20000 A)"},
       {"tabulon_pat.prf"}},
      {"pattern at the wavelength given", "[OPTIONS]\npdp_cu = 0\n", crystal + "WAVE 2.2\n&PDP\n",
       {"    . hkl list generation (l= 2.20000 A)"}, {"(l= 1.54060 A)"}, {}},
      {"no reflection file, the space group still counts", "", crystal + "FILE\n",
       {"  Reflections in agreement with P 1 space group:"}, {}, {}},
      {"archive read at the keyboard", "", "READ_CIF archive.cif\nxx\n",
       {"   Results in CIF format are stored in tabulon.cif file. "}, {}, {"archive_tabulon.cif", "tabulon.cif"}},
      {"paths given with SET", "[EXTERNAL APPLICATIONS]\nBROWSER = ./browser\n",
       "SET EDITOR notepad.exe\nSETTING\nSET EDITOR ./no-such-editor\nEDIT job.hkl\n",
       {"   > EDITOR   : notepad.exe", "    !! The program ./no-such-editor could not be started !!"},
       {"No editor defined", "EDITOR   :   not defined."}, {}},
      // Each label stands beside its own matrix; a line that gives no matrix is said and not taken.
      {"user matrices start as the identity",
       "[USER TRANSFORMATION MATRICES]\nmat_3 = 0 1 0 1 0 0 0 0 -1 ! swap a b\nmat_1 = 1 2 3 ! bad\n",
       "SETTING\nCELL 5 6 7 90 90 90\nUSER_MAT 1\nUSER_MAT 2\n",
       {"New cell parameters:\n               5.0000   6.0000   7.0000  90.0000  90.0000  90.0000",
        "   > MAT_1                      =   1. 0. 0.   0. 1. 0.   0. 0. 1.   !  ?",
        "   > MAT_3                      =   0. 1. 0.   1. 0. 0.   0. 0. -1.   !  swap a b",
        "  > tabulon.ini, line 3: \"mat_1\" gives 3 numbers where a matrix has 9: the matrix is not used"},
       {"determinant equal to zero", "!  bad"}, {}, 2},
      {"a slash ends the help names", "", "HELP CELL/WAVE SIZE\n", {"  > CELL:"}, {"  > WAVE:", "  > SIZE:", "unknown"}, {}},
      {"a help name holding a slash", "", "HELP SINTHETA/WAVE\n", {"  > STL:"}, {"unknown"}, {}},
      {"read error without the margin, with its reason", "", "SHIFT_2TH X\n",
       {"\n \n   >> Error reading the typed line: SHIFT_2TH !\n   >> \"X\" is not a decimal number in the range of a real\n \n"},
       {"  > Shift 2theta"}, {}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (!c.ini.empty()) std::ofstream("tabulon.ini") << c.ini;
    fs::copy_file(archive, "archive.cif");
    std::ofstream("job.hkl") << "   1   0   0  100.00    1.00\n";
    EXPECT_EQ(run_tabulon("", c.typed + "exit\n0\n"), 0) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& text : c.held) EXPECT_NE(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    for (const std::string& text : c.not_held) EXPECT_EQ(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
    for (const std::string& file : c.made) EXPECT_TRUE(fs::exists(file)) << c.what << ": " << file;
    if (c.times > 0) {
      EXPECT_EQ(count_of(screen, c.held.front()), c.times) << c.what << "\n" << screen;
    }
  }
}

}  // namespace
