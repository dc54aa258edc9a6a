// Echo lines, titles and the stop of the message layer.
#include "latx_gui_messages_echo.h"

#include <cstdlib>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_gui_messages::echo {

namespace lsu = latx_string_utilities;

std::vector<std::string> info_lines(std::string_view message) { return {" ", " " + lsu::trim(message), " "}; }

std::vector<std::string> warning_lines(std::string_view message) {
  return {"****", "**** WARNING: " + lsu::trim(message), "****"};
}

std::vector<std::string> error_lines(std::string_view message, std::optional<std::string_view> routine,
                                     bool stop) {
  std::vector<std::string> items{"****", "**** ERROR: " + lsu::trim(message), "****", " "};
  if (routine) items.push_back("**** Subroutine: " + lsu::trim(*routine));
  if (stop) {
    items.emplace_back();
    items.push_back("**** The Program Will Stop Here.");
  }
  return items;
}

void write_lines(int unit, const std::vector<std::string>& items) {
  for (const std::string& item : items)
    runtime_units::write_line(unit, item.empty() ? std::string() : runtime_format::format_line("(1x,a)", item));
}

void set_title(std::string& title, std::optional<std::string_view> given) {
  title.assign(80, ' ');
  if (given) lsu::assign_text(title, *given);
}

// A stop after an error message is a failed run, which the exit status tells.
void stop_program() { std::exit(EXIT_FAILURE); }

}  // namespace latx_gui_messages::echo
