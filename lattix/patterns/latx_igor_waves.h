// The reading of a calculated-profile file of IGOR text waves, as the
// refinement program writes it (line 1 "IGOR"): the profile block (observed,
// calculated and difference waves, or the calculated wave alone, against 2theta
// or time of flight), one block of reflection positions per phase and one block
// of two limits per excluded region, each between "BEGIN" and "END", up to the
// first line beginning with "X" (the display commands). The plotters read it
// into their own stores.
#ifndef LATX_IGOR_WAVES_H
#define LATX_IGOR_WAVES_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace latx_igor_waves {

struct Igor_Waves {
  bool profile = false;   // a profile block was read
  bool observed = false;  // with observed intensities (else yobs repeats ycalc)
  bool tof = false;       // against time of flight
  std::vector<float> x, yobs, ycalc;
  int phases = 0;               // the phase blocks read
  std::vector<float> tick_x;    // the reflection positions, phase after phase
  std::vector<int> tick_phase;  // the phase number of each, from its block's name
  std::vector<std::pair<float, float>> regions;  // excluded regions, lower limit first
};

// The next line of the file into the text; false at its end.
using line_source = std::function<bool(std::string&)>;

// Reads the lines after line 1 from next (first_line the number of the lines
// read before) into waves, which it empties first. A block name not followed by
// "BEGIN" is passed to unframed with its line number; its block is read all
// the same. A file ending after the profile block and before its "X" line is
// read. False on failure, with the message and the number of the line it names
// (0 when it names none); more than max_phases phase blocks or max_regions
// regions fail too.
bool Read_Igor_Waves(const line_source& next, int first_line, Igor_Waves& waves, std::string& message, int& line,
                     int max_phases, int max_regions, const std::function<void(int)>& unframed = {});

}  // namespace latx_igor_waves

#endif
