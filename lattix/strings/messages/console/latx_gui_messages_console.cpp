// The message layer of the console programs: every message becomes lines on
// standard output or on the unit given, a question is answered from standard
// input, and a fatal error waits for Enter before the program ends.
#include <cstdio>

#include "latx_console_messages.h"
#include "latx_gui_messages.h"
#include "latx_gui_messages_echo.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace {

namespace lsu = latx_string_utilities;
namespace echo = latx_gui_messages::echo;

constexpr int standard_input = 5;
constexpr int standard_output = 6;

// A unit that cannot be written or read ends the program with the run time's reason.
[[noreturn]] void input_output_failure(int unit, int iostat, const std::string& iomsg) {
  const std::string reason = iostat == runtime_iostat::iostat_end ? "end of input" : iomsg;
  std::fprintf(stderr, " => Input/output error on unit %d: %s\n", unit, reason.c_str());
  echo::stop_program();
}

void write_record(int unit, std::string_view record) {
  std::string iomsg;
  const int iostat = runtime_units::write_line(unit, record, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) input_output_failure(unit, iostat, iomsg);
}

void write_prompt(std::string_view prompt) {
  std::string iomsg;
  const int iostat = runtime_units::write_no_advance(standard_output, prompt, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) input_output_failure(standard_output, iostat, iomsg);
}

// Waits for one line of standard input; its content does not matter.
void wait_for_line() {
  std::string line, iomsg;
  const int iostat = runtime_units::read_line(standard_input, line, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) input_output_failure(standard_input, iostat, iomsg);
}

}  // namespace

namespace latx_gui_messages {

namespace {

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

void Info_Message(std::string_view message, std::optional<int> unit) {
  write_record(unit.value_or(standard_output), " => " + std::string(message));
}

void Warning_Message(std::string_view message, std::optional<int> unit) {
  tell(echo::warning_lines(message), unit);
}

void Error_Message(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                   bool stop) {
  const int lun = unit.value_or(standard_output);
  if (routine) write_record(lun, " => Error in Subroutine: " + lsu::trim(*routine));
  write_record(lun, " => Message Error: " + lsu::trim(message));
  if (!stop) return;
  write_record(lun, " => Fatal error: the program stops here.");
  write_record(standard_output, "");
  write_record(standard_output, " => Press <enter> to finish ");
  wait_for_line();
  echo::stop_program();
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
  write_record(standard_output, lsu::trim(line));
  scroll_window_open = true;
}

void Close_Scroll_Window() {
  scroll_window_handle = -1;
  scroll_window_open = false;
}

}  // namespace latx_gui_messages

namespace latx_console_messages {

void Screen_Message(std::string_view text) {
  const std::string trimmed = lsu::trim(text);
  std::string record = "  ";
  if (!trimmed.empty()) {
    const bool own_prefix = trimmed[0] == '=' || (trimmed.size() > 1 && trimmed[1] == '=');
    record = own_prefix ? trimmed : " =>" + trimmed;
  }
  write_record(standard_output, record);
}

void Wait_Message(std::optional<std::string_view> prompt) {
  write_record(standard_output, " ");
  if (prompt) write_prompt(*prompt);
  wait_for_line();
}

}  // namespace latx_console_messages
