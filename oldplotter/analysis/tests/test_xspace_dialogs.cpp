// The X-space conversions asking their wavelengths and coefficients in the shell's dialogs, and
// the shell's X-space transformation converting through them, as the program installs them.
#include <gtest/gtest.h>

#include "lmo_box0.h"
#include "lmo_box_xspace.h"
#include "lmo_calc.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace skt = second_kit::testing;
constexpr double pi = std::numbers::pi;

// The program's main window, with the drawing and the calculations installed as the program does.
class LumeoXSpaceConversions : public ::testing::Test {
 protected:
  // The stores and the main window come first, then the drawing and calculation commands, then one
  // constant-wavelength pattern written straight into the store. These are program-wide variables,
  // so each value a test depends on is set afresh here.
  void SetUp() override {
    setenv("LUMEO", (suite_testing::scratch_path().string() + "/").c_str(), 1);
    lp::start_store(false);  // the dialogs are shown, and answered by the responders
    lumeo_settings::read_lumeo_set(false);
    second_kit::initialize_realwin();
    lp::command_line_plot = true;  // the main window without the start-up questions
    menu_module::rw_main();
    lp::command_line_plot = false;
    lmo_plot::install();
    lc::install();
    lp::nb_patterns = 1;
    lp::trace_pattern(1) = 1;
    lp::data_file_features(1).file_name = "pbso4.dat";
    lp::nombre_de_points(1) = 5;
    // Five 2theta positions, 20 to 100 degrees, so point k has a theta of 10k degrees; the
    // expected values below are built on that.
    for (int k = 1; k <= 5; ++k) lp::X(k, 1) = 20.0f * k, lp::Y(k, 1) = 1.0f;
    // A zero wavelength is what makes a conversion open the wavelength dialog.
    lp::longueur_d_onde(1) = 0.0f;
    lp::X_space = 1;
    lp::cw_data = true, lp::tof_data = lp::ed_data = false;
    lp::x_legend_text = "2 Theta (deg.)";
    lmo_box0::n_patterns_shown = 1, lmo_box0::current_pattern = 1;
    lc::wave_ok = lc::p1_ok = false;
  }
  void TearDown() override {
    // The hooks and commands live in globals that outlast the fixture, so they are cleared here
    // before the next test installs its own.
    lumeo_commands::installed_commands.clear();
    lumeo_commands::redraw_hook = nullptr;
    lmo_box::x_space_conversion = nullptr;
    lp::nb_patterns = lmo_box0::n_patterns_shown = 0;
    skt::Reset();
    menu_module::main_window = menu_module::log_window = 0;
    unsetenv("LUMEO");
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  suite_testing::in_scratch_dir here_;
};

// Walks one pattern through 2theta, Q, d and back to 2theta, checking values, X_space code and
// legend on the way. The wavelength is typed once and must serve the later conversions.
TEST_F(LumeoXSpaceConversions, TwoThetaToQWithTheWavelengthTypedThenQToDAndBack) {
  const float lambda = 1.5406f;
  {
    // Answers are used in the order the dialogs open: the first accepts the proposed
    // transformation, the second types into item 2 and then clicks 3.
    skt::ItemResponder responder({{.clicks = {13}}, {.texts = {{2, "1.5406"}}, .clicks = {3}}});
    Run(507);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].title, "X space transformation");
    EXPECT_EQ(responder.seen()[1].title, " Enter wavelength (\xC3\x85):") << "the shell's wavelength dialog";
  }
  EXPECT_EQ(lp::longueur_d_onde(1), lambda);
  // Q = 4 pi sin(theta) / lambda; the first point, at 20 degrees, becomes about 1.416.
  for (int k = 1; k <= 5; ++k)
    EXPECT_NEAR(lp::X(k, 1), 4.0 * pi * std::sin(10.0 * k * pi / 180.0) / lambda, 1.0e-5) << k;
  EXPECT_EQ(lp::X_space, 2);
  EXPECT_EQ(lp::x_legend_text, "Q (\u00c5-1)");
  {
    skt::ItemResponder responder({skt::ItemAnswer{.clicks = {13}}});  // Q to d proposed; no wavelength asked
    Run(507);
    EXPECT_EQ(responder.seen().size(), 1u);
  }
  // d = lambda / (2 sin(theta)); the first point is now about 4.436.
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(lp::X(k, 1), lambda / (2.0 * std::sin(10.0 * k * pi / 180.0)), 1.0e-4);
  EXPECT_EQ(lp::X_space, 3);
  EXPECT_EQ(lp::x_legend_text, "d (\u00c5)");
  // No responder is alive here, as command 502 goes back to 2theta without a question. The
  // tolerance is wider because the values have been through several float conversions.
  Run(502);
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(lp::X(k, 1), 20.0f * k, 1.0e-3) << k;
  EXPECT_EQ(lp::X_space, 1);
}

