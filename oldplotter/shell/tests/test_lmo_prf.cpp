// The reading of result files: the refinement program's .prf profiles of
// PbSO4 in both current layouts, read as the program writes them and checked
// column by column against the file; the X corrections of the three X spaces,
// the phases from the tick levels, the old layout's packed codes, and failed
// reads that leave the store as it was; the powder CIF profiles the
// refinement program writes, read against an independent CIF reader.
#include <gtest/gtest.h>

#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "store_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;

// The reader's switches and counters are globals, so the set-up clears those that an earlier test
// or a command file may have left on. Some tests set further flags of their own, such as the plot
// type, and those are not cleared here.
class LumeoProfiles : public lumeo_store_testing::LumeoStoreTest {
 protected:
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lf::nb_files_on_screen = lf::num_file_on_screen = 0;
    lf::caller_counts = lf::multi_pattern_series = lf::cif_profile_loaded = false;
    lf::user_legends = false;  // a command file of another test may have set its own legends
    lp::nb_patterns = 0;
  }
  // The pattern count is put back to zero before each read, but the arrays are left alone. That is
  // why the failure tests expect nb_patterns to be 0 while the points, positions and labels of the
  // last good file are still in place.
  bool read(const std::string& name, int format = 101) {
    lp::message.clear();
    lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
    lf::numero_format = format;
    lf::data_file_name = name;
    // GoogleTest allows one capture of stderr at a time, so each start needs its matching Get
    // before the next read. Tests that call the reader without this helper may capture for
    // themselves.
    testing::internal::CaptureStderr();
    lf::lecture_rietveld_file();
    messages = testing::internal::GetCapturedStderr();
    return lp::ok;
  }
  std::string messages;  // every message of the last read
};

// ---------------------------------------------------------------- files written here

struct point {
  float x, yobs, ycalc;
};
// The tick is the level printed in the file for this reflection. Reflections of one phase share a
// level, and it is from the level that the reader is expected to find the phase.
struct reflection {
  float x, tick;
  int h, k, l;
};

// The arguments pass through a C variable argument list: floats widen to double and suit %f, but a
// size must be cast to int before it meets %d. Text beyond 255 characters would be cut, so long
// lines are built from several calls.
std::string printed(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A .prf of the current layouts as the refinement program writes it; code < 0
// leaves out the X-space code (seven fields on the second line).
std::string prf(int layout, int nphase, const std::vector<int>& nref, float glb1, float glb8, float glb9, int code,
                const std::vector<std::pair<float, float>>& regions, const std::vector<point>& points,
                const std::vector<reflection>& reflections) {
  std::string text = "Compound CELL: 1 2 3 90 90 90 SPGR: P 1\n";
  // The second line has seven fields, or eight when a code is given: phases, points, two
  // wavelengths and three globals. The reader has to judge the X space from the globals when the
  // eighth field is absent.
  text += printed("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f", nphase, static_cast<int>(points.size()), 1.5f, 1.5f, glb1,
                  glb8, glb9);
  if (code >= 0) text += printed("%5d", code);
  text += "\n";
  // The third line lists the reflections per phase, then a zero per phase for the propagation
  // vectors, then the number of excluded regions. Counts {1, 2, 1} without a region print as 1 2 1
  // 0 0 0 0.
  for (int n : nref) text += printed("%6d", n);
  for (std::size_t n = 0; n < nref.size(); ++n) text += "     0";
  text += printed("%6d\n", static_cast<int>(regions.size()));
  for (const auto& [low, high] : regions) text += printed("%14.5f%14.5f\n", low, high);
  // The reader tells the layouts apart by the length of this line: 46 characters for layout 3, and
  // 52 for layout -3, whose extra Bragg column and tab add six. The failure test cuts the last
  // column and its tab and gets 44, which is neither.
  text += layout == 3 ? " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
                      : " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const point& p = points[i];
    text += printed("%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f", p.x, p.yobs, p.ycalc, p.yobs - p.ycalc, 1.0f);
    // In layout -3 reflection i shares the line of point i. Reflections beyond the number of
    // points would be dropped here without notice, so callers that use this layout pass at least
    // as many points as reflections.
    if (layout == -3 && i < reflections.size()) {
      const reflection& r = reflections[i];
      text += printed("\t%12.4f\t%8d\t(%3d%3d%3d)\t%3d%3d", r.x, static_cast<int>(r.tick), r.h, r.k, r.l, 0, 1);
    }
    text += "\n";
  }
  // In layout 3 the reflections follow after the last point, on lines whose second to fifth
  // columns are blank. Their last field is 2, where layout -3 prints 1; the phase test checks the
  // wavelength index that results from each.
  if (layout == 3)
    for (const reflection& r : reflections)
      text += printed("%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n", r.x,
                      static_cast<int>(r.tick), r.h, r.k, r.l, 0, 2);
  return text;
}

// The observed values rise by 1 and the calculated ones by 2, so the three curves differ in slope.
// Point i, counted from 1, has an observed value of 99 + i: point 5 gives 104 and point 9 gives
// 108.
std::vector<point> ramp(int n, float first, float step) {
  std::vector<point> points;
  for (int i = 0; i < n; ++i) points.push_back({first + step * i, 100.0f + i, 90.0f + 2 * i});
  return points;
}

// ---------------------------------------------------------------- profiles of the refinement program

// The refinement program's run of PbSO4 (one cycle) with the profile layout,
// and its CIF files when asked (PBSO4_prof.cif the profile); the .prf it
// writes.
fs::path qvrun_profile(int layout, bool cif_files = false) {
  const fs::path dir = suite_testing::scratch_path() / ("qvrun" + std::to_string(layout));
  fs::create_directories(dir);
  // Two tests ask for layout 3 and can share a scratch folder, so a copy left by an earlier run
  // may be there. Without the overwrite option copy_file would throw on it.
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", dir / "PBSO4.CWN", fs::copy_options::overwrite_existing);
  std::ifstream in(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  std::ofstream out(dir / "pbso4.pcr");
  for (std::string line; std::getline(in, line);) {
    // The control line is made of fields four characters wide, and offset 24 is the seventh field,
    // the 3 here. It is replaced by a text of the same width, so that the fields after it keep
    // their columns.
    if (line.rfind("   0   0   1   0   4   0   3  12", 0) == 0) line.replace(24, 4, printed("%4d", layout));
    // The cycle count 25 becomes 1 in the same three columns, which keeps the run short.
    if (line.rfind(" 25  0.10", 0) == 0) line.replace(0, 3, "  1");
    // This compares the whole line, so a trailing blank in the control file would leave the CIF
    // output off. The fourth field becomes -1.
    if (cif_files && line == "   0   1   0   0   0   0") line = "   0   1   0  -1   0   0";
    out << line << "\n";
  }
  // The control file must be closed, and so flushed, before the program is started on it.
  out.close();
  const fs::path here = fs::current_path();
  // The program gets only the name pbso4 and finds its files in the working directory. The former
  // directory is put back before the status is checked, since the tests write their own files by
  // relative name.
  fs::current_path(dir);
  const int status = suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = "qvrun.txt"});
  fs::current_path(here);
  // An ASSERT can only be used in a function that returns void, so a failed run is recorded here
  // and the path still returned; the caller's read then decides whether the test goes on.
  EXPECT_EQ(status, 0);
  return dir / "pbso4.prf";
}

// The columns of a .prf after its column-header line, split at its tabs: the
// point lines (five or more columns with a value in the second) and the
// reflection lines (an "(hkl)" column).
struct prf_columns {
  std::vector<std::vector<std::string>> points, reflections;
};

prf_columns columns_of(const fs::path& file) {
  prf_columns c;
  std::ifstream in(file);
  std::string line;
  // The loop also consumes the header line, so the next line read is the first point. If there is
  // no such header it runs to the end of the file and both lists stay empty.
  while (std::getline(in, line) && line.rfind(" 2Theta\t", 0) != 0) {
  }
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    // On the reflection lines of layout 3 the second column is blank, which tells them from
    // points. The two tests are independent because a line of layout -3 can hold a point and a
    // reflection and then goes into both lists.
    const bool has_point = cells.size() >= 5 && cells[1].find_first_not_of(' ') != std::string::npos;
    if (has_point) c.points.push_back(cells);
    const auto hkl = std::find_if(cells.begin(), cells.end(), [](const std::string& t) { return t.find('(') == 0; });
    if (hkl != cells.end()) c.reflections.push_back(cells);
  }
  return c;
}

