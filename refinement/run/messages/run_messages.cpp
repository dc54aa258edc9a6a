// The parts of the message layer that every build shares: the end of a failed
// run and the run clock.
#include "run_messages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runtime_system.h"
#include "runtime_units.h"

namespace run_messages {

// The units are abandoned, not closed as kept by the run time's exit handler:
// a run file being replaced (listing, summary, control file) keeps its old
// contents and its temporary is removed.
void Stop_Program() {
  if (Message_Unit != Screen_Unit) runtime_units::close(Message_Unit);
  runtime_units::abandon_all_units();
  std::fflush(nullptr);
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
