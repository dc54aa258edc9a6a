// Upkeep of the main window: the status bar (file, numbers of patterns and
// phases, date and time of the last refresh), the panel's picture of the
// control file (<File_Code>.png or .bmp), the viewers of the Editor menu for
// the run's files that exist, and the check that notices when another
// program has rewritten the control file and offers to read it again.
#ifndef MAIN_WINDOW_UPKEEP_H
#define MAIN_WINDOW_UPKEEP_H

#include <array>
#include <string>
#include <vector>

namespace main_window_upkeep {

// The viewers of the Editor menu: the extension of the run's file and the command.
struct Viewer_Type {
  const char* Extension;
  int Menu_Id;
};
inline constexpr std::array<Viewer_Type, 16> Viewers = {{
    {"pcr", 40023}, {"dat", 40029}, {"irf", 40010}, {"shp", 40011}, {"cor", 40019}, {"mic", 40030},
    {"out", 40025}, {"sym", 40032}, {"bac", 40026}, {"sum", 40024}, {"sub", 40027}, {"hkl", 40028},
    {"int", 40031}, {"atm", 40033}, {"dis", 40034}, {"inp", 40035}}};

inline std::string Picture_Name;  // the image file last shown in the panel; blank when none

// Rewrites the five parts of the status bar.
void Refresh_Main_Panel();
// Shows <File_Code>.png, else <File_Code>.bmp, in the panel's picture field.
void Draw_Panel_Picture();
// Enables the viewer of each run's file <File_Code>*.<ext> that exists, disables the others.
void Update_Editor_Menu();
// Asks to read the control file again when another program has rewritten it.
void Check_External_Change();

// The size and last change of a file as a stamp (size -1 when it does not exist).
std::array<int, 7> File_Stamp_Of(const std::string& name);
// The names of the files <stem>*.<ext> of the folder of the stem (the working
// directory when it has none), sorted.
std::vector<std::string> Matching_Files(const std::string& stem, const std::string& ext);

}  // namespace main_window_upkeep

#endif
