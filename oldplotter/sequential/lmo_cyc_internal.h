#pragma once
// What lumeo's plots of one quantity along a sequential refinement (a
// reflection, a distance) share.

#include <string>
#include <vector>

namespace lmo_cyc {

bool has(const std::string& line, const char* text);
// The title of a list dialog: text + ":" for phase "?", else text + " for phase #N: ".
std::string phase_title(const std::string& phase, const std::string& text);
// The number of data files n of a list file's second line; false when it has none (with the
// message when it says 0) or more than a pattern holds.
bool seq_data_files(const std::vector<std::string>& lines, int& n);
// Whether another pattern can be added (else the message), with the standard deviations' arrays.
bool room_for_seq_pattern();
// Puts the values along the series into the last pattern (X the file order when all x are equal,
// error bars when a standard deviation is not 0), its legend, and the title when it is the only one.
void fill_seq_pattern(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& sig,
                      const std::string& file, const std::string& label, const std::string& title);

}  // namespace lmo_cyc
