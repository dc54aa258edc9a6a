// The start-up configuration of the plotter: the program's identity texts, the
// operating system with its separator and outside programs, the names of the
// suite's programs that the menus start, the settings and recent-files names,
// and the directories: the suite's folder, the settings folder, the last
// working directory and the control file of the last refinement.
//
// init_configure runs once after the GUI kit has started, Init_Directories
// right after it. Files read by Init_Directories, all in the settings folder
// ($HOME/.qvs on Linux and macOS, where every program of the suite keeps its
// shared settings): "tqv.set" (the launcher's settings; only its LASTD line),
// else "lumeo.dir" (the last working directory, one line), and "quarvel.dir"
// (line 1 the refinement program's working directory, line 2 its control file,
// a bare name being taken inside line 1's directory). A file that cannot be
// read is skipped without a message.
#ifndef LUMQ_INITIALIZE_H
#define LUMQ_INITIALIZE_H

#include <array>
#include <string>

namespace lumq_initialize {

// ---------------------------------------------------------------- module state

// Identity texts.
inline std::string Program_Name(30, ' ');
inline std::string Version_Text(30, ' ');
inline std::string Date_Text(30, ' ');
inline std::array<std::string, 2> Start_Lines = {std::string(100, ' '), std::string(100, ' ')};
inline std::string Credit_Line(40, ' ');
inline std::string Web_Page(100, ' ');
inline std::string Download_Page(100, ' ');
inline std::string Contact_Address(100, ' ');

// Operating system: "WIND", "LINU" or "MACO"; its separator and line end.
inline std::string OS_Code(4, ' ');
inline std::string Dir_Separator = "/";
inline std::string Line_End = "\r\n";

// Outside programs of the environment that the preferences file does not keep.
inline std::string File_Manager_Program(200, ' ');
inline std::string Terminal_Program(200, ' ');

// Programs of the suite that the menus start (names without the folder).
struct Suite_Programs {
  std::string Refinement_Gui;   // the graphical refinement program
  std::string Control_Editor;   // the control-file editor
  std::string Structure_Viewer; // the 3-D structure viewer
  std::string Bond_Distances;
  std::string Irreps;
  std::string Fourier_Maps;
  std::string Indexing;         // the powder indexing program
  std::string Propagation;      // the propagation-vector search
  std::string Treor;
  std::string Ito;
  std::string Retrieval;        // the data-retrieval program
};
inline Suite_Programs Programs;
inline std::string Pdf_Calc_Program(30, ' ');  // the pair-distribution program

// Settings and recent-files list names.
inline std::string Pref_File_Name(20, ' ');
inline std::string Recent_File_Name(20, ' ');

// Directories and files.
inline std::string Start_Dir(512, ' ');      // the current directory when init_configure ran
inline std::string Settings_Dir(512, ' ');   // where the shared settings files are kept
inline std::string Last_Work_Dir(512, ' ');  // the last working directory
inline std::string Last_Pcr_File(512, ' ');  // the control file of the last refinement, or blank
inline std::string Last_Data_File(512, ' '); // the data file last given to the refinement program

// The five recent files, slot 1 the most recent; "-" marks an empty slot.
inline std::array<std::string, 5> Recent_Files;

// ---------------------------------------------------------------- routines

// Sets the identity texts, the main window's default size and colours, the operating system
// with its separator and outside programs, the settings and recent-files names, the start
// directory and the empty recent-files list. An unknown operating system ends the program.
void init_configure();

// Finds the suite's folder (Refinement_Dir, else $QUARVEL), the settings folder (made when
// missing), the last working directory (changing to it) and the last control file.
void Init_Directories();

// Ends the program with a fault text naming the module, routine and number of an internal
// state that the menus should exclude. Tests may replace the handler (it must not return).
[[noreturn]] void Program_Fault(const std::string& text);
inline void (*Fault_Handler)(const std::string& text) = nullptr;

}  // namespace lumq_initialize

#endif
