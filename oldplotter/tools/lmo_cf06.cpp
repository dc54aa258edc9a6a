// The celfind06 input of lumeo: the parameter dialog preset from the plotter and from its
// previous use, the .cfd file written from the peak list, and the indexing program started on it.
#include "lmo_cf06.h"
#include "lmo_tools_ins.h"

#include <algorithm>
#include <cmath>

#include "lmo_box0.h"
#include "lmo_box_search.h"
#include "lmo_fout.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit_dialogs.h"
#include "second_kit_system.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

// Wavelength in angstroms, used for a first opening of the dialog and in place of a pattern
// wavelength below 0.01.
constexpr float default_wavelength = 1.540598f;

std::string field(float value) { return macros::transf_variable_text_formate(value); }

// A line of values with its comment from column 55.
std::string commented(std::string values, const std::string& comment) {
  // Only pads: eight values of format (1X,I3) take 32 characters and get 22 blanks, while a line
  // longer than 54 is kept whole and its comment follows directly.
  values.resize(std::max<std::size_t>(values.size(), 54), ' ');
  return values + comment;
}

// The free-format read of a field; false when it does not read as a number.
template <typename T>
bool read_field(const sk::DialogItem& item, T& value) {
  // The text is read into a local first, so a blank, unreadable or non-finite field leaves the
  // caller's value as it was.
  T v{};
  if (trimmed(item.text).empty() || rf::read_list(item.text, v) != 0) return false;
  // Integers have no infinity or NaN, so the test is compiled for floating types alone.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

// The template above is local to this file; this gives other files its float form with the same
// rule of refusal.
bool read_indexing_field(const sk::DialogItem& item, float& value) { return read_field(item, value); }

std::string wave_comment_line(float wave) {
  // The doublet of the tube the peak search was told of, else the single wavelength.
  const int tube = lmo_box::peaks_search_type;
  // Each tube owns two neighbouring entries of reference_wavelengths: tube 2 takes entries 0 and
  // 1, tube 5 takes 6 and 7. The wave argument is not used in this case.
  if (tube >= 2 && tube <= 5)
    return rf::format_line("(A,2(1X,F8.5),A)", "! WAVE: ", lp::reference_wavelengths[2 * (tube - 2)],
                           lp::reference_wavelengths[2 * (tube - 2) + 1], "   0.5");
  return rf::format_line("(A,2(1X,F8.5),A)", "! WAVE: ", wave, wave, "  1.0");
}

// The source decides which vectors are read, so a list of source 2 must hold as many intensities
// and backgrounds as positions, and one of source 1 as many intensities.
void append_peak_lines(std::vector<std::string>& lines, const listed_peaks& peaks) {
  for (int i = 0; i < peaks.count(); ++i) {
    if (peaks.source == 2)
      lines.push_back(rf::format_line("(3(2X,F15.5))", peaks.position[i], peaks.intensity[i], peaks.background[i]));
    else if (peaks.source == 1)
      lines.push_back(rf::format_line("(2(2X,F15.5))", peaks.position[i], peaks.intensity[i]));
    else
      lines.push_back(rf::format_line("(2X,F15.5)", peaks.position[i]));
  }
}

bool write_indexing_input(const std::string& file, const std::vector<std::string>& lines, const std::string& caption,
                          const std::string& created) {
  // The whole text is built before commit_file is called, so the file is handed over in one piece
  // and success is announced only after it is in place.
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (!lmo_fout::commit_file(file, text, caption)) return false;
  macros::show_message(((created.empty() ? file + " file has been created" : created)).substr(0, 128),
                       "Lumeo message:", false);
  return true;
}

// Takes the first list that has something, in this order: peaks of the automatic search, points
// selected with the mouse, then the positions held after the last curve. The values are copied, so
// later changes to the plotter's arrays do not reach the list. When none applies it comes back
// empty with source 0.
listed_peaks current_peak_list() {
  listed_peaks list;
  namespace lm = lmo_mous;
  if (lmo_peak::peak_list_on && lm::nb_peaks > 0) {
    // The count is capped by the size of the position array alone; the intensity and background
    // arrays must be at least as long.
    const std::size_t n = std::min<std::size_t>(lm::nb_peaks, lm::position_pic.size());
    list.source = 2;
    list.position.assign(lm::position_pic.begin(), lm::position_pic.begin() + n);
    list.intensity.assign(lm::intensite_pic.begin(), lm::intensite_pic.begin() + n);
    list.background.assign(lm::background_pic.begin(), lm::background_pic.begin() + n);
  } else if (lm::nb_selected_points > 0) {
    const std::size_t n = std::min<std::size_t>(lm::nb_selected_points, lm::select_point_X.size());
    list.source = 1;
    list.position.assign(lm::select_point_X.begin(), lm::select_point_X.begin() + n);
    list.intensity.assign(lm::select_point_Y.begin(), lm::select_point_Y.begin() + n);
  } else if (lp::nb_patterns >= 0 && lp::nb_patterns + 1 <= lp::Max_Patterns) {
    // Curves count from 1, so this is the one just after the loaded patterns; the condition above
    // keeps it within Max_Patterns. It gives positions only, and source stays 0.
    const int curve = lp::nb_patterns + 1;
    for (int i = 1; i <= lp::nombre_de_points(curve); ++i) list.position.push_back(lp::X(i, curve));
  }
  return list;
}

std::string indexing_input_name(const std::string& data_file, const std::string& extension) {
  // The first point of the file's own name: a point in a folder's name is not cut at.
  const std::string name = trimmed(data_file);
  // The search for the point starts after the last separator: "/data.v2/a.b.xy" with ".cfd" gives
  // "/data.v2/a.cfd", not "/data.cfd".
  const std::size_t folder = name.find_last_of("/\\");
  const std::size_t point = name.find('.', folder == std::string::npos ? 0 : folder + 1);
  return (point == std::string::npos ? name : name.substr(0, point)) + extension;
}

// The order of the lines and of the values in each is the layout of the file, and the comment at
// the end of a line names its values in that same order. Change a format and its comment together.
std::vector<std::string> celfind_lines(const celfind_parameters& p, const std::string& title,
                                       const listed_peaks& peaks) {
  const int pattern = lmo_box0::current_pattern;
  // The clock is read once, so the date and the time belong to the same moment. The hour, minute
  // and second are at indices 4 to 6; index 3 is skipped.
  const runtime_system::date_time now = runtime_system::date_and_time();
  const auto two = [](int v) { return rf::format_line("(I2.2)", v); };
  std::vector<std::string> lines;
  lines.push_back("# Input file for WCELFIND06 (created by Lumeo)");
  lines.push_back("# created by Lumeo: " + two(now.values[2]) + "-" + two(now.values[1]) + "-" +
                  rf::format_line("(I4)", now.values[0]) + "  at " + two(now.values[4]) + ":" + two(now.values[5]) +
                  ":" + two(now.values[6]));
  lines.push_back("! DATA FILE: " + trimmed(lp::data_file_features(pattern).file_name));
  lines.push_back(rf::format_line("(A,I3)", "! INSTRM:", lp::QV_Format(pattern)));
  lines.push_back(wave_comment_line(p.WAVE));
  // A title that is empty or only blanks is replaced by a fixed one, so this line always has text.
  lines.push_back(" " + trimmed(title.empty() || trimmed(title).empty() ? " CELFIND input parameters: " : title));
  lines.push_back(commented(rf::format_line("(8(1X,I3))", p.N, p.ITYPE, p.JC, p.JT, p.JH, p.JO, p.JM, p.JTR),
                            "! N,ITYPE,JC,JT,JH,JO,JM,JTR "));
  // F5.1 has room for values up to 999.9 and F8.1 up to 999999.9. The seven fields take 48
  // characters, which leaves the comment at column 55.
  lines.push_back(commented(rf::format_line("(3(1X,F5.1),2(1X,F8.1),2(1X,F5.1))", p.AMAX, p.BMAX, p.CMAX, p.VOLMIN,
                                            p.VOLMAX, p.BEMIN, p.BEMAX),
                            "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"));
  lines.push_back(commented(rf::format_line("(1X,F8.5,3(1X,F8.3))", p.WAVE, p.POIMOL, p.DENS, p.DELDEN),
                            "! WAVE,POIMOL,DENS,DELDEN"));
  // The last value, ISUP, is the source of the list, and so the number of columns that
  // append_peak_lines puts after each position: 0, 1 or 2.
  lines.push_back(commented(rf::format_line("(2(1X,F8.3),5(1X,I3))", p.EPS, p.FOM, p.N_IMP, p.ZERO_S, p.ZERO_REF,
                                            p.OPTION, peaks.source),
                            "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, CF06_option, ISUP"));
  append_peak_lines(lines, peaks);
  return lines;
}

// Works on celfind_module through a reference, so accepted values preset the next opening. lp::ok
// is false from the start and becomes true only when the file is written; each early return leaves
// it false.
void dialog_box_celfind06() {
  auto& p = celfind_module;
  const int pattern = lmo_box0::current_pattern;
  if (!p.initialised) {
    p = celfind_parameters{};
    p.WAVE = default_wavelength;
    // The error of 0.03 is preset only for constant-wavelength data with X_space 1, the case where
    // the 2-theta button is also preselected; otherwise EPS starts at 0.
    p.EPS = lp::cw_data && lp::X_space == 1 ? 0.03f : 0.0f;
    p.initialised = true;
  }
  lp::ok = false;
  if (lp::help_files) wincelfind_ins_affichage();
  // The list is taken once, before the dialog, so the number of lines offered, the limit on N and
  // the lines written all refer to the same peaks.
  const listed_peaks peaks = current_peak_list();
  const int kept_count = peaks.count();
  // This changes the pattern's own wavelength, not just the dialog's preset, and it stays changed
  // if the dialog is cancelled.
  if (lp::longueur_d_onde(pattern) < 0.01f) lp::longueur_d_onde(pattern) = default_wavelength;

  // label and edit number the items from 1, while direct accesses count from 0: item 43 is
  // items[42]. The reads after the dialog rely on these positions, so an item inserted here shifts
  // all that follow.
  std::vector<sk::DialogItem> items(52);
  const auto label = [&](int item, const char* text, int x, int y, int width = 0) {
    sk::DialogItem& it = items[item - 1];
    sk::set_dialog_item(it, sk::ItemStatic, {.caption = text, .x = x, .y = y});
    if (width > 0) it.width = width;
    it.font = lp::dialog_font;
  };
  const auto edit = [&](int item, const std::string& text, int x, int y, int width) {
    sk::set_dialog_item(items[item - 1], sk::ItemEdit, {.text = text, .x = x, .y = y, .width = width, .height = 10});
  };
  label(1, "* TITLE:", 10, 10);
  edit(2, trimmed(lp::data_file_features(pattern).title).substr(0, 64), 50, 10, 200);
  label(3, "* NUMBER OF LINES USED:", 10, 25, 100);
  // Offers at most 20 lines although more may be typed: with 35 peaks the field shows 20, and an
  // entry of 50 is brought down to 35 below.
  edit(4, std::to_string(std::min(kept_count, 20)), 120, 25, 25);
  label(5, "* SPACING DATA TYPE:", 10, 35);
  const char* types[4] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees", "3:  d-spacing in angstroms",
                          "4:  Q specified in Q-units as E+04/d**2"};
  // X_space 1 preselects 2-theta and 3 preselects d-spacing. With other values no button is
  // preselected, and ITYPE keeps its earlier value unless one is chosen.
  for (int k = 0; k < 4; ++k)
    sk::set_dialog_item(items[5 + k], sk::ItemRadio,
                        {.caption = types[k],
                         .state = (k == 1 && lp::X_space == 1) || (k == 2 && lp::X_space == 3) ? 1 : 0,
                         .x = 20, .y = 45 + 10 * k, .width = 200});
  label(10, "* TESTED CRYSTAL SYMMETRY:", 10, 90, 200);
  const char* systems[6] = {"cubic", "tetragonal", "hexagonal", "orthorhombic", "monoclinic", "triclinic"};
  for (int k = 0; k < 6; ++k)
    sk::set_dialog_item(items[10 + k], sk::ItemCheck, {.caption = systems[k], .x = 20 + 60 * k, .y = 100, .width = 55});
  label(17, "* UNIT CELL LIMITS:", 10, 115, 100);
  struct pair_row {
    const char* text;
    float value;
    int label_x, edit_x, y;
  };
  // The order of the rows fixes the item numbers: Amax is label 18 and field 19, VOLmax label 30
  // and field 31. The literals with "3" are split because the hexadecimal escape before it would
  // take the 3 as one more digit.
  const pair_row pairs[] = {{"Amax (\xC3\x85):", p.AMAX, 20, 55, 125},
                            {"Bmax (\xC3\x85):", p.BMAX, 100, 135, 125},
                            {"Cmax (\xC3\x85):", p.CMAX, 180, 215, 125},
                            {"BEmin (\xC2\xB0):", p.BEMIN, 260, 295, 125},
                            {"BEmax (\xC2\xB0):", p.BEMAX, 340, 380, 125},
                            {"VOLmin (\xC3\x85" "3):", p.VOLMIN, 20, 65, 140},
                            {"VOLmax (\xC3\x85" "3):", p.VOLMAX, 120, 170, 140}};
  int item = 18;
  for (const pair_row& r : pairs) {
    label(item, r.text, r.label_x, r.y);
    edit(item + 1, field(r.value), r.edit_x, r.y, 40);
    item += 2;
  }
  label(32, "* EXPERIMENTAL PARAMETERS:", 10, 155, 200);
  item = 33;
  // The wavelength shown is that of the current pattern, not the WAVE kept from the last use, so a
  // change made in the plotter is followed.
  const pair_row experimental[] = {{"Wavelength (\xC3\x85):", lp::longueur_d_onde(pattern), 20, 75, 165},
                                   {"Mol. weight (g):", p.POIMOL, 120, 175, 165},
                                   {"Density (g/cm3):", p.DENS, 220, 275, 165},
                                   {"Density error:", p.DELDEN, 320, 370, 165}};
  for (const pair_row& r : experimental) {
    label(item, r.text, r.label_x, r.y);
    edit(item + 1, field(r.value), r.edit_x, r.y, 40);
    item += 2;
  }
  label(41, "* CELFIND PARAMETERS:", 10, 180, 200);
  label(42, "Data absolute error (EPS):", 20, 190, 150);
  edit(43, field(p.EPS), 125, 190, 40);
  label(44, "Lower figure of merit (FOM):", 220, 190, 150);
  edit(45, field(p.FOM), 315, 190, 40);
  label(46, "Max. number of impurity lines (eg 3 or -3):", 20, 205, 150);
  edit(47, std::to_string(p.N_IMP), 160, 205, 40);
  const char* options[3] = {"A priori search of zero_shift", "Zero shift refinement", "CELFIND06 option"};
  for (int k = 0; k < 3; ++k)
    sk::set_dialog_item(items[47 + k], sk::ItemCheck,
                        {.caption = options[k], .state = k == 1 ? 1 : 0, .x = 20, .y = 220 + 10 * k, .width = 100});
  sk::set_dialog_item(items[50], sk::ItemOk, {.x = 150, .y = 265});
  sk::set_dialog_item(items[51], sk::ItemCancel, {.x = 250, .y = 265});

  // Anything but OK leaves the kept parameters untouched and only closes the guide window.
  if (sk::dialog_box(items, "Input parameters for CELFIND", {.width = 450, .height = 285, .font = lp::dialog_font}) !=
      sk::ResultOk) {
    close_guide_window(celfind_guide_window);
    return;
  }
  const std::string title = trimmed(items[1].text);
  if (!read_field(items[3], p.N)) return;
  // N cannot exceed the peaks in the list. It limits only the stated number of lines:
  // celfind_lines still writes every peak.
  p.N = std::min(p.N, kept_count);
  for (int k = 0; k < 4; ++k)
    if (items[5 + k].state == 1) {
      p.ITYPE = k + 1;
      break;
    }
  // The flags stand in the order of the check boxes, cubic to triclinic; the two must stay in
  // step.
  int* flags[6] = {&p.JC, &p.JT, &p.JH, &p.JO, &p.JM, &p.JTR};
  for (int k = 0; k < 6; ++k) *flags[k] = items[10 + k].state == 1 ? 1 : 0;
  // With no symmetry ticked the cubic one is tested, so at least one flag is set in the file.
  if (std::none_of(flags, flags + 6, [](const int* f) { return *f == 1; })) p.JC = 1;
  // The edit boxes of the real fields in the order they are read (items from 1).
  const std::pair<int, float*> reals[] = {{19, &p.AMAX},  {21, &p.BMAX},   {23, &p.CMAX}, {29, &p.VOLMIN},
                                          {31, &p.VOLMAX}, {25, &p.BEMIN},  {27, &p.BEMAX}, {34, &p.WAVE},
                                          {36, &p.POIMOL}, {38, &p.DENS},   {40, &p.DELDEN}};
  // The first field that does not read ends the dialog without a file; the fields read before it
  // keep their new values in the module.
  for (const auto& [number, value] : reals)
    if (!read_field(items[number - 1], *value)) return;
  // The accepted wavelength goes back to the pattern, before the remaining fields are checked.
  lp::longueur_d_onde(pattern) = p.WAVE;
  if (!read_field(items[42], p.EPS) || !read_field(items[44], p.FOM) || !read_field(items[46], p.N_IMP)) return;
  // The sign of N_IMP is ignored here, as negative numbers are accepted: with N of 20, both 20 and
  // -20 are refused and 19 passes. An empty peak list makes N zero or less, so it is refused here
  // too and no file is written.
  if (std::abs(p.N_IMP) >= p.N) {
    macros::show_message("! Number of impurity lines = Number of peaks !", "Lumeo message: CELFIND input file");
    return;
  }
  p.ZERO_S = items[47].state == 1, p.ZERO_REF = items[48].state == 1, p.OPTION = items[49].state == 1;

  celfind_input_file = indexing_input_name(lp::data_file_features(pattern).file_name, ".cfd");
  lp::ok = write_indexing_input(celfind_input_file, celfind_lines(p, title, peaks), "Lumeo message: CELFIND input file");
  close_guide_window(celfind_guide_window);
  if (!lp::ok) return;

  if (sk::message_box("Edit CELFIND06 input file ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultYes)
    lumeo_outside::edition_fichier(celfind_input_file);
  // The answer No ends here with the file kept and lp::ok true.
  if (sk::message_box("Run CELFIND06 ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultNo) return;
  // The indexing program is a console program: lumeo waits for it and says how it ended.
  const std::string command =
      lumeo_outside::quoted_command(lumeo_settings::run_program_path("CELFIND"), celfind_input_file);
  // Kept before the start, so the command is there to be repeated even when the program fails.
  lumeo_commands::keep_for_redo(command);
  int error = 0, status = 0;
  sk::spawn(command, true, &error, &status);
  // The start error is tested first, since an exit status has a meaning only for a program that
  // did start.
  if (error)
    macros::show_message("! The program " + command + " cannot be started !", "Lumeo message: ");
  else if (status != 0)
    macros::show_message("! " + command + " ended with status " + std::to_string(status) + " !", "Lumeo message: ");
}

}  // namespace lmo_tools
