// The command routine of lumeo and the outside programs it starts.
#include "lumeo_commands.h"

#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_system.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <set>

namespace lumeo_commands {

namespace lp = lumeo_params;
namespace mm = menu_module;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The command ranges of the menus and toolbars, in the order they are looked up.
constexpr std::array<std::pair<int, int>, 12> ranges = {{{101, 134}, {201, 220}, {302, 316}, {401, 419},
                                                         {501, 512}, {601, 627}, {701, 709}, {800, 821},
                                                         {901, 949}, {1001, 1009}, {1101, 1139}, {2001, 2033}}};

// Numbers inside the ranges that carry no command.
const std::set<int> no_command = {104, 118, 124, 131, 206, 410, 1131, 2029, 2030};

void log_line(const std::string& line) {
  if (lp::write_log_file) mm::write_log_file(line);
}

// The text of a command's menu item without its mnemonic mark, or its toolbar tooltip.
std::string command_name(int command) {
  if (const sk::MenuItemRecord* item = mm::menu_item(command); item && !trimmed(item->text).empty()) {
    std::string text = trimmed(item->text);
    std::erase(text, '&');
    return text;
  }
  for (const auto* bar : {&mm::powder_toolbar, &mm::single_crystal_toolbar})
    for (const sk::ToolbarButtonRecord& button : *bar)
      if (button.id == command && !trimmed(button.tooltip).empty()) return trimmed(button.tooltip);
  return "Command " + std::to_string(command);
}

std::string quoted(const std::string& path) { return "\"" + trimmed(path) + "\""; }

// Starts a suite program by its name in the program settings.
void run_suite_program(const std::string& key, const std::string& fallback) {
  const std::string path = lumeo_settings::run_program_path(key);
  run_outside_program(quoted(path.empty() ? fallback : path));
}

void toggle_help_files() {
  lp::help_files = !lp::help_files;
  if (sk::MenuItemRecord* item = mm::menu_item(1125))
    sk::update_menu_item(*item, lp::help_files ? sk::MenuItemChecked : sk::MenuItemEnabled);
  log_line(lp::help_files ? "> Help files: ON" : "> Help files: OFF");
}

void frame_width_step(float step) {
  lp::frame_width = std::clamp(lp::frame_width + step, 0.2f, 0.8f);
  if (lp::nb_patterns == 0) macros::show_message("! No data on screen!", "Lumeo message: ");
}

void environment_variables() {
  const auto value = [](const char* name) {
    return runtime_system::get_environment_variable(name).value_or(std::string("(not set)"));
  };
  macros::show_message(" LUMEO = " + value("LUMEO") + "\n QUARVEL = " + value("QUARVEL"), "Lumeo message: ");
}

void reset_command() {
  log_line("> Reset all the arrays and initialize parameters");
  const std::string kept = lp::last_command;
  lp::reinitialisation();
  lp::allocate_tmp_arrays();
  lp::last_command = kept;
  mm::update_toolbar_redo(lp::last_command);
}

void redo_command() {
  if (!trimmed(lp::last_command).empty()) run_outside_program(lp::last_command);
}

// The commands this build carries out; the others of the ranges say they are not available yet.
bool carry_out(int command) {
  switch (command) {
    case 127: reset_command(); return true;
    case 128:
      log_line("> Select and load a Lumeo settings file");
      lumeo_settings::load_setting_file();
      return true;
    case 129:
      log_line("> Save current settings in the Lumeo.set file");
      lumeo_settings::save_lumeo_setup();
      return true;
    case 214: frame_width_step(0.01f); return true;
    case 215: frame_width_step(-0.01f); return true;
    case 901: run_outside_program("x-terminal-emulator"); return true;
    case 902: run_outside_program("xdg-open " + quoted(lp::last_dir.empty() ? "." : lp::last_dir)); return true;
    case 927: run_suite_program("PARMORA", "parmora"); return true;
    case 928: run_outside_program("gnexdist"); return true;
    case 929: run_outside_program("densivue"); return true;
    case 926: run_suite_program("OVERLATT", "Overlatt"); return true;
    case 2020: run_outside_program("tridraw"); return true;
    case 2021: run_outside_program("tqv"); return true;
    case 2022: run_outside_program("sgpick"); return true;
    case 2023: redo_command(); return true;
    case 1124: environment_variables(); return true;
    case 1125: toggle_help_files(); return true;
    case 1139:
      macros::show_message("Lumeo: a graphic tool for powder diffraction, part of the Quarvel suite.", "Lumeo message: ");
      return true;
    default: break;
  }
  if (command >= 930 && command <= 941) {
    const int u = command - 929;
    if (trimmed(lp::user_progr(u)).empty()) return false;
    run_outside_program(quoted(lp::user_progr(u)));
    return true;
  }
  if (command >= 2024 && command <= 2028) {
    const int k = command - 2023;
    if (trimmed(lp::link_exe(k)).empty()) return false;
    run_outside_program(quoted(lp::link_exe(k)));
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- dispatcher

bool has_command(int command) {
  if (command == sk::CommandExit) return true;
  if (no_command.contains(command)) return false;
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const auto& range) { return command >= range.first && command <= range.second; });
}

void not_available(const std::string& what) {
  macros::show_message("! " + what + ": not available yet in this version of Lumeo !", "Lumeo message: ");
  log_line(" => " + what + ": not available yet");
}

int rw_control(int command, int window, int wparam, int lparam) {
  sk::no_integer_warning(window, wparam, lparam);
  if (!has_command(command)) {
    if (sk::realwin_knows_command(command)) return 0;
    macros::show_message("Command not yet implemented", "Lumeo message: ");
    if (lp::write_log_file) {
      mm::write_log_file("=> WARNING: Command not yet implemented !");
      mm::write_log_file(" ");
    }
    return 1;
  }
  if (command == sk::CommandExit) {
    if (mm::shutdown_check(mm::main_window)) sk::destroy_window(mm::main_window);
    return 1;
  }
  if (!carry_out(command)) not_available(command_name(command));
  return 1;
}

// ---------------------------------------------------------------- outside programs

void run_outside_program(const std::string& command_line) {
  lp::last_command = trimmed(command_line);
  mm::update_toolbar_redo(lp::last_command);
  log_line("> Run: " + lp::last_command);
  int error = 0;
  sk::spawn(lp::last_command, false, &error);
  if (error) macros::show_message("! The program " + lp::last_command + " cannot be started !", "Lumeo message: ");
}

}  // namespace lumeo_commands
