// The reflection generator of the Tools menu: positions for lead sulphate
// equal those of an independent crystallographic library, a trackbar moves the
// marks on the plot, the Fine boxes and the dependent parameters of a cubic
// cell, Stop and Close, and the refusals of the settings dialog.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_modes.h"
#include "lumq_hklgen.h"
#include "lumq_main_state.h"
#include "plotter_fixture.h"

namespace {

namespace lcs = lumq_calc_state;
namespace lgm = lumq_graph_modes;
namespace lhk = lumq_hklgen;
namespace lms = lumq_main_state;
namespace lsu = latx_string_utilities;
using gui::testing::Responder;
using plotter_testing::Plotter;

constexpr int cell_dialog = 156, start_button = 1437, stop = 1438, change = 1441;
constexpr int green = 128 * 256;

// A flat pattern of 100 counts over the 2theta range of the lead sulphate neutron data, 0 at its
// first point.
std::vector<std::string> flat_pattern() {
  std::vector<std::string> lines = {"flat", "10.0 0"};
  for (int i = 1; i <= 2918; ++i) lines.push_back(std::to_string(10.0 + 0.05 * i) + " 100");
  return lines;
}

gui::testing::Response settings(const std::string& group, const std::string& wavelength = "1.909") {
  return {.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1424, group}, {1421, wavelength}}};
}

class HKLGen : public Plotter {
 protected:
  void SetUp() override {
    Plotter::SetUp();
    lcs::HKLGen_Active = false;
    lms::HKLGen_Shown = false;
    lhk::HKLGen_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    lhk::HKLGen_SpGr = lsu::fit_width("P b m n", 30);
    write("flat.xy", flat_pattern());
    start({"flat.xy"});
  }
  // Opens the tool with the space group, types the cell and starts the generation.
  void open_and_start(const std::string& group, const std::vector<std::pair<int, std::string>>& cell) {
    Responder responder({settings(group)});
    ASSERT_TRUE(command(40154));
    ASSERT_TRUE(gui::testing::DialogShown(cell_dialog));
    for (const auto& [field, text] : cell) ASSERT_TRUE(gui::testing::TypeText(cell_dialog, field, text));
    ASSERT_TRUE(gui::testing::PressButton(cell_dialog, start_button));
    process();
  }
  static std::map<std::string, float> generated() {
    std::map<std::string, float> positions;
    for (int i = 1; i <= lcs::HKLGen_Count; ++i) positions[lsu::trim(lsu::adjustl(lcs::HKLGen_Refl(i).Label))] = lcs::HKLGen_Refl(i).X;
    return positions;
  }
  // The position of a trackbar.
  static int position(int trackbar) {
    gui::WDialogSelect(cell_dialog);
    int v = -99;
    gui::WDialogGetInteger(trackbar, v);
    return v;
  }
  static bool mark_at(const QImage& image, double x) {
    const QPointF p = pixel_of(x, 50.0);
    for (int dx = -1; dx <= 1; ++dx)
      if (plotter_testing::near_colour(image, QPoint(static_cast<int>(p.x()) + dx, static_cast<int>(p.y())), green))
        return true;
    return false;
  }
};

TEST_F(HKLGen, LeadSulphatePositionsEqualTheIndependentTableWithItsAbsences) {
  open_and_start("P n m a", {{1423, "8.47797"}, {1425, "5.39736"}, {1427, "6.95828"}});
  EXPECT_TRUE(lgm::Mode_Is("calculation"));
  EXPECT_EQ(lgm::Calc_Submode, 4);
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1440), "Orthorhombic");
  std::ifstream in(std::string(MAINWINDOW_TEST_DATA) + "/pbso4_reflections.txt");
  std::map<std::string, double> table;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int h = 0, k = 0, l = 0;
    double tth = 0;
    words >> h >> k >> l >> tth;
    table[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = tth;
  }
  ASSERT_EQ(table.size(), 203u);
  const std::map<std::string, float> positions = generated();
  // The same reflections: none absent in one list and present in the other.
  EXPECT_EQ(positions.size(), table.size());
  for (const auto& [hkl, tth] : table) {
    const auto found = positions.find(hkl);
    ASSERT_NE(found, positions.end()) << hkl;
    EXPECT_NEAR(found->second, tth, 1e-4) << hkl;
  }
  for (const char* absent : {"1 0 0", "0 0 1", "0 1 0", "1 1 0", "0 1 2"}) EXPECT_EQ(positions.count(absent), 0u) << absent;
  // The mark reaches the intensity of the profile under it; the labels start with a blank.
  EXPECT_FLOAT_EQ(lcs::HKLGen_Refl(1).Y, 100.0f);
  EXPECT_EQ(lcs::HKLGen_Refl(1).Label.substr(0, 6), " 1 0 1");
}