TEST_F(LumeoProfiles, RefinementProfilesOfBothLayoutsLoadAsTheirColumns) {
  for (int layout : {3, -3}) {
    SCOPED_TRACE(layout);
    const fs::path file = qvrun_profile(layout);
    ASSERT_TRUE(read(file.string())) << lp::message;
    EXPECT_EQ(lf::prf_layout, layout);
    const prf_columns c = columns_of(file);
    // The four patterns are the observed curve, the calculated curve, their difference and the
    // reflection positions. Their numbers are fixed, and the other result readers tested here
    // mostly keep to them.
    ASSERT_EQ(lp::nb_patterns, 4);
    ASSERT_EQ(lp::nombre_de_points(1), static_cast<int>(c.points.size()));
    ASSERT_EQ(lp::nombre_de_points(4), static_cast<int>(c.reflections.size())) << "one tick per reflection line";
    EXPECT_EQ(lp::nombre_de_points(4), 216);
    EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.909f);
    EXPECT_TRUE(lp::cw_data && !lp::tof_data && !lp::ed_data);
    for (int i = 1; i <= lp::nombre_de_points(1); ++i) {
      const auto& cells = c.points[i - 1];
      const float x = std::stof(cells[0]);
      // The file holds uncorrected angles and the store corrected ones, so the expected value is
      // the file's X less the correction at that X. The correction uses constants set by the read
      // just made, so it has to be called after it.
      ASSERT_NEAR(lp::X(i, 1), x - lf::decalage_angulaire(x), 1.0e-4f) << i;
      ASSERT_EQ(lp::X(i, 3), lp::X(i, 1));
      ASSERT_FLOAT_EQ(lp::Y(i, 1), std::stof(cells[1])) << i;
      ASSERT_FLOAT_EQ(lp::Y(i, 2), std::stof(cells[2])) << i;
      // The difference curve is the file's difference column but for one shift of the whole curve.
      ASSERT_NEAR(lp::Y(i, 1) - lp::Y(i, 2), std::stof(cells[1]) - std::stof(cells[2]), 0.01f) << i;
      // The difference curve is drawn at some offset from zero. Taking both sides relative to
      // their first point cancels the offset, so only the shape is compared.
      ASSERT_NEAR(lp::Y(i, 3) - lp::Y(1, 3), (lp::Y(i, 1) - lp::Y(i, 2)) - (lp::Y(1, 1) - lp::Y(1, 2)), 0.05f);
    }
    for (int k = 1; k <= lp::nombre_de_points(4); ++k) {
      const auto& cells = c.reflections[k - 1];
      // A reflection line of layout 3 begins with its position, while in layout -3 five point
      // columns come first. The index text is therefore column 6 in the one and column 7 in the
      // other.
      const std::size_t at = layout == 3 ? 0 : 5;
      const float x = std::stof(cells[at]);
      ASSERT_NEAR(lp::X(k, 4), x - lf::decalage_angulaire(x), 1.0e-4f) << k;
      ASSERT_EQ(lp::H_ref(k).label, cells[layout == 3 ? 6 : 7]) << k;
      ASSERT_EQ(lp::H_ref(k).phase, 1);
      ASSERT_EQ(lp::Y(k, 4), lp::Y(1, 4)) << "one phase, one tick level";
    }
    EXPECT_LT(lp::Y(1, 4), std::min(lp::Y(1, 1), lp::Y(1, 2)));
    EXPECT_EQ(lmo_box::nb_excluded_regions, 2);
    EXPECT_EQ(lp::data_file_features(1).short_name, "Yobs");
    EXPECT_EQ(lp::data_file_features(4).short_name, "Bragg_position");
    EXPECT_EQ(lp::data_file_features(3).format_number, 101);
    EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)");
    EXPECT_TRUE(lf::prf_loaded && lf::result_file_loaded);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the rest of the title is left open.
    EXPECT_EQ(lf::plot_title.rfind("PbSO4 D1A neutron", 0), 0u);
  }
}

// ---------------------------------------------------------------- X spaces, layouts, phases

TEST_F(LumeoProfiles, XSpacesCorrectPointsPositionsAndRegions) {
  const std::vector<reflection> one = {{41.0f, -50.0f, 1, 0, 0}};
  const double rad = std::numbers::pi / 180.0;
  // For constant wavelength the shift is GLB1 + GLB8 cos(X/2) + GLB9 sin(X): at 40 degrees 0.1 +
  // 0.0188 + 0.0193 = 0.138, so the point goes to 39.862. For time of flight, 4205 = 5 + 1000 +
  // 0.0032 * 1000^2, so the point goes to 1000. For energy only the constant 0.5 is taken off.
  const struct {
    const char* name;
    float glb1, glb8, glb9;
    int code;
    float x, expected, bragg;  // a point and where it goes; where the reflection at 41 goes
    bool cw, tof, ed;
  } cases[] = {
      {"cw.prf", 0.1f, 0.02f, 0.03f, -1, 40.0f,
       static_cast<float>(40.0 - (0.1 + 0.02 * std::cos(20.0 * rad) + 0.03 * std::sin(40.0 * rad))),
       static_cast<float>(41.0 - (0.1 + 0.02 * std::cos(20.5 * rad) + 0.03 * std::sin(41.0 * rad))), true, false,
       false},
      // Seven fields and GLB8 above 10: time of flight, freed from its zero and quadratic term
      // (t = GLB1 + tlin + GLB9 / GLB8^2 tlin^2).
      {"tof.prf", 5.0f, 12.5f, 0.5f, -1, 4205.0f, 1000.0f, -1.0f, false, true, false},
      {"ed.prf", 0.5f, 0.0f, 0.0f, 2, 30.0f, 29.5f, 40.5f, false, false, true},
  };
  for (const auto& c : cases) {
    // Each file has one excluded region, from 1.0 to 0.5 below the first point, so that the
    // region's bounds can be seen to move by the same correction as the points.
    std::ofstream(c.name) << prf(3, 1, {1}, c.glb1, c.glb8, c.glb9, c.code, {{c.x - 1.0f, c.x - 0.5f}},
                                 {{c.x, 10, 9}, {c.x + 1, 11, 10}}, one);
    ASSERT_TRUE(read(c.name)) << c.name << ": " << lp::message;
    EXPECT_NEAR(lp::X(1, 1), c.expected, 2.0e-3f) << c.name;
    // For time of flight the stored position is put back into the forward equation, which must
    // return 41. With these constants t is near 32.6, and no closed solution has to be repeated in
    // the test.
    const float t = lp::X(1, 4);
    if (c.tof)
      EXPECT_NEAR(c.glb1 + t + c.glb9 / (c.glb8 * c.glb8) * t * t, 41.0f, 1.0e-3f);
    else
      EXPECT_NEAR(t, c.bragg, 1.0e-4f) << c.name;
    // In the linear cases the upper bound stays 0.5 below the corrected first point. For time of
    // flight the correction shrinks that gap to less than 0.1, since the slope there is 1 + 2 *
    // 0.0032 * 1000 = 7.4, so the bound is only held to within 1 of the point.
    EXPECT_NEAR(lp::angle_max_zone_exclue(1), lp::X(1, 1) + (c.tof ? 0.5f : 0.0f) - 0.5f, c.tof ? 1.0f : 2.0e-3f);
    EXPECT_EQ(lp::cw_data, c.cw) << c.name;
    EXPECT_EQ(lp::tof_data, c.tof) << c.name;
    EXPECT_EQ(lp::ed_data, c.ed) << c.name;
    if (c.ed) {
      // The lower bound is one below the point in the file and loses the constant 0.5 as well: 30
      // becomes 28.5.
      EXPECT_FLOAT_EQ(lp::angle_min_zone_exclue(1), c.x - 1.5f);
      EXPECT_EQ(lp::x_legend_text, "Energy (Kev)");
    }
    if (c.tof) {
      // The two time-of-flight constants come from GLB8 and GLB9. One is looked up for pattern 1
      // and the other for pattern 4, so the reader has to store them for more than the first
      // curve.
      EXPECT_EQ(lp::p1(1), 12.5f);
      EXPECT_EQ(lp::p2(4), 0.5f);
      EXPECT_TRUE(lf::tof_constants_given);
      EXPECT_EQ(lp::x_legend_text, "t.o.f. (microsec.)");
    }
  }
}

TEST_F(LumeoProfiles, PhasesFollowTheTickLevelsHighestFirst) {
  // Three phases whose ticks first occur in the order -100, -50, -150.
  const std::vector<reflection> r = {
      {20.5f, -100, 1, 0, 0}, {21.5f, -50, 1, 1, 0}, {22.5f, -150, 1, 1, 1}, {23.5f, -50, 2, 0, 0}};
  for (int layout : {3, -3}) {
    std::ofstream("three.prf") << prf(layout, 3, {1, 2, 1}, 0, 0, 0, 0, {}, ramp(5, 20.0f, 1.0f), r);
    ASSERT_TRUE(read("three.prf")) << lp::message;
    // Level -50 is the highest and gives phase 1, -100 gives phase 2 and -150 phase 3. The counts
    // line says 1, 2, 1, while phase 1 gets two reflections by its level: the levels decide, not
    // the counts.
    const int expected[] = {2, 1, 3, 1};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(lp::H_ref(k).phase, expected[k - 1]) << layout << " " << k;
    EXPECT_EQ(lp::H_ref(3).label, "(  1  1  1)");
    EXPECT_GT(lp::Y(2, 4), lp::Y(1, 4)) << "phase 1 drawn highest";
    EXPECT_GT(lp::Y(1, 4), lp::Y(3, 4));
    EXPECT_EQ(lp::H_ref(1).lambda_index, layout == 3 ? 2 : 0);
  }
  // Layout -3 with one reflection fewer than points: the last point stands on a line of its own.
  std::ofstream("last.prf") << prf(-3, 1, {4}, 0, 0, 0, 0, {}, ramp(5, 20.0f, 1.0f), r);
  ASSERT_TRUE(read("last.prf")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 5);
  EXPECT_EQ(lp::Y(5, 1), 104.0f);
  EXPECT_EQ(lp::nombre_de_points(4), 4);

  // The title without its cell when the settings ask.
  lumeo_settings::exclude_CELL_from_title = true;
  ASSERT_TRUE(read("last.prf"));
  EXPECT_EQ(lf::plot_title, "Compound");
  lumeo_settings::exclude_CELL_from_title = false;
  ASSERT_TRUE(read("last.prf"));
  EXPECT_EQ(lf::plot_title, "Compound CELL: 1 2 3 90 90 90 SPGR: P 1");
}

