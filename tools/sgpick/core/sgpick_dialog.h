// Sgpick's dialog 102: its table, the settings put into it and read back,
// the reflection file chosen and its header, the help and the event loop.
#ifndef SGPICK_DIALOG_H
#define SGPICK_DIALOG_H

#include "gui_kit_messages.h"

namespace sgpick_dialog {

enum Control : int {
  Dialog = 102,
  Help_Button = 9,
  Reflection_Group = 1001,
  File_Field = 1002,
  Browse_Button = 1003,
  System_Combo = 1005,
  Centred_Check = 1006,
  General_Group = 1007,
  Code_Field = 1008,
  Max_Angle_Label = 1009,
  Max_Angle_Field = 1010,
  Fwhm_Label = 1011,
  Threshold_Field = 1012,
  Setting_Group = 1014,
  Fwhm_Field = 1015,
  Title_Field = 1018,
  Cell_Field = 1020,
  Lambda_Field = 1022,
  Format_Combo = 1024,
  Sigma_Label = 1026,
  Sigma_Field = 1027,
  Run_Button = 1028,
  Exit_Button = 1029,
};

// Registers the dialog's table.
void register_dialog();
// Copies Selection_Settings into the dialog and sets the field states.
void Fill_Selection_Dialog();
// Copies the dialog back into Selection_Settings; sets the error flag (after its message) on failure.
void Read_Selection_Dialog();
// Reads the header of the chosen reflection file into the dialog and the settings; false, after
// its error box, for a CIF that gives no cell, which leaves them as they were.
bool Read_Reflection_Header();
// Handles one message of the dialog; false when it ends the loop. stop is set when the program must end.
bool handle_message(int type, const gui::MessageRecord& msg, bool& stop);
// Loads and shows the dialog after the settings file was read; false when that failed.
bool open_selection_dialog();
// Runs the dialog until Exit or a close request; false when the program stopped on a failure.
bool Selection_Dialog_Loop();
// Start-up, the dialog and the end: the exit status.
int sgpick_main();

}  // namespace sgpick_dialog

#endif
