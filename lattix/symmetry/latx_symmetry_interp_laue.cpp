// Point symmetry of operator lists: the numbered Laue-class and point-group
// symbols, the kind of axis of a rotation matrix, the table of the 36
// standard proper rotations with its look-up, and the Laue class and point
// group of a space group derived from its reduced operators.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::assign_text;
using latx_string_utilities::set_text;
using internal::rotation_of;

// Five characters hold the longest symbols, such as "6/mmm" and "-3m R"; shorter ones are padded
// with blanks.
constexpr int symbol_width = 5;

// The tables built here are indexed from 1, hence the pre-increment of k before each entry is
// reached.
latx::barray1<std::string> numbered_symbols(std::initializer_list<std::string_view> symbols) {
  latx::barray1<std::string> table(static_cast<int>(symbols.size()));
  int k = 0;
  for (std::string_view s : symbols) {
    std::string& entry = table(++k);
    entry.assign(symbol_width, ' ');
    assign_text(entry, s);
  }
  return table;
}

latx::barray1<mat3<int>> rotation_table(std::initializer_list<std::string_view> texts) {
  latx::barray1<mat3<int>> table(static_cast<int>(texts.size()));
  int k = 0;
  for (std::string_view t : texts) table(++k) = rotation_of(t);
  return table;
}

// Counts of the rotation kinds among the reduced operators.
struct kind_counts {
  // For a centric group the list holds one operator of each pair related by the inversion, so
  // these counts are half of the full group's: m-3m reaches a total of 24, not 48.
  int n1 = 0, n2 = 0, n3 = 0, n4 = 0, n6 = 0;  // proper rotations
  int m1 = 0, m2 = 0, m3 = 0, m4 = 0, m6 = 0;  // inversion, mirrors, rotoinversions
  int total() const { return n1 + n2 + n3 + n4 + n6 + m1 + m2 + m3 + m4 + m6; }
};

// Adds one operator of the kind; false for a kind 0.
bool count_kind(int kind, kind_counts& c) {
  // The sign of the kind separates proper from improper operators; 0 is what axes_rotation gives
  // for a matrix it cannot place.
  switch (kind) {
    case 1: ++c.n1; return true;
    case 2: ++c.n2; return true;
    case 3: ++c.n3; return true;
    case 4: ++c.n4; return true;
    case 6: ++c.n6; return true;
    case -1: ++c.m1; return true;
    case -2: ++c.m2; return true;
    case -3: ++c.m3; return true;
    case -4: ++c.m4; return true;
    case -6: ++c.m6; return true;
    default: return false;
  }
}

// The operators of the record that the classification reads.
struct reduced_list {
  // Held by reference, so the record must outlive this object.
  const Space_Group_Type& group;
  int n;
  const mat3<int>& rotation(int k) const { return group.SymOp(k).Rot_Mat; }
  // True when the first operator of one of the kinds is, by its index over
  // entries first..last of Standard_Rotation_Table, one of the indices given.
  // All operators of such a kind in a group share one orientation, so the
  // answer does not depend on the order of the list.
  bool first_is_one_of(std::initializer_list<int> kinds, int first, int last,
                       std::initializer_list<int> indices) const {
    for (int k = 1; k <= n; ++k)
      if (std::find(kinds.begin(), kinds.end(), axes_rotation(rotation(k))) != kinds.end()) {
        // When searchop finds no entry it leaves 0 and records an error; 0 is in none of the index
        // lists passed here, so the answer is then false.
        int index = 0;
        searchop(rotation(k), first, last, index);
        return std::find(indices.begin(), indices.end(), index) != indices.end();
      }
    return false;
  }
};

// Laue class and point group by the counts; blank texts when no rule holds.
struct symbols {
  // Both views refer to string literals, so they stay valid after the classifying function
  // returns.
  std::string_view laue;
  std::string_view point_group;
};

