// lumeo's constant-wavelength line fit run as the program: a synthetic pattern of two Kalpha1/Kalpha2
// doublets (pseudo-Voigt peaks computed here from their definition, with counting noise of a
// fixed seed) is fitted from a parameter file and from peaks picked with the mouse and started
// from the parameter dialog; the refined positions and widths of the result files must hold the
// truth within three standard deviations.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "final_plot_colours.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

constexpr double lambda1 = 1.540598, lambda2 = 1.544390, ratio = 0.5;
constexpr double fwhm = 0.1, eta = 0.3;
struct peak {
  double position, intensity;
};
const std::vector<peak> truth = {{30.0, 1000.0}, {31.5, 600.0}};

double pseudo_voigt(double x, double x0) {
  const double u = (x - x0) / fwhm;
  const double gauss =
      2.0 / fwhm * std::sqrt(std::numbers::ln2 / std::numbers::pi) * std::exp(-4.0 * std::numbers::ln2 * u * u);
  const double lorentz = 2.0 / (std::numbers::pi * fwhm) / (1.0 + 4.0 * u * u);
  return (1.0 - eta) * gauss + eta * lorentz;
}

// The pattern from 29 to 32.5 degrees on a background falling from 100 to 80, as an X, Y file.
void write_pattern(const fs::path& file) {
  std::mt19937 engine(77u);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ofstream out(file);
  out << "! WAVE = 1.540598\n";
  for (int i = 0; i <= 350; ++i) {
    const double x = 29.0 + 0.01 * i;
    double y = 100.0 - 20.0 * (x - 29.0) / 3.5;
    for (const peak& p : truth) {
      const double theta2 = std::asin(lambda2 / lambda1 * std::sin(p.position * std::numbers::pi / 360.0));
      y += p.intensity / (1.0 + ratio) *
           (pseudo_voigt(x, p.position) + ratio * pseudo_voigt(x, theta2 * 360.0 / std::numbers::pi));
    }
    out << std::fixed << x << " " << y + std::sqrt(y) * normal(engine) << "\n";
  }
}

struct run_result {
  int status = -1;
  std::string errors;
};

run_result run_lumeo(const std::vector<std::string>& arguments, const std::string& script) {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  run_result run;
  run.status = suite_testing::run_program(
      "/bin/sh", args,
      {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
  run.errors = suite_testing::read_file(dir / "errors.txt");
  return run;
}

// The per-peak lines of a summary file: position, its deviation, d, intensity, its deviation,
// FWHM, its deviation, eta, its deviation.
std::vector<std::vector<double>> summary_lines(const fs::path& file) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream words(line);
    std::vector<double> values;
    for (double v = 0.0; words >> v;) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

void expect_truth(const fs::path& rst) {
  const auto lines = summary_lines(rst);
  ASSERT_EQ(lines.size(), truth.size()) << suite_testing::read_file(rst);
  for (std::size_t j = 0; j < truth.size(); ++j) {
    ASSERT_EQ(lines[j].size(), 9u);
    EXPECT_NEAR(lines[j][0], truth[j].position, 3.0 * lines[j][1]) << "position of peak " << j + 1;
    EXPECT_LT(lines[j][1], 0.002);
    EXPECT_NEAR(lines[j][2], lambda1 / (2.0 * std::sin(lines[j][0] * std::numbers::pi / 360.0)), 1e-4) << "d";
    EXPECT_NEAR(lines[j][3], truth[j].intensity, 3.0 * lines[j][4]) << "intensity of peak " << j + 1;
    EXPECT_NEAR(lines[j][5], fwhm, 3.0 * lines[j][6]) << "FWHM of peak " << j + 1;
    EXPECT_NEAR(lines[j][7], eta, 3.0 * lines[j][8]) << "eta of peak " << j + 1;
  }
}

const char* const exit_lines = "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";

TEST(LumeoLineFit, ParameterFileFitsTheDoubletsAndItsRefinedFileFitsThemAgain) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"pattern_PF.RST", "pattern_PF.REF", "pattern_PF.new", "pattern_PF.pik", "lumeo.set"})
    fs::remove(dir / name);
  write_pattern(dir / "pattern.dat");
  // Positions 0.05 degree off, W and Eta0 off; the ratio, asymmetry, U, V, Z and X fixed.
  std::ofstream(dir / "doublets.pik")
      << "! two doublets of copper radiation\n"
         "Synthetic doublets\n"
         "! Ang_init Ang_fin Nbac Npeak Ncyc Inte Inst Jobt Cont Weight Corr Constr Percent IRF\n"
         "29.0 32.5 2 2 30 1 10 1 0 0 50 0 50 0\n"
         "1.540598 1.544390\n"
         "0.5 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0081 1\n0.0 0\n0.4 1\n0.0 0\n"
         "29.0 99.0 1\n32.5 79.0 1\n"
         "30.05 800.0 0.0 0.0 1 1 0 0\n"
         "31.45 500.0 0.0 0.0 1 1 0 0\n";
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  const std::string fit =
      "command 0 614\n"
      "file doublets.pik\n"
      "file pattern.dat\n"
      "button \"Lumeo message: profile fitting\" 1\n";
  const run_result first =
      run_lumeo({}, "timeout 30\nwait window 0\n" + fit + "wait window 2\ngrab window 2 " + shots +
                        "/lumeo_fit_results.png\ngrab window 0 " + shots + "/lumeo_fit_pmf.png\n" + exit_lines);
  ASSERT_EQ(first.status, 0) << first.errors;
  expect_truth(dir / "pattern_PF.RST");
  // The result window, the profile file read back and drawn.
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_fit_results.png")).width(), 100);
  const std::string pmf = suite_testing::read_file(dir / "pattern_PF.PMF");
  EXPECT_NE(pmf.find(" => Numb.of.points:       351\n"), std::string::npos) << pmf.substr(0, 600);
  EXPECT_NE(pmf.find(" => Numb.of.peaks :         2\n"), std::string::npos);
  EXPECT_EQ(std::count(pmf.begin(), pmf.end(), '\n'), 7 + 351);
  // The first point line carries peak 1: its refined position where the profile reader takes it.
  std::istringstream pmf_lines(pmf);
  std::string line;
  for (int k = 0; k < 8; ++k) std::getline(pmf_lines, line);
  ASSERT_GE(line.size(), 97u) << line;
  EXPECT_NEAR(std::stod(line.substr(50, 10)), summary_lines(dir / "pattern_PF.RST")[0][0], 1e-4) << line;

  // The refined parameters read again start at the minimum: the second fit lands on the same values.
  const auto refined = summary_lines(dir / "pattern_PF.RST");
  fs::copy_file(dir / "pattern_PF.new", dir / "pattern_PF.NEW", fs::copy_options::overwrite_existing);
  fs::remove(dir / "pattern_PF.RST");
  const run_result again = run_lumeo({},
                                     "timeout 30\nwait window 0\ncommand 0 614\nfile pattern_PF.NEW\n"
                                     "file pattern.dat\nbutton \"Lumeo message: profile fitting\" 1\n" +
                                         std::string(exit_lines));
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_TRUE(fs::exists(dir / "pattern_PF.pik")) << "the .NEW file is read through a .pik copy";
  const auto second = summary_lines(dir / "pattern_PF.RST");
  ASSERT_EQ(second.size(), refined.size());
  for (std::size_t j = 0; j < refined.size(); ++j) {
    EXPECT_NEAR(second[j][0], refined[j][0], 0.1 * refined[j][1]);
    EXPECT_NEAR(second[j][5], refined[j][5], 0.1 * refined[j][6]);
  }
}

