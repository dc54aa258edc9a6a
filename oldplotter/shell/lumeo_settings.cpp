// The settings file of lumeo.
#include "lumeo_settings.h"

#include "latx_string_utilities.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace lumeo_settings {

namespace lp = lumeo_params;
using macros::left_adjusted;
using macros::trimmed;

namespace {

// The section titles the reader looks for, in the order of the file.
const char* const title_window = "MAIN WINDOW POSITION AND SIZE";
const char* const title_dimensions = "DIMENSIONS OF ARRAYS";
const char* const title_options = "OPTIONS";
const char* const title_formats = "COMMAND LINE DEFAULT FORMATS";
const char* const title_screen = "BACKGROUND SCREEN";
const char* const title_frame = "FRAME WIDTH";
const char* const title_programs = "RUN PROGRAMS";
const char* const title_applications = "SYSTEM APPLICATIONS";
const char* const title_web = "WEB SITES";
const char* const title_after_run = "AFTER QUARVEL RUN";

// The special programs: key, default path, slot of their run mode. User program u takes slot u + 8.
struct special_program {
  const char* key;
  const char* path;
  int slot;
};
const special_program special_programs[] = {
    {"QUARVEL", "wqvrun", 1},     {"QV_CONSOLE", "qvrun", 2}, {"EDITOR", "xdg-open", 3}, {"CELFIND", "wcelfind06", 4},
    {"OVERLATT", "Overlatt", 5},  {"TREOR", "wtreor90", 6},   {"ITO", "wito15", 7},      {"PARMORA", "parmora", 8},
    {"GNEXDIST", "gnexdist", 0},  {"DENSIVUE", "densivue", 0}};

const special_program* special(const std::string& key) {
  for (const special_program& p : special_programs)
    if (key == p.key) return &p;
  return nullptr;
}

std::vector<std::string> file_lines;

// The lines that follow the section's title, up to the next title; false when it is missing or
// commented out.
bool section(const char* title, std::vector<std::string>& lines) {
  lines.clear();
  std::istringstream in;
  std::string text;
  for (const std::string& line : file_lines) text += line + "\n";
  in.str(text);
  if (!macros::recherche(in, title)) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string adjusted = left_adjusted(trimmed(line));
    if (!adjusted.empty() && adjusted[0] == '[') break;
    lines.push_back(adjusted);
  }
  return true;
}

bool yes(const std::string& value) {
  const std::string v = left_adjusted(value);
  return !v.empty() && (v[0] == 'y' || v[0] == 'Y' || v[0] == '1');
}

// The text after the first "=" up to a "!".
std::string value_of(const std::string& line) {
  std::string text = line;
  if (const auto eq = text.find('='); eq != std::string::npos) text = text.substr(eq + 1);
  if (const auto bang = text.find('!'); bang != std::string::npos) text = text.substr(0, bang);
  return trimmed(left_adjusted(text));
}

std::string key_of(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : latx_string_utilities::u_case(trimmed(left_adjusted(line.substr(0, eq))));
}

int colour_of(const std::string& value, int fallback) {
  int colour = fallback, flag = 0;
  if (value.find("RGB(") != std::string::npos || value.find("rgb(") != std::string::npos) {
    macros::decode_rgb_color(value, colour, flag);
    return flag ? colour : fallback;
  }
  int read = 0;
  return runtime_format::read_list(value, read) == 0 ? read : fallback;
}

void read_options(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '!') continue;
    const std::string key = latx_string_utilities::l_case(key_of(line));
    const std::string value = value_of(line);
    if (key == "write_log_file") lp::write_log_file = yes(value);
    else if (key == "help_files") lp::help_files = yes(value);
    else if (key == "skip_exit_message") lp::skip_exit_message = yes(value);
    else if (key == "sigma_arrays") lp::sigma_arrays = yes(value);
    else if (key == "follow_tqv_folder") lp::follow_tqv_folder = yes(value);
    else if (key == "command_file_extension" && !value.empty()) lp::command_file_extension = value;
  }
}

