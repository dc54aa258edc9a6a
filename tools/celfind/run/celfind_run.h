// The run of the indexing program: the main program with its start-up and
// closing steps, the reading of the input file, the search passes (with the
// estimation of a zero-point shift) and the scans of the crystal systems
// volume domain by volume domain.
#ifndef CELFIND_RUN_H
#define CELFIND_RUN_H

namespace celfind_run {

// The program: settings, input, search passes, ordered listing, final
// solution table, exports and settings file. Returns the exit status.
int indexing_main();

// Reads the open input file into job_settings and observed_lines, writes the
// input echo to the listing and the instrument lines to the condensed
// results; a failure ends the run.
void read_indexing_input();

// One or two search passes over the crystal systems.
void run_search_passes();

// The zero-point shift from pairs of lines in integer ratio: one or two
// corrections (degrees 2-theta), or zero_mode = -1 when none is found.
void estimate_zero_shift(float& zero_first, float& zero_second, int& n_passes);

// The crystal systems of one pass, volume domain by volume domain.
void scan_crystal_systems();

}  // namespace celfind_run

#endif
