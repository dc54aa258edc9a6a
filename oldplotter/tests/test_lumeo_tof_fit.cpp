// lumeo's time-of-flight line fit run as the program: a synthetic pattern of two peaks (back-to-back
// exponentials convoluted with a Gaussian, computed here from their definition, with counting
// noise of a fixed seed) is fitted from a parameter file whose start values are off; the refined
// positions, intensities and widths of the result files must hold the truth within three
// standard deviations, and the profile file must be read back and drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "final_plot_colours.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

constexpr double alpha = 0.2, beta = 0.05, sigma2 = 64.0, d_to_tof = 10000.0;
struct peak {
  double position, intensity;
};
const std::vector<peak> truth = {{10500.0, 20000.0}, {11200.0, 12000.0}};

// The unit-area pair of exponentials (rise alpha, decay beta) convoluted with a Gaussian of
// variance sigma2, at the offset x from the peak.
double back_to_back(double x) {
  const double n = alpha * beta / (2.0 * (alpha + beta)), s = std::sqrt(2.0 * sigma2);
  const double u = alpha / 2.0 * (alpha * sigma2 + 2.0 * x), v = beta / 2.0 * (beta * sigma2 - 2.0 * x);
  const double y = (alpha * sigma2 + x) / s, z = (beta * sigma2 - x) / s;
  return n * (std::exp(u) * std::erfc(y) + std::exp(v) * std::erfc(z));
}

// The pattern from 10000 to 12000 microseconds on a background falling from 100 to 80.
void write_pattern(const fs::path& file) {
  std::mt19937 engine(2003u);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ofstream out(file);
  for (int i = 0; i <= 1000; ++i) {
    const double x = 10000.0 + 2.0 * i;
    double y = 100.0 - 20.0 * (x - 10000.0) / 2000.0;
    for (const peak& p : truth) y += p.intensity * back_to_back(x - p.position);
    out << std::fixed << x << " " << y + std::sqrt(y) * normal(engine) << "\n";
  }
}

struct run_result {
  int status = -1;
  std::string errors;
};

run_result run_lumeo(const std::string& script, const std::vector<std::string>& arguments = {}) {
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

// The value lines of a file (those that do not start with "!" or " =>"), as numbers.
std::vector<std::vector<double>> value_lines(const fs::path& file) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(' ') == std::string::npos || line[0] == '!' || line.starts_with(" =>") ||
        line.starts_with("TITLE:")) continue;
    std::istringstream words(line);
    std::vector<double> values;
    for (double v = 0.0; words >> v;) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

// The peak table of the .REF file, per peak a line of fourteen values and the deviations of
// position and intensity, checked against the truth.
std::vector<std::vector<double>> expect_truth(const fs::path& dir) {
  const auto ref = value_lines(dir / "tof_PF.REF");
  EXPECT_EQ(ref.size(), 2 * truth.size()) << suite_testing::read_file(dir / "tof_PF.REF");
  for (std::size_t j = 0; j < truth.size() && 2 * j + 1 < ref.size(); ++j) {
    SCOPED_TRACE("peak " + std::to_string(j + 1));
    const auto& values = ref[2 * j];
    const auto& sigmas = ref[2 * j + 1];
    if (values.size() != 14u || sigmas.size() != 2u) {
      ADD_FAILURE() << "peak line";
      continue;
    }
    EXPECT_GT(sigmas[0], 0.0);
    EXPECT_NEAR(values[0], truth[j].position, 3.0 * sigmas[0]);
    EXPECT_NEAR(values[1], values[0] / d_to_tof, 1e-4) << "d";
    EXPECT_NEAR(values[2], truth[j].intensity, 3.0 * sigmas[1]);
    EXPECT_NEAR(values[5], alpha, 1e-4);
    EXPECT_NEAR(values[6], beta, 1e-4);
    // A Gaussian peak: its whole width is Gaussian.
    EXPECT_NEAR(values[9], values[4], 1e-3);
    EXPECT_NEAR(values[10], 0.0, 1e-4);
  }
  return ref;
}

const char* const pik =
    "TITLE: synthetic time of flight\n"
    "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n"
    "     10000.0000     12000.0000     2     2    50    10     1     0     0    50     0    50\n"
    "  10000.000000  <=  d to T.O.F. coefficient\n"
    "!  Global Profile Parameters:\n"
    "        0.2000     0      <= Global-Alpha &  Flag  \n"
    "        0.0500     0      <= Global-Beta  &   ''   \n"
    "        0.0000     0      <= Sig-2        &   ''   \n"
    "        0.0000     0      <= Sig-1        &   ''   \n"
    "       40.0000     1      <= Sig-0        &   ''   \n"
    "        0.0000     0      <= Global-Eta   &   ''   \n"
    "!  Background Parameters:\n"
    "!       TOF        Background   Flag \n"
    "    10000.0000       95.0000     1\n"
    "    12000.0000       85.0000     1\n"
    "!  Reflection Parameters:\n"
    "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags\n"
    "    10506.0000    15000.0000        0.0000        0.0000        0.0000        0.0000   1 1 0 0 0 0\n"
    "    11194.0000    15000.0000        0.0000        0.0000        0.0000        0.0000   1 1 0 0 0 0\n";

