// Modevec run as a program on input files: the code of the run, the files it
// reads and writes, the exit status of normal and failed runs.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "irreps_test_support.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using irreps_test::read_file;
using irreps_test::write_file;

// Runs Modevec in the scratch directory with the arguments; its exit status.
int run_modevec(const std::vector<std::string>& args) {
  suite_testing::in_scratch_dir here;
  int status = -1;
  EXPECT_TRUE(runtime_system::execute_program(MODEVEC_PROGRAM, args, true, &status));
  return status;
}

std::string scratch(const std::string& name) { return suite_testing::scratch_file(name); }

// A bundled example input copied into the scratch directory, where the run
// writes its outputs beside it.
void copy_example(const std::string& name) {
  fs::copy_file(fs::path(SUITE_TEST_DATA) / name, scratch(name), fs::copy_options::overwrite_existing);
}

// The bundled example: magnetic moments of an atom on 4c of P n m a, k = 0.
TEST(Modevec, RunsAnInputFileAndWritesTheListingAndTheBlocks) {
  copy_example("pnma_mn_4c.cfl");
  ASSERT_EQ(run_modevec({"pnma_mn_4c"}), 0);
  const std::string listing = read_file(scratch("pnma_mn_4c.mvb"));
  EXPECT_NE(listing.find(" => Title:Pnma, magnetic moments of an atom on 4c, k = 0\n"), std::string::npos);
  EXPECT_NE(listing.find(" -> GAMMA(Magnetic):   1 Irep_k( 1) + 2 Irep_k( 2) + 2 Irep_k( 3) + 1 Irep_k( 4) + "
                         "1 Irep_k( 5) + 2 Irep_k( 6) + 2 Irep_k( 7) + 1 Irep_k( 8)"),
            std::string::npos);
  EXPECT_NE(listing.find("       Sk(2): (-u,0,v)"), std::string::npos);
  // The operators of Pnma in their standard form need no correcting phase: 0, without a sign.
  EXPECT_NE(listing.find("    Phase factor for correcting input data:  0.0000\n"), std::string::npos);
  EXPECT_EQ(listing.find("-0.0000"), std::string::npos);
  const std::string block = read_file(scratch("pnma_mn_4c.qv"));
  EXPECT_TRUE(block.starts_with("   -------------------------------\n   Output of Modevec for Quarvel\n"));
  EXPECT_NE(block.find(" ----- Block-of-lines for PCR start just below this line\n"
                       "P -1                           <--Space group symbol for hkl generation\n"
                       "! Nsym   Cen  Laue Ireps N_Bas \n"
                       "     4     1     1    -1     2\n"),
            std::string::npos);
  EXPECT_NE(block.find("SYMM -x+1/2,-y,z+1/2\nBASR  -1  0  0   0  0  1\nBASI   0  0  0   0  0  0\n"),
            std::string::npos);
  // One complete block per irrep contained, the atoms of the site listed once, before irrep 1.
  const auto count = [&block](const std::string& text) {
    int n = 0;
    for (std::size_t at = block.find(text); at != std::string::npos; at = block.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" ----- Block-of-lines for PCR start just below this line"), 8);
  EXPECT_EQ(count(" ----- End-of-block of lines for PCR "), 8);
  EXPECT_EQ(count("for site:  1"), 1);
  EXPECT_LT(block.find("for site:  1"), block.find("IRrep( 1)"));
}

