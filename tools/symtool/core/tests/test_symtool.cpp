// symtool's window offscreen, driven by the user's actions (typing, button
// presses, radio clicks) through its own message handling: groups checked
// against the tables of sgtbx, the radio selections, the setting, the group
// from generators, the listings and the cell metrics, and every refusal.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "symtool_state.h"
#include "symtool_window.h"
#include "suite_testing.h"

namespace {

namespace sw = symtool_window;
namespace sym = latx_crystallographic_symmetry;
using gui::testing::AnswerNextMessageBox;

// One setting of the sgtbx fixture.
struct Setting {
  std::string typed;
  int order = 0;
  std::set<std::vector<int>> ops = {};     // rotation rows, translation in 24ths
  std::vector<std::string> special = {};   // "a 4", "b 4", ... from a up
};

std::vector<Setting> sgtbx_settings() {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/sgtbx_groups.txt");
  std::vector<Setting> settings;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (line.starts_with("group|")) {
      std::vector<std::string> f;
      std::istringstream bars(line);
      for (std::string part; std::getline(bars, part, '|');) f.push_back(part);
      settings.push_back({.typed = f[1], .order = std::stoi(f[3])});
    } else if (head == "op") {
      std::vector<int> op(12);
      for (int& v : op) words >> v;
      settings.back().ops.insert(op);
    } else if (head == "wyckoff") {
      std::string letter, mult;
      words >> letter >> mult;
      settings.back().special.push_back(letter + " " + mult);
    }
  }
  return settings;
}

// The operator of a text as in the fixture: rotation rows and translation in 24ths reduced into [0, 24).
std::vector<int> op_code(const std::string& text) {
  latx_math_3d::mat3<int> r{};
  latx_math_3d::vec3<float> t{};
  sym::read_xsym(text, 1, r, &t);
  std::vector<int> op;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) op.push_back(r(i, j));
  for (float v : t) op.push_back(((static_cast<int>(std::lround(v * 24)) % 24) + 24) % 24);
  return op;
}

std::vector<std::string> output_lines() {
  std::istringstream in(gui::testing::FieldText(sw::Form, sw::Output_Field));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class Symtool : public testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_testing::scratch_path());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    symtool_state::reset();
    sw::open_main_window();
  }
  void TearDown() override {
    gui::WKitShutdown();
    std::filesystem::current_path(start_);
  }
  // Handles the messages the user's actions posted, as the event loop does.
  static void pump() {
    gui::MessageRecord msg;
    for (int type; (type = gui::WMessagePoll(msg)) != gui::MsgNone;) sw::handle_message(type, msg);
  }
  static void type(int field, const std::string& text) {
    ASSERT_TRUE(gui::testing::TypeText(sw::Form, field, text));
    pump();
  }
  static void press(int button) {
    ASSERT_TRUE(gui::testing::PressButton(sw::Form, button));
    pump();
  }
  static void click(int radio) {
    ASSERT_TRUE(gui::testing::ClickCheck(sw::Form, radio));
    pump();
  }
  static void go(const std::string& symbol) {
    type(sw::Space_Group_Field, symbol);
    press(sw::Go_Button);
  }
  static std::string cell(int row) { return gui::testing::CellText(sw::Form, sw::Operators_Grid, 1, row); }
  static int rows() { return gui::testing::GridRows(sw::Form, sw::Operators_Grid); }

 private:
  std::filesystem::path start_;
};

