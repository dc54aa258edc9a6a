// The range dialogs of the INSTRM_0 and XY exports.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_export.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"

#include <QDialog>
#include <QLineEdit>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Sets up a single pattern whose range and step come out as round numbers; tests that need another
// range overwrite these globals before opening a dialog.
class LumeoExportRanges : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lmo_box0::current_pattern = 1;
    // 901 points from 10 to 100 leave 900 intervals, so the step proposed is 90 / 900 = 0.1.
    lp::nombre_de_points(1) = 901;
    lmo_zoom::data_x_min = 10.0f, lmo_zoom::data_x_max = 100.0f;
    // With both limits at zero the dialogs propose the range of the data; the XY dialog otherwise
    // offers the limits stored before.
    b::export_x_min = b::export_x_max = 0.0f;
    lp::x_legend_text = lp::axis_titles[0];
  }
  // The item must be a line edit: for another widget the cast gives null, which is dereferenced at
  // once. Labels are read with their own cast in the tests.
  static std::string Text(QDialog* d, int item) {
    return qobject_cast<QLineEdit*>(skt::ItemWidget(d, item))->text().toStdString();
  }
};

TEST_F(LumeoExportRanges, TheInstrm0RangeAndStep) {
  struct Case {
    const char *low, *high, *step;
    bool ok;
    const char* message;
  };
  // The rows bracket the tolerance at a step of 0.1. Going 0.05 past either end is accepted, while
  // 0.15 below or 0.2 above is refused. An empty step counts as not positive, and text that is no
  // number is refused without a message.
  const Case cases[] = {
      {"9.95", "100", "0.1", true, ""},
      {"9.85", "100", "0.1", false, " !! 2theta_min <    10.000000     !!"},
      {"50", "40", "0.1", false, "!! 2theta_min > 2theta_max !!"},
      {"10", "100.05", "0.1", true, ""},
      {"10", "100.2", "0.1", false, " !! 2theta_max >   100.000000     !!"},
      {"10", "100", "", false, "!! Step in 2theta <= 0 !!"},
      {"abc", "100", "0.1", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.low) + " " + c.high + " " + c.step);
    // Accepted rows and the "abc" row expect an empty message, so the text of the row before must
    // be gone.
    lp::message.clear();
    int layout = -1;
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         // Runs before the typed values go in, and expects the
                                         // same proposal on each pass, whatever the previous pass
                                         // entered.
                                         ExpectLaidOut(d, 10);
                                         EXPECT_EQ(Text(d, 2), "   10.000000");
                                         EXPECT_EQ(Text(d, 6), "    0.100000");
                                       },
                                   .texts = {{2, c.low}, {4, c.high}, {6, c.step}},
                                   .clicks = {8, 9}}});
    b::dialog_box_2theta_limits(layout);
    EXPECT_EQ(responder.seen().at(0).title, "Create INSTRM_0 file:");
    EXPECT_EQ(lp::ok, c.ok);
    EXPECT_EQ(lp::message, c.message);
    if (c.ok) {
      EXPECT_EQ(layout, 0) << "the second layout ticked";
    }
  }
  // 7 is a value the test picks to show that Cancel leaves the argument alone; the 50 typed must
  // not reach the stored minimum either.
  int layout = 7;
  skt::ItemResponder responder({{.texts = {{2, "50"}}, .clicks = {10}}});
  b::dialog_box_2theta_limits(layout);
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(layout, 7);
  EXPECT_EQ(b::export_x_min, 10.0f) << "Cancel keeps the proposed range";
}

TEST_F(LumeoExportRanges, TheXyRangeIsProposedAgain) {
  {
    int header = -1, esd = -1;
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 8);
                                         EXPECT_EQ(Text(d, 2), "  10.00000");
                                       },
                                   .texts = {{2, "20"}, {4, "30"}},
                                   .clicks = {5, 6, 7}}});
    // Items 5 and 6 flip the two results: clicking both gives header 0 and esd 1, while the last
    // call of this test clicks neither and gets 1 and 0.
    b::dialog_box_2theta_limits_xy(header, esd);
    EXPECT_TRUE(lp::ok);
    EXPECT_EQ(header, 0);
    EXPECT_EQ(esd, 1);
  }
  {
    // Another axis title turns the label into X_min. The field now offers the 20 stored by the
    // last OK, but the label still quotes the data's own limit, 10.
    lp::x_legend_text = lp::axis_titles[3];  // Q
    int header = -1, esd = -1;
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         EXPECT_EQ(Text(d, 2), "  20.00000");
                                         EXPECT_EQ(qobject_cast<QLabel*>(skt::ItemWidget(d, 1))->text().toStdString(),
                                                   "X_min (  10.00000) :");
                                       },
                                   .texts = {{2, "9.95"}, {4, "120"}},
                                   .clicks = {7}}});
    b::dialog_box_2theta_limits_xy(header, esd);
    EXPECT_FALSE(lp::ok) << "no tolerance below the data";
    EXPECT_EQ(lp::message, " !! 2theta_min <   10.00000       !!");
  }
  // lp::ok is false from the refusal just before, so finding it true shows that this call set it.
  // The 120 typed lies beyond the data, which end at 100.
  int header = -1, esd = -1;
  skt::ItemResponder responder({{.texts = {{2, "10"}, {4, "120"}}, .clicks = {7}}});
  b::dialog_box_2theta_limits_xy(header, esd);
  EXPECT_TRUE(lp::ok) << "the upper limit is not compared with the data";
  EXPECT_EQ(header, 1);
  EXPECT_EQ(esd, 0);
}

