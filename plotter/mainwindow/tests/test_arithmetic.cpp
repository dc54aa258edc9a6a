// The smoothing and arithmetic commands of the Calculations menu run from the
// main window: their dialogs driven as a user does, the profiles they make or
// change checked against the point formulas, their refusals shown in error
// boxes, and the efficiency file they write read back by the correction.
#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_arith.h"
#include "lumq_graph_modes.h"
#include "lumq_profiles.h"
#include "lumq_smoothing.h"
#include "plotter_fixture.h"

namespace {

namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lar = lumq_arith;
namespace lsu = latx_string_utilities;
using plotter_testing::Plotter;

// Runs what a user does in a dialog once it is shown (modal or not).
class When_Shown {
 public:
  When_Shown(int dialog, std::function<void()> act) {
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, [this, dialog, act] {
      if (done_ || !gt::DialogShown(dialog)) return;
      done_ = true;
      act();
    });
    timer_->start(5);
  }
  bool done() const { return done_; }

 private:
  std::unique_ptr<QTimer> timer_;
  bool done_ = false;
};

// A profile file of n points at x = 10, 10.1, ... with the intensities y(i), i from 1.
std::vector<std::string> profile_lines(int n, const std::function<double(int)>& y, double x0 = 10.0) {
  std::vector<std::string> lines = {"test profile"};
  for (int i = 1; i <= n; ++i) lines.push_back(std::to_string(x0 + 0.1 * (i - 1)) + " " + std::to_string(y(i)));
  return lines;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int slot_of(const std::string& name) {
  for (int i = 1; i <= lpr::nprof; ++i)
    if (lsu::trim(lpr::profile_refl(i).source_name) == name) return i;
  return 0;
}

std::string kind(int slot) { return lsu::trim(lpr::profile_refl(slot).kind); }

TEST_F(Plotter, SmoothingMakesANewProfileOrChangesTheLoadedOnes) {
  const auto spike = [](int i) { return i == 15 ? 135.0 : 100.0 + i; };
  write("p.xy", profile_lines(30, spike));
  start({"p.xy"});
  {
    When_Shown ok(lumq_smoothing::Smoothing_Dialog, [] {
      EXPECT_EQ(gt::FieldText(lumq_smoothing::Smoothing_Dialog, 1329), "Select order polynomial");
      EXPECT_EQ(gt::FieldState(lumq_smoothing::Smoothing_Dialog, 1282), gui::FieldDisabled);
      gt::PressButton(lumq_smoothing::Smoothing_Dialog, 1);
    });
    ASSERT_TRUE(command(40090));
    ASSERT_TRUE(ok.done());
  }
  ASSERT_EQ(lpr::nprof, 2);
  EXPECT_TRUE(lumq_graph_modes::Mode_Is("multi"));
  EXPECT_EQ(kind(2), "SMOO");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).source_name), "<smoothing>");
  EXPECT_EQ(lsu::trim(lpr::profiles(2).title), "Smoothing Fourier of p.xy");
  // The line is kept; only the spike of 20 above it is spread over its neighbours.
  for (int i = 1; i <= 30; ++i) {
    const double c = i == 15 ? 17.0 : std::abs(i - 15) == 1 ? 12.0 : std::abs(i - 15) == 2 ? -3.0 : 0.0;
    EXPECT_NEAR(lpr::profiles(2).y(i), 100.0 + i + 20.0 * c / 35.0, 1e-3) << i;
    EXPECT_FLOAT_EQ(lpr::profiles(1).y(i), static_cast<float>(spike(i))) << i;
  }

  // Fourier filtering into a new profile with the efficiency file raw/smoothed.
  {
    When_Shown ok(lumq_smoothing::Smoothing_Dialog, [] {
      EXPECT_EQ(gt::FieldText(lumq_smoothing::Smoothing_Dialog, 1329), "No. points for Fourier window");
      gt::SetValue(lumq_smoothing::Smoothing_Dialog, 1282, 4);
      gt::ClickCheck(lumq_smoothing::Smoothing_Dialog, 1647);
      gt::PressButton(lumq_smoothing::Smoothing_Dialog, 1);
    });
    ASSERT_TRUE(command(40020));
  }
  ASSERT_EQ(lpr::nprof, 3);
  std::vector<float> expected(lpr::profiles(1).y.data(), lpr::profiles(1).y.data() + 30);
  lumq_smoothing::Fourier_Filter(expected, 30, 4.0f);
  for (int i = 1; i <= 30; ++i) EXPECT_FLOAT_EQ(lpr::profiles(3).y(i), expected[static_cast<std::size_t>(i - 1)]) << i;
  const std::vector<std::string> eff = lines_of(lar::Efficiency_File);
  ASSERT_EQ(eff.size(), 30u);
  for (int j = 1; j <= 30; ++j) {
    const std::string& line = eff[static_cast<std::size_t>(j - 1)];
    ASSERT_EQ(line.size(), 33u);
    EXPECT_EQ(std::stoi(line.substr(0, 5)), j);
    EXPECT_EQ(line.substr(5, 14), "       0.00000");
    EXPECT_NEAR(std::stod(line.substr(19)), lpr::profiles(1).y(j) / lpr::profiles(3).y(j), 1e-5);
  }

  // All profiles in place: a summation is not of the DATA kind and is skipped with a message.
  {
    When_Shown all(lar::Sum_Dialog, [] {
      gt::PressButton(lar::Sum_Dialog, 1332);
      gt::PressButton(lar::Sum_Dialog, 1);
    });
    ASSERT_TRUE(command(40100));
  }
  ASSERT_EQ(lpr::nprof, 4);
  const std::vector<float> summed(lpr::profiles(4).y.data(), lpr::profiles(4).y.data() + 30);
  const std::vector<float> raw(lpr::profiles(1).y.data(), lpr::profiles(1).y.data() + 30);
  {
    gt::Responder box(plotter_testing::Responses{{.kind = gt::RespondBox}});
    When_Shown all(lumq_smoothing::Smoothing_Dialog, [] {
      gt::ClickCheck(lumq_smoothing::Smoothing_Dialog, 1021);
      gt::PressButton(lumq_smoothing::Smoothing_Dialog, 1);
    });
    ASSERT_TRUE(command(40020));
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "Profile <summation>\ris not of DATA type. It will be ignored");
  }
  EXPECT_EQ(lpr::nprof, 4);
  EXPECT_EQ(std::vector<float>(lpr::profiles(4).y.data(), lpr::profiles(4).y.data() + 30), summed);
  EXPECT_NE(std::vector<float>(lpr::profiles(1).y.data(), lpr::profiles(1).y.data() + 30), raw);
  EXPECT_EQ(lpr::profiles(1).y(1), lpr::profiles(1).y(2));

  // The first profile refused when it is of the summation kind.
  lsu::assign_text(lpr::profile_refl(1).kind, "SUMM");
  {
    gt::Responder box(plotter_testing::Responses{{.kind = gt::RespondBox}});
    When_Shown ok(lumq_smoothing::Smoothing_Dialog, [] { gt::PressButton(lumq_smoothing::Smoothing_Dialog, 1); });
    ASSERT_TRUE(command(40020));
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "Operation not permitted over this profile type");
  }
  EXPECT_EQ(lpr::nprof, 4);
}

