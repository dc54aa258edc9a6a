// Support of densivue's tests: the program's state started afresh with its
// main window, offscreen, in the test's scratch directory; maps computed by
// fourier's own run in this process; the binary map loaded as Open loads it.
#ifndef DENSIVUE_TEST_SUPPORT_H
#define DENSIVUE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_plot.h"
#include "densivue_state.h"
#include "fourier_run.h"
#include "gui_kit.h"
#include "gui_kit_script.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace densivue_test {

namespace ds = densivue_state;

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Runs fourier in this process on a control file of the working directory; its result.
inline int run_fourier(const std::string& code) {
  const std::vector<const char*> argv{"fourier", code.c_str()};
  runtime_system::set_command_line(2, argv.data());
  return fourier_run::fourier_main();
}

// Copies a fixture of tests/data into the working directory.
inline void copy_fixture(const std::string& name) {
  std::filesystem::copy_file(std::filesystem::path(SUITE_TEST_DATA) / name, name,
                             std::filesystem::copy_options::overwrite_existing);
}

// Loads a binary map as File > Open does, into the job and the loaded map.
inline void load_binary(const std::string& file) {
  ds::job.input_kind = ds::Input_Binary;
  ds::job.binary_file = latx_string_utilities::fit_width(file, 150);
  ds::job.code = latx_string_utilities::fit_width(file.substr(0, file.find('.')), 150);
  ds::flags.error_flag = false;
  densivue_maps::load_fourier_map();
}

// The PbSO4 neutron map of the fixtures, computed and loaded; false when it failed.
inline bool load_pbso4() {
  copy_fixture("pbso4.fou");
  copy_fixture("pbso4.inp");
  if (run_fourier("pbso4") != 0) return false;
  load_binary("pbso4.bin");
  return !ds::flags.error_flag;
}

// Four waves on a cell of 4 x 5 x 6 A, on a grid of 8 x 8 x 16, loaded and shown in the plot window.
inline void load_waves() {
  write_file("wave.fou", " 1 0 0 1 1 0\n 0 1 0 0.5 0.5 90\n 0 0 1 0.25 0.25 0\n 1 1 1 0.3 0.3 45\n");
  write_file("wave.inp", "Title waves\nCell 4 5 6 90 90 90\nSpgr P 1\nAtom C1 0.25 0.5 0.125\nFourier fobs\n"
                         "Grid 8 8 16\nFile fou wave.fou\nFile bin\nEnd\n");
  ASSERT_EQ(run_fourier("wave"), 0);
  load_binary("wave.bin");
  ASSERT_FALSE(ds::flags.error_flag);
  densivue_plot::open_plot_window();
}

// The picture the plot window last drew (its off-screen image).
inline QImage plot_picture() {
  const std::string file = suite_testing::scratch_file("plot.png");
  gui::WBitmapSave(ds::plot_view.image, file);
  return QImage(QString::fromStdString(file));
}

// Runs the steps one after another, each once the program waits for input again: it has taken
// the messages of the step before (a button pressed is a message that its loop handles in its own
// time, under load after the next step's) and no file dialog or message box of its own is still
// up for the responder to answer (ten seconds at most); when they are done and the input dialog
// is still shown, cancels it a while later, so that a test ends.
inline void later(std::vector<std::function<void()>> steps, int delay_ms = 150, int wait_ms = -1,
                  int waited_ms = 0) {
  if (steps.empty()) {
    QTimer::singleShot(5000, [] {
      if (gui::testing::DialogShown(116)) {
        ADD_FAILURE() << "the input dialog stayed open";
        gui::testing::PressButton(116, 2);
      }
    });
    return;
  }
  const int wait = wait_ms < 0 ? delay_ms : wait_ms;
  QTimer::singleShot(wait, [steps, delay_ms, waited = waited_ms + wait]() mutable {
    const QWidget* modal = QApplication::activeModalWidget();
    if ((qobject_cast<const QFileDialog*>(modal) || qobject_cast<const QMessageBox*>(modal) ||
         !gui::detail::WaitsForInput()) &&
        waited < 10000) {
      later(std::move(steps), delay_ms, 20, waited);
      return;
    }
    const auto first = steps.front();
    steps.erase(steps.begin());
    first();
    later(std::move(steps), delay_ms);
  });
}

// densivue started afresh, its main window open, in the test's own directory and $HOME.
class Densivue : public testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_testing::scratch_path());
    std::filesystem::create_directories("home");
    setenv("HOME", suite_testing::scratch_file("home").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("QUARVEL");
    ds::job = {};
    ds::flags = {};
    ds::plot_view = {};
    ds::density_map = {};
    densivue_main_window::init_job();
    densivue_main_window::start_main_window();
  }
  void TearDown() override {
    gui::WKitShutdown();
    std::filesystem::current_path(start_);
  }

 private:
  std::filesystem::path start_;
};

}  // namespace densivue_test

#endif