// Covers a wavelength and a time-of-flight coefficient that are refused, then a coefficient that
// is accepted after the refusal.
TEST_F(LumeoXSpaceConversions, ARefusedConstantStopsTheConversionWithTheDataAsTheyWere) {
  {
    // 0.1 reads as a number, so it is the value that is refused, not the text.
    skt::ItemResponder responder({{.clicks = {13}}, {.texts = {{2, "0.1"}}, .clicks = {3}}});
    Run(507);
  }
  EXPECT_EQ(lp::X(2, 1), 40.0f);
  EXPECT_EQ(lp::X_space, 1) << "nothing converted, nothing recorded";
  EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)");

  // Time of flight: a zero coefficient typed stays with the pattern and stops the conversion.
  lp::cw_data = false, lp::tof_data = true;
  lp::p1(1) = 0.0f;
  {
    // Item 10 is clicked before 13 here; the accepted run below ends in d spacings, X_space 3.
    skt::ItemResponder responder({{.clicks = {10, 13}}, {.texts = {{2, "0"}}, .clicks = {3}}});
    Run(507);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].title, "Enter p1 coefficient: t.o.f. = p1 . d(\xC3\x85):");
  }
  EXPECT_FALSE(lc::p1_ok);
  EXPECT_EQ(lp::X(2, 1), 40.0f);
  EXPECT_EQ(lp::X_space, 1);
  {
    skt::ItemResponder responder({{.clicks = {10, 13}}, {.texts = {{2, "5000"}}, .clicks = {3}}});
    Run(507);
  }
  // d = t.o.f. / p1, so 40 becomes 0.008.
  EXPECT_FLOAT_EQ(lp::X(2, 1), 40.0f / 5000.0f);
  EXPECT_EQ(lp::X_space, 3);
}

TEST_F(LumeoXSpaceConversions, ARunWithoutAWindowAsksNothing) {
  lp::command_file_run = true;
  // With no answers prepared, the responder serves only to record a dialog that should not open.
  skt::ItemResponder responder(std::vector<skt::ItemAnswer>{});
  lc::transf_x_space("2theta", "q");
  EXPECT_TRUE(responder.seen().empty());
  EXPECT_FALSE(lc::wave_ok);
  EXPECT_EQ(lp::X(2, 1), 40.0f);
}

TEST_F(LumeoXSpaceConversions, TheNewWavelengthOfAWavelengthChangeIsTitledSo) {
  // The present wavelength is already known, so the single dialog expected is the one for the new
  // value.
  lp::longueur_d_onde(1) = 1.5406f;
  skt::ItemResponder responder({{.texts = {{2, "0.1"}}, .clicks = {3}}});
  Run(512);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].title, " Enter new wavelength (\xC3\x85):");
  EXPECT_EQ(lp::nb_patterns, 1) << "a refused wavelength adds no pattern";
}

// Starts from X_space 5, which is 1/d, and gives text that is no number. All five points are
// compared, so a conversion abandoned halfway would show.
TEST_F(LumeoXSpaceConversions, ARefusedWavelengthFromOneOverDLeavesTheDataInOneOverD) {
  lp::X_space = 5;
  for (int k = 1; k <= 5; ++k) lp::X(k, 1) = 0.1f * k;
  skt::ItemResponder responder({{.clicks = {13}}, {.texts = {{2, "abc"}}, .clicks = {3}}});
  Run(507);  // 1/d to the native 2theta proposed; the wavelength refused
  ASSERT_EQ(responder.seen().size(), 2u);
  for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(lp::X(k, 1), 0.1f * k) << k;
  EXPECT_EQ(lp::X_space, 5);
}

}  // namespace
