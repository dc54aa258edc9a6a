// Sum, difference and average of shown patterns in the extra slot.
#include <gtest/gtest.h>

#include "lmo_calc.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QDialog>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;

// Each test fills numbered patterns through Add, runs an arithmetic routine or a menu command, and
// checks the numbers it leaves in the store. A result curve goes to the slot after the last
// pattern and is flagged by extra_pattern. The tests write that slot as a literal, 4 after three
// Add calls, so they rely on SetUp leaving nb_patterns at 0. The store, its messages and the
// settings are global, which is why SetUp rebuilds them and TearDown resets the test windows.
class LumeoArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // read_lumeo_set reads the settings.
    std::ofstream(suite_testing::scratch_path() / "lumeo.set") << "[OPTIONS]\n sigma_arrays = y\n";
    lp::start_store(true);  // messages recorded in `message`
    lumeo_settings::read_lumeo_set(false);
    ASSERT_TRUE(lp::sigma_arrays);
    // Cleared last, so that a test finding the message empty knows the routine itself reported
    // nothing.
    lp::message.clear();
  }
  void TearDown() override {
    lp::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }
  // A shown pattern of n points from x0 in steps of 0.02, Y = scale (i + 1).
  static int Add(int n, float x0, float scale, float sigma = 0.0f) {
    // Patterns are numbered from 1, hence the increment before use.
    const int k = ++lp::nb_patterns;
    for (int i = 1; i <= n; ++i) {
      // Two patterns with the same x0 get identical X values, because both go through the same
      // float expression.
      lp::X(i, k) = x0 + 0.02f * (i - 1);
      lp::Y(i, k) = scale * i;
      lp::sigma(i, k) = sigma;
    }
    lp::nombre_de_points(k) = n;
    lp::trace_pattern(k) = 1;
    lp::sigma_read(k) = sigma > 0.0f ? 1 : 0;
    return k;
  }
  // As a member it is built before SetUp and destroyed after TearDown, so it covers both.
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoArithmetic, TheSumTakesPatternsOfTheReferenceLengthWhereXAgrees) {
  Add(1000, 10.0f, 1.0f);
  const int b = Add(1000, 10.0f, 2.0f);
  Add(999, 10.0f, 100.0f);
  // Half a step: point 10 stands at 10.19 here against 10.18 in the reference, too far to be
  // summed.
  lp::X(10, b) += 0.01f;
  lc::addition();
  ASSERT_EQ(lp::extra_pattern, 1);
  const int r = 4;
  EXPECT_EQ(lp::nombre_de_points(r), 1000);
  // Points 5 hold 5 and 10; the 999-point pattern would have added another 500.
  EXPECT_FLOAT_EQ(lp::Y(5, r), 15.0f) << "the 999-point pattern is left out";
  EXPECT_FLOAT_EQ(lp::Y(10, r), 10.0f) << "only the reference where X differs by 0.01";
  EXPECT_EQ(lp::X(10, r), lp::X(10, 1));
  EXPECT_EQ(lp::data_file_features(r).title, "summed_curve");
  EXPECT_TRUE(lp::message.empty()) << lp::message;

  // With b hidden, the 999-point pattern is the only other one shown, so the reference has no
  // partner and the earlier result is withdrawn.
  lp::trace_pattern(b) = 0;
  lc::addition();
  EXPECT_EQ(lp::extra_pattern, 0);
  EXPECT_NE(lp::message.find("! X values are not identical !"), std::string::npos);
}

TEST_F(LumeoArithmetic, TheDifferenceMatchesShiftedPointsAndFailsWithoutCommonX) {
  Add(100, 10.0f, 3.0f);
  const int b = Add(100, 10.02f, 1.0f);  // one step later
  lc::soustraction("CMD");
  ASSERT_EQ(lp::extra_pattern, 1);
  const int r = 3;
  EXPECT_EQ(lp::nombre_de_points(r), 99) << "point 1 of the first pattern has no partner";
  EXPECT_FLOAT_EQ(lp::X(1, r), lp::X(1, b));
  // Point 2 of the first pattern (3 x 2) pairs with point 1 of the second (1 x 1), which gives 5.
  EXPECT_FLOAT_EQ(lp::Y(1, r), 3.0f * 2 - 1.0f);
  EXPECT_EQ(lp::data_file_features(r).title, "difference_curve");

  for (int i = 1; i <= 100; ++i) lp::X(i, b) = 10.01f + 0.02f * (i - 1);  // half a step off
  lc::soustraction("CMD");
  EXPECT_EQ(lp::extra_pattern, 0);
  EXPECT_NE(lp::message.find("! X values are not identical !"), std::string::npos);
}

