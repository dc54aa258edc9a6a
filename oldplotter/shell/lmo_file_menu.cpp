// The files chosen in the File menu, read into the store.
#include "lmo_file.h"
#include "lmo_box0.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_windows.h"

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

void open_chosen_file(int command, const std::string& name, int format) {
  std::string file, directory;
  macros::get_name_directory(trimmed(name), file, directory);
  if (!trimmed(directory).empty()) lp::last_dir = trimmed(directory);
  lp::current_file = trimmed(name);
  numero_format = format;
  data_file_name = trimmed(name);
  // A pattern opened is read on the linear scale; the scale in force comes back once it is read.
  const int kept_scale = command == 101 ? lumeo_commands::y_scale_in_force() : 0;
  if (kept_scale != 0 && lumeo_commands::y_scale_hook) lumeo_commands::y_scale_hook(0);
  const bool batch = batch_mode;
  batch_mode = false;  // the readers may ask their questions
  if (command == 103) {
    lp::nb_patterns = 0, nb_files_on_screen = 0;
    // A new result file: no series of the last one goes on.
    multi_pattern_series = prf_dir_listed = false;
    lecture_rietveld_file();
  } else if (lp::nb_patterns >= lp::Max_Patterns) {
    lp::ok = false;  // no room: the open commands say so before they ask anything
  } else {
    lecture_fichier();
  }
  batch_mode = batch;
  // The plot is ready: the box of the read goes.
  lmo_box0::close_reading_data_box();
  if (!lp::ok) return;
  if (command == 101) {
    // The first pattern takes the scale of the settings.
    if (lp::nb_patterns == 1) lumeo_commands::apply_settings_y_scale();
    if (kept_scale != 0 && lumeo_commands::y_scale_hook) lumeo_commands::y_scale_hook(kept_scale);
  }
  lp::previous_file = lp::last_file = lp::current_file;
  // A powder CIF file of several blocks: the previous and next buttons step through them.
  if (command == 103 && format == 105 && multi_pattern_series && menu_module::prf_buttons_shown == 0)
    menu_module::modif_toolbar("prf");
  // The patterns read are drawn (by the plot engine the program installs).
  if (lumeo_commands::redraw_hook) lumeo_commands::redraw_hook();
  lp::extra_pattern = 0;
  menu_module::modification_menus();
  // The scans of a multi-scan raw file can be saved one file each.
  if (command == 102 && (format == 56 || format == 58))
    if (second_kit::MenuItemRecord* item = menu_module::menu_item(123))
      second_kit::update_menu_item(*item, second_kit::MenuItemEnabled);
}

}  // namespace lmo_file
