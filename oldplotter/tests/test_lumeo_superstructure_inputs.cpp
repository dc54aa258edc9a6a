// lumeo's inputs of the superstructure and propagation-vector searches run as the program, driven
// by the kit's event script: the peaks of a pattern found by the automatic search written as a
// .sat file that the suite's Overlatt reads and solves, and satellites of a propagation vector
// written as an input of the suite's Propscan, which lumeo starts on it and which finds the vector.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ovl_mod.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "wovl_lat.h"

namespace {

namespace fs = std::filesystem;

int run_lumeo(const fs::path& dir, const std::vector<std::string>& arguments) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  return suite_testing::run_program(
      LUMEO_PROGRAM, arguments,
      {.output = (dir / "output.txt").string(),
       .set = {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "LUMEO=" + dir.string(), "HOME=" + dir.string()},
       .timeout_seconds = 60});
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 2theta (degrees) of the vector (h, k, l) of an orthorhombic cell at the wavelength.
double two_theta(const double cell[3], double lambda, double h, double k, double l) {
  const double s = std::sqrt(h * h / (cell[0] * cell[0]) + k * k / (cell[1] * cell[1]) + l * l / (cell[2] * cell[2]));
  return 2.0 * std::asin(lambda * s / 2.0) * 180.0 / std::numbers::pi;
}

// A pattern of narrow Gaussians at the positions, on a flat background, from 10 to 60 degrees.
void write_pattern(const fs::path& file, const std::vector<double>& positions) {
  std::ofstream xy(file);
  for (int i = 0; i <= 5000; ++i) {
    const double x = 10.0 + 0.01 * i;
    double y = 100.0;
    for (const double p : positions) y += 1000.0 * std::exp(-2.7726 * std::pow((x - p) / 0.1, 2));
    xy << x << " " << y << "\n";
  }
}

// Ends the test program at once when the run it watches has not ended in its time: a run in this
// process that waits for an answer nobody gives would otherwise hold the whole shard of tests
// until its time limit.
class Deadline {
 public:
  Deadline(int seconds, std::string what)
      : watch_([this, seconds, what = std::move(what)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
          std::fprintf(stderr, "%s did not end within %d seconds\n", what.c_str(), seconds);
          std::fflush(stderr);
          std::_Exit(1);
        }) {}
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watch_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watch_;
};

// Overlatt run on the file in this process, Enter pressed whenever it waits; its listing.
std::string run_overlatt(const fs::path& dir, const std::string& file) {
  const Deadline deadline(30, "Overlatt on " + file);
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  second_kit::initialize_realwin();
  QTimer enter;
  QObject::connect(&enter, &QTimer::timeout, [] {
    if (window_module::main_window != 0) second_kit::testing::TypeLineLater(window_module::main_window, "");
  });
  enter.start(5);
  const int status = overlatt_var::overlatt_main({file});
  enter.stop();
  second_kit::testing::Reset();
  EXPECT_EQ(status, 0);
  const std::string listing = fs::path(file).stem().string() + ".sup";
  return suite_testing::read_file(dir / listing);
}

TEST(LumeoSuperstructureInputs, PeaksOfADoubledCellAreWrittenForOverlattWhichFindsTheCell) {
  const fs::path dir = suite_testing::scratch_path() / "overlatt";
  fs::create_directories(dir);
  fs::remove(dir / "double.sat"), fs::remove(dir / "double.sup");
  // The reflections of a 2a x b x c cell of the orthorhombic cell 4 x 5 x 6 A.
  const double lambda = 1.5406;
  const double super[3] = {8.0, 5.0, 6.0};
  const int hkl[][3] = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {3, 0, 0}, {1, 0, 2}, {3, 0, 1}, {3, 1, 0}};
  std::vector<double> positions;
  for (const auto& r : hkl) positions.push_back(two_theta(super, lambda, r[0], r[1], r[2]));
  std::sort(positions.begin(), positions.end());
  for (std::size_t i = 1; i < positions.size(); ++i) ASSERT_GT(positions[i] - positions[i - 1], 0.5);
  write_pattern(dir / "double.xy", positions);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string d = "\"Input parameters for Overlatt\"";
  std::ostringstream script;
  script << "timeout 30\nwait window 0\n"
            // The automatic peak search, single peaks.
            "command 0 401\nbutton \"\" 16\nbutton \"Lumeo message: Automatic peaks search results:\" 1\n"
            // Tolerance, orthorhombic, the basic cell and the wavelength; commensurate search.
            "command 0 415\ntext "
         << d << " 7 0.05\ncheck " << d << " 16\n";
  const char* cell[6] = {"4", "5", "6", "90", "90", "90"};
  for (int k = 0; k < 6; ++k) script << "text " << d << " " << 22 + 2 * k << " " << cell[k] << "\n";
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  script << "text " << d << " 34 1.5406\ngrab dialog " << d << " " << shots << "/lumeo_overlatt_dialog.png\nbutton "
         << d << " 35\ngrab dialog " << d << " " << shots << "/lumeo_overlatt_commensurate.png\n"
         // Multiples up to 3, orthorhombic multiple cell.
         << "text " << d << " 4 3\ntext " << d << " 6 3\ntext " << d << " 8 3\ncheck " << d << " 15\nbutton " << d
         << " 33\nfile " << (dir / "double.sat").string()
         << "\nbutton \"Lumeo message:\" 1\n"
            "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  std::ofstream(dir / "script.txt") << script.str();
  ASSERT_EQ(run_lumeo(dir, {"double.xy"}), 0) << suite_testing::read_file(dir / "output.txt");