// A parameter file whose width law (U tan + V) tan + W is negative at the peaks fits with the width
// of its absolute value (the widths were NaN, the peaks dropped out of the model and the fit stopped
// on a singular matrix blaming W): from W = -0.0081 the fit ends on the mirror of the fit from
// +0.0081 and writes the same summary; from V = -0.1 (fixed) and W = 0.0081 it holds the truth of
// the positions and intensities, and each width it reports is that of its law at the refined W.
TEST(LumeoLineFit, AWidthLawNegativeAtThePeaksFitsWithTheWidthOfItsAbsoluteValue) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "pattern.dat");
  const auto fit = [&](double v, double w) {
    for (const char* name : {"pattern_PF.RST", "pattern_PF.new", "lumeo.set"}) fs::remove(dir / name);
    std::ofstream(dir / "law.pik") << "Synthetic doublets\n"
                                      "29.0 32.5 2 2 30 1 10 1 0 0 50 0 50 0\n"
                                      "1.540598 1.544390\n"
                                      "0.5 0\n0.0 0\n0.0 0\n0.0 0\n"
                                   << v << " 0\n" << w << " 1\n0.0 0\n0.4 1\n0.0 0\n"
                                   << "29.0 99.0 1\n32.5 79.0 1\n30.05 800.0 0.0 0.0 1 1 0 0\n"
                                      "31.45 500.0 0.0 0.0 1 1 0 0\n";
    const run_result run = run_lumeo({}, "timeout 30\nwait window 0\ncommand 0 614\nfile law.pik\nfile pattern.dat\n"
                                         "button \"Lumeo message: profile fitting\" 1\n" +
                                             std::string(exit_lines));
    EXPECT_EQ(run.status, 0) << run.errors;
  };
  fit(0.0, 0.0081);
  const std::string positive = suite_testing::read_file(dir / "pattern_PF.RST");
  fit(0.0, -0.0081);
  expect_truth(dir / "pattern_PF.RST");
  EXPECT_EQ(suite_testing::read_file(dir / "pattern_PF.RST"), positive);

  fit(-0.1, 0.0081);
  const auto lines = summary_lines(dir / "pattern_PF.RST");
  ASSERT_EQ(lines.size(), truth.size()) << suite_testing::read_file(dir / "pattern_PF.RST");
  std::istringstream refined(suite_testing::read_file(dir / "pattern_PF.new"));
  double w = 0.0;
  for (std::string line; std::getline(refined, line);)
    if (line.find("<= Parameter  W") != std::string::npos) std::istringstream(line) >> w;
  EXPECT_GT(w, 0.0);
  for (std::size_t j = 0; j < truth.size(); ++j) {
    const double t = std::tan(lines[j][0] * std::numbers::pi / 360.0);
    EXPECT_LT(w - 0.1 * t, 0.0) << "the law of peak " << j + 1 << " stays negative";
    EXPECT_NEAR(lines[j][5], std::sqrt(std::abs(w - 0.1 * t)), 1.0e-5) << "FWHM of peak " << j + 1;
    EXPECT_NEAR(lines[j][0], truth[j].position, 3.0 * lines[j][1]) << "position of peak " << j + 1;
    EXPECT_NEAR(lines[j][3], truth[j].intensity, 3.0 * lines[j][4]) << "intensity of peak " << j + 1;
  }
}

