// Grammar check of a Hermann-Mauguin symbol split into its three symmetry
// directions of four characters each.
#include <string>

#include "latx_crystallographic_symmetry.h"

namespace latx_crystallographic_symmetry {

namespace {

constexpr std::string_view allowed = "123456ABCDMNP/- ";
constexpr std::string_view axes = "123456";
constexpr std::string_view planes = "ABCDMN";
constexpr char carriage_return = '\r';

bool in(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// The four characters of direction d (1 to 3); missing elements are blanks.
std::string direction(const latx::barray2<char>& s, int d) {
  std::string chars(4, ' ');
  const int i = s.lbound(1) + d - 1;
  for (int k = 1; k <= 4; ++k) {
    const int j = s.lbound(2) + k - 1;
    if (i <= s.ubound(1) && j <= s.ubound(2)) chars[k - 1] = s(i, j);
  }
  return chars;
}

// The message of the first character rule broken by a direction, or empty.
std::string character_rule(const std::string& dir) {
  for (int k = 0; k < 4; ++k) {
    if (!in(allowed, dir[k])) return std::string(" The symbol: ") + dir[k] + " is not allowed";
    if (k == 0 && dir[k] == '5') return " The fivefold axis is not allowed";
  }
  return {};
}

// The message of the first sequence rule broken by a direction, or empty.
std::string sequence_rule(const std::string& dir) {
  for (int k = 0; k < 3; ++k) {
    const char c = dir[k];
    if (c == ' ') continue;
    if (dir.find(c, k + 1) != std::string::npos)
      return std::string(" The symbol: ") + c + " has been repeated within the same symmetry direction";
    if (in(axes, c) && in(planes, dir[k + 1]))
      return std::string(" A rotation axis cannot be immediately followed by a plane") + carriage_return +
             " within the same symmetry direction";
    if (in(planes, c) && in(axes, dir[k + 1]))
      return std::string(" A mirror plane cannot be immediately followed by a rotation axis") +
             carriage_return + " within the same symmetry direction";
  }
  return {};
}

int count_in(std::string_view set, const std::string& dir) {
  int n = 0;
  for (const char c : dir) n += in(set, c);
  return n;
}

}  // namespace

void check_symbol_hm(const latx::barray2<char>& Symbol) {
  init_err_symm();
  std::string dirs[3];
  for (int d = 1; d <= 3; ++d) dirs[d - 1] = direction(Symbol, d);
  for (const std::string& dir : dirs)
    if (const std::string m = character_rule(dir); !m.empty()) return set_err_symm(m);
  for (const std::string& dir : dirs)
    if (const std::string m = sequence_rule(dir); !m.empty()) return set_err_symm(m);
  for (const std::string& dir : dirs)
    if (count_in(planes, dir) > 1) return set_err_symm(" There is more than one plane within the same symmetry direction");
  for (const std::string& dir : dirs)
    if (count_in(axes, dir) > 1 && dir[0] < dir[1])
      return set_err_symm(std::string(" Screw axis: ") + dir[0] + " " + dir[1] + " not allowed");
}

}  // namespace latx_crystallographic_symmetry
