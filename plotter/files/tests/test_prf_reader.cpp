// The reader of result-profile files on what the refinement program writes for
// the lead sulphate example in its three layouts, checked against a reading of
// the columns of its own, and on small files of the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "lumq_prf_reader.h"
#include "lumq_prf_reader_internal.h"
#include "lumq_test_support.h"
#include "runtime_format.h"
#include "suite_testing.h"

namespace {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using lumq_prf_reader::Read_Prf_Pmf_File;
using lumq_profiles::Diffraction_Pattern;
using lumq_profiles::Profile_Refl_Type;

struct Loaded {
  Diffraction_Pattern pat;
  Profile_Refl_Type refl;
  bool err = true;
  std::string message;
};

Loaded load(const std::string& path) {
  Loaded l;
  Read_Prf_Pmf_File(path, l.pat, l.refl, l.err, l.message);
  return l;
}

// The point lines of a column result file as its tab-separated columns, read independently.
std::vector<std::vector<double>> column_points(const std::string& path, int npts) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.find("Yobs") == std::string::npos) {}
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < npts && std::getline(in, line); ++i) {
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t') && row.size() < 5;) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

float zero_shift(float glb1, float x) { return lumq_prf_reader::Prf_Shift(x, glb1, 0.0f, 0.0f); }

TEST(PrfReader, LoadsTheLayoutsOfTheRefinementProgramWithEveryPointReflectionAndRegion) {
  const std::string plus = lumq_test_support::pbso4_result(3);
  const std::string minus = lumq_test_support::pbso4_result(-3);
  const std::string packed = lumq_test_support::pbso4_result(1);
  ASSERT_FALSE(plus.empty());
  ASSERT_FALSE(minus.empty());
  ASSERT_FALSE(packed.empty());
  const Loaded a = load(plus), b = load(minus), c = load(packed);
  for (const Loaded* l : {&a, &b, &c}) {
    ASSERT_FALSE(l->err) << l->message;
    EXPECT_EQ(l->pat.npts, 2919);
    EXPECT_EQ(lsu::trim(l->pat.scat_var), "2theta");
    EXPECT_EQ(lsu::trim(l->refl.kind), "PRF");
    EXPECT_EQ(lsu::trim(l->refl.source_name), "pbso4.prf");
    EXPECT_EQ(l->refl.nphases, 1);
    EXPECT_EQ(l->refl.nref, 216);
    EXPECT_FLOAT_EQ(l->pat.conv(1), 1.909f);
    EXPECT_FLOAT_EQ(l->pat.t_sample, 0.0f);
    EXPECT_EQ(lsu::trim(l->pat.title).rfind("PbSO4 D1A neutron 1.909 A", 0), 0u);
    ASSERT_EQ(l->refl.nexcl, 2);
  }
  // The zero point of the run, from the counts line, corrects abscissas and regions alike.
  const float zero = 0.01929f;
  EXPECT_NEAR(a.refl.excl_low(1), 0.0f - zero_shift(zero, 0.0f), 1e-5);
  EXPECT_NEAR(a.refl.excl_high(1), 19.0f - zero, 1e-5);
  EXPECT_NEAR(a.refl.excl_low(2), 153.0f - zero, 1e-4);
  EXPECT_NEAR(a.refl.excl_high(2), 180.0f - zero, 1e-4);

  // Every point of +3 as its columns give it; the difference column is y - ycalc less one
  // offset, and 0 less that offset in the excluded regions.
  const auto rows = column_points(plus, 2919);
  ASSERT_EQ(rows.size(), 2919u);
  const double offset = (rows[2000][1] - rows[2000][2]) - rows[2000][3];
  for (int i = 1; i <= 2919; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i - 1)];
    ASSERT_NEAR(a.pat.x(i), row[0] - zero, 1e-4) << i;
    ASSERT_FLOAT_EQ(a.pat.y(i), static_cast<float>(row[1])) << i;
    ASSERT_FLOAT_EQ(a.pat.ycalc(i), static_cast<float>(row[2])) << i;
    const bool excluded = a.pat.x(i) <= a.refl.excl_high(1) || a.pat.x(i) >= a.refl.excl_low(2);
    const double difference = excluded ? -offset : (a.pat.y(i) - a.pat.ycalc(i)) - offset;
    ASSERT_NEAR(difference, row[3], 0.02) << i;
  }
  EXPECT_NEAR(a.pat.xmin, 10.0f - zero, 1e-4);
  EXPECT_NEAR(a.pat.xmax, 155.9f - zero, 1e-4);

  // +3 and -3 load to the same values.
  for (int i = 1; i <= 2919; ++i) {
    ASSERT_EQ(a.pat.x(i), b.pat.x(i));
    ASSERT_EQ(a.pat.y(i), b.pat.y(i));
    ASSERT_EQ(a.pat.ycalc(i), b.pat.ycalc(i));
    ASSERT_EQ(a.pat.bgr(i), b.pat.bgr(i));
  }
  for (int r = 1; r <= 216; ++r) {
    ASSERT_EQ(a.refl.ref_pos(r), b.refl.ref_pos(r));
    ASSERT_EQ(a.refl.ref_label(r), b.refl.ref_label(r));
    ASSERT_EQ(a.refl.ref_code(r), b.refl.ref_code(r));
    ASSERT_EQ(a.refl.ref_phase(r), 1);
  }
  EXPECT_EQ(a.pat.ymax, b.pat.ymax);
  EXPECT_EQ(a.pat.ymin, b.pat.ymin);

  // The packed layout: the same points, range and reflections; its codes carry the reflections'
  // own wavelength number, as the labels of the column layouts do.
  for (int i = 1; i <= 2919; ++i) {
    ASSERT_NEAR(c.pat.x(i), a.pat.x(i), 2e-4) << i;
    ASSERT_NEAR(c.pat.y(i), a.pat.y(i), 0.01) << i;
    ASSERT_NEAR(c.pat.ycalc(i), a.pat.ycalc(i), 0.01) << i;
  }
  EXPECT_NEAR(c.pat.xmin, a.pat.xmin, 2e-4);
  EXPECT_NEAR(c.pat.xmax, a.pat.xmax, 2e-4);
  for (int r = 1; r <= 216; ++r) {
    ASSERT_EQ(c.refl.ref_label(r), a.refl.ref_label(r)) << r;
    ASSERT_EQ(c.refl.ref_phase(r), 1);
    ASSERT_NEAR(c.refl.ref_pos(r), a.refl.ref_pos(r), 0.03) << r;
  }
  EXPECT_EQ(lsu::trim(a.refl.ref_label(1)), " (  1  0  1) ph: 1  Lambda:  1");
}

