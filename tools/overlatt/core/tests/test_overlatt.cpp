// The superstructure search program run whole, in the process, on input
// files written here: the window's lines and the listing are checked, and
// Enter is pressed whenever the program waits for it.

#include "gui_testing.h"
#include "ovl_mod.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "wovl_lat.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::vector<std::string> window;
  std::string listing;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Overlatt : public ::testing::Test {
 protected:
  void TearDown() override { second_kit::testing::Reset(); }

  // Runs the program with a command line in the scratch folder, pressing
  // Enter whenever it waits.
  Outcome RunWith(const std::vector<std::string>& arguments, const std::string& listing = "") {
    const suite_testing::in_scratch_dir here;
    second_kit::initialize_realwin();
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [] {
      if (window_module::main_window != 0) second_kit::testing::TypeLineLater(window_module::main_window, "");
    });
    enter.start(5);
    Outcome run;
    run.status = overlatt_var::overlatt_main(arguments);
    enter.stop();
    run.window = second_kit::testing::TextLines(window_module::main_window);
    if (!listing.empty()) run.listing = read_file(listing);
    return run;
  }

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(suite_testing::scratch_file(name)) << text;
  }

  static bool Shows(const Outcome& run, const std::string& line) {
    for (const std::string& shown : run.window)
      if (shown == line) return true;
    return false;
  }
};

// 2 theta (degrees) of a reflection of an orthorhombic cell.
double two_theta(double a, double b, double c, double lambda, int h, int k, int l) {
  const double s = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
  return 2.0 * std::asin(lambda * s / 2.0) * 180.0 / std::numbers::pi;
}

std::string number(double value, const char* format = "%.4f") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(OverlattWindow, NameAndFolderOfAPath) {
  const struct {
    std::string path, name, folder;
  } cases[] = {{"C:\\data\\run.sat", "run.sat", "C:\\data\\"},
               {"/home/user/run.sat  ", "run.sat", "/home/user/"},
               {"run.sat", "run.sat", ""}};
  for (const auto& c : cases) {
    std::string name, folder;
    window_module::get_name_directory(c.path, name, folder);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
  std::string same = "/a/b/c.sat";
  std::string folder;
  window_module::get_name_directory(same, same, folder);
  EXPECT_EQ(same, "c.sat");
  EXPECT_EQ(folder, "/a/b/");
}

TEST_F(Overlatt, FileNamesFollowTheCommandLine) {
  const struct {
    std::string command, input;
  } cases[] = {{"abc", "abc.sat"}, {"abc.pic", "abc.pic.sat"}, {"ABC.SAT", "ABC.SAT.sat"}};
  for (const auto& c : cases) {
    const Outcome run = RunWith({c.command});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Shows(run, " => Warning! ... File: " + c.input + " not found! ... press <enter> to close"))
        << c.command;
    second_kit::testing::Reset();
  }
  // A cancelled file dialog leaves the name blank.
  second_kit::initialize_realwin();
  const gui::testing::Responder responder({{.kind = gui::testing::RespondFile, .confirm = false}});
  const Outcome run = RunWith({});
  EXPECT_TRUE(Shows(run, " => Warning! ... File:  not found! ... press <enter> to close"));
}

// Without a command line the file dialog opens in the last directory of the
// toolbar's settings file in $HOME/.qvs; the chosen file's folder is where the
// run reads and writes.
TEST_F(Overlatt, FileDialogStartsInTheToolbarsLastDirectory) {
  const fs::path home = suite_testing::scratch_path() / "home", jobs = suite_testing::scratch_path() / "jobs";
  fs::create_directories(home / ".qvs");
  fs::create_directories(jobs);
  std::ofstream(home / ".qvs" / "tqv.set") << "[tqv]\n Editor=vi\nLastDirectory=  " << jobs.string() << "\n";
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved ? saved : "";
  setenv("HOME", home.c_str(), 1);
  second_kit::initialize_realwin();
  const gui::testing::Responder responder({{.kind = gui::testing::RespondFile, .confirm = false}});
  RunWith({});
  if (saved) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(fs::path(responder.seen()[0].directory), jobs);
  EXPECT_EQ(responder.seen()[0].title, "Select input Overlatt file:");
}

