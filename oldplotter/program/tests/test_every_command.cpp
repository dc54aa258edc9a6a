// Every command number of lumeo's menus and of its two toolbars, carried out by the command routine
// with every part of the plotter installed as the program installs them, on a plot of one pattern
// with the log on: none says that it is not available, and each answers the user (a line logged, a
// dialog, a message, a window or a plot drawn anew) unless the table below names it as one that
// does nothing on such a plot.
#include <gtest/gtest.h>

#include "gui_testing.h"
#include "lmo_file.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_program.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace mm = menu_module;
namespace skt = second_kit::testing;

class LumeoEveryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    setenv("LUMEO", (dir_.string() + "/").c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    unsetenv("QUARVEL");
    static const bool installed = [] {
      lumeo_program::install();
      return true;
    }();
    (void)installed;
    std::ofstream pattern(dir_ / "pattern.dat");
    pattern << "! WAVE = 1.540598\n";
    for (int i = 0; i <= 100; ++i) pattern << 20.0 + 0.05 * i << " " << 100.0 + 900.0 / (1.0 + (i - 50) * (i - 50) / 9.0) << "\n";
  }
  void TearDown() override {
    skt::Reset();
    mm::main_window = 0;
    mm::log_window = 0;
    lp::write_log_file = false;
    unsetenv("LUMEO");
  }

  // The start-up of the program up to its main window, which opens without its loop.
  void Start() {
    second_kit::initialize_realwin();
    lp::read_dimensions();
    lp::allocate_arrays();
    lp::allocate_tmp_arrays();
    lp::init_param();
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    lp::command_line_plot = true;
    mm::rw_main();
    lp::command_line_plot = false;
  }

  // A fresh plot of the pattern, read as the File menu reads it; the windows closed meanwhile go as
  // the program's loop lets them go between two commands.
  void Plot() {
    lp::reinitialisation();
    lmo_file::open_chosen_file(101, (dir_ / "pattern.dat").string(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  fs::path dir_;
};

// The commands that do nothing on a plot of one pattern of plain data, and why.
const std::map<int, const char*> silent = {
    {302, "the linear scale is already in force"},
    {403, "saves the peaks of a search: there are none"},
    {404, "saves the peaks of a search: there are none"},
    {508, "turns a microstructure plot: none is shown"},
    {509, "saves a microstructure plot: none is shown"},
    {510, "turns a microstructure plot: none is shown"},
    {511, "saves a microstructure plot: none is shown"},
    {1134, "opens the user's first web link: the settings give none"},
    {1135, "opens the user's second web link: the settings give none"},
    {1136, "opens the user's third web link: the settings give none"},
    {1137, "opens the user's fourth web link: the settings give none"},
    {1138, "opens the user's fifth web link: the settings give none"},
    {2013, "steps through the reflections: plain data have none"},
    {2014, "steps through the reflections: plain data have none"},
    {2015, "steps through a series of result files: none is shown"},
    {2016, "steps through a series of result files: none is shown"},
    {2018, "steps through sequential distances: none are plotted"},
    {2019, "steps through sequential distances: none are plotted"},
    {2031, "steps through single-reflection scans: none are loaded"},
    {2032, "stops stepping through single-reflection scans: none are loaded"},
    {2033, "steps through single-reflection scans: none are loaded"},
};

// The commands whose answer is a state rather than a line logged or something shown.
const std::map<int, std::function<bool()>> answers = [] {
  std::map<int, std::function<bool()>> table;
  // The plot-window buttons log nothing; the window they set is the user's.
  for (int id = 2001; id <= 2012; ++id) table[id] = [] { return lmo_zoom::zoom_on; };
  table[706] = [] { return lumeo_settings::colored_tics; };
  return table;
}();

TEST_F(LumeoEveryCommand, NoneIsUnavailableAndEachAnswers) {
  Start();
  setenv("PATH", "", 1);  // no outside program is started by this test
  std::set<int> ids;
  for (const int id : mm::menu_command_numbers()) ids.insert(id);
  for (const auto* bar : {&mm::powder_toolbar, &mm::single_crystal_toolbar})
    for (const auto& button : *bar)
      if (button.id) ids.insert(button.id);
  ids.erase(second_kit::CommandExit);  // ends the program
  for (const int id : ids) {
    Plot();
    ASSERT_EQ(lp::nb_patterns, 1) << id;
    lp::write_log_file = true;
    lp::message.clear();
    const auto log_size = [&] {
      std::error_code error;
      const auto size = fs::file_size(lp::log_file_name, error);
      return error ? 0u : size;
    };
    const auto logged = log_size();
    const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
    const QImage before = skt::GrabCanvas(mm::main_window);
    std::vector<std::string> shown;
    bool dialogs = false;
    {
      gui::testing::Responder boxes({});
      skt::ItemResponder items({});
      // A text window that waits for a line is answered by Enter alone, which ends its questions.
      QTimer enter;
      QObject::connect(&enter, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::allWidgets())
          if (auto* input = qobject_cast<QLineEdit*>(widget);
              input && input->isVisible() && !qobject_cast<QDialog*>(input->window()))
            Q_EMIT input->returnPressed();
      });
      enter.start(20);
      EXPECT_EQ(lumeo_commands::rw_control(id, mm::main_window, 0, 0), 1) << id;
      skt::DispatchPending();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      for (const auto& seen : boxes.seen()) shown.push_back(seen.title + " " + seen.text);
      dialogs = !boxes.seen().empty() || !items.seen().empty();
    }
    if (!lp::message.empty()) shown.push_back(lp::message);
    for (const std::string& text : shown) EXPECT_EQ(text.find("not available"), std::string::npos) << id << ": " << text;
    const bool answered = log_size() != logged || dialogs || !lp::message.empty() ||
                          static_cast<int>(QApplication::topLevelWidgets().size()) != windows ||
                          skt::GrabCanvas(mm::main_window) != before;
    if (const auto quiet = silent.find(id); quiet != silent.end())
      EXPECT_FALSE(answered) << id << " " << quiet->second;
    else if (const auto answer = answers.find(id); answer != answers.end())
      EXPECT_TRUE(answer->second()) << id << " does nothing";
    else
      EXPECT_TRUE(answered) << id << " does nothing";
  }
  setenv("PATH", "/usr/bin:/bin", 1);
}

}  // namespace
