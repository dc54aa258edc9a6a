// The message layer of the console build: message lines are records of the
// current message unit (standard output, or the log file), answers are read
// from standard input, and a stop writes its text as a message line.
#include <string>

#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace run_messages {

namespace {

namespace lsu = latx_string_utilities;

constexpr int Standard_Input = 5;

// The first or the second character is "=": the text brings its own prefix.
bool has_own_prefix(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

}  // namespace

void Put_Message(std::string_view text) {
  const std::string trimmed = lsu::trim(text);
  if (trimmed.empty())
    Write_Record(Message_Unit, "  ");
  else
    Write_Record(Message_Unit, has_own_prefix(text) ? trimmed : " => " + trimmed);
}

void Put_Message_Values(std::string_view text, int ival, float rval, int mode) {
  const char* prefix = has_own_prefix(text) ? "   " : " =>";
  const std::string trimmed = lsu::trim(text);
  switch (mode) {
    case 1: Write_Record(Message_Unit, runtime_format::format_line("(a,a,i8)", prefix, trimmed, ival)); break;
    case 2: Write_Record(Message_Unit, runtime_format::format_line("(a,a,f16.4)", prefix, trimmed, rval)); break;
    case 3:
      Write_Record(Message_Unit, runtime_format::format_line("(a,a,i8,a,f16.4)", prefix, trimmed, ival, "and ", rval));
      break;
    default: Write_Record(Message_Unit, std::string(prefix) + trimmed); break;
  }
}

void Stop_Warning(std::string_view text, int stop) {
  Put_Message(text);
  if (stop == 0) return;
  // Messages going to a log (a sequential series): the reason of the stop
  // is also told on the screen.
  if (Message_Unit != Screen_Unit) {
    const int unit = Message_Unit;
    Message_Unit = Screen_Unit;
    Put_Message(text);
    Message_Unit = unit;
  }
  Stop_Program(text);
}

void Read_Answer(std::string& answer) {
  std::string line, iomsg;
  const int iostat = runtime_units::read_line(Standard_Input, line, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) Input_Output_Failure(Standard_Input, iostat, iomsg);
  lsu::set_text(answer, line);
}

}  // namespace run_messages