// Limits that the fields round to their decimals (Q from 0.7109122 to 0.8490744 A-1 shown as
// 0.71091 and 0.84907): the range as offered, or typed as shown, is the data's own range; a number
// more than half the last decimal shown below the data is still refused.
TEST_F(LumeoExportRanges, TheRangeOfferedIsTheDataRangeInTheDecimalsShown) {
  lmo_zoom::data_x_min = 0.7109122f, lmo_zoom::data_x_max = 0.8490744f;
  lp::nombre_de_points(1) = 40;
  lp::x_legend_text = lp::axis_titles[3];
  struct Case {
    std::vector<std::pair<int, std::string>> texts;
    bool ok;
    const char* message;
  };
  // Half the last decimal shown is 0.000005. The typed 0.71091 is about 0.0000022 below the data
  // and passes; 0.710906 is about 0.0000062 below and is refused, as is 0.7109.
  const Case cases[] = {
      {{}, true, ""},
      {{{2, "0.71091"}, {4, "0.84907"}}, true, ""},
      {{{2, "0.7109"}}, false, " !! 2theta_min <    0.71091       !!"},
      {{{2, "0.710906"}}, false, " !! 2theta_min <    0.71091       !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.empty() ? "as offered" : c.texts[0].second);
    lp::message.clear();
    // Cleared on each pass so that the fields offer the data range again and not what the pass
    // before stored.
    b::export_x_min = b::export_x_max = 0.0f;
    int header = -1, esd = -1;
    skt::ItemResponder responder({skt::ItemAnswer{.texts = c.texts, .clicks = {7}}});
    b::dialog_box_2theta_limits_xy(header, esd);
    EXPECT_EQ(lp::ok, c.ok);
    EXPECT_EQ(lp::message, c.message);
    if (!c.ok) continue;
    // Exact equality is intended: the value kept is the data's own float, not 0.71091 read back
    // from the field.
    EXPECT_EQ(b::export_x_min, lmo_zoom::data_x_min);
    EXPECT_EQ(b::export_x_max, lmo_zoom::data_x_max);
  }
  int layout = -1;
  skt::ItemResponder responder({skt::ItemAnswer{.clicks = {9}}});
  b::dialog_box_2theta_limits(layout);
  EXPECT_TRUE(lp::ok) << lp::message;
  EXPECT_EQ(b::export_x_min, lmo_zoom::data_x_min);
  EXPECT_EQ(b::export_x_max, lmo_zoom::data_x_max);
  // 40 points give 39 intervals and a step of about 0.0035426. The field has six decimals, so a
  // step read back from its text would be rounded and would fail this comparison.
  EXPECT_EQ(b::export_x_step, (lmo_zoom::data_x_max - lmo_zoom::data_x_min) / 39.0f) << "the step as offered, whole";
}

// Times of flight up to a million microseconds: the fields propose the range in full, so that OK
// takes it as proposed, and the labels and refusals give the limits in full (they were asterisks).
TEST_F(LumeoExportRanges, RangesOfTimesOfFlightAreWrittenWhole) {
  // The fixture's 901 points still apply, so the step proposed is 900000 / 900 = 1000.
  lmo_zoom::data_x_min = 100000.0f, lmo_zoom::data_x_max = 1000000.0f;
  lp::x_legend_text = lp::axis_titles[1];
  {
    int layout = -1;
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         // Smaller numbers are padded to 12 characters, as the
                                         // step here is; these limits need 13 and 14, and the text
                                         // must grow instead of being cut.
                                         EXPECT_EQ(Text(d, 2), "100000.000000");
                                         EXPECT_EQ(Text(d, 4), "1000000.000000");
                                         EXPECT_EQ(Text(d, 6), " 1000.000000");
                                         EXPECT_EQ(qobject_cast<QLabel*>(skt::ItemWidget(d, 3))->text().toStdString(),
                                                   "2theta_max (1000000.000000 deg.) :");
                                       },
                                   .clicks = {9}}});
    b::dialog_box_2theta_limits(layout);
    EXPECT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(b::export_x_max, 1000000.0f);
  }
  struct Case {
    const char *low, *high;
    const char* message;
  };
  // In the second row both limits lie above the data, and the message names the lower one. The
  // spaces before the closing marks are part of the expected text.
  const Case cases[] = {
      {"90000", "1000000", " !! 2theta_min < 100000.000000    !!"},
      {"1100000", "1200000", " !! 2theta_min > 1000000.000000   !!"},
      {"100000", "1100000", " !! 2theta_max > 1000000.000000   !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.low) + " " + c.high);
    lp::message.clear();
    int layout = -1;
    skt::ItemResponder responder({{.texts = {{2, c.low}, {4, c.high}}, .clicks = {9}}});
    b::dialog_box_2theta_limits(layout);
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(lp::message, c.message);
  }
  // The dialogs above have stored limits, so they are cleared to make the XY dialog propose the
  // data range.
  b::export_x_min = b::export_x_max = 0.0f;
  int header = -1, esd = -1;
  skt::ItemResponder responder({{.look =
                                     [](QDialog* d) {
                                       EXPECT_EQ(Text(d, 2), "100000.00000");
                                       EXPECT_EQ(qobject_cast<QLabel*>(skt::ItemWidget(d, 1))->text().toStdString(),
                                                 "X_min (100000.00000) :");
                                     },
                                 .texts = {{2, "99000"}},
                                 .clicks = {7}}});
  b::dialog_box_2theta_limits_xy(header, esd);
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, " !! 2theta_min < 100000.00000     !!");
}

}  // namespace

