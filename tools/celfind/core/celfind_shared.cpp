/*
 * Implements the routines the shared header declares: the width of a dichotomy level, the request
 * to end a run, and the output to the listing, whose running character count gives the next write
 * position.
 */
#include "celfind_shared.h"

#include "runtime_system.h"
#include "runtime_units.h"

namespace celfind_shared {

namespace {
std::int64_t listing_chars = 0;  // characters written to the listing so far
}  // namespace

float& STEP(int L) {
  switch (L) {
    case 1: return search_state.step_a0;
    case 2: return search_state.step_a1;
    case 3: return search_state.step_a2;
    case 4: return search_state.step_a3;
    case 5: return search_state.step_a4;
    case 6: return search_state.step_a5;
    default: return search_state.step_a6;
  }
}

void stop_run(int status) {
  // The first request wins, so a later failure cannot replace the exit status already set.
  if (run_stopped) return;
  run_stopped = true;
  stop_status = status;
}

void write_listing(std::string_view record) {
  runtime_units::write_line(OUT_UNIT, record);
  // The added 1 counts the record's end: a 10-character record moves the position from 1 to 12.
  listing_chars += static_cast<std::int64_t>(record.size()) + 1;
}

void write_listing(const std::vector<std::string>& records) {
  for (const std::string& record : records) write_listing(record);
}

std::int64_t listing_position() { return listing_chars + 1; }

void reset_listing_position() { listing_chars = 0; }

void write_condensed(std::string_view record) { runtime_units::write_line(CONDENSED_UNIT, record); }

double clock_seconds() { return runtime_system::elapsed_seconds(); }

}  // namespace celfind_shared