TEST(LumeoTofFit, ParameterFileFitsTheSyntheticPeaksAndItsProfileIsDrawn) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"tof_PF.REF", "tof_PF.new", "tof_TOF.prf", "tof_PF.OUT", "lumeo.set"})
    fs::remove(dir / name);
  write_pattern(dir / "tof.dat");
  std::ofstream(dir / "peaks.pik") << pik;
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  const run_result run = run_lumeo("timeout 30\nwait window 0\ncommand 0 615\nfile peaks.pik\nfile tof.dat\n"
                                   "button \"Lumeo message: Profile fitting\" 1\nwait window 2\ngrab window 2 " +
                                   shots + "/lumeo_tof_results.png\ngrab window 0 " + shots +
                                   "/lumeo_tof_profile.png\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto ref = expect_truth(dir);
  ASSERT_EQ(ref.size(), 4u);
  // The refined variance against the truth, with the deviation the listing gives Sig-0.
  const auto refined = value_lines(dir / "tof_PF.new");
  ASSERT_GE(refined.size(), 11u) << suite_testing::read_file(dir / "tof_PF.new");
  EXPECT_NEAR(ref[0][3], sigma2, 0.1 * sigma2);
  EXPECT_NEAR(refined[6][0], ref[0][3], 1e-3) << "Sig-0 of the refined parameter file";
  // The refined parameter file is a parameter file: header, d to TOF, six globals, two
  // background points and two peaks.
  EXPECT_EQ(refined.size(), 1u + 1u + 6u + 2u + 2u);
  // The profile file: its head, one line per point, the first lines carrying the peaks.
  const std::string prf = suite_testing::read_file(dir / "tof_TOF.prf");
  EXPECT_EQ(std::count(prf.begin(), prf.end(), '\n'), 4 + 1001);
  std::istringstream prf_lines(prf);
  std::string line;
  for (int k = 0; k < 5; ++k) std::getline(prf_lines, line);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 8) << line;
  EXPECT_NE(line.find("(  0  0  0)"), std::string::npos) << line;
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_tof_results.png")).width(), 100);
  // The table of each cycle of the listing names every refined parameter by its number.
  const struct {
    const char* name;
    int number;
  } refined_parameters[] = {{"Global-Sig-0", 5}, {"background_1", 7}, {"background_2", 8}, {"Bragg_Pos_1", 9},
                            {"Intensity_1", 10}, {"Bragg_Pos_2", 15}, {"Intensity_2", 16}};
  std::istringstream listing(suite_testing::read_file(dir / "tof_PF.OUT"));
  int tables = 0;
  for (std::string row; std::getline(listing, row);) {
    if (row.find("Name-Par") == std::string::npos) continue;
    ++tables;
    std::getline(listing, row);  // the blank line under the heading
    for (const auto& p : refined_parameters) {
      std::getline(listing, row);
      std::istringstream words(row);
      std::string name;
      int number = 0;
      EXPECT_TRUE(words >> name >> number) << row;
      EXPECT_EQ(name, p.name) << "cycle table " << tables << ": " << row;
      EXPECT_EQ(number, p.number) << row;
    }
  }
  EXPECT_GT(tables, 1);
}

