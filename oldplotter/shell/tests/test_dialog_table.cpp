// Every value dialog of lumeo answered with typed values and OK, then with the same values and
// Cancel: OK stores exactly what was typed, Cancel leaves the whole state as it was.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_export.h"
#include "lmo_box_graduations.h"
#include "lmo_box_offsets.h"
#include "lmo_box_resolution.h"
#include "lmo_box_search.h"
#include "lmo_box_styles.h"
#include "lmo_box_xspace.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_services.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"

#include <functional>
#include <map>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace b = lmo_box;
namespace b0 = lmo_box0;
namespace skt = second_kit::testing;

// The state the dialogs write, as one comparable record.
struct State {
  // X and Y alternate here, three points for each of patterns 1 to 3, which makes 18 floats.
  std::vector<float> points;
  std::vector<int> styles;
  std::vector<float> per_pattern;
  std::vector<float> scalars;
  std::vector<int> flags;
  std::map<std::string, std::string> applications;
  std::string texts;
  // The comparison goes member by member and is exact: floats get no tolerance, so even a rounding
  // difference left by Cancel counts as a change, and a NaN in any field would make a snapshot
  // differ from itself.
  bool operator==(const State&) const = default;
};

// Copies the globals by value, so a record taken before a dialog stays fixed while the dialog
// writes. A variable that a new dialog writes has to be added here: without it Cancel could alter
// it unnoticed, and the OK run would seem to change nothing.
State Snapshot() {
  State s;
  for (int p = 1; p <= 3; ++p) {
    for (int j = 1; j <= 3; ++j) s.points.insert(s.points.end(), {static_cast<float>(lp::X(j, p)), static_cast<float>(lp::Y(j, p))});
    const lp::style_record& f = lp::pattern_features(p);
    // The size goes into a vector of ints, so it is scaled by 100 first: 3.5 is kept as 350 and
    // two decimals survive the cast.
    s.styles.insert(s.styles.end(), {f.color, f.marker, static_cast<int>(f.size * 100), f.style, f.pen_width});
    s.per_pattern.insert(s.per_pattern.end(), {lp::longueur_d_onde(p), lp::p1(p), lp::offset_X(p), lp::offset_Y(p),
                                               lp::total_offset_X(p), lp::total_offset_Y(p)});
  }
  s.scalars = {b::zero_shift_z1, b::zero_shift_z2, b::zero_shift_z3, lp::shift_x, lp::shift_y, b::total_shift_x,
               b::total_shift_y, lp::offset_x, lp::offset_y, b::export_x_min, b::export_x_max, b::export_x_step};
  s.scalars.insert(s.scalars.end(), b::fit_params.begin(), b::fit_params.end());
  s.scalars.insert(s.scalars.end(), ls::resolution_uvwxyz.begin(), ls::resolution_uvwxyz.end());
  s.scalars.insert(s.scalars.end(), {ls::peak_detection_thresholds[0], ls::peak_detection_thresholds[1],
                                     ls::background_threshold, lp::prf_tics[0], lp::prf_tics[1],
                                     lp::prf_diff_shift});
  s.flags = {lp::X_space, lp::cw_data, lp::tof_data, lp::ed_data, b::landscape, b::x_shifted, b::y_shifted,
             b::diffractometer_choice, ls::plot_3d_pen_width, ls::plot_3d_color, b::smoothing_iterations,
             b::peaks_search_type, lp::peak_search_write_2T, lmo_zoom::x_major_intervals,
             lmo_zoom::y_minor_intervals, lmo_zoom::auto_x_graduations, ls::grid_x, ls::grid_y,
             b::write_x_graduations, b::write_y_graduations};
  s.applications = ls::system_applications;
  // Replaces or adds the EDITOR entry in the copied map only, with the path that run_program_path
  // gives; the settings map itself is not written here.
  s.applications["EDITOR"] = ls::run_program_path("EDITOR");
  s.texts = lp::x_legend_text;
  return s;
}

