// The data, working, instrument and instrument-geometry directories.
#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_string_utilities.h"
#include "latx_system_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using detail::terminated;
using latx_system_utilities::Directory_Exists;

namespace {

// The value of an environment variable, blank when it is not set.
std::string environment(std::string_view name) {
  // An unset variable and one set to blanks look alike to the callers, which both test the result
  // with is_blank and move on to their next choice.
  return runtime_system::get_environment_variable(name).value_or(std::string());
}

}  // namespace

bool Set_Default_Working_Directory() {
  // The first name that is not blank wins, whether or not it exists: with TEMP naming a missing
  // directory, TMP is not tried and the result is false.
  std::string dir = environment("TEMP");
  if (lsu::is_blank(dir)) dir = environment("TMP");
  if (lsu::is_blank(dir)) dir = environment("USERPROFILE");
  lsu::assign_text(working_directory, lsu::fit_width(dir, 512));
  lsu::assign_text(working_directory, terminated(working_directory));
  working_dir_exists = Directory_Exists(working_directory);
  return working_dir_exists;
}

bool Set_Default_Data_Directory() {
  std::string dir = environment("VESTRANDDATA");
  // The environment variable takes precedence over the built-in network directory.
  if (lsu::is_blank(dir)) dir = network_data_directory;
  lsu::assign_text(data_directory, lsu::fit_width(dir, 512));
  lsu::assign_text(data_directory, terminated(data_directory));
  data_dir_exists = Directory_Exists(data_directory);
  return data_dir_exists;
}

void Set_Default_Directories() {
  Set_Default_Data_Directory();
  Set_Default_Working_Directory();
}

void Set_Data_Directory(std::string_view dir) {
  init_err_instrm();
  if (lsu::is_blank(dir)) {
    lsu::assign_text(data_directory, "");
    // A blank name is accepted without a check on disk; paths built on it then start with their
    // own first part, such as "data/".
    data_dir_exists = true;
    return;
  }
  lsu::assign_text(data_directory, terminated(dir));
  data_dir_exists = Directory_Exists(data_directory);
  if (!data_dir_exists)
    detail::fail("The Vestrand directory: '" + lsu::trim(data_directory) + "' doesn't exist");
}

// A given working directory takes precedence and is used as it is; the instrument name, year and
// cycle count only without one. The other path is built on data_directory, which therefore has to
// be set first.
void Set_Instrm_Directory(std::optional<std::string_view> working_dir, std::optional<std::string_view> instrm,
                          std::optional<int> year, std::optional<int> cycle) {
  init_err_instrm();
  if (working_dir) {
    if (lsu::is_blank(*working_dir)) {
      lsu::assign_text(instrm_directory, "");
      detail::fail("Provided working directory string is empty");
      return;
    }
    lsu::assign_text(instrm_directory, terminated(*working_dir));
  } else if (!instrm || lsu::is_blank(*instrm)) {
    lsu::assign_text(instrm_directory, "");
    detail::fail(!instrm ? "A working directory or an instrument name must be at least provided."
                         : "An instrument name must be at least provided");
    return;
  } else {
    std::string folder = "data";
    // Year 2023 and cycle 1 format as "20231", and dropping two characters leaves "231". With
    // either one absent the folder stays "data".
    if (year && cycle) folder = runtime_format::format_line("(i4.4,i1.1)", *year, *cycle).substr(2);
    // No separator is put after data_directory because the setters store it already terminated.
    lsu::assign_text(instrm_directory, lsu::trim(data_directory) + folder + detail::separator + lsu::trim(*instrm) +
                                           detail::separator);
  }
  instrm_dir_exists = Directory_Exists(instrm_directory);
  if (!instrm_dir_exists) {
    detail::fail("The INSTRM directory: '" + lsu::trim(instrm_directory) + "' doesn't exist");
    // The name is cleared only after the message has quoted it.
    lsu::assign_text(instrm_directory, "");
  }
}

void Set_Instrm_Geometry_Directory(std::optional<std::string_view> dir) {
  if (!dir) {
    lsu::assign_text(instrm_geom_directory, "");
    instrm_geom_dir_exists = true;
    return;
  }
  lsu::assign_text(instrm_geom_directory, terminated(*dir));
  // The error state is reset only on this path; a call without a directory leaves an earlier error
  // standing.
  init_err_instrm();
  instrm_geom_dir_exists = Directory_Exists(instrm_geom_directory);
  if (!instrm_geom_dir_exists) {
    detail::fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    lsu::assign_text(instrm_geom_directory, "");
  }
}

}  // namespace latx_instrument_data