// The bundled example with the irreps of P 21 21 21, k = 0, given in a
// LITTLE_GROUP block (irrep 2 as moduli and phases) and one site given by its
// sublattices, atom j the image of atom 1 by operator j. Worked by hand: each
// irrep of 222 is contained 3 times in the 12-dimensional axial GAMMA of a
// general site, once in the permutation representation, and the moment of
// atom j is chi(g_j) R_j (u,v,w), the two-fold rotations being proper.
TEST(Modevec, RunsTheGivenIrrepsOfABundledExample) {
  copy_example("p212121_given.smb");
  ASSERT_EQ(run_modevec({"p212121_given"}), 0);
  const std::string listing = read_file(scratch("p212121_given.mvb"));
  EXPECT_NE(listing.find("  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS\n"), std::string::npos);
  EXPECT_NE(listing.find("\nLITTLE_GROUP 4  4  1 -1  1  1\nOPER  1  x,y,z\nIRR   1  1\nIRR   2  1\nPHA   2  0\n"),
            std::string::npos);
  EXPECT_NE(listing.find(" -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2) + 3 Irep_k( 3) + 3 Irep_k( 4)\n"),
            std::string::npos);
  EXPECT_NE(listing.find(" -> GAMMA(Permutation):   1 Irep_k( 1) + 1 Irep_k( 2) + 1 Irep_k( 3) + 1 Irep_k( 4)\n"),
            std::string::npos);
  // chi(2z), chi(2y), chi(2x) of each irrep, as the block gives them.
  const struct {
    const char* irrep;
    const char* moments[4];
  } expected[] = {
      {"IRrep( 1)", {"(u,v,w)", "(-u,-v,w)", "(-u,v,-w)", "(u,-v,-w)"}},  // +1 +1 +1
      {"IRrep( 2)", {"(u,v,w)", "(-u,-v,w)", "(u,-v,w)", "(-u,v,w)"}},    // +1 -1 -1
      {"IRrep( 3)", {"(u,v,w)", "(u,v,-w)", "(-u,v,-w)", "(-u,v,w)"}},    // -1 +1 -1
      {"IRrep( 4)", {"(u,v,w)", "(u,v,-w)", "(u,-v,w)", "(u,-v,-w)"}},    // -1 -1 +1
  };
  for (const auto& e : expected) {
    std::size_t at = listing.find(std::string(" => Basis functions of Representation ") + e.irrep);
    ASSERT_NE(at, std::string::npos) << e.irrep;
    EXPECT_NE(listing.find("contained 3 times in GAMMA", at), std::string::npos);
    for (int j = 1; j <= 4; ++j) {
      const std::string line = "       Sk(" + std::to_string(j) + "): " + e.moments[j - 1] + "\n";
      const std::size_t next = listing.find(line, at);
      EXPECT_NE(next, std::string::npos) << e.irrep << " atom " << j;
      if (next != std::string::npos) at = next;
    }
  }
  const std::string block = read_file(scratch("p212121_given.qv"));
  EXPECT_NE(block.find(" -> Fe_2    :   0.4000  0.8000  0.8000  : (-x+1/2,-y,z+1/2) + (0,1,0)\n"), std::string::npos);
  EXPECT_NE(block.find("SYMM -x+1/2,-y+1,z+1/2\nBASR  -1  0  0   0 -1  0   0  0  1\nBASI   0  0  0   0  0  0   0  0  0\n"),
            std::string::npos);
}

// The code names the input: an extension is taken as given (a "!" ends the
// code), without one code.cfl comes before code.smb; the outputs take the
// code without its extension, beside it. The screen and the listing name the
// input read, and, when the code names a .smb file too, say that it is not.
TEST(Modevec, TakesTheInputFileThatTheCodeNames) {
  struct code_case {
    std::vector<std::string> files;  // inputs written, each with its own title
    std::string code;
    std::string read;     // the input whose title the listing shows
    std::string outputs;  // the listing written, without ".mvb"
    std::string not_read = "";  // the line that names the input not read, which the code also names
  };
  const std::vector<code_case> cases{
      {{"xx.smb"}, "xx.smb!a comment", "xx.smb", "xx"},
      {{"abc.opr", "abc.cfl"}, "abc.opr", "abc.opr", "abc"},
      {{"abc.cfl", "abc.smb"}, "abc", "abc.cfl", "abc",
       " => abc.smb is not read: the code abc reads abc.cfl first (give abc.smb to read it)\n"},
      {{"abc.cfl", "abc.smb"}, "abc.smb", "abc.smb", "abc"},
      {{"only.smb"}, "only", "only.smb", "only"},
      {{"run.v2/case.smb"}, "run.v2/case", "run.v2/case.smb", "run.v2/case"},
      {{std::string(40, 'a') + ".smb"}, std::string(45, 'a'), std::string(40, 'a') + ".smb", std::string(40, 'a')},
  };
  for (const code_case& c : cases) {
    fs::remove_all(suite_testing::scratch_path());
    fs::create_directories(suite_testing::scratch_path() / "run.v2");
    for (const std::string& f : c.files) write_file(scratch(f), "TITLE from " + f + "\nSPGR P -1\nKVEC 0 0 0 GM\n");
    const std::string screen = scratch("screen.txt");
    ASSERT_EQ(suite_testing::run_program(MODEVEC_PROGRAM, {c.code},
                                         {.output = screen, .directory = suite_testing::scratch_path().string()}),
              0)
        << c.code;
    const std::string listing = read_file(scratch(c.outputs + ".mvb"));
    EXPECT_NE(listing.find(" => Title:from " + c.read + "\n"), std::string::npos) << c.code;
    EXPECT_TRUE(fs::exists(scratch(c.outputs + ".qv"))) << c.code;
    // the screen and the listing name the file read, and the one the code also names that is not read
    const std::string read = " => Input file: " + c.read + "\n" + c.not_read;
    EXPECT_NE(read_file(screen).find(read), std::string::npos) << c.code << "\n" << read_file(screen);
    EXPECT_NE(listing.find(read), std::string::npos) << c.code;
    EXPECT_EQ(listing.find(" is not read") != std::string::npos, !c.not_read.empty()) << c.code;
  }
}

