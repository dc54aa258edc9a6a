// Propscan on input files written by the tests: the propagation vector of
// satellites generated for it is found, the input is read and converted as
// its keywords say, and bad input is refused with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "propscan.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
// Where the difference matters, a test has to ask for the file's existence as well.
std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The status starts at -1, which is neither the 0 of a finished run nor the 1 of a refused one, so
// a result that was never filled in matches no expectation.
struct Run_Result {
  int status = -1;
  std::string screen, kup;
};

// Runs the program in the scratch directory on a ".sat" file of the given
// text (named by the argument), with Enter on the keyboard.
Run_Result run_propscan(const std::string& sat_text, const std::string& argument = "run",
                 const std::string& sat_name = "run.sat") {
  // The guard holds for the whole function, so the plain file names below, and those the program
  // makes up itself, are all taken in the scratch directory. It ends on return, and callers that
  // look at a file afterwards need a guard of their own or a full path.
  suite_testing::in_scratch_dir here;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program opens it. An empty sat_name writes nothing, which lets a test put something else, such
  // as a folder, where the input is expected.
  if (!sat_name.empty()) std::ofstream(sat_name) << sat_text;
  // Three Enters cover the longest dialogue: the input name, the output name and the final "Press
  // <enter> to finish".
  std::ofstream("keys.txt") << "\n\n\n";
  // Units 5 and 6 are the program's keyboard and screen. The checks here are EXPECT and not ASSERT
  // because a fatal GoogleTest assertion can only stand in a function that returns void.
  EXPECT_EQ(runtime_units::open(5, "keys.txt", {.status = "old", .action = "read"}), 0);
  EXPECT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  Run_Result r;
  // An empty argument becomes an empty list, not a list holding an empty name; with an empty list
  // the program asks for its file names.
  r.status = propscan::propscan_main(argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument});
  // Both units are closed before screen.txt is read back, and they have to be free again because
  // the next run opens the same two numbers.
  runtime_units::close(5);
  runtime_units::close(6);
  r.screen = read_file("screen.txt");
  // The listing is read under the name the program itself derived from its argument, so a test
  // with another argument gets the matching file without naming it.
  r.kup = read_file(propscan::output_file);
  return r;
}

// 2theta of the satellites H - k of an orthorhombic cell.
std::string satellites(const std::vector<std::array<int, 3>>& parents, const std::array<double, 3>& k,
                       const std::array<double, 3>& cell, double lambda) {
  std::vector<double> tth;
  for (const auto& h : parents) {
    const double d = std::sqrt(std::pow((h[0] - k[0]) / cell[0], 2) + std::pow((h[1] - k[1]) / cell[1], 2) +
                               std::pow((h[2] - k[2]) / cell[2], 2));
    tth.push_back(2.0 * std::asin(lambda * d / 2.0) * 180.0 / M_PI);
  }
  // The result is a complete 2THETA_LIST block: the count on the keyword line, then one angle per
  // line with six decimals. The angles stay in the order of the parents and are not sorted.
  std::ostringstream out;
  out << "2THETA_LIST " << tth.size() << "\n";
  out.precision(6);
  for (const double t : tth) out << "   " << std::fixed << t << "\n";
  return out.str();
}

// Eleven parents with indices from -1 to 1. The origin is among them, and its satellite is -k
// itself. The first test expects this count in its listing, so adding a parent changes that text
// too.
const std::vector<std::array<int, 3>> small_parents = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},  {0, 0, 1},
                                                       {1, 1, 0}, {0, 1, 1}, {1, 0, 1},  {1, 1, 1},
                                                       {-1, 0, 0}, {0, 0, -1}, {-1, 0, 1}};