// The picking: two background points and the tops of the two peaks, anywhere inside the axes
// (the dialog then takes the exact start values); the right click opens the parameter dialog,
// whose OK runs the fit and draws its final plot.
// A result file of the fit with a folder in its place: the box names it and the reason, and none
// of the fit's files is written, the summary it appends to keeping what it held.
TEST(LumeoTofFit, AResultFileThatCannotBeWrittenLeavesNoResults) {
  const fs::path dir = suite_testing::scratch_path();
  write_pattern(dir / "tof.dat");
  std::ofstream(dir / "peaks.pik") << pik;
  const std::vector<std::string> results = {"tof_PF.REF", "tof_PF.new", "tof_TOF.prf", "tof_PF.OUT"};
  for (const std::string& blocked : {std::string("tof_TOF.prf"), std::string("tof_PF.OUT")}) {
    for (const std::string& name : results) fs::remove_all(dir / name);
    fs::remove(dir / "lumeo.set");
    fs::create_directory(dir / blocked);
    if (blocked != "tof_PF.REF") std::ofstream(dir / "tof_PF.REF") << "! an earlier fit\n";
    const bool after_fit = blocked == "tof_TOF.prf";
    const run_result run = run_lumeo(std::string("timeout 30\nwait window 0\ncommand 0 615\nfile peaks.pik\nfile tof.dat\n") +
                                     (after_fit ? "button \"Lumeo message: Profile fitting\" 1\n" : "") +
                                     "wait dialog \"Lumeo message:\"\nbutton \"Lumeo message:\" 1\n"
                                     "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n");
    EXPECT_EQ(run.status, 0) << blocked << ": " << run.errors;
    EXPECT_TRUE(fs::is_directory(dir / blocked));
    EXPECT_EQ(suite_testing::read_file(dir / "tof_PF.REF"), "! an earlier fit\n") << blocked;
    for (const std::string& name : results) {
      if (name != blocked && name != "tof_PF.REF") {
        EXPECT_FALSE(fs::exists(dir / name)) << name << " beside " << blocked;
      }
    }
    fs::remove_all(dir / blocked);
  }
}

TEST(LumeoTofFit, PeaksPickedWithTheMouseAreFittedFromTheParameterDialog) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"tof_PF.REF", "tof_PF.new", "lmo_fit.cal", "obs_calc.xy", "peaks.xy", "lumeo.set"})
    fs::remove(dir / name);
  write_pattern(dir / "tof.dat");
  fs::copy_file(fs::path(LINEFIT_TEST_DATA) / "synthetic_tof.irf", dir / "synthetic_tof.irf",
                fs::copy_options::overwrite_existing);
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  const std::string dialog = "\"Starting parameters for TOF data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.6"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  // The first fit reads its resolution file, which gives alpha, beta and the Gaussian variance.
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file (IRESO=5):\"\nfile synthetic_tof.irf\n"
            "wait dialog " + dialog + "\n";
  // The range, d to TOF, the backgrounds, Sig-0 off its value, then the two peaks.
  const std::vector<std::pair<int, const char*>> fields = {
      {2, "10000.0"}, {4, "12000.0"}, {6, "10000.0"}, {8, "95.0"},     {11, "85.0"},
      {26, "40.0"},   {39, "10506.0"}, {41, "15000.0"}, {52, "11194.0"}, {54, "15000.0"}};
  for (const auto& [field, text] : fields) script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  // Sig-0 refined; the 43 + 14 x 2 items hold OK at 40 + 13 x 2.
  script += "check " + dialog + " 27\ngrab dialog " + dialog + " " + shots + "/lumeo_tof_dialog.png\nbutton " +
            dialog + " 66\nbutton \"Lumeo message: Profile fitting\" 1\nwait window 2\ngrab window 0 " + shots +
            "/lumeo_tof_final.png\ngrab window 2 " + shots +
            "/lumeo_tof_window.png\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo(script, {"tof.dat"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(expect_truth(dir).size(), 4u);
  // The final plot's curve files: the calculated profile, the difference and the peak marks.
  EXPECT_EQ(value_lines(dir / "lmo_fit.cal").size(), 1001u);
  EXPECT_EQ(value_lines(dir / "obs_calc.xy").size(), 1001u);
  // Their title lines carry the pattern's legend.
  for (const char* name : {"obs_calc.xy", "peaks.xy"}) {
    const std::string text = suite_testing::read_file(dir / name);
    ASSERT_TRUE(text.starts_with("! TITLE: ")) << name;
    EXPECT_GT(text.find('\n'), std::string("! TITLE: ").size()) << name << ": the title is written";
  }
  const auto marks = value_lines(dir / "peaks.xy");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0][0], truth[0].position, 2.0);
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_tof_dialog.png")).height(), 100);
  // The final plot draws its curves in their own colours, as its legend shows them.
  const lumeo_final_plot::colour_counts colours = lumeo_final_plot::final_plot_colours(shots + "/lumeo_tof_final.png");
  EXPECT_GT(colours.red, 200) << "the observed points";
  EXPECT_GT(colours.blue, 200) << "the difference";
  EXPECT_GT(colours.green, 5) << "the peak marks";
  // The values the dialog took are kept as a parameter file: its two peaks at their start values.
  const auto backup = value_lines(dir / "old_peakmoss_TOF.pik");
  ASSERT_EQ(backup.size(), 12u) << suite_testing::read_file(dir / "old_peakmoss_TOF.pik");
  EXPECT_EQ(backup[10][0], 10506.0);
  EXPECT_EQ(backup[11][1], 15000.0);
  const std::string kept = suite_testing::read_file(dir / "old_peakmoss_TOF.pik");
  EXPECT_NE(kept.find("\n     10000.0000     12000.0000     2     2    30    10     1     0"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n       40.0000     1      <= Sig-0        &   ''   \n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n        0.2000     0      <= Global-Alpha &  Flag  \n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n        0.0500     0      <= Global-Beta  &   ''   \n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n        0.0000     0      <= Global-Eta   &   ''   \n"), std::string::npos) << kept;

  // Read back by the fit's parameter-file mode, the file fits the peaks to the truth again.
  fs::remove(dir / "tof_PF.REF");
  const run_result refit = run_lumeo("timeout 30\nwait window 0\ncommand 0 615\nfile old_peakmoss_TOF.pik\n"
                                     "file tof.dat\nbutton \"Lumeo message: Profile fitting\" 1\nwait window 2\n"
                                     "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n");
  ASSERT_EQ(refit.status, 0) << refit.errors;
  EXPECT_EQ(expect_truth(dir).size(), 4u);
}

// "Add peak(s)" of the dialog is not available: the message says so, and the fit runs on the
// values of the picking and of the resolution file, not on the fields typed in the dialog. Nothing
// of a first picking is refined before the dialog's OK, so the solver refuses the fit with its
// message and no result file is written.
TEST(LumeoTofFit, AddPeaksInTheDialogFitsThePickedValues) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"tof_PF.REF", "tof_PF.new", "tof_PF.OUT", "lumeo.set"}) fs::remove(dir / name);
  write_pattern(dir / "tof.dat");
  fs::copy_file(fs::path(LINEFIT_TEST_DATA) / "synthetic_tof.irf", dir / "synthetic_tof.irf",
                fs::copy_options::overwrite_existing);
  const std::string dialog = "\"Starting parameters for TOF data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.17", "0.83", "0.325", "0.57"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file (IRESO=5):\"\nfile synthetic_tof.irf\n"
            "wait dialog " + dialog + "\ntext " + dialog + " 2 10000.0\ntext " + dialog + " 26 40.0\n"
            "button " + dialog + " 68\nbutton \"Lumeo message:\" 1\nbutton \"Lumeo message: Profile fitting\" 1\n"
            "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo(script, {"tof.dat"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string listing = suite_testing::read_file(dir / "tof_PF.OUT");
  // The range of the picking (where the clicks fall depends on the window's size), not the typed one.
  const std::size_t init = listing.find(" => TOF(init)       : ");
  ASSERT_NE(init, std::string::npos) << listing;
  const double tof_init = std::stod(listing.substr(init + 22, 14));
  EXPECT_GT(tof_init, 10000.5) << listing;
  EXPECT_LT(tof_init, 10400.0) << listing;
  EXPECT_NE(listing.find(" => Sig-0            64.000000  0"), std::string::npos) << "from the resolution file";
  EXPECT_NE(listing.find(" => Improper input parameters in Marquardt fitting"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "tof_PF.new"));
}