// Gives the dialogs three small patterns to work on. The values are simple multiples, so the
// results expected in the table can be worked out by hand.
class LumeoDialogTable : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::nb_patterns = 3;
    // Every trace is switched off up to Max_Patterns before the first three are switched on, so a
    // trace left on by another test cannot join in.
    for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
    for (int p = 1; p <= 3; ++p) {
      lp::trace_pattern(p) = 1;
      lp::nombre_de_points(p) = 3;
      // X runs 10, 20, 30 in each pattern and Y is constant at 50, 100 or 150. The limits set
      // below, 10 and 30, are the ends of this X range and must follow it if the points change.
      for (int j = 1; j <= 3; ++j) lp::X(j, p) = 10.0f * j, lp::Y(j, p) = 50.0f * p;
      lp::longueur_d_onde(p) = 1.5406f;
    }
    lmo_zoom::data_x_min = 10.0f, lmo_zoom::data_x_max = 30.0f;
    b0::current_pattern = 1;
    b0::same_for_all = false;
  }
  void TearDown() override {
    lp::nb_patterns = 0;
    LumeoDialogTest::TearDown();
  }
};

TEST_F(LumeoDialogTable, OkStoresWhatWasTypedAndCancelChangesNothing) {
  // One row of the table: how to open a dialog, how to answer it, and what must hold afterwards.
  // The rows run in order on shared globals, and only part of the state is reset between them.
  struct Case {
    const char* dialog;
    std::function<void()> open;
    // The last click must be the OK button, since the loop derives the Cancel answer by dropping
    // that item number.
    skt::ItemAnswer ok;             // typed values and OK
    int cancel;                     // the item that cancels (0: Escape)
    std::function<void()> check;    // the state after OK
    // The empty default keeps the call in the loop valid for rows that need no preparation;
    // calling an empty std::function would throw.
    std::function<void()> prepare = [] {};  // before each answer: what Cancel itself sets
  };
  // Named variables that the rows capture by reference; -1 is the pattern argument of the row that
  // offsets all patterns, which also sets same_for_all around its call.
  int one = 1, all = -1;
  const Case cases[] = {
      {"style", [&] { b::dialog_box_select_style(one); }, {.clicks = {5, 8}}, 9,
       [] { EXPECT_EQ(lp::pattern_features(1).style, 3); }},
      {"pen width", [&] { b::dialog_box_select_pen_width(one); }, {.texts = {{2, "4"}}, .clicks = {3}}, 4,
       [] { EXPECT_EQ(lp::pattern_features(1).pen_width, 4); }},
      {"marker", [&] { b::dialog_box_select_marker(one); }, {.texts = {{11, "3.5"}}, .clicks = {4, 12}}, 13, [] {
         EXPECT_EQ(lp::pattern_features(1).marker, 3);
         EXPECT_EQ(lp::pattern_features(1).size, 3.5f);
       }},
      {"native X space", [] { b::dialog_box_x_space(); }, {.clicks = {2, 5}}, 6, [] { EXPECT_TRUE(lp::tof_data); }},
      {"X space transformation", [] {
         // A stand-in for the conversion of the calculations, which the program installs.
         b::x_space_conversion = [](const std::string& from, const std::string& to) {
           // Accepts just one pair, 2theta to d, so the row passes only if the dialog asks for the
           // conversion from the space set by X_space = 1 to the one it then stores as 3.
           return from == "2theta" && to == "d";
         };
         b::change_x_space_from_x1_to_x2();
         // Uninstalled after each opening, so that no later row runs with this conversion in
         // place.
         b::x_space_conversion = nullptr;
       },
       {.clicks = {10, 13}}, 14, [] { EXPECT_EQ(lp::X_space, 3); }},
      {"wavelength", [&] { b::select_longueurdonde(one); }, {.texts = {{2, "0.7093"}}, .clicks = {3}}, 4,
       [] { EXPECT_EQ(lp::longueur_d_onde(1), 0.7093f); }},
      {"coefficient", [&] { b::coefficient_passage(one); }, {.texts = {{2, "5000"}}, .clicks = {3}}, 4,
       [] { EXPECT_EQ(lp::p1(1), 5000.0f); }},
      {"zero shifts", [] { b::dialog_box_zero_shifts(); }, {.texts = {{2, "0.5"}, {4, "0"}, {6, "0"}}, .clicks = {7}},
       8, [] {
         // The typed shift is subtracted from X: the first point of pattern 3 goes from 10 to 9.5,
         // with the other two terms at zero.
         EXPECT_EQ(b::zero_shift_z1, 0.5f);
         EXPECT_FLOAT_EQ(lp::X(1, 3), 9.5f);
       }},
      {"shifts", [] { b::dialog_box_shifts(); }, {.texts = {{2, "1"}, {4, "2"}}, .clicks = {5}}, 6, [] {
         // The shift grows with the pattern number. With 1 typed for X, pattern 3 moves by two
         // steps, 10 + 2 * 1 = 12; with 2 typed for Y, pattern 2 moves by one, 100 + 1 * 2 = 102.
         EXPECT_EQ(lp::X(1, 3), 12.0f);
         EXPECT_EQ(lp::Y(1, 2), 102.0f);
       }},
      {"offsets of a pattern", [&] { b::dialog_box_offsets(one); }, {.texts = {{2, "3"}, {4, "4"}}, .clicks = {5}}, 6,
       [] { EXPECT_EQ(lp::total_offset_Y(1), 4.0f); }},
      {"offsets of all", [&] {
         // Set only around the call, because the fixture and the other rows expect it to be false.
         b0::same_for_all = true;
         b::dialog_box_offsets(all);
         b0::same_for_all = false;
       },
       {.texts = {{2, "2"}, {4, "0"}}, .clicks = {5}}, 6, [] {
         // Unlike the shifts, an offset for all is the same for each pattern: pattern 2 moves by
         // the 2 typed, from 10 to 12.
         EXPECT_EQ(lp::X(1, 2), 12.0f);
         EXPECT_EQ(lp::total_offset_X(2), 2.0f);
       }},
      {"orientation", [] { b::orientation_box(); }, {.clicks = {1, 3}}, 0, [] { EXPECT_TRUE(b::landscape); }},
      {"diffractometer", [] { b::dialog_box_diffractometer(); }, {.clicks = {7, 14}}, 15,
       [] { EXPECT_EQ(b::fit_params[3], 0.113f); }},
      {"own resolution", [] { b::dialog_box_u_v_w(); },
       {.texts = {{4, "0.1"}, {6, "-0.1"}, {8, "0.2"}, {10, "0.3"}}, .clicks = {11}}, 12,
       [] { EXPECT_EQ(ls::resolution_uvwxyz, (std::array{0.1f, -0.1f, 0.2f, 0.0f, 0.0f, 0.3f})); }},
      {"Caglioti", [] {
         float low = 10, high = 150;
         b::dialog_box_caglioti_params(low, high);
       },
       {.texts = {{4, "0.2"}}, .clicks = {15}}, 16, [] { EXPECT_EQ(ls::resolution_uvwxyz[0], 0.2f); }},
      {"resolution function", [] {
         float low = 10, high = 150;
         b::dialog_box_irf_hg_hl(low, high, -1);
       },
       {.texts = {{13, "0.6"}}, .clicks = {20}}, 21, [] { EXPECT_EQ(ls::resolution_uvwxyz[4], 0.6f); }},
      {"INSTRM_0 range", [] {
         int layout = 0;
         b::dialog_box_2theta_limits(layout);
       },
       {.texts = {{2, "12"}, {6, "0.5"}}, .clicks = {9}}, 10, [] {
         // The row's preparation sets 10, 30 and 10, which is the data range and its step, (30 -
         // 10) / (3 - 1) = 10. Values that opening the dialog proposes are thus already in the
         // snapshot and do not count as a change made by Cancel.
         EXPECT_EQ(b::export_x_min, 12.0f);
         EXPECT_EQ(b::export_x_step, 0.5f);
       },
       [] { b::export_x_min = 10.0f, b::export_x_max = 30.0f, b::export_x_step = 10.0f; }},
      {"XY range", [] {
         int header = 0, esd = 0;
         b::dialog_box_2theta_limits_xy(header, esd);
       },
       {.texts = {{2, "15"}, {4, "25"}}, .clicks = {7}}, 8, [] { EXPECT_EQ(b::export_x_max, 25.0f); }},
      {"peak thresholds", [] { b::dialog_box_peak_thresholds(); },
       {.texts = {{2, "0.04"}, {13, "5"}}, .clicks = {9, 15, 16}}, 17, [] {
         EXPECT_EQ(ls::peak_detection_thresholds[0], 0.04f);
         EXPECT_EQ(b::smoothing_iterations, 5);
         EXPECT_EQ(b::peaks_search_type, 3);
         EXPECT_TRUE(lp::peak_search_write_2T);
       },
       [] { b::smoothing_iterations = 3; }},
      {"background threshold", [] { b::dialog_box_background_threshold(); },
       {.texts = {{2, "0.09"}, {4, "2"}}, .clicks = {6}}, 7, [] { EXPECT_EQ(ls::background_threshold, 0.09f); },
       [] { b::smoothing_iterations = 3; }},
      {"graduations", [] { b::dialog_box_graduations(); }, {.positions = {{2, 6}, {11, 2}}, .clicks = {13}}, 14, [] {
         EXPECT_EQ(lmo_zoom::x_major_intervals, 6);
         EXPECT_EQ(lmo_zoom::y_minor_intervals, 2);
       },
       [] { lmo_zoom::auto_x_graduations = false, lmo_zoom::auto_y_graduations = false; }},
      {"grid", [] { b::dialog_box_grille(); }, {.clicks = {2, 3}}, 4, [] { EXPECT_TRUE(ls::grid_y); },
       [] { ls::grid_y = false; }},
      {"graduation labels", [] { b::dialog_box_write_grad(); }, {.clicks = {1, 3}}, 4,
       [] { EXPECT_FALSE(b::write_x_graduations); }, [] { b::write_x_graduations = true; }},
      {"tick positions", [] { b::dialog_box_tics_positions(); }, {.texts = {{4, "2.5"}}, .clicks = {7}}, 8,
       [] { EXPECT_EQ(lp::prf_tics[1], 2.5f); }},
      {"system applications", [] { lumeo_services::define_system_applications(); },
       {.texts = {{5, "/usr/bin/browser"}}, .clicks = {22}}, 23,
       [] { EXPECT_EQ(ls::system_applications["BROWSER"], "/usr/bin/browser"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    // Earlier rows move the points, so they are put back each time; otherwise sums such as 10 + 2
    // = 12 would depend on the order of the table.
    for (int p = 1; p <= 3; ++p)
      for (int j = 1; j <= 3; ++j) lp::X(j, p) = 10.0f * j, lp::Y(j, p) = 50.0f * p;
    lp::X_space = 1;
    lp::cw_data = true, lp::tof_data = lp::ed_data = false;
    b::x_shifted = b::y_shifted = false;
    b::diffractometer_choice = 0;
    // Has to come before the snapshot, or the prepared values would themselves show up as a
    // difference.
    c.prepare();
    const State before = Snapshot();
    {
      skt::ItemAnswer cancel = c.ok;
      // Removes every click equal to the last one, so the OK number must not occur earlier in the
      // list, and the list must not be empty. For the peak thresholds {9, 15, 16} becomes {9, 15},
      // and 17 is then added to cancel.
      cancel.clicks.erase(std::remove_if(cancel.clicks.begin(), cancel.clicks.end(),
                                         [&](int k) { return k == c.ok.clicks.back(); }),
                          cancel.clicks.end());
      if (c.cancel)
        cancel.clicks.push_back(c.cancel);
      else
        cancel.escape = true;
      // Each responder lives in its own block, so this one is destroyed before the one that
      // answers OK is created.
      skt::ItemResponder responder({cancel});
      c.open();
      // Exactly one dialog must have appeared. A failed ASSERT ends the whole test, so the
      // remaining rows are not run.
      ASSERT_EQ(responder.seen().size(), 1u);
    }
    EXPECT_TRUE(Snapshot() == before) << "Cancel changed the state";
    {
      skt::ItemResponder responder({c.ok});
      c.open();
      ASSERT_EQ(responder.seen().size(), 1u);
    }
    // Guards against a row that proves nothing: its answer must differ from the state left by the
    // rows before it. The Caglioti row types 0.2 where an earlier row stored 0.1.
    EXPECT_FALSE(Snapshot() == before);
    c.check();
  }
}

}  // namespace