// The IGOR waves (Prf=2) of the same run hold the measured abscissae, the intensities to two
// decimals and the reflection positions with the zero point added; lumeo-2006 reads them as the
// column layout's points and reflections, and the old plotter, reading the file too, finds the
// same reflections.
TEST(PrfReader, ReadsTheIgorWavesOfARunAsItsColumnLayoutAndAsTheOldPlotter) {
  const std::string igor = lumq_test_support::pbso4_result(2);
  const std::string plus = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(igor.empty());
  ASSERT_FALSE(plus.empty());
  const Loaded w = load(igor), a = load(plus);
  ASSERT_FALSE(w.err) << w.message;
  ASSERT_FALSE(a.err) << a.message;
  EXPECT_EQ(lsu::trim(w.pat.scat_var), "2theta");
  EXPECT_EQ(lsu::trim(w.refl.kind), "PRF");
  EXPECT_TRUE(w.pat.has_y && w.pat.has_ycalc);
  EXPECT_FALSE(w.pat.has_bgr);
  ASSERT_EQ(w.pat.npts, 2919);
  const float zero = 0.01929f;
  for (int i = 1; i <= 2919; ++i) {
    ASSERT_NEAR(w.pat.x(i), a.pat.x(i) + zero, 6e-4) << i;
    ASSERT_NEAR(w.pat.y(i), a.pat.y(i), 6e-3) << i;
    ASSERT_NEAR(w.pat.ycalc(i), a.pat.ycalc(i), 6e-3) << i;
  }
  EXPECT_NEAR(w.pat.xmin, 10.0f, 1e-4);
  EXPECT_NEAR(w.pat.xmax, 155.9f, 1e-4);
  EXPECT_NEAR(w.pat.ymax, a.pat.ymax, 6e-3);
  ASSERT_EQ(w.refl.nphases, 1);
  ASSERT_EQ(w.refl.nref, 216);
  for (int r = 1; r <= 216; ++r) {
    ASSERT_NEAR(w.refl.ref_pos(r), a.refl.ref_pos(r) + zero, 6e-4) << r;
    ASSERT_EQ(w.refl.ref_phase(r), 1);
    ASSERT_EQ(lumq_prf_reader::detail::code_phase(w.refl.ref_code(r)), 1);
  }
  EXPECT_EQ(lsu::trim(w.refl.ref_label(1)), " (  ?  ?  ?) ph: 1");
  // The regions as the waves draw them: within the pattern's range.
  ASSERT_EQ(w.refl.nexcl, 2);
  EXPECT_FLOAT_EQ(w.refl.excl_low(1), 10.0f);
  EXPECT_FLOAT_EQ(w.refl.excl_high(1), 19.0f);
  EXPECT_FLOAT_EQ(w.refl.excl_low(2), 153.0f);
  EXPECT_FLOAT_EQ(w.refl.excl_high(2), 155.9f);

  // The old plotter, reading the file as format 101, saves its last pattern, the reflections.
  const std::filesystem::path dir = std::filesystem::path(igor).parent_path();
  std::ofstream(dir / "read.cmd") << "FILE pbso4.prf 101\nSAVE_AS_XY\n";
  suite_testing::program_run quiet;
  quiet.output = (dir / "old.txt").string();
  quiet.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LUMEO"};
  quiet.directory = dir.string();
  ASSERT_EQ(suite_testing::run_program(OLD_LUMEO_PROGRAM, {"read.cmd"}, quiet), 0)
      << suite_testing::read_file(dir / "old.txt");
  std::vector<double> ticks;
  std::ifstream xy(dir / "pbso4_prf.XY");
  for (std::string line; std::getline(xy, line);) {
    std::istringstream words(line);
    std::vector<double> v;
    for (double d; words >> d;) v.push_back(d);
    if (!line.starts_with("!") && v.size() == 2) ticks.push_back(v[0]);
  }
  ASSERT_EQ(ticks.size(), 216u);
  for (int r = 1; r <= 216; ++r) ASSERT_NEAR(w.refl.ref_pos(r), ticks[std::size_t(r - 1)], 1e-3) << r;
}