// The picking: two background points, then the top and a half-height point of each of two peaks,
// anywhere inside the axes (the dialog then takes the exact start values); the right click opens
// the parameter dialog, whose OK runs the fit and draws its final plot.
TEST(LumeoLineFit, PeaksPickedWithTheMouseAreFittedFromTheParameterDialog) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"pattern_PF.RST", "pattern_PF.REF", "lmo_fit.cal", "obs_calc.xy", "peaks.xy", "lumeo.set",
                           "old_peakmoss_CWL.pik"})
    fs::remove(dir / name);
  write_pattern(dir / "pattern.dat");
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  const std::string dialog = "\"Starting parameters for CWL data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.37", "0.6", "0.62"})
    script += std::string("mouse 0 click ") + x + " 0.5\n";
  // The first fit asks for a resolution file; closing its dialog fits without one.
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file:\"\nclose dialog \"Select an IRF file:\"\n"
            "wait dialog " + dialog + "\n";
  // Xmin, Xmax, the wavelengths and ratio, the backgrounds, W, Eta0, then the peaks.
  const std::vector<std::pair<int, const char*>> fields = {
      {2, "29.0"},  {4, "32.5"},    {6, "1.540598"}, {8, "1.544390"}, {10, "0.5"},   {13, "99.0"},
      {16, "79.0"}, {31, "0.0081"}, {37, "0.4"},     {49, "30.05"},   {51, "800.0"}, {53, "0.0"},
      {55, "0.0"},  {59, "31.45"},  {61, "500.0"},   {63, "0.0"},     {65, "0.0"}};
  for (const auto& [field, text] : fields) script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  // The dialog's 55 + 10 x 2 items end with OK, Cancel, "Add peak(s)" and "Load IRF file".
  script += "grab dialog " + dialog + " " + shots + "/lumeo_fit_dialog.png\nbutton " + dialog + " 72\n" +
            "button \"Lumeo message: profile fitting\" 1\nwait window 2\ngrab window 0 " + shots +
            "/lumeo_fit_final.png\ngrab window 2 " + shots + "/lumeo_fit_window.png\n" +
            // The command again on the fit shown: its dialog with the refined values, and a refit.
            "command 0 612\nwait dialog " + dialog + "\nbutton " + dialog + " 72\n" +
            "button \"Lumeo message: profile fitting\" 1\n" + exit_lines;
  const run_result run = run_lumeo({"pattern.dat"}, script);
  ASSERT_EQ(run.status, 0) << run.errors;
  // The refit replaced the per-peak lines of the first fit in the summary file.
  expect_truth(dir / "pattern_PF.RST");
  const std::string ref = suite_testing::read_file(dir / "pattern_PF.REF");
  EXPECT_EQ(std::count(ref.begin(), ref.end(), '\n'), 2 * (3 + 2)) << "each fit adds its block to the .REF file";
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_fit_dialog.png")).height(), 200);
  // The final plot draws its curves in their own colours, as its legend shows them.
  const lumeo_final_plot::colour_counts colours = lumeo_final_plot::final_plot_colours(shots + "/lumeo_fit_final.png");
  EXPECT_GT(colours.red, 200) << "the observed points";
  EXPECT_GT(colours.blue, 200) << "the difference";
  EXPECT_GT(colours.green, 5) << "the peak marks";
  // The final plot's curve files: the calculated profile and the two peak marks.
  const std::string calc = suite_testing::read_file(dir / "lmo_fit.cal");
  EXPECT_NE(calc.find("! Calculated profile with  2 peaks\n"), std::string::npos) << calc.substr(0, 200);
  EXPECT_EQ(std::count(calc.begin(), calc.end(), '\n'), 2 + 351);
  EXPECT_EQ(summary_lines(dir / "peaks.xy").size(), 2u);
  EXPECT_TRUE(fs::exists(dir / "peak_2.xy"));
  // The refined parameters name the INSTRM code of the X, Y data, 10, for a fit from them.
  std::istringstream refined(suite_testing::read_file(dir / "pattern_PF.new"));
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(refined, line);
  EXPECT_EQ(line.substr(0, 62), "   29.0000   32.5000     2     2    30     1    10     1     0") << line;

  // Each OK of the dialog kept its values in old_peakmoss_CWL.pik: the second one the refined values
  // of the first fit, with the wavelengths, the backgrounds, the asymmetry, the mean FWHM and Eta0
  // and their codes (the backgrounds, W and Eta0 refined).
  std::istringstream backup(suite_testing::read_file(dir / "old_peakmoss_CWL.pik"));
  std::vector<std::string> kept;
  for (std::string row; std::getline(backup, row);) kept.push_back(row);
  ASSERT_EQ(kept.size(), 6u) << suite_testing::read_file(dir / "old_peakmoss_CWL.pik");
  EXPECT_EQ(kept[1], "   29.0000   32.5000     2    30     1     1    10     1     0     0");
  std::istringstream globals(kept[2]);
  std::vector<double> g;
  for (double v = 0.0; globals >> v;) g.push_back(v);
  ASSERT_EQ(g.size(), 8u) << kept[2];
  EXPECT_NEAR(g[0], lambda1, 1e-6);
  EXPECT_NEAR(g[1], lambda2, 1e-6);
  EXPECT_NEAR(g[2], 100.0, 3.0) << "left background";
  EXPECT_NEAR(g[3], 80.0, 3.0) << "right background";
  EXPECT_EQ(g[4], 0.0);
  EXPECT_EQ(g[5], 0.0);
  EXPECT_NEAR(g[6], fwhm, 0.005) << "mean FWHM";
  EXPECT_NEAR(g[7], eta, 0.05) << "Eta0";
  EXPECT_EQ(kept[3], std::string(24, ' ') + "         1         1       0       0       1       1");

  // Read back by the fit's parameter-file mode, the file fits the doublets to the truth again.
  fs::remove(dir / "pattern_PF.RST");
  const run_result refit = run_lumeo({},
                                     "timeout 30\nwait window 0\ncommand 0 614\nfile old_peakmoss_CWL.pik\n"
                                     "file pattern.dat\nbutton \"Lumeo message: profile fitting\" 1\n" +
                                         std::string(exit_lines));
  ASSERT_EQ(refit.status, 0) << refit.errors;
  expect_truth(dir / "pattern_PF.RST");
}

