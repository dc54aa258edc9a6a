// Difsim's main window in-process, offscreen: the menu items of the two
// window states, the atom grid that follows its count, the output name taken
// from the dialog, a calculation refused for a structure without atoms, and a
// window and dialogs that fit a small screen.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <fstream>
#include <string>

#include "difsim_main_window.h"
#include "difsim_resources.h"
#include "difsim_settings.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace dm = difsim_main_window;
namespace dr = difsim_resources;
namespace ds = difsim_settings;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using ds::settings;

class DifsimWindow : public testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    settings = {};
    ds::Set_Default_Settings();
    dm::Open_Pattern_Window();
    dm::Set_Pattern_Menu_State(0);
    gui::WMessageAccept(gui::MsgFieldChanged, true);
  }
  void TearDown() override {
    gui::WKitShutdown();
    fs::current_path(start_);
  }
  static bool command(int id) {
    dm::event = {.value1 = id};
    return dm::pattern_message(gui::MsgCommand);
  }

 private:
  fs::path start_;
};

// What the status bar says of each command, on its menu entry and on its
// toolbar button alike (those without a text say nothing).
TEST_F(DifsimWindow, EveryCommandShowsItsStatusText) {
  const std::pair<int, const char*> commands[] = {
      {40004, "New File"},   {40014, ""},           {40002, "Open File"}, {40005, "Close File"},
      {40003, "Save file"},  {40006, "Save as ..."}, {40007, "Print file"}, {40008, "Exit"},
      {40009, "Pattern calculation"}, {40013, ""},  {40012, "About..."},  {40011, "Manual"},
      {40001, "File"},       {40010, "Help"}};
  for (const auto& [id, status] : commands) {
    for (QAction* action : kt::WindowWidget(0)->findChildren<QAction*>()) {
      if (action->property("kitCommand").toInt() == id) {
        EXPECT_EQ(action->statusTip().toStdString(), status) << id << " " << action->text().toStdString();
      }
    }
    ASSERT_NE(kt::MenuAction(id), nullptr) << id;
    EXPECT_EQ(kt::MenuAction(id)->statusTip().toStdString(), status) << id;
  }
}

TEST_F(DifsimWindow, CalculationAndSavingWaitForAStructure) {
  gui::WindowSelect(0);
  for (int item : {dr::Cmd_Close, dr::Cmd_Save, dr::Cmd_Save_As, dr::Cmd_Print, dr::Cmd_Calculate})
    EXPECT_EQ(gui::WMenuGetState(item, gui::MenuEnabled), 0) << item;
  for (int item : {dr::Cmd_New, dr::Cmd_Template, dr::Cmd_Open, dr::Cmd_Exit, dr::Cmd_View_Results})
    EXPECT_EQ(gui::WMenuGetState(item, gui::MenuEnabled), 1) << item;
  EXPECT_TRUE(command(dr::Cmd_New));
  gui::WindowSelect(0);
  EXPECT_EQ(gui::WMenuGetState(dr::Cmd_Calculate, gui::MenuEnabled), 1);
  EXPECT_EQ(lsu::trim(settings.title), "Default Difsim (neutrons)");

  // New clears the fields: the calculation says what it cannot read and writes nothing.
  const auto calculate = [] {
    kt::Responder boxes({kt::Response{}});
    EXPECT_TRUE(command(dr::Cmd_Calculate));
    return boxes.seen().size() == 1 ? boxes.seen()[0].text : std::string();
  };
  EXPECT_EQ(calculate(), "Problems reading cell parameters!");
  gui::WDialogSelect(dr::Main_Dialog);
  for (int i = 1; i <= 6; ++i) gui::WGridPutCellReal(dr::Fld_Cell, i, 1, i <= 3 ? 5.0 : 90.0);
  EXPECT_EQ(calculate(), "No atoms was defined!");
  EXPECT_EQ(settings.command_state, 0) << "cleared after the command";
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
  EXPECT_FALSE(command(dr::Cmd_Exit));
}

TEST_F(DifsimWindow, AtomGridFollowsItsCount) {
  EXPECT_TRUE(command(dr::Cmd_New));
  kt::SetValue(dr::Main_Dialog, dr::Fld_Atom_Count, 3);
  for (int type; (type = kt::WaitMessageFor(dm::event, 50)) != gui::MsgNone;) dm::pattern_message(type);
  EXPECT_EQ(kt::GridRows(dr::Main_Dialog, dr::Fld_Atoms), 9);
  EXPECT_EQ(kt::CellState(dr::Main_Dialog, dr::Fld_Atoms, 1, 3), 1);
  EXPECT_EQ(kt::CellState(dr::Main_Dialog, dr::Fld_Atoms, 7, 4), 2);
}