// The old layout: grid, intensity blocks, packed codes (phases from 9 on negative), and the counts
// of ten phases on two lines.
TEST_F(LumeoProfiles, OldLayoutDecodesItsReflectionCodes) {
  // Each index takes one byte and is stored with 128 added: 130, 128, 128 stand for 2 0 0 and 129
  // three times for 1 1 1. Both codes hold the same phase and wavelength bits; the minus sign
  // moves the second from phase 1 to phase 9.
  const int c1 = (1 << 27) + (1 << 24) + 130 * 65536 + 128 * 256 + 128;
  const int c9 = -((1 << 27) + (1 << 24) + 129 * 65536 + 129 * 256 + 129);
  std::string text = "old\n3111\n";
  // The grid line holds the last X, the first X and the step. From 10.0 to 10.2 by 0.1 this gives
  // three points, and the X values themselves are not in the file.
  text += printed("%8.3f%8.3f%8.6f%8d%8d\n", 10.2f, 10.0f, 0.1f, 1, 0);
  text += printed("%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 10, 3, 1.54f, 1.544f, 0.0f, 0.0f, 0.0f);
  // Ten phases do not fit on one line: the first eight reflection counts and eight vector counts
  // come here, and the rest on the next line. Phases 1 and 9 have one reflection each, which
  // matches the two codes below.
  for (int n = 0; n < 8; ++n) text += n == 0 ? "    1" : "    0";
  text += "    0    0    0    0    0    0    0    0\n";
  text += "    1    0    0    0    0\n";  // phases 9 and 10, their vector counts, one more field
  // The observed values come as one block and the calculated ones as another, not in pairs, so 20
  // is the second observed and 29 the third calculated value.
  text += "    10.     20.     30.\n     9.     19.     29.\n";
  text += printed("%10d%10d\n", c1, c9);
  text += printed("%8.3f%8.3f\n", 10.05f, 10.15f);
  text += "       1\n   10.00   10.05\n";
  std::ofstream("old.prf") << text;
  ASSERT_TRUE(read("old.prf")) << lp::message;
  EXPECT_EQ(lf::prf_layout, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_NEAR(lp::X(3, 1), 10.2f, 1.0e-5f);
  EXPECT_EQ(lp::Y(2, 1), 20.0f);
  EXPECT_EQ(lp::Y(3, 2), 29.0f);
  ASSERT_EQ(lp::nombre_de_points(4), 2);
  EXPECT_EQ(lp::H_ref(1).phase, 1);
  EXPECT_EQ(lp::H_ref(1).lambda_index, 1);
  EXPECT_FLOAT_EQ(lp::H_ref(1).lambda, 1.54f);
  EXPECT_EQ(lp::H_ref(1).label, "(  2  0  0)");
  EXPECT_EQ(lp::H_ref(2).phase, 9);
  EXPECT_EQ(lp::H_ref(2).label, "(  1  1  1)");
  EXPECT_FLOAT_EQ(lp::X(2, 4), 10.15f);
  EXPECT_EQ(lmo_box::nb_excluded_regions, 1);
}

// ---------------------------------------------------------------- failures

TEST_F(LumeoProfiles, FailedReadsLeaveTheStoreAsItWas) {
  const std::vector<reflection> r = {{20.5f, -100, 1, 0, 0}};
  std::ofstream("good.prf") << prf(3, 1, {1}, 0, 0, 0, 0, {}, ramp(3, 20.0f, 1.0f), r);
  ASSERT_TRUE(read("good.prf")) << lp::message;
  // The broken files are made from six points starting at 30, while the stored file has three
  // starting at 20. Points of a failed read that leaked into the store would change the count or
  // the third X.
  const std::string good = prf(3, 1, {1}, 0, 0, 0, 0, {}, ramp(6, 30.0f, 1.0f), r);
  // The search text is a regular expression and only its first match is replaced. If it matched
  // nothing, the file would stay readable and the case would fail on its first check, so a stale
  // pattern cannot pass unseen.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    return std::regex_replace(good, std::regex(from), to, std::regex_constants::format_first_only);
  };
  std::vector<reflection> many;
  // Seventeen reflections at seventeen levels, one more than there may be phases. The last stands
  // at 20 + 16 * 0.1 = 21.6, the position that the message must name.
  for (int k = 0; k < 17; ++k) many.push_back({20.0f + k * 0.1f, -10.0f * (k + 1), 1, 0, 0});
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"fields.prf", replaced("\n  1      6", "\n  1      6 7"), "Problem reading the data file: erroneous format ?"},
      {"header.prf", replaced("\tK\n", "\n"), "Unknown column-header line: 44 characters, 46 or 52 expected (line 4)"},
      {"point.prf", replaced("    31.0000", "    31.x000"), "Error reading the point and reflection line (line 6)"},
      {"cut.prf", good.substr(0, good.find("\n     33.0000") + 1), "The file ends after 3 of 6 points"},
      {"phases.prf", replaced("\n  1      6", "\n 17      6"), "The number of phases must be 1 to 16 (line 2)"},
      {"levels.prf", prf(3, 1, {17}, 0, 0, 0, 0, {}, ramp(3, 20.0f, 1.0f), many),
       "More than 16 tick levels: the reflection of      21.6000 has no phase"},
      {"counts.prf", replaced("     1     0     0\n", "     1     x     0\n"),
       "Error reading num. of reflections & Propagation vectors (line 3)"},
      {"sxtal.prf", "title\n Sinthet/lamb\n", "sxtal.prf file contains no data !!"},
      {"igor.prf", "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n 1 2 3 4\n 2 3 x 5\nEND\nX\n",
       "Error reading \"X Yobs Ycalc Ydiff\" line ! (line 5)"},
      {"open.prf", "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n 1 2 3 4\n",
       "the file ends inside the block"},
      {"gr.prf", "title\n# R\nPairs file: p.pairs\nNPOINTS 3\n", "Error reading NPOINTS (line 4)"},
  };
  for (const auto& c : cases) {
    std::ofstream(c.name) << c.text;
    EXPECT_FALSE(read(c.name)) << c.name;
    EXPECT_FALSE(lf::prf_loaded) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << c.name;
    EXPECT_EQ(lp::X(3, 1), 22.0f) << c.name;
    EXPECT_EQ(lp::nombre_de_points(4), 1) << c.name;
  }
  // The four patterns of a profile need a limit of at least four: three is refused, and four is
  // then shown to be enough.
  lp::Max_Patterns = 3;
  EXPECT_FALSE(read("good.prf"));
  EXPECT_NE(messages.find("!! Max_Patterns has to be greater than 4 in Lumeo.set !!"), std::string::npos) << messages;
  lp::Max_Patterns = 4;
  EXPECT_TRUE(read("good.prf")) << "four patterns are room enough";
}

// ---------------------------------------------------------------- IGOR, single crystal, G(r)