// After an automatic peak search, "Profile fitting" fits the peaks found at once (the diffractometer
// asked first) rather than starting the picking: the summary holds a line for each of the three
// peaks of the pattern, at its position.
TEST(LumeoLineFit, PeaksFoundByTheSearchAreFittedAtOnce) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"three_PF.RST", "lumeo.set"}) fs::remove(dir / name);
  const double positions[] = {20.0, 30.0, 40.0};
  {
    std::ofstream out(dir / "three.dat");
    for (int i = 0; i <= 3000; ++i) {
      const double x = 15.0 + 0.01 * i;
      double y = 100.0;
      for (const double p : positions) y += 100.0 * pseudo_voigt(x, p);
      out << std::fixed << x << " " << y << "\n";
    }
  }
  const std::string diffractometer = "\"      Select your diffractometer:\"";
  const run_result run = run_lumeo(
      {"three.dat"}, "timeout 30\nwait window 0\ncommand 0 401\nbutton \"\" 16\n"
                     "button \"Lumeo message: Automatic peaks search results:\" 1\ncommand 0 612\nwait dialog " +
                         diffractometer + "\nbutton " + diffractometer +
                         " 14\nbutton \"Lumeo message: profile fitting\" 1\n"
                         "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = summary_lines(dir / "three_PF.RST");
  ASSERT_EQ(lines.size(), 3u) << suite_testing::read_file(dir / "three_PF.RST");
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(lines[j][0], positions[j], 0.02) << j;
}

