// Numbers of Laue classes and point groups from their symbols.
#include <array>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

struct numbered_symbol {
  std::string_view symbol;
  int number;
};

// Blanks inside a symbol count: "-3 R" is 6 while "-3" is 8. Spellings with and without the minus,
// such as "m-3" and "m3", share a number.
constexpr std::array<numbered_symbol, 16> laue_classes{{
    {"-1", 1}, {"2/m", 2}, {"mmm", 3}, {"4/m", 4}, {"4/mmm", 5}, {"-3 R", 6}, {"-3m R", 7},
    {"-3", 8}, {"-3m1", 9}, {"-31m", 10}, {"6/m", 11}, {"6/mmm", 12}, {"m-3", 13}, {"m-3m", 14},
    {"m3", 13}, {"m3m", 14}}};

// The number is not the position in the table: the last two entries repeat 36 and 39.
constexpr std::array<numbered_symbol, 41> point_groups{{
    {"1", 1},      {"-1", 2},   {"2", 3},     {"m", 4},     {"2/m", 5},   {"222", 6},
    {"mm2", 7},    {"m2m", 8},  {"2mm", 9},   {"mmm", 10},  {"4", 11},    {"-4", 12},
    {"4/m", 13},   {"422", 14}, {"4mm", 15},  {"-42m", 16}, {"-4m2", 17}, {"4/mmm", 18},
    {"3", 19},     {"-3", 20},  {"32", 21},   {"3m", 22},   {"-3m", 23},  {"312", 24},
    {"31m", 25},   {"-31m", 26}, {"6", 27},   {"-6", 28},   {"6/m", 29},  {"622", 30},
    {"6mm", 31},   {"-62m", 32}, {"-6m2", 33}, {"6/mmm", 34}, {"23", 35}, {"m-3", 36},
    {"432", 37},   {"-43m", 38}, {"m-3m", 39}, {"m3", 36},   {"m3m", 39}}};

// Number of the first entry equal to the first five characters of the
// left-adjusted text (trailing blanks ignored, case kept); 0 when none.
template <std::size_t N>
int lookup(const std::array<numbered_symbol, N>& table, std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty or blank text ends here, before substr is given a start of npos.
  if (first == std::string_view::npos) return 0;
  // Five characters cover the longest symbols, such as "-3m R" and "6/mmm", and whatever follows
  // them is ignored: "6/mmm:1" reads as "6/mmm".
  const std::string key = latx_string_utilities::trim(text.substr(first, 5));
  for (const numbered_symbol& e : table)
    if (e.symbol == key) return e.number;
  return 0;
}

}  // namespace

// Zero means unknown, as the table's numbers start at 1.
int get_laue_num(std::string_view Laue_Class) { return lookup(laue_classes, Laue_Class); }

// These numbers are separate from those of the Laue classes: "2/m" is 5 here and 2 there.
int get_pointgroup_num(std::string_view Point_Group) { return lookup(point_groups, Point_Group); }

}  // namespace latx_crystallographic_symmetry