// Three profiles on one grid whose intensities are 1, 2 and 6 times a shape, the third one of
// another X grid; loaded through the file dialog of the File menu.
class Arithmetic : public Plotter {
 protected:
  static double shape(int i) { return 10.0 + i; }
  void load() {
    write("a.xy", profile_lines(20, [](int i) { return 1.0 * shape(i); }));
    write("b.xy", profile_lines(20, [](int i) { return 2.0 * shape(i); }));
    write("c.xy", profile_lines(20, [](int i) { return 6.0 * shape(i); }));
    write("shifted.xy", profile_lines(20, [](int i) { return shape(i); }, 10.05));
    start({"a.xy"});
    lar::Total_XShift.fill(0.0f);  // as at the program's start, whatever a test before applied
    lar::Total_YFactor.fill(1.0f);
    gt::Responder files(plotter_testing::Responses{{.kind = gt::RespondFile, .paths = {"b.xy", "c.xy", "shifted.xy"}}});
    ASSERT_TRUE(command(40014));
    ASSERT_EQ(lpr::nprof, 4);
    a = slot_of("a.xy"), b = slot_of("b.xy"), c = slot_of("c.xy"), shifted = slot_of("shifted.xy");
  }
  // Runs the sum (40100) or average (40123) with the rows ticked; the error box's text or "".
  static std::string combine(int command_id, std::vector<int> rows, int button = 1) {
    gt::Responder box(plotter_testing::Responses{{.kind = gt::RespondBox}});
    When_Shown act(lar::Sum_Dialog, [rows, button] {
      for (const int r : rows) gt::ToggleCell(lar::Sum_Dialog, 1331, 4, r);
      gt::PressButton(lar::Sum_Dialog, button);
    });
    EXPECT_TRUE(command(command_id));
    return box.seen().empty() ? std::string() : box.seen()[0].text;
  }
  // Runs the difference of profiles a and b (list entries); the error box's text or "".
  static std::string subtract(int first, int second) {
    // The box is answered from when the modal dialog has been answered, lest the responder
    // dismiss the dialog itself.
    std::unique_ptr<gt::Responder> box;
    When_Shown act(lar::Difference_Dialog, [first, second, &box] {
      gt::ChooseOption(lar::Difference_Dialog, 1226, first);
      gt::ChooseOption(lar::Difference_Dialog, 1227, second);
      gt::PressButton(lar::Difference_Dialog, 1);
      box = std::make_unique<gt::Responder>(plotter_testing::Responses{{.kind = gt::RespondBox}});
    });
    EXPECT_TRUE(command(40101));
    EXPECT_TRUE(act.done());
    return !box || box->seen().empty() ? std::string() : box->seen()[0].text;
  }
  int a = 0, b = 0, c = 0, shifted = 0;
};

