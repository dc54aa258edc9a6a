// The control file of a series of jobs.
#include "run_series.h"

#include <filesystem>
#include <system_error>

#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace run_series {

namespace {

// Writes the bytes as the file (through a temporary renamed into place);
// false, with the file as it was and the reason in why, when that cannot be
// done. The failure is the series' own: it is not left for the next job to
// report as one of its files.
bool write_file_bytes(const std::string& name, const std::string& bytes, std::string& why) {
  const bool written = runtime_units::write_whole_file(name, bytes, &why) == runtime_iostat::iostat_ok;
  runtime_units::take_write_failures();
  return written;
}

}  // namespace

std::optional<std::string> File_Bytes(const std::string& name) {
  std::error_code error;
  const auto size = std::filesystem::file_size(name, error);
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.access = "stream";
  if (error || unit < 0 || runtime_units::open(unit, name, options) != runtime_iostat::iostat_ok) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const int status = runtime_units::read_bytes(unit, bytes);
  runtime_units::close(unit);
  if (status != runtime_iostat::iostat_ok) return std::nullopt;
  return bytes;
}

void Put_Back_Start(const std::string& code, const std::optional<std::string>& start, const std::string& data_name,
                    const std::string& start_from, const std::function<void(const std::string&)>& log) {
  const std::string pcr = code + ".pcr";
  const std::optional<std::string> left = File_Bytes(pcr);
  if (start && left == start) {
    log(" => " + pcr + " is unchanged: the next job starts from the values of " + start_from);
    return;
  }
  if (!start) {
    log(" => " + pcr + " could not be read before that job: the next job starts from the file as it stands");
    return;
  }
  std::string why;
  if (left && write_file_bytes(data_name + ".new", *left, why))
    log(" => The values of that job are kept in the file " + data_name + ".new");
  else if (left)
    log(" => The values of that job could not be kept in the file " + data_name + ".new (" +
        latx_string_utilities::trim(why) + ")");
  if (write_file_bytes(pcr, *start, why))
    log(" => " + pcr + " is put back: the next job starts from the values of " + start_from);
  else
    log(" => " + pcr + " could not be put back (" + latx_string_utilities::trim(why) + "): the next job starts from " +
        (left ? "the values of that job" : "the file as it stands"));
}

}  // namespace run_series