TEST(Modevec, FailsWithoutWritingWhenTheInputIsMissing) {
  EXPECT_NE(run_modevec({"nothing"}), 0);
  EXPECT_NE(run_modevec({"nothing.cfl"}), 0);
  EXPECT_FALSE(fs::exists(scratch("nothing.mvb")));
  EXPECT_FALSE(fs::exists(scratch("nothing.qv")));
}

// An input that is missing, a folder or empty is said to be so after the line
// that names the code, and nothing is written.
TEST(Modevec, AnInputThatCannotBeReadIsNamedWithItsReason) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "folder.smb");
  std::ofstream(dir / "empty.smb");
  const std::pair<const char*, std::string> cases[] = {
      {"absent", "  => Error opening the input file of code: absent\n  => Neither absent.cfl nor absent.smb exists\n"},
      {"absent.smb", "  => Error opening the input file of code: absent\n  => absent.smb does not exist\n"},
      {"folder", "  => Error opening the input file of code: folder\n  => folder.smb is a directory\n"},
      {"empty", " => Error opening the input file of code: empty\n => empty.smb is empty\n"},
  };
  for (const auto& [code, said] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(suite_testing::run_program(MODEVEC_PROGRAM, {code},
                                         {.output = (dir / "screen.txt").string(), .directory = dir.string()}),
              1);
    EXPECT_NE(read_file(dir / "screen.txt").find(said), std::string::npos) << read_file(dir / "screen.txt");
    const std::string stem = std::string(code).substr(0, std::string(code).find('.'));
    EXPECT_FALSE(fs::exists(dir / (stem + ".mvb")));
    EXPECT_FALSE(fs::exists(dir / (stem + ".qv")));
  }
}

// A site whose atoms are no sublattice of the group ends the run in failure
// with the reason on the screen, not only in the listing.
TEST(Modevec, SaysOnTheScreenWhyASiteIsNoSublattice) {
  const fs::path dir = suite_testing::scratch_path();
  std::string input = read_file(fs::path(SUITE_TEST_DATA) / "p212121_given.smb");
  const std::size_t at = input.find("pos 0.1 0.2 0.3");
  ASSERT_NE(at, std::string::npos);
  input.replace(at, 15, "pos 0.0 0.2 0.3");
  write_file((dir / "offsite.smb").string(), input);
  EXPECT_EQ(suite_testing::run_program(MODEVEC_PROGRAM, {"offsite"},
                                       {.output = (dir / "screen.txt").string(), .directory = dir.string()}),
            1);
  const std::string screen = read_file(dir / "screen.txt");
  const std::size_t reason = screen.find(" => The atom at (  0.4000  0.8000  0.8000) does not belong to the same "
                                         "sublattice as that of (  0.0000  0.2000  0.3000)");
  ASSERT_NE(reason, std::string::npos) << screen;
  EXPECT_LT(reason, screen.find(" => The program has finished with errors!")) << screen;
}

// A tab after a keyword or between values separates them as a blank does.
TEST(Modevec, TabsBetweenWordsReadAsBlanks) {
  const fs::path dir = suite_testing::scratch_path();
  std::string input = read_file(fs::path(SUITE_TEST_DATA) / "pnma_mn_4c.cfl");
  write_file((dir / "blanks.cfl").string(), input);
  for (const char* from : {"KVEC 0 0 0", "ATOM Mn Mn 0.1"})
    for (std::size_t at = input.find(from), end = at + std::string(from).size(); at < end; ++at)
      if (input[at] == ' ') input[at] = '\t';
  ASSERT_NE(input.find("KVEC\t0\t0\t0"), std::string::npos);
  write_file((dir / "tabbed.cfl").string(), input);
  for (const char* code : {"blanks", "tabbed"})
    ASSERT_EQ(suite_testing::run_program(MODEVEC_PROGRAM, {code}, {.directory = dir.string()}), 0) << code;
  std::string tabs = read_file(dir / "tabbed.mvb"), blanks = read_file(dir / "blanks.mvb");
  // The title and the file names are the same but for the name of the input.
  EXPECT_EQ(tabs.size(), blanks.size());
  EXPECT_NE(tabs.find(" => Propagation vector:   0.0000  0.0000  0.0000"), std::string::npos);
  EXPECT_NE(tabs.find("       Sk(2): (-u,0,v)"), std::string::npos) << tabs;
}

