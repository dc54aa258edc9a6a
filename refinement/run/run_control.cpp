/*
 * Turns the clock into date and time texts, seeds the random-number generator and builds integer
 * formats. Write_Date_Line takes a single clock reading, so the stored values, both texts and
 * Run_Date_Line agree with each other.
 */
#include "run_control.h"

#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"

#include <array>
#include <chrono>

namespace run_control {

void Write_Date_Line(std::string& date, std::string& time) {
  const run_messages::Date_Time_Stamp now = run_messages::Read_Date_Time();
  run_messages::Date_Time_Values = now;
  date = latx_string_utilities::fit_width(runtime_format::format_line("(I4.4,2I2.2)", now[0], now[1], now[2]), 10);
  time = runtime_format::format_line("(3I2.2,A,I3.3)", now[4], now[5], now[6], ".", now[7]);
  std::string line = "    Date: " + Date_Text(date) + "  Time: " + Time_Text(time);
  line.resize(70, ' ');
  Run_Date_Line = line;
}

std::string Date_Text(const std::string& date) {
  std::string d = date;
  // Padding first keeps substr from throwing on a short text; "20240305" becomes "05/03/2024".
  d.resize(8, ' ');
  return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

std::string Time_Text(const std::string& time) {
  std::string t = time;
  t.resize(10, ' ');
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6);
}

void Set_Random_Seed(std::span<const int> seed) {
  std::array<int, latx_random_deviates::random_seed_count> state{};
  if (seed.empty() || seed[0] == 0) {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // The mask keeps 31 bits, so the cast gives no negative number; setting the lowest bit makes
    // the seed odd and so never zero.
    state[0] = static_cast<int>(ticks & 0x7fffffff) | 1;
    state[1] = static_cast<int>((ticks >> 31) & 0x7fffffff) | 1;
  } else {
    for (std::size_t i = 0; i < state.size() && i < seed.size(); ++i) state[i] = seed[i];
  }
  latx_random_deviates::put_random_seeds(state);
}

void Int_Format_Digits(int n, std::string& format, int* digits) {
  int count = 9;
  int limit = 9;
  // The limit runs 9, 99, 999: n = 250 stops at d = 3 and gives "(a,i3)". After the eighth pass it
  // is 999999999, which still fits a 32-bit int.
  for (int d = 1; d <= 8; ++d, limit = limit * 10 + 9)
    if (n >= 1 && n <= limit) {
      count = d;
      break;
    }
  format = "(a,i" + std::to_string(count) + ")";
  format.resize(10, ' ');
  if (digits) *digits = count;
}

void Int_Format(int n, std::string& format) { Int_Format_Digits(n, format); }

}  // namespace run_control