TEST_F(Arithmetic, SumAndAverageOfProfilesOnOneGrid) {
  load();
  EXPECT_EQ(combine(40100, {}, 2), "");  // Cancel: no box, nothing made
  EXPECT_EQ(lpr::nprof, 4);
  EXPECT_EQ(combine(40100, {}), "ERROR: No profile selected to make sum/average");
  EXPECT_EQ(combine(40100, {a}), "ERROR: Only one profile selected to make sum/average");
  EXPECT_EQ(combine(40123, {a, shifted}), "ERROR: The points of selected profiles are at different positions");
  EXPECT_EQ(lpr::nprof, 4);

  EXPECT_EQ(combine(40100, {a, b, c}), "");
  ASSERT_EQ(lpr::nprof, 5);
  EXPECT_EQ(kind(5), "SUMM");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(5).source_name), "<summation>");
  EXPECT_EQ(lsu::trim(lpr::profiles(5).title), "Summation of profiles");
  const int reference = std::min({a, b, c});
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(lpr::profiles(5).y(i), lpr::profiles(a).y(i) + lpr::profiles(b).y(i) + lpr::profiles(c).y(i)) << i;
    EXPECT_EQ(lpr::profiles(5).sigma(i), lpr::profiles(reference).sigma(i)) << i;
  }
  EXPECT_FLOAT_EQ(lpr::profiles(5).ymax, 9.0f * 30.0f);

  EXPECT_EQ(combine(40123, {a, b, c}), "");
  ASSERT_EQ(lpr::nprof, 6);
  EXPECT_EQ(kind(6), "AVER");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(6).source_name), "<Average>");
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(lpr::profiles(6).y(i), (lpr::profiles(c).y(i) + lpr::profiles(b).y(i) + lpr::profiles(a).y(i)) / 3.0f);
  EXPECT_FLOAT_EQ(lpr::profiles(6).ymin, 3.0f * 11.0f);
}

TEST_F(Arithmetic, DifferenceOfTwoProfiles) {
  load();
  EXPECT_EQ(subtract(c, a), "");
  ASSERT_EQ(lpr::nprof, 5);
  EXPECT_EQ(kind(5), "DIFF");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(5).source_name), "<difference>");
  EXPECT_EQ(lsu::trim(lpr::profiles(5).title), "Difference of profiles: c.xy - a.xy");
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(lpr::profiles(5).y(i), lpr::profiles(c).y(i) - lpr::profiles(a).y(i));
    EXPECT_EQ(lpr::profiles(5).sigma(i), lpr::profiles(c).sigma(i));
  }
  EXPECT_EQ(subtract(b, b), "");
  ASSERT_EQ(lpr::nprof, 6);
  EXPECT_EQ(lpr::profiles(6).ymin, 0.0f);
  EXPECT_EQ(lpr::profiles(6).ymax, 0.0f);
  EXPECT_EQ(subtract(a, shifted), "X arrays of each profiles are diferents");
  lsu::assign_text(lpr::profile_refl(b).kind, "MONO");
  EXPECT_EQ(subtract(a, b), "Difference operation in PRF file is not permitted");
  EXPECT_EQ(lpr::nprof, 6);
}

