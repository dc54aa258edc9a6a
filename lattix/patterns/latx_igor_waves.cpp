// The reader of the IGOR text waves of a calculated profile.
#include "latx_igor_waves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "runtime_format.h"

namespace latx_igor_waves {

namespace {

// The first count values of the line, free form between blanks and commas;
// false when it holds fewer or one is no finite number.
bool line_values(std::string_view line, std::size_t count, std::vector<float>& values) {
  values.clear();
  std::size_t i = 0;
  while (values.size() < count) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
    if (i >= line.size()) return false;
    const std::size_t end = std::min(line.find_first_of(" ,", i), line.size());
    float value = 0.0f;
    if (runtime_format::read_list(line.substr(i, end - i), value) != 0 || !std::isfinite(value)) return false;
    values.push_back(value);
    i = end;
  }
  return true;
}

// The names of the profile blocks: observed or not, 2theta or time of flight.
struct profile_block {
  std::string_view name;
  bool observed, tof;
  const char* data_message;
};
constexpr profile_block profile_blocks[] = {
    {"WAVES     TwoTheta,       Iobs,   Icalc,  Diff", true, false, "Error reading \"X Yobs Ycalc Ydiff\" line !"},
    {"WAVES     TwoTheta,       Icalc", false, false, "Error reading \"X Y\" line !"},
    {"WAVES     TOF,       Iobs,   Icalc,  Diff", true, true, "Error reading \"X Yobs Ycalc Ydiff\" line !"},
    {"WAVES     TOF,       Icalc", false, true, "Error reading \"X Y\" line !"},
};

}  // namespace

bool Read_Igor_Waves(const line_source& next, int first_line, Igor_Waves& waves, std::string& message, int& line,
                     int max_phases, int max_regions, const std::function<void(int)>& unframed) {
  waves = {};
  line = first_line;
  std::string text;
  const auto fail = [&](const std::string& why, bool at_line) {
    message = why;
    if (!at_line) line = 0;
    return false;
  };
  const auto read = [&] {
    if (!next(text)) return false;
    ++line;
    return true;
  };
  // The line after a block's name, which should be "BEGIN".
  const auto begin_line = [&](const std::string& why) {
    if (!read()) return fail(why, false);
    if (text.rfind("BEGIN", 0) != 0 && unframed) unframed(line);
    return true;
  };
  // The data lines of a block up to its "END", count values each.
  const auto block = [&](std::size_t count, const std::string& why, auto&& take) {
    std::vector<float> v;
    while (true) {
      if (!read()) return fail(why + ": the file ends inside the block", false);
      if (text.rfind("END", 0) == 0) return true;
      if (!line_values(text, count, v)) return fail(why, true);
      take(v);
    }
  };
  while (true) {
    if (!read()) {
      if (!waves.profile) return fail("Error reading IGOR line !", false);
      break;  // the file ends before its "X" line
    }
    text = text.substr(0, 128);
    const auto profile = std::find_if(std::begin(profile_blocks), std::end(profile_blocks),
                                      [&](const profile_block& b) { return text.rfind(b.name, 0) == 0; });
    if (profile != std::end(profile_blocks)) {
      if (!begin_line("Error reading \"" + std::string(profile->name) + "\" line !")) return false;
      waves.x.clear(), waves.yobs.clear(), waves.ycalc.clear();
      waves.observed = profile->observed, waves.tof = profile->tof;
      const std::size_t values = profile->observed ? 3 : 2;
      if (!block(values, profile->data_message, [&](const std::vector<float>& v) {
            waves.x.push_back(v[0]), waves.yobs.push_back(v[1]), waves.ycalc.push_back(v[values - 1]);
          }))
        return false;
      waves.profile = true;
    } else if (text.rfind("WAVES     Phase", 0) == 0) {
      // the phase number in full: the waves of phases 10 and above are named so
      int phase = 0;
      for (std::size_t c = 15; c < text.size() && std::isdigit(static_cast<unsigned char>(text[c])) && phase < 1000; ++c)
        phase = 10 * phase + (text[c] - '0');
      ++waves.phases;
      if (!begin_line("Error reading \"WAVES     Phase\" line !")) return false;
      if (!block(1, "Error reading \"X_ref    Ydiff\" line !", [&](const std::vector<float>& v) {
            waves.tick_x.push_back(v[0]), waves.tick_phase.push_back(phase);
          }))
        return false;
    } else if (text.rfind("WAVES Excrg", 0) == 0) {
      if (!begin_line("Error reading \"WAVES Excrg\" line !")) return false;
      float bounds[2] = {};
      const char* const messages[] = {"Error reading \"ALOW Ydiff\" line !", "Error reading \"AHIGH Ydiff\" line !"};
      for (int b = 0; b < 2; ++b) {
        std::vector<float> v;
        if (!read() || !line_values(text, 1, v)) return fail(messages[b], true);
        bounds[b] = v[0];
      }
      if (static_cast<int>(waves.regions.size()) == max_regions)
        return fail("More than " + std::to_string(max_regions) + " excluded regions", true);
      waves.regions.emplace_back(std::min(bounds[0], bounds[1]), std::max(bounds[0], bounds[1]));
    } else if (text.rfind("X", 0) == 0) {
      break;
    }
  }
  if (waves.phases > max_phases)
    return fail("More than " + std::to_string(max_phases) + " phase blocks", false);
  return true;
}

}  // namespace latx_igor_waves