// The positions of a SUBL line whose columns 1-4 are blank or hold an indented label give the run
// of the same positions after labels that begin their lines (they were refused: "the label runs
// into column 5, where x begins").
TEST(Modevec, SublatticePositionsReadFromColumnFiveOfTheirLines) {
  const fs::path dir = suite_testing::scratch_path();
  std::string input = read_file(fs::path(SUITE_TEST_DATA) / "p212121_given.smb");
  write_file((dir / "labels.smb").string(), input);
  for (const auto& [from, to] : {std::pair{"pos 0.1 0.2 0.3", "    0.10000 0.20000 0.30000"},
                                 std::pair{"pos 0.4 0.8 0.8", "  Fe 0.40000 0.80000 0.80000"}})
    input.replace(input.find(from), std::string(from).size(), to);
  write_file((dir / "written.smb").string(), input);
  for (const char* code : {"labels", "written"})
    ASSERT_EQ(suite_testing::run_program(MODEVEC_PROGRAM, {code}, {.directory = dir.string()}), 0)
        << read_file(dir / (std::string(code) + ".mvb"));
  std::string written = read_file(dir / "written.mvb");
  EXPECT_NE(written.find(" -> Fe_2    :   0.4000  0.8000  0.8000"), std::string::npos) << written;
  // the same listing, but for the name of the input file read
  const std::string named = " => Input file: written.smb\n";
  ASSERT_NE(written.find(named), std::string::npos);
  written.replace(written.find(named), named.size(), " => Input file: labels.smb\n");
  EXPECT_EQ(written, read_file(dir / "labels.mvb"));
  EXPECT_EQ(read_file(dir / "written.qv"), read_file(dir / "labels.qv"));
}

// Without KVEC the run fails after the reader's listing; without atoms it
// ends normally after the irreps.
TEST(Modevec, ReportsWhatTheInputLacks) {
  write_file(scratch("nokvec.cfl"), "TITLE only a group\nSPGR P n m a\n");
  EXPECT_NE(run_modevec({"nokvec"}), 0);
  const std::string no_kvec = read_file(scratch("nokvec.mvb"));
  EXPECT_NE(no_kvec.find(" => Symbol of the space group: P n m a\n"), std::string::npos);
  EXPECT_NE(no_kvec.find(" => Calculation of IRreps omitted ... no KVEC keyword given! \n"), std::string::npos);

  write_file(scratch("noatoms.cfl"), "SPGR P n m a\nKVEC 0.5 0 0 X\n");
  EXPECT_EQ(run_modevec({"noatoms"}), 0);
  const std::string no_atoms = read_file(scratch("noatoms.mvb"));
  EXPECT_NE(no_atoms.find(" => Number of irreducible representations of G_k:   2\n"), std::string::npos);
  EXPECT_NE(no_atoms.find(" => Calculation of basis functions omitted ... no ATOM keywords given! \n"),
            std::string::npos);
}