// The eight three-fold operators are already established by classify, so the total alone separates
// 23 and m-3 from the larger groups. Among acentric groups of 24, six four-fold rotations mean 432
// and six four-fold rotoinversions mean -43m.
symbols cubic(const kind_counts& c, bool acentric) {
  if (c.total() == 12) return {"m-3", acentric ? "23" : "m-3"};
  if (c.total() != 24) return {};
  if (!acentric) return {"m-3m", "m-3m"};
  return {"m-3m", c.n4 == 6 ? "432" : c.m4 == 6 ? "-43m" : ""};
}

symbols hexagonal(const kind_counts& c, bool acentric, const reduced_list& ops) {
  if (c.total() == 6) {
    if (!acentric) return {"6/m", "6/m"};
    return {"6/m", c.n6 == 2 ? "6" : c.m6 == 2 ? "-6" : ""};
  }
  if (c.total() != 12) return {};
  if (!acentric) return {"6/mmm", "6/mmm"};
  // The two settings have equal counts and differ only in where the two-fold axes lie: entries 31
  // to 33 are those along a, b and a+b, entries 34 to 36 those between them.
  if (c.m6 == 2) return {"6/mmm", ops.first_is_one_of({2}, 25, 36, {31, 32, 33}) ? "-62m" : "-6m2"};
  // 622 has seven two-fold rotations, six in the plane and one along c as the cube of the
  // six-fold; 6mm has six mirrors instead.
  if (c.n6 == 2) return {"6/mmm", c.n2 == 7 ? "622" : c.m2 == 6 ? "6mm" : ""};
  return {"6/mmm", ""};
}

symbols trigonal(const kind_counts& c, bool acentric, bool hexa_axes, const reduced_list& ops) {
  if (c.total() == 3) return {"-3", acentric ? "3" : "-3"};
  if (c.total() != 6) return {};
  // On rhombohedral axes the settings such as 312 and 321 do not arise, so the counts are enough
  // and no orientation is looked up.
  if (!hexa_axes) {
    if (!acentric) return {"-3m", "-3m"};
    return {"-3m", c.n2 == 3 ? "32" : c.m2 == 3 ? "3m" : ""};
  }
  if (!acentric) {
    // A centric list may keep either the two-fold rotation or the mirror of a pair, so both kinds
    // are accepted. A mirror is the negative of a two-fold matrix and gets the negative index:
    // "y,x,z" is minus entry 34, "-y,-x,-z", hence -34 and -31m.
    return ops.first_is_one_of({2, -2}, 25, 36, {34, 35, 36, -34, -35, -36}) ? symbols{"-31m", "-31m"}
                                                                             : symbols{"-3m", "-3m"};
  }
  if (c.n2 == 3)
    return ops.first_is_one_of({2}, 25, 36, {34, 35, 36}) ? symbols{"-31m", "312"} : symbols{"-3m", "32"};
  if (c.m2 == 3)
    return ops.first_is_one_of({-2}, 25, 36, {-34, -35, -36}) ? symbols{"-31m", "31m"} : symbols{"-3m", "3m"};
  return {};
}

symbols tetragonal(const kind_counts& c, bool acentric, const reduced_list& ops) {
  if (c.total() == 4) {
    if (!acentric) return {"4/m", "4/m"};
    return {"4/m", c.n4 == 2 ? "4" : c.m4 == 2 ? "-4" : ""};
  }
  if (c.total() != 8) return {};
  if (!acentric) return {"4/mmm", "4/mmm"};
  // Mirrors normal to a or b are the negatives of entries 4 and 3, giving -4m2; the diagonal
  // mirrors of -42m get other indices.
  if (c.m4 == 2) return {"4/mmm", ops.first_is_one_of({-2}, 1, 24, {-3, -4}) ? "-4m2" : "-42m"};
  if (c.n4 == 2) return {"4/mmm", c.n2 == 5 ? "422" : c.m2 == 4 ? "4mm" : ""};
  return {"4/mmm", ""};
}

