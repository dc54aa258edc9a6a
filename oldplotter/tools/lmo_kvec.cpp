// The Propscan input of lumeo: its dialog, the file and the program started on it.
#include "lmo_kvec.h"

#include <algorithm>
#include <array>
#include <vector>

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_cf06.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_peakmoss.h"
#include "lmo_sat.h"
#include "lumeo_commands.h"
#include "lumeo_outside.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "second_kit_dialogs.h"
#include "second_kit_system.h"

namespace lmo_kvec {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

// The text between the mark and the next one (or the end of the line), without its blanks around.
std::string between(const std::string& line, const std::string& mark, const std::string& next) {
  const std::size_t at = line.find(mark);
  if (at == std::string::npos) return {};
  std::size_t start = at + mark.size();
  const std::size_t end = line.find(next, start);
  while (start < line.size() && start < end && line[start] == ' ') ++start;
  return trimmed(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The observations that Propscan's tables hold.
constexpr std::size_t propscan_observations = 80;

// The list the file gives Propscan: positions, intensities and, for peaks, backgrounds.
struct observations {
  std::vector<float> position, intensity, background;
};

// The list of the last curve: the points selected with the mouse when it is their curve (in
// increasing X, whatever the order of the clicks), else the peaks of the last search, as many as
// that curve holds (none when they are more than the search listed). The intensities and
// backgrounds of peaks found on a calculated profile are given back the amount the search took off.
observations listed_observations() {
  namespace lm = lmo_mous;
  observations list;
  const int c = std::clamp(lp::nb_patterns, 1, lp::Max_Patterns);
  const int n = lp::nombre_de_points(c);
  if (lm::nb_selected_points > 0 && trimmed(lp::data_file_features(c).title) == "selected_points") {
    std::vector<std::pair<float, float>> points;
    for (int i = 1; i <= n; ++i) points.emplace_back(lp::X(i, c), lp::Y(i, c));
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [x, y] : points) list.position.push_back(x), list.intensity.push_back(y);
    return list;
  }
  if (n > static_cast<int>(std::min({lm::position_pic.size(), lm::intensite_pic.size(), lm::background_pic.size()})))
    return list;
  const float offset = lmo_peak::peaks_on_profile ? lmo_peak::profile_offset : 0.0f;
  for (int i = 0; i < n; ++i) {
    list.position.push_back(lm::position_pic[i]);
    list.intensity.push_back(lm::intensite_pic[i] + offset);
    list.background.push_back(lm::background_pic[i] + offset);
  }
  return list;
}

// Propscan reads at most its tables' observations: of a longer list the first ones, those of the
// lowest positions, are kept (the list runs in increasing X), with a word of it.
void keep_what_propscan_reads(observations& list) {
  const std::size_t n = list.position.size();
  if (n <= propscan_observations) return;
  macros::show_message("! " + std::to_string(n) + " points listed: Propscan reads at most " +
                           std::to_string(propscan_observations) + " observations, the first " +
                           std::to_string(propscan_observations) + " (lowest positions) are written !",
                       "Lumeo Warning !", false);
  for (auto* column : {&list.position, &list.intensity, &list.background})
    if (column->size() > propscan_observations) column->resize(propscan_observations);
}

}  // namespace

void read_prf_title_line() {
  if (!(lp::current_format >= 101 && lp::current_format <= 106) || lp::nb_patterns < 1) return;
  const std::string name = trimmed(lp::data_file_features(1).file_name);
  if (name.empty() || name == prf_file_name) return;
  std::ifstream in(name);
  std::string first;
  if (!in || !std::getline(in, first)) return;
  if (!first.empty() && first.back() == '\r') first.pop_back();
  prf_file_name = name;
  const std::size_t cell = first.find("CELL:");
  prf_title = trimmed(first.substr(0, cell)).substr(0, 128);
  prf_cell_text = between(first, "CELL:", "SPGR:").substr(0, 64);
  // The refinement program's profiles carry the temperature after the group.
  prf_spgr_text = between(first, "SPGR:", "TEMP:").substr(0, 64);
}

void dialog_box_propscan() {
  propscan_parameters& m = propscan_module;
  dialog_accepted = false;
  read_prf_title_line();
  if (trimmed(m.title).empty()) m.title = prf_title;
  lmo_sat::plot_wavelength(m.wavelength);
  if (m.wavelength < 0.001f) m.wavelength = 1.0f;
  m.wavelength_text = macros::transf_variable_text_formate(m.wavelength);

  std::vector<sk::DialogItem> items(20);
  using row = std::pair<const char*, std::string>;
  const std::array<row, 7> rows = {{{"Title", m.title},
                                    {"Lattice type", prf_spgr_text},
                                    {"Cell parameters", prf_cell_text},
                                    {"Tolerance (TOF/2theta)", m.tolerance_text},
                                    {"K range (kx_min, kx_max, ky_min ...)", m.k_range_text},
                                    {"Number of points (Na*Nb*Nc)", m.k_div_text},
                                    {"Wavelength (CW) / dtt1 (TOF)", m.wavelength_text}}};
  for (int k = 0; k < 7; ++k) {
    const int y = 10 + 16 * k;
    // The labels and the edit boxes further apart than at the given places: the labels take more
    // room in the kit's font.
    sk::set_dialog_item(items[2 * k], sk::ItemStatic, {.caption = rows[k].first, .x = 10, .y = y, .width = 148});
    sk::set_dialog_item(items[2 * k + 1], sk::ItemEdit,
                        {.text = trimmed(rows[k].second), .x = 160, .y = y, .width = k == 6 ? 40 : 200, .height = 10});
  }
  const char* outputs[3] = {"Short output", "Long output", "No ouput of intermediate calculations"};
  for (int k = 0; k < 3; ++k)
    sk::set_dialog_item(items[14 + k], sk::ItemRadio,
                        {.caption = outputs[k], .state = k == 0 ? 1 : 0, .x = 10 + 90 * k, .y = 122,
                         .width = k == 2 ? 180 : 85});
  sk::set_dialog_item(items[17], sk::ItemCheck,
                      {.caption = "Search of special k-vectors", .state = 1, .x = 10, .y = 138, .width = 150});
  sk::set_dialog_item(items[18], sk::ItemOk, {.x = 150, .y = 163});
  sk::set_dialog_item(items[19], sk::ItemCancel, {.x = 250, .y = 163});
  if (sk::dialog_box(items, "Input parameters for Propscan", {.width = 400, .height = 183, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return;
  const auto text = [&](int item, std::size_t length) { return trimmed(items[item - 1].text).substr(0, length); };
  m.title = text(2, 128);
  prf_spgr_text = text(4, 64), prf_cell_text = text(6, 64);
  m.tolerance_text = text(8, 64), m.k_range_text = text(10, 64), m.k_div_text = text(12, 64);
  m.wavelength_text = text(14, 64);
  m.short_output = items[14].state == 1, m.long_output = items[15].state == 1, m.no_output = items[16].state == 1;
  m.special_k = items[17].state == 1;
  dialog_accepted = true;
}

void create_propscan_file() {
  const propscan_parameters& m = propscan_module;
  std::string name = propscan_file_name;
  if (sk::get_save_file_name(name, "Save as Propscan input file", lp::last_dir, "Save as Propscan input file",
                             "*.sat") &&
      !trimmed(name).empty()) {
    name = trimmed(name);
    std::string file, directory;
    macros::get_name_directory(name, file, directory);
    propscan_file_name = name;
    lp::current_file = file;
    if (!directory.empty()) lp::last_dir = directory;

    const runtime_system::date_time now = runtime_system::date_and_time();
    const auto two = [](int v) { return rf::format_line("(I2.2)", v); };
    std::vector<std::string> lines = {
        "! Input file for Propscan",
        "! created by Lumeo: " + two(now.values[2]) + "-" + two(now.values[1]) + "-" +
            rf::format_line("(I4)", now.values[0]) + "  at " + two(now.values[4]) + ":" + two(now.values[5]) + ":" +
            two(now.values[6]),
        "! PRF data file : " + trimmed(prf_file_name), "TITLE " + trimmed(m.title), "SPGR  " + trimmed(prf_spgr_text),
        "CELL  " + trimmed(prf_cell_text)};
    if (m.short_output == 1) lines.push_back("SHORT-OUTPUT");
    if (m.long_output == 1) lines.push_back("LONG-OUTPUT");
    if (m.no_output == 1) lines.push_back("NO-OUTPUT");
    if (m.special_k == 1) lines.push_back("K_COMMENSURATE");
    lines.push_back("CWTOL " + trimmed(m.wavelength_text) + "    " + trimmed(m.tolerance_text));
    lines.push_back("K_RANGE " + trimmed(m.k_range_text));
    lines.push_back("K_DIV   " + trimmed(m.k_div_text));
    lines.push_back("! peak_position  peak_intensity  peak_background");
    observations list = listed_observations();
    keep_what_propscan_reads(list);
    lines.push_back(rf::format_line("(A,I4)", "2THETA_LIST  ", static_cast<int>(list.position.size())));
    for (std::size_t i = 0; i < list.position.size(); ++i)
      lines.push_back(list.background.empty()
                          ? rf::format_line("(2F15.5)", list.position[i], list.intensity[i])
                          : rf::format_line("(3F15.5)", list.position[i], list.intensity[i], list.background[i]));
    if (!lmo_tools::write_indexing_input(name, lines, "Lumeo message:", file + " has been created ")) return;
  }
  if (sk::message_box("Edit Propscan input file ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultYes)
    lumeo_outside::edition_fichier(propscan_file_name);
  if (sk::message_box("Run Propscan ?", "", sk::BoxYesNo | sk::BoxIconQuestion) == sk::ResultNo) return;
  // The suite's propagation-vector search, started without waiting for it.
  const std::string command = "Propscan \"" + propscan_file_name + "\"";
  lumeo_commands::keep_for_redo(command);
  int error = 0;
  sk::spawn(command, false, &error);
  if (error)
    macros::show_message(("! The program " + command + " cannot be started !").substr(0, 128), "Lumeo warning :");
}

void save_as_propscan_file() {
  dialog_box_propscan();
  if (!dialog_accepted) return;
  create_propscan_file();
  // The peaks or points are taken: the command waits for a new search or selection.
  lmo_peak::peak_list_count = 0;
  lmo_mous::nb_selected_points = 0;
}

void install() {
  lumeo_commands::installed_commands[416] = [] {
    lmo_box::log_line("> Save selected points as Propscan points");
    // A line-fit list of the fit's own picking counts; the one that the automatic search made of
    // its peaks goes with the search's list.
    const bool fit_list = lmo_peakmoss::fit_npeaks != 0 && !lmo_peakmoss::peaks_from_search;
    if (lmo_peak::peak_list_count == 0 && lmo_mous::nb_selected_points == 0 && !fit_list)
      return macros::show_warning("!No selected points !");
    save_as_propscan_file();
  };
}

}  // namespace lmo_kvec
