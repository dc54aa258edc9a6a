// The constant tables of the keyword manual and of the keyword help.
#ifndef CALC_HELP_TABLES_H
#define CALC_HELP_TABLES_H

#include <array>
#include <string_view>

namespace calc_help {

// What a manual entry holds: its title keyword, its kind ("" for none), the
// names its identical-keywords field shows ("" for none) and its meaning.
struct Manual_Entry_Head {
  const char* title;
  const char* type;
  const char* identical;
  const char* meaning;
};

// The arguments field and the example field of an entry ("" for none).
struct Manual_Entry_Usage {
  const char* arguments;
  const char* example;
};

// A group of the keyword help: the manual entry and its names, blank-separated.
struct Help_Group {
  int entry;
  const char* names;
};

// Entries 1 to 147 at indices 0 to 146.
extern const std::array<Manual_Entry_Head, 147> Manual_Entries;
// The arguments and examples of entries 1 to 147 at indices 0 to 146.
extern const std::array<Manual_Entry_Usage, 147> Manual_Usages;
// The keywords that an entry's keyword needs given before it, by the title
// of the entry or of a block of it; "" when it needs none.
std::string_view mandatory_keywords_of(std::string_view title);
// The groups in the order the keyword help tries them.
extern const std::array<Help_Group, 147> Help_Groups;

}  // namespace calc_help

#endif
