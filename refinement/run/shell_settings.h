// Settings of the program's shell that the rest of the refinement program reads:
// the platform it runs on, set by the main program at start.
#ifndef SHELL_SETTINGS_H
#define SHELL_SETTINGS_H

#include <string>

namespace shell_settings {

inline std::string Os_Family = "WIND";  // "WIND" or "UNIX"
inline std::string Os_Code = "WIN";     // "WIN", "LIN" or "MAC" ("SOL" is known too)
inline char Dir_Separator = '\\';       // separator of directory names on the platform

}  // namespace shell_settings

#endif
