/*
 * Polls a one-line request file: each call rebuilds the path from the environment, reads and trims
 * the first line, and on an exact, case-sensitive match either moves the caller's cycle counter
 * past the last cycle or shows a warning.
 */
#include "stop_request.h"

#include "control_model.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace run_driver {

namespace {

namespace lsu = latx_string_utilities;

constexpr int Request_Unit = 66;

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

}  // namespace

std::string Stop_Request_Path() {
  const std::string folder = trim(runtime_system::get_environment_variable("QUARVEL").value_or(""));
  return folder.empty() ? std::string("quarvel.tmp") : folder + "/quarvel.tmp";
}

void Check_Stop_Request(int& cycle) {
  const std::string path = Stop_Request_Path();
  if (!runtime_units::inquire_file(path).exists) return;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(Request_Unit, path, options) != runtime_iostat::iostat_ok) return;
  std::string line;
  // An empty file fails this read; the cleared line then matches no request, and the unit is still
  // closed for the next call.
  if (runtime_units::read_line(Request_Unit, line) != runtime_iostat::iostat_ok) line.clear();
  runtime_units::close(Request_Unit);
  // Cut before trimming, so text beyond column 256 never counts.
  if (line.size() > 256) line.resize(256);
  line = trim(line);
  if (line == "QUARVEL STOP REQUIRED")
    run_messages::Stop_Warning("QUARVEL INTERRUPTED", 0);
  else if (line == "QUARVEL FINISH REQUIRED")
    cycle = control_model::Job_Options.NCY + 1;
}

}  // namespace run_driver