void read_programs(const std::vector<std::string>& lines) {
  run_programs.clear();
  n_user_programs = 0, n_links = 0;
  for (const special_program& p : special_programs)
    if (p.slot > 0) lp::version(p.slot) = p.key == std::string("QV_CONSOLE") ? "DOS version" : "Windows version";
  for (int slot = 1; slot <= 20; ++slot) lp::windows_or_dos_version(slot);
  for (const std::string& raw : lines) {
    if (raw.empty() || raw[0] == '!') break;
    const bool link = raw[0] == '@';
    const std::string line = link ? left_adjusted(raw.substr(1)) : raw;
    std::string key = key_of(line);
    if (key == "EDIT") key = "EDITOR";
    const std::string path = value_of(line);
    std::string unquoted = latx_string_utilities::l_case(path);
    std::erase(unquoted, '"');
    if (key.empty() || path.empty() || unquoted.find(".lnk") != std::string::npos) break;
    // The comment and the run mode: the texts after the first and the second "!".
    std::string comment, mode;
    if (const auto first = line.find('!'); first != std::string::npos) {
      const auto second = line.find('!', first + 1);
      comment = trimmed(left_adjusted(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)));
      if (second != std::string::npos) mode = trimmed(left_adjusted(line.substr(second + 1)));
    }
    int slot = 0;
    if (const special_program* p = special(key)) {
      run_programs[key] = path;
      slot = p->slot;
    } else {
      if (n_user_programs == 12) break;
      const int u = ++n_user_programs;
      lp::user_prog_name(u) = left_adjusted(trimmed(line.substr(0, line.find('=')))).substr(0, 16);
      lp::user_progr(u) = path;
      lp::user_progr_help(u) = comment;
      lp::quarvel_progr(u) = latx_string_utilities::l_case(comment).rfind("quarvel", 0) == 0 ? 1 : 0;
      lp::user_progr_link(u) = link ? 1 : 0;
      slot = u + 8;
    }
    if (slot > 0 && !mode.empty()) {
      lp::version(slot) = mode;
      lp::windows_or_dos_version(slot);
    }
    if (link && n_links < 5) {
      ++n_links;
      lp::link_exe(n_links) = path;
      lp::link_exe_log(n_links) = 1;
      lp::link_exe_help(n_links) = "Run " + path.substr(0, 252) + " program";
    }
  }
}

void read_web_sites(const std::vector<std::string>& lines) {
  n_web_sites = 0;
  for (const std::string& line : lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos || n_web_sites == 4) break;
    ++n_web_sites;
    lp::web_site_name(n_web_sites) = trimmed(line.substr(0, eq)).substr(0, 32);
    lp::web_site_address(n_web_sites) = value_of(line);
    const auto bang = line.find('!');
    lp::web_site_comment(n_web_sites) = bang == std::string::npos ? std::string() : trimmed(left_adjusted(line.substr(bang + 1)));
  }
}

std::string yes_no(bool value) { return value ? "y" : "n"; }

