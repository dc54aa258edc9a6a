// The parts of the message layer that every build shares: the end of a failed
// run, the outputs that could not be made, and the run clock.
#include "run_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace run_messages {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

std::vector<std::string> outputs_not_written;

// The seconds and minutes lines of the run time.
std::string time_line(std::string_view label, float value, std::string_view unit_name) {
  return runtime_format::format_line("(a,f10.3,a)", label, value, unit_name);
}

}  // namespace

void Input_Output_Failure(int unit, int iostat, const std::string& iomsg) {
  const std::string reason = iostat == runtime_iostat::iostat_end ? "end of input" : iomsg;
  std::fprintf(stderr, " => Input/output error on unit %d: %s\n", unit, reason.c_str());
  Stop_Program();
}

void Output_Not_Written(std::string_view text, std::string_view file) {
  Put_Message(text);
  outputs_not_written.emplace_back(file);
}

std::vector<std::string> Take_Outputs_Not_Written() { return std::exchange(outputs_not_written, {}); }

void Write_Record(int unit, std::string_view record) {
  std::string iomsg;
  const int iostat = runtime_units::write_line(unit, record, &iomsg);
  if (iostat != runtime_iostat::iostat_ok) Input_Output_Failure(unit, iostat, iomsg);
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
    Write_Record(unit, "");
    Write_Record(unit, " ");
    Write_Record(unit, seconds);
  }
  Put_Message(minutes);
  Write_Record(Listing_Unit, minutes);
  Write_Record(Summary_Unit, minutes);
}

void Stop_With_Reasons(const std::vector<std::string>& reasons, std::string_view text) {
  const auto put_on = [](int unit, std::string_view line) {
    if (runtime_units::unit_opened(unit)) runtime_units::write_line(unit, line);
  };
  put_on(Summary_Unit, "");
  for (const std::string& line : reasons) {
    Put_Message(line);
    // (a line without its own " =>" gets one, as on the screen)
    const std::string text = line.substr(0, line.find_last_not_of(' ') + 1);
    const bool own = (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
    put_on(Listing_Unit, own ? text : " => " + text);
    put_on(Summary_Unit, own ? text : " => " + text);
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first != std::string_view::npos)
    put_on(Listing_Unit, " => " + std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first)));
  Stop_Warning(text, 1);
  std::abort();  // a stop with a non-zero flag does not return
}

// The units that the build keeps at a stop (the listing and summary, so that
// a stopped run leaves what it wrote before the stop) and the message unit,
// when it is a file (the log of a series), keep what they hold; a unit whose
// write failed commits nothing. Every other unit is abandoned, not closed as
// kept by the run time's exit handler: a run file being replaced (the control
// file, the profile) keeps its old contents and its temporary is removed.
void Stop_Program(std::string_view reason) {
  const std::size_t first = reason.find_first_not_of(' ');
  const bool summary_kept =
      std::find(Units_Kept_At_Stop.begin(), Units_Kept_At_Stop.end(), Summary_Unit) != Units_Kept_At_Stop.end();
  if (first != std::string_view::npos && summary_kept && runtime_units::unit_opened(Summary_Unit)) {
    const std::string_view text = reason.substr(first, reason.find_last_not_of(' ') + 1 - first);
    runtime_units::write_line(Summary_Unit, "");
    runtime_units::write_line(Summary_Unit, " => Run stopped: " + std::string(text));
  }
  for (const int unit : Units_Kept_At_Stop)
    if (runtime_units::unit_opened(unit)) runtime_units::close(unit);
  if (Message_Unit != Screen_Unit) runtime_units::close(Message_Unit);
  runtime_units::abandon_all_units();
  std::fflush(nullptr);
  if (Stop_Handler) Stop_Handler();
  std::_Exit(EXIT_FAILURE);
}

Date_Time_Stamp Read_Date_Time() { return runtime_system::date_and_time().values; }

namespace {

// Milliseconds since 1970-01-01 00:00 universal time of a local stamp.
long long universal_milliseconds(const Date_Time_Stamp& t) {
  using namespace std::chrono;
  const sys_days day{year{t[0]} / month{static_cast<unsigned>(t[1])} / static_cast<unsigned>(t[2])};
  const long long minutes = day.time_since_epoch().count() * 1440LL + t[4] * 60LL + t[5] - t[3];
  return (minutes * 60LL + t[6]) * 1000LL + t[7];
}

}  // namespace

float Run_Clock_Seconds(const Date_Time_Stamp& start, const Date_Time_Stamp& end) {
  return static_cast<float>(double(universal_milliseconds(end) - universal_milliseconds(start)) / 1000.0);
}

}  // namespace run_messages