TEST_F(LumeoProfiles, IgorWavesOfTheRefinementProgramLoadAsTheirBlocks) {
  // Layout 2 makes the program write named blocks of waves in place of one table, so this file is
  // parsed by block names and not by tab columns.
  const fs::path file = qvrun_profile(2);
  ASSERT_TRUE(read(file.string())) << messages;
  std::ifstream in(file);
  std::vector<std::vector<float>> points;
  int ticks = 0;
  std::string block;
  // The last WAVES line is remembered as the current block and decides where the numbers go.
  // Keyword lines and empty lines hold no numbers and are passed over; rows of the Iobs block are
  // points and rows of the Phase1 block are ticks.
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("WAVES", 0) == 0) block = line;
    if (line.rfind("WAVES", 0) == 0 || line == "BEGIN" || line == "END" || line == "IGOR" || line.empty()) continue;
    std::istringstream s(line);
    std::vector<float> v;
    for (float x; s >> x;) v.push_back(x);
    if (block.find("Iobs") != std::string::npos) points.push_back(v);
    if (block.find("Phase1") != std::string::npos) ++ticks;
  }
  ASSERT_EQ(lp::nb_patterns, 4);
  ASSERT_EQ(lp::nombre_de_points(1), static_cast<int>(points.size()));
  EXPECT_EQ(lp::nombre_de_points(1), 2919);
  EXPECT_EQ(lp::nombre_de_points(4), ticks);
  EXPECT_EQ(ticks, 216);
  for (int i = 1; i <= lp::nombre_de_points(1); ++i) {
    ASSERT_FLOAT_EQ(lp::X(i, 1), points[i - 1][0]);
    ASSERT_FLOAT_EQ(lp::Y(i, 1), points[i - 1][1]);
    ASSERT_FLOAT_EQ(lp::Y(i, 2), points[i - 1][2]);
  }
  EXPECT_EQ(lp::H_ref(1).phase, 1);
  EXPECT_EQ(lf::nb_phases, 1);
  ASSERT_EQ(lmo_box::nb_excluded_regions, 2);
  EXPECT_FLOAT_EQ(lp::angle_min_zone_exclue(2), 153.0f);

  // Two phase blocks of 5 and 7 reflections; a region given upper bound first.
  std::string text = "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n";
  for (int i = 0; i < 4; ++i) text += printed("%12.3f%12.2f%12.2f%12.2f\n", 30.0f + i, 10.0f + i, 9.0f, 1.0f);
  text += "END\n";
  for (int phase : {1, 2}) {
    text += printed("WAVES     Phase%d, tik%d\nBEGIN\n", phase, phase);
    // Phase 1 has five rows and phase 2 seven, so the sixth of the twelve ticks is the first of
    // phase 2. These waves carry no indices, and the label shows question marks for them.
    for (int k = 0; k < (phase == 1 ? 5 : 7); ++k) text += printed("%12.3f -20\n", 30.0f + k * 0.3f);
    text += "END\n";
  }
  // The bounds 40 and 35 are given in falling order and must be stored in rising order. The Phase3
  // waves come after the X line and have no block; the reader is done by then, so the phase count
  // stays at 2.
  text += "WAVES Excrg1, excl1\nBEGIN\n 40.0 -5\n 35.0 -5\nEND\nX SetScale\nWAVES     Phase3\n";
  std::ofstream("two.prf") << text;
  ASSERT_TRUE(read("two.prf")) << messages;
  EXPECT_EQ(lp::nombre_de_points(4), 12);
  EXPECT_EQ(lf::nb_phases, 2);
  EXPECT_EQ(lp::H_ref(6).phase, 2);
  EXPECT_EQ(lp::H_ref(6).label, "(  ?  ?  ?)");
  EXPECT_EQ(lp::angle_min_zone_exclue(1), 35.0f);
  EXPECT_EQ(lp::angle_max_zone_exclue(1), 40.0f);
  EXPECT_EQ(lp::Y(4, 1), 13.0f);

  // Waves against time of flight, with the ten phases whose last waves are named "Phase10".
  text = "IGOR\nWAVES     TOF,       Iobs,   Icalc,  Diff\nBEGIN\n 1000.0 12.0 11.0 1.0\n 1010.0 14.0 13.0 1.0\nEND\n";
  for (int phase = 1; phase <= 10; ++phase)
    text += printed("WAVES     Phase%d, tik%d\nBEGIN\n%12.3f -20\nEND\n", phase, phase, 1000.0f + phase);
  std::ofstream("tof.prf") << text + "X Silent 1\n";
  ASSERT_TRUE(read("tof.prf")) << messages;
  EXPECT_TRUE(lp::tof_data);
  EXPECT_EQ(lp::nombre_de_points(1), 2);
  EXPECT_EQ(lp::X(2, 1), 1010.0f);
  EXPECT_EQ(lf::nb_phases, 10);
  ASSERT_EQ(lp::nombre_de_points(4), 10);
  EXPECT_EQ(lp::H_ref(10).phase, 10);
  EXPECT_EQ(lp::X(10, 4), 1010.0f);
}

TEST_F(LumeoProfiles, SingleCrystalListingByPlotType) {
  std::string text = "title\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n";
  // Five fields of 12 and three of 4 fill 72 characters, so the extra word of the first row starts
  // right after them and becomes part of its label.
  for (int i = 1; i <= 250; ++i)
    text += printed("%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d%s\n", 0.001f * i, 100.0f + i, 99.0f + i, 2.0f, 0.5f, 1, 0,
                    2, i == 1 ? " word" : "");
  std::ofstream("sx.prf") << text;
  lf::f2_vs_f2_plot = lf::stl_axis = false;
  // The three plot-type flags choose what goes on the axes, and they are globals that keep their
  // value between reads. Each part of this test therefore turns off the previous choice before it
  // makes its own.
  lf::flipping_ratio_plot = true;
  ASSERT_TRUE(read("sx.prf")) << messages;
  EXPECT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::nombre_de_points(1), 250);
  // Here X is the running number of the reflection and not the first column. The positions in
  // pattern 4 get the same X although only three patterns are counted.
  EXPECT_EQ(lp::X(250, 1), 250.0f);
  EXPECT_EQ(lp::X(7, 4), 7.0f);
  EXPECT_EQ(lp::Y(7, 2), 106.0f);
  EXPECT_EQ(lp::H_ref(1).label, "(  1  0  2) word") << "the text from column 73";
  EXPECT_EQ(lp::data_file_features(1).short_name, "R+/-_obs");
  EXPECT_EQ(lp::x_legend_text, "reflection number");
  EXPECT_EQ(lf::plot_type, -2);

  lf::flipping_ratio_plot = false;
  lf::f2_vs_f2_plot = true;
  ASSERT_TRUE(read("sx.prf")) << messages;
  EXPECT_EQ(lp::nb_patterns, 1);
  // In this plot the observed value becomes X and the calculated one Y, so row 3 gives the point
  // (103, 102), and a single pattern is enough.
  EXPECT_EQ(lp::X(3, 1), 103.0f);
  EXPECT_EQ(lp::Y(3, 1), 102.0f);
  EXPECT_EQ(lp::data_file_features(1).short_name, "F2calc");
  EXPECT_EQ(lf::y_legend_text, "F2calc");

  lf::f2_vs_f2_plot = false;
  lf::stl_axis = true;
  ASSERT_TRUE(read("sx.prf")) << messages;
  EXPECT_EQ(lp::nb_patterns, 3);
  // The abscissa is now the first column of the file: row 10 holds 0.001 * 10.
  EXPECT_FLOAT_EQ(lp::X(10, 1), 0.01f);

  // Sorted by increasing X when the plot-type choice asks for it.
  std::string reversed = "title\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n";
  // The rows are written from 0.3 down to 0.1 with h equal to the row number. The checks on X, Y
  // and label together show that a row moves as a whole when it is sorted.
  for (int i = 3; i >= 1; --i)
    reversed += printed("%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d\n", 0.1f * i, 10.0f * i, 9.0f * i, 2.0f, 0.5f, i, 0, 0);
  std::ofstream("sorted.prf") << reversed;
  lf::sort_by_x = true;
  ASSERT_TRUE(read("sorted.prf")) << messages;
  // The flags are cleared here because the set-up of the fixture does not reset them for the next
  // test.
  lf::sort_by_x = lf::stl_axis = false;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i, 1), 0.1f * i) << i;
    EXPECT_FLOAT_EQ(lp::X(i, 4), 0.1f * i) << i;
    EXPECT_EQ(lp::Y(i, 1), 10.0f * i) << i;
    EXPECT_EQ(lp::H_ref(i).label, printed("(%3d  0  0)", i)) << i;
  }
}

TEST_F(LumeoProfiles, PairDistributionWithAndWithoutItsPairsFile) {
  // The second point is split over two lines, with its fourth number on the next one, so points
  // are read by number and not by line. The first number after R becomes pattern 1 and the third
  // pattern 2, both times 1000: 0.0123 gives 12.3 and 0.01 gives 10.
  std::ofstream("g.prf") << "title\n# R  G(r)\nPairs file: g.pairs\nNPOINTS : 3\nlegend x\nlegend y\n"
                            "1.0 0.0123 0 -0.004\n1.1 0.02 0\n 0.01\n1.2 0 0 0\n";
  ASSERT_TRUE(read("g.prf")) << messages;
  // A missing pairs file is reported but does not fail the read; the curves are kept and pattern 4
  // stays empty.
  EXPECT_NE(messages.find("g.pairs does not exist in the current directory !"), std::string::npos) << messages;
  EXPECT_EQ(lp::nb_patterns, 4);
  EXPECT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 12.3f);
  EXPECT_FLOAT_EQ(lp::Y(1, 2), -4.0f);
  EXPECT_FLOAT_EQ(lp::Y(2, 2), 10.0f);
  EXPECT_EQ(lp::nombre_de_points(4), 0);
  EXPECT_EQ(lf::y_legend_text, "G(r) * 1000");

  // The list announces two kinds of pair with 2 and 1 entries, so three ticks result. The kind
  // takes the place of the phase: the S-O distance is the third tick and has phase 2.
  std::ofstream("g.pairs") << "pairs\nkinds: 2\nheader\n       2\n       1\n"
                              "Label    bi\n  Pb-O  x\nNum   Rij\n1 2.5000 0.1 4\n2 2.7 0.1 2\n"
                              "Label    bi\nS-O\nNum   Rij\n1 1.48 0.1 8\n";
  ASSERT_TRUE(read("g.prf")) << messages;
  ASSERT_EQ(lp::nombre_de_points(4), 3);
  EXPECT_FLOAT_EQ(lp::X(2, 4), 2.7f);
  EXPECT_EQ(lp::H_ref(1).label, " d=  2.5000 Pb-O mult=   4");
  EXPECT_EQ(lp::H_ref(3).phase, 2);
  EXPECT_EQ(lp::data_file_features(4).short_name, "Distance r (A)");
  EXPECT_EQ(lf::plot_type, -10);

  // Radiog names the pairs file after the quoted name of each phase, which may hold colons and
  // quotes of its own; the pairs listed are those of the first phase.
  const std::string body = "NPOINTS:      3\nlegend x\nlegend y\n1.0 0.0123 0 -0.004\n1.1 0.02 0 0.01\n1.2 0 0 0\n";
  // A colon or quote inside the phase name must not end it, so the file name is what follows the
  // last separator after the closing quote. In the case of two phases the second names no file,
  // and the pairs of the first are still shown.
  for (const std::string phases : {"Pairs file for phase 'PbSO4: the pair distribution' : g.pairs\n",
                                   "Pairs file for phase 'a' : b: 'c'' : g.pairs\n",
                                   "Pairs file for phase '' : g.pairs\n",
                                   "Pairs file for phase 'one: 1' : g.pairs\nPairs file for phase 'two: 2' : \n",
                                   // No blank around the colon, or tabs.
                                   "Pairs file for phase 'PbSO4: x':g.pairs\n",
                                   "Pairs file for phase 'PbSO4: x'\t:\tg.pairs\t\n",
                                   "Pairs file for phase 'a: 'b'' :g.pairs \n"}) {
    std::ofstream("phases.prf") << "Title: Observed-Calculated PDF(r) for g\n# R           Gobs(R)\n" << phases << body;
    ASSERT_TRUE(read("phases.prf")) << phases << messages;
    EXPECT_EQ(messages.find("does not exist"), std::string::npos) << phases << messages;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << phases;
    ASSERT_EQ(lp::nombre_de_points(4), 3) << phases;
    EXPECT_EQ(lp::H_ref(3).label, " d=  1.4800 S-O mult=   8") << phases;
  }
}

