// The parts of lumeo installed as the program runs them.
#include "lumeo_program.h"

#include "lmo_box.h"
#include "lmo_calc.h"
#include "lmo_cyc.h"
#include "lmo_fout.h"
#include "lmo_info.h"
#include "lmo_kvec.h"
#include "lmo_mic.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lmo_sat.h"
#include "lmo_seq_mic.h"
#include "lmo_tools.h"
#include "lumeo_commands.h"
#include "macros.h"
#include "second_kit_windows.h"
#include "wtof_fit.h"

namespace lumeo_program {

namespace {

// The point lists picked with the mouse reach the shell's writers: saved from the menu, and
// before a reset or the end of the program while they are pending. The background points that the
// automatic search found are saved from the menu alone: its file background.xy holds them already.
void install_point_lists() {
  namespace lo = lmo_fout;
  namespace lm = lmo_mous;
  const auto background = [] {
    if (lm::background_points_found)
      return lo::picked_points{lm::nb_background_points, lm::background_mode, &lm::background_X, &lm::background_Y};
    return lo::picked_points{lm::nb_background_points, lm::background_mode};
  };
  // A list saved or dropped ends its picking, as a right click would.
  const auto save_background = [background] {
    lo::save_background_points(background());
    lm::end_picking(406);
  };
  const auto pending_background = [save_background] {
    if (!lm::background_points_found) save_background();
  };
  const auto save_selection = [] {
    lo::save_selected_points(lo::picked_points{lm::nb_selected_points, lm::selection_mode});
    lm::end_picking(408);
  };
  auto& commands = lumeo_commands::installed_commands;
  commands[407] = [save_background] {
    lmo_box::log_line("> Save background points");
    if (lm::nb_background_points == 0) return macros::show_warning("!No selected background points !");
    save_background();
  };
  commands[409] = [save_selection] {
    lmo_box::log_line("> Save selected points");
    if (lm::nb_selected_points == 0) return macros::show_warning("!No selected points !");
    save_selection();
  };
  for (const bool prn : {false, true})
    commands[prn ? 404 : 403] = [prn] {
      lo::peak_results_prn = prn;
      if (!lo::position_pic.empty()) lo::save_peak_search_results();
      lo::peak_results_prn = false;
    };
  // Choosing one list saves the other one first, while it is pending.
  for (const int command : {406, 408}) {
    const auto picking = commands[command];
    commands[command] = [command, picking, pending_background, save_selection] {
      if (command == 406) save_selection();
      if (command == 408) pending_background();
      if (picking) picking();
    };
  }
  // Before a reset or the end of the program.
  lo::pending_points_hook = [background] {
    if (!lm::background_points_found) lo::save_background_points(background());
    lo::save_selected_points(lo::picked_points{lm::nb_selected_points, lm::selection_mode});
  };
}

}  // namespace

void install() {
  lmo_plot::install();
  lumeo_commands::file_infos_hook = [] {
    if (second_kit::window_exists(lmo_info::file_infos_window)) lmo_info::display_file_infos();
  };
  lmo_calc::install();
  lmo_peakmoss::install();
  install_point_lists();
  lmo_tempopeak::install();
  lmo_tools::install();
  lmo_mic::install();
  lmo_cyc::install();
  lmo_seq_mic::install();
  // The inputs of the superstructure and propagation-vector searches.
  lmo_sat::install();
  lmo_kvec::install();
}

}  // namespace lumeo_program