TEST_F(HKLGen, ATrackbarMoveMovesTheMarksAndStopKeepsThem) {
  open_and_start("P n m a", {{1423, "8.47797"}, {1425, "5.39736"}, {1427, "6.95828"}});
  // 1 0 1, the first reflection, has no neighbour within a degree before or after the move.
  const float before = generated().at("1 0 1");
  const QImage first = picture();
  EXPECT_TRUE(mark_at(first, before));
  // a at +40 of 40: 20 % longer.
  ASSERT_TRUE(gui::testing::SetValue(cell_dialog, 1426, 40));
  process();
  // The value shown in its field (three decimals) is the one the generation reads.
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1423), "10.174");
  EXPECT_NEAR(lhk::HKLGen_Cell[0], 10.174f, 1e-5);
  const float after = generated().at("1 0 1");
  EXPECT_NEAR(after, 2.0 * std::asin(1.909 / 2.0 * std::hypot(1.0 / 10.174, 1.0 / 6.95828)) * 180.0 / M_PI, 1e-3);
  EXPECT_LT(after, before - 0.8f);
  const QImage second = picture();
  EXPECT_FALSE(mark_at(first, after));
  EXPECT_FALSE(mark_at(second, before));
  EXPECT_TRUE(mark_at(second, after));
  // b and c do not follow a in an orthorhombic cell.
  EXPECT_FLOAT_EQ(lhk::HKLGen_Cell[1], 5.39736f);
  // Stop gives the fields and Change back, and leaves trackbars and marks.
  ASSERT_TRUE(gui::testing::PressButton(cell_dialog, stop));
  process();
  EXPECT_EQ(gui::testing::FieldState(cell_dialog, 1423), gui::FieldEnabled);
  EXPECT_EQ(gui::testing::FieldState(cell_dialog, change), gui::FieldEnabled);
  EXPECT_EQ(gui::testing::FieldState(cell_dialog, start_button), gui::FieldEnabled);
  EXPECT_EQ(position(1426), 40);
  EXPECT_TRUE(mark_at(picture(), after));
  // Close: the single mode again and the dialog gone.
  ASSERT_TRUE(gui::testing::PressButton(cell_dialog, 2));
  process();
  EXPECT_FALSE(lcs::HKLGen_Active);
  EXPECT_TRUE(lgm::Mode_Is("single"));
  EXPECT_FALSE(gui::testing::DialogShown(cell_dialog));
}

TEST_F(HKLGen, ACubicCellMovesAllLengthsAndFineStartsFromThePresentValue) {
  open_and_start("F m -3 m", {{1423, "4.0"}});
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1440), "Cubic");
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1427), "4.000");
  EXPECT_EQ(gui::testing::FieldState(cell_dialog, 1428), gui::FieldReadOnly);  // b's trackbar not free
  EXPECT_EQ(gui::testing::FieldState(cell_dialog, 1426), gui::FieldEnabled);
  ASSERT_TRUE(gui::testing::SetValue(cell_dialog, 1426, -20));
  process();
  EXPECT_FLOAT_EQ(lhk::HKLGen_Cell[0], 3.6f);
  EXPECT_FLOAT_EQ(lhk::HKLGen_Cell[1], 3.6f);
  EXPECT_FLOAT_EQ(lhk::HKLGen_Cell[2], 3.6f);
  EXPECT_EQ(position(1428), -20);
  EXPECT_EQ(position(1430), -20);
  // Only the reflections of a face-centred lattice (all indices odd or all even).
  for (const auto& [hkl, x] : generated()) {
    std::istringstream w(hkl);
    int h = 0, k = 0, l = 0;
    w >> h >> k >> l;
    EXPECT_TRUE((h + k) % 2 == 0 && (k + l) % 2 == 0) << hkl;
  }
  EXPECT_NEAR(generated().at("1 1 1"), 2.0 * std::asin(1.909 * std::sqrt(3.0) / (2.0 * 3.6)) * 180.0 / M_PI, 1e-3);
  // Fine on a: its trackbar back to 0, the value kept, a range of 1 %; the others unchanged.
  ASSERT_TRUE(gui::testing::ClickCheck(cell_dialog, 1507));
  process();
  EXPECT_EQ(position(1426), 0);
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1513), "-1%");
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1524), "+1%");
  EXPECT_EQ(gui::testing::FieldText(cell_dialog, 1514), "-50%");
  EXPECT_FLOAT_EQ(lhk::HKLGen_Divisor[0], 10000.0f);
  EXPECT_FLOAT_EQ(lhk::HKLGen_Divisor[1], 200.0f);
  ASSERT_TRUE(gui::testing::SetValue(cell_dialog, 1426, 40));
  process();
  EXPECT_NEAR(lhk::HKLGen_Cell[0], 3.614f, 1e-5);  // 3.6 * 1.004 as its field shows it
}

TEST_F(HKLGen, TheSettingsRefuseBadInputAndShowNoDialog) {
  const struct {
    gui::testing::Response response;
    const char* message;  // nullptr: nothing shown
  } cases[] = {
      {{.kind = gui::testing::RespondDialog, .button = 2}, nullptr},
      {settings("P n m a", "0"), "Bad wavelength"},
      {settings(" "), "Empty SPGR field"},
      {settings("Q 9 z"), "Bad SPGR, unknow CrystalSys"},
  };
  for (const auto& c : cases) {
    std::vector<gui::testing::Response> script = {c.response};
    if (c.message) script.push_back({.kind = gui::testing::RespondBox, .button = 1});
    Responder responder(script);
    ASSERT_TRUE(command(40154));
    EXPECT_EQ(responder.pending(), 0);
    ASSERT_EQ(responder.seen().size(), script.size());
    if (c.message) {
      EXPECT_EQ(responder.seen()[1].text, c.message);
    }
    EXPECT_FALSE(gui::testing::DialogShown(cell_dialog));
    EXPECT_FALSE(lcs::HKLGen_Active);
  }
  // While the tool is open the calculation mode greys its entry.
  open_and_start("P n m a", {{1423, "8.48"}, {1425, "5.4"}, {1427, "6.96"}});
  ASSERT_GT(lcs::HKLGen_Count, 0);
  EXPECT_FALSE(gui::testing::MenuState(0, 40154).enabled);
}

}  // namespace