// ---------------------------------------------------------------- line-fit results

std::string pmf(int n, int m, const char* points_line = nullptr) {
  std::string text = "Fit of scan\nscan.dat\n  1\n 1.54056 1.54439\n";
  // The caller can replace this line with one of its own, which the last part of the next test
  // uses to leave out the colon.
  text += points_line ? points_line : printed(" Number of points: %d\n", n);
  text += printed(" Number of peaks : %d\n", m);
  text += "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta\n";
  for (int i = 0; i < n; ++i) {
    text += printed("%10.4f%10.2f%10.2f%10.2f%10.2f", 20.0f + 0.01f * i, 100.0f + i, 99.0f + i, 1.0f, 50.0f);
    // Only the first m lines carry the peak columns, so n must not be smaller than m or peaks
    // would be missing. Peak i, counted from 0, stands at 20.5 + i with intensity 1000 + i.
    if (i < m) text += printed("%10.4f%10.2f %10.2f%8.4f%8.4f", 20.5f + i, -10.0f, 1000.0f + i, 0.1f, 0.5f);
    text += "\n";
  }
  return text;
}

TEST_F(LumeoProfiles, LineFitResultsGiveFivePatterns) {
  std::ofstream("fit.pmf") << pmf(500, 12);
  lf::numero_format = 100;
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::data_file_name = "fit.pmf";
  lf::lecture_rietveld_file();
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 5);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(lp::nombre_de_points(p), 500);
  EXPECT_EQ(lp::nombre_de_points(5), 12);
  // The peak parameters are in a vector that counts from 0, while the store counts from 1: element
  // 11 and X(12, 5) are the same twelfth peak, with intensity 1011 at 31.5.
  ASSERT_EQ(lf::Profile_parameter.size(), 12u);
  EXPECT_FLOAT_EQ(lf::Profile_parameter[11].intensity, 1011.0f);
  EXPECT_FLOAT_EQ(lf::Profile_parameter[0].eta, 0.5f);
  EXPECT_FLOAT_EQ(lp::X(12, 5), 31.5f);
  EXPECT_FLOAT_EQ(lp::Y(3, 2), 101.0f);
  // The background takes pattern 4 in this format, which moves the peak positions to pattern 5.
  EXPECT_FLOAT_EQ(lp::Y(3, 4), 50.0f);
  EXPECT_EQ(lp::X(500, 4), lp::X(500, 1));
  EXPECT_EQ(lp::data_file_features(4).short_name, "Background_points");
  EXPECT_EQ(lf::plot_title, "Fit of scan");
  EXPECT_TRUE(lf::pmf_loaded && lf::fit_file_loaded);

  // A fit without peaks is valid: the read succeeds, and the parameters of the twelve earlier
  // peaks must be gone.
  std::ofstream("none.pmf") << pmf(5, 0);
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::data_file_name = "none.pmf";
  lf::lecture_rietveld_file();
  ASSERT_TRUE(lp::ok) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(5), 0);
  EXPECT_TRUE(lf::Profile_parameter.empty());

  // Without the colon after the count line the format is refused. The previous file had no peaks,
  // so pattern 5 is still empty afterwards.
  std::ofstream("colon.pmf") << pmf(5, 1, " Number of points 5\n");
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::data_file_name = "colon.pmf";
  testing::internal::CaptureStderr();
  lf::lecture_rietveld_file();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(lp::ok);
  EXPECT_NE(errors.find("! Erroneous format !"), std::string::npos) << errors;
  EXPECT_EQ(lp::nb_patterns, 0);
  EXPECT_EQ(lp::nombre_de_points(5), 0) << "the store as it was";
}

TEST_F(LumeoProfiles, MorePointsThanTheLimitGrowTheArrays) {
  lp::Max_Points = 4;
  // Both sets of arrays are allocated again after the limit is lowered, so that their size agrees
  // with the limit of 4 before a file of nine points is read.
  lp::allocate_arrays();
  lp::allocate_tmp_arrays();
  std::ofstream("long.prf") << prf(3, 1, {1}, 0, 0, 0, 0, {}, ramp(9, 20.0f, 1.0f), {{20.5f, -1, 1, 0, 0}});
  ASSERT_TRUE(read("long.prf")) << lp::message;
  // The limit rises to exactly the nine points of the file. The ninth point is checked in the
  // observed curve and in the X of the difference curve, so more than one pattern's storage must
  // have grown.
  EXPECT_EQ(lp::Max_Points, 9);
  EXPECT_EQ(lp::Y(9, 1), 108.0f);
  EXPECT_EQ(lp::X(9, 3), 28.0f);
}

// ---------------------------------------------------------------- powder CIF profiles

// A 2theta block: wavelength, a profile loop of the given header and rows and
// a reflection loop of the given rows (h k l phase F2obs F2calc phase d).
std::string block(const std::string& head, const std::string& profile_items, const std::string& points,
                  const std::string& reflections) {
  // The profile loop is followed directly by another item with no blank line between, so the loop
  // has to end at the underscore. The number given there is 3, which is the count of usable rows
  // in the usual data, one of the four having no observed value.
  return "data_test\n" + head + "\nloop_\n" + profile_items + "\n" + points +
         "_pd_proc_number_of_points 3\n\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n"
         " _pd_refln_phase_id\n _refln_F_squared_meas\n _refln_F_squared_calc\n _refln_phase_calc\n"
         " _refln_d_spacing\n" +
         reflections + "\n";
}

const std::string head = "_pd_block_id  sample_one\n_diffrn_radiation_wavelength 1.5406";
const std::string items =
    "_pd_proc_point_id\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total";
// The four rows hold one peculiarity each: a standard uncertainty in brackets, a point in place of
// a value, plain numbers, and a comma as separator.
const std::string rows = "1 10.0 100.5(12) 90.0\n2 10.5 . 95.0\n3 11.0 120.0 110.0\n4 11.5 130,125.0\n";
// The first spacing equals the wavelength, so sin(theta) = 1/2 and 2theta is 60 degrees. The
// second spacing is zero, which cannot be divided by.
const std::string refl = "  1 0 2 1 10.0 11.0 0.0 1.5406\n 1 1 0 2 5.0 6.0 180.0 0.0\n";

TEST_F(LumeoProfiles, CifBlocksFollowTheLoopRules) {
  std::ofstream("small.cif") << block(head, items, rows, refl);
  ASSERT_TRUE(read("small.cif", 105)) << messages;
  EXPECT_EQ(lf::plot_title, "sample_one");
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.5406f);
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(4), 1.5406f);
  ASSERT_EQ(lp::nb_patterns, 4);
  ASSERT_EQ(lp::nombre_de_points(1), 3) << "the line holding '.' adds no point";
  const float x[] = {10.0f, 11.0f, 11.5f}, yo[] = {100.5f, 120.0f, 130.0f}, yc[] = {90.0f, 110.0f, 125.0f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lp::X(i, 1), x[i - 1]);
    EXPECT_EQ(lp::X(i, 3), x[i - 1]);
    EXPECT_EQ(lp::Y(i, 1), yo[i - 1]) << "the standard uncertainty is dropped";
    EXPECT_EQ(lp::Y(i, 2), yc[i - 1]) << "commas separate values";
  }
  ASSERT_EQ(lp::nombre_de_points(4), 2);
  EXPECT_NEAR(lp::X(1, 4), 60.0f, 1.0e-4f) << "d = lambda gives 2theta = 60";
  EXPECT_NEAR(lp::X(2, 4), 60.0f, 1.0e-4f) << "a zero d keeps the previous reflection's angle";
  EXPECT_EQ(lp::H_ref(1).label, "(   1   0   2)");
  EXPECT_EQ(lp::H_ref(2).phase, 2);
  EXPECT_EQ(lp::H_ref(1).F2obs, 10.0f);
  EXPECT_EQ(lp::H_ref(1).F2calc, 11.0f);
  EXPECT_EQ(lp::H_ref(2).phase_calc, 180.0f);
  EXPECT_EQ(lf::nb_phases, 2);
  EXPECT_LT(lp::Y(2, 4), lp::Y(1, 4)) << "the second phase ticks below the first";
  EXPECT_TRUE(lf::cif_profile_loaded && lf::result_file_loaded);
  EXPECT_EQ(lp::data_file_features(4).short_name, "Bragg_position");
  EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)");

  // The title on the next line, the later of two observed columns, real indices.
  std::ofstream("other.cif") << block(
      "_pd_block_id\n  title on its own line\n_diffrn_radiation_wavelength\n 1.5406",
      "_pd_proc_2theta_corrected\n_pd_meas_intensity_total\n_pd_proc_intensity_total\n_pd_calc_intensity_total",
      "10 1 2 3\n11 4 5 6\n", " 1.50 0.00 2.00 1 1 1 0 1.5406\n");
  ASSERT_TRUE(read("other.cif", 105)) << messages;
  EXPECT_EQ(lf::plot_title, "title on its own line");
  EXPECT_EQ(lp::Y(1, 1), 2.0f);
  EXPECT_EQ(lp::Y(2, 1), 5.0f);
  EXPECT_EQ(lp::H_ref(1).label, "(   1.50   0.00   2.00)");
}

