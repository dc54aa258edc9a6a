// Smoothing, Fourier filtering and derivative against closed forms and a direct transform.
#include <gtest/gtest.h>

#include "gui_testing.h"
#include "lmo_box.h"
#include "lmo_calc.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace skt = second_kit::testing;
constexpr double pi = std::numbers::pi;

// Fixture for commands that derive a curve from pattern 1 or rescale the shown patterns. Pattern
// loads a function with a known answer, Run or rw_control starts the command, and the test
// compares the store with that answer. Smoothing, filtering and the derivative write to the extra
// slot 2, normalisation changes the patterns in place, and the wavelength change adds a real
// pattern.
class LumeoFiltering : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);
    lumeo_settings::read_lumeo_set(false);
    lp::message.clear();
    second_kit::initialize_realwin();
    lc::install();
  }
  void TearDown() override {
    lumeo_commands::installed_commands.clear();
    lp::command_file_run = false;
    skt::Reset();
    unsetenv("LUMEO");
  }
  // One shown pattern y = f(x) at x = 1, 2, ..., n.
  template <class F>
  static void Pattern(int n, F f) {
    // Resets the count to 1, so a test wanting more patterns must raise it after this call.
    lp::nb_patterns = 1;
    for (int i = 1; i <= n; ++i) lp::X(i, 1) = float(i), lp::Y(i, 1) = float(f(double(i)));
    lp::nombre_de_points(1) = n;
    lp::trace_pattern(1) = 1;
  }
  // Runs a command whose integer dialog is answered with the text.
  static void Run(int command, const std::string& answer) {
    // The answer is prepared before the command starts, since the dialog opens inside rw_control;
    // the responder lasts for this one command.
    skt::ItemResponder responder({{.texts = {{2, answer}}, .clicks = {3}}});
    lumeo_commands::rw_control(command, 0, 0, 0);
  }
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoFiltering, TheRealTransformMatchesTheDirectSumAndItsInverseScalesByHalfN) {
  const int n = 16;
  // realft counts from 1, so element 0 is unused and the vectors hold n + 1 values. It also works
  // in place, hence the separate copy.
  std::vector<float> data(n + 1), original(n + 1);
  for (int i = 1; i <= n; ++i) original[i] = data[i] = float(std::sin(0.7 * i) + 0.1 * i * i);
  lc::realft(data, n, 1);
  for (int j = 0; j <= n / 2; ++j) {
    double re = 0.0, im = 0.0;
    for (int k = 0; k < n; ++k) {
      re += original[k + 1] * std::cos(2 * pi * j * k / n);
      // The plus sign matters: the transform uses exp(+2 pi i j k / n), and the opposite
      // convention would flip every imaginary part.
      im += original[k + 1] * std::sin(2 * pi * j * k / n);
    }
    // Layout: the zero-frequency term, the Nyquist term, then real and imaginary parts.
    const double got_re = j == 0 ? data[1] : j == n / 2 ? data[2] : data[2 * j + 1];
    EXPECT_NEAR(got_re, re, 1e-3) << j;
    // The two end frequencies have no imaginary part. For j = 0 the slot data[2] holds the Nyquist
    // term, and for j = 8 the index 18 would lie beyond the vector. For j = 3 the pair is data[7]
    // and data[8].
    if (j > 0 && j < n / 2) {
      EXPECT_NEAR(data[2 * j + 2], im, 1e-3) << j;
    }
  }
  lc::realft(data, n, -1);
  // The round trip is not normalised: with n = 16 each value comes back 8 times too large, so a
  // caller has to divide by n / 2.
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(data[i], n / 2 * original[i], 1e-3);
}

TEST_F(LumeoFiltering, SmoothingAPolynomialGivesItsClosedForm) {
  // The interior weights 1 5 10 . 10 5 1 over 32 keep a line and add 78/32 to x^2.
  Pattern(50, [](double x) { return 3.0 * x + 0.5 * x * x; });
  Run(606, "1");
  ASSERT_EQ(lp::extra_pattern, 1);
  EXPECT_EQ(lp::data_file_features(2).title, "smoothed_curve");
  // 78 / 32 comes from 2 (9 x 1 + 4 x 5 + 1 x 10) / 32. At i = 10 the value rises from 80 to
  // 81.21875. The weights reach three points to each side, so the check runs from 4 to 50 - 3.
  for (int i = 4; i <= 47; ++i) EXPECT_NEAR(lp::Y(i, 2), 3.0 * i + 0.5 * (i * i + 78.0 / 32.0), 1e-3) << i;
  // 250 passes are capped at 100, which prints as two asterisks in the title.
  Run(606, "250");
  EXPECT_EQ(lmo_box::smoothing_iterations, 100);
  EXPECT_NE(lc::result_title.find(" smoothed_curve with ** iterations:"), std::string::npos) << lc::result_title;
}