// The plot styles and the format filters before the file is read.
void style_and_format_defaults() {
  const int colours[10] = {macros::rgb_value(0, 0, 255),   macros::rgb_value(255, 0, 0),     macros::rgb_value(0, 128, 0),
                           macros::rgb_value(255, 0, 255), macros::rgb_value(128, 0, 0),     macros::rgb_value(0, 255, 0),
                           macros::rgb_value(0, 0, 0),     macros::rgb_value(128, 128, 128), macros::rgb_value(255, 0, 0),
                           macros::rgb_value(0, 255, 255)};
  for (int k = 1; k <= lp::Max_Patterns; ++k) {
    lp::pattern_features_in_setting_file(k) = {colours[(k - 1) % 10], 4, 1.5f, 1, 1};
    lp::MIC_pattern_features_in_setting_file(k) = {colours[(k - 1) % 10], 5, 2.5f, 0, 1};
  }
  const lp::style_record prf[4] = {{macros::rgb_value(255, 0, 0), 4, 1.5f, 0, 1},
                                   {0, 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 0, 255), 1, 0.0f, 1, 1},
                                   {macros::rgb_value(0, 128, 0), 8, 2.5f, 0, 1}};
  const lp::style_record pmf[5] = {prf[0], prf[1], prf[2], {0, 1, 0.0f, 1, 1}, prf[3]};
  for (int k = 1; k <= 4 && k <= lp::Max_Patterns; ++k) lp::PRF_pattern_features_in_setting_file(k) = prf[k - 1];
  for (int k = 1; k <= 5 && k <= lp::Max_Patterns; ++k) lp::PMF_pattern_features_in_setting_file(k) = pmf[k - 1];

  const std::pair<const char*, const char*> data[16] = {
      {"*.XY;*.DAT;*.BGR;*.EPF;*.XYN", " 1. X,Y data + INSTRM=10"}, {"*.DAT;*.SUB;*.SIM;*.BAC", " 2. INSTRM=0: Free F.(Ti,step,Tf)"},
      {"*.DAT", " 3. INSTRM=1: Old J4P "},                          {"*.DAT;*.J4Q", " 4. INSTRM=3: J4Q (Vestrand)"},
      {"*.DAT", " 5. INSTRM=4: Brookhaven(Synchr.)"},               {"*.DAT", " 6. INSTRM=5: Q8.4"},
      {"*.DAT", " 7. INSTRM=6: J5Q/7M5/Q8.5"},                      {"*.DAT", " 8. INSTRM=8: HRPT/DMC (PSI)"},
      {"*.UXD;*.DQL", " 9. INSTRM=9: RX (BAXS/Socabim)"},           {"*.DAT", "10. INSTRM=11: Variable Time step"},
      {"*.DAT;*.GSS;*.GSA", "11. GSAS data"},                       {"*.CPI", "12. CPI (Xrays)"},
      {"*.UDF;*.XRDML;*.JCP;*.CSV", "13. PANalytical / Philips formats"}, {"*.DAT", "14. INSTRM=14: ISIS norm. data"},
      {"*.TXT", "15. Rigaku RINT"},                                 {"*.SPC", "16. faults (.spc)"}};
  const std::pair<const char*, const char*> raw[8] = {
      {"*.DAT", "51. ESRF multi analysers"},     {"*.7M5", "52. 7M5 multi counters (Kelmark)"},
      {"*.MPD", "53. Brevan Q85(Kelmark)"},      {"*.00", "54. Q84/Q24 (Kelmark)"},
      {"*.*", "55. 2M4 (Kelmark)"},              {"*.UXD", "56. UXD multiscans (Socabim)"},
      {"*.*", "57. 2M5 single/multiple scans "}, {"*.XRDML", "58. XRDML multiscans (Panalytical)"}};
  const std::pair<const char*, const char*> profiles[7] = {
      {"*.PMF", "100: Lumeo/PEAKMOSS PMF file"}, {"*.PRF", "101: Quarvel PRF file"},
      {"*.PRF", "102: Jana2000/Jana2006 PRF file"}, {"*.PAT", "103: Rietan2000 PAT file"},
      {"*.GRA", "104: Debvin GRA file"},         {"*.CIF", "105: powder CIF file"},
      {"*.PLG", "106: XND profile file"}};
  const std::pair<const char*, const char*> mic[4] = {{"*.MIC", "201: .MIC Quarvel"},
                                                      {"*.WHP", "202: Williamson Hall plot file"},
                                                      {"*.ASS", "203: Average Size-Strain plot file"},
                                                      {"*.IPC", "204: .IPC Lumeo"}};
  for (int k = 1; k <= 16; ++k) lp::lumeo_data_file(k) = {data[k - 1].first, data[k - 1].second};
  for (int k = 1; k <= 8; ++k) lp::lumeo_raw_data_file(k) = {raw[k - 1].first, raw[k - 1].second};
  for (int k = 1; k <= 7; ++k) lp::prof_fit_file(k) = {profiles[k - 1].first, profiles[k - 1].second};
  for (int k = 1; k <= 4; ++k) lp::MIC_file(k) = {mic[k - 1].first, mic[k - 1].second};
}

