#pragma once
// What the tests of lumeo's tools share: lumeo started up to its main window with the tools'
// commands installed, as the program does, and its messages kept in lp::message.
#include "lmo_tools.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <cstdlib>
#include <string>

namespace lumeo_tools_testing {

inline void start_lumeo(const std::string& folder) {
  namespace lp = lumeo_params;
  setenv("LUMEO", (folder + "/").c_str(), 1);
  lp::write_log_file = false;
  lp::command_file_run = false;
  second_kit::initialize_realwin();
  lp::read_dimensions();
  lp::allocate_arrays();
  lp::allocate_tmp_arrays();
  lp::init_param();
  lumeo_settings::read_lumeo_set(false);
  lp::command_line_plot = true;
  menu_module::rw_main();
  lp::command_line_plot = false;
  lmo_tools::install();
  lp::command_file_run = true;  // messages to lp::message instead of boxes
}

inline void stop_lumeo() {
  lumeo_params::command_file_run = false;
  second_kit::testing::Reset();
  menu_module::main_window = 0;
  menu_module::log_window = 0;
  unsetenv("LUMEO");
}

}  // namespace lumeo_tools_testing