symbols orthorhombic(const kind_counts& c, bool acentric, const reduced_list& ops) {
  if (!acentric) return {"mmm", "mmm"};
  if (c.n2 == 3) return {"mmm", "222"};
  if (c.m2 != 2) return {"mmm", ""};
  // Entry 4, "x,-y,-z", is the two-fold along a and entry 3, "-x,y,-z", the one along b; the
  // remaining case is taken as c, the standard mm2.
  if (ops.first_is_one_of({2}, 1, 24, {4})) return {"mmm", "2mm"};
  return {"mmm", ops.first_is_one_of({2}, 1, 24, {3}) ? "m2m" : "mm2"};
}

// The order of the tests matters because later ones also hold for higher symmetry. 622 has two
// three-fold operators and must be caught before trigonal, 32 has three two-folds and must precede
// orthorhombic, and point group 4 has one two-fold and must precede 2/m.
symbols classify(const kind_counts& c, bool acentric, bool hexa_axes, const reduced_list& ops) {
  if (c.n3 + c.m3 == 8) return cubic(c, acentric);
  if (c.n6 + c.m6 == 2) return hexagonal(c, acentric, ops);
  if (c.n3 + c.m3 == 2) return trigonal(c, acentric, hexa_axes, ops);
  if (c.n4 + c.m4 == 2) return tetragonal(c, acentric, ops);
  if (c.n2 + c.m2 == 3) return orthorhombic(c, acentric, ops);
  if (c.n2 + c.m2 == 1) return {"2/m", acentric ? (c.n2 == 1 ? "2" : "m") : "2/m"};
  if (c.total() == 1) return {"-1", acentric ? "1" : "-1"};
  return {};
}

}  // namespace

// The position is the Laue number, so inserting or moving an entry renumbers the classes: "-1" is
// 1 and "m-3m" is 14.
const latx::barray1<std::string> Laue_Class_Table =
    numbered_symbols({"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m",
                      "6/mmm", "m-3", "m-3m", "m3", "m3m"});

const latx::barray1<std::string> Point_Group_Table = numbered_symbols(
    {"1",   "-1",   "2",    "m",    "2/m",  "222",  "mm2",  "m2m", "2mm",  "mmm",  "4",
     "-4",  "4/m",  "422",  "4mm",  "-42m", "-4m2", "4/mmm", "3",  "-3",   "32",   "3m",
     "-3m", "312",  "31m",  "-31m", "6",    "-6",   "6/m",  "622", "6mm",  "-62m", "-6m2",
     "6/mmm", "23", "m-3",  "432",  "-43m", "m-3m", "m3",   "m3m"});

// Entries 1 to 24 are the proper rotations of the cubic axes, 25 to 36 those of the hexagonal
// axes. Some matrices occur in both parts, for example "y,x,-z" as 13 and 31, so the range given
// to searchop decides which index comes back. The orientation tests above rely on these positions.
const latx::barray1<mat3<int>> Standard_Rotation_Table = rotation_table({
    "x,y,z",    "-x,-y,z",  "-x,y,-z",   "x,-y,-z",   "z,x,y",    "z,-x,-y",  "-z,-x,y",
    "-z,x,-y",  "y,z,x",    "-y,z,-x",   "y,-z,-x",   "-y,-z,x",  "y,x,-z",   "-y,-x,-z",
    "y,-x,z",   "-y,x,z",   "x,z,-y",    "-x,z,y",    "-x,-z,-y", "x,-z,y",   "z,y,-x",
    "z,-y,x",   "-z,y,x",   "-z,-y,-x",  "x,y,z",     "-y,x-y,z", "-x+y,-x,z", "-x,-y,z",
    "y,-x+y,z", "x-y,x,z",  "y,x,-z",    "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z",
    "x,x-y,-z"});

// A number outside the table sets the error and leaves the text as it was.
void get_laue_str(int Laue_Number, std::string& Laue_Text) {
  init_err_symm();
  if (Laue_Number < 1 || Laue_Number > Laue_Class_Table.extent(1)) {
    set_err_symm(" Laue Number Incorrect");
    return;
  }
  set_text(Laue_Text, Laue_Class_Table(Laue_Number));
}