  const std::vector<std::string> sat = lines_of(dir / "double.sat");
  ASSERT_EQ(sat.size(), 6u + positions.size() + 6u) << suite_testing::read_file(dir / "double.sat");
  EXPECT_EQ(sat[1], "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
  EXPECT_EQ(sat[2], "    8   0.050   5       1                      3                     0");
  EXPECT_EQ(sat[4], "   4.00000    5.00000    6.00000   90.00000   90.00000   90.00000   1.54060");
  EXPECT_EQ(sat[5], "! 2*theta (deg.)");
  for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(std::stod(sat[6 + i]), positions[i], 0.01) << i;
  const std::vector<std::string> tail(sat.end() - 6, sat.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"!     IAmax   IBmax   ICmax", "       3       3       3",
                                            // An NTRIALS of 0 is taken as 1.
                                            "!     NTRIALS  CSYSTEM", "        1        3",
                                            "! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA",
                                            "   0.0000   0.0000   0.0000      0.0000      0.0000      0.0000"}));

  // The suite's superstructure search reads the file and finds the doubled cell.
  const std::string listing = run_overlatt(dir, "double.sat");
  EXPECT_NE(listing.find(" => NO. of observations:    8"), std::string::npos) << listing;
  const auto best = listing.find(" => Best solution for  F.O.M (Preferred criterion) = ");
  ASSERT_NE(best, std::string::npos) << listing;
  const auto cell_at = listing.find(" => The best cell is:", best);
  ASSERT_NE(cell_at, std::string::npos) << listing;
  EXPECT_EQ(listing.substr(cell_at, 35), " => The best cell is: 2a x 1b x 1c ") << listing;
}