// The wavelengths of a resolution file read for a fit become the plotter's: a pattern that gives
// none is fitted again from them, the resolution file not asked again.
TEST(LumeoLineFit, TheWavelengthsOfAResolutionFileStartTheNextFit) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"old_peakmoss_CWL.pik", "lumeo.set"}) fs::remove(dir / name);
  write_pattern(dir / "pattern.dat");
  {
    // The pattern without its wavelength line.
    std::istringstream lines(suite_testing::read_file(dir / "pattern.dat"));
    std::ofstream out(dir / "bare.dat");
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("!")) out << line << "\n";
  }
  std::ofstream(dir / "inst.irf") << "Instrument\nJOBT X-rays\nWAVE 1.540598 1.544390\n0.004 -0.002 0.0025 0.01 0.0 0.02\n";
  const std::string dialog = "\"Starting parameters for CWL data profile fitting procedure\"";
  const std::string ireso = "\"Select IRESO value:\"";
  std::string picking = "command 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.37", "0.6", "0.62"})
    picking += std::string("mouse 0 click ") + x + " 0.5\n";
  picking += "mouse 0 click 0.5 0.5 right\n";
  // The first dialog, after the resolution file, cancelled (73); the second one's OK (72) keeps
  // the values it started from.
  const std::string script = "timeout 30\nwait window 0\n" + picking +
                             "wait dialog \"Select an IRF file:\"\nfile inst.irf\nwait dialog " + ireso + "\ncheck " +
                             ireso + " 2\nbutton " + ireso + " 8\nbutton " + dialog + " 73\n" + picking + "button " +
                             dialog + " 72\nbutton \"Lumeo message: profile fitting\" 1\n" + exit_lines;
  const run_result run = run_lumeo({"bare.dat"}, script);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream backup(suite_testing::read_file(dir / "old_peakmoss_CWL.pik"));
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(backup, line);
  double first = 0.0, second = 0.0;
  std::istringstream(line) >> first >> second;
  EXPECT_NEAR(first, lambda1, 1e-6) << line;
  EXPECT_NEAR(second, lambda2, 1e-6) << line;
}

// The command "&Read I.R.F. file": the file and its type chosen in their dialogs, the listing
// window, then the resolution curves over the limits of their dialog, loaded and plotted.
TEST(LumeoLineFit, AResolutionFileIsReadAndItsCurvesArePlotted) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy", "lumeo.set"}) fs::remove(dir / name);
  std::ofstream(dir / "inst.irf") << "Instrument\nJOBT X-rays\n0.004 -0.002 0.0025 0.01 0.0 0.02\n";
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  const std::string ireso = "\"Select IRESO value:\"", limits = "\"Instrumental resolution:\"";
  const std::string script = "timeout 30\nwait window 0\ncommand 0 625\nwait dialog \"Select an IRF file:\"\n"
                             "file inst.irf\nwait dialog " + ireso + "\ncheck " + ireso + " 2\nbutton " + ireso +
                             " 8\nwait dialog " + limits + "\ntext " + limits + " 17 20\ntext " + limits +
                             " 19 60\nbutton " + limits + " 20\nbutton \"Lumeo message:\" 1\nwait window 1\n"
                             "grab window 0 " + shots + "/lumeo_irf_curves.png\ngrab window 1 " + shots +
                             "/lumeo_irf_listing.png\n" + exit_lines;
  const run_result run = run_lumeo({}, script);
  ASSERT_EQ(run.status, 0) << run.errors;
  // HG and HL of type 1 at each angle from 20 to 60 degrees.
  std::istringstream hg(suite_testing::read_file(dir / "IRF_HG.xy")), hl(suite_testing::read_file(dir / "IRF_HL.xy"));
  int rows = 0;
  for (std::string g, l; std::getline(hg, g) && std::getline(hl, l);) {
    if (g.starts_with("!")) continue;
    double a = 0.0, wg = 0.0, b = 0.0, wl = 0.0;
    std::istringstream(g) >> a >> wg;
    std::istringstream(l) >> b >> wl;
    const double theta = a * std::numbers::pi / 360.0, t = std::tan(theta);
    EXPECT_EQ(a, 20.0 + rows);
    EXPECT_NEAR(wg, std::sqrt(0.004 * t * t - 0.002 * t + 0.0025), 1e-4) << a;
    EXPECT_NEAR(wl, 0.01 * t + 0.02, 1e-4) << a;
    ++rows;
  }
  EXPECT_EQ(rows, 41);
  EXPECT_TRUE(fs::exists(dir / "IRF_Hpv.xy"));
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_irf_listing.png")).height(), 50);
}

// The command-file keyword of the doublet fit: the range it gives, the first peak's Kalpha1/Kalpha2
// doublet alone inside it, fitted to the truth, and the results beside the data.
TEST(LumeoLineFit, ACommandFileFitsTheDoubletInTheRangeItGives) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "pattern.dat");
  // The two limits in either order give the same range.
  std::string first_summary;
  for (const char* range : {"29.6 30.7", "30.7 29.6", "29.6 30.7 ! the first doublet"}) {
    for (const char* name : {"pattern_PF.RST", "lumeo.set"}) fs::remove(dir / name);
    std::ofstream(dir / "fit.cmd") << "FILE pattern.dat 1\nFIT_SINGLE_DOUBLET_CU " << range << "\n";
    const run_result run = run_lumeo({"fit.cmd"}, "");
    ASSERT_EQ(run.status, 0) << range << ": " << run.errors;
    const auto lines = summary_lines(dir / "pattern_PF.RST");
    ASSERT_EQ(lines.size(), 1u) << suite_testing::read_file(dir / "pattern_PF.RST");
    ASSERT_EQ(lines[0].size(), 9u);
    EXPECT_NEAR(lines[0][0], truth[0].position, 3.0 * lines[0][1]);
    EXPECT_NEAR(lines[0][3], truth[0].intensity, 3.0 * lines[0][4]);
    EXPECT_NEAR(lines[0][5], fwhm, 3.0 * lines[0][6]);
    if (first_summary.empty())
      first_summary = suite_testing::read_file(dir / "pattern_PF.RST");
    else
      EXPECT_EQ(suite_testing::read_file(dir / "pattern_PF.RST"), first_summary) << range;
  }
}