TEST_F(LumeoArithmetic, TheAverageCombinesSigmasInQuadrature) {
  Add(5, 10.0f, 1.0f, 3.0f);
  Add(5, 10.0f, 2.0f, 4.0f);
  Add(5, 10.0f, 6.0f, 12.0f);
  lc::moyenne();
  ASSERT_EQ(lp::extra_pattern, 1);
  EXPECT_FLOAT_EQ(lp::Y(2, 4), 2.0f * 9 / 3);
  // sqrt(9 + 16 + 144) = 13, divided by the three patterns like Y.
  EXPECT_FLOAT_EQ(lp::sigma(2, 4), 13.0f / 3);
  EXPECT_EQ(lp::sigma_read(4), 1);
  EXPECT_EQ(lc::result_title.rfind("Average curve: ", 0), 0u);
}

}  // namespace

namespace {

namespace skt = second_kit::testing;

// Command 604 multiplies every shown pattern by the coefficients asked for it; a blank field
// means 1, a coefficient below 1e-6 is taken as 1; a cancelled dialog multiplies nothing.
TEST_F(LumeoArithmetic, PatternsAreMultipliedByTheCoefficientsAskedForEach) {
  second_kit::initialize_realwin();
  lp::command_file_run = false;
  lmo_plot::install();
  lc::install();
  const int a = Add(3, 10.0f, 1.0f, 0.5f), b = Add(3, 20.0f, 10.0f);
  lp::data_file_features(a).title = "first";
  std::vector<std::string> captions;
  // Attached only to the two coefficient dialogs, so two captions are expected; the second picture
  // overwrites the first.
  const auto look = [&](QDialog* d) {
    captions.push_back(d->windowTitle().toStdString());
    const char* shots = std::getenv("LUMEO_SHOTS");
    d->grab().save(QString::fromStdString((shots ? std::string(shots) : suite_testing::scratch_path().string()) +
                                          "/lumeo_coefficients.png"));
  };
  {
    // Every file; X by 2 and Y left blank for the first, X by 0 and Y by 3 for the second.
    skt::ItemResponder responder({{.clicks = {3}},
                                  {.look = look, .texts = {{2, "2"}, {4, ""}}, .clicks = {5}},
                                  {.look = look, .texts = {{2, "0"}, {4, "3"}}, .clicks = {5}}});
    lumeo_commands::rw_control(604, 0, 0, 0);
    // Zero means that all three prepared answers were used: the choice of files, then one dialog
    // for each pattern.
    EXPECT_EQ(responder.pending(), 0);
  }
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "  1- first");
  EXPECT_FLOAT_EQ(lp::X(2, a), 2.0f * 10.02f);
  EXPECT_FLOAT_EQ(lp::Y(2, a), 2.0f);
  EXPECT_FLOAT_EQ(lp::X(2, b), 20.02f) << "a coefficient of 0 is taken as 1";
  EXPECT_FLOAT_EQ(lp::Y(2, b), 60.0f);
  EXPECT_FLOAT_EQ(lp::sigma(2, a), 0.5f) << "Y by 1";
  EXPECT_FLOAT_EQ(lp::total_coef_mult_X(a), 2.0f);
  EXPECT_FLOAT_EQ(lp::total_coef_mult_Y(b), 3.0f);
  {
    // A cancel at the second pattern multiplies neither.
    skt::ItemResponder responder({{.clicks = {3}}, {.texts = {{2, "5"}}, .clicks = {5}}, {.clicks = {6}}});
    lumeo_commands::rw_control(604, 0, 0, 0);
  }
  // The 5 entered for the first pattern would have made this 100.2, so coefficients are applied
  // only after the last dialog is accepted.
  EXPECT_FLOAT_EQ(lp::X(2, a), 2.0f * 10.02f);
  EXPECT_FLOAT_EQ(lp::Y(2, b), 60.0f);
  // These two globals are set up by this test alone, and the fixture's TearDown does not clear
  // them.
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

}  // namespace