TEST(Propscan, FindsThePropagationVectorOfGeneratedSatellites) {
  // K_DIV 50 over 0 to 0.5 gives steps of 0.01, so the wanted vector lies exactly on the grid, 12
  // steps along x and 34 along z. A k between grid points would not be listed with these digits.
  const std::string sat = "! satellites of k = (0.12, 0, 0.34)\nTITLE  generated satellites\nSPGR P n m a\n"
                          "CELL 5.431 7.652 5.384 90 90 90\nCWTOL 2.4526 0.05\nNSOL 5\n" +
                          satellites(small_parents, {0.12, 0.0, 0.34}, {5.431, 7.652, 5.384}, 2.4526) +
                          "K_RANGE 0 0.5 0 0.5 0 0.5\nK_DIV 50 50 50\n";
  const Run_Result r = run_propscan(sat);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.kup.find(" => Title:  GENERATED SATELLITES"), std::string::npos);
  EXPECT_NE(r.kup.find(" => Calculated H,K,L(MAX) =  1  1  1\n"), std::string::npos);
  // Index limits of 1 1 1 let each index run over -1, 0 and 1, hence 3 x 3 x 3 = 27 parents.
  EXPECT_NE(r.kup.find(" => Total number of generated parent reflections:       27\n"), std::string::npos);
  // Fifty divisions have 51 points with both ends counted, and 51 x 51 x 51 = 132651.
  EXPECT_NE(r.kup.find(" =>  Total number of points in the grid :      132651\n"), std::string::npos);
  EXPECT_NE(r.kup.find(" => List of the best  5 solutions for 11 satellites\n"), std::string::npos);
  EXPECT_NE(r.kup.find("\n    0.120000    0.000000    0.340000"), std::string::npos);
  EXPECT_NE(r.kup.find("                                   k  = (  0.1200  0.0000  0.3400) \n"), std::string::npos);
  // The search state is a global of the program that outlives the call, so it must be read before
  // another run. Entry 0 is the best solution. Its R is held below a bound and not compared with
  // zero, since the angles were rounded to six decimals and the arithmetic is in floats.
  const float best = propscan::search_state.solution_r[0];
  EXPECT_LT(best, 0.05f);
  // Each satellite is indexed by the parent it was made from.
  EXPECT_NE(r.kup.find(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:\n"), std::string::npos);
  // The line holds the parent (-1, 0, 1), its d* of 0.2399 twice and the angle 34.2189, the values
  // worked out by the generator above.
  EXPECT_NE(r.kup.find("    -1  0  1   1      0.2399      0.2399     34.2189"), std::string::npos);
  EXPECT_NE(r.kup.find("                  Total CPU-Time \n"), std::string::npos);
  EXPECT_TRUE(r.screen.ends_with(" => Press <enter> to finish "));
}

TEST(Propscan, SpecialVectorsAloneWithHarmonicLine) {
  // There is no K_RANGE or K_DIV here, so only the built-in special vectors are tried; the two
  // checks for absent text below confirm that no grid search was announced.
  const std::string sat = "CELL 5.431 7.652 5.384 90 90 90\nCWTOL 2.4526 0.05\nK_COMMENSURATE\nHARMONIC 2\n" +
                          satellites(small_parents, {0.5, 0.0, 0.5}, {5.431, 7.652, 5.384}, 2.4526);
  const Run_Result r = run_propscan(sat);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.screen.find(" => Testing 90 internal k-vectors\n"), std::string::npos);
  EXPECT_NE(r.kup.find(" => Special k-vector solutions found! \n"), std::string::npos);
  EXPECT_NE(r.kup.find(" => A probable solution is the special kvector ks =(  0.5000  0.0000  0.5000)\n"),
            std::string::npos);
  // The harmonic is the order times the vector: 2 x (0.5, 0, 0.5) = (1, 0, 1).
  EXPECT_NE(r.kup.find("     and its harmonic of order  2, kn = (  1.0000  0.0000  1.0000) \n"), std::string::npos);
  EXPECT_EQ(r.kup.find("Total number of points in the grid"), std::string::npos);
  EXPECT_EQ(r.kup.find(" => Propagation vector to be searched between:"), std::string::npos);

  // No special vector fits satellites of an incommensurate k.
  const Run_Result none = run_propscan("CELL 5.431 7.652 5.384 90 90 90\nCWTOL 2.4526 0.02\nK_COMMENSURATE\n" +
                                satellites(small_parents, {0.137, 0.0, 0.291}, {5.431, 7.652, 5.384}, 2.4526));
  EXPECT_NE(none.kup.find(" => No solutions found! for commensurate special k-vectors\n"
                          "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!\n"),
            std::string::npos);
  EXPECT_EQ(none.kup.find(" => List of the best"), std::string::npos);
}