// The points a result of a line fit holds (the lines after its seven lines of heading), their first
// and last X.
struct fitted_points {
  int count = 0;
  double first = 0.0, last = 0.0;
};
fitted_points fitted(const fs::path& pmf) {
  std::istringstream in(suite_testing::read_file(pmf));
  fitted_points points;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    if (++line_number <= 7) continue;
    double x = 0.0;
    if (!(std::istringstream(line) >> x)) continue;
    if (points.count++ == 0) points.first = x;
    points.last = x;
  }
  return points;
}

// The window of a command file's fit holds the points at its two limits, as the window of a
// parameter file does: the shipped job (29.2 to 30.2 on the PbSO4 X-ray pattern, in steps of
// 0.025) fits the 41 points from 29.2 on, and 29.6 to 30.7 on the synthetic pattern the 111 points
// of steps of 0.01, where the point at the lower limit was left out.
TEST(LumeoLineFit, ACommandFileFitHoldsThePointsAtBothLimitsOfItsWindow) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"PBSO4.XRA", "doublet.cmd"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / name, dir / name, fs::copy_options::overwrite_existing);
  const run_result shipped = run_lumeo({"doublet.cmd"}, "");
  ASSERT_EQ(shipped.status, 0) << shipped.errors;
  const fitted_points pbso4 = fitted(dir / "PBSO4_PF.PMF");
  EXPECT_EQ(pbso4.count, 41);
  EXPECT_NEAR(pbso4.first, 29.2, 1e-4);
  EXPECT_NEAR(pbso4.last, 30.2, 1e-4);
  EXPECT_NE(suite_testing::read_file(dir / "PBSO4_PF.OUT").find(" => 2Theta(init)    :    29.2000"), std::string::npos);

  write_pattern(dir / "pattern.dat");
  std::ofstream(dir / "fit.cmd") << "FILE pattern.dat 1\nFIT_SINGLE_DOUBLET_CU 29.6 30.7\n";
  const run_result synthetic = run_lumeo({"fit.cmd"}, "");
  ASSERT_EQ(synthetic.status, 0) << synthetic.errors;
  const fitted_points points = fitted(dir / "pattern_PF.PMF");
  EXPECT_EQ(points.count, 111);
  EXPECT_NEAR(points.first, 29.6, 1e-4);
  EXPECT_NEAR(points.last, 30.7, 1e-4);
}

// A command file's fit that cannot be made (limits that are no numbers, a range with no point or
// too few) or whose result files cannot all be written (a folder in the place of one) says why,
// naming the line or the file, fails the run and writes none of its results: the summaries it
// appends to keep what an earlier fit wrote.
TEST(LumeoLineFit, ACommandFileFitThatCannotBeMadeOrWrittenFailsAndWritesNoResult) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "pattern.dat");
  const std::vector<std::string> results = {"pattern_PF.OUT", "pattern_PF.new", "pattern_PF.REF", "pattern_PF.RST",
                                            "pattern_PF.PMF"};
  struct fit_case {
    std::string range, blocked, said;
  };
  const std::vector<fit_case> cases = {
      {"+-29.6 30.7", "", "\"+-29.6\" and \"30.7\", are not two numbers"},
      {"29.6 abc", "", "\"abc\", are not two numbers"},
      {"29.6 30.7x", "", "The argument of FIT_SINGLE_DOUBLET_CU is not a finite number"},
      {"40 41", "", "No point of the pattern in the plotted range"},
      {"30.0 30.01", "", "Too few points in the plotted range"},
      {"29.6 30.7", "pattern_PF.OUT", "The file pattern_PF.OUT cannot be written: \"pattern_PF.OUT\" is a directory"},
      {"29.6 30.7", "pattern_PF.new", "The file pattern_PF.new cannot be written: \"pattern_PF.new\" is a directory"},
      {"29.6 30.7", "pattern_PF.REF", "The file pattern_PF.REF cannot be written: \"pattern_PF.REF\" is a directory"},
      {"29.6 30.7", "pattern_PF.RST", "The file pattern_PF.RST cannot be written: \"pattern_PF.RST\" is a directory"},
      {"29.6 30.7", "pattern_PF.PMF", "The file pattern_PF.PMF cannot be written: \"pattern_PF.PMF\" is a directory"},
  };
  const std::string earlier = "! the summary of an earlier fit\n";
  for (const fit_case& c : cases) {
    for (const std::string& name : results) fs::remove_all(dir / name);
    if (!c.blocked.empty()) fs::create_directory(dir / c.blocked);
    for (const char* appended : {"pattern_PF.REF", "pattern_PF.RST"})
      if (c.blocked != appended) std::ofstream(dir / appended) << earlier;
    std::ofstream(dir / "fit.cmd") << "FILE pattern.dat 1\nFIT_SINGLE_DOUBLET_CU " << c.range << "\n";
    const run_result run = run_lumeo({"fit.cmd"}, "");
    EXPECT_EQ(run.status, 1) << c.range << " " << c.blocked << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("(fit.cmd, line 2)"), std::string::npos) << run.errors;
    for (const std::string& name : results) {
      if (name == c.blocked) continue;
      if (name == "pattern_PF.REF" || name == "pattern_PF.RST")
        EXPECT_EQ(suite_testing::read_file(dir / name), earlier) << name << " after " << c.range << " " << c.blocked;
      else
        EXPECT_FALSE(fs::exists(dir / name)) << name << " after " << c.range << " " << c.blocked;
    }
  }
  for (const std::string& name : results) fs::remove_all(dir / name);
}

