/*
 * Writes the editor's settings straight into globals that the pattern, work-array and reader
 * modules own, and forwards the reset to control_defaults, keeping no state here.
 */
#include "model_reset.h"

#include "control_defaults.h"
#include "control_file_commands.h"
#include "control_reader.h"
#include "pattern_arrays.h"
#include "work_arrays.h"

namespace model_reset {

void Set_Editor_Limits() {
  pattern_arrays::Pattern_Limit = control_file_commands::Editor_Max_Patterns;
  work_arrays::Code_ph_Length = 7;
  control_reader::Ask_Data_File = false;
  control_reader::Need_Resolution_Files = false;
  control_reader::Need_Data_Files = false;
}

void Reset_Control_Defaults() { control_defaults::Reset_Control_Defaults(); }

}  // namespace model_reset
