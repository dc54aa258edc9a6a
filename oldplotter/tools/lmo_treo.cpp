// The TREOR input of lumeo: the parameter dialog, then the .inp file written from the peak list.
// TREOR is not part of the suite: the file is written for the user to take to it.
#include "lmo_box0.h"
#include "lmo_cf06.h"
#include "lmo_tools_ins.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

// The lines come in the order of the file: comments on the data file, instrument and wavelength,
// the title, the peaks, a blank line, the keywords, then END*. Pattern number and wavelength are
// taken from the shared state and not from p, so both must be settled before the call.
std::vector<std::string> treor_lines(const treor_parameters& p, const std::string& title, const listed_peaks& peaks) {
  const int pattern = lmo_box0::current_pattern;
  const float wave = lp::longueur_d_onde(pattern);
  std::vector<std::string> lines;
  lines.push_back("! DATA FILE: " + trimmed(lp::data_file_features(pattern).file_name));
  lines.push_back(rf::format_line("(A,I3)", "! INSTRM:", lp::QV_Format(pattern)));
  lines.push_back(wave_comment_line(wave));
  // A blank title is replaced by the words "TREOR input parameters:", so the title line never goes
  // out empty.
  lines.push_back(" " + trimmed(trimmed(title).empty() ? " TREOR input parameters: " : title));
  append_peak_lines(lines, peaks);
  lines.push_back(" ");
  lines.push_back(rf::format_line("(2X,A,I1,A)", "CHOICE=", p.CHOICE, ","));
  lines.push_back(rf::format_line("(2X,A,F8.5,A)", "WAVE=", wave, ","));
  // MONO, like MERIT below, is written only for a value above zero; a 0 in the dialog leaves the
  // keyword out of the file.
  if (p.BETAmax > 0.0f) lines.push_back(rf::format_line("(2X,A,F6.2,A)", "MONO=", p.BETAmax, ","));
  lines.push_back(rf::format_line("(2X,A,F7.0,A)", "VOL=", p.VOLmax, ","));
  // CEM is always written: a cell edge of 0 or less becomes 20, which the F5.0 format prints as
  // "20." with its point.
  lines.push_back(rf::format_line("(2X,A,F5.0,A)", "CEM=", p.cell_edge_max > 0.0f ? p.cell_edge_max : 20.0f, ","));
  if (p.MERIT > 0.0f) lines.push_back(rf::format_line("(2X,A,F5.0,A)", "MERIT=", p.MERIT, ","));
  lines.push_back("  END*");
  return lines;
}