// The refined parameter file of a command file's fit names the instrument code of the data it ran
// on (an X, Y file: INSTRM 10), so that it fits the same data again from the Profile fitting from
// a PIK file command (614). The same file naming INSTRM 0 has that format's reader refuse the X, Y
// file: the fit says that it read no data and leaves no result file.
TEST(LumeoLineFit, TheRefinedFileOfACommandFileFitNamesItsDataFormatForItsReuse) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "pattern.dat");
  const std::vector<std::string> results = {"pattern_PF.OUT", "pattern_PF.new", "pattern_PF.REF", "pattern_PF.RST",
                                            "pattern_PF.PMF", "pattern_PF.pik", "lumeo.set"};
  for (const std::string& name : results) fs::remove(dir / name);
  std::ofstream(dir / "fit.cmd") << "FILE pattern.dat 1\nFIT_SINGLE_DOUBLET_CU 29.6 30.7\n";
  const run_result fitted = run_lumeo({"fit.cmd"}, "");
  ASSERT_EQ(fitted.status, 0) << fitted.errors;
  std::vector<std::string> refined;
  {
    std::istringstream in(suite_testing::read_file(dir / "pattern_PF.new"));
    for (std::string line; std::getline(in, line);) refined.push_back(line);
  }
  ASSERT_GE(refined.size(), 3u);
  std::istringstream header(refined[2]);
  std::vector<double> values;
  for (double v = 0.0; header >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 14u) << refined[2];
  EXPECT_EQ(values[6], 10.0) << refined[2];

  const std::string reuse = "timeout 30\nwait window 0\ncommand 0 614\nfile again.new\nfile pattern.dat\n";
  const auto write_again = [&](const std::string& inst) {
    std::ofstream out(dir / "again.new");
    for (std::size_t k = 0; k < refined.size(); ++k)
      out << (k == 2 ? refined[k].substr(0, 44) + inst + refined[k].substr(50) : refined[k]) << "\n";
  };
  for (const std::string& name : results) fs::remove(dir / name);
  write_again("    10");
  const run_result again = run_lumeo({}, reuse + "button \"Lumeo message: profile fitting\" 1\n" + exit_lines);
  ASSERT_EQ(again.status, 0) << again.errors;
  const auto lines = summary_lines(dir / "pattern_PF.RST");
  ASSERT_EQ(lines.size(), 1u) << suite_testing::read_file(dir / "pattern_PF.RST");
  EXPECT_NEAR(lines[0][0], truth[0].position, 3.0 * lines[0][1]);

  for (const std::string& name : results) fs::remove(dir / name);
  write_again("     0");
  const std::string reader = "\"Lumeo message: ERROR in file " + (dir / "pattern.dat").string() + "\"";
  const run_result refused = run_lumeo({}, reuse + "button " + reader + " 1\nwait dialog \"Lumeo message: profile fitting\"\n" +
                                               "button \"Lumeo message: profile fitting\" 1\n" + exit_lines);
  ASSERT_EQ(refused.status, 0) << refused.errors;
  for (const std::string& name : results)
    if (name != "pattern_PF.pik" && name != "lumeo.set") {
      EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

// The refined file of the shipped doublet fit on the PbSO4 GSAS pattern (format 11) names INSTRM
// 12, the code of its data, where it named -1, and fits the same peaks again from Profile fitting
// from a PIK file (614), where the code was refused as a format lumeo does not know.
TEST(LumeoLineFit, TheRefinedFileOfAFitOnGsasDataFitsThemAgain) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"PBSO4.XRA", "doublet.cmd"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / name, dir / name, fs::copy_options::overwrite_existing);
  const run_result fitted = run_lumeo({"doublet.cmd"}, "");
  ASSERT_EQ(fitted.status, 0) << fitted.errors;
  const std::string refined = suite_testing::read_file(dir / "PBSO4_PF.new");
  std::istringstream in(refined);
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  std::istringstream header(line);
  std::vector<double> values;
  for (double v = 0.0; header >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 14u) << line;
  EXPECT_EQ(values[6], 12.0) << line;
  const auto first = summary_lines(dir / "PBSO4_PF.RST");
  ASSERT_EQ(first.size(), 1u);

  std::ofstream(dir / "again.new") << refined;
  fs::remove(dir / "PBSO4_PF.RST");
  const run_result again = run_lumeo({}, std::string("timeout 30\nwait window 0\ncommand 0 614\nfile again.new\n"
                                                     "file PBSO4.XRA\nbutton \"Lumeo message: profile fitting\" 1\n") +
                                             exit_lines);
  ASSERT_EQ(again.status, 0) << again.errors;
  const auto second = summary_lines(dir / "PBSO4_PF.RST");
  ASSERT_EQ(second.size(), 1u) << suite_testing::read_file(dir / "PBSO4_PF.RST");
  EXPECT_NEAR(second[0][0], first[0][0], 1e-3) << "the position refined again from the refined values";
}

