// Every command that the menus and tool bars offer in each graph mode runs
// without meeting one of the faults that mark a state the menus should exclude
// and without answering that it is not available, and every dialog they open
// fits a screen of 1366 by 768; the programs the commands start, with their
// arguments.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui_testing.h"
#include "lumq_dialogs_pdf.h"
#include "lumq_dialogs_play.h"
#include "lumq_dialogs_runs.h"
#include "lumq_dialogs_spectral.h"
#include "lumq_io_numors.h"
#include "latx_string_utilities.h"
#include "lumq_arith.h"
#include "lumq_calc_state.h"
#include "lumq_excluded_regions.h"
#include "lumq_3dmodel.h"
#include "lumq_det2d.h"
#include "lumq_generic_graphs.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_preferences.h"
#include "lumq_preferences_dialog.h"
#include "lumq_profile_lists.h"
#include "lumq_profile_shifts.h"
#include "lumq_profiles.h"
#include "lumq_smoothing.h"
#include "lumq_xspace.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgm = lumq_graph_modes;
namespace lsu = latx_string_utilities;
namespace fs = std::filesystem;
using plotter_testing::Plotter;

// Whether the user can choose a command: enabled, on a tool bar or in a menu whose pop-ups are
// all enabled (the entries under a greyed pop-up cannot be reached).
bool reachable(int id) {
  const QAction* action = gui::testing::MenuAction(0, id);
  if (!action || !action->isEnabled()) return false;
  for (QObject* holder : action->associatedObjects()) {
    if (qobject_cast<QToolBar*>(holder)) return true;
    bool open = true;
    for (auto* menu = qobject_cast<QMenu*>(holder); menu && open; menu = qobject_cast<QMenu*>(menu->parent()))
      open = menu->menuAction()->isEnabled();
    if (open && qobject_cast<QMenu*>(holder)) return true;
  }
  return false;
}

// A graph mode and the commands that lead to it from one or four loaded profiles.
struct Mode {
  const char* name;
  int submode;
  int profiles;
  std::vector<int> commands;  // chosen after the profiles are loaded
};

const Mode modes[] = {
    {"none", 0, 0, {}},
    {"single", 0, 1, {}},
    {"calculation", 1, 1, {40095}},
    {"calculation", 2, 1, {40096}},
    {"calculation", 3, 1, {40138}},
    {"multi", 0, 4, {}},
    {"calculation", 3, 4, {40138}},
    {"graph2dcontour", 0, 4, {40031}},
    {"graph3d", 0, 4, {40028}},
    {"graph3dsurf", 0, 4, {40125}},
};

class Walk : public Plotter, public ::testing::WithParamInterface<Mode> {
 protected:
  // On the least screen the plotter is laid out for.
  void SetUp() override {
    Plotter::SetUp();
    screen_ = std::make_unique<gui::testing::SmallScreen>();
    gui::WKitStart();
    std::vector<std::string> lines = {"a pattern"};
    for (int i = 0; i < 30; ++i) lines.push_back(std::to_string(10 + i) + " " + std::to_string(100 + 10 * (i % 5)));
    write("p.xy", lines);
  }
  // The utility programs write their arguments instead of starting anything.
  void quiet_programs() {
    const std::string echo = std::string(GUI_ECHO_ARGS) + " " + suite_testing::scratch_file("launched.txt");
    for (std::string* program : {&lumq_preferences::Editor_Program, &lumq_preferences::Browser_Program,
                                 &lumq_preferences::Pdf_Reader_Program, &lumq_preferences::Console_Prefix,
                                 &lumq_initialize::Terminal_Program, &lumq_initialize::File_Manager_Program})
      lsu::assign_text(*program, echo);
  }
  // The profiles of 30 points, the mode reached by its commands.
  void enter(const Mode& m) {
    start(m.profiles == 0 ? std::vector<std::string>{} : std::vector<std::string>{"p.xy"});
    quiet_programs();
    for (int k = 1; k < m.profiles; ++k) command(40102);
    for (const int c : m.commands) ASSERT_TRUE(command(c)) << m.name << " " << c;
    ASSERT_TRUE(lgm::Mode_Is(m.name)) << m.name;
  }
  bool in(const Mode& m) const {
    return lgm::Mode_Is(m.name) && lpr::nprof == m.profiles &&
           (std::string(m.name) != "calculation" || lgm::Calc_Submode == m.submode);
  }
  void TearDown() override {
    Plotter::TearDown();
    screen_.reset();
  }

 private:
  std::unique_ptr<gui::testing::SmallScreen> screen_;
};

