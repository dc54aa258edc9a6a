// The state of gmodevec, the graphical front end of the irreps program
// Modevec: the form between events (`form`), the lines of the file last read
// that the form could not take in, the flag of the loaded irreps tables, and
// the GUI kit's last message.
//
// Texts keep their fixed widths, blank-padded on the right; the file names
// and folders are kept whole, without trailing blanks, however deep the
// folder.
#ifndef GMODEVEC_STATE_H
#define GMODEVEC_STATE_H

#include <array>
#include <string>

#include "gui_kit_messages.h"
#include "small_calc_shell.h"

namespace gmodevec_state {

inline constexpr int max_atoms = 10;

// One atom of the form: its symbol and fractional coordinates.
struct Form_Atom {
  std::string symbol = std::string(4, ' ');
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The content of the form.
struct Irreps_Form_Type {
  std::string title = std::string(80, ' ');
  std::string full_code;                           // the input file with its folder, without extension
  std::string codefil;                             // the code of files, field 1002
  std::string working_dir;                         // field 1022
  std::string suite_dir;                           // QUARVEL
  std::string os_tag = "LINU";                     // "WIND", "LINU" or "MACO"
  char dir_sep = '/';
  int input_error = 0;                             // 0 after a reading of the form that passed its checks, else -1
  std::string space_group = std::string(80, ' ');  // symbol, or generators
  std::string zone_label = std::string(2, ' ');    // Brillouin-zone label
  int polar = 0;                                   // 1 polar vector, 0 axial vector
  int cel = 0;                                     // "Atoms in unit cell"
  int subl = 0;                                    // "Explicit Sublattices"
  std::array<float, 3> kvec{};
  int full_irreps = 0;                             // "Use Full Physically Irreps (PIR_data.txt)"
  std::array<Form_Atom, max_atoms> atoms{};
  int n_atoms = 0;
};

// ---------------------------------------------------------------- module state

inline Irreps_Form_Type form;
inline small_calc_shell::Unread_Lines unread;  // asked about before the form is written back
inline bool pir_loaded = false;        // the irreps data file has been read in this run
inline gui::MessageRecord event;

}  // namespace gmodevec_state

#endif