TEST_F(DifsimWindow, OutputNameGetsItsDatExtension) {
  std::ofstream("srtio3.cfl") << "Title  SrTiO3\nCell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\n"
                                 "Atom Sr Sr 0.5 0.5 0.5 0.44 1\nAtom Ti Ti 0 0 0 0.34 1\nAtom O O 0.5 0 0 0.53 3\n";
  {
    kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("srtio3.cfl")}}});
    EXPECT_TRUE(command(dr::Cmd_Open));
  }
  EXPECT_EQ(settings.atoms.natoms, 3);
  EXPECT_EQ(kt::GridRows(dr::Main_Dialog, dr::Fld_Atoms), 5) << "a file with 3 atoms shows 5 rows";
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc.dat"}, {"ABC.DAT", "ABC.DAT.dat"}, {"x.dat.txt", "x.dat.txt"}, {"", "srtio3_dfsm.dat"}};
  for (const auto& [typed, taken] : cases) {
    gui::WDialogSelect(dr::Main_Dialog);
    gui::WDialogPutString(dr::Fld_Output, typed);
    settings.command_state = 0;
    dm::Read_Pattern_Dialog();
    EXPECT_EQ(settings.command_state, 0) << typed;
    EXPECT_EQ(lsu::trim(settings.output_file), taken) << typed;
  }
  EXPECT_EQ(settings.atoms.natoms, 3);
  EXPECT_NEAR(settings.cell.lengths[0], 3.905f, 1e-5f);
  EXPECT_EQ(lsu::trim(settings.spg.HM_Symb), "P m -3 m");
}

// A structure file open in the dialog, each field in turn made unreadable: the
// calculation names what it cannot read, and the state keeps the file's values.
TEST_F(DifsimWindow, EachFieldThatCannotBeReadIsNamed) {
  std::ofstream("srtio3.cfl") << "Title  SrTiO3\nCell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\n"
                                 "Atom Sr Sr 0.5 0.5 0.5 0.44 1\nAtom Ti Ti 0 0 0 0.34 1\nAtom O O 0.5 0 0 0.53 3\n";
  const struct {
    const char* message;
    int field, column;  // column 0: a field, else a cell of the grid's first row
  } cases[] = {
      {"Problems reading cell parameters!", dr::Fld_Cell, 2},
      {"Problem reading atoms parameters!", dr::Fld_Atoms, 4},
      {"Problem reading wavelength value!", dr::Fld_Lambda, 0},
      {"Problem reading UVW, X parameters!", dr::Fld_Fwhm, 3},
      {"Problem reading Thmin, Step, Thmax parameters!", dr::Fld_Range, 2},
      {"Problem reading Background level!", dr::Fld_Background, 0},
      {"Problem reading Lorentzian/Gaussian size parameter!", dr::Fld_Gaussian_Size, 0},
  };
  for (const auto& c : cases) {
    {
      kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("srtio3.cfl")}}});
      EXPECT_TRUE(command(dr::Cmd_Open));
    }
    gui::WDialogSelect(dr::Main_Dialog);
    if (c.column == 0)
      gui::WDialogPutString(c.field, "x");
    else
      gui::WGridPutCellString(c.field, c.column, 1, "x");
    kt::Responder boxes({kt::Response{}});
    EXPECT_TRUE(command(dr::Cmd_Calculate));
    ASSERT_EQ(boxes.seen().size(), 1u) << c.message;
    EXPECT_EQ(boxes.seen()[0].text, c.message);
    EXPECT_EQ(settings.command_state, 0) << "cleared after the command";
    EXPECT_FALSE(fs::exists("srtio3_dfsm.dat")) << c.message;
  }
}

// Values typed that read as numbers but make no cell, or no wavelength, are
// refused by the calculation with what is wrong: the cell held before is not
// used in their place.
TEST_F(DifsimWindow, ACellOrWavelengthTypedThatIsNoneIsRefused) {
  std::ofstream("srtio3.cfl") << "Title  SrTiO3\nCell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\n"
                                 "Atom Sr Sr 0.5 0.5 0.5 0.44 1\nAtom Ti Ti 0 0 0 0.34 1\nAtom O O 0.5 0 0 0.53 3\n";
  const struct {
    const char* message;
    int field, column;
    const char* typed;
  } cases[] = {
      {"Problems reading cell parameters: the cell volume or its inverse is zero or beyond the range of a real",
       dr::Fld_Cell, 1, "1e-45"},
      {"Problems reading cell parameters: b = 0.000000 is not a length above 0", dr::Fld_Cell, 2, "0"},
      {"The wavelength must be above 0!", dr::Fld_Lambda, 0, "-0.0"},
  };
  for (const auto& c : cases) {
    {
      kt::Responder answers({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file("srtio3.cfl")}}});
      EXPECT_TRUE(command(dr::Cmd_Open));
    }
    gui::WDialogSelect(dr::Main_Dialog);
    if (c.column == 0)
      gui::WDialogPutString(c.field, c.typed);
    else
      gui::WGridPutCellString(c.field, c.column, 1, c.typed);
    kt::Responder boxes({kt::Response{}});
    EXPECT_TRUE(command(dr::Cmd_Calculate));
    ASSERT_EQ(boxes.seen().size(), 1u) << c.message;
    EXPECT_EQ(boxes.seen()[0].text, c.message);
    EXPECT_FALSE(fs::exists("srtio3_dfsm.dat")) << c.message;
    EXPECT_NEAR(settings.cell.lengths[0], 3.905f, 1e-5f);
  }
}

// On a screen of 1366 by 768 the window and every dialog lie on the screen with all their fields
// in view.
TEST_F(DifsimWindow, WindowAndDialogsFitASmallScreen) {
  const kt::SmallScreen screen;
  dm::Open_Pattern_Window();
  const kt::ScreenFit window = kt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  for (const auto& [dialog, fit] : kt::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog;
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
}

}  // namespace