TEST_F(LumeoProfiles, CifDiffractogramIdentifiersMakeASeries) {
  // One identifier does not make a series, three do. In either case the profile of the same file
  // is still loaded, with its three usable points.
  for (const auto& [count, series] : {std::pair{1, false}, {3, true}}) {
    std::string text = "data_global\n_pd_block_diffractogram_id \n";
    for (int i = 1; i <= count; ++i) text += " pattern_" + std::to_string(i) + "\n";
    text += "\n" + block(head, items, rows, refl);
    std::ofstream("series.cif") << text;
    // The flag is cleared before each read so that the value checked comes from this file.
    lf::multi_pattern_series = false;
    ASSERT_TRUE(read("series.cif", 105)) << messages;
    EXPECT_EQ(lf::series_count, count);
    EXPECT_EQ(lf::multi_pattern_series, series);
    if (series) {
      EXPECT_EQ(lf::series_index, 1);
    }
    EXPECT_EQ(lp::nombre_de_points(1), 3);
  }
}

TEST_F(LumeoProfiles, TimeOfFlightCifBlocksExchangeTheirAbscissae) {
  // Each row holds both a time and a spacing for the same point. The times are shown first, and
  // the spacings are kept aside for the exchange.
  std::ofstream("tof.cif") << block("_pd_block_id tof",
                                    "_pd_meas_time_of_flight\n_pd_proc_d_spacing\n_pd_proc_intensity_total\n"
                                    "_pd_calc_intensity_total",
                                    "5000 1.0 10 9\n6000 1.2 20 19\n7000 1.4 30 29\n",
                                    " 1 0 0 1 1 1 0 1.1\n 1 1 0 1 1 1 0 1.3\n");
  ASSERT_TRUE(read("tof.cif", 105)) << messages;
  EXPECT_EQ(lp::nb_patterns, 3) << "the Bragg positions wait for the d axis";
  EXPECT_EQ(lp::nombre_de_points(4), 0);
  EXPECT_TRUE(lp::tof_data);
  EXPECT_EQ(lp::x_legend_text, "t.o.f. (microsec.)");
  // The reflections are given by spacing only, so they can be drawn once the axis holds d; the
  // exchange then raises the pattern count from 3 to 4.
  lf::passage_tof_d_cif();
  EXPECT_EQ(lp::nb_patterns, 4);
  ASSERT_EQ(lp::nombre_de_points(4), 2);
  // The comparison is with a double, and 1.3 rounded to float is not equal to it. The spacings
  // must therefore be kept in double precision right into the X array.
  EXPECT_EQ(lp::X(2, 4), 1.3);
  EXPECT_EQ(lp::X(3, 1), 1.4);
  EXPECT_EQ(lp::X(3, 2), 1.4);
  // The way back hides the reflections again and returns the times to X, while the spacings go
  // back to the temporary array, ready for another exchange.
  lf::passage_d_tof_cif();
  EXPECT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::nombre_de_points(4), 0);
  EXPECT_EQ(lp::X(3, 1), 7000.0f) << "the two exchanges restore the pattern";
  EXPECT_EQ(lp::tmp_X(3), 1.4);
}

TEST_F(LumeoProfiles, FailedCifReadsLeaveTheStoreAsItWas) {
  std::ofstream("good.cif") << block(head, items, rows, refl);
  ASSERT_TRUE(read("good.cif", 105)) << messages;
  // This replaces plain text, not a regular expression. If the text to replace were missing, find
  // would return npos and replace would throw, so a case cannot silently test an unbroken file.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string good = block(head, items, "1 20.0 1 2\n2 21.0 3 4\n", refl);
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"nolambda.cif", replaced(good, "_diffrn_radiation_wavelength 1.5406", ""),
       "Wavelength is missing in the CIF file."},
      {"noblock.cif", replaced(good, "_pd_block_id  sample_one", ""),
       "'_pd_block_id' not detected: No profile data included in the CIF file !!"},
      {"value.cif", replaced(good, "2 21.0 3 4", "2 21.0 ? 4"),
       "Error reading X, Yobs and Ycalc data in CIF file (line 10)"},
      {"short.cif", replaced(good, "2 21.0 3 4", "2 21.0 3"), "3 values for 4 columns (line 10)"},
      {"column.cif", replaced(good, "_pd_proc_intensity_total\n", "_pd_other\n"),
       "the profile loop has no observed intensity column (line 4)"},
      {"refl.cif", replaced(good, "180.0 0.0", "180.0 x"), "Error reading reflections in CIF file: _refln_d_spacing x"},
      {"nocalc.cif", replaced(good, " _refln_phase_calc\n", " _refln_other\n"), "reflection loop has no _refln_phase_calc"},
  };
  for (const auto& c : cases) {
    std::ofstream(c.name) << c.text;
    EXPECT_FALSE(read(c.name, 105)) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << c.name;
    EXPECT_EQ(lp::X(3, 1), 11.5f) << c.name;
    EXPECT_EQ(lp::nombre_de_points(4), 2) << c.name;
    EXPECT_EQ(lf::plot_title, "sample_one") << c.name;
  }
}

TEST_F(LumeoProfiles, SingleCrystalPointsSortByAbscissa) {
  lp::nombre_de_points(1) = 3;
  // The points come in as 3, 1, 2 with phases 3, 2, 1, and each Y and label is derived from its X.
  // After sorting, the first reflection must bring phase 2 with it and the last phase 3, which
  // shows that labels and phases move with their points.
  const float x[] = {3, 1, 2};
  for (int i = 1; i <= 3; ++i) {
    lp::X(i, 1) = x[i - 1], lp::Y(i, 1) = 10 * x[i - 1], lp::Y(i, 2) = 20 * x[i - 1];
    lp::H_ref(i).label = "r" + std::to_string(static_cast<int>(x[i - 1])), lp::H_ref(i).phase = 4 - i;
  }
  lf::sort_single_crystal_data();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lp::X(i, 1), i);
    EXPECT_EQ(lp::X(i, 3), i);
    EXPECT_EQ(lp::Y(i, 1), 10.0f * i);
    EXPECT_EQ(lp::Y(i, 2), 20.0f * i);
    EXPECT_EQ(lp::H_ref(i).label, "r" + std::to_string(i));
  }
  EXPECT_EQ(lp::H_ref(1).phase, 2);
  EXPECT_EQ(lp::H_ref(3).phase, 3);
}

// ---------------------------------------------------------------- the refinement program's profile CIF

