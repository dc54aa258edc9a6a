// The main program of the superstructure search: window, file names, input,
// one search, the CPU time and the wait for Enter.

#include "latx_string_utilities.h"
#include "ovl_mod.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "second_kit.h"
#include "wovl_lat.h"


namespace overlatt_var {

using runtime_format::format_line;
using window_module::mess;

namespace {

constexpr int settings_unit = 3;



bool ends_with_separator(const std::string& text) {
  return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// The folder the open-file dialog starts in: the LastDirectory entry of the
// toolbar's settings file tqv.set, when there is one. The toolbar keeps that
// file in the suite's settings folder $HOME/.qvs, where every program that
// shares it reads it.
std::string last_directory() {
  std::string home = latx_string_utilities::trim(runtime_system::get_environment_variable("HOME").value_or(""));
  if (home.empty()) return {};
  if (!ends_with_separator(home)) home += '/';
  const std::string settings = home + ".qvs/tqv.set";
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(settings_unit, settings, options) != runtime_iostat::iostat_ok) return {};
  std::string directory;
  std::string line;
  for (int n = 1; n <= 40 && runtime_units::read_line(settings_unit, line) == runtime_iostat::iostat_ok; ++n) {
    if (line.size() > 512) line.resize(512);  // a folder's full name, as long as the last directory holds
    if (line.find("LastDirectory=") == std::string::npos) continue;
    directory = latx_string_utilities::trim(latx_string_utilities::adjustl(line.substr(line.find('=') + 1)));
    if (directory.size() > 3 && !ends_with_separator(directory)) directory += '/';
    break;
  }
  runtime_units::close(settings_unit);
  return directory;
}

void write_window_banner() {
  mess("   *******************************************");
  mess("   *            PROGRAM OVERLATT            *");
  mess("   *******************************************");
  mess("   *  Crystallography laboratory, 1998       *");
  mess("   *  Updated at the laboratory, 2012        *");
}

// Shows the CPU time and the closing line, waits for Enter.
void finish(double start) {
  const float seconds = static_cast<float>(runtime_system::cpu_time() - start);
  const float minutes = seconds / 60.0f;
  const float hours = minutes / 60.0f;
  mess("                  Total CPU-Time ");
  mess(format_line("(A,F14.2)", "             CPU-seconds: ", seconds));
  mess(format_line("(A,F14.2)", "             CPU-minutes: ", minutes));
  mess(format_line("(A,F14.2)", "             CPU-hours  : ", hours));
  mess("");
  mess(" ==> Results stored in the " + latx_string_utilities::trim(state().listing_file) + " file ... press <enter> to close");
  window_module::wait_enter();
}

}  // namespace

Overlatt_State& state() {
  static Overlatt_State st;
  return st;
}

int overlatt_main(const std::vector<std::string>& arguments) {
  state() = Overlatt_State();
  Overlatt_State& st = state();

  std::string command_line;
  for (const std::string& argument : arguments) command_line += (command_line.empty() ? "" : " ") + argument;
  if (command_line.size() > 80) command_line.resize(80);
  command_line = latx_string_utilities::trim(command_line);

  window_module::open_main_window();
  write_window_banner();
  const std::string directory = last_directory();

  std::string folder;
  if (!command_line.empty()) {
    const auto at = command_line.rfind(".sat");
    if (at != std::string::npos) {
      st.input_file = command_line;
      st.listing_file = command_line.substr(0, at) + ".sup";
    } else {
      st.input_file = command_line + ".sat";
      st.listing_file = command_line + ".sup";
    }
  } else {
    std::string chosen;
    if (second_kit::get_open_file_name(chosen, "Select input Overlatt file:", directory, "Input Overlatt files",
                                       "*.sat; *.pic") != 0 &&
        !chosen.empty()) {
      std::string name;
      window_module::get_name_directory(chosen, name, folder);
      // The run works in the chosen folder: the input and the listing beside it.
      st.input_file = folder + name;
      const auto dot = name.find('.');
      st.listing_file = folder + (dot == std::string::npos ? std::string() : name.substr(0, dot)) + ".sup";
    }
  }

  runtime_units::open_options input_options;
  input_options.status = "old";
  input_options.action = "read";
  if (st.input_file.empty() ||
      runtime_units::open(input_unit, st.input_file, input_options) != runtime_iostat::iostat_ok) {
    std::string shown = st.input_file;
    if (!folder.empty() && shown.rfind(folder, 0) == 0) shown = shown.substr(folder.size());
    // A name that is there but cannot be opened (a folder) is said to be what it is.
    const std::string why = !st.input_file.empty() && runtime_system::directory_exists(st.input_file)
                                ? " is a directory!"
                            : !st.input_file.empty() && runtime_units::inquire_file(st.input_file).exists
                                ? " cannot be read!"
                                : " not found!";
    mess(" => Warning! ... File: " + latx_string_utilities::trim(shown) + why + " ... press <enter> to close");
    window_module::wait_enter();
    return 1;
  }
  runtime_units::open_options listing_options;
  listing_options.status = "replace";
  listing_options.action = "write";
  if (runtime_units::open(listing_unit, st.listing_file, listing_options) != runtime_iostat::iostat_ok) {
    mess(" => The listing file " + latx_string_utilities::trim(st.listing_file) + " cannot be written ... press <enter> to close");
    window_module::wait_enter();
    runtime_units::close(input_unit);
    return 1;
  }

  const double start = runtime_system::cpu_time();
  int status = 0;
  if (!input_data()) {
    status = 1;
  } else if (st.Kvt == 0) {
    // A search that found no cell fails; one asked to list no solution (Nsol 0) does not.
    if (superlattice()) finish(start);
    if (st.n_solutions == 0) status = 1;
  } else if (st.Kvt == 1) {
    if (propscan()) {
      finish(start);
      if (st.k_written == 0) status = 1;
    } else {
      status = 1;
    }
  } else {
    mess(" => Invalid KV parameter!");
    finish(start);
    status = 1;
  }
  runtime_units::close(listing_unit);
  runtime_units::close(input_unit);
  return status;
}

}  // namespace overlatt_var
