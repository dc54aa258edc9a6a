// The reflection-text and microstructural-plot dialogs of lumeo.
#include "lmo_box_labels.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_styles.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "read_pcr.h"
#include "runtime_format.h"
#include "second_kit.h"
#include "second_kit_dialogs.h"

#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// Wavelengths at or below this count as absent: a pattern whose wavelength is 0 gets the dialog
// without the d spacing box.
constexpr float eps = 1.0e-6f;
constexpr const char* title = "- Reflexion text -";

// The item records kept between showings, defined at the first showing; their boxes show the
// labels in force at each showing.
std::vector<sk::DialogItem> one_check_records, two_check_records, phase_records, mic_records;
// The item count of the last build of the per-phase dialog (0: none).
int phase_items_built = 0;

// The pattern whose wavelength tells whether d spacings can be written.
int reference_pattern() {
  // A single shown pattern is the current one. With several shown, the first plotted curve
  // decides, and number 1 is the fallback when none is plotted.
  if (lmo_box0::n_patterns_shown == 1) return lmo_box0::current_pattern;
  for (int i = 1; i <= curve_count(); ++i)
    if (lp::trace_pattern(i)) return i;
  return 1;
}

}  // namespace

// Clears flags that reflexion_text_command and microstructure_command branch on. The position and
// d spacing flags of the peak search and the per-phase display choices are not touched here.
void reset_label_dialogs() {
  williamson_hall_plot = size_strain_plot = mic_with_hkl = peak_list_shown = false;
  read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = false;
  read_pcr::hkl_texts_loaded = false, read_pcr::hkl_pattern = 0;
  mic_plot = result_file_plot = false;
  // The commands set nb_item to four per phase plus 3, so it never matches 0 and the next showing
  // lays the per-phase dialog out again.
  phase_items_built = 0;
}

