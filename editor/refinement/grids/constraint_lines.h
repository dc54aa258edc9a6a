// The constraint lines of the constraints dialog, derived from the codewords
// of the model: every parameter number that two or more codewords carry is a
// line, named by the first parameter with that number (NAMPAR), with one child
// for each further member. A line text holds the name from column 1 and
// "Factor:" with the multiplier of the codeword that opened the line from
// column 30; a child text the member's name and its own factor from column 28.
//
// The four tabs: "gl" global parameters (pattern, slot), "xl" atom parameters
// (phase, atom, slot), "pa" phase parameters of each pattern (pattern, phase,
// slot), "nv" propagation-vector components (phase, vector, component). A
// group with members in several categories shows on each of their tabs.
#ifndef CONSTRAINT_LINES_H
#define CONSTRAINT_LINES_H

#include <array>
#include <string>
#include <vector>

namespace constraint_lines {

inline constexpr int Max_Children = 50;
inline constexpr int Text_Width = 50;
inline constexpr int Line_Factor_Column = 30, Child_Factor_Column = 28;  // counted from 1

struct Constraint_Line {
  int id = 0;                      // line number
  std::string text;                // 50 characters
  int child_count = 0;             // 0..50
  std::array<int, Max_Children> child_ids{};  // 1000 id + k, 0 beyond the count
  std::array<std::string, Max_Children> child_texts{};
};

enum Tab : int { Global_Tab = 0, Atom_Tab = 1, Profile_Tab = 2, Kvector_Tab = 3 };

// Per tab: the line records (entry 0 is line 1) and the line count.
inline std::array<std::vector<Constraint_Line>, 4> Lines{};
inline std::array<int, 4> Line_Count{};
// One flag per parameter number (entry n for number n): 1 once a line shows it.
inline std::vector<int> Used_Number;

// The tab of a key by its first two letters in any case ("gl", "xl", "pa",
// "nv"); -1 for any other key.
int Tab_Of(const std::string& key);
// "Factor:" (or "Factor: " when spaced) and the multiplier in (f12.4), cut
// after its last non-blank character.
std::string Factor_Text(float multiplier, bool spaced = false);
// A tree text: the name in columns 1 to 20 and the factor text from the
// column, 50 characters in all.
std::string Tree_Text(const std::string& name, const std::string& factor, int factor_column);

// Rebuilds the lines of the key's tab from the codewords; any other key only
// clears the used-number flags.
void Build_Constraint_Lines(const std::string& key);
// Writes the child texts of line (1..) of the key's tab for parameter number n:
// every codeword of the model with number n whose name is not NAMPAR(n), in the
// order patterns (profile then global), then phases (atoms then vectors).
void Fill_Constraint_Children(const std::string& key, int line, int n);

}  // namespace constraint_lines

#endif
