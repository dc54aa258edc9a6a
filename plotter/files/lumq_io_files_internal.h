// What the sources of lumq_io_files share besides the module's interface.
#ifndef LUMQ_IO_FILES_INTERNAL_H
#define LUMQ_IO_FILES_INTERNAL_H

#include <string>

namespace lumq_io_files::detail {

// The format code chosen in dialog 104; 0 when the user cancelled.
int Asked_Format();
// The companion record of a pattern file read into slot, marked as data read in format code.
void Set_Data_Companion(int slot, const std::string& name, const std::string& directory, int code);

}  // namespace lumq_io_files::detail

#endif