TEST_F(Symtool, GroupsAgreeWithSgtbx) {
  for (const Setting& s : sgtbx_settings()) {
    SCOPED_TRACE(s.typed);
    go(s.typed);
    ASSERT_EQ(std::stoi(gui::testing::FieldText(sw::Form, sw::Multiplicity_Field)), s.order);
    std::set<std::vector<int>> shown;
    for (int i = 1; i <= s.order; ++i) shown.insert(op_code(cell(i)));
    EXPECT_EQ(shown, s.ops);

    press(sw::Wyckoff_Button);
    std::vector<std::string> special;  // the first row of each orbit: multiplicity in 5-7, letter in 15
    for (const std::string& line : output_lines())
      if (line.size() > 15 && line[14] != ' ' && line.substr(0, 4) == "    " && std::isdigit(line[6]))
        special.insert(special.begin(), line.substr(14, 1) + " " + std::to_string(std::stoi(line.substr(4, 3))));
    EXPECT_EQ(special, s.special);

    type(sw::Coordinates_Field, "0.1234 0.3711 0.0527");
    press(sw::Orbit_Button);
    const std::vector<std::string> orbit = output_lines();
    EXPECT_EQ(orbit.size(), static_cast<std::size_t>(3 + s.order));
    EXPECT_EQ(orbit[2], "");
  }
}

TEST_F(Symtool, RadioButtonsChooseTheOperatorsOfGridAndListing) {
  struct Case {
    std::string symbol;
    int full, reduced, no_centring;
  };
  for (const Case& c : {Case{"C 2/c", 8, 2, 4}, Case{"P 21", 2, 2, 2}, Case{"I 41/a m d:2", 32, 8, 16},
                        Case{"F d -3 m", 192, 24, 48}}) {
    SCOPED_TRACE(c.symbol);
    go(c.symbol);
    const std::vector<std::pair<int, int>> choices{
        {sw::Full_List_Radio, c.full}, {sw::Reduced_Radio, c.reduced}, {sw::No_Centring_Radio, c.no_centring}};
    for (const auto& [radio, n] : choices) {
      click(radio);
      EXPECT_EQ(rows(), std::max(n, 6));
      EXPECT_EQ(gui::testing::CellState(sw::Form, sw::Operators_Grid, 1, 1), gui::FieldEnabled);
      if (n < 6) {
        EXPECT_EQ(gui::testing::CellState(sw::Form, sw::Operators_Grid, 1, 6), gui::FieldReadOnly);
        EXPECT_EQ(cell(6), "");
      }
      press(sw::Symbol_Operators_Button);
      const std::vector<std::string> lines = output_lines();
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(lines[0].substr(0, 16), "SymmOp   1:  x,y");
      EXPECT_EQ(lines[0].substr(44, 10), "Symbol: 1");
    }
    click(sw::Full_List_Radio);
  }
}

TEST_F(Symtool, EmptyFormBeforeAnyGroup) {
  click(sw::Reduced_Radio);
  EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Number_Field), "0");
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(gui::testing::RowLabel(sw::Form, sw::Operators_Grid, 1), "");
  EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Output_Field), "Setting: \r\n\r\n");
  for (int button : {sw::Wyckoff_Button, sw::Symbol_Operators_Button}) {
    press(button);
    EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Output_Field), "");
  }
  press(sw::Go_Button);  // a blank symbol does nothing
  EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Number_Field), "0");
}

TEST_F(Symtool, CentringLinesAndSettingLine) {
  go("F d -3 m");
  const std::vector<std::string> lines = output_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].starts_with("Setting: "));
  EXPECT_EQ(lines[1], "");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[1 + i].substr(0, 32), "   Lattice centring vector #   " + std::to_string(i));
  go("P 21/c");
  EXPECT_EQ(output_lines().size(), 2u);  // the setting line and an empty line
}

TEST_F(Symtool, SettingMovesTheGroupAndARefusedSettingKeepsIt) {
  type(sw::Setting_Field, "");
  go("P 21/c");
  EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Setting_Field), "a,b,c;0,0,0");
  type(sw::Setting_Field, "c, a, b ; 0,0,0");
  go("P 21/c");
  // The unique axis b becomes c: the twofold screw runs along z.
  EXPECT_EQ(op_code(cell(2)), op_code("-x+1/2,-y,z+1/2"));
  EXPECT_NE(output_lines()[0].find("Setting: "), std::string::npos);
  EXPECT_NE(output_lines()[0], "Setting: ");

  type(sw::Setting_Field, "a,b;0,0");
  const auto box = AnswerNextMessageBox(1);
  go("P 21/c");
  EXPECT_TRUE(box->answered);
  EXPECT_EQ(box->title, "Error Message");
  EXPECT_EQ(op_code(cell(2)), op_code("-x,y+1/2,-z+1/2"));  // shown as built
}