bool have_gemmi() { return std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") == 0; }

TEST_F(LumeoProfiles, RefinementProgramProfileCifLoadsAsAnIndependentReaderSeesIt) {
  if (!have_gemmi()) GTEST_SKIP() << "python3-gemmi is not installed";
  // The function returns the path of the .prf, and the CIF files are written beside it, hence the
  // parent path.
  const fs::path dir = qvrun_profile(3, true).parent_path();
  const fs::path file = dir / "PBSO4_prof.cif";
  ASSERT_TRUE(fs::exists(file));
  // The script prints title and wavelength, the number of points and the points, then the number
  // of reflections and their spacing, phase and calculated value. The reads from the dump below
  // must follow this order.
  std::ofstream(dir / "dump.py")
      << "import sys, gemmi\n"
         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
         "n = gemmi.cif.as_number\n"
         "out = open(sys.argv[2], 'w')\n"
         "print(b.find_value('_pd_block_id'), n(b.find_value('_diffrn_radiation_wavelength')), file=out)\n"
         "cols = [b.find_loop(t) for t in ('_pd_proc_2theta_corrected', '_pd_proc_intensity_total',"
         " '_pd_calc_intensity_total')]\n"
         "print(len(cols[0]), file=out)\n"
         "for x, yo, yc in zip(*cols): print(n(x), n(yo), n(yc), file=out)\n"
         "refl = [b.find_loop(t) for t in ('_refln_d_spacing', '_pd_refln_phase_id', '_refln_F_squared_calc')]\n"
         "print(len(refl[0]), file=out)\n"
         "for d, p, f in zip(*refl): print(n(d), int(p), n(f), file=out)\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "dump.py").string() + " " + file.string() + " " +
                         (dir / "dump.txt").string())
                            .c_str()),
            0);
  ASSERT_TRUE(read(file.string(), 105)) << messages;
  std::ifstream dump(dir / "dump.txt");
  std::string title;
  double lambda = 0;
  int npts = 0, nref = 0;
  // Reading a string this way stops at the first blank, so the comparison relies on a block name
  // that is a single word.
  dump >> title >> lambda >> npts;
  EXPECT_EQ(lf::plot_title, title);
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), static_cast<float>(lambda));
  ASSERT_EQ(lp::nombre_de_points(1), npts);
  ASSERT_GT(npts, 1000);
  for (int i = 1; i <= npts; ++i) {
    double x, yo, yc;
    dump >> x >> yo >> yc;
    ASSERT_FLOAT_EQ(lp::X(i, 1), static_cast<float>(x)) << i;
    ASSERT_FLOAT_EQ(lp::Y(i, 1), static_cast<float>(yo)) << i;
    ASSERT_FLOAT_EQ(lp::Y(i, 2), static_cast<float>(yc)) << i;
  }
  dump >> nref;
  ASSERT_EQ(lp::nombre_de_points(4), nref) << "one tick per reflection line";
  EXPECT_GT(nref, 100);
  for (int k = 1; k <= nref; ++k) {
    double d, f;
    int phase;
    dump >> d >> phase >> f;
    // The CIF gives spacings and the store holds angles, so the expected angle comes from Bragg's
    // law, 2 asin(lambda / 2d), in degrees. The tolerance allows for rounding in the reader's own
    // conversion.
    const float tth = static_cast<float>(2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / 3.14159265358979);
    ASSERT_NEAR(lp::X(k, 4), tth, 2.0e-4f) << k;
    ASSERT_EQ(lp::H_ref(k).phase, phase) << k;
    ASSERT_FLOAT_EQ(lp::H_ref(k).F2calc, static_cast<float>(f)) << k;
  }
  EXPECT_EQ(lp::nb_patterns, 4);
  EXPECT_EQ(lp::data_file_features(1).short_name, "Yobs");
  EXPECT_EQ(lp::data_file_features(1).format_number, 105);
}


// ---------------------------------------------------------------- Jana profiles


// A Jana profile: its first line(s), reflection lines, then n points from
// 20 degrees by 0.1 (first value ignored), the given ones with sigma 0.
std::string jana_file(const std::string& first, const std::vector<std::string>& reflections, int n,
                      const std::vector<int>& excluded) {
  std::string text = first + "\n";
  for (const std::string& r : reflections) text += r + "\n";
  text += " 999\n";
  for (int i = 1; i <= n; ++i) {
    // A sigma of zero is how this file marks a point as excluded; the other points have 3.
    const bool out = std::find(excluded.begin(), excluded.end(), i) != excluded.end();
    text += printed("%5d %9.2f %9.2f %7.2f %9.4f\n", 99, 100.0f + i, 90.0f + i, out ? 0.0f : 3.0f, 19.9f + 0.1f * i);
  }
  return text + "999.\n";
}


TEST_F(LumeoProfiles, JanaProfilesOfBothFormsAndTheirExcludedPoints) {
  // The 2006 form, one wavelength: (3I4,F5.0,I4,2F10.4).
  std::ofstream("one.prf") << jana_file("2 0 0 1 3", {"   1   0   0   1.   1   20.5000    0.0100",
                                                       "   1   1   0   2.   1   21.0000   -0.0200"},
                                        14, {10, 11, 12});
  ASSERT_TRUE(read("one.prf", 102)) << messages;
  EXPECT_TRUE(lf::jana_loaded);
  ASSERT_EQ(lp::nb_patterns, 4);
  ASSERT_EQ(lp::nombre_de_points(1), 14);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 20.0f) << "the fifth value is the abscissa";
  EXPECT_EQ(lp::Y(1, 1), 101.0f);
  EXPECT_EQ(lp::Y(1, 2), 91.0f);
  EXPECT_EQ(lp::sigma(1, 1), 3.0f);
  ASSERT_EQ(lp::nombre_de_points(4), 2);
  // The position is the angle less the correction that follows it: 20.5 - 0.01 = 20.49, and with
  // the negative correction 21.0 + 0.02 = 21.02.
  EXPECT_FLOAT_EQ(lp::X(1, 4), 20.49f);
  EXPECT_FLOAT_EQ(lp::X(2, 4), 21.02f);
  EXPECT_EQ(lp::H_ref(2).label, "(  1  1  0)");
  // The code of a point is 0 when it is excluded and 1 when it is used. The three neighbouring
  // excluded points 10 to 12 form one region, bounded by the X of the first and the last of them.
  EXPECT_EQ(lp::code(10), 0);
  EXPECT_EQ(lp::code(13), 1);
  ASSERT_EQ(lmo_box::nb_excluded_regions, 1);
  EXPECT_FLOAT_EQ(lp::angle_min_zone_exclue(1), lp::X(10, 1));
  EXPECT_FLOAT_EQ(lp::angle_max_zone_exclue(1), lp::X(12, 1));
  EXPECT_EQ(lp::data_file_features(4).short_name, "Bragg_position");

  // Two wavelengths: three entries a reflection, the third with three indices.
  std::ofstream("two.prf") << jana_file(
      "2 1 0 1 4", {"   1   0   2   1   1.   1   20.5000    0.0100    9.0000   1.000000E+02   20.6000    0.0200"
                    "    9.0000   1.000000E+02"},
      5, {});
  ASSERT_TRUE(read("two.prf", 102)) << messages;
  // One line gives three ticks. The first two are for the two wavelengths, at 20.49 and 20.6 -
  // 0.02 = 20.58; the third repeats the position of the second but leaves out the fourth index in
  // its label.
  ASSERT_EQ(lp::nombre_de_points(4), 3);
  EXPECT_FLOAT_EQ(lp::X(2, 4), 20.58f);
  EXPECT_EQ(lp::X(3, 4), lp::X(2, 4));
  EXPECT_EQ(lp::H_ref(1).label, "(  1  0  2  1)");
  EXPECT_EQ(lp::H_ref(2).lambda_index, 2);
  EXPECT_EQ(lp::H_ref(3).label, "(  1  0  2)");
  EXPECT_EQ(lmo_box::nb_excluded_regions, 0);

  // The 2000 form: the first "." of the first reflection at 21 means four indices; a block file
  // shows its first block; every point excluded leaves no region.
  const std::string line2000 = "   1   0   0   1   1.   2   20.5000    0.0100    5.0000   1.234567E+02";
  std::ofstream("old.prf") << "Block 1\n" + jana_file("1 0", {line2000, line2000}, 4, {1, 2, 3, 4});
  ASSERT_TRUE(read("old.prf", 102)) << messages;
  EXPECT_EQ(lp::nombre_de_points(4), 2);
  EXPECT_EQ(lp::H_ref(1).label, "(  1  0  0  1)");
  EXPECT_EQ(lf::nb_phases, 2);
  EXPECT_EQ(lmo_box::nb_excluded_regions, 0);
  EXPECT_NE(messages.find("Only the first data block of the Jana      file will be displayed"), std::string::npos);
}

TEST_F(LumeoProfiles, FailedJanaReadsLeaveTheStoreAsItWas) {
  const std::string good = "   1   0   0   1.   1   20.5000    0.0100";
  std::ofstream("good.prf") << jana_file("2 0 0 1 3", {good}, 3, {});
  ASSERT_TRUE(read("good.prf", 102)) << messages;
  const std::string at19 = "   1   0   0   1 1.   2   20.5000    0.0100    5.0000   1.234567E+02";
  // In the 2006 form the fourth number of the first line is the number of phases, followed by an
  // index count for each. The cases exceed the limit of phases, leave out counts, and ask for
  // seven indices where six are allowed.
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"phases.prf", jana_file("2 0 0 16 3", {good}, 3, {}), "Max. number of phases > 15 !"},
      {"counts.prf", jana_file("2 0 0 3 3", {good}, 3, {}), "3 phases and fewer index counts"},
      {"dim.prf", jana_file("2 0 0 1 7", {good}, 3, {}), "Dimension limited to 6 !"},
      {"first.prf", jana_file("2", {good}, 3, {}), "Error reading first line of Jana      file !"},
      {"dot.prf", jana_file("1 0", {at19, at19}, 3, {}), "Error reading first line of Jana      file ! (line 2)"},
      {"width.prf", jana_file("1 0", {good, good}, 3, {}), "Unknown Jana      file format !"},
      {"hkl.prf", jana_file("2 0 0 1 3", {"   1   x   0   1.   1   20.5000    0.0100"}, 3, {}),
       "Error reading h, k, l indices! (line 2)"},
      {"end.prf", "2 0 0 1 3\n" + good + "\n", "Error reading \"number of reflection\" line ! (line 2)"},
      {"point.prf", jana_file("2 0 0 1 3", {good}, 3, {}).replace(jana_file("2 0 0 1 3", {good}, 3, {}).find("101.00"), 6, "1o1.00"),
       "Error reading \"X Yobs Ycalc\" line ! (line 4)"},
  };
  for (const auto& c : cases) {
    std::ofstream(c.name) << c.text;
    EXPECT_FALSE(read(c.name, 102)) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 3) << c.name;
    EXPECT_EQ(lp::nombre_de_points(4), 1) << c.name;
  }
}