void get_pointgroup_str(int Point_Group_Number, std::string& Point_Group_Text) {
  init_err_symm();
  if (Point_Group_Number < 1 || Point_Group_Number > Point_Group_Table.extent(1)) {
    set_err_symm(" Point Group Number Incorrect");
    return;
  }
  set_text(Point_Group_Text, Point_Group_Table(Point_Group_Number));
}

// The kind follows from determinant and trace alone, since a rotation by angle t has trace 1 + 2
// cos t in any basis and a rotoinversion the negative of that. For "-y,x-y,z" the determinant is 1
// and the trace 0 - 1 + 1 = 0, so the kind is 3.
int axes_rotation(const mat3<int>& Rotation) {
  const int det = latx_math_3d::determ_a_i(Rotation);
  const int trace = Rotation(1, 1) + Rotation(2, 2) + Rotation(3, 3);
  // This check also keeps trace + 3 within 0 to 6, the index range of the two arrays below.
  if (trace < -3 || trace > 3 || (det != 1 && det != -1)) return 0;
  static constexpr std::array<int, 7> proper{0, 0, 2, 3, 4, 6, 1};        // trace -3..3
  static constexpr std::array<int, 7> improper{-1, -6, -4, -3, -2, 0, 0};  // trace -3..3
  return det == 1 ? proper[trace + 3] : improper[trace + 3];
}

// Finds the matrix, or failing that its negative, among entries First to Last. The index is
// positive for a proper match and negative for an inverted one: "-x,y,z" is minus entry 4 and
// gives -4 in the range 1 to 24.
void searchop(const mat3<int>& Rotation, int First, int Last, int& Index) {
  init_err_symm();
  // The range is clipped to the table; an empty range finds nothing and ends in the error below.
  const int lo = std::max(First, 1);
  const int hi = std::min(Last, Standard_Rotation_Table.extent(1));
  mat3<int> negative = Rotation;
  for (int& e : negative.e) e = -e;
  for (int j = lo; j <= hi; ++j)
    if (Rotation == Standard_Rotation_Table(j)) {
      Index = j;
      return;
    }
  for (int j = lo; j <= hi; ++j)
    if (negative == Standard_Rotation_Table(j)) {
      Index = -j;
      return;
    }
  Index = 0;
  // The hint is chosen from the limits as passed, before clipping.
  const char* group = First == 1 && Last == 24    ? " P m -3 m"
                      : First == 25 && Last == 36 ? " P 6/m m m"
                                                  : " P m -3 m or P 6/m m m";
  set_err_symm(std::string(" Try to re-write your S.O. using a rotational part identical to a S.O. of the space group") +
               group);
}

void get_laue_pg(const Space_Group_Type& Space_Group, std::string& Laue_Text, std::string& Point_Group_Text) {
  set_text(Laue_Text, "");
  set_text(Point_Group_Text, "");
  init_err_symm();
  // The count is capped at the size of SymOp, so a larger Num_Red_Ops cannot index past its end.
  const reduced_list ops{Space_Group, std::min(Space_Group.Num_Red_Ops, Space_Group.SymOp.extent(1))};
  if (ops.n <= 0) {
    set_err_symm(" No symmetry operators are given");
    return;
  }
  kind_counts counts;
  // One operator of unknown kind ends the classification, with both texts still blank from the
  // start of the routine.
  for (int k = 1; k <= ops.n; ++k)
    if (!count_kind(axes_rotation(ops.rotation(k)), counts)) {
      set_err_symm(" Rotation Not Determined");
      return;
    }
  // A Centre_Kind other than 1 counts as centric. If the counts fit no rule the texts come out
  // blank without an error being set here, so callers should check the texts as well.
  const symbols s = classify(counts, Space_Group.Centre_Kind == 1, Space_Group.Hexa_Axes, ops);
  set_text(Laue_Text, s.laue);
  set_text(Point_Group_Text, s.point_group);
}

}  // namespace latx_crystallographic_symmetry