namespace {

TEST_F(LumeoExportRanges, ColumnsOfTheMulticolumnAndXyyExports) {
  namespace lp = lumeo_params;
  // Raised before the arrays are allocated; the loop below then writes traces up to index 30.
  lp::Max_Patterns = 30;  // room for two columns
  lp::allocate_arrays();
  lp::nb_patterns = 25;
  for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
  for (int i = 1; i <= 25; ++i) {
    // Gives 1 for odd numbers and 0 for even ones, so 13 patterns are plotted and 12 hidden.
    lp::trace_pattern(i) = i % 2;  // the odd ones plotted
    lp::data_file_features(i).short_name = "a_rather_long_pattern_name_" + std::to_string(i) + ".dat";
  }
  // Must be set before the dialog opens. Each pattern i takes three items: its label 2 + 3 * (i -
  // 1), then its X box and its Y box. Pattern 25 ends at item 76, and OK is item 77.
  b::nb_item = 3 * 25 + 3;
  std::vector<int> x, y;
  {
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 78);
                                         // Item 62 is the label of pattern 21, the first one in
                                         // the second column, so a column holds 20 patterns.
                                         EXPECT_EQ(skt::ItemWidget(d, 2 + 3 * 20)->x(), skt::ItemWidget(d, 77)->x())
                                             << "OK under the second column";
                                         // The name is cut to its first 17 characters after the
                                         // number.
                                         EXPECT_EQ(qobject_cast<QLabel*>(skt::ItemWidget(d, 2))->text().toStdString(),
                                                   "  1- a_rather_long_pat");
                                       },
                                   .clicks = {3, 77}}});  // untick pattern 1's X
    b::save_colonnes_dialog_box(x, y);
    EXPECT_TRUE(lp::ok);
    ASSERT_EQ(x.size(), 25u);
    // The results count from zero while patterns count from one: x[0] is pattern 1, x[2] pattern 3
    // and y[1] pattern 2.
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(x[2], 1);
    EXPECT_EQ(y[1], 0) << "a hidden pattern starts unticked";
  }
  {
    // The same patterns: the ticks of the last OK; every box unticked is refused.
    std::vector<int> clicks;
    for (int i = 1; i <= 25; i += 2) {  // the even patterns start unticked
      // A click toggles a box, and the X box of pattern 1 was left unticked by the last OK, so
      // clicking it would tick it again. Pattern 3 gives clicks 9 and 10, pattern 25 gives 75 and
      // 76.
      if (i != 1) clicks.push_back(3 + 3 * (i - 1));
      clicks.push_back(4 + 3 * (i - 1));
    }
    clicks.push_back(77);
    lp::message.clear();
    skt::ItemResponder responder({{.clicks = clicks}});
    b::save_colonnes_dialog_box(x, y);
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(lp::message, "! No selected column !");
  }
  // Two items for each pattern this time, 2 * 25 + 3 = 53, with OK at item 52.
  b::nb_item = 2 * 25 + 3;
  std::vector<int> only_y;
  skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 53); }, .clicks = {52}}});
  b::save_colonnes_yy_dialog_box(only_y);
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(responder.seen().at(0).title, "Select Y columns to save:");
  // Pattern 25 is odd and so plotted; its box starts ticked and needs no click.
  EXPECT_EQ(only_y[24], 1);
  lp::nb_patterns = 0;
}

}  // namespace