// A 2a x b x 3c superstructure of an orthorhombic cell: its extra reflections
// are indexed by that cell first by figure of merit, every one closely.
TEST_F(Overlatt, SuperstructureCellIsFoundAndIndexesEveryObservation) {
  const double a = 4.0, b = 5.0, c = 6.0, lambda = 1.5406;
  const int hkl[][3] = {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 2}, {1, 1, 1},
                        {1, 0, 2}, {0, 1, 1}, {3, 0, 1}, {1, 1, 2}, {3, 0, 2}};
  std::string text = "2a x b x 3c of a 4 x 5 x 6 cell\n";
  text += "11  0.02  5  1  3  0\n";
  text += "4.0 5.0 6.0 90 90 90 1.5406\n";
  std::vector<double> tth;
  for (const auto& r : hkl) tth.push_back(two_theta(2 * a, b, 3 * c, lambda, r[0], r[1], r[2]));
  std::sort(tth.begin(), tth.end());
  for (std::size_t i = 0; i < tth.size(); ++i) {
    text += number(tth[i]) + "\n";
    if (i == 4) text += "! a comment between observations\n";
  }
  text += "3 3 3\n";
  Write("super.sat", text);
  const Outcome run = RunWith({"super.sat"}, "super.sup");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.listing.find(" => NO. of observations:   11"), std::string::npos);
  EXPECT_NE(run.listing.find(" => Angular tolerance (degrees 2theta):  0.0200"), std::string::npos);
  EXPECT_NE(run.listing.find(" => Maximum cell: 3a x 3b x 3c"), std::string::npos);

  // Best by figure of merit: 2a x 1b x 3c, with every observation on a reflection.
  const std::string f_block = " => Best solution for  F.O.M (Preferred criterion) = ";
  const auto at = run.listing.find(f_block);
  ASSERT_NE(at, std::string::npos);
  const auto cell_at = run.listing.find(" => The best cell is:", at);
  EXPECT_EQ(run.listing.substr(cell_at, 35), " => The best cell is: 2a x 1b x 3c ");
  std::istringstream lines(run.listing.substr(run.listing.find("   h   k   l   2theta(obs)", at)));
  std::string line;
  std::getline(lines, line);
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    int h, k, l;
    double obs, cal, sobs, scal, diff;
    std::istringstream(line) >> h >> k >> l >> obs >> cal >> sobs >> scal >> diff;
    EXPECT_NEAR(obs, cal, 2e-3) << line;
  }
  // The F.O.M. ordering lists that cell first.
  const auto fom = run.listing.find(" => ORDERING by F.O.M.");
  ASSERT_NE(fom, std::string::npos);
  EXPECT_NE(run.listing.find("   1 (    2    1    3 )", fom), std::string::npos);
  EXPECT_TRUE(Shows(run, " ==> Results stored in the super.sup file ... press <enter> to close"));

  // The same input with each line after the title indented by a tab and a tab between its values.
  std::istringstream given(text);
  std::string tabbed;
  std::getline(given, tabbed);
  tabbed += "\n";
  for (std::string l; std::getline(given, l);) {
    if (const std::size_t blank = l.find(' '); blank != std::string::npos) l[blank] = '\t';
    tabbed += "\t" + l + "\n";
  }
  Write("super.sat", tabbed);
  const Outcome again = RunWith({"super.sat"}, "super.sup");
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(again.listing, run.listing);
}