// A propagation vector or an irrep matrix that is not finite, or a field
// that cannot be read whole, stops the run naming the file and the line; no
// NaN reaches the outputs.
TEST(Modevec, NumbersThatAreNotFiniteOrNotWholeStopTheRunNamingTheirLine) {
  const struct {
    const char* example;
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"pnma_mn_4c.cfl", "KVEC 0 0 0", "KVEC 0 nan 0",
       " => Error in bad.cfl, line 4: KVEC: Bad real number (not finite, or beyond range) for item 2 of list input: "
       "'nan'"},
      {"p212121_given.smb", "IRR   4  -1", "IRR   4  -inf",
       " => Error in bad.smb, line 17: the matrix of irrep 4 for operator 2: Bad real number (not finite, or beyond "
       "range) for item 1 of list input: '-inf'"},
      {"p212121_given.smb", "IRR   4  -1", "IRR   4  -1.2.3",
       " => Error in bad.smb, line 17: the matrix of irrep 4 for operator 2: Bad real number for item 1 of list "
       "input: '-1.2.3'"},
      // More values than the matrix of the header's dimension: the dimension is not the one meant.
      {"p212121_given.smb", "IRR   4  -1", "IRR   4  -1 0.5",
       " => Error in bad.smb, line 17: the matrix of irrep 4 for operator 2: the line holds more than the 1 values "
       "of a matrix of dimension 1"},
      {"p212121_given.smb", "IRR   4  -1", "IRR   4  -1 1/2",
       " => Error in bad.smb, line 17: the matrix of irrep 4 for operator 2: the line holds more than the 1 values "
       "of a matrix of dimension 1"},
      // The values begin in column 10: a label that runs into it would leave them cut.
      {"p212121_given.smb", "IRR   4  -1", "IRR   4.2.3-1",
       " => Error in bad.smb, line 17: the matrix of irrep 4 for operator 2: the label runs into column 10, where "
       "the values begin"},
      {"p212121_given.smb", "OPER  2  -x+1/2", "OPER  22-x+1/2",
       " => Error in bad.smb, line 12: the label runs into column 10, where the operator begins"},
      {"pnma_mn_4c.cfl", "ATOM Mn Mn 0.1 0.25 0.3", "ATOM Mn Mn 0.1 0.2x5 0.3",
       " => Error in bad.cfl, line 6: ATOM Mn: the coordinate y is no number: '0.2x5'"},
      {"pnma_mn_4c.cfl", "ATOM Mn Mn 0.1 0.25 0.3", "ATOM Mn Mn 0.1 0.25",
       " => Error in bad.cfl, line 6: ATOM Mn: the coordinate z is missing"},
      {"p212121_given.smb", "pos 0.9 0.7 0.2", "pos 0.9 0.7x 0.2",
       " => Error in bad.smb, line 35: SUBL Fe, position 3 of 4: Bad real number for item 2 of list input: '0.7x'"},
      {"p212121_given.smb", "pos 0.9 0.7 0.2\npos 0.6 0.3 0.7\n", "",
       " => Error in bad.smb, line 32: SUBL Fe, position 3 of 4: the input ends before it"},
  };
  for (const auto& c : cases) {
    std::string text = read_file((fs::path(SUITE_TEST_DATA) / c.example).string());
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    const std::string name = std::string("bad") + fs::path(c.example).extension().string();
    write_file(scratch(name), text);
    EXPECT_NE(run_modevec({name}), 0) << c.to;
    const std::string listing = read_file(scratch("bad.mvb"));
    EXPECT_NE(listing.find(std::string(c.message) + "\n"), std::string::npos) << listing;
    // No number written is NaN or infinite ("Information" is a word of the listing).
    EXPECT_FALSE(std::regex_search(listing, std::regex(R"(\b(NaN|Inf|Infinity)\b)"))) << listing;
    EXPECT_FALSE(fs::exists(scratch("bad.qv"))) << "a refused run leaves no block file";
  }
}

TEST(Modevec, FailedRunExitsNonZero) {
  write_file(scratch("bad.cfl"), "KVEC 0 0 0 GM\nSPGR P n m a\n");
  EXPECT_NE(run_modevec({"bad"}), 0);
  EXPECT_NE(read_file(scratch("bad.mvb"))
                .find(" => No information on space group is given, please provide SPGR/GEN before KVEC !"),
            std::string::npos);
}

}  // namespace

namespace {

// How the moments follow from the Fourier coefficients, by the kind of k.
TEST(Modevec, GeneralInformationFollowsThePropagationVector) {
  const struct {
    const char* input;
    const char* text;
  } cases[] = {
      {"SPGR P -1\nKVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3\n",
       "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  \n"},
      {"SPGR P -1\nKVEC 0.5 0 0.5\nATOM Fe Fe 0.1 0.2 0.3\n",
       "       In the present case k = ( 0.50000, 0.00000, 0.50000) is equivalent to -k and all Sk(j) should be real\n"
       "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  "
       "m(L,j) = Sk(j)(-1)^{1 L1 + 0 L2 + 1 L3 }\n"},
      {"SPGR P -1\nKVEC -0.5 0 0\nATOM Fe Fe 0.1 0.2 0.3\n", "m(L,j) = Sk(j)(-1)^{* L1 + 0 L2 + 0 L3 }\n"},
      {"SPGR P 21 21 21\nKVEC 0.5 0 0.2\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\n",
       "       We consider only the propagation vector pair (k,-k) with k = ( 0.50000, 0.00000, 0.20000)\n"},
      {"SPGR P 21 21 21\nKVEC 0.5 0 0.2\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\n",
       "       Sk(2): (r0-i.r1).(u,v,-w) = (u,v,-w) . exp{-2.pi.i. 0.100000"},
  };
  for (const auto& c : cases) {
    write_file(scratch("info.cfl"), c.input);
    ASSERT_EQ(run_modevec({"info"}), 0) << c.input;
    EXPECT_NE(read_file(scratch("info.mvb")).find(c.text), std::string::npos) << c.text;
  }
}

}  // namespace
