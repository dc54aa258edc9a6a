// The message layer of the console build: message lines are records of the
// current message unit (standard output, or the log file), answers are read
// from standard input, and a stop writes its text as a message line.
#include <cstdio>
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
constexpr int Standard_Error = 0;
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

// A unit that cannot be written or read ends the program with the run time's reason.
[[noreturn]] void input_output_failure(int unit, int iostat, const std::string& iomsg) {
  const std::string reason = iostat == runtime_iostat::iostat_end ? "end of input" : iomsg;
  std::fprintf(stderr, " => Input/output error on unit %d: %s\n", unit, reason.c_str());
  Stop_Program();
}

void write_record(int unit, std::string_view record) {
  std::string iomsg;
  const int iostat = runtime_units::write_line(unit, record, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) input_output_failure(unit, iostat, iomsg);
}

// The first or the second character is "=": the text brings its own prefix.
bool has_own_prefix(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

// The seconds and minutes lines of the run time.
std::string time_line(std::string_view label, float value, std::string_view unit_name) {
  return runtime_format::format_line("(a,f10.3,a)", label, value, unit_name);
}

}  // namespace

void Put_Message(std::string_view text) {
  const std::string trimmed = lsu::trim(text);
  if (trimmed.empty())
    write_record(Message_Unit, "  ");
  else
    write_record(Message_Unit, has_own_prefix(text) ? trimmed : " => " + trimmed);
}

void Put_Message_Values(std::string_view text, int ival, float rval, int mode) {
  const char* prefix = has_own_prefix(text) ? "   " : " =>";
  const std::string trimmed = lsu::trim(text);
  switch (mode) {
    case 1: write_record(Message_Unit, runtime_format::format_line("(a,a,i8)", prefix, trimmed, ival)); break;
    case 2: write_record(Message_Unit, runtime_format::format_line("(a,a,f16.4)", prefix, trimmed, rval)); break;
    case 3:
      write_record(Message_Unit, runtime_format::format_line("(a,a,i8,a,f16.4)", prefix, trimmed, ival, "and ", rval));
      break;
    default: write_record(Message_Unit, std::string(prefix) + trimmed); break;
  }
}

void Stop_Warning(std::string_view text, int stop) {
  Put_Message(text);
  if (stop != 0) Stop_Program();
}

void Read_Answer(std::string& answer) {
  std::string line, iomsg;
  const int iostat = runtime_units::read_line(Standard_Input, line, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) input_output_failure(Standard_Input, iostat, iomsg);
  lsu::set_text(answer, line);
}

void Write_Cpu_Time(int mode) {
  if (mode == 1) {
    Run_Clock_Start_Values = Read_Date_Time();
    return;
  }
  if (mode != 2) return;
  Date_Time_Values = Read_Date_Time();
  const float t = Run_Clock_Seconds(Run_Clock_Start_Values, Date_Time_Values);
  const std::string seconds = time_line("              CPU Time:", t, " seconds");
  const std::string minutes = time_line(std::string(23, ' '), t / 60.0f, " minutes");
  Put_Message(" ");
  Put_Message(" ");
  Put_Message(seconds);
  for (const int unit : {Listing_Unit, Summary_Unit}) {
    write_record(unit, "");
    write_record(unit, " ");
    write_record(unit, seconds);
  }
  Put_Message(minutes);
  write_record(Listing_Unit, minutes);
  write_record(Summary_Unit, minutes);
}

}  // namespace run_messages
