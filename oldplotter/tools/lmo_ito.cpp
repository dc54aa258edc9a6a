// The ITO input of lumeo: the parameter dialog shared with the McMaille input, then the .ito file
// written from the peak list.
#include "lmo_ito.h"

#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

// The fields are numbered from 1 in label and edit but stored from 0, so field 5, the wavelength,
// is items[4]. The title is output only: its field is filled from lmo_file::plot_title, whatever
// the caller passes in.
bool indexing_parameters_dialog(const std::string& program, std::string& title, float& zero) {
  const int pattern = lmo_box0::current_pattern;
  std::vector<sk::DialogItem> items(9);
  const auto label = [&](int item, const char* text, int x, int y, int width = 0) {
    sk::set_dialog_item(items[item - 1], sk::ItemStatic, {.caption = text, .x = x, .y = y});
    if (width > 0) items[item - 1].width = width;
    items[item - 1].font = lp::dialog_font;
  };
  const auto edit = [&](int item, const std::string& text, int x, int y, int width) {
    sk::set_dialog_item(items[item - 1], sk::ItemEdit, {.text = text, .x = x, .y = y, .width = width, .height = 10});
  };
  label(1, "* TITLE:", 10, 10);
  edit(2, trimmed(lmo_file::plot_title).substr(0, 64), 50, 10, 150);
  label(3, "* EXPERIMENTAL PARAMETERS:", 10, 25, 200);
  label(4, "Wavelength (\xC3\x85):", 20, 35);
  edit(5, macros::transf_variable_text_formate(lp::longueur_d_onde(pattern)), 75, 35, 40);
  label(6, "zero_shift:", 120, 35);
  edit(7, macros::transf_variable_text_formate(zero), 160, 35, 40);
  sk::set_dialog_item(items[7], sk::ItemOk, {.x = 50, .y = 60});
  sk::set_dialog_item(items[8], sk::ItemCancel, {.x = 150, .y = 60});
  if (sk::dialog_box(items, "Input parameters for " + program, {.width = 250, .height = 80, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return false;
  // Reached only after OK. The title is set before the numbers are read, so it is already changed
  // when a bad number makes the function return false.
  title = trimmed(items[1].text).substr(0, 64);
  // The wavelength is taken before the zero shift is read: a bad zero shift leaves it so.
  if (!read_indexing_field(items[4], lp::longueur_d_onde(pattern))) return false;
  return read_indexing_field(items[6], zero);
}

std::vector<std::string> ito_lines(float wave, float zero, const std::string& title, const listed_peaks& peaks) {
  std::vector<std::string> lines;
  lines.push_back("NAME= " + trimmed(title.empty() ? " ITO input parameters: " : title));
  // A wavelength of 0: the positions are not angles and the control line is replaced by "9".
  lines.push_back(wave < 0.001f ? "9"
                                : rf::format_line("(I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,8I2)", 0, "0", " ", 4, 0, 0, 0,
                                                  3.0f, 4.5f, wave, 0, 0, 0, 3, 6, 6, 6, 0));
  // Four fields of ten columns, the zero shift first: a shift of 0.05 gives "   0.05000   4.00000
  // 14.00000   0.00000".
  lines.push_back(rf::format_line("(4F10.5)", zero, 4.0f, 14.0f, 0.0f));
  // One position to a line, in the order of the peak list. The intensities are left out, and an
  // empty list goes straight on to the closing lines.
  for (const float position : peaks.position) lines.push_back(rf::format_line("(F15.5)", position));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return lines;
}

void dialog_box_ito() {
  // Cleared first, so that each early return below leaves it false; only a written file sets it to
  // true.
  lp::ok = false;
  std::string title;
  if (!indexing_parameters_dialog("ITO", title, ito_zero_shift)) return;
  const int pattern = lmo_box0::current_pattern;
  ito_input_file = indexing_input_name(lp::data_file_features(pattern).file_name, ".ito");
  // The wavelength is read back from the pattern because the dialog has just put the accepted
  // value there.
  if (!write_indexing_input(ito_input_file,
                            ito_lines(lp::longueur_d_onde(pattern), ito_zero_shift, title, current_peak_list()),
                            "Lumeo message: ITO input file"))
    return;
  lp::ok = true;
}

}  // namespace lmo_tools