// Satellites H - k of k = (1/2, 0, 1/4) are explained best by that k.
TEST_F(Overlatt, PropagationVectorIsRecoveredFromItsSatellites) {
  const double a = 4.0, b = 5.0, c = 6.0, lambda = 1.5406;
  const double k[3] = {0.5, 0.0, 0.25};
  const int parents[][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
  std::vector<double> tth;
  for (const auto& h : parents) {
    const double d[3] = {h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    const double s = std::sqrt(d[0] * d[0] / (a * a) + d[1] * d[1] / (b * b) + d[2] * d[2] / (c * c));
    tth.push_back(2.0 * std::asin(lambda * s / 2.0) * 180.0 / std::numbers::pi);
  }
  std::sort(tth.begin(), tth.end());
  std::string text = "satellites of k = (1/2 0 1/4)\n";
  text += std::to_string(tth.size()) + "  0.01  3  1  1  1\n";
  text += "4.0 5.0 6.0 90 90 90 1.5406\n";
  for (double t : tth) text += number(t) + "\n";
  text += "1 0\n";                      // primitive, no harmonic
  text += "0 0 0 0 0 0 0 1\n";          // explicit ranges
  text += "0.0 0.5 0.0 0.5 0.0 0.5\n";
  text += "10 10 10\n";
  text += "5.0\n";                      // R_admis
  Write("kvec.sat", text);
  const Outcome run = RunWith({"kvec"}, "kvec.sup");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.listing.find(" => Propagation vector to be searched between:"), std::string::npos);
  EXPECT_NE(run.listing.find(" =>  Total number of points in the grid :    1331"), std::string::npos);
  const auto best = run.listing.find("     Kx        Ky        Kz       R-factor ");
  ASSERT_NE(best, std::string::npos);
  std::istringstream lines(run.listing.substr(best));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  double kx, ky, kz, r;
  std::istringstream(line) >> kx >> ky >> kz >> r;
  EXPECT_NEAR(kx, 0.5, 1e-4);
  EXPECT_NEAR(ky, 0.0, 1e-4);
  EXPECT_NEAR(kz, 0.25, 1e-4);
  EXPECT_LT(r, 0.05);
  // Every satellite H - n k is listed by its parent H = (hkl) and order n, its
  // calculated position next to the observed one.
  EXPECT_NE(run.listing.find(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:\n"), std::string::npos);
  const auto list = run.listing.find("     -------");
  ASSERT_NE(list, std::string::npos);
  std::istringstream sat(run.listing.substr(list));
  std::getline(sat, line);
  for (std::size_t i = 0; i < tth.size(); ++i) {
    ASSERT_TRUE(std::getline(sat, line));
    int h, kk, l, n;
    double dcal, dobs, tcal, tobs, diff;
    std::istringstream(line) >> h >> kk >> l >> n >> dcal >> dobs >> tcal >> tobs >> diff;
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(diff, 0.0, 2e-3) << line;
  }
  EXPECT_NE(run.listing.find("                                   k  = (  0.5000  0.0000  0.2500) "), std::string::npos);
}

TEST_F(Overlatt, BadInputEndsWithItsMessage) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"title\n", " => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close"},
      {"title\n2 0.02 3 1 1 0\n", " => Error reading cell parameters & Wavelength... press <enter> to close"},
      {"title\n2 0.02 3 1 1 0\n4 5 6 90 90 90 1.54\n20.0\n",
       " => Error reading list of input data (2theta/ d*)... press <enter> to close"},
      {"title\n41 0.02 3 1 1 0\n", " => Too many lines!, the maximum is: 40   ... press <enter> to close"},
      {"title\n1 0.02 3 1 1 0\n4 5 6 90 90 90 1.54\n20.0\n", " => IaMax, IbMax & IcMax... press <enter> to close"},
      {"title\n1 0.02 3 1 1 1\n4 5 6 90 90 90 1.54\n20.0\n1 0\n",
       " => Error reading conditions on k-vector search... press <enter> to close"},
      {"title\n1 0.02 3 1 1 1\n4 5 6 90 90 90 1.54\n20.0\n1 0\n0 0 0 0 0 0 0 0\n",
       " => Error reading R-max to output solutions... press <enter> to close"},
      // A field that does not read whole, or a value that leaves nothing to
      // compare, is refused at its line (comment lines count) instead of
      // being taken as 0 or giving an R-factor of NaN or Infinity.
      {"title\n2 0.06 10 1 3 0\n4.24x 5.398 6.958 90 90 90 1.5406\n23.2884\n27.6636\n2 1 1\n",
       " => Error in bad.sat, line 3: cell parameters & Wavelength: Bad real number for item 1 of list input: "
       "'4.24x'   ... press <enter> to close"},
      {"title\n2 0.06 10 1 3 0\n4.24 5.398 6.958 90 90 90 1.5406\n! first\n23.28q84\n27.6636\n2 1 1\n",
       " => Error in bad.sat, line 5: observation 1: Bad real number (not finite, or beyond range) for item 1 of list "
       "input: '23.28q84'   ... press <enter> to close"},
      {"title\n3 0.06 5 1 3 0\n4.24 5.398 6.958 90 90 90 1.5406\n23.2884\n\n27.6636\n2 1 1\n",
       " => Error in bad.sat, line 5: observation 2: 2theta = 0.000000 is not an angle above 0 and below 180 degrees"
       "   ... press <enter> to close"},
      {"title\n2 0.06\n4.24 5.398 6.958 90 90 90 1.5406\n23.2884\n27.6636\n2 1 1\n",
       " => Error in bad.sat, line 2: Idat = 0: the observations are given as 2theta in degrees (1) or as d* = 1/d "
       "(2)   ... press <enter> to close"},
      {"title\n0 0.06 5 1 3 0\n", " => Error in bad.sat, line 2: NOBS = 0: at least one observation is needed   ... "
       "press <enter> to close"},
      {"title\n1 0.06 5 1 3 0\n4.24 5.398 6.958 90 90 90 0\n", " => Error in bad.sat, line 3: Lambda = 0.000000: "
       "the wavelength must be above 0 and at most 100 angstroms, as a diffraction's is   ... press <enter> to close"},
      // a wavelength that no diffraction has, which the search ran on to "There is no SOLUTION!"
      {"title\n1 0.06 5 1 3 0\n4.24 5.398 6.958 90 90 90 3.4e38\n", " => Error in bad.sat, line 3: Lambda = "
       "3.400000E+38: the wavelength must be above 0 and at most 100 angstroms, as a diffraction's is   ... press "
       "<enter> to close"},
      // a count of solutions below 0, which listed "The best  -1 solutions" and none
      {"title\n1 0.06 -1 1 3 0\n", " => Error in bad.sat, line 2: Nsol = -1: the number of solutions to keep is 0 or "
       "more   ... press <enter> to close"},
      {"title\n1 0.02 3 1 1 1\n4 5 6 90 90 90 1.54\n20.0\n1 0\n0 0 0 0 0 0 0 1.5\n",
       " => Error in bad.sat, line 6: conditions on k-vector search: Bad integer for item 8 of list input: '1.5'   ... "
       "press <enter> to close"},
      {"title\n1 0.002 3 2 1 1\n4 4 4 90 90 90 1.54\n0.125\n1 0\n0 0 0 0 0 0 0 0\n5.0\ny\n0.0x1\n",
       " => Error in bad.sat, line 9: new tolerance: Bad real number for item 1 of list input: '0.0x1'   ... press "
       "<enter> to close"},
  };
  for (const auto& c : cases) {
    Write("bad.sat", c.text);
    const Outcome run = RunWith({"bad.sat"}, "bad.sup");
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(Shows(run, c.message)) << c.message;
    // Nothing computed from such a value reaches the listing.
    EXPECT_EQ(run.listing.find("NaN"), std::string::npos) << run.listing;
    EXPECT_EQ(run.listing.find("Inf"), std::string::npos) << run.listing;
    second_kit::testing::Reset();
  }
}

