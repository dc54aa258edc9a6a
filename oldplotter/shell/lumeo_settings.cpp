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

// The default names of the outside programs.
const std::map<std::string, std::string> default_programs = {
    {"QUARVEL", "wqvrun"}, {"QV_CONSOLE", "qvrun"}, {"EDITOR", "parmora"},   {"CELFIND", "wcelfind06"},
    {"TREOR", "treor90"},  {"ITO", "ito15"},        {"OVERLATT", "Overlatt"}, {"PARMORA", "parmora"}};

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
  int slot = 0;
  for (const std::string& raw : lines) {
    if (raw.empty() || raw[0] == '!') break;
    const bool link = raw[0] == '@';
    const std::string line = link ? left_adjusted(raw.substr(1)) : raw;
    const std::string key = key_of(line);
    const std::string path = value_of(line);
    if (key.empty() || path.empty()) break;
    std::vector<std::string> parts;
    for (std::size_t at = line.find('!'), next; at != std::string::npos; at = next) {
      next = line.find('!', at + 1);
      parts.push_back(trimmed(left_adjusted(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1))));
    }
    const std::string comment = parts.size() > 1 ? parts[0] : std::string();
    const std::string mode = parts.empty() ? std::string() : parts.back();
    if (++slot <= 20) {
      lp::version(slot) = mode;
      lp::windows_or_dos_version(slot);
    }
    if (link && n_links < 5) {
      ++n_links;
      lp::link_exe(n_links) = path;
      lp::link_exe_log(n_links) = 1;
      lp::link_exe_help(n_links) = "Run " + path.substr(0, 252) + " program";
    }
    if (key == "EDIT") {
      run_programs["EDITOR"] = path;
    } else if (default_programs.contains(key)) {
      run_programs[key] = path;
    } else if (n_user_programs < 12) {
      ++n_user_programs;
      lp::user_prog_name(n_user_programs) = left_adjusted(trimmed(line.substr(0, line.find('=')))).substr(0, 16);
      lp::user_progr(n_user_programs) = path;
      lp::user_progr_help(n_user_programs) = comment;
      lp::user_progr_link(n_user_programs) = link ? 1 : 0;
    }
  }
}

void read_web_sites(const std::vector<std::string>& lines) {
  n_web_sites = 0;
  for (const std::string& line : lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos || n_web_sites == 5) break;
    ++n_web_sites;
    lp::web_site_name(n_web_sites) = trimmed(line.substr(0, eq)).substr(0, 32);
    lp::web_site_address(n_web_sites) = value_of(line);
    const auto bang = line.find('!');
    lp::web_site_comment(n_web_sites) = bang == std::string::npos ? std::string() : trimmed(left_adjusted(line.substr(bang + 1)));
  }
}

std::string yes_no(bool value) { return value ? "y" : "n"; }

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
  run_programs.clear();
  system_applications.clear();
  n_user_programs = n_web_sites = n_links = 0;
}

}  // namespace

void read_lumeo_set(bool first) {
  file_lines.clear();
  missing_sections.clear();
  settings_defaults();
  std::ifstream in(trimmed(lp::setting_file));
  if (!in.is_open()) {  // no settings file: the defaults stand
    read_text_sections("");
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
  if (section(title_programs, lines))
    read_programs(lines);
  else
    missing(title_programs);
  if (section(title_applications, lines)) {
    system_applications.clear();
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == '!') break;
      if (const std::string key = key_of(line); !key.empty()) system_applications[key] = value_of(line);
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
    for (const auto& [key, path] : run_programs) put(" " + key + " = " + path);
    for (int u = 1; u <= n_user_programs; ++u)
      put(std::string(lp::user_progr_link(u) ? "@" : "") + trimmed(lp::user_prog_name(u)) + " = " + trimmed(lp::user_progr(u)) +
          "  ! " + trimmed(lp::user_progr_help(u)) + "  !  " + trimmed(lp::version(std::min(u + 8, 20))));
    put("");
    put("[" + std::string(title_applications) + "]");
    for (const auto& [key, path] : system_applications) put(key + " = " + path);
    if (n_web_sites > 0) {
      put("");
      put("[" + std::string(title_web) + "]");
      for (int k = 1; k <= n_web_sites; ++k)
        put(trimmed(lp::web_site_name(k)).substr(0, 16) + " = " + trimmed(lp::web_site_address(k)) + " ! " +
            trimmed(lp::web_site_comment(k)));
    }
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
  const auto fallback = default_programs.find(key);
  return fallback == default_programs.end() ? std::string() : fallback->second;
}

}  // namespace lumeo_settings