TEST_F(LumeoFiltering, FourierFilteringKeepsAConstantAndRefusesAnOversizedWindow) {
  Pattern(1024, [](double) { return 100.0; });
  Run(607, "1");
  ASSERT_EQ(lp::extra_pattern, 1);
  EXPECT_EQ(lp::data_file_features(2).title, "Fourier_smoothed_curve");
  EXPECT_NEAR(lp::Y(512, 2), 100.0, 1.0) << "nearly constant in the middle";
  EXPECT_LT(lp::Y(1024, 2), lp::Y(512, 2) - 0.5) << "the appended zeros pull the end down";

  Pattern(1000, [](double x) { return x; });
  // Cleared because the first filtering left it at 1; it shows that the refused run draws no
  // curve.
  lp::extra_pattern = 0;
  Run(607, "25");
  EXPECT_EQ(lp::extra_pattern, 0);
  EXPECT_NE(lp::message.find(" M is too big! ....m =   4096  Maximun:   4000"), std::string::npos) << lp::message;
}

TEST_F(LumeoFiltering, TheDerivativeOfAParabolaIsItsSlope) {
  Pattern(40, [](double x) { return 2.0 * x * x - x; });
  lumeo_commands::rw_control(605, 0, 0, 0);
  ASSERT_EQ(lp::extra_pattern, 1);
  EXPECT_EQ(lp::data_file_features(2).title, "derivative_curve");
  // The slope is 4 x - 1, for example 39 at x = 10. Points near both ends are left out, where
  // neighbours are missing on one side.
  for (int i = 5; i <= 35; ++i) EXPECT_NEAR(lp::Y(i, 2), 4.0 * i - 1.0, 1e-2) << i;
}

}  // namespace

namespace {

TEST_F(LumeoFiltering, NormalisationBringsEachShownMaximumToTheRate) {
  // The values are 0, 25 and 50, so a rate of 100 doubles them.
  Pattern(3, [](double x) { return 25.0 * x - 25.0; });  // maximum 50
  for (const int k : {2, 3}) {
    for (int i = 1; i <= 3; ++i) lp::X(i, k) = float(i), lp::Y(i, k) = 500.0f * i + 500.0f;  // maximum 2000
    lp::nombre_de_points(k) = 3;
    lp::trace_pattern(k) = 1;
  }
  // Raised only now because Pattern set the count to 1, and the command has to see patterns 2 and
  // 3.
  lp::nb_patterns = 3;
  lp::trace_pattern(3) = 0;
  lp::command_file_run = false;  // the rate is asked in a dialog
  Run(608, "100");
  EXPECT_FLOAT_EQ(lp::Y(3, 1), 100.0f);
  EXPECT_FLOAT_EQ(lp::Y(3, 2), 100.0f);
  // The whole curve is scaled by 100 / 2000, so its first point goes from 1000 to 50.
  EXPECT_FLOAT_EQ(lp::Y(1, 2), 50.0f);
  EXPECT_FLOAT_EQ(lp::Y(3, 3), 2000.0f) << "a hidden curve keeps its values";
  Run(608, "");
  // The second run starts from the curve already brought to 100 and divides it by 100.
  EXPECT_FLOAT_EQ(lp::Y(3, 1), 1.0f) << "an emptied field reads as 1";
}

}  // namespace

namespace {

TEST_F(LumeoFiltering, AWavelengthChangeMovesEachAngleToTheSameSpacing) {
  Pattern(3, [](double x) { return 10.0 * x; });
  // Replaces the abscissae 1, 2, 3 by angles; the Y values stay as loaded.
  lp::X(1, 1) = 30.0f, lp::X(2, 1) = 90.0f, lp::X(3, 1) = 150.0f;
  lp::longueur_d_onde(1) = 1.5406f;
  const auto dir = suite_testing::scratch_path();
  // The command takes the output path from this name, keeping the directory and stem and changing
  // the extension to NWL.
  lp::data_file_features(1).file_name = (dir / "scan.dat").string();
  lp::command_file_run = false;  // the wavelength is asked in a dialog
  skt::ItemResponder responder({{.texts = {{2, "0.7093"}}, .clicks = {3}}});
  // Set up before the command, because the message box appears while rw_control is still running.
  const auto created = gui::testing::AnswerNextMessageBox(1);
  lumeo_commands::rw_control(512, 0, 0, 0);
  EXPECT_TRUE(created->answered);
  EXPECT_EQ(created->text, (dir / "scan.NWL").string() + " has been created");
  // Unlike the filtered curves, the result counts as a pattern of its own.
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::nombre_de_points(2), 3);
  // Equal spacing means that sin(theta) / wavelength is kept: 0.7071 x 0.7093 / 1.5406 = 0.3256,
  // which is 19.0 degrees, or 38.0 in 2 theta.
  const double s = std::sin(pi / 4) * 0.7093 / 1.5406;
  EXPECT_NEAR(lp::X(2, 2), 2 * std::asin(s) * 180 / pi, 1e-4);
  EXPECT_NEAR(lp::X(2, 2), 38.0, 0.1);
  EXPECT_EQ(lp::data_file_features(2).title, "new_wave_length");
  const std::string file = suite_testing::read_file(dir / "scan.NWL");
  EXPECT_EQ(file.rfind("! Powder Diffraction Pattern calculated from : ", 0), 0u) << file;
  EXPECT_NE(file.find("! New wavelength:    0.70930 Å\n"), std::string::npos) << file;
}

}  // namespace
