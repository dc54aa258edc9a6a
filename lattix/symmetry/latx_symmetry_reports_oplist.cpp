// The listing line of one operator under all its names (element symbol,
// Kovalev label, coordinate text, Seitz symbol, and the action on a magnetic
// moment), and the name tables of the operations of m-3m and of 6/mmm on
// hexagonal axes, numbered as Standard_Rotation_Table.
#include <cmath>
#include <initializer_list>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::trim;

// Largest gap between a translation component and a tabulated fraction that still counts as a
// match. The closest entries of Seitz_Fractions, such as 1/8 and 1/6, lie about 0.04 apart, so a
// component can match one entry at most.
constexpr float seitz_tolerance = 0.0002f;

// Copies the rows in the order written, numbering them from 1. That position is what table_row
// computes, so moving or inserting a row renames the operators after it.
latx::barray1<Operator_Name_Type> name_table(std::initializer_list<Operator_Name_Type> rows) {
  latx::barray1<Operator_Name_Type> t(static_cast<int>(rows.size()));
  int n = 0;
  for (const Operator_Name_Type& r : rows) t(++n) = r;
  return t;
}

// The cubic coordinate forms with x, y, z written Mx, My, Mz, then the hexagonal moment forms.
latx::barray1<std::string> moment_forms(const built_table<Operator_Name_Type>& cubic,
                                        std::initializer_list<const char*> hexagonal) {
  // With the 48 cubic and 24 hexagonal rows passed below this makes 72 entries in one run of
  // numbers.
  latx::barray1<std::string> t(cubic.extent(1) + static_cast<int>(hexagonal.size()));
  for (int n = 1; n <= cubic.extent(1); ++n) {
    std::string form;
    for (const char c : cubic(n).Coordinate_Form) {
      // Only the letters gain an M; signs, blanks, commas and parentheses pass through, so
      // "(-x,-y, z)" becomes "(-Mx,-My, Mz)".
      if (c == 'x' || c == 'y' || c == 'z') form += 'M';
      form += c;
    }
    // The converted cubic forms have 13 characters and the hexagonal ones 19; padding to 19 keeps
    // the phase printed after them in the same column for both.
    form.resize(19, ' ');
    t(n) = form;
  }
  // Numbering goes on after the last cubic row, so the first hexagonal form lands at 49.
  int n = cubic.extent(1);
  for (const char* form : hexagonal) t(++n) = form;
  return t;
}