// ---------------------------------------------------------------- DEBVIN and XND profiles

TEST_F(LumeoProfiles, DebvinAndXndProfilesWithTheirFourthCurveOrReflections) {
  {
    // The braces end the life of the stream, which flushes and closes the file before it is read.
    std::ofstream gra("long.gra");
    for (int i = 0; i < 1500; ++i) gra << printed("%9.3f %9.2f %9.2f %9.2f\n", 10.0f + 0.02f * i, 100.0f + i, 99.0f + i, 5.0f);
  }
  ASSERT_TRUE(read("long.gra", 104)) << messages;
  EXPECT_TRUE(lf::debvin_loaded);
  ASSERT_EQ(lp::nb_patterns, 4);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(lp::nombre_de_points(p), 1500) << p;
  // Formats with a background curve in pattern 4 have as many points there as in the other curves,
  // so code that treats pattern 4 as reflections has to look at the format first.
  EXPECT_EQ(lp::Y(1500, 4), 5.0f) << "pattern 4 is the fourth column, not tick marks";
  EXPECT_EQ(lp::X(1500, 4), lp::X(1500, 1));
  EXPECT_EQ(lp::data_file_features(4).short_name, "Background_points");
  EXPECT_EQ(lp::data_file_features(4).format_number, 104);

  // XND: a "#" first line is the title; a later one starts the points again.
  const std::string plg = "# garnet fit\n1 2 3 4\n# again\n20.0 100 90 7\n20.1 110 95 8\n20.2 120 99 9\n";
  std::ofstream("alone.plg") << plg;
  ASSERT_TRUE(read("alone.plg", 106)) << messages;
  EXPECT_EQ(lf::plot_title, "garnet fit");
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_EQ(lp::X(1, 1), 20.0f);
  // Without a reflection file the fourth column becomes pattern 4. When the file is found, its two
  // reflections take that place instead.
  EXPECT_EQ(lp::nombre_de_points(4), 3);
  EXPECT_EQ(lp::Y(3, 4), 9.0f);
  EXPECT_FALSE(lf::xnd_hkl_file_present);
  // The lower-case profile name finds its reflection file beside it.
  std::ofstream("fit.plg") << plg;
  // Phases are numbered from 0 in this file and from 1 in the store, so the 0 and 1 here become
  // phases 1 and 2.
  std::ofstream("fit.hkl") << "header 1\nheader 2\n"  // phase in column 7, h k l in 9-17, wavelength in 20, 2theta in 22-29
                              "      0   1  0  2  2  20.0500\n"
                              "      1   1  1  0  1  20.1500\n";
  ASSERT_TRUE(read("fit.plg", 106)) << messages;
  EXPECT_TRUE(lf::xnd_hkl_file_present);
  ASSERT_EQ(lp::nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(lp::X(1, 4), 20.05f);
  EXPECT_EQ(lp::H_ref(1).phase, 1);
  EXPECT_EQ(lp::H_ref(1).lambda_index, 2);
  EXPECT_EQ(lp::H_ref(2).phase, 2);
  EXPECT_EQ(lp::H_ref(2).label, "(  1  1  0)");
  EXPECT_EQ(lf::nb_phases, 2);
  EXPECT_LT(lp::Y(1, 4), std::min(lp::Y(1, 1), lp::Y(1, 2))) << "the reflections tick below the profile";
  EXPECT_EQ(lp::data_file_features(4).short_name, "Bragg_position");

  // Failures leave the store as it was.
  const struct {
    const char* name;
    int format;
    std::string text;
    const char* message;
  } cases[] = {
      {"bad.gra", 104, "1 2 3 4\n1 2 x 4\n", "Error reading \"X Yobs Ycalc ...\" line !  (line 2)"},
      {"one.gra", 104, "1 2 3 4\n", "! Erroneous format: NPTS = 1 !"},
      {"none.gra", 104, "\n", "no point"},
      {"bad.plg", 106, "1 2 3 4\n2 3\n", "Error reading \"X Yobs Ycalc ...\" line !  (line 2)"},
  };
  for (const auto& c : cases) {
    std::ofstream(c.name) << c.text;
    EXPECT_FALSE(read(c.name, c.format)) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
    EXPECT_EQ(lp::nombre_de_points(4), 2) << c.name;
  }
  std::ofstream("hkl.plg") << plg;
  // The profile itself is good, but its reflection file has a letter among the indices. That fails
  // the whole read, unlike the absence of the file, which is allowed.
  std::ofstream("hkl.hkl") << "header 1\nheader 2\n      0   x  0  2  2  20.0500\n";
  EXPECT_FALSE(read("hkl.plg", 106));
  EXPECT_NE(messages.find("Error reading h, k, l indices! (line 3)"), std::string::npos) << messages;
  EXPECT_EQ(lp::nombre_de_points(1), 3);
}

// ---------------------------------------------------------------- Rietan-2000 profiles

// A Rietan-2000 .pat of IGOR waves: 5 points (one NaN line), two phases of 10
// and 12 reflections with their indices, and an excluded region given high
// first, then a block that is not read.
std::string rietan_file() {
  std::string text = "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n";
  for (int i = 0; i < 5; ++i) text += printed(" %8.3f %9.2f %9.2f 1.0 5.0\n", 20.0f + 0.1f * i, 100.0f + i, 95.0f + i);
  // The first xrefl block holds a position, yet the test counts only the 22 reflections of the two
  // phases, so this block must not add a tick.
  text += " NaN NaN NaN NaN NaN\nEND\nWAVES/O xrefl, yrefl\nBEGIN\n 20.1 3\nEND\n";
  int h = 0;
  for (const auto& [phase, count] : {std::pair{1, 10}, {2, 12}}) {
    text += "WAVES/O xphase_" + std::to_string(phase) + "\nBEGIN\n";
    // The running number h goes on from one phase to the next, so both position and first index
    // are unique over the file. The first reflection of phase 2 is number 10, with indices 10 1 0.
    for (int k = 0; k < count; ++k) text += printed(" %8.4f 1 2\n", 20.0f + 0.02f * (h + k));
    // The indices come in a block of their own after the positions of the same phase, so the
    // reader has to match the rows by order.
    text += "END\nWAVES/B/O h_" + std::to_string(phase) + ", k_, l_\nBEGIN\n";
    for (int k = 0; k < count; ++k) text += printed("%3d%4d%4d\n", h + k, 1, 0);
    text += "END\n";
    h += count;
  }
  return text + "WAVES Excrg1\nBEGIN\n 20.35 0\n 20.25 0\nEND\nWAVES/O xrefl, yrefl\nnot read\n";
}

TEST_F(LumeoProfiles, RietanProfilesWithPhasesIndicesAndRegions) {
  std::ofstream("fit.pat") << rietan_file();
  ASSERT_TRUE(read("fit.pat", 103)) << messages;
  EXPECT_TRUE(lf::rietan_loaded);
  ASSERT_EQ(lp::nb_patterns, 4);
  ASSERT_EQ(lp::nombre_de_points(1), 5) << "the NaN line adds no point";
  EXPECT_FLOAT_EQ(lp::X(5, 1), 20.4f);
  EXPECT_EQ(lp::Y(5, 2), 99.0f);
  ASSERT_EQ(lp::nombre_de_points(4), 22);
  EXPECT_EQ(lp::H_ref(10).phase, 1);
  EXPECT_EQ(lp::H_ref(11).phase, 2);
  EXPECT_EQ(lp::H_ref(11).label, "( 10  1  0)");
  // The last of the 22 reflections has the running number 21 and stands at 20 + 0.02 * 21 = 20.42.
  EXPECT_FLOAT_EQ(lp::X(22, 4), 20.42f);
  EXPECT_EQ(lf::nb_phases, 2);
  ASSERT_EQ(lmo_box::nb_excluded_regions, 1);
  EXPECT_FLOAT_EQ(lp::angle_min_zone_exclue(1), 20.25f) << "the bounds are put in order";
  EXPECT_FLOAT_EQ(lp::angle_max_zone_exclue(1), 20.35f);

  const std::string good = rietan_file();
  // Only the first occurrence is changed, and the new text has the same length in the cases below
  // apart from open.pat, which is cut before the first END. The damaged index row is the first one
  // of phase 1.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"begin.pat", replaced("bg\nBEGIN\n", "bg\nBEGUN\n"), "! Erroneous format for the begin.pat file !"},
      {"point.pat", replaced("  101.00", "  1o1.00"), "Error readind X, Y, background values (line 5)"},
      {"hkl.pat", replaced("  0   1   0\n", "  x   1   0\n"), "Error reading \"h k l\" line !"},
      {"other.pat", replaced("WAVES/O xrefl", "WAVES/O other"), "Problem reading the data file: erroneous format ?"},
      {"open.pat", good.substr(0, good.find("END")), "the file ends inside the block"},
  };
  // After each failure the 22 reflections of fit.pat must still be there, while the pattern count
  // is the zero that the helper set before the read.
  for (const auto& c : cases) {
    std::ofstream(c.name) << c.text;
    EXPECT_FALSE(read(c.name, 103)) << c.name;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    EXPECT_EQ(lp::nb_patterns, 0) << c.name;
    EXPECT_EQ(lp::nombre_de_points(4), 22) << c.name;
  }
}

}  // namespace
