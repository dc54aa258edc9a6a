#pragma once
// The scan files of the 2M5 single-crystal diffractometer (format 57): one
// scan of a reflection (h k l) per FILE block, in reciprocal space, in 2theta
// or in omega, one pattern per scan named after its reflection; and the
// stepping from one reflection to the next: between the patterns of a file of
// several scans, or between the files name.NNN of single scans.

#include <string>
#include <vector>

namespace lmo_2m5 {

// Per scan p (from 1): Q of the last point, the nominal h k l of the scan's
// header, and the differences of the first point's Q from them.
struct scan_indices {
  float q[3] = {0, 0, 0}, hkl[3] = {0, 0, 0}, dq[3] = {0, 0, 0};
};
inline std::vector<scan_indices> scans;

// Reads lmo_file::data_file_name (positioned by the driver on its first line
// after the comments): one scan into the pattern reserved by the driver, or
// several into a new store, patterns 1, 2, ... (counts_by_2m5 set). Sets
// lp::ok; a file that cannot be read leaves the store as it was.
void read_2m5();

// Makes pattern num_file_on_screen the one shown and kept as the saved copy.
void get_num_file_on_screen_features();

// Steps by step from the reflection shown: to the neighbouring pattern of a
// file of several scans (staying at the first and the last), or to the file
// whose number extension is the shown one's plus step, read in its place.
// not_found is 1 when no such file exists (the file shown then stays).
void plot_another_hkl(int step, int& not_found);

// The reflection chosen in a list of the scans' legends, shown.
void select_hkl_reflexion();
// The list dialog; selected receives the number of the scan chosen, lp::ok
// whether one was.
void select_hkl_dialog_box(int& selected);

// The automatic stepping: action "rewind" steps back, "forward" on, one reflection a second,
// until the button "Stop HKLrama" of its small window is pressed or (files of single scans) no
// file with the next number exists; "stop" only stops; another text keeps the last direction.
void hklrama(const std::string& action);

// The handler of the button "Stop HKLrama": closes its dialog and asks the stepping to stop.
void proc_stop_hklrama();

// Set by the Stop button, cleared by each hklrama.
inline bool hklrama_stop_request = false;

}  // namespace lmo_2m5