// Modal boxes and dialogs are dismissed, the tables of the constants and the dialogs of the sequential
// and pair-distribution runs, of the spectral lines, of the numors and of playing closed; opening files
// from the start screen asks for them, so those two are left out there.
TEST_P(Walk, EveryCommandTheUserCanChooseRunsWithoutAFault) {
  const Mode& m = GetParam();
  gui::testing::Responder dismiss(plotter_testing::Responses{});
  QTimer tables;
  QObject::connect(&tables, &QTimer::timeout, [] {
    for (const int table : {lumq_xspace::Wavelength_Table, lumq_xspace::Dtt_Table, lumq_dialogs::Sequential_Dialog,
                            lumq_dialogs::Pdf_Dialog, lumq_dialogs::Spectral_Dialog, lumq_io_files::Numors_Dialog})
      if (gui::testing::DialogShown(table)) gui::testing::PressButton(table, 2);
    for (const int dialog : {lumq_smoothing::Smoothing_Dialog, lumq_arith::Sum_Dialog, lumq_excluded_regions::Insert_Dialog})
      if (gui::testing::DialogShown(dialog)) gui::testing::PressButton(dialog, 2);
    if (gui::testing::DialogShown(lumq_arith::Multiply_Dialog)) gui::testing::PressButton(lumq_arith::Multiply_Dialog, 1533);
    if (gui::testing::DialogShown(lumq_excluded_regions::Admin_Dialog))
      gui::testing::PressButton(lumq_excluded_regions::Admin_Dialog, 1);
    for (const auto& [dialog, button] : {std::pair{lumq_profile_lists::Delete_Dialog, 2},
                                         std::pair{lumq_profile_lists::Sort_Dialog, 1},
                                         std::pair{lumq_profile_lists::Show_Dialog, 2},
                                         std::pair{lumq_profile_shifts::Offset_Dialog, 2},
                                         std::pair{lumq_profile_shifts::Scaling_X_Dialog, 2},
                                         std::pair{lumq_profile_shifts::Scaling_Y_Dialog, 2},
                                         std::pair{lumq_preferences_dialog::Dialog, 2}})
      if (gui::testing::DialogShown(dialog)) gui::testing::PressButton(dialog, button);
    if (gui::testing::DialogShown(lumq_dialogs::Playing_Dialog)) gui::testing::PressButton(lumq_dialogs::Playing_Dialog, 1351);
  });
  // The generic graphs window, whose loop holds the command, is left by its Exit.
  QTimer generic;
  QObject::connect(&generic, &QTimer::timeout, [] {
    if (const int win = lumq_generic_graphs::GenericGraphs_Win; win > 0)
      gui::WMessagePost(gui::MsgCommand, {.win = win, .value1 = 40205});
  });
  generic.start(20);
  // So is the 3-D model window, by its Exit.
  QTimer model3d;
  QObject::connect(&model3d, &QTimer::timeout, [] {
    if (const int win = lumq_3dmodel::Model3D_Win; win > 0)
      gui::WMessagePost(gui::MsgCommand, {.win = win, .value1 = 40041});
  });
  model3d.start(20);
  // The 2-D detector viewer, whose loop holds the command, is left by its close box.
  QTimer detector;
  QObject::connect(&detector, &QTimer::timeout, [] {
    if (const int win = lumq_det2d::Det2D_Win; win > 0) gui::WMessagePost(gui::MsgCloseRequest, {.win = win});
  });
  detector.start(20);
  tables.start(20);
  int run = 0;
  enter(m);
  for (int id = 40002; id <= 40225; ++id) {
    if (id == 40005 || (m.profiles == 0 && (id == 40014 || id == 40016))) continue;
    if (!in(m)) enter(m);
    if (!reachable(id)) continue;
    try {
      if (command(id)) ++run;
    } catch (const std::exception& fault) {
      ADD_FAILURE() << m.name << " " << m.submode << " with " << m.profiles << ": command " << id << ": " << fault.what();
    }
  }
  EXPECT_GT(run, 20);
  // Every command is carried out: none answers that it is not available.
  for (const auto& seen : dismiss.seen())
    EXPECT_EQ(seen.text.find("not available"), std::string::npos) << m.name << ": " << seen.title << ": " << seen.text;
  // Every dialog the commands opened fits the screen of 1366 by 768 with all its fields in view.
  for (const auto& [dialog, fit] : gui::testing::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << "dialog " << dialog << ": " << fit.size.width() << " x " << fit.size.height();
    EXPECT_FALSE(fit.scrolls) << "dialog " << dialog << ": " << fit.size.width() << " x " << fit.size.height();
  }
}

INSTANTIATE_TEST_SUITE_P(GraphModes, Walk, ::testing::ValuesIn(modes), [](const auto& info) {
  return std::string(info.param.name) + "_" + std::to_string(info.param.submode) + "_" + std::to_string(info.param.profiles);
});

// Waits until a program started without waiting has written its file.
bool written(const fs::path& file) {
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return fs::exists(file);
}

TEST_F(Plotter, ProgramsOfTheSuiteGetTheControlFileAndItsCompanions) {
  start();
  // A suite program that writes its arguments into the file its first argument names.
  fs::copy_file(GUI_ECHO_ARGS, suite_ / "parmora");
  fs::copy_file(GUI_ECHO_ARGS, suite_ / "tridraw");
  fs::create_directories(suite_testing::scratch_path() / "my data");
  const fs::path control = suite_testing::scratch_path() / "my data" / "nacl.pcr";
  lsu::assign_text(lumq_initialize::Last_Pcr_File, control.string());
  ASSERT_TRUE(command(40117));
  EXPECT_TRUE(written(control));  // the path with a blank came as one argument
  const fs::path companion = suite_testing::scratch_path() / "my data" / "nacl1.tdw";
  std::ofstream(companion) << "a structure\n";
  ASSERT_TRUE(command(40108));
  for (int i = 0; i < 200 && fs::file_size(companion) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(fs::file_size(companion), 0u);  // the viewer was given the companion file
}

}  // namespace