// Propscan run as a program, with Enter on its standard input. The example of PbSO4 with a
// halved: the special (1/2, 0, 0) and the grid points (1/2, 0|1, 0|1) index it equally well; each
// grid point of equal R takes the first place, so (1/2, 0, 0) stands twice, the special vector
// last (five entries as an independent search by the same rules gives). A run whose input is
// refused leaves its listing empty, whatever an earlier run wrote there.
TEST(PropscanProgram, TheBestListAndTheListingOfARefusedRun) {
  struct Case {
    std::string name, sat;  // the input (none: no file)
    int status;
    std::string listed;     // the best list of the listing; empty: the listing is empty
  };
  // With a = 8.480 undivided, a peak of odd h falls at a half-integer index of the halved cell,
  // which is what k = (1/2, 0, 0) describes. The first angle is (1 1 1) of the full cell, (1/2, 1,
  // 1) here: d* is about 0.2625 and 2theta about 23.33, within the tolerance of 0.06 of the
  // observed 23.2884.
  const std::string example =
      "TITLE PbSO4: the X-ray peaks that the cell halved along a leaves unindexed\nSPGR P\n"
      "CELL 4.240 5.398 6.958 90 90 90\nCWTOL 1.54060 0.06\nNSOL 5\n2THETA_LIST 9\n 23.2884\n 27.6636\n"
      " 32.3257\n 34.1735\n 41.0729\n 43.7166\n 48.3540\n 50.8381\n 53.7594\nK_RANGE 0 1 0 1 0 1\nK_DIV 20 20 20\n";
  // The order records how ties are handled. The special vector is entered first, then the grid
  // points with Kz running fastest: (0,0), (0,1), (1,0), (1,1) in Ky and Kz. Each pushes the
  // earlier ones down, so the last one visited heads the list. NSOL 5 just holds them all; a sixth
  // tie would drop the special vector.
  const std::string best =
      " => List of the best  5 solutions for  9 satellites\n\n       Kx          Ky          Kz         R-factor \n"
      "    0.500000    1.000000    1.000000      0.781511\n    0.500000    1.000000    0.000000      0.781511\n"
      "    0.500000    0.000000    1.000000      0.781511\n    0.500000    0.000000    0.000000      0.781511\n"
      "    0.500000    0.000000    0.000000      0.781511\n\n";
  // The example with a tab for every blank, and with CR LF line ends: the same search.
  std::string tabs = example, crlf;
  std::replace(tabs.begin(), tabs.end(), ' ', '\t');
  for (const char c : example) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::vector<Case> cases = {
      {"example", example, 0, best},
      {"tabs", tabs, 0, best},
      {"crlf", crlf, 0, best},
      {"no list", "CELL 4 4 4 90 90 90\n", 1, ""},
      {"no input file", "", 1, ""},
  };
  // The files are laid out through the full path because the directory guard is only taken further
  // down, inside the loop.
  const std::filesystem::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "enter.txt") << "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The input of the previous case has to go, or the case without a file would find it and run.
    std::filesystem::remove(dir / "run.sat");
    if (!c.sat.empty()) std::ofstream(dir / "run.sat") << c.sat;
    // An old listing is planted before each run. If a refused run did not touch the file, this
    // text would remain and the comparison with an empty string would fail.
    std::ofstream(dir / "run.kup") << "the listing of an earlier run\n";
    const suite_testing::in_scratch_dir here;
    const int status = suite_testing::run_program(PROPSCAN_PROGRAM, {"run"}, {.input = "enter.txt", .output = "screen.txt"});
    EXPECT_EQ(status, c.status) << read_file("screen.txt");
    const std::string kup = read_file("run.kup");
    if (c.listed.empty()) {
      // Existence is checked separately because read_file returns an empty string for a missing
      // file too: the listing must be there and be empty.
      EXPECT_TRUE(std::filesystem::exists("run.kup"));
      EXPECT_EQ(kup, "");
      EXPECT_NE(read_file("screen.txt").find(" => Some errors have been found \n"), std::string::npos);
    } else {
      const std::size_t list = kup.find(" => List of the best ");
      ASSERT_NE(list, std::string::npos) << kup;
      // The text is cut from the heading of the best list up to the line of the probable solution,
      // so entries, order and blank lines must all agree exactly. A listing without that closing
      // line would be compared through to its end and fail.
      EXPECT_EQ(kup.substr(list, kup.find(" => A probable solution", list) - list), c.listed);
      EXPECT_NE(kup.find(" => A probable solution is the special kvector ks =(  0.5000  0.0000  0.0000)\n"),
                std::string::npos);
    }
  }
}

