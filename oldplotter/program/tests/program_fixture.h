#pragma once
// lumeo in the test's process as the program runs: every part installed by the program's own
// routine, the start-up up to the main window (which opens without its loop), in a scratch folder
// that is its LUMEO and HOME folder; commands reach the command routine the kit calls.

#include <gtest/gtest.h>

#include "gui_testing.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_program.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumeo_program_testing {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace mm = menu_module;
namespace skt = second_kit::testing;

class LumeoProgramTest : public ::testing::Test {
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
    here_ = std::make_unique<suite_testing::in_scratch_dir>();
    lp::command_file_run = false;
    lp::last_dir = dir_.string() + "/";
    // The log on, also after a reset reads the settings again.
    std::ofstream(dir_ / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
    WritePattern("pattern.dat", 20.0, 0.05, 101, 22.5);
  }
  void TearDown() override {
    skt::Reset();
    mm::main_window = 0;
    mm::log_window = 0;
    lp::write_log_file = false;
    here_.reset();
    unsetenv("LUMEO");
  }

  // The start-up of the program up to its main window.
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

  // A pattern of plain data, X Y lines, with one peak on a flat background.
  void WritePattern(const std::string& name, double first, double step, int points, double peak) const {
    std::ofstream out(dir_ / name);
    out << "! WAVE = 1.540598\n";
    for (int i = 0; i < points; ++i) {
      const double x = first + step * i;
      out << x << " " << 100.0 + 900.0 / (1.0 + (x - peak) * (x - peak) / 0.05) << "\n";
    }
  }

  // A refinement profile (.prf, current layout) of one phase from 10 to 30 degrees whose peak
  // lies at the position given, with its reflection there.
  void WriteProfile(const std::string& name, double peak) const {
    std::ostringstream prf;
    char line[160];
    const int points = 201;
    prf << "Profile " << name << " CELL: 5 5 5 90 90 90 SPGR: P 1\n";
    std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, points, 1.5406, 1.5406, 0.0, 0.0,
                  0.0, 0);
    prf << line;
    std::snprintf(line, sizeof line, "%6d     0%6d\n", 1, 0);
    prf << line << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    for (int i = 0; i < points; ++i) {
      const double x = 10.0 + 0.1 * i, y = 100.0 + 900.0 * std::exp(-std::pow((x - peak) / 0.8, 2));
      std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 5.0, 5.0, 100.0);
      prf << line;
    }
    std::snprintf(line, sizeof line, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n", peak,
                  -50, 1, 0, 0, 0, 2);
    prf << line;
    std::ofstream(dir_ / name) << prf.str();
  }

  // A fresh plot of a file read as the File menu reads it in its format (100 to 106 result files);
  // the windows closed meanwhile go as the program's loop lets them go between two commands.
  void Plot(const std::string& name = "pattern.dat", int format = 1) {
    lp::reinitialisation();
    lmo_file::open_chosen_file(format >= 100 && format <= 106 ? 103 : 101, (dir_ / name).string(), format);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The plot as a user leaves it before a command: the pattern drawn, the window zoomed from 21 to
  // 24 in X and 150 to 900 in Y with the zoom dialog, then refocused on 21.5 to 23.5 in X.
  void DrawZoomAndFocus() {
    Plot();
    Run(202, {}, {{.texts = {{3, "21"}, {6, "24"}, {18, "150"}, {21, "900"}}, .clicks = {38}}});
    Run(201, {}, {{.texts = {{2, "21.5"}, {4, "23.5"}}, .clicks = {5}}});
  }

  // Carries out a command as the kit does, the message boxes and dialogs answered by the scripts
  // given (those left over are dismissed) and a text window that waits for a line answered by
  // Enter alone; what the boxes showed, title and text.
  std::vector<std::string> Run(int command, std::vector<gui::testing::Response> boxes = {},
                               std::vector<skt::ItemAnswer> dialogs = {}) {
    gui::testing::Responder box_responder(std::move(boxes));
    skt::ItemResponder dialog_responder(std::move(dialogs));
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [] {
      for (QWidget* widget : QApplication::allWidgets())
        if (auto* input = qobject_cast<QLineEdit*>(widget);
            input && input->isVisible() && !qobject_cast<QDialog*>(input->window()))
          Q_EMIT input->returnPressed();
    });
    enter.start(20);
    EXPECT_EQ(lumeo_commands::rw_control(command, mm::main_window, 0, 0), 1) << command;
    skt::DispatchPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    seen_dialogs_ = static_cast<int>(dialog_responder.seen().size());
    dialogs_ = dialog_responder.seen();
    boxes_ = box_responder.seen();
    std::vector<std::string> shown;
    for (const auto& seen : boxes_) shown.push_back(seen.title + "|" + seen.text);
    return shown;
  }

  // The log file, and the part of it written from a size on.
  std::string Log() const { return suite_testing::read_file(lp::log_file_name); }
  std::size_t LogSize() const {
    std::error_code error;
    const auto size = fs::file_size(lp::log_file_name, error);
    return error ? 0u : static_cast<std::size_t>(size);
  }

  fs::path dir_;
  int seen_dialogs_ = 0;                   // item dialogs met by the last Run
  std::vector<skt::SeenDialog> dialogs_;   // and what they showed as they opened
  std::vector<gui::testing::Seen> boxes_;  // the message boxes the last Run met

 private:
  std::unique_ptr<suite_testing::in_scratch_dir> here_;
};

}  // namespace lumeo_program_testing