// A file of the given lines in the scratch directory.
std::string write_file(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream out(path);
  for (const std::string& l : lines) out << l << "\n";
  return path;
}

// IGOR waves against time of flight, two phases and a region written from its upper limit, with
// lines after the display commands; and the waves of a calculated pattern, whose one intensity is
// both curves.
TEST(PrfReader, IgorWavesOfTimeOfFlightAndOfACalculatedPattern) {
  const Loaded t = load(write_file("tof.prf", {"IGOR", "WAVES     TOF,       Iobs,   Icalc,  Diff", "BEGIN",
                                               "    1000.000      120.00      100.00       20.00",
                                               "    1010.000      130.00      140.00      -10.00", "END",
                                               "WAVES     Phase1, tik1", "BEGIN", "    1004.000         -4", "END",
                                               "WAVES     Phase2, tik2", "BEGIN", "    1006.000         -4", "END",
                                               "WAVES Excrg1, excl1", "BEGIN", "    1008.00   -9",
                                               "    1002.00   -9", "END", "X Silent 1", "    7 7 7 7"}));
  ASSERT_FALSE(t.err) << t.message;
  EXPECT_EQ(lsu::trim(t.pat.scat_var), "TOF");
  ASSERT_EQ(t.pat.npts, 2);
  EXPECT_FLOAT_EQ(t.pat.x(2), 1010.0f);
  EXPECT_FLOAT_EQ(t.pat.y(2), 130.0f);
  EXPECT_FLOAT_EQ(t.pat.ycalc(2), 140.0f);
  EXPECT_FLOAT_EQ(t.pat.ymax, 140.0f);
  ASSERT_EQ(t.refl.nphases, 2);
  ASSERT_EQ(t.refl.nref, 2);
  EXPECT_FLOAT_EQ(t.refl.ref_pos(2), 1006.0f);
  EXPECT_EQ(t.refl.ref_phase(2), 2);
  ASSERT_EQ(t.refl.nexcl, 1);
  EXPECT_FLOAT_EQ(t.refl.excl_low(1), 1002.0f);
  EXPECT_FLOAT_EQ(t.refl.excl_high(1), 1008.0f);

  const Loaded c = load(write_file("calc.prf", {"IGOR", "WAVES     TwoTheta,       Icalc", "BEGIN",
                                                "      10.000       50.00", "      10.050       60.00", "END"}));
  ASSERT_FALSE(c.err) << c.message;
  EXPECT_EQ(lsu::trim(c.pat.scat_var), "2theta");
  ASSERT_EQ(c.pat.npts, 2);
  EXPECT_FLOAT_EQ(c.pat.y(2), 60.0f);
  EXPECT_FLOAT_EQ(c.pat.ycalc(2), 60.0f);
  EXPECT_EQ(c.refl.nref, 0);
}