// A fit that also refines rise, decay and variance meets a singular matrix: the solver says which
// parameter, by its name, and the fit has not converged; answered No to "Continue ?", it writes the
// values it reached as a converged fit does.
TEST(LumeoTofFit, ASingularMatrixAsksWhetherToGoOnAndWritesTheValuesReached) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"noisy_tof.xy", "noisy_tof.irf"})
    fs::copy_file(fs::path(LINEFIT_TEST_DATA) / name, dir / name, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string dialog = "\"Starting parameters for TOF data profile fitting procedure\"";
  std::string script = "timeout 30\nwait window 0\ncommand 0 612\n";
  for (const char* at : {"0.164 0.2375", "0.836 0.28125", "0.297 0.7625", "0.6456 0.609"})
    script += std::string("mouse 0 click ") + at + "\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file (IRESO=5):\"\nfile noisy_tof.irf\n"
            "wait dialog " + dialog + "\ncheck " + dialog + " 15\ncheck " + dialog + " 18\ncheck " + dialog +
            " 24\nbutton " + dialog + " 66\n"
            // The solver's box, then No to going on.
            "button \"Lumeo message: Profile fitting\" 1\nbutton \"Profile fitting\" 2\n"
            "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo(script, {"noisy_tof.xy"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(suite_testing::read_file(dir / "lumeo.log").find("Singular matrix!!, problem with parameter no.:    3 -> Global-Sig-1"),
            std::string::npos);
  for (const char* name : {"noisy_tof_PF.new", "noisy_tof_TOF.prf", "noisy_tof_PF.REF"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
}

}  // namespace