// Names are 3 characters wide, blanks included, so that each matched component takes 4 characters
// in a Seitz symbol once its sign is added.
latx::barray1<Seitz_Fraction_Type> seitz_fractions() {
  const Seitz_Fraction_Type rows[] = {
      {0.0f, " 0 "},        {0.5f, "1/2"},        {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
      {0.25f, "1/4"},       {0.75f, "3/4"},       {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
      {0.125f, "1/8"},      {0.375f, "3/8"},      {0.625f, "5/8"},      {0.875f, "7/8"},
      {1.0f, "1  "},        {2.0f, "2  "},        {3.0f, "3  "},        {4.0f, "4  "}};
  // The count 16 is repeated in the loop below and in the search of seitz_symbol; a new fraction
  // needs all three changed together.
  latx::barray1<Seitz_Fraction_Type> t(16);
  for (int n = 1; n <= 16; ++n) t(n) = rows[n - 1];
  return t;
}

// Row of the name table for the index of searchop.
int table_row(int c, bool hexagonal) {
  // searchop is asked for 25 to 36 here, so 25..36 map to rows 1..12 and -25..-36 to rows 13..24;
  // for example c = -26 gives row 14.
  if (hexagonal) return c > 0 ? c - 24 : -c - 12;
  // 1..24 are the rows themselves and -1..-24 become 25..48; for example c = -2 gives row 26, "(
  // x, y,-z)".
  return c > 0 ? c : -c + 24;
}

// "{" + the coordinate form without its parentheses + "|" + the translation + "}".
std::string seitz_symbol(const std::string& form, const vec3<float>& t) {
  // Drops the first and last characters, so the form must begin and end with its parentheses,
  // without padding outside them.
  std::string s = "{" + form.substr(1, form.size() - 2) + "|";
  for (const float c : t)
    for (int k = 1; k <= 16; ++k)
      if (std::fabs(Seitz_Fractions(k).Value - std::fabs(c)) < seitz_tolerance) {
        // The match is made on the absolute value, and the sign is put back here. The blank for a
        // positive component also separates it from the one before: (0, 0, 1/2) with "(-x,-y, z)"
        // gives "{-x,-y, z|  0   0  1/2}".
        s += (c < 0.0f ? "-" : " ") + Seitz_Fractions(k).Name;
        break;
      }
  return s + "}";
}

}  // namespace

const built_table<Operator_Name_Type> Cubic_Operator_Names{[]() -> const latx::barray1<Operator_Name_Type>& {
  // Rows 25 to 48 are rows 1 to 24 with all signs reversed, in the same order; table_row relies on
  // this to place a negative index.
  static const latx::barray1<Operator_Name_Type> rows = name_table({
      {"  1           ", " h1", "( x, y, z)"}, {"  2 ( 0, 0, z)", " h4", "(-x,-y, z)"},
      {"  2 ( 0, y, 0)", " h3", "(-x, y,-z)"}, {"  2 ( x, 0, 0)", " h2", "( x,-y,-z)"},
      {" 3+ ( x, x, x)", " h9", "( z, x, y)"}, {" 3+ (-x, x,-x)", "h10", "( z,-x,-y)"},
      {" 3+ ( x,-x,-x)", "h12", "(-z,-x, y)"}, {" 3+ (-x,-x, x)", "h11", "(-z, x,-y)"},
      {" 3- ( x, x, x)", " h5", "( y, z, x)"}, {" 3- ( x,-x,-x)", " h7", "(-y, z,-x)"},
      {" 3- (-x,-x, x)", " h6", "( y,-z,-x)"}, {" 3- (-x, x,-x)", " h8", "(-y,-z, x)"},
      {"  2 ( x, x, 0)", "h16", "( y, x,-z)"}, {"  2 ( x,-x, 0)", "h13", "(-y,-x,-z)"},
      {" 4- ( 0, 0, z)", "h15", "( y,-x, z)"}, {" 4+ ( 0, 0, z)", "h14", "(-y, x, z)"},
      {" 4- ( x, 0, 0)", "h20", "( x, z,-y)"}, {"  2 ( 0, y, y)", "h18", "(-x, z, y)"},
      {"  2 ( 0, y,-y)", "h17", "(-x,-z,-y)"}, {" 4+ ( x, 0, 0)", "h19", "( x,-z, y)"},
      {" 4+ ( 0, y, 0)", "h24", "( z, y,-x)"}, {"  2 ( x, 0, x)", "h23", "( z,-y, x)"},
      {" 4- ( 0, y, 0)", "h22", "(-z, y, x)"}, {"  2 (-x, 0, x)", "h21", "(-z,-y,-x)"},
      {" -1           ", "h25", "(-x,-y,-z)"}, {"  m ( x, y, 0)", "h28", "( x, y,-z)"},
      {"  m ( x, 0, z)", "h27", "( x,-y, z)"}, {"  m ( 0, y, z)", "h26", "(-x, y, z)"},
      {"-3+ ( x, x, x)", "h33", "(-z,-x,-y)"}, {"-3+ (-x, x,-x)", "h34", "(-z, x, y)"},
      {"-3+ ( x,-x,-x)", "h36", "( z, x,-y)"}, {"-3+ (-x,-x, x)", "h35", "( z,-x, y)"},
      {"-3- ( x, x, x)", "h29", "(-y,-z,-x)"}, {"-3- ( x,-x,-x)", "h31", "( y,-z, x)"},
      {"-3- (-x,-x, x)", "h30", "(-y, z, x)"}, {"-3- (-x, x,-x)", "h32", "( y, z,-x)"},
      {"  m ( x,-x, z)", "h40", "(-y,-x, z)"}, {"  m ( x, x, z)", "h37", "( y, x, z)"},
      {"-4- ( 0, 0, z)", "h39", "(-y, x,-z)"}, {"-4+ ( 0, 0, z)", "h38", "( y,-x,-z)"},
      {"-4- ( x, 0, 0)", "h44", "(-x,-z, y)"}, {"  m ( x, y,-y)", "h42", "( x,-z,-y)"},
      {"  m ( x, y, y)", "h41", "( x, z, y)"}, {"-4+ ( x, 0, 0)", "h43", "(-x, z,-y)"},
      {"-4+ ( 0, y, 0)", "h48", "(-z,-y, x)"}, {"  m (-x, y, x)", "h47", "(-z, y,-x)"},
      {"-4- ( 0, y, 0)", "h46", "( z,-y,-x)"}, {"  m ( x, y, x)", "h45", "( z, y, x)"},
  });
  return rows;
}};

const built_table<Operator_Name_Type> Hexagonal_Operator_Names{[]() -> const latx::barray1<Operator_Name_Type>& {
  // The same pairing holds with a step of 12: row 14, "(   y,-x+y,-z)", is row 2 with its signs
  // reversed.
  static const latx::barray1<Operator_Name_Type> rows = name_table({
      {"  1           ", " h1", "( x  ,   y, z)"}, {" 3+ ( 0, 0, z)", " h3", "(  -y, x-y, z)"},
      {" 3- ( 0, 0, z)", " h5", "(-x+y,-x  , z)"}, {"  2 ( 0, 0, z)", " h4", "(-x  ,  -y, z)"},
      {" 6- ( 0, 0, z)", " h6", "(   y,-x+y, z)"}, {" 6+ ( 0, 0, z)", " h2", "( x-y, x  , z)"},
      {"  2 ( x, x, 0)", "h11", "(   y, x  ,-z)"}, {"  2 ( x, 0, 0)", " h9", "( x-y,  -y,-z)"},
      {"  2 ( 0, y, 0)", " h7", "(-x  ,-x+y,-z)"}, {"  2 ( x,-x, 0)", " h8", "(  -y,-x  ,-z)"},
      {"  2 ( x,2x, 0)", "h12", "(-x+y,   y,-z)"}, {"  2 (2x, x, 0)", "h10", "( x  , x-y,-z)"},
      {" -1           ", "h13", "(-x  ,  -y,-z)"}, {"-3+ ( 0, 0, z)", "h15", "(   y,-x+y,-z)"},
      {"-3- ( 0, 0, z)", "h17", "( x-y, x  ,-z)"}, {"  m ( x, y, 0)", "h16", "( x  ,   y,-z)"},
      {"-6- ( 0, 0, z)", "h18", "(  -y, x-y,-z)"}, {"-6+ ( 0, 0, z)", "h14", "(-x+y,-x  ,-z)"},
      {"  m ( x,-x, z)", "h23", "(  -y,-x  , z)"}, {"  m ( x,2x, z)", "h21", "(-x+y,   y, z)"},
      {"  m (2x, x, z)", "h19", "( x  , x-y, z)"}, {"  m ( x, x, z)", "h20", "(   y, x  , z)"},
      {"  m ( x, 0, z)", "h24", "( x-y,  -y, z)"}, {"  m ( 0, y, z)", "h22", "(-x  ,-x+y, z)"},
  });
  return rows;
}};

// Entries 1 to 48 follow the row order of Cubic_Operator_Names and 49 to 72 that of
// Hexagonal_Operator_Names. The hexagonal forms are typed out separately, so a reordering there
// must be repeated here.
const built_table<std::string> Moment_Forms{[]() -> const latx::barray1<std::string>& {
  static const latx::barray1<std::string> rows = moment_forms(
      Cubic_Operator_Names,
      {"( Mx   ,    My, Mz)", "(   -My, Mx-My, Mz)", "(-Mx+My,-Mx   , Mz)", "(-Mx   ,   -My, Mz)",
       "(    My,-Mx+My, Mz)", "( Mx-My, Mx   , Mz)", "(    My, Mx   ,-Mz)", "( Mx-My,   -My,-Mz)",
       "(-Mx   ,-Mx+My,-Mz)", "(   -My,-Mx   ,-Mz)", "(-Mx+My,    My,-Mz)", "( Mx   , Mx-My,-Mz)",
       "(-Mx   ,   -My,-Mz)", "(    My,-Mx+My,-Mz)", "( Mx-My, Mx   ,-Mz)", "( Mx   ,    My,-Mz)",
       "(   -My, Mx-My,-Mz)", "(-Mx+My,-Mx   ,-Mz)", "(   -My,-Mx   , Mz)", "(-Mx+My,    My, Mz)",
       "( Mx   , Mx-My, Mz)", "(    My, Mx   , Mz)", "( Mx-My,   -My, Mz)", "(-Mx   ,-Mx+My, Mz)"});
  return rows;
}};

const built_table<Seitz_Fraction_Type> Seitz_Fractions{[]() -> const latx::barray1<Seitz_Fraction_Type>& {
  static const latx::barray1<Seitz_Fraction_Type> rows = seitz_fractions();
  return rows;
}};

// Prints one line for the operator, and a second for the moment when Moment_Line is set. The
// rotation is looked up to find its names, while the translation enters only the coordinate text
// and the Seitz symbol.
void write_sym(int Unit, int Index, const mat3<int>& Rotation, const vec3<float>& Translation, float Moment_Phase,
               bool Moment_Line) {
  init_err_symm();
  // This one copy of the shared flag selects the search range, the row formula, the name table and
  // the moment offset, which have to agree.
  const bool hexagonal = Hexa_Flag;
  int c = 0;
  searchop(Rotation, hexagonal ? 25 : 1, hexagonal ? 36 : 24, c);
  // Zero means that no rotation in the range matched; the error is set and nothing is printed,
  // since table_row has no row for 0.
  if (c == 0) {
    set_err_symm(std::string(" Try to re-write your S.O. using a rotational part") +
                 (hexagonal ? " identical to a S.O. of the space group P 6/m m m"
                            : " identical to a S.O. of the space group P m -3 m"));
    return;
  }
  std::string text;
  get_symsymbi(Rotation, Translation, text);
  // Limits the text to 35 characters; the blanks that pad a shorter one are trimmed again when the
  // line is written.
  text = latx_string_utilities::fit_width(text, 35);
  const int n = table_row(c, hexagonal);
  const Operator_Name_Type& names = hexagonal ? Hexagonal_Operator_Names(n) : Cubic_Operator_Names(n);
  runtime_io::write_formatted(Unit, "(i4,a,a,a,a,a,a,a,a)", Index, " :: ", trim(names.Element_Symbol), " :: ",
                              trim(names.H_Symbol), " :: ", trim(text), " :: ",
                              seitz_symbol(names.Coordinate_Form, Translation));
  // The offset 48 skips the cubic forms, so hexagonal row 2 reads entry 50, "(   -My, Mx-My, Mz)".
  if (Moment_Line)
    runtime_io::write_formatted(Unit, "(a,i2,a,a,a,f12.4)", "      (", Index, "): ",
                                Moment_Forms(hexagonal ? 48 + n : n), " MPhas: ", Moment_Phase);
}

}  // namespace latx_crystallographic_symmetry
