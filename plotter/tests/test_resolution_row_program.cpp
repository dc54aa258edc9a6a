// The six-value width row of a resolution file means to the line fits of both
// plotters what it means to the refinement program, each program run as
// itself: qvrun lists the row of a file under the names its type gives the
// values (U, V, W, Eta0, X and the 2theta-squared term of the mixing for type
// -1; U, V, W and the Lorentzian X, Y, Z for types 1 to 3), and the
// constant-wavelength line fit of lumeo-2006 and of lumeo, started from the
// file, starts from the values that qvrun lists under the names of its own
// law (U, V, W, and Eta0 and X of type -1). A value that the fit's law does
// not hold (the Lorentzian widths, the 2theta-squared term, and U, V, W of
// type 3, a polynomial of 2theta) reaches nothing: the fit starts from the
// same values whatever the file gives there. lumeo-2006 took the fourth value
// for X, the fifth for Eta0 and the sixth for Z whatever the type.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_scripted.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, double>;
using Row = std::array<double, 6>;

std::string row_text(const Row& row) {
  std::ostringstream s;
  s.precision(10);
  for (const double v : row) s << v << " ";
  return s.str();
}

void write_irf(const fs::path& file, int ireso, const Row& row) {
  std::ofstream(file) << "Constant-wavelength diffractometer  ireso " << ireso << "\n" << row_text(row) << "\n";
}

// The words of a text.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The row as qvrun's listing gives it: the names of its heading line (" => Instrumental U, V, W,
// Eta0, X, Y:") with the values of the line after it, for the PbSO4 job of the examples with the
// resolution file of the type and row given.
Values qvrun_listing(int ireso, const Row& row) {
  const fs::path dir = suite_testing::scratch_path() / "qvrun";
  fs::create_directories(dir);
  fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  std::string pcr = suite_testing::read_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "pbso4.pcr");
  const std::string job = "\n   1   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n";
  const std::string flags = "\n!Mat Pcr NLI Rpa Sym Sho\n";
  EXPECT_NE(pcr.find(job), std::string::npos);
  EXPECT_NE(pcr.find(flags), std::string::npos);
  if (pcr.find(job) == std::string::npos || pcr.find(flags) == std::string::npos) return {};
  char res[8];
  std::snprintf(res, sizeof res, "%4d", ireso);
  pcr.replace(pcr.find(job), job.size(),
              "\n   1   5   0   2   0   0   0   0" + std::string(res) + "   0   0   0   0   0  !-> Patt#: 1\n");
  pcr.insert(pcr.find(flags), "\n!  Resolution file for Pattern#   1\ninst.irf\n!");
  std::ofstream(dir / "res.pcr", std::ios::binary) << pcr;
  write_irf(dir / "inst.irf", ireso, row);
  suite_testing::program_run how;
  how.output = (dir / "screen.txt").string();
  how.directory = dir.string();
  how.timeout_seconds = 120;
  EXPECT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"res"}, how), 0) << suite_testing::read_file(dir / "screen.txt");
  std::istringstream listing(suite_testing::read_file(dir / "res.out"));
  const std::string lead = " => Instrumental ";
  Values values;
  for (std::string line; std::getline(listing, line);) {
    if (!line.starts_with(lead + "U, V, W, ")) continue;
    std::string names = line.substr(lead.size());
    for (char& c : names)
      if (c == ',' || c == ':') c = ' ';
    std::string numbers;
    std::getline(listing, numbers);
    const std::vector<std::string> name = words_of(names), number = words_of(numbers);
    if (name.size() != 6 || number.size() != 7 || number[0] != "Lambda1") break;
    for (std::size_t i = 0; i < 6; ++i) values[name[i]] = std::stod(number[i + 1]);
    break;
  }
  EXPECT_EQ(values.size(), 6u) << suite_testing::read_file(dir / "res.out");
  return values;
}

// The starting values of a constant-wavelength line fit's listing: its lines " => Parameter  U
// :      0.004000  0" and those of V, W, Z, Eta0 and X.
Values fit_listing(const fs::path& file) {
  Values values;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(" => Parameter ")) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::vector<std::string> name = words_of(line.substr(14, colon - 14)), value = words_of(line.substr(colon + 1));
    if (name.size() == 1 && !value.empty() && !values.count(name[0])) values[name[0]] = std::stod(value[0]);
  }
  EXPECT_EQ(values.size(), 6u) << suite_testing::read_file(file);
  return values;
}

