// The section and detector dialogs of lumeo's multi-detector files.
#include "lmo_box_sections.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <array>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// Lets the user choose which parts of a multi-detector file are plotted, by whole section or by
// single counter. Section n stands for the ten patterns 10(n-1)+1 to 10n, and both dialogs write
// their ticks into the same per-pattern trace flags that the drawing reads. The section dialog
// also records the single section shown, from which the counter dialog numbers its boxes, so it
// has to come first.
std::vector<sk::DialogItem> section_records;

// Section 7 reaches pattern 70, so numbers above Max_Patterns are dropped here instead of being
// written.
void show_pattern(int p, bool on) {
  if (p <= lp::Max_Patterns) lp::trace_pattern(p) = on ? 1 : 0;
}

}  // namespace

// Both dialogs are 125 units wide: their 100-unit boxes and the margins do not fit in 100.
int dialog_box_select_sections() {
  auto& items = section_records;
  // Filled at the first call alone: later calls reuse the records and do not read trace_section
  // again for the ticks.
  if (items.empty()) {
    items.resize(9);
    for (int n = 1; n <= 7; ++n)
      sk::set_dialog_item(items[n - 1], sk::ItemCheck, {.caption = "section " + runtime_format::format_line("(I2)", n),
                                                        .state = lp::trace_section(n), .width = 100});
    sk::set_dialog_item(items[7], sk::ItemOk);
    sk::set_dialog_item(items[8], sk::ItemCancel);
  }
  if (sk::dialog_box(items, "- Select sections to plot - ", {.width = 125, .font = lp::dialog_font}) == sk::ResultOk) {
    int count = 0;
    for (int n = 1; n <= 7; ++n) {
      const bool on = items[n - 1].state == 1;
      lp::trace_section(n) = on ? 1 : 0;
      // Section 3, for example, switches patterns 21 to 30.
      for (int p = 10 * (n - 1) + 1; p <= 10 * n; ++p) show_pattern(p, on);
      count += on;
    }
    if (count != 0) n_sections_shown = count;
  }
  // Reached after a Cancel too; the legend is then rebuilt from the stored sections.
  if (n_sections_shown == 1) {
    for (int n = 7; n >= 1; --n)
      if (lp::trace_section(n)) shown_section = n;
    lmo_box0::main_legend = "Section no: " + runtime_format::format_line("(I2)", shown_section);
    write_file_names = true;
  } else if (n_sections_shown == 7) {
    lmo_box0::main_legend.clear();
  } else {
    std::string list;
    for (int n = 1; n <= 7; ++n)
      if (lp::trace_section(n)) list += (list.empty() ? "" : ",") + std::to_string(n);
    lmo_box0::main_legend = "Sections no: " + list;
  }
  return 0;
}

int dialog_box_select_detecteurs() {
  std::array<sk::DialogItem, 12> items;
  // Needs shown_section of at least 1: section 3 gives 20, hence counters 21 to 30.
  const int first = 10 * (shown_section - 1);
  for (int k = 1; k <= 10; ++k) {
    const int d = first + k;
    // The bound is tested first, so trace_pattern is not read beyond Max_Patterns.
    sk::set_dialog_item(items[k - 1], sk::ItemCheck,
                        {.caption = "counter " + runtime_format::format_line("(I2)", d),
                         .state = d <= lp::Max_Patterns && lp::trace_pattern(d) ? 1 : 0, .width = 100});
  }
  sk::set_dialog_item(items[10], sk::ItemOk);
  sk::set_dialog_item(items[11], sk::ItemCancel);
  if (sk::dialog_box(items, "- Select detectors to plot - ", {.width = 125, .font = lp::dialog_font}) != sk::ResultOk)
    return 0;
  lmo_box0::n_patterns_shown = 0;
  for (int k = 1; k <= 10; ++k) {
    show_pattern(first + k, items[k - 1].state == 1);
    lmo_box0::n_patterns_shown += items[k - 1].state == 1;
  }
  return 0;
}

void sections_command() {
  log_line("> Select sections:");
  dialog_box_select_sections();
  if (n_sections_shown != 0) lumeo_commands::redraw_plot();
  menu_module::modification_menus();
  for (int n = 1; n <= 7; ++n)
    log_line(std::string(10, ' ') + "section no " + runtime_format::format_line("(I2)", n) +
             (lp::trace_section(n) ? ": Y" : ": N"));
}

}  // namespace lmo_box
