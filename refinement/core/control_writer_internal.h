// Helpers shared by the sources of the control-file writer: the output unit
// and its records, laid out by edit descriptors through the run time.
#ifndef CONTROL_WRITER_INTERNAL_H
#define CONTROL_WRITER_INTERNAL_H

#include <span>
#include <string>
#include <string_view>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace control_writer::detail {

namespace lsu = latx_string_utilities;
using core_numbers::iabs;
using core_numbers::nint;

inline int Output_Unit = 0;     // 1 or 19
inline bool Write_Failed = false;

// One record, as it is.
inline void line(std::string_view text) {
  if (runtime_units::write_line(Output_Unit, text) != runtime_iostat::iostat_ok) Write_Failed = true;
}

// The records of the items laid out by the format.
template <class... Items>
void put(std::string_view format, const Items&... items) {
  if (runtime_io::write_formatted(Output_Unit, format, items...) != runtime_iostat::iostat_ok) Write_Failed = true;
}

// count consecutive slots of a parameter table from first.
inline std::span<const float> slots(const latx::barray1<float>& table, int first, int count) {
  return std::span<const float>(&table(first), static_cast<std::size_t>(count));
}

bool one_pattern_layout();

// The parts of the file, in the order they are written.
void write_background_and_globals();
void write_phase_block(int k, int& sash_counter, int& orbital_counter);
void write_atom_block(int k, int offset, int& sash_counter, int& orbital_counter);
void write_profile_blocks(int k);
void write_phase_tail(int k);
void write_file_tail();

}  // namespace control_writer::detail

#endif