// Two pseudo-Voigt doublets (Kalpha1 and Kalpha2) at 30 and 31.5 degrees over a sloping background.
void write_doublets(const fs::path& file) {
  constexpr double pi = std::numbers::pi, lambda1 = 1.540598, lambda2 = 1.544390, fwhm = 0.1, eta = 0.3;
  const auto pv = [&](double x, double x0) {
    const double u = (x - x0) / fwhm;
    return (1.0 - eta) * 2.0 / fwhm * std::sqrt(std::log(2.0) / pi) * std::exp(-4.0 * std::log(2.0) * u * u) +
           eta * 2.0 / (pi * fwhm) / (1.0 + 4.0 * u * u);
  };
  std::mt19937 engine(77u);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ofstream out(file);
  out << "! WAVE = 1.540598\n";
  for (int i = 0; i <= 350; ++i) {
    const double x = 29.0 + 0.01 * i;
    double y = 100.0 - 20.0 * (x - 29.0) / 3.5;
    for (const auto& [p, intensity] : {std::pair{30.0, 1000.0}, std::pair{31.5, 600.0}}) {
      const double second = std::asin(lambda2 / lambda1 * std::sin(p * pi / 360.0)) * 360.0 / pi;
      y += intensity / 1.5 * (pv(x, p) + 0.5 * pv(x, second));
    }
    out << std::fixed << x << " " << y + std::sqrt(y) * normal(engine) << "\n";
  }
}

// The peak file of the fit of the two doublets: U, V, W 0.01, -0.01, 0.01; Z 0.05, Eta0 0.2, X 0.001, all fixed.
void write_doublet_peaks(const fs::path& file) {
  std::ofstream pik(file);
  pik << "Two doublets\n! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n"
         "   29.0000   32.5000     2     2     5     0     0     1     0     0    70     1     3\n"
         "    1.540598    1.544390  <=  Lambda1 & Lambda2\n!  Global Profile Parameters:\n";
  for (const double v : {0.5, 0.0, 0.0, 0.01, -0.01, 0.01, 0.05, 0.2, 0.001})
    pik << std::fixed << std::setw(14) << std::setprecision(6) << v << "     0      <= parameter\n";
  pik << "!  Background Parameters:\n       29.0000       99.0000     1\n       32.5000       79.0000     1\n"
         "!  Reflection Parameters:\n     30.000000       800.000      0.000000      0.000000  1  1  0  0\n"
         "     31.500000       500.000      0.000000      0.000000  1  1  0  0\n";
  pik.close();
}

// lumeo-2006, in a folder of its own for the run named: the pattern with the peak file of its fit (U, V, W 0.01, -0.01, 0.01; Z 0.05,
// Eta0 0.2, X 0.001, all fixed), the resolution file loaded in the set-up, the fit run.
Values lumeo_2006_start(int ireso, const Row& row, const std::string& run_name) {
  const fs::path dir = suite_testing::scratch_path() / ("lumeo-2006_" + run_name);
  fs::create_directories(dir / "suite");
  write_doublets(dir / "peaks.xy");
  write_irf(dir / "inst.irf", ireso, row);
  write_doublet_peaks(dir / "peaks.pik");
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40095\ncommand 0 40224\n"
      "file " + (dir / "peaks.pik").string() + "\nwait dialog 170\nbutton 170 1050\nfile " + (dir / "inst.irf").string() +
          "\nbutton 170 1\nwait dialog \"Information Message\"\nbutton \"Information Message\" 1\nclose window 0\n"
          "wait exit\n",
      {(dir / "peaks.xy").string()},
      {"HOME=" + dir.string(), "QUARVEL=" + (dir / "suite").string()});
  EXPECT_EQ(run.status, 0) << run.output;
  return fit_listing(dir / "peaks_pf.out");
}