// The range line of the packed layout: two points from first_x in steps of 1.
std::string range_line(float first_x) {
  return runtime_format::format_line("(2F8.3,F8.5,I8)", first_x + 1.0f, first_x, 1.0f, 8);
}

// A packed result of two points at 10 and 11 (or from first_x), with its line 1, counts line and
// phase block.
std::vector<std::string> packed_file(const std::string& title, const std::string& counts_line,
                                     const std::vector<std::string>& phase_lines, float first_x = 10.0f) {
  std::vector<std::string> lines = {title, "3111   1.0000   0.0000", range_line(first_x), counts_line};
  lines.insert(lines.end(), phase_lines.begin(), phase_lines.end());
  const std::vector<std::string> rest = {"  10.00   20.00", "  11.00   19.00", "       0"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

TEST(PrfReader, EdgeCasesOfTheCommonStepsAndThePackedLayout) {
  // A title after blanks and "Title:", a temperature that is no number.
  const Loaded titled = load(write_file("t.prf", packed_file("  Title: NaCl  TEMP: warm", "  0      2   1.54060   1.54440   0.00000   0.00000   0.00000",
                                                           {""})));
  ASSERT_FALSE(titled.err) << titled.message;
  EXPECT_EQ(lsu::trim(titled.pat.title), " NaCl  TEMP: warm");
  EXPECT_FLOAT_EQ(titled.pat.t_sample, 0.0f);
  EXPECT_EQ(titled.pat.npts, 2);
  EXPECT_EQ(titled.refl.nref, 0);
  EXPECT_FLOAT_EQ(titled.pat.ymax, 20.0f);
  EXPECT_FLOAT_EQ(titled.pat.ymin, 10.0f);
  EXPECT_EQ(lsu::trim(titled.pat.scat_var), "2theta");

  const Loaded warm = load(write_file("w.prf", packed_file("x TEMP: 295.5 K", "  0      2   1.54060   1.54440   0.00000   0.00000   0.00000",
                                                         {""}, 180.01f)));
  ASSERT_FALSE(warm.err) << warm.message;
  EXPECT_FLOAT_EQ(warm.pat.t_sample, 295.5f);
  EXPECT_EQ(lsu::trim(warm.pat.scat_var), "TOF");  // first abscissa 180.01 and above

  // Failures, each with its message.
  const struct {
    std::vector<std::string> lines;
    const char* name;
    const char* message;
  } failing[] = {
      {{"IGOR title", "x"}, "i.prf", "Error reading IGOR line !"},
      {{"IGOR", "WAVES     TwoTheta,       Iobs,   Icalc,  Diff", "BEGIN", " 1 2 x 4"}, "j.prf",
       "Error reading \"X Yobs Ycalc Ydiff\" line ! (line 4)"},
      {{"IGOR", "WAVES     TwoTheta,       Icalc", "BEGIN", "END", "X Silent 1"}, "k.prf",
       "ERROR: no profile in the IGOR file"},
      {{"only a title"}, "o.prf", "ERROR: Reading line 2"},
      {{"a title", "3111", " bad"}, "b.prf", "ERROR: thmax,thmin,ste,ivers"},
      {{"a title", "3111", "  20.000  10.000 1.00000       8", "  0      0"}, "n.prf", "ERROR: npts <= 0"},
      {{"a title", "  1   10  1.5  1.5  0.0  0.0"}, "c.prf", "Error in number of columns"},
      {{"a title", "  1   10  1.5  1.5  0.0  0.0  0.0"}, "f.pmf", "ERROR: Reading line 3 in PMF file"},
  };
  for (const auto& f : failing) {
    const Loaded l = load(write_file(f.name, f.lines));
    EXPECT_TRUE(l.err) << f.name;
    EXPECT_EQ(l.message, f.message) << f.name;
  }
  EXPECT_EQ(load(suite_testing::scratch_file("missing.prf")).message, "ERROR 00: File not found");
}

TEST(PrfReader, CountsOfTwelvePhasesAndTheCodesOfPhasesAboveEight) {
  // 12 phases: eight counts and eight vector counts, then (4i5,4i5,i5).
  std::vector<std::string> phase_lines = {"    0    0    0    0    0    0    0    0  0  0  0  0  0  0  0  0",
                                          "    0    0    0    1    0    0    0    0    0"};
  std::vector<std::string> lines = packed_file("twelve", " 12      2   1.54060   1.54440   0.00000   0.00000   0.00000",
                                               phase_lines);
  // One reflection of phase 12 (the negative of the code of phase 4): code line and position.
  const int code = lumq_prf_reader::detail::reflection_code(12, {1, 2, 3, 1});
  lines.insert(lines.end() - 1, {std::string(10 - std::to_string(code).size(), ' ') + std::to_string(code), "  15.000"});
  const Loaded l = load(write_file("twelve.prf", lines));
  ASSERT_FALSE(l.err) << l.message;
  ASSERT_EQ(l.refl.nref, 1);
  EXPECT_EQ(l.refl.ref_phase(1), 12);
  EXPECT_FLOAT_EQ(l.refl.ref_pos(1), 15.0f);
  EXPECT_EQ(lsu::trim(l.refl.ref_label(1)), " (  1  2  3) ph:12  Lambda:  1");

  // The code of phase 9 with h = k = l = 0 and wavelength 1.
  const int nine = -((1 << 27) + (1 << 24) + 128 * 65536 + 128 * 256 + 128);
  EXPECT_EQ(lumq_prf_reader::detail::code_phase(nine), 9);
  const auto hkl = lumq_prf_reader::detail::code_indices(nine);
  EXPECT_EQ(hkl.h, 0);
  EXPECT_EQ(hkl.k, 0);
  EXPECT_EQ(hkl.l, 0);
  EXPECT_EQ(hkl.lambda, 1);
  EXPECT_EQ(lumq_prf_reader::detail::code_phase(-5), 0);
}

TEST(PrfReader, PointsInAnExcludedRegionDoNotRaiseTheLargestIntensity) {
  std::vector<std::string> lines = packed_file("excl", "  0      2   1.54060   1.54440   0.00000   0.00000   0.00000",
                                               {""});
  lines[5] = "  30.00   20.00";
  lines.back() = "       1";
  lines.push_back("    0.00   10.00");  // the first point, at 10, lies on the limit
  const Loaded l = load(write_file("e.prf", lines));
  ASSERT_FALSE(l.err) << l.message;
  EXPECT_FLOAT_EQ(l.pat.ymax, 20.0f);
  EXPECT_FLOAT_EQ(l.pat.ymin, 11.0f);
}

// A line-fit result in the layout of the line fit's writer: title, data file,
// format, wavelengths, the two counts and the column headings; a peak line of
// ten values wrapped onto two lines, then lines of five.
TEST(PrfReader, LineFitResultsWithTheirPeaksAndFailures) {
  const Loaded fit = load(write_file("fit.PMF", {" => TITLE: a fit", " => Data file name: a.dat",
                                                 "  Scattering Variable: Distance", " => Lambda(1&2)   :   1.54060  1.54439",
                                                 " => Numb.of.points:        3", " => Numb.of.peaks :        1",
                                                 " x y ycalc ...", "10 5 6 -1 2 10.5", "0 100 0.25 0.5",
                                                 "11 7 7 0 2", "12 9 8 1 2"}));
  ASSERT_FALSE(fit.err) << fit.message;
  EXPECT_EQ(lsu::trim(fit.pat.scat_var), "Distance");
  EXPECT_EQ(lsu::trim(fit.pat.legend_x), "Distance (Pixels)");
  ASSERT_EQ(fit.pat.npts, 3);
  EXPECT_FLOAT_EQ(fit.pat.bgr(1), 2.0f);
  EXPECT_FLOAT_EQ(fit.pat.y(3), 9.0f);
  ASSERT_EQ(fit.refl.nref, 1);
  EXPECT_FLOAT_EQ(fit.refl.ref_pos(1), 10.5f);
  EXPECT_EQ(lsu::trim(fit.refl.ref_label(1)), " Intensity:     100.0000  Fwhm:       0.2500  Eta:      0.5000");
  EXPECT_FLOAT_EQ(fit.pat.xmin, 10.0f);
  EXPECT_FLOAT_EQ(fit.pat.xmax, 12.0f);
  EXPECT_FLOAT_EQ(fit.pat.ymax, 9.0f);
  EXPECT_FLOAT_EQ(fit.pat.ymin, 5.0f);

  const Loaded plain = load(write_file("plain.pmf", {"t", "x", "  Scattering Variable: Distance in mm", "", " npts: 1",
                                                     " npeaks: 0", "", "10 5 6 -1 2"}));
  ASSERT_FALSE(plain.err) << plain.message;
  EXPECT_EQ(plain.refl.nref, 0);
  EXPECT_TRUE(lsu::is_blank(plain.pat.legend_x));

  const struct {
    std::vector<std::string> lines;
    const char* message;
  } failing[] = {
      {{"t", "pmft", "", "", " npts 3"}, "ERROR: Reading npts in PMF file, ':' is missing!"},
      {{"t", "pmft", "", " => Lambda(1&2)   :   1.54060  1.54439", " npts: many"}, "ERROR: Reading npts in PMF file"},
      {{"t", "pmft", ""}, "ERROR: Reading line 4 in PMF file"},
      {{"t", "pmft", "", ""}, "ERROR: Reading line 5 in PMF file containing npts"},
      {{"t", "pmft", "", "", " npts: 2", " npeaks 0"}, "ERROR: Reading npeaks in PMF file, ':' is missing!"},
      {{"t", "pmft", "", "", " npts: 2", " npeaks: 0", "", "1 2 3 4 5", "1 2 x"},
       "ERROR: Reading numeric line #     2 in PMF file"},
  };
  for (const auto& f : failing) {
    const Loaded l = load(write_file("bad.pmf", f.lines));
    EXPECT_TRUE(l.err) << f.message;
    EXPECT_EQ(l.message, f.message);
  }
}

// The file that the line fit of the old plotter writes for the lead sulphate
// doublet gives its points and its peak, as its columns hold them.
TEST(PrfReader, TheLineFitFileOfTheOldPlotterGivesItsPointsAndPeak) {
  const std::filesystem::path dir = suite_testing::scratch_path();
  for (const char* f : {"doublet.cmd", "PBSO4.XRA"})
    std::filesystem::copy_file(std::filesystem::path(PLOTTER_EXAMPLES) / "pbso4" / f, dir / f,
                               std::filesystem::copy_options::overwrite_existing);
  suite_testing::program_run quiet;
  quiet.output = (dir / "fit.txt").string();
  quiet.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LUMEO"};
  quiet.directory = dir.string();
  ASSERT_EQ(suite_testing::run_program(OLD_LUMEO_PROGRAM, {"doublet.cmd"}, quiet), 0);
  std::vector<std::vector<double>> columns;
  std::ifstream in(dir / "PBSO4_PF.PMF");
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    if (++line_number <= 7) continue;
    std::istringstream words(line);
    columns.emplace_back();
    for (double v; words >> v;) columns.back().push_back(v);
  }
  ASSERT_EQ(columns.size(), 41u);  // 29.2 to 30.2 in steps of 0.025
  ASSERT_EQ(columns[0].size(), 10u);

  const Loaded l = load((dir / "PBSO4_PF.PMF").string());
  ASSERT_FALSE(l.err) << l.message;
  ASSERT_EQ(l.pat.npts, 41);
  for (int i = 1; i <= 41; ++i) {
    const std::vector<double>& c = columns[std::size_t(i - 1)];
    EXPECT_NEAR(l.pat.x(i), c[0], 1e-4) << i;
    EXPECT_NEAR(l.pat.y(i), c[1], 1e-2) << i;
    EXPECT_NEAR(l.pat.ycalc(i), c[2], 1e-2) << i;
    EXPECT_NEAR(l.pat.bgr(i), c[4], 1e-2) << i;
  }
  ASSERT_EQ(l.refl.nref, 1);
  EXPECT_NEAR(l.refl.ref_pos(1), columns[0][5], 1e-4);
  EXPECT_EQ(lsu::trim(l.refl.ref_label(1)),
            rf::format_line("(3(a,f12.4))", " Intensity: ", float(columns[0][7]), "  Fwhm: ", float(columns[0][8]), "  Eta:",
                            float(columns[0][9])));
}

TEST(PrfReader, SingleCrystalListsAreReflectionsOfPhaseOne) {
  const Loaded l = load(write_file("sc.prf", {"a crystal", " Sin(theta)/lambda Fobs Fcalc ...", "0.25 100 90 4 0 1 -2 3",
                                              "0.10 50 60 2 0 0 0 4", ""}));
  ASSERT_FALSE(l.err) << l.message;
  ASSERT_EQ(l.pat.npts, 3);  // the blank last line is a point of zeros
  EXPECT_FLOAT_EQ(l.pat.sigma(1), 4.0f);
  EXPECT_FLOAT_EQ(l.pat.x(3), 0.0f);
  EXPECT_EQ(lsu::trim(l.pat.scat_var), "mono");
  EXPECT_EQ(lsu::trim(l.refl.kind), "MONO");
  ASSERT_EQ(l.refl.nref, 3);
  EXPECT_EQ(lsu::trim(l.refl.ref_label(1)), " (  1 -2  3) ph: 1");
  EXPECT_EQ(l.refl.ref_code(1), (1 << 27) + (1 << 24) + 129 * 65536 + 126 * 256 + 131);
  const lumq_prf_reader::detail::Reflection_Indices hkl = lumq_prf_reader::detail::code_indices(l.refl.ref_code(2));
  EXPECT_EQ(hkl.l, 4);
  EXPECT_FLOAT_EQ(l.pat.xmin, 0.0f);
  EXPECT_FLOAT_EQ(l.pat.xmax, 0.25f);
  EXPECT_FLOAT_EQ(l.pat.ymax, 100.0f);
}

// A G(r) of points that end early, naming a missing pair file and one of two pair types.
TEST(PrfReader, PairDistributionResultsWithTheDistancesOfTheirPairFiles) {
  write_file("pairs.txt", {"header", " Number of pair types: 2", "counts", "       2", "       1", "", "Pb-O  pairs", "",
                           "1 2.50 0 4", "2 2.75 0 2", "", "S-O pairs", "", "1 1.47 0 4"});
  const std::string pairs = suite_testing::scratch_file("pairs.txt");
  const Loaded l = load(write_file("g.pdf", {"a g(r)", "# R G(r)", "# Pairs file: missing.txt",
                                             "# Pairs file: " + pairs, "# Points: 5", "skip", "skip", "1.0 0.5 0.01 0.4",
                                             "1.1 0.6 0.01 0.5", "1.2 0.7 0.01 0.6", "end"}));
  ASSERT_FALSE(l.err) << l.message;
  ASSERT_EQ(l.pat.npts, 3);
  EXPECT_FLOAT_EQ(l.pat.y(2), 600.0f);
  EXPECT_FLOAT_EQ(l.pat.ycalc(2), 500.0f);
  EXPECT_FLOAT_EQ(l.pat.sigma(2), 10.0f);
  EXPECT_EQ(lsu::trim(l.pat.scat_var), "Distance");
  ASSERT_EQ(lumq_prf_reader::Pair_Files.size(), 2u);
  ASSERT_EQ(l.refl.nref, 3);
  EXPECT_EQ(l.refl.nphases, 2);
  EXPECT_EQ(l.refl.ref_phase(1), 2);  // the second file of the list
  EXPECT_EQ(l.refl.ref_code(3), 2);   // the pair type
  EXPECT_FLOAT_EQ(l.refl.ref_pos(3), 1.47f);
  EXPECT_EQ(lsu::trim(l.refl.ref_label(1)), " d=  2.5000 Pb-O mult=   4");

  const Loaded no_count = load(write_file("n.pdf", {"t", "# R G(r)", "# Points 5"}));
  EXPECT_TRUE(no_count.err);
}

}  // namespace
