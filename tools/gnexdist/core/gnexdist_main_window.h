// The shell of gnexdist: start-up with the command line and the VESTA
// command of the toolbar settings, the main window with dialog 101 as its
// client area, the event loop and its command table, the transfer of the job
// to and from the dialog with its checks, the runs of nexdist and VESTA, the
// editor window that shows the result files, and the help.
#ifndef GNEXDIST_MAIN_WINDOW_H
#define GNEXDIST_MAIN_WINDOW_H

#include <string>
#include <string_view>

namespace gnexdist_main_window {

// The program: start-up, event loop, exit; 0 at a normal end.
int gnexdist_main();
// Acts on one message of the main loop (the kit's last message); false when the program is to end.
bool main_window_message(int type);

// The job named by the first command-line argument: job_stem and job_code.
void Read_Command_Line();
// Starts the kit, opens the main window and reads QUARVEL, the system and the settings file's name.
void Open_Main_Window();
// vesta_path from the first "VESTA" line of the toolbar settings.
void Read_Toolbar_Settings();
// Loads job_code + ".cfl" into the record and the dialog.
void Load_Job();
// Shows the record and the program state in the dialog.
void Show_Job_In_Dialog();
// Takes the dialog into the record with its checks; check_failed when one failed.
void Take_Job_From_Dialog();
// Resizes a grid to the count field that changed.
void Count_Field_Changed(int field);
// Shows a result file in the editor window, or says that it does not exist.
void View_File(std::string_view extension, const std::string* file_name = nullptr);
// Runs the bond-distance program on the job and waits for its end; false when it could not be started.
bool Run_Nexdist(const std::string& program);
// Opens job_code + "_str.vesta" in VESTA.
void Open_In_Vesta();

}  // namespace gnexdist_main_window

#endif