// lumeo, in a folder of its own for the run named: the two doublets picked with the mouse, the resolution file of the type chosen in its
// IRESO dialog, the fit run from the parameter dialog with the values it shows.
Values lumeo_start(int ireso, const Row& row, const std::string& run_name) {
  const fs::path dir = suite_testing::scratch_path() / ("lumeo_" + run_name);
  fs::create_directories(dir);
  write_doublets(dir / "pattern.dat");
  write_irf(dir / "inst.irf", ireso, row);
  const int order[] = {-1, 1, 2, 3, 4, 5, 8};
  const int radio = static_cast<int>(std::find(std::begin(order), std::end(order), ireso) - std::begin(order)) + 1;
  const std::string types = "\"Select IRESO value:\"";
  const std::string dialog = "\"Starting parameters for CWL data profile fitting procedure\"";
  std::string script = "timeout 60\nwait window 0\ncommand 0 612\n";
  for (const char* x : {"0.25", "0.8", "0.35", "0.37", "0.6", "0.62"}) script += std::string("mouse 0 click ") + x + " 0.5\n";
  script += "mouse 0 click 0.5 0.5 right\nwait dialog \"Select an IRF file:\"\nfile " + (dir / "inst.irf").string() +
            "\nwait dialog " + types +
            "\ncheck " + types + " " + std::to_string(radio) + "\nbutton " + types + " 8\nwait dialog " + dialog + "\n";
  for (const auto& [field, text] : std::vector<std::pair<int, const char*>>{
           {2, "29.0"}, {4, "32.5"}, {6, "1.540598"}, {8, "1.544390"}, {10, "0.5"}, {13, "99.0"}, {16, "79.0"},
           {49, "30.05"}, {51, "800.0"}, {53, "0.0"}, {55, "0.0"}, {59, "31.45"}, {61, "500.0"}, {63, "0.0"},
           {65, "0.0"}})
    script += "text " + dialog + " " + std::to_string(field) + " " + text + "\n";
  script += "button " + dialog + " 72\nbutton \"Lumeo message: profile fitting\" 1\nwait window 2\n"
            "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      OLD_LUMEO_PROGRAM, script, {(dir / "pattern.dat").string()}, {"HOME=" + dir.string(), "LUMEO=" + dir.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  return fit_listing(dir / "pattern_PF.OUT");
}

struct row_case {
  const char* name;
  int ireso;
  std::set<std::string> taken;  // the names of the fit's law that the file gives
};

void PrintTo(const row_case& c, std::ostream* out) { *out << c.name; }

class ResolutionRow : public testing::TestWithParam<row_case> {};