// The standard deviations of the points: one array per pattern when the settings ask for it.
void allocate_sigma() {
  lp::sigma.allocate(latx::bounds{1, lp::Max_Points}, latx::bounds{1, lp::sigma_arrays ? lp::Max_Patterns : 1});
  lp::sigma_read.allocate(latx::bounds{1, lp::Max_Patterns});
  lp::sigma_kind.allocate(latx::bounds{1, lp::Max_Patterns});
}

// The values of the sections before the file is read, so that a section missing from another
// settings file does not keep what an earlier file gave.
void settings_defaults() {
  lp::main_window_frame = {0.1f, 0.1f, 0.8f, 0.8f};
  lp::write_log_file = lp::help_files = lp::skip_exit_message = lp::sigma_arrays = lp::follow_tqv_folder = false;
  lp::command_line_formats = {1, 56};
  lp::rietveld_file_format = 101;
  lp::background_screen_color = 166 + 256 * 202 + 65536 * 240;
  background_text_color = 65536 * 255;
  background_plot_color = 255 + 256 * 255 + 65536 * 255;
  plot_frame_color = 0;
  lp::frame_width = 0.7f;
  system_applications.clear();
  n_web_sites = 0;
  after_run = {1, 0, 0, 0, 0};
  read_programs({});
  style_and_format_defaults();
}

}  // namespace

void read_lumeo_set(bool first) {
  file_lines.clear();
  missing_sections.clear();
  settings_defaults();
  std::ifstream in(trimmed(lp::setting_file));
  if (!in.is_open()) {  // no settings file: the defaults stand
    read_text_sections("");
    allocate_sigma();
    return;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file_lines.push_back(line.substr(0, 132));
  }
  std::vector<std::string> lines;
  const auto missing = [&](const char* title) { missing_sections += std::string(missing_sections.empty() ? "" : ", ") + title; };

  if (section(title_window, lines) && !lines.empty()) {
    std::array<float, 4> frame = lp::main_window_frame;
    if (runtime_format::read_list(lines[0], frame[0], frame[1], frame[2], frame[3]) == 0) lp::main_window_frame = frame;
  } else {
    missing(title_window);
  }
  if (!section(title_dimensions, lines)) missing(title_dimensions);
  if (section(title_options, lines))
    read_options(lines);
  else
    missing(title_options);
  if (section(title_formats, lines) && !lines.empty()) {
    int dat = 1, prf = 101, uxd = 56;
    if (runtime_format::read_list(lines[0], dat, prf, uxd) == 0) lp::command_line_formats = {dat, uxd}, lp::rietveld_file_format = prf;
  } else {
    missing(title_formats);
  }
  if (section(title_screen, lines)) {
    for (const std::string& line : lines) {
      const std::string key = latx_string_utilities::l_case(key_of(line));
      if (key == "background_screen_color") lp::background_screen_color = colour_of(value_of(line), lp::background_screen_color);
      if (key == "background_text_color") background_text_color = colour_of(value_of(line), background_text_color);
      if (key == "background_plot_color") background_plot_color = colour_of(value_of(line), background_plot_color);
      if (key == "plot_frame_color") plot_frame_color = colour_of(value_of(line), plot_frame_color);
    }
  } else {
    missing(title_screen);
  }
  if (section(title_frame, lines) && !lines.empty()) {
    float width = lp::frame_width;
    if (runtime_format::read_list(lines[0], width) == 0 && width >= 0.2f && width <= 0.8f) lp::frame_width = width;
  } else {
    missing(title_frame);
  }
  if (section(title_programs, lines)) {
    read_programs(lines);
  } else {
    read_programs({});
    missing(title_programs);
  }
  if (section(title_after_run, lines) && !lines.empty()) {
    std::vector<std::string> words;
    macros::read_words(latx_string_utilities::u_case(lines[0]), words);
    for (std::size_t k = 0; k < words.size() && k < 3; ++k) {
      if (words[k] == "NO_PLOT_PRF") after_run[0] = 0;
      if (words[k] == "EDIT_PCR") after_run[1] = 1;
      if (words[k] == "EDIT_NEW") after_run[2] = 1;
      if (words[k] == "PARMORA") after_run[3] = 1, after_run[1] = 0, after_run[2] = 0;
      if (words[k] == "DRAW_TDW") after_run[4] = 1;
    }
  } else {
    missing(title_after_run);
  }
  if (section(title_applications, lines)) {
    system_applications.clear();
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == '!') break;
      static const std::set<std::string> keys = {"BROWSER",   "POSTSCRIPTVIEWER", "PDFREADER",
                                                 "BMPVIEWER", "HGLVIEWER",        "CIFVIEWER"};
      if (const std::string key = key_of(line); keys.contains(key)) system_applications[key] = value_of(line);
    }
  } else {
    missing(title_applications);
  }
  if (section(title_web, lines))
    read_web_sites(lines);
  else
    missing(title_web);
  std::string whole;
  for (const std::string& line : file_lines) whole += line + "\n";
  read_text_sections(whole);
  allocate_sigma();

  if (first && !missing_sections.empty())
    macros::show_message("! " + trimmed(lp::setting_file) + ": no section " + missing_sections +
                             ": the default values of these sections are used !",
                         "Lumeo WARNING:", false);
}