TEST_F(Arithmetic, ShiftsAndFactorsAppliedAndTheirTotalsCorrectOtherProfiles) {
  load();
  const float y_a = lpr::profiles(a).y(3), x_a = lpr::profiles(a).x(3), var_a = lpr::profiles(a).sigma(3);
  const float y_b = lpr::profiles(b).y(3);
  {
    gt::Responder box(plotter_testing::Responses{});
    When_Shown act(lar::Multiply_Dialog, [this] {
      const int d = lar::Multiply_Dialog;
      EXPECT_EQ(gt::GridRows(d, 1527), 4);
      gt::ToggleCell(d, 1527, 2, a);
      gt::EditCell(d, 1527, 4, a, "2.0");
      gt::EditCell(d, 1527, 3, a, "0.1");
      gt::PressButton(d, 1532);  // applied twice
      gt::PressButton(d, 1532);
      gt::PressButton(d, 1534);
      gt::PressButton(d, 1533);
    });
    ASSERT_TRUE(command(40162));
    EXPECT_TRUE(box.seen().empty());  // Close is no error
  }
  EXPECT_FLOAT_EQ(lpr::profiles(a).y(3), 4.0f * y_a);
  EXPECT_FLOAT_EQ(lpr::profiles(a).sigma(3), 16.0f * var_a);
  EXPECT_NEAR(lpr::profiles(a).x(3), x_a + 0.2f, 1e-5);
  EXPECT_FLOAT_EQ(lpr::profiles(b).y(3), y_b);
  EXPECT_FLOAT_EQ(lar::Total_YFactor(a), 4.0f);
  const std::vector<std::string> eff = lines_of(lar::Efficiency_File);
  ASSERT_EQ(eff.size(), 4u);
  for (int i = 1; i <= 4; ++i) {
    const std::string& line = eff[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(line.substr(0, 5), "    " + std::to_string(i));
    EXPECT_EQ(line.substr(5), i == a ? "       0.20000       0.25000" : "       0.00000       1.00000") << i;
  }

  // The saved totals applied as an efficiency correction: X shifted and Y divided point by point
  // by the entry of the slot's index.
  const std::vector<float> x_before(lpr::profiles(b).x.data(), lpr::profiles(b).x.data() + 20);
  const std::vector<float> y_before(lpr::profiles(b).y.data(), lpr::profiles(b).y.data() + 20);
  {
    gt::Responder file(plotter_testing::Responses{{.kind = gt::RespondFile, .paths = {lar::Efficiency_File}}});
    ASSERT_TRUE(command(40163));
    EXPECT_EQ(file.pending(), 0);
  }
  for (int j = 1; j <= 20; ++j) {
    EXPECT_FLOAT_EQ(lpr::profiles(b).x(j), x_before[static_cast<std::size_t>(j - 1)] + (j == a ? 0.2f : 0.0f)) << j;
    EXPECT_FLOAT_EQ(lpr::profiles(b).y(j), y_before[static_cast<std::size_t>(j - 1)] * (j == a ? 4.0f : 1.0f)) << j;
  }

  // Apply with nothing ticked ends the dialog with its error.
  {
    gt::Responder box(plotter_testing::Responses{{.kind = gt::RespondBox}});
    When_Shown act(lar::Multiply_Dialog, [] { gt::PressButton(lar::Multiply_Dialog, 1532); });
    ASSERT_TRUE(command(40162));
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "ERROR: No profile selected to multiply");
  }
}

TEST_F(Arithmetic, NormalisingFactorsAndAFailedSaveLeaveTheProfiles) {
  load();
  const float y_c = lpr::profiles(c).y(20);
  std::filesystem::create_directory(lar::Efficiency_File);  // the file cannot be made
  {
    gt::Responder box(plotter_testing::Responses{{.kind = gt::RespondBox}});
    When_Shown act(lar::Multiply_Dialog, [this] {
      const int d = lar::Multiply_Dialog;
      gt::TypeText(d, 1666, "1000");
      gt::PressButton(d, 1665);
      gt::PressButton(d, 1534);
      gt::ToggleCell(d, 1527, 2, c);
      gt::PressButton(d, 1532);
      gt::PressButton(d, 1533);
    });
    ASSERT_TRUE(command(40162));
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "The file lumeo-2006.eff cannot be written: is a directory");
  }
  EXPECT_NEAR(lpr::profiles(c).y(20), 1000.0f, 1e-3);
  EXPECT_NEAR(lpr::profiles(c).ymax, 1000.0f, 1e-3);
  EXPECT_NEAR(lar::Total_YFactor(c), 1000.0f / y_c, 1e-5);
}

}  // namespace