// lp::ok stays false until the file has been written, so a caller can tell a cancelled or refused
// dialog from a finished one. The typed values go into treor_module and the pattern's wavelength,
// treor_lines turns them into text, and the offers to edit and run follow only a successful write.
void dialog_box_treor() {
  treor_parameters& p = treor_module;
  // Each opening starts again from the default limits; only CHOICE survives, because the radio
  // buttons may all be off and then nothing below would set it.
  const int choice = p.CHOICE;
  p = treor_parameters{};
  p.CHOICE = choice;
  const int pattern = lmo_box0::current_pattern;
  lp::ok = false;
  if (lp::help_files) treor_ins_affichage();
  // A missing wavelength (below 0.01) is replaced in the pattern itself before the dialog opens,
  // so copper's Kalpha1 remains there even after a cancel.
  if (lp::longueur_d_onde(pattern) < 0.01f) lp::longueur_d_onde(pattern) = 1.540598f;
  // The helpers take item numbers from 1 and subtract 1 for the vector: item 9, the VOLmax field,
  // is items[8]. OK and Cancel are items 22 and 23.
  std::vector<sk::DialogItem> items(23);
  const auto label = [&](int item, const char* text, int x, int y, int width = 0) {
    sk::set_dialog_item(items[item - 1], sk::ItemStatic, {.caption = text, .x = x, .y = y});
    if (width > 0) items[item - 1].width = width;
    items[item - 1].font = lp::dialog_font;
  };
  const auto edit = [&](int item, const std::string& text, int x, int y) {
    // The x position tells the title, at 50 and 200 wide, from the number fields, which are 40
    // wide; a number field placed at x 50 would come out as wide as the title.
    sk::set_dialog_item(items[item - 1], sk::ItemEdit, {.text = text, .x = x, .y = y, .width = x == 50 ? 200 : 40, .height = 10});
  };
  const auto number = [](float v) { return macros::transf_variable_text_formate(v); };
  label(1, "* Title:", 10, 10);
  edit(2, trimmed(lp::data_file_features(pattern).title).substr(0, 64), 50, 10);
  label(3, "* Spacing data type:", 10, 20);
  const char* types[3] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees", "3:  d-spacing in angstroms"};
  // The button follows the unit on display: X_space 1 selects 2-theta and 3 selects d-spacing. Any
  // other value leaves all three off, and theta is never preselected.
  for (int k = 0; k < 3; ++k)
    sk::set_dialog_item(items[3 + k], sk::ItemRadio,
                        {.caption = types[k],
                         .state = (k == 1 && lp::X_space == 1) || (k == 2 && lp::X_space == 3) ? 1 : 0,
                         .x = 20, .y = 30 + 10 * k, .width = 200});
  label(7, "* Unit cell limits:", 10, 65, 100);
  label(8, "VOLmax (\xC3\x85" "3)      :", 20, 80);
  edit(9, number(p.VOLmax), 80, 80);
  label(10, "BETAmax (\xC2\xB0)      :", 130, 80);
  edit(11, number(p.BETAmax), 190, 80);
  label(12, "Cell edge max (A):", 20, 90);
  edit(13, number(p.cell_edge_max), 80, 90);
  label(14, "* Experimental parameters:", 10, 105, 200);
  label(15, "Wavelength (\xC3\x85):", 20, 115);
  edit(16, number(lp::longueur_d_onde(pattern)), 80, 115);
  label(17, "zero_shift:", 130, 115);
  edit(18, number(p.zero_shift), 190, 115);
  label(19, "* Figure of merit as stop limit:", 10, 130, 200);
  label(20, "MERIT:", 20, 140);
  edit(21, number(p.MERIT), 75, 140);
  sk::set_dialog_item(items[21], sk::ItemOk, {.x = 50, .y = 165});
  sk::set_dialog_item(items[22], sk::ItemCancel, {.x = 150, .y = 165});
  if (sk::dialog_box(items, "Input parameters for TREOR", {.width = 300, .height = 185, .font = lp::dialog_font}) !=
      sk::ResultOk) {
    close_guide_window(treor_guide_window);
    return;
  }
  const std::string title = trimmed(items[1].text);
  // The buttons map to CHOICE 2, 3 and 4 for theta, 2-theta and d-spacing: the second button, k =
  // 1, gives 3. With no button on, the CHOICE kept from before stands.
  for (int k = 0; k < 3; ++k)
    if (items[3 + k].state == 1) {
      p.CHOICE = k + 2;
      break;
    }
  // reals and fields run in parallel: entry k of one is read from the item number at entry k of
  // the other, so both must change together.
  float* reals[6] = {&p.VOLmax, &p.BETAmax, &p.cell_edge_max, &lp::longueur_d_onde(pattern), &p.zero_shift, &p.MERIT};
  const int fields[6] = {9, 11, 13, 16, 18, 21};
  for (int k = 0; k < 6; ++k) {
    if (!read_indexing_field(items[fields[k] - 1], *reals[k])) return;
    // The wavelength is entry 3; it is checked as soon as it is read, so that treor_lines never
    // writes a zero WAVE.
    if (k == 3 && lp::longueur_d_onde(pattern) < 0.000001f) lp::longueur_d_onde(pattern) = 1.540598f;
  }
  treor_input_file = indexing_input_name(lp::data_file_features(pattern).file_name, ".inp");
  lp::ok = write_indexing_input(treor_input_file, treor_lines(p, title, current_peak_list()),
                                "Lumeo message: TREOR input file");
  close_guide_window(treor_guide_window);
  if (!lp::ok) return;
  if (sk::message_box("Edit WTREOR90 input file ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultYes)
    lumeo_outside::edition_fichier(treor_input_file);
  if (sk::message_box("Run WTREOR90 ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultNo) return;
  lumeo_outside::run_treor(trimmed(treor_input_file));
}

}  // namespace lmo_tools
