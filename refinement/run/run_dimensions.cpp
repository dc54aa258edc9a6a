// The dimension file: where it is looked for and how its four limit lines are read.
#include "run_dimensions.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "shell_settings.h"

namespace run_dimensions {

namespace {

namespace lsu = latx_string_utilities;
using run_messages::Put_Message;

constexpr std::string_view Dim_File = "quarvel.dim";
constexpr std::size_t Line_Width = 80;          // what the reader looks at of a line
constexpr std::size_t Directory_Width = 256;    // what it takes of QUARVEL

// One limit line: where its value goes, its standard value, its two
// warnings and the line as the toolbar writes it.
struct Limit_Item {
  int* limit;
  int standard;
  std::string_view first_line;
  std::string_view second_line;
  std::string_view example;
};

std::array<Limit_Item, 4> limit_items() {
  return {{{&MaxPOINT, Standard_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file quarvel.dim",
            "                  Standard value MaxPOINT = 70000 adopted",
            "MaxPOINT  = 70000     ! Maximum number of data points per pattern"},
           {&MaxREFLX, Standard_MaxREFLX, "=>       WARNING: error reading MaxREFLX  in file quarvel.dim",
            "                  Standard value MaxREFLX = 20000 adopted",
            "MaxREFLX  = 20000     ! Maximum number of reflections"},
           {&MaxPARAM, Standard_MaxPARAM, "=>       WARNING: error reading MaxPARAM  in file quarvel.dim",
            "                  Standard value MaxPARAM = 500 adopted",
            "MaxPARAM  =   500     ! Maximum number of free parameters"},
           {&MaxOVERL, Standard_MaxOVERL, "=>       WARNING: error reading MaxOVERL  in file quarvel.dim",
            "                  Standard value MaxOVERL = 2024 adopted",
            "MaxOVERL  =  2024     ! Maximum number of reflections contributing to a point"}}};
}

void adopt_standard_values() {
  for (const Limit_Item& item : limit_items()) *item.limit = item.standard;
}

// The separator that the platform code puts between a directory and a name.
std::string_view separator() {
  const std::string code = lsu::trim(shell_settings::Os_Code);
  if (code == "WIN") return "\\";
  if (code == "LIN" || code == "SOL" || code == "MAC") return "/";
  return "";
}

// The dimension file of the working directory, else of QUARVEL's directory.
std::optional<std::string> find_dim_file() {
  if (runtime_system::file_exists(Dim_File)) return std::string(Dim_File);
  const std::string directory =
      lsu::trim(runtime_system::get_environment_variable("QUARVEL").value_or("").substr(0, Directory_Width));
  if (lsu::is_blank(directory)) return std::nullopt;
  std::string path = directory;
  if (!path.ends_with(separator())) path += separator();
  path += Dim_File;
  if (runtime_system::file_exists(path)) return path;
  return std::nullopt;
}

// The value field of a limit line: after the first "=" (or from the start)
// and before the first "!"; nothing when the "!" is missing or comes first,
// with what the line lacks.
std::optional<std::string> value_field(std::string_view line, std::string& fault) {
  const std::size_t bang = line.find('!');
  if (bang == std::string_view::npos) {
    fault = "The line needs a \"!\" after its value (within 80 columns)";
    return std::nullopt;
  }
  const std::size_t equal = line.find('=');
  const std::size_t first = equal == std::string_view::npos ? 0 : equal + 1;
  if (bang <= first) {
    fault = "No value stands between the \"=\" and the \"!\" of the line";
    return std::nullopt;
  }
  return std::string(line.substr(first, bang - first));
}

// The first integer of the field in free form, optionally signed.
std::optional<int> read_limit(const std::string& field) {
  const std::string value = lsu::adjustl(field);
  const char c = value.empty() ? ' ' : value.front();
  if (!(c == '+' || c == '-' || (c >= '0' && c <= '9'))) return std::nullopt;
  int limit = 0;
  if (runtime_format::read_list(value, limit) != runtime_iostat::iostat_ok) return std::nullopt;
  return limit;
}

// The limit that line k of the open file gives, if any; else what is wrong with the line.
std::optional<int> read_limit_line(const Limit_Item& item, std::string& fault) {
  std::string line;
  if (runtime_units::read_line(Dim_File_Unit, line) != runtime_iostat::iostat_ok) {
    fault = "The file ends before this line: the first four lines give the four limits";
    return std::nullopt;
  }
  const std::optional<std::string> field = value_field(lsu::fit_width(line, Line_Width), fault);
  if (!field) return std::nullopt;
  const std::optional<int> limit = read_limit(*field);
  if (!limit) {
    fault = "The value between the \"=\" and the \"!\" is not an integer";
  } else if (item.limit == &MaxOVERL && *limit < 1) {
    fault = "MaxOVERL must be at least 1";
    return std::nullopt;
  }
  return limit;
}

}  // namespace

void Read_Dim_File() {
  const std::optional<std::string> path = find_dim_file();
  if (!path) {
    adopt_standard_values();
    return;
  }
  if (runtime_units::open(Dim_File_Unit, *path, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) {
    Put_Message("=>       WARNING: error opening file quarvel.dim");
    Put_Message("                  Standard dimensions are adopted");
    adopt_standard_values();
    return;
  }
  for (const Limit_Item& item : limit_items()) {
    std::string fault;
    const std::optional<int> limit = read_limit_line(item, fault);
    if (limit) {
      *item.limit = *limit;
    } else {
      Put_Message(item.first_line);
      Put_Message(item.second_line);
      Put_Message("                  " + fault + ", as in:");
      Put_Message("                  " + std::string(item.example));
      *item.limit = item.standard;
    }
  }
  runtime_units::close(Dim_File_Unit);
}

}  // namespace run_dimensions
