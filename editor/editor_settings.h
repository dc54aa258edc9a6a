// The editor's settings file parmora.set (the programs it starts, the last
// directory worked in and up to ten user tools), the help folder, the "User
// Defined" submenu, and the outside programs the editor starts: the text
// viewer of the run's files, the refinement program, the basis-function
// program and the user tools.
//
// The file: text lines (values as long as they need); blank lines and lines whose
// first non-blank character is "!" are comments. A setting line is told by
// the first five characters after its leading blanks, compared exactly:
// "Edito", "Quarv", "Brows", "LastD" and "Tools"; its value is the text after
// its first "=", leading blanks removed. A tool line reads
// "Tools Defined = <command> Text= <menu text>". The file lies in the folder
// QUARVEL names (the working directory when unset) on Windows, and in
// $HOME/.qvs, the suite's settings folder, elsewhere. It is read at start-up
// and written, through a temporary name, when the user leaves.
#ifndef EDITOR_SETTINGS_H
#define EDITOR_SETTINGS_H

#include <array>
#include <string>

namespace editor_settings {

inline constexpr int Max_Tools = 10;
inline constexpr int First_Tool_Id = 40043;  // menu id of tool 1 ("Empty" while no tool is defined)

// A user tool of the "User Defined" submenu.
struct User_Tool_Type {
  int Menu_Id = 0;
  std::string Menu_Text;  // at most 20 characters
  std::string Command;
};

// ---------------------------------------------------------------- settings

inline std::string Suite_Directory;      // value of QUARVEL; blank when unset
inline std::string Os_Name = "UNIX";     // "WIND" on Windows, "UNIX" otherwise
inline char Path_Separator = '/';
inline std::string Settings_Path;        // full name of parmora.set
inline std::string Editor;               // program that shows text files; blank: the kit's editor window
inline std::string Quarvel;              // refinement program of Tools > Quarvel
inline std::string Browser;              // program that shows help pages
inline std::string LastDirectory;        // directory proposed by the file dialogs
inline std::string Help_Folder;          // suite directory, separator, "parmora_htman", separator
inline int Tool_Count = 0;
inline std::array<User_Tool_Type, Max_Tools + 1> User_Tools{};  // tools 1..Tool_Count

// ---------------------------------------------------------------- routines

// Reads parmora.set (defaults without one) and sets the help folder.
void Read_Settings();
// Writes parmora.set, with the working directory as the last directory.
void Write_Settings();
// Fills the "User Defined" submenu of the main window with the user tools.
void Build_Tools_Menu();
// Starts the tool whose menu id is id, without waiting; false when no tool has that id.
bool Start_User_Tool(int id);

// Shows the first file <File_Code>*.<ext> of the control file's folder.
void View_File_By_Extension(const std::string& ext);
// Shows a text file: in the kit's editor window, or with the Editor program, waiting for it.
void Show_Text_File(const std::string& name);
// Writes the model to Unsaved.pcr, shows it and deletes it again.
void Edit_Unsaved_Copy();
// Saves the control file when needed, runs the refinement program on it,
// waiting, and offers to read the refined file again.
void Run_Refinement();
// Starts the basis-function program gmodevec, without waiting.
void Start_Modevec();

// Opens a page of the help folder in the kit's help viewer.
void Open_Help_Page(const std::string& page);

}  // namespace editor_settings

#endif