TEST(LumeoSuperstructureInputs, SatellitesOfAPropagationVectorAreWrittenForPropscanWhichFindsIt) {
  const fs::path dir = suite_testing::scratch_path() / "propscan";
  fs::create_directories(dir);
  for (const char* name : {"kvec.sat", "kvec.kup"}) fs::remove(dir / name);
  // The satellites H + k and H - k of k = (0, 0, 0.3) of the orthorhombic cell 5 x 6 x 7 A that lie
  // apart from one another between 20 and 50 degrees.
  const double cell[3] = {5.0, 6.0, 7.0}, lambda = 1.5406, k = 0.3;
  std::vector<double> positions;
  for (int h = 0; h <= 2; ++h)
    for (int kk = 0; kk <= 2; ++kk)
      for (int l = -2; l <= 2; ++l)
        for (const double sign : {-1.0, 1.0}) {
          const double t = two_theta(cell, lambda, h, kk, l + sign * k);
          if (t < 20.0 || t > 50.0) continue;
          bool apart = true;
          for (const double p : positions) apart = apart && std::abs(p - t) > 1.5;
          if (apart) positions.push_back(t);
        }
  std::sort(positions.begin(), positions.end());
  ASSERT_GE(positions.size(), 8u);
  write_pattern(dir / "kvec.xy", positions);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string d = "\"Input parameters for Propscan\"";
  std::ostringstream script;
  script << "timeout 30\nwait window 0\n"
            "command 0 401\nbutton \"\" 16\nbutton \"Lumeo message: Automatic peaks search results:\" 1\n"
            "command 0 416\n"
         << "text " << d << " 2 \"k along c*\"\ntext " << d << " 4 \"P m m m\"\ntext " << d
         << " 6 \"5 6 7 90 90 90\"\ntext " << d << " 8 0.05\ntext " << d << " 12 \"10 10 10\"\ntext " << d
         // The grid searched, not the special vectors alone.
         << " 14 1.5406\ncheck " << d << " 18\ngrab dialog " << d << " "
         << (std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string())
         << "/lumeo_propscan_dialog.png\nbutton " << d << " 19\nfile " << (dir / "kvec.sat").string()
         << "\nbutton \"Lumeo message:\" 1\n"
            // Not edited, run.
            "button \"\" 2\nbutton \"\" 1\n"
            // The peaks are taken: the command is refused until a new search.
            "command 0 416\nbutton \"Lumeo message:\" 1\n"
            "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  std::ofstream(dir / "script.txt") << script.str();
  // The suite's programs found on the path, as lumeo starts Propscan by its name.
  const std::string path = fs::path(PROPSCAN_PROGRAM).parent_path().string() + ":" + std::getenv("PATH");
  {
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    ASSERT_EQ(suite_testing::run_program(LUMEO_PROGRAM, {"kvec.xy"},
                                         {.output = (dir / "output.txt").string(),
                                          .set = {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(),
                                                  "LUMEO=" + dir.string(), "HOME=" + dir.string(), "PATH=" + path},
                                          .timeout_seconds = 60}),
              0)
        << suite_testing::read_file(dir / "output.txt");
  }
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  const auto refused = log.rfind("> Save selected points as Propscan points");
  ASSERT_NE(refused, std::string::npos) << log;
  EXPECT_NE(log.find("> Save selected points as Propscan points"), refused) << log;
  EXPECT_NE(log.find(" => !No selected points !", refused), std::string::npos) << log;
  const std::vector<std::string> sat = lines_of(dir / "kvec.sat");
  ASSERT_EQ(sat.size(), 12u + positions.size()) << suite_testing::read_file(dir / "kvec.sat");
  EXPECT_EQ(sat[0], "! Input file for Propscan");
  EXPECT_EQ(sat[1].substr(0, 20), "! created by Lumeo: ");
  const std::vector<std::string> keywords(sat.begin() + 2, sat.begin() + 12);
  EXPECT_EQ(keywords,
            (std::vector<std::string>{"! PRF data file : ", "TITLE k along c*", "SPGR  P m m m", "CELL  5 6 7 90 90 90",
                                      "SHORT-OUTPUT", "CWTOL 1.5406    0.05",
                                      "K_RANGE 0.0  0.5   0.0  0.5   0.0  0.5", "K_DIV   10 10 10",
                                      "! peak_position  peak_intensity  peak_background",
                                      "2THETA_LIST    " + std::to_string(positions.size())}))
      << suite_testing::read_file(dir / "kvec.sat");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::istringstream row(sat[12 + i]);
    double x = 0.0, y = 0.0, b = 0.0;
    ASSERT_TRUE(row >> x >> y >> b) << sat[12 + i];
    EXPECT_NEAR(x, positions[i], 0.01) << i;
    EXPECT_NEAR(y - b, 1000.0, 30.0) << i;
  }
  // Propscan, started without waiting, writes its listing.
  const fs::path kup = dir / "kvec.kup";
  std::string listing;
  for (int tries = 0; tries < 600; ++tries) {
    listing = fs::exists(kup) ? suite_testing::read_file(kup) : std::string();
    if (listing.find("Total CPU-Time") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(listing.find("k  = (  0.0000  0.0000  0.3000)"), std::string::npos) << listing;
}

// The search on the lead sulphate neutron pattern lists more peaks than Propscan's 80: the file
// holds the first 80 of the list, those of the lowest angles, and says so, and Propscan reads it
// whole. Points selected with the mouse after the list was used are written themselves (in
// increasing angle), where the first peaks of the old list were written as many times as points
// had been clicked.
TEST(LumeoSuperstructureInputs, PropscanGetsAListItReadsOfThePeaksOrOfThePointsSelected) {
  const fs::path dir = suite_testing::scratch_path() / "propscan_lists";
  fs::create_directories(dir);
  for (const char* name : {"peaks.sat", "points.sat", "peaks.kup", "points.kup", "lumeo.log"}) fs::remove(dir / name);
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string d = "\"Input parameters for Propscan\"";
  const std::string fill = "text " + d + " 4 \"P n m a\"\ntext " + d + " 6 \"8.48 5.40 6.96 90 90 90\"\ntext " + d +
                           " 12 \"4 4 4\"\nbutton " + d + " 19\n";
  // Neither edited nor run.
  const std::string answers = "button \"Lumeo message:\" 1\nbutton \"\" 2\nbutton \"\" 2\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 401\nbutton \"\" 16\n"
                                       "button \"Lumeo message: Automatic peaks search results:\" 1\n"
                                       "command 0 416\n"
                                    << fill << "file " << (dir / "peaks.sat").string()
                                    << "\nbutton \"Lumeo Warning !\" 1\n"
                                    << answers
                                    // Three points, the last clicked first.
                                    << "command 0 408\nmouse 0 click 0.6 0.5\nmouse 0 click 0.3 0.5\n"
                                       "mouse 0 click 0.45 0.5\ncommand 0 416\n"
                                    << fill << "file " << (dir / "points.sat").string() << "\n"
                                    << answers << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  ASSERT_EQ(run_lumeo(dir, {"PBSO4.CWN", "11"}), 0) << suite_testing::read_file(dir / "output.txt");
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find(" => ! 82 points listed: Propscan reads at most 80 observations, the first 80 (lowest "
                     "positions) are written !"),
            std::string::npos)
      << log;

  // The peaks as the search listed them in its file, and the observations of each .sat file.
  std::vector<std::vector<double>> listed;
  for (const std::string& line : lines_of(dir / "peak.aps")) {
    std::istringstream row(line);
    std::vector<double> values(3);
    if (line[0] != '!' && row >> values[0] >> values[1] >> values[2]) listed.push_back(values);
  }
  ASSERT_EQ(listed.size(), 82u);
  const auto observations = [](const std::vector<std::string>& sat) {
    std::vector<std::vector<double>> rows;
    const auto at = std::find_if(sat.begin(), sat.end(), [](const std::string& l) { return l.rfind("2THETA_LIST", 0) == 0; });
    if (at == sat.end()) return rows;
    for (auto line = at + 1; line != sat.end(); ++line) {
      std::istringstream row(*line);
      std::vector<double> values;
      for (double v = 0; row >> v;) values.push_back(v);
      rows.push_back(values);
    }
    return rows;
  };
  const std::vector<std::string> peaks_sat = lines_of(dir / "peaks.sat");
  EXPECT_NE(std::find(peaks_sat.begin(), peaks_sat.end(), "2THETA_LIST    80"), peaks_sat.end());
  const auto peaks = observations(peaks_sat);
  ASSERT_EQ(peaks.size(), 80u);
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    ASSERT_EQ(peaks[i].size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(peaks[i][k], listed[i][k], 1e-4) << i;
  }
  const std::vector<std::string> points_sat = lines_of(dir / "points.sat");
  EXPECT_NE(std::find(points_sat.begin(), points_sat.end(), "2THETA_LIST     3"), points_sat.end());
  const auto points = observations(points_sat);
  ASSERT_EQ(points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(points[i].size(), 2u) << "a position and the height clicked";
    EXPECT_EQ(points[i][1], points[0][1]) << "clicked at the same height";
    if (i > 0) {
      EXPECT_GT(points[i][0], points[i - 1][0] + 10.0);
    }
    for (const auto& peak : listed) EXPECT_GT(std::fabs(points[i][0] - peak[0]) + std::fabs(points[i][1] - peak[1]), 1e-3);
  }

  // Propscan reads both files whole.
  for (const char* name : {"peaks", "points"}) {
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    ASSERT_EQ(suite_testing::run_program(PROPSCAN_PROGRAM, {std::string(name) + ".sat"},
                                         {.output = (dir / "propscan.txt").string()}),
              0)
        << suite_testing::read_file(dir / "propscan.txt");
    const std::string listing = suite_testing::read_file(dir / (std::string(name) + ".kup"));
    EXPECT_NE(listing.find(std::string(" => NO. of observations:") + (name[1] == 'e' ? "   80" : "    3")),
              std::string::npos)
        << listing.substr(0, 800);
    EXPECT_NE(listing.find("Total CPU-Time"), std::string::npos) << listing.substr(0, 800);
  }
}

}  // namespace