TEST_P(ResolutionRow, MeansToTheLineFitsWhatItMeansToTheRefinement) {
  const row_case& c = GetParam();
  const Row first = {0.004, -0.002, 0.0025, 0.3, 0.002, 1.0e-5};
  Row second = first;
  for (double& v : second) v *= 1.5;
  const Values listed = qvrun_listing(c.ireso, first);
  for (const auto& [plotter, start] : {std::pair{"lumeo-2006", &lumeo_2006_start}, std::pair{"lumeo", &lumeo_start}}) {
    SCOPED_TRACE(plotter);
    const Values from_first = start(c.ireso, first, "first"), from_second = start(c.ireso, second, "second");
    for (const char* name : {"U", "V", "W", "Z", "Eta0", "X"}) {
      if (!from_first.count(name) || !from_second.count(name)) continue;
      if (c.taken.count(name)) {
        ASSERT_EQ(listed.count(name), 1u) << name;
        EXPECT_NEAR(from_first.at(name), listed.at(name), 1e-6) << name;
      } else {
        EXPECT_EQ(from_first.at(name), from_second.at(name)) << name << " reaches nothing";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ResolutionRow,
                         testing::Values(row_case{"pseudo_Voigt", -1, {"U", "V", "W", "Eta0", "X"}},
                                         row_case{"Gauss_and_Lorentz_of_tan", 1, {"U", "V", "W"}},
                                         row_case{"polynomials_of_2theta", 3, {}}),
                         [](const testing::TestParamInfo<row_case>& info) { return std::string(info.param.name); });

// The width table that the line fit of lumeo-2006 writes (peaks_pf.irf, its
// IRESO 8 list of 2theta, HG, HL) is the instrument of a qvrun job with Res 8:
// each reflection of the listing of the PbSO4 job, whose own U, V, W, X, Y
// are 0, has the Gaussian and Lorentzian widths of the table at its 2theta,
// interpolated linearly between the rows and the end rows' values beyond them.
TEST(WidthTable, OfTheLineFitIsTheInstrumentOfARefinement) {
  const fs::path dir = suite_testing::scratch_path() / "width_table";
  fs::create_directories(dir / "suite");
  write_doublets(dir / "peaks.xy");
  write_doublet_peaks(dir / "peaks.pik");
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40095\ncommand 0 40224\n"
      "file " + (dir / "peaks.pik").string() + "\nwait dialog 170\ncheck 170 1622\nbutton 170 1\n"
          "wait dialog \"Information Message\"\nbutton \"Information Message\" 1\nclose window 0\nwait exit\n",
      {(dir / "peaks.xy").string()}, {"HOME=" + dir.string(), "QUARVEL=" + (dir / "suite").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // The rows of the table: 2theta, HG, HL.
  std::vector<std::array<double, 3>> table;
  {
    std::istringstream in(suite_testing::read_file(dir / "peaks_pf.irf"));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    for (std::array<double, 3> row; in >> row[0] >> row[1] >> row[2] && std::getline(in, line);) table.push_back(row);
  }
  ASSERT_EQ(table.size(), 2u) << suite_testing::read_file(dir / "peaks_pf.irf");
  ASSERT_LT(table[0][0], table[1][0]);
  const auto at = [&](double x, std::size_t c) {
    if (x <= table[0][0]) return table[0][c];
    if (x >= table[1][0]) return table[1][c];
    return table[0][c] + (x - table[0][0]) / (table[1][0] - table[0][0]) * (table[1][c] - table[0][c]);
  };
  // The PbSO4 job with Npr 7 for its pattern and phase (its listing gives HwG and HwL), Res 8 on the table, no widths of its own.
  fs::copy_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / "PBSO4.CWN");
  std::string pcr = suite_testing::read_file(fs::path(PLOTTER_EXAMPLES) / "pbso4" / "pbso4.pcr");
  const std::string job = "\n   1   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n";
  const std::string flags = "\n!Mat Pcr NLI Rpa Sym Sho\n";
  const std::string uvw = "   0.035400  -0.076000   0.065200";
  const std::string phase_npr = "\n   0   5    1      0      0\n";
  ASSERT_NE(pcr.find(phase_npr), std::string::npos);
  pcr.replace(pcr.find(phase_npr), phase_npr.size(), "\n   0   7    1      0      0\n");
  ASSERT_NE(pcr.find(job), std::string::npos);
  ASSERT_NE(pcr.find(flags), std::string::npos);
  ASSERT_NE(pcr.find(uvw), std::string::npos);
  pcr.replace(pcr.find(job), job.size(), "\n   1   7   0   2   0   0   0   0   8   0   0   0   0   0  !-> Patt#: 1\n");
  pcr.insert(pcr.find(flags), "\n!  Resolution file for Pattern#   1\npeaks_pf.irf\n!");
  pcr.replace(pcr.find(uvw), uvw.size(), "   0.000000   0.000000   0.000000");
  std::ofstream(dir / "res.pcr", std::ios::binary) << pcr;
  suite_testing::program_run how;
  how.output = (dir / "screen.txt").string();
  how.directory = dir.string();
  how.timeout_seconds = 120;
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"res"}, how), 0) << suite_testing::read_file(dir / "screen.txt");
  // The reflections: No. Code H K L Mult Hw 2theta Icalc Iobs Sigma HwG HwL ETA d-hkl CORR.
  std::istringstream listing(suite_testing::read_file(dir / "res.out"));
  int compared = 0;
  bool below = false, between = false, above = false;
  for (std::string line; std::getline(listing, line);) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() != 16 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    const double two_theta = std::stod(w[7]), hwg = std::stod(w[11]), hwl = std::stod(w[12]);
    EXPECT_NEAR(hwg, at(two_theta, 1), 2e-6) << line;
    EXPECT_NEAR(hwl, at(two_theta, 2), 2e-6) << line;
    below |= two_theta < table[0][0], above |= two_theta > table[1][0];
    between |= two_theta > table[0][0] && two_theta < table[1][0];
    ++compared;
  }
  EXPECT_GT(compared, 100) << suite_testing::read_file(dir / "res.out");
  EXPECT_TRUE(below && between && above) << below << between << above;
}

}  // namespace