TEST(Propscan, ReadsAndConvertsTheInput) {
  // A 2theta list in decreasing order is reversed; lower-case keywords count.
  Run_Result r = run_propscan("cell 4 4 4 90 90 90\ncwtol 1.54\nSPGR I 4/m m m\nCELLS 1 1 1 90 90 90\nNSOL 120\n"
                       "2THETA_LIST 3\n 30\n 20\n 10\nK_RANGE 0.5 0.5 0 1 0 1\nK_DIV 2 2 2\n");
  // This is a reference to the program's global input, not a copy: after every later run_propscan
  // in this test it shows the values of that newer run.
  const propscan::Satellite_Input_Type& in = propscan::satellite_input;
  // The CELLS line with edges of 1 must not be taken for CELL, so the edge stays 4.
  EXPECT_EQ(in.cell[0], 4.0f);
  EXPECT_FLOAT_EQ(in.wavelength, 1.54f);
  // CWTOL was given the wavelength alone, so the tolerance is the default of 0.3 degrees 2theta.
  EXPECT_FLOAT_EQ(in.tolerance, 0.3f);
  EXPECT_EQ(in.lattice_code, 4);
  // Observations are counted from 1. The list 30, 20, 10 has been turned round, so that d* rises
  // with the number.
  EXPECT_EQ(in.raw(1), 10.0f);
  EXPECT_EQ(in.raw(3), 30.0f);
  EXPECT_LT(in.dstar(1), in.dstar(3));
  // d* = 2 sin(theta) / lambda with theta = 5 degrees gives 0.1132. Its error is the derivative,
  // cos(theta) / lambda times the tolerance in radians, 0.0034. Both reappear rounded in the
  // listing line checked below.
  EXPECT_NEAR(in.dstar(1), 2.0 * std::sin(5.0 * M_PI / 180.0) / 1.54, 1e-6);
  EXPECT_NEAR(in.dstar_error(1), 0.3 * M_PI / 180.0 * std::cos(5.0 * M_PI / 180.0) / 1.54, 1e-6);
  EXPECT_NE(r.kup.find(" => I-Centered lattice\n"), std::string::npos);
  EXPECT_NE(r.kup.find(" => Number of solutions to be retained: 120\n"), std::string::npos);
  // A range of no width gives the single index 0, even though K_DIV asks for two divisions.
  EXPECT_NE(r.kup.find("     I from    0 to        0  for (Kxmin, Kxmax) = (  0.5000  0.5000)\n"),
            std::string::npos);
  EXPECT_NE(r.kup.find("      10.000     0.1132     0.0034    1\n"), std::string::npos);

  // A d list increasing is reversed; time of flight with one value takes the tolerance 20.
  r = run_propscan("CELL 4 4 4 90 90 90\nTOFTOL 6000\nD_LIST 2\n 1.5\n 3.0\nK_COMMENSURATE\n");
  // Larger d means smaller d*, so here it is the increasing list that has to be reversed: 3.0
  // comes first with d* = 1/3.
  EXPECT_EQ(in.raw(1), 3.0f);
  EXPECT_NEAR(in.dstar(1), 0.3333f, 1e-4f);
  EXPECT_NEAR(in.dstar(2), 0.6667f, 1e-4f);
  EXPECT_EQ(in.dtt1, 6000.0f);
  EXPECT_EQ(in.tolerance, 20.0f);
  // The flight time is dtt1 x d = 6000 x 3 = 18000. As d* = dtt1 / TOF, its error is tolerance x
  // dtt1 / TOF squared, which is 20 x 6000 / 18000 squared, about 3.7e-4.
  EXPECT_EQ(in.position(1), 18000.0f);
  EXPECT_NEAR(in.dstar_error(1), 20.0f * 6000.0f / (18000.0f * 18000.0f), 1e-9f);
  EXPECT_NE(r.kup.find(" => TOF tolerance (micro-seconds):     20.0000\n"), std::string::npos);
  EXPECT_NE(r.kup.find("             TOF       Dstar      Error(Dstar)\n"), std::string::npos);

  // A CWTOL after the list leaves the converted list as it was.
  r = run_propscan("CELL 4 4 4 90 90 90\nD*_LIST 1\n 0.25\nCWTOL 2.0 0.1\nK_COMMENSURATE\n");
  // The expected angle, 2 asin(0.125) = 14.36 degrees, belongs to a wavelength of 1, the value in
  // force when the list was read. With the later 2.0 it would be 28.96. The error likewise uses
  // the tolerance 0.3 and not 0.1, while the wavelength field itself does take the new value.
  EXPECT_NEAR(in.position(1), 2.0 * std::asin(0.25 / 2.0) * 180.0 / M_PI, 1e-4);
  EXPECT_NEAR(in.dstar_error(1), 0.3 * M_PI / 360.0 * std::sqrt(4.0 - 0.0625), 1e-6);
  EXPECT_FLOAT_EQ(in.wavelength, 2.0f);
}