TEST_F(Symtool, RefusedSymbolKeepsTheGroupOnDisplay) {
  go("P n m a");
  const auto box = AnswerNextMessageBox(1);
  go("X 7 q");
  ASSERT_TRUE(box->answered);
  EXPECT_EQ(box->title, "Error Message");
  EXPECT_FALSE(box->text.empty());
  click(sw::Reduced_Radio);  // redrawn from the group held: still P n m a
  EXPECT_EQ(std::stoi(gui::testing::FieldText(sw::Form, sw::Number_Field)), 62);
  EXPECT_EQ(rows(), 6);
  EXPECT_FALSE(cell(4).empty());
  EXPECT_EQ(cell(5), "");
}

TEST_F(Symtool, GeneratorTextsAreSplitAtSemicolons) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::string long_piece(70, 'x');
  for (const Case& c : {Case{"  -x,y,-z;-x,-y,-z", {"-x,y,-z", "-x,-y,-z"}}, Case{"-x,y,-z;  ", {"-x,y,-z"}},
                        Case{";;x,y,-z", {"", "", "x,y,-z"}}, Case{"-x,y,z; y,x,z", {"-x,y,z", " y,x,z"}},
                        Case{"a;b;c;d;e;f;g;h;i;j;k;l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
                        Case{long_piece, {long_piece.substr(0, 60)}}}) {
    EXPECT_EQ(sw::split_generators(c.text), c.pieces) << c.text;
  }
}

TEST_F(Symtool, GroupFromGeneratorsAndItsRefusals) {
  const auto blank = AnswerNextMessageBox(1);
  press(sw::Generators_Button);
  ASSERT_TRUE(blank->answered);
  EXPECT_EQ(blank->title, "Information Message");
  EXPECT_EQ(blank->text, "You need introduce generators separed by \";\" !");

  const auto bad = AnswerNextMessageBox(1);
  type(sw::Generators_Field, "x,y,z+1/3;q,r,s");
  press(sw::Generators_Button);
  ASSERT_TRUE(bad->answered);
  EXPECT_EQ(bad->title, "Error Message");
  EXPECT_EQ(gui::testing::FieldText(sw::Form, sw::Number_Field), "0");

  type(sw::Generators_Field, "-x,-y,z; -x,-y,-z; x+1/2,y+1/2,z+1/2");
  press(sw::Generators_Button);
  EXPECT_EQ(std::stoi(gui::testing::FieldText(sw::Form, sw::Number_Field)), 12);  // I 1 1 2/m, a setting of C 2/m
  EXPECT_EQ(std::stoi(gui::testing::FieldText(sw::Form, sw::Multiplicity_Field)), 8);
}

TEST_F(Symtool, ExtinctionsListTheConditionsAndLeaveTheFolderEmpty) {
  go("I 41/a m d:2");
  press(sw::Extinctions_Button);
  const std::vector<std::string> lines = output_lines();
  int n = 0;
  latx::barray1<std::string> expected(100);
  latx_reflections_utilities::search_extinctions_file(symtool_state::current_group, n, expected);
  ASSERT_GT(n, 5);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) EXPECT_EQ(lines[i - 1], expected(i));
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(Symtool, OrbitRefusesAFieldWithoutThreeNumbers) {
  go("P -1");
  for (const char* text : {"Enter coordinates in this field", "", "0.1 0.2", "0.1 y 0.3"}) {
    const auto box = AnswerNextMessageBox(1);
    type(sw::Coordinates_Field, text);
    press(sw::Orbit_Button);
    ASSERT_TRUE(box->answered) << text;
    EXPECT_EQ(box->text, "The coordinates in (x,y,z)-field are not correct!");
  }
  type(sw::Coordinates_Field, "0.1,0.2,0.3,0.9");
  press(sw::Orbit_Button);
  EXPECT_EQ(output_lines().size(), 5u);
}

