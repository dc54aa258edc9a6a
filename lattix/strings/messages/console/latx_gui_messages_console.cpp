// The message layer of the console programs: a box becomes its echo lines on
// standard output, a question is answered from standard input, and the Info
// Window's lines go to standard output.
#include "latx_gui_messages.h"
#include "latx_gui_messages_echo.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace latx_gui_messages {

namespace lsu = latx_string_utilities;

namespace {

constexpr int standard_input = 5;
constexpr int standard_output = 6;

// The box's lines on standard output, and the echo on another unit when given.
void tell(const std::vector<std::string>& lines, std::optional<int> unit) {
  echo::write_lines(standard_output, lines);
  if (unit && *unit != standard_output) echo::write_lines(*unit, lines);
}

// Asks on standard output and reads the answer: 2 for one starting with "n"
// or "N", else (an empty answer and the end of the input too) 1.
int ask(std::string_view message, const std::string& title) {
  if (!lsu::is_blank(title)) runtime_units::write_line(standard_output, " " + lsu::trim(title));
  runtime_units::write_no_advance(standard_output, " " + lsu::trim(message) + " (y/n) ");
  std::string answer;
  if (runtime_units::read_line(standard_input, answer) != runtime_iostat::iostat_ok) return 1;
  const std::string reply = lsu::adjustl(answer);
  return reply.starts_with('n') || reply.starts_with('N') ? 2 : 1;
}

}  // namespace

void Info_Message(std::string_view message, std::optional<int> unit) { tell(echo::info_lines(message), unit); }

void Warning_Message(std::string_view message, std::optional<int> unit) {
  tell(echo::warning_lines(message), unit);
}

void Error_Message(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                   bool stop) {
  const bool stops = stop && unit.has_value();
  tell(echo::error_lines(message, routine, stops), unit);
  if (stops) echo::stop_program();
}

int Question_Message(std::string_view message, std::optional<std::string_view> title) {
  echo::set_title(question_title, title);
  return ask(message, question_title);
}

int Confirm_Message(std::string_view message, std::optional<std::string_view> title) {
  echo::set_title(confirm_title, title);
  return ask(message, confirm_title);
}

void Write_Scroll_Text(std::string_view line, std::optional<int>) {
  runtime_units::write_line(standard_output, lsu::trim(line));
  scroll_window_open = true;
}

void Close_Scroll_Window() {
  scroll_window_handle = -1;
  scroll_window_open = false;
}

}  // namespace latx_gui_messages
