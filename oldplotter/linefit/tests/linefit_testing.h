#pragma once
// What the tests of the line fits and searches share: lumeo's store, settings and plot window set
// up in the test's own folder with the program's commands installed, and taken down again.

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace linefit_testing {

// Starts lumeo's state in the test's scratch folder; returns the folder.
inline std::filesystem::path start_lumeo() {
  const std::filesystem::path dir = suite_testing::scratch_path();
  setenv("LUMEO", dir.c_str(), 1);
  lumeo_params::start_store(false);
  lumeo_settings::read_lumeo_set(false);
  lumeo_params::definition_couleurs();
  second_kit::initialize_realwin();
  menu_module::main_window = second_kit::create_window({.title = "plot", .style = second_kit::WindowDrawing});
  QCoreApplication::processEvents();
  lmo_plot::install();
  lmo_peakmoss::install();
  return dir;
}

inline void stop_lumeo() {
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
  lmo_mous::line_fit_picking = nullptr;
  lmo_mous::line_fit_picking_on = nullptr;
  menu_module::main_window = 0;
  second_kit::testing::Reset();
  unsetenv("LUMEO");
}

}  // namespace linefit_testing