TEST_F(Symtool, MetricsOfACubicCellAndOfASetting) {
  type(sw::Cell_Axes_Field, "5.43, 5.43, 5.43");
  type(sw::Cell_Angles_Field, "90 90 90");
  press(sw::Metrics_Button);
  std::vector<std::string> lines = output_lines();
  ASSERT_EQ(lines.size(), 28u);  // 26 lines and the empty lines after the two volumes
  EXPECT_EQ(lines[1], "         a =       5.4300      b =       5.4300      c =       5.4300");
  EXPECT_EQ(lines[2], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
  EXPECT_EQ(lines[6].substr(0, 25), "         a*=     0.184162");
  EXPECT_EQ(lines[12].substr(0, 12), "     29.4849");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
  EXPECT_EQ(lines[22], "");

  type(sw::Cell_Axes_Field, "4 5 6");
  type(sw::Cell_Angles_Field, "90 100 90");
  type(sw::Setting_Field, "b,a,-c;0,0,0");
  press(sw::Metrics_Button);
  lines = output_lines();
  EXPECT_EQ(lines[1], "         a =       5.0000      b =       4.0000      c =       6.0000");

  for (const auto& [axes, angles, message] :
       {std::tuple{"4 5", "90 90 90", "Bad unit cell parameters!"}, std::tuple{"4 5 6", "90 x 90", "Bad unit cell angles!"}}) {
    const auto box = AnswerNextMessageBox(1);
    type(sw::Cell_Axes_Field, axes);
    type(sw::Cell_Angles_Field, angles);
    press(sw::Metrics_Button);
    ASSERT_TRUE(box->answered);
    EXPECT_EQ(box->text, message);
    EXPECT_EQ(output_lines(), lines);  // the listing stays
  }
  type(sw::Cell_Axes_Field, "");
  press(sw::Metrics_Button);  // blank: nothing, no message
  EXPECT_EQ(output_lines(), lines);
}

TEST_F(Symtool, ReflectionConditionsAreThoseOfTheInternationalTables) {
  // The conditions of the centring and of the glide planes and screw axes that International
  // Tables A lists among the symmetry operations of each group, by the numbers of the
  // listing's table: P 21/c: c glide, h0l l=2n (12), 21 along b, 0k0 k=2n (44); P n m a:
  // n glide normal to a, 0kl k+l=2n (9), a glide normal to c, hk0 h=2n (15), 21 along a, b
  // and c (40, 44, 48); C 2/c: hkl h+k=2n (1), the c and n glides normal to b, h0l l=2n and
  // h+l=2n (12, 13), 21 along b (44); P 63/m m c: c glides, hh-2hl l=2n (22 to 25), 63, 000l
  // l=2n (52). The absences of 00l in P 21/c and of 0kl, h0l with h odd, hk0, h00 and 00l in
  // C 2/c come from the glides and the centring: no b glide, a glide, n glide normal to c or
  // 21 axis along a or c is there to name.
  const std::vector<std::pair<std::string, std::set<int>>> groups{
      {"P 21/c", {12, 44}},
      {"P n m a", {9, 15, 40, 44, 48}},
      {"C 2/c", {1, 12, 13, 44}},
      {"P 63/m m c", {22, 23, 24, 25, 52}}};
  for (const auto& [symbol, conditions] : groups) {
    go(symbol);
    press(sw::Extinctions_Button);
    std::set<int> listed;
    for (const std::string& line : output_lines())
      if (const std::size_t hash = line.find('#'); hash != std::string::npos && line.find(':', hash) != std::string::npos)
        listed.insert(std::stoi(line.substr(hash + 1)));
    EXPECT_EQ(listed, conditions) << symbol;
  }
}

// On a screen of 1366 by 768 the main window and every dialog lie on the screen with all their
// fields in view.
TEST_F(Symtool, TheWindowAndEveryDialogFitASmallScreen) {
  const gui::testing::SmallScreen screen;
  sw::open_main_window();
  const gui::testing::ScreenFit window = gui::testing::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  for (const auto& [dialog, fit] : gui::testing::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog << ": " << fit.size.width() << " x " << fit.size.height();
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
}

}  // namespace
