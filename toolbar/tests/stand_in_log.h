// What the stand-in program (helpers/stand_in.cpp) recorded of the programs
// the toolbar started: one line a start, its process number, the name it was
// started under and its arguments, separated by "|".
#ifndef STAND_IN_LOG_H
#define STAND_IN_LOG_H

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "suite_testing.h"

namespace stand_in_log {

// The largest process number before the numbers start again from the bottom.
inline long process_number_limit() {
  long limit = 0;
  std::istringstream(suite_testing::read_file("/proc/sys/kernel/pid_max")) >> limit;
  return limit > 0 ? limit : 32768;
}

// The starts of the log as "name|argument|...", in the order of their process
// numbers, once there are at least count of them (waiting up to ten seconds:
// programs not waited for write when they get to it). Process numbers are
// handed out in turn and start again from the bottom at the limit: the starts
// of one test lie within half the range, so numbers below the gap come after
// those above it.
inline std::vector<std::string> starts(const std::filesystem::path& log, std::size_t count = 0) {
  std::vector<std::pair<long, std::string>> lines;
  for (int tries = 0; tries < 1000; ++tries) {
    lines.clear();
    std::istringstream text(suite_testing::read_file(log));
    for (std::string line; std::getline(text, line);) {
      const std::size_t bar = line.find('|');
      lines.emplace_back(std::stol(line.substr(0, bar)), line.substr(bar + 1));
    }
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!lines.empty()) {
    const long limit = process_number_limit();
    const auto [low, high] = std::minmax_element(lines.begin(), lines.end());
    if (high->first - low->first > limit / 2)
      for (auto& line : lines)
        if (line.first < limit / 2) line.first += limit;
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> names;
  for (const auto& line : lines) names.push_back(line.second);
  return names;
}

}  // namespace stand_in_log

#endif