// The doublet fit of the PbSO4 X-ray pattern from its first point on, far beyond the doublet,
// diverges: the run says so and fails, and no result holds a number that is not one.
TEST(LumeoLineFit, ADoubletFitThatDivergesFailsWithoutResults) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "wide.cmd") << "FILE PBSO4.XRA 11\nFIT_SINGLE_DOUBLET_CU 1e-50 30.2\n";
  const run_result run = run_lumeo({"wide.cmd"}, "");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("The fit of PBSO4.XRA between 10.0000 and 30.2000 diverged"), std::string::npos)
      << run.errors;
  for (const char* name : {"PBSO4_PF.OUT", "PBSO4_PF.new", "PBSO4_PF.REF", "PBSO4_PF.RST", "PBSO4_PF.PMF"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// The summary that a command file's fit of one peak begins names the data file on its second line.
TEST(LumeoLineFit, ACommandFileFitOfOnePeakNamesItsDataFileInTheSummary) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"pattern_PF.RST", "lumeo.set"}) fs::remove(dir / name);
  write_pattern(dir / "pattern.dat");
  std::ofstream(dir / "fit.cmd") << "FILE pattern.dat 1\nFIT_SINGLE_PEAK 31.2 31.8\n";
  const run_result run = run_lumeo({"fit.cmd"}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream summary(suite_testing::read_file(dir / "pattern_PF.RST"));
  std::string first, second;
  std::getline(summary, first);
  std::getline(summary, second);
  EXPECT_EQ(first, "! Lumeo profile fitting results:");
  EXPECT_EQ(second, "!   data file: pattern.dat");
  EXPECT_EQ(summary_lines(dir / "pattern_PF.RST").size(), 1u);
}

// The parameter dialog confirmed with a range that holds none of the peaks picked: the warning
// comes, nothing is fitted, and the parameter file of the dialog holds the range and no peak, in
// place of the file that an earlier fit left there.
TEST(LumeoLineFit, ARangeWithoutPeaksWritesTheParameterFileWithNone) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"pattern_PF.RST", "lumeo.set"}) fs::remove(dir / name);
  write_pattern(dir / "pattern.dat");
  const std::string earlier = "TITLE: earlier fit\n   29.0000   32.5000     1    30     1     1    10     1     0     0\n"
                              "    1.540598    1.544390  100.000000   80.000000    0.000000    0.000000    0.100000    0.300000\n" +
                              std::string(24, ' ') + "         1         1       0       0       1       1\n" +
                              "     30.000000       1000.00      0.000000      0.000000  1  1  0  0\n";
  std::ofstream(dir / "old_peakmoss_CWL.pik") << earlier;
  const std::string dialog = "\"Starting parameters for CWL data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.37", "0.6", "0.62"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file:\"\nclose dialog \"Select an IRF file:\"\n"
            "wait dialog " + dialog + "\n";
  // Xmin and Xmax beyond both peaks (30.05 and 31.45), then OK (item 72 of the dialog of two peaks).
  for (const auto& [field, text] : std::vector<std::pair<int, const char*>>{{2, "32.0"}, {4, "32.5"}, {49, "30.05"}, {59, "31.45"}})
    script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  script += "button " + dialog + " 72\nwait dialog \"Lumeo warning:\"\nbutton \"Lumeo warning:\" 1\n" + exit_lines;
  const run_result run = run_lumeo({"pattern.dat"}, script);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(dir / "pattern_PF.RST")) << "nothing is fitted";
  std::istringstream file(suite_testing::read_file(dir / "old_peakmoss_CWL.pik"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << suite_testing::read_file(dir / "old_peakmoss_CWL.pik");
  EXPECT_EQ(lines[1].substr(0, 26), "   32.0000   32.5000     0") << lines[1];
  std::istringstream globals(lines[2]);
  std::vector<double> g;
  for (double v = 0.0; globals >> v;) g.push_back(v);
  ASSERT_EQ(g.size(), 8u) << lines[2];
  EXPECT_NEAR(g[0], lambda1, 1e-6);
  EXPECT_EQ(g[6], 0.0) << "no mean FWHM of no peak";
}

}  // namespace
