// The editor's own state beside the control-file model: the name of the
// control file held, whether it was saved or begun here, the size and time of
// the file when the editor last read or wrote it, and the kit's last message,
// which every event loop of the editor fills and its routines read.
#ifndef EDITOR_STATE_H
#define EDITOR_STATE_H

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "run_files.h"

namespace editor_state {

// The name of the control file held, without extension, 512 characters
// (blank: none); the model's table of file names holds it as entry 0, the code
// from which the refinement program's files are named.
inline std::string& File_Code = run_files::codfil;
inline bool File_Saved = false;     // Save has written the model since it was loaded, begun or closed
inline bool New_File_Flag = false;  // the model was begun in the editor, not read from a file
// Size in bytes, year, month, day, hour, minute and second of <File_Code>.pcr
// when the editor last read or wrote it; all 0 when not taken.
inline std::array<int, 7> File_Stamp{};

// The kit's last message, filled by Next_Event.
inline gui::MessageRecord Event;

// Waits for the next message of the kit into Event; its type.
int Next_Event();

// Lets messages of the types (MsgFieldChanged, MsgTabChanged) reach the event
// loops while it lives, and gives them back the state they had before.
class Accepting {
 public:
  explicit Accepting(std::initializer_list<int> types);
  ~Accepting();
  Accepting(const Accepting&) = delete;
  Accepting& operator=(const Accepting&) = delete;

 private:
  std::vector<int> switched_;  // the types this object switched on
};

// File_Code without trailing blanks.
std::string Code();
// Sets File_Code to a name (blank: none).
void Set_File_Code(const std::string& name);

// A name up to, not including, its last "." (the whole name when it has none
// after its last path separator), and its folder: up to its last separator
// (empty when it has none or has it first).
std::string Without_Extension(const std::string& name);
std::string Folder_Of(const std::string& name);

// True when the file exists.
bool File_Exists(const std::string& name);

}  // namespace editor_state

#endif
