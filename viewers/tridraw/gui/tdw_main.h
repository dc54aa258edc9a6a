// The viewer's main program: its command line, the main window with its
// menu, two toolbars and drawing area (dialog 101), the one event loop and
// the dispatch of every command, push button, field change and mouse action
// to the module that does the work; the file commands (open, reload, save,
// save as, close, edit, exit), the export of the picture, the manual, the
// listing of the magnetic moments and the continuous reading of the file.
//
// Every message, also one that needs no action, ends with a redraw of the
// scene. A drag over the drawing area rotates (trackball), zooms or pans the
// view by the mouse mode of dialog 101; while a button is held the meshes
// are coarse. With "Read continuously" checked the loop only polls, and
// whenever no message is pending it reads the file again and takes the box
// of dialog 103.
#ifndef TDW_MAIN_H
#define TDW_MAIN_H

#include <array>
#include <string>
#include <string_view>

#include "gui_kit_messages.h"
#include "latx_math_3d.h"

namespace tdw_main {

// ---------------------------------------------------------------- state

inline std::string suite_directory;          // QUARVEL at start; the manual lies below it
inline std::string os_tag = "LINU";          // "WIND", "LINU" or "MACO"
inline char path_separator = '/';
inline int mouse_mode = 1;                   // 1 rotate, 2 zoom, 3 pan
inline bool dragging = false;
inline std::array<int, 2> last_pointer = {0, 0};
inline latx_math_3d::vec3<float> trackball_start{};
inline bool continuous_read = false;
inline bool editor_open = false;
inline int child_handle = 0;                 // the child window opened last (editor or moment list)
inline int editor_handle = 0;                // the window of the editor while it is open
inline std::string moment_list_file;         // the last moment list, temp.dat of the working folder

// ---------------------------------------------------------------- the program

// The whole program: the command line, the windows, the event loop; its exit status.
int tridraw_main(int argc, char** argv);

// The document name of a command-line argument: its quotes blanked, left-adjusted, and ".tdw"
// appended when it names neither a .tdw nor a .cfl file.
std::string command_line_file(std::string_view argument);

// Steps of the start after the kit: the state, the windows and dialogs, the OpenGL set-up, the
// file of the command line (document_file_name) read, the first frame.
void start_viewer();

// One pass of the loop: the next message (only a poll in continuous mode), its action, the redraw.
// False once the program must end.
bool next_message();

// Hands one message to its action; false when the loop must end. No redraw.
bool dispatch_message(int type, const gui::MessageRecord& msg);

// Makes the drawing area the OpenGL target, takes its size and draws the scene.
void redraw();

// Releases the OpenGL target and closes the main window.
void end_viewer();

// ---------------------------------------------------------------- commands

// Reads the named file into the document (the view too when view is set); a refused file leaves the
// document and its name as they were and says why, and the lines passed over are listed.
void load_document(const std::string& file_name, bool view);

void open_file();
void reload_file();
void save_file();
void save_file_as();
void close_file();
void edit_file();
void export_graphics();
void show_manual();
void list_moments();
// The colour chooser: for 40108 the background, for 40101 the cell.
void choose_colour(int command);

// The path of the manual; blank without a suite directory.
std::string manual_path();

}  // namespace tdw_main

#endif