TEST(Propscan, RefusesBadInputWithItsMessage) {
  // The message is searched for anywhere in the screen text, so an entry may stop in the middle of
  // a sentence. The entries that include the file name and line also fix which line is blamed.
  struct Case {
    const char* text;
    const char* message;
  };
  // Several entries sit just past a limit: 81 observations against 80, or 2147483648, one above
  // the largest 32-bit integer. For the D*_LIST at wavelength 1.54 the largest reachable d* is 2 /
  // 1.54 = 1.299, so 0.2 passes and 5 is refused on its own line. A value such as 1e-45 is echoed
  // as 1.401298E-45 because that is the nearest float.
  const Case cases[] = {
      {"2THETA_LIST 1\n 10\n", " => No unit cell parameters have been provided!"},
      {"! nothing\n", " => No unit cell parameters have been provided!"},
      {"CELL 4 4 4 90 90 90\n", " => No list of satellite peak positions has been provided!"},
      {"CELL 4 4 4 90 90\n2THETA_LIST 1\n 10\n", " => Error reading the cell parameters"},
      {"CELL 4 4 4 90 90 90\nHARMONIC two\n", " => Error reading the HARMONIC value"},
      {"CELL 4 4 4 90 90 90\nQ_LIST many\n", " => Error reading the number of observation in Q_LIST"},
      {"CELL 4 4 4 90 90 90\nK_RANGE 0 1 0 1\n", " => Error reading the k-vectors range values"},
      {"CELL 4 4 4 90 90 90\nK_DIV 10 10\n", " => Error reading number of divisions of k-vector ranges"},
      {"CELL 4 4 4 90 90 90\n2THETA_LIST 81\n", " => Too many observations (81) in 2THETA_LIST: at most 80"},
      {"CELL 4 4 4 90 90 90\n2THETA_LIST 3\n 10\n 20\n", " => The list 2THETA_LIST ends before its 3 values"},
      {"CELL 4 4 4 90 90 90\nTOF_LIST 1\n 5000\n", " => A TOF_LIST needs the dtt1 constant of a TOFTOL line"},
      {"CELL 4 4 4 90 90 90\nCWTOL x\n", " => Error reading the first value of CWTOL"},
      {"CELL nan 4 4 90 90 90\n", " => Error reading the cell parameters (run.sat, line 1)"},
      {"CELL 4 4 4 90 90 200\n", " => Error in run.sat, line 1: the cell parameters are not a, b, c above 0"},
      {"CELL 4 4 4 90 90 90\nCWTOL inf 0.1\n", " => Error reading the first value of CWTOL (run.sat, line 2)"},
      {"CELL 4 4 4 90 90 90\nCWTOL 2.4526 abc\n", " => Error in run.sat, line 2: the tolerance of CWTOL is not a number"},
      {"CELL 4 4 4 90 90 90\nTOFTOL 6000 -1\n", " => Error in run.sat, line 2: the tolerance of TOFTOL is not a finite"},
      {"CELL 4 4 4 90 90 90\n2THETA_LIST 2\n 10\n nan\n",
       " => Error reading the value of observation 2 in 2THETA_LIST (run.sat, line 4)"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1.54\nD*_LIST 2\n 0.2\n 5\n",
       " => Error in run.sat, line 5: observation 2 of D*_LIST (5.000000) lies beyond the reach of the wavelength"},
      {"CELL 4 4 4 90 90 90\nK_RANGE 0 1 0 nan 0 1\n", " => Error reading the k-vectors range values (run.sat, line 2)"},
      {"CELL 4 4 4 90 90 90\nK_DIV 2147483647 1 1\n",
       " => Error in run.sat, line 2: the divisions of the k-vector ranges must lie between 0 and 100000"},
      // Values whose results floats cannot hold: the listing took index limits of NaN, an R-factor
      // of Infinity and asterisks, with success for the tolerance and the observation.
      {"CELL 1e-45 4 4 90 90 90\n", " => Error in run.sat, line 1: the cell parameters make no cell: the cell volume"},
      {"CELL 3.4e38 4 4 90 90 90\n", " => Error in run.sat, line 1: the cell parameters make no cell: the cell volume"},
      {"CELL 1e20 4 4 90 90 90\n", " => Error in run.sat, line 1: the cell parameters make no cell: the metric"},
      {"CELL 4 4 4 90 90 90\nNSOL 5.\n",
       " => Error in run.sat, line 2: the number of solutions of NSOL is not a whole number in the range of an integer"},
      {"CELL 4 4 4 90 90 90\nNSOL 2147483648\n", " => Error in run.sat, line 2: the number of solutions of NSOL is not a whole"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1e-45 0.1\n2THETA_LIST 1\n 20\n",
       " => Error in run.sat, line 2: the wavelength of CWTOL (1.401298E-45) is so small that its inverse is beyond"},
      // a wavelength no diffraction has, which ran to "No solution found" with success
      {"CELL 4 4 4 90 90 90\nCWTOL 3.4e38 0.1\n2THETA_LIST 1\n 20\n",
       " => Error in run.sat, line 2: the wavelength of CWTOL (3.400000E+38) is beyond 100 angstroms: no diffraction has it"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1.54 3.4e38\n",
       " => Error in run.sat, line 2: the tolerance of CWTOL (3.400000E+38) is not below 180 degrees 2theta"},
      {"CELL 4 4 4 90 90 90\nTOFTOL 1 3e38\nTOF_LIST 1\n 100\n",
       " => Error in run.sat, line 2: the tolerance 3.000000E+38 gives an expected R-factor beyond the range of a real"},
      {"CELL 4 4 4 90 90 90\nTOFTOL 6000 3e38\nTOF_LIST 1\n 100\n",
       " => Error in run.sat, line 4: observation 1 of TOF_LIST (100.0000) with the tolerance 3.000000E+38 gives an "
       "error of d* beyond the range of a real"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1.54 0.1\n2THETA_LIST 2\n 1e-45\n 20\n",
       " => Error in run.sat, line 4: observation 1 of 2THETA_LIST (1.401298E-45) gives no d* above 0"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1.54 0.1\n2THETA_LIST 2\n 10\n 3.4e38\n",
       " => Error in run.sat, line 5: observation 2 of 2THETA_LIST (3.400000E+38) is not an angle 2theta below 180"},
      {"CELL 4 4 4 90 90 90\nCWTOL 1.54 0.1\n2THETA_LIST 1\n 1E+5\n",
       " => Error in run.sat, line 4: observation 1 of 2THETA_LIST (100000.0) is not an angle 2theta below 180"},
      {"CELL 4 4 4 90 90 90\n", " => No list of satellite peak positions has been provided! (run.sat has no list)"},
      {"\n\n\n", " => No unit cell parameters have been provided! (run.sat has no CELL line)"},
  };
  for (const Case& c : cases) {
    const Run_Result r = run_propscan(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << c.text << r.screen;
    EXPECT_NE(r.screen.find(" => Some errors have been found \n"), std::string::npos);
    // Refusal while reading leaves nothing in the listing. This check alone cannot tell an empty
    // file from an absent one.
    EXPECT_EQ(r.kup, "") << c.text;
  }
  // A cell so large that the index limits of the parents would overflow: the input is listed, the search refused.
  // Its edge, too wide for the columns of the listing, is written in columns that hold it.
  const Run_Result wide = run_propscan("CELL 1e6 4 4 90 90 90\nCWTOL 1.54 0.1\n2THETA_LIST 1\n 20\n");
  EXPECT_EQ(wide.status, 1);
  EXPECT_NE(wide.kup.find(" => The cell and the largest d* give index limits H,K,L =  2.26E+05  9.02E-01  9.02E-01, "
                          "beyond the 50000 parent reflections that can be held"),
            std::string::npos)
      << wide.kup;
  EXPECT_NE(wide.kup.find("a=1000000.0000    b=      4.0000"), std::string::npos) << wide.kup;
  // A run of asterisks would mean a number too wide for its column. The search starts 100
  // characters after the program name, so asterisks before that point do not count.
  EXPECT_EQ(wide.kup.find("**", wide.kup.find("PROGRAM PROPSCAN") + 100), std::string::npos) << wide.kup;
  EXPECT_EQ(wide.kup.find("Total CPU-Time"), std::string::npos);
  // The file exists here but has no bytes, which gets a message of its own; the input of three
  // blank lines in the table is reported as lacking a CELL line instead.
  const Run_Result empty = run_propscan("");
  EXPECT_NE(empty.screen.find(" => The file run.sat contains nothing\n"), std::string::npos);
  // A folder in place of the input is said to be one.
  {
    // The block ends this guard before run_propscan takes its own. Creating a folder that already
    // exists is not an error, so leftovers of an earlier run do no harm.
    suite_testing::in_scratch_dir here;
    std::filesystem::create_directory("folder.sat");
  }
  // The empty last argument keeps run_propscan from writing a file over the folder; the program
  // adds ".sat" to "folder" and meets the directory.
  const Run_Result folder = run_propscan("", "folder", "");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.screen.find(" => The input file folder.sat is a directory, not a file\n"), std::string::npos)
      << folder.screen;
  {
    suite_testing::in_scratch_dir here;
    std::filesystem::create_directory("listing.kup");
  }
  // The input is readable under listing.sat, so the run gets as far as its output name, where the
  // folder stands in the way.
  const Run_Result listing = run_propscan("CELL 4 4 4 90 90 90\n2THETA_LIST 1\n 10\n", "listing", "listing.sat");
  EXPECT_EQ(listing.status, 1);
  EXPECT_NE(listing.screen.find(" => The output file listing.kup cannot be created: \"listing.kup\" is a directory\n"),
            std::string::npos)
      << listing.screen;
  // The text is written to run.sat while the program is told "other", so other.sat does not exist.
  const Run_Result missing = run_propscan("", "other");
  EXPECT_NE(missing.screen.find(" => Warning! ... File: other.sat, not found! \n"), std::string::npos);
}