void save_lumeo_setup() {
  const std::string target = trimmed(lp::setting_file);
  const std::string temporary = target + ".tmp";
  {
    std::ofstream out(temporary);
    const auto put = [&](const std::string& line) { out << line << "\n"; };
    put("[" + std::string(title_window) + "]");
    put(runtime_format::format_line("(4F6.2)", lp::main_window_frame[0], lp::main_window_frame[1],
                                    lp::main_window_frame[2], lp::main_window_frame[3]));
    put("");
    put("[" + std::string(title_dimensions) + "]");
    put(" Max_Patterns = " + std::to_string(lp::Max_Patterns));
    put(" Max_Points   = " + std::to_string(lp::Max_Points));
    put(" Max_Refl     = " + std::to_string(lp::Max_Refl));
    put("");
    put("[" + std::string(title_options) + "]");
    put(" write_log_file    = " + yes_no(lp::write_log_file));
    put(" help_files        = " + yes_no(lp::help_files));
    put(" skip_exit_message = " + yes_no(lp::skip_exit_message));
    put(" sigma_arrays      = " + yes_no(lp::sigma_arrays));
    put(" follow_tqv_folder = " + yes_no(lp::follow_tqv_folder));
    put(" command_file_extension = " + trimmed(lp::command_file_extension));
    put("");
    put("[MY " + std::string(title_formats) + " (.dat, .prf, .uxd)]");
    put(runtime_format::format_line("(3I5)", lp::command_line_formats[0], lp::rietveld_file_format,
                                    lp::command_line_formats[1]));
    put("");
    put("[" + std::string(title_screen) + "]");
    put(" background_screen_color = " + macros::get_rgb_color(lp::background_screen_color));
    put(" background_text_color   = " + macros::get_rgb_color(background_text_color));
    put(" background_plot_color   = " + macros::get_rgb_color(background_plot_color));
    put(" plot_frame_color        = " + macros::get_rgb_color(plot_frame_color));
    put("");
    put("[" + std::string(title_frame) + "]");
    put(runtime_format::format_line("(F6.2)", lp::frame_width));
    put("");
    write_text_sections(out);
    put("[" + std::string(title_programs) + "]");
    const std::pair<const char*, std::array<const char*, 2>> written[] = {
        {"QUARVEL", {" Quarvel = ", "    ! Quarvel program  "}},  {"EDITOR", {" Edit     = ", "    ! My favorite editor"}},
        {"CELFIND", {" Celfind  = ", "    ! Celfind program   "}}, {"OVERLATT", {" Overlatt = ", "    ! Overlatt program  "}},
        {"TREOR", {" Treor     = ", "    ! TREOR90 program   "}},  {"ITO", {" ITO       = ", "    ! ITO15 program     "}}};
    for (const auto& [key, texts] : written) {
      const std::string path = run_program_path(key);
      if (path.empty()) continue;
      std::string label = texts[0];
      label.insert(0, std::max<int>(0, 16 - static_cast<int>(label.size())), ' ');
      put(label + path + texts[1] + "  !  " + trimmed(lp::version(special(key)->slot)));
    }
    for (int u = 1; u <= n_user_programs; ++u) {
      std::string name = trimmed(lp::user_prog_name(u)).substr(0, 13);
      name.insert(0, 13 - name.size(), ' ');
      put(std::string(lp::user_progr_link(u) ? "@" : "") + name + " = " + trimmed(lp::user_progr(u)) + "  ! " +
          trimmed(lp::user_progr_help(u)) + "  !  " + trimmed(lp::version(u + 8)));
    }
    put("");
    put("[" + std::string(title_applications) + "]");
    const std::pair<const char*, const char*> applications[] = {
        {"BROWSER", "Browser          = "},   {"POSTSCRIPTVIEWER", "PostScriptViewer = "},
        {"PDFREADER", "PDFreader        = "}, {"BMPVIEWER", "BMPviewer        = "},
        {"HGLVIEWER", "HGLviewer        = "}, {"CIFVIEWER", "CIFviewer        = "}};
    for (const auto& [key, label] : applications) {
      const auto found = system_applications.find(key);
      put(label + (found == system_applications.end() ? std::string() : trimmed(found->second)));
    }
    if (n_web_sites > 0) {
      put("");
      put("[" + std::string(title_web) + "]");
      for (int k = 1; k <= n_web_sites; ++k)
        put(trimmed(lp::web_site_name(k)).substr(0, 16) + " = " + trimmed(lp::web_site_address(k)) + " ! " +
            trimmed(lp::web_site_comment(k)));
    }
    put("");
    put("[" + std::string(title_after_run) + "]");
    put(std::string(after_run[0] ? "  plot_prf" : "  no_plot_prf") +
        (after_run[1] ? "  edit_pcr" : after_run[2] ? "  edit_new" : after_run[3] ? "  parmora" : "  no_edit_pcr") +
        (after_run[4] ? "  draw_tdw" : "  no_draw_tdw"));
    put("");
    put("");
    out.flush();
    if (!out) {
      std::error_code error;
      std::filesystem::remove(temporary, error);
      macros::show_message("! The settings file " + target + " cannot be written: it is left as it was !", "Lumeo message: ");
      return;
    }
  }
  std::error_code error;
  if (std::filesystem::exists(target)) std::filesystem::copy_file(target, target + ".bak", std::filesystem::copy_options::overwrite_existing, error);
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    macros::show_message("! The settings file " + target + " cannot be written: it is left as it was !", "Lumeo message: ");
  }
}

void load_setting_file() {
  std::string name;
  if (second_kit::get_open_file_name(name, "Select a Lumeo settings file:", lp::last_dir, "Lumeo settings file",
                                     "*.set", second_kit::FileMustExist) == 0)
    return;
  lp::setting_file = name;
  lp::reinitialisation();
}

std::string run_program_path(const std::string& key) {
  if (const auto found = run_programs.find(key); found != run_programs.end() && !found->second.empty()) return found->second;
  const special_program* p = special(key);
  return p ? p->path : std::string();
}

}  // namespace lumeo_settings
