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

// The number of the manual's entries, one per documented keyword.
inline constexpr int manual_entry_count = 156;

// Entries 1 to manual_entry_count at indices 0 to manual_entry_count - 1.
extern const std::array<Manual_Entry_Head, manual_entry_count> Manual_Entries;
// The arguments and examples of the entries, at the same indices.
extern const std::array<Manual_Entry_Usage, manual_entry_count> Manual_Usages;
// The keywords that an entry's keyword needs given before it, by the title
// of the entry or of a block of it; "" when it needs none.
std::string_view mandatory_keywords_of(std::string_view title);
// The published sources of the data that an entry's keyword lists, items
// parted by " ;; "; "" when the entry names none.
std::string_view data_sources_of(std::string_view title);
// The groups in the order the keyword help tries them.
extern const std::array<Help_Group, manual_entry_count> Help_Groups;

}  // namespace calc_help

#endif
