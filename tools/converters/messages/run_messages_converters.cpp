// The message layer of the converters. The shared control-file code they link
// reports through it: message lines go to standard output, a stop ends the
// program as a failed run without showing its text, there are no answers to
// ask for (the run clock is the shared one, which no converter starts).
#include <string>

#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace run_messages {

void Put_Message(std::string_view text) {
  runtime_units::write_line(Screen_Unit, " => " + latx_string_utilities::trim(text));
}

void Put_Message_Values(std::string_view text, int ival, float rval, int mode) {
  const std::string trimmed = latx_string_utilities::trim(text);
  if (mode == 1) Put_Message(runtime_format::format_line("(a,i8)", trimmed, ival));
  else if (mode == 2) Put_Message(runtime_format::format_line("(a,f16.4)", trimmed, rval));
  else if (mode == 3) Put_Message(runtime_format::format_line("(a,i8,a,f16.4)", trimmed, ival, "and ", rval));
  else Put_Message(trimmed);
}

void Stop_Warning(std::string_view, int stop) {
  if (stop != 0) Stop_Program();
}

void Read_Answer(std::string& answer) { answer = std::string(answer.size(), ' '); }

}  // namespace run_messages