// No cell indexes an observation that lies far from every reflection, and no
// k explains a satellite within R_admis: the run says so, ends after Enter and
// fails. Nsol 0 asks for no list: the run lists none and ends well. A KV value
// other than 0 and 1 is reported and fails.
TEST_F(Overlatt, NoSolutionAndAnInvalidSearchKind) {
  Write("none.sat", "none\n1 0.001 3 2 1 0\n4 5 6 90 90 90 1.54\n0.01\n1 1 1\n");
  Outcome run = RunWith({"none.sat"}, "none.sup");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Shows(run, " => There is no SOLUTION!"));
  EXPECT_TRUE(Shows(run, " => No solution ... press <enter> to close"));
  EXPECT_EQ(run.listing.find(" => ORDERING by R_factor"), std::string::npos);
  second_kit::testing::Reset();

  Write("nsol0.sat", "nsol0\n2 0.06 0 1 3 0\n4.24 5.398 6.958 90 90 90 1.5406\n23.2884\n27.6636\n2 1 1\n");
  run = RunWith({"nsol0.sat"}, "nsol0.sup");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Shows(run, " => No solution ... press <enter> to close"));
  EXPECT_NE(run.listing.find(" => Best solution for  F.O.M (Preferred criterion) = "), std::string::npos);
  EXPECT_EQ(run.listing.find(" => ORDERING by R_factor"), std::string::npos);
  second_kit::testing::Reset();

  Write("nok.sat", "nok\n1 0.0001 3 2 1 1\n4 4 4 90 90 90 1.54\n0.3\n1 0\n0 0 0 0 0 0 0 1\n"
                   "0.1 0.1 0 0 0 0\n2 0 0\n5.0\n");
  run = RunWith({"nok.sat"}, "nok.sup");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Shows(run, " => No solution found within the given tolerance: Error < 0.00010"));
  second_kit::testing::Reset();

  Write("kv.sat", "kv\n1 0.02 3 1 1 7\n4 5 6 90 90 90 1.54\n20.0\n");
  run = RunWith({"kv.sat"}, "kv.sup");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Shows(run, " => Invalid KV parameter!"));
  EXPECT_NE(run.listing.find(" => Title: kv"), std::string::npos);
}

}  // namespace