TEST(Propscan, FileNamesFromTheArgumentOrTheKeyboard) {
  const std::string sat = "CELL 4 4 4 90 90 90\nCWTOL 1.5 0.1\nK_COMMENSURATE\n2THETA_LIST 1\n 20\n";
  // A name that already has an extension is used as it stands, and the listing replaces the
  // extension with ".kup".
  run_propscan(sat, "run.dat", "run.dat");
  EXPECT_EQ(propscan::input_file, "run.dat");
  EXPECT_EQ(propscan::output_file, "run.kup");
  {
    suite_testing::in_scratch_dir here;
    std::filesystem::create_directory("data.old");
  }
  // The dot is found in the folder part. The input therefore gets no ".sat", and the output name
  // is cut at that dot, giving data.kup beside the folder and not within it.
  run_propscan(sat, "data.old/run", "data.old/run");
  EXPECT_EQ(propscan::input_file, "data.old/run");
  EXPECT_EQ(propscan::output_file, "data.kup");
  // The output would replace the input: refused, the input is kept.
  const Run_Result same = run_propscan(sat, "run.kup", "run.kup");
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.screen.find(" => The output file run.kup would replace the input file"), std::string::npos);
  // The guard inside run_propscan has ended, hence the full path. Equality with the original text
  // shows that the file was not emptied by opening it for output.
  EXPECT_EQ(read_file(suite_testing::scratch_file("run.kup")), sat);

  // Without an argument: the names come from the keyboard, empty answers the defaults.
  suite_testing::in_scratch_dir here;
  std::ofstream("propscan.sat") << sat;
  // Two empty answers take the default names propscan.sat and propscan.kup, and the third Enter
  // ends the program.
  std::ofstream("keys.txt") << "\n\n\n";
  ASSERT_EQ(runtime_units::open(5, "keys.txt", {.status = "old", .action = "read"}), 0);
  ASSERT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  EXPECT_EQ(propscan::propscan_main({}), 0);
  runtime_units::close(5);
  runtime_units::close(6);
  EXPECT_EQ(propscan::output_file, "propscan.kup");
  // The two prompts stand on one line because the Enter typed comes from keys.txt and is not
  // echoed to the screen file.
  EXPECT_TRUE(read_file("screen.txt").starts_with(" => Name of the  input file:  => Name of the output file: \n\n"));
}

}  // namespace
