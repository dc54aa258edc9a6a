// What the sources of lumq_io_files share besides the module's interface.
#ifndef LUMQ_IO_FILES_INTERNAL_H
#define LUMQ_IO_FILES_INTERNAL_H

#include <string>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"

namespace lumq_io_files::detail {

// The format code chosen in dialog 104; 0 when the user cancelled.
int Asked_Format();
// The companion record of a pattern file read into slot, marked as data read in format code.
void Set_Data_Companion(int slot, const std::string& name, const std::string& directory, int code);
// Why a pattern read from the file name cannot go into a slot; blank when it can.
std::string Pattern_Fault(const latx_diffraction_patterns::Diffraction_Pattern& p, const std::string& name, bool multi);

// Readers of a field of the dialog selected.
inline int Typed_Integer(int field) {
  int value = 0;
  gui::WDialogGetInteger(field, value);
  return value;
}
inline double Typed_Real(int field) {
  double value = 0.0;
  gui::WDialogGetReal(field, value);
  return value;
}
inline int Ticked(int field) {
  int state = 0;
  gui::WDialogGetCheckBox(field, state);
  return state;
}
inline std::string Typed_Text(int field) {
  std::string text;
  gui::WDialogGetString(field, text);
  return text;
}

}  // namespace lumq_io_files::detail

#endif