int reflexion_text_dialog_box1() {
  auto& items = one_check_records;
  if (items.empty()) {
    items.resize(3);
    sk::set_dialog_item(items[1], sk::ItemOk, {.x = 10, .y = 24});
    sk::set_dialog_item(items[2], sk::ItemCancel, {.x = 75, .y = 24});
  }
  // The check box is defined at every showing, unlike the two buttons, because its caption and the
  // flag behind it depend on whether a reflections file is loaded.
  const bool comments = read_pcr::refl_file_loaded;
  // A reference, so the flag that gives the box its state is also the one OK writes to; Cancel
  // leaves it alone.
  bool& flag = comments ? read_pcr::reflection_texts_pattern : lp::peak_search_write_2T;
  sk::set_dialog_item(items[0], sk::ItemCheck,
                      {.caption = comments ? "Write reflexions comments" : "Write reflexions position",
                       .state = flag ? 1 : 0, .width = 125});
  if (sk::dialog_box(items, title, {.width = 140, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  flag = items[0].state == 1;
  lumeo_commands::redraw_plot();
  return 0;
}

int reflexion_text_dialog_box_2t_d() {
  auto& items = two_check_records;
  if (items.empty()) {
    items.resize(4);
    sk::set_dialog_item(items[0], sk::ItemCheck, {.caption = "Write reflexions position",
                                                  .state = lp::peak_search_write_2T ? 1 : 0, .x = 10, .y = 10,
                                                  .width = 110});
    sk::set_dialog_item(items[1], sk::ItemCheck, {.caption = "Write reflexions d_hkl",
                                                  .state = lumeo_settings::peak_search_write_d ? 1 : 0, .x = 10,
                                                  .y = 24, .width = 110});
    sk::set_dialog_item(items[2], sk::ItemOk, {.x = 10, .y = 42});
    sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 70, .y = 42});
  }
  // The boxes show the labels in force, which a reset or a reader may have changed since.
  items[0].state = lp::peak_search_write_2T ? 1 : 0;
  items[1].state = lumeo_settings::peak_search_write_d ? 1 : 0;
  if (sk::dialog_box(items, title, {.width = 130, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  lp::peak_search_write_2T = items[0].state == 1;
  lumeo_settings::peak_search_write_d = items[1].state == 1;
  lumeo_commands::redraw_plot();
  return 0;
}

// The caller sets nb_item and lmo_file::nb_phases together before the call: the first decides
// whether the layout is rebuilt, the second how many rows it has.
int reflexion_text_dialog_box3() {
  auto& items = phase_records;
  // At most 16 phases get a row; the display choices of later phases are neither shown nor
  // changed.
  const int phases = std::clamp(lmo_file::nb_phases, 0, 16);
  if (nb_item != phase_items_built || static_cast<int>(items.size()) != nb_item) {
    // The larger of the two counts keeps every row index inside the vector even if nb_item is too
    // small for the phases: two phases need 4 * 2 + 3 = 11 records.
    items.assign(static_cast<std::size_t>(std::max(nb_item, 4 * phases + 3)), {});
    sk::set_dialog_item(items[0], sk::ItemStatic,
                        {.caption = " Phase      Write indices     Write position     Write d(A)", .x = 5, .y = 5,
                         .width = 240, .font = lp::dialog_bold_font});
    for (int i = 1; i <= phases; ++i) {
      // Item 0 is the heading and phase i owns items 4i-3 to 4i: its number, then the indices,
      // position and d boxes. Phase 2 thus has items 5 to 8, at y = 28. The loops below that load
      // and store the states use the same k.
      const int y = 18 + 10 * (i - 1), k = 4 * i - 3;
      std::string number = runtime_format::format_line("(I2,A)", i, ": ");
      number.erase(number.find_last_not_of(' ') + 1);
      sk::set_dialog_item(items[k], sk::ItemStatic,
                          {.caption = number, .x = 10,
                           .y = y + 1, .width = 20, .height = 9});
      // The three boxes stand at x = 70, 138 and 201, under the words of the heading; the last
      // step is shorter than the first, hence the separate 131.
      for (int c = 0; c < 3; ++c)
        sk::set_dialog_item(items[k + 1 + c], sk::ItemCheck,
                            {.x = 70 + (c == 2 ? 131 : 68 * c), .y = y, .width = 12, .height = 9});
    }
    // The buttons take the last two records, below the last row: with two phases the rows are at
    // 18 and 28 and the buttons at 42.
    const int y = 22 + 10 * phases;
    sk::set_dialog_item(items[items.size() - 2], sk::ItemOk, {.x = 70, .y = y});
    sk::set_dialog_item(items[items.size() - 1], sk::ItemCancel, {.x = 140, .y = y});
    phase_items_built = nb_item;
  }
  // Done at each showing, even without a rebuild, so that ticks left from a cancelled dialog are
  // replaced by the stored choices.
  for (int i = 1; i <= phases; ++i) {
    const int k = 4 * i - 3;
    items[k + 1].state = lp::display_indices(i) != 0, items[k + 2].state = lp::display_position(i) != 0;
    items[k + 3].state = lp::display_d(i) != 0;
  }
  lp::ok = false;
  if (sk::dialog_box(items, title, {.width = 250, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  // One phase is enough to raise a common flag, and a d spacing counts as a position: with only
  // the d box of phase 2 ticked, peak_search_write_2T becomes true and reflection_texts_pattern
  // false.
  bool indices = false, positions = false;
  for (int i = 1; i <= phases; ++i) {
    const int k = 4 * i - 3;
    lp::display_indices(i) = items[k + 1].state == 1;
    lp::display_position(i) = items[k + 2].state == 1;
    lp::display_d(i) = items[k + 3].state == 1;
    indices = indices || lp::display_indices(i);
    positions = positions || lp::display_position(i) || lp::display_d(i);
  }
  read_pcr::reflection_texts_pattern = indices;
  lp::peak_search_write_2T = positions;
  lumeo_commands::redraw_plot();
  return 0;
}

int qvmic_dialog_box() {
  auto& items = mic_records;
  if (items.empty()) {
    items.resize(4);
    sk::set_dialog_item(items[0], sk::ItemRadio,
                        {.caption = "Williamson Hall plot", .state = 1, .x = 15, .y = 10, .width = 110});
    sk::set_dialog_item(items[1], sk::ItemRadio,
                        {.caption = "Average size-strain plot", .x = 15, .y = 22, .width = 110});
    sk::set_dialog_item(items[2], sk::ItemOk, {.x = 15, .y = 40});
    sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 75, .y = 40});
  }
  // Cleared first, so that Cancel and a refused kind both leave it false; microstructure_command
  // reads the outcome here, as the return value is 0 in every case.
  lp::ok = false;
  if (sk::dialog_box(items, "- Select microstructural plot -", {.width = 140, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return 0;
  const bool williamson_hall = items[0].state == 1;
  // With no microstructural plot yet, the choice fixes the kind. Later files must be of that kind
  // until reset_label_dialogs clears both flags.
  if (!williamson_hall_plot && !size_strain_plot) {
    williamson_hall_plot = williamson_hall;
    size_strain_plot = !williamson_hall;
  } else if (williamson_hall != williamson_hall_plot) {
    // Comparing with williamson_hall_plot alone covers both mismatches, since one of the two kinds
    // is set at this point and they exclude each other.
    macros::show_message("WHP and ASS plots can not be mixed: please Reset !!", "Lumeo message:", false);
    return 0;
  }
  lp::ok = true;
  return 0;
}

// Tests the same five conditions as reflexion_text_command, which shows no dialog when all are
// false; a new kind of plot has to be added to both.
bool reflexion_texts_available() {
  return peak_list_shown || lmo_file::pmf_loaded || read_pcr::refl_file_loaded || result_file_plot || mic_plot;
}

bool reflexion_texts_written() {
  return read_pcr::reflection_texts_pattern || lp::peak_search_write_2T || lumeo_settings::peak_search_write_d;
}

void reflexion_text_command() {
  // The first condition that holds wins, so a loaded peak list, line-fit result or reflections
  // file takes precedence over a result file or microstructure plot.
  if (peak_list_shown || lmo_file::pmf_loaded || read_pcr::refl_file_loaded) {
    const int reference = reference_pattern();
    if (lp::longueur_d_onde(reference) > eps && lp::X_space == 1)
      reflexion_text_dialog_box_2t_d();
    else
      reflexion_text_dialog_box1();
  } else if (result_file_plot) {
    // Must precede the dialog, which compares it with the count of its last build: 3 phases give
    // 15 items.
    nb_item = 4 * lmo_file::nb_phases + 3;
    reflexion_text_dialog_box3();
  } else if (mic_plot) {
    // The per-phase dialog is borrowed with a phase count of 1, giving one row and 4 * 1 + 3 = 7
    // items; the count goes back to 0 afterwards. Without indices the single box is used, and it
    // offers positions, as no reflections file is loaded in this branch.
    lmo_file::nb_phases = 1;
    nb_item = 7;
    if (mic_with_hkl)
      reflexion_text_dialog_box3();
    else
      reflexion_text_dialog_box1();
    lmo_file::nb_phases = 0;
  }
}

void microstructure_command(int command) {
  log_line(command == 105 ? "> Open a .MIC file (created by Quarvel)" : "> Open a .IPC file (created by Lumeo)");
  std::string name;
  const char* filter = command == 105 ? "*.mic" : "*.ipc";
  if (!sk::get_open_file_name(name,
                              command == 105 ? "Select a .MIC file (created by Quarvel)"
                                             : "Select a .IPC file (created by Lumeo)",
                              lp::last_dir,
                              command == 105 ? "Microstructure file (*.mic)" : "Lumeo IPC file (*.ipc)", filter,
                              sk::FileMustExist))
    return;
  // Saved before the dialog, which sets the kind before the file has been read.
  const bool williamson_hall = williamson_hall_plot, size_strain = size_strain_plot;
  qvmic_dialog_box();
  // A cancelled or refused choice has not changed the kind, so there is nothing to put back.
  if (!lp::ok) return;
  // A file that is not read leaves the plot its kind.
  if (lumeo_commands::microstructure_reader && lumeo_commands::microstructure_reader(name, command == 105 ? 201 : 204))
    return;
  // Reached when the reader returns false or none is installed. After a failed first file both
  // flags are false again, and the next file may be of either kind.
  williamson_hall_plot = williamson_hall, size_strain_plot = size_strain;
  if (!lumeo_commands::microstructure_reader) lumeo_commands::not_available("Reading of microstructure files");
}

}  // namespace lmo_box
