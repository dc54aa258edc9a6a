// Standard form of the operators of G_k, the phase correction of the irreps
// that it requires, and the numeric and symbolic listings of the irreps.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "irreps_records.h"
#include "irreps_representations.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_representations {

namespace lcs = latx_crystallographic_symmetry;
namespace lmg = latx_math_general;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

// Brings the translations of the operators into [0,1), corrects the irreps for that change, lists
// the result and derives characters from it. Write_Irreps_Symbolic drives it all and works in
// place on the shared records: its loop over the operators overwrites translations and phases,
// prints the numeric matrices and collects the phase constants on the way. The symbolic table can
// be written only after that loop, because it looks its phases up in the finished constants. The
// characters come last, since they are summed from the corrected phases.
constexpr double two_pi = 6.283185307179586;

// Letters of the phase constants (no i, j, l) and the fractions of the Seitz
// symbols with their one-letter shorthand.
constexpr std::string_view Const_Letters = "abcdefghkmnopqrstuvw";
// The position of a fraction here is the position of its letter in Fraction_Letters, so both lists
// must keep the same order and length: 1/2 is p, 1/4 is s, 7/8 is z. Seitz_Symbol compares three
// characters at a time, so an entry of another length would never match.
constexpr std::array<std::string_view, 11> Fraction_Texts{"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                          "5/6", "1/8", "3/8", "5/8", "7/8"};
constexpr std::string_view Fraction_Letters = "pqrstuvwxyz";

// Once this many constants are listed, add ignores new phases, and symbolic_text then shows such
// an entry with " ?".
constexpr int Max_Constants = 48;

// The phase constants met in the matrices: values in turns and their symbols.
struct constant_table {
  // Parallel to Const_Symbol: add pushes to both together, and the number that find returns, less
  // one, indexes either.
  std::vector<float> Const_Value;
  std::vector<std::string> Const_Symbol;  // 2 characters: " a", "-a", " i", "-i"
  // Grows for every constant added, also for one that ends up as i, -i or the negative of another.
  // Letters can therefore be skipped: after i and -i the next new constant is c.
  std::size_t letters_used = 0;

  // The constant of a phase, 0 when none is listed (numbered from 1).
  int find(float phase) const {
    // The tolerance absorbs the rounding of phases that were shifted and reduced as floats. The
    // difference is taken directly, not around the turn, so 0.9999 and 0.0 count as different.
    for (std::size_t n = 0; n < Const_Value.size(); ++n)
      if (std::fabs(Const_Value[n] - phase) <= 0.001f) return static_cast<int>(n) + 1;
    return 0;
  }

  void add(float phase) {
    if (find(phase) != 0 || static_cast<int>(Const_Value.size()) >= Max_Constants) return;
    // There are 20 letters; a constant that comes after them gets '?' unless one of the rules
    // below replaces its symbol.
    const char letter = letters_used < Const_Letters.size() ? Const_Letters[letters_used] : '?';
    ++letters_used;
    std::string s = std::string(" ") + letter;
    // A quarter turn is exp(2 pi i/4) = i and three quarters give -i, so these two need no letter.
    if (std::fabs(phase - 0.25f) < 0.001f) s = " i";
    if (std::fabs(phase - 0.75f) < 0.001f) s = "-i";
    // Half a turn changes only the sign, exp(2 pi i (p + 1/2)) = -exp(2 pi i p), so the symbol of
    // the listed partner is reused with the opposite sign. With 1/6 listed as " d", 2/3 becomes
    // "-d"; had 2/3 come first as " d", 1/6 would be "-d".
    for (std::size_t m = 0; m < Const_Value.size(); ++m)
      if (std::fabs(std::fabs(Const_Value[m] - phase) - 0.5f) <= 0.001f) {
        s = (Const_Symbol[m][0] != '-' ? "-" : " ") + Const_Symbol[m].substr(1, 1);
        break;
      }
    Const_Value.push_back(phase);
    Const_Symbol.push_back(s);
  }
};

// Rounds to the nearest integer because the values come from cosines and sines: a plain cast would
// turn 0.9999 into 0.
std::string int_text(float x) { return format_line("(i0)", static_cast<int>(std::lround(x))); }
std::string real_text(float x) { return format_line("(f8.4)", x); }

// The numeric text of a matrix entry re + i im, with its leading blank.
std::string cell_text(float re, float im) {
  // Three layouts follow: a real number alone, a positive imaginary part that needs a written "+",
  // and a negative one whose number brings its own minus sign. The flag blank puts a space where a
  // minus would stand, so that entries with and without a sign line up.
  const bool im_zero = lmg::negligibler(im);
  const bool re_zero = lmg::negligibler(re);
  const bool integers = lmg::zbelongn(re) && lmg::zbelongn(im);
  std::string text;
  bool blank = false;
  if (im_zero) {
    text = lmg::zbelongn(re) ? int_text(re) : real_text(re);
    blank = re >= 0.0f || re_zero;
  } else if (im > 0.0f) {
    // A zero real part and a coefficient of one are left out: modulus sqrt(2) at phase 1/8 gives
    // re = im = 1 and the text "1+i", while re = 0 and im = 1 give just "i".
    if (integers)
      text = (re_zero ? std::string() : int_text(re) + "+") + (std::lround(im) == 1 ? "i" : int_text(im) + "i");
    else
      text = real_text(re) + "+" + real_text(im) + "i";
    blank = re >= 0.0f || re_zero;
  } else {
    if (integers)
      text = (re_zero ? std::string() : int_text(re)) + (std::lround(im) == -1 ? "-i" : int_text(im) + "i");
    else
      text = real_text(re) + real_text(im) + "i";
    // Unlike the branches above, a zero real part gets no blank here, because the text then starts
    // with the minus of the imaginary part, as in "-i".
    blank = re > 0.0f;
  }
  // The f8.4 texts carry leading blanks that would sit inside the number; packing turns "  0.5000+
  // 0.8660i" into "0.5000+0.8660i".
  text = lsu::trim(lsu::pack_string(text));
  return blank ? " " + text : text;
}

// Writes text into the field of width w at position pos (0-based) of the row,
// asterisks when it does not fit.
void put_field(std::string& row, std::size_t pos, std::size_t w, const std::string& text) {
  // Text that is too long is replaced as a whole, never cut, so a shortened number cannot be
  // mistaken for a value and the next field stays intact.
  const std::string field = text.size() <= w ? text : std::string(w, '*');
  if (row.size() < pos + field.size()) row.resize(pos + field.size(), ' ');
  row.replace(pos, field.size(), field);
}

// Text longer than the width comes back unchanged; whether it fits the column is decided later by
// put_field.
std::string right_aligned(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width)
             ? text
             : std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// The symbolic text of an entry of modulus m and phase p (turns).
std::string symbolic_text(float m, float p, int R, const constant_table& constants) {
  const float re = static_cast<float>(m * std::cos(two_pi * p));
  const float im = static_cast<float>(m * std::sin(two_pi * p));
  // Real entries are written as signed numbers without a symbol: modulus 0.5 at phase 0.5 becomes
  // "-0.500". This matches Write_Irreps_Symbolic, which registers no constant for entries whose
  // imaginary part vanishes.
  if (lmg::negligibler(im)) {
    if (lmg::zbelongn(re)) return right_aligned(int_text(re), R);
    return format_line("(f6.3)", re);
  }
  const int n = constants.find(p);
  const std::string symbol = n != 0 ? constants.Const_Symbol[static_cast<std::size_t>(n - 1)] : std::string(" ?");
  if (lmg::zbelongn(m)) {
    // In a one-character column the sign is kept and a leading blank dropped.
    if (R == 1) return symbol[0] == ' ' ? symbol.substr(1) : symbol;
    return right_aligned(symbol, R);
  }
  // The modulus keeps one decimal here, so sqrt(2) at phase 1/8 reads " 1.4: c"; the exact value
  // stands in the numeric listing.
  return format_line("(f4.1)", m) + ":" + symbol;
}

void write_header() {
  rec::write_listing("");
  rec::write_listing(" ---------------------------------------------------------- ");
  rec::write_listing(format_line("(a,i3)", " => Number of elements of G_k: ", rec::N_Oper));
  rec::write_listing(format_line("(a,i3)", " => Number of irreducible representations of G_k: ", rec::N_Irreps));
  std::string dims = " => Dimensions: ";
  // Breaks the list after 20 dimensions; the 16 blanks of a continuation line are the width of "
  // => Dimensions: ", so the numbers stay in their columns.
  for (int r = 1; r <= rec::N_Irreps; ++r) {
    if (r > 1 && (r - 1) % 20 == 0) {
      rec::write_listing(dims);
      dims = std::string(16, ' ');
    }
    dims += format_line("(i2)", rec::Irrep_Dim(r));
  }
  rec::write_listing(dims);
  rec::write_listing("");
  rec::write_listing(" => Symmetry elements of G_k and irreps:");
  rec::write_listing("    Symmetry elements reduced to the standard form (positive translations < 1) ");
  rec::write_listing("    The matrices of IRreps have been multiplied by the appropriate phase factor");
  rec::write_listing("");
}

void write_table_header(const std::vector<std::string>& intl, const std::vector<std::string>& seitz) {
  rec::write_listing("");
  rec::write_listing("");
  rec::write_listing("    =============================================================================");
  rec::write_listing("    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  rec::write_listing("    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  rec::write_listing("    =============================================================================");
  rec::write_listing("   ");
  rec::write_listing("   In this section the translations associated to Seitz symbols are simplified as");
  std::string fractions(6, ' '), letters(6, ' ');
  // Each step adds five characters to both lines, which puts every letter under the slash of its
  // fraction.
  for (std::size_t f = 0; f < Fraction_Texts.size(); ++f) {
    fractions += std::string(Fraction_Texts[f]) + "  ";
    letters += std::string("  ") + Fraction_Letters[f] + "  ";
  }
  rec::write_listing(fractions);
  rec::write_listing(letters);
  rec::write_listing("   ");
  rec::write_listing("    The rotational part of Seitz symbols contains information about the orientation as ");
  rec::write_listing(
      "   given by the Kovalev notation. The international symbols may be truncated (for format reasons) in");
  rec::write_listing("   the table below. The complete international symbols can be found in the previous list.");
  std::string dashes;
  // Starts at 0 to give one extra stretch of dashes for the label column left of the operators.
  for (int op = 0; op <= rec::N_Oper; ++op) dashes += "--------------";
  rec::write_listing(dashes);
  rec::write_listing("  Ireps               Symmetry operators ->");
  std::string line_intl = "    v     ", line_seitz = "    v     ", line_symm = "    v     ";
  // Every operator takes exactly 14 characters in all three lines, the column width of the
  // matrices below; longer symbols are cut to it.
  for (int op = 1; op <= rec::N_Oper; ++op) {
    line_intl += lsu::fit_width(intl[static_cast<std::size_t>(op - 1)], 14);
    line_seitz += lsu::fit_width(seitz[static_cast<std::size_t>(op - 1)], 14);
    line_symm += format_line("(a,i2,a)", "   Symm(", op, ")   ");
  }
  rec::write_listing(line_intl);
  rec::write_listing(line_seitz);
  rec::write_listing(line_symm);
  rec::write_listing(dashes);
}

void write_symbolic_irrep(int irr, const constant_table& constants) {
  const int d = rec::Irrep_Dim(irr);
  // Shares the 14 characters of an operator among the d columns: P characters plus a separator
  // each, and two blanks after the matrix. For d = 2, P = 5, R = 3 and field = 6, so per_operator
  // = 2*6 + 2 = 14; d = 1, 3, 4 and 6 also give 14. The dimension must not be 0.
  const int P = 11 / d;
  const int R = P / 2 + 1;
  const std::size_t field = static_cast<std::size_t>(P + 1);
  const std::size_t per_operator = static_cast<std::size_t>(d) * field + 2;
  rec::write_listing("");
  rec::write_listing("");
  for (int r = 1; r <= d; ++r) {
    // One text row holds row r of the matrices of all operators side by side. Positions count from
    // the start of this string; the 11 characters of label or blanks are put in front afterwards.
    std::string row;
    for (int op = 1; op <= rec::N_Oper; ++op)
      for (int c = 1; c <= d; ++c)
        put_field(row, static_cast<std::size_t>(op - 1) * per_operator + static_cast<std::size_t>(c - 1) * field, field,
                  symbolic_text(rec::Irrep_Mod(r, c, irr, op), rec::Irrep_Phase(r, c, irr, op), R, constants));
    rec::write_listing((r == 1 ? format_line("(a,i2,a)", " IRrep(", irr, "):") : std::string(11, ' ')) +
                       lsu::trim(row));
  }
}

void write_constants(const constant_table& constants) {
  rec::write_listing(" ");
  rec::write_listing(" ");
  rec::write_listing(" --------------------------------------------------------------");
  rec::write_listing(" List of constants and phase factors defined in the above table");
  rec::write_listing(" --------------------------------------------------------------");
  rec::write_listing(" ");
  rec::write_listing(format_line("(a,f8.5,a,f8.5,a,f8.5,a)", " The propagation vector is k=(", rec::Kvec[0], ",",
                                 rec::Kvec[1], ",", rec::Kvec[2], ")"));
  for (std::size_t n = 0; n < constants.Const_Value.size(); ++n) {
    const float v = constants.Const_Value[n];
    std::string fraction;
    lsu::get_fraction_2dig(v, fraction);
    // A leading plus sign is dropped so that the exponent reads 1/4.
    if (!fraction.empty() && fraction[0] == '+') fraction[0] = ' ';
    fraction = lsu::trim(lsu::adjustl(fraction));
    rec::write_listing(format_line("(3a,f8.5,a,f8.5,a,f8.5,2a)", "  Phase factor: ", constants.Const_Symbol[n],
                                   " = exp{2.pi.i.", v, "} = (", static_cast<float>(std::cos(two_pi * v)), ",",
                                   static_cast<float>(std::sin(two_pi * v)),
                                   ")     Exponent(fraction 2pi) = ", fraction));
  }
}

}  // namespace

void Seitz_Symbol(std::string_view op_text, std::string_view kov, std::string& seitz, std::string& intl) {
  const std::string text = lsu::fit_width(op_text, 30);
  const std::size_t first = text.find(',');
  const std::size_t last = text.rfind(',');
  std::array<std::string, 3> components{};
  // The outer two commas separate the components; text with fewer than two is taken whole as the
  // first one, and the others count as no translation.
  if (first != std::string::npos && last != first) {
    components = {text.substr(0, first), text.substr(first + 1, last - first - 1), text.substr(last + 1)};
  } else {
    components = {text, "", ""};
  }
  std::string letters;
  for (std::string& component : components) {
    // Padding keeps the four-character cut below within the string. The cut takes the sign and the
    // fraction around the slash: "-x+1/2" gives "+1/2", written " p", and "x-1/4" gives "-s".
    // Anything not in the table, such as 1/12, stays 0.
    component = lsu::fit_width(component, 12);
    std::string letter = " 0";
    const std::size_t q = component.find('/');
    if (q != std::string::npos && q >= 2 && q + 1 < component.size()) {
      const std::string four = component.substr(q - 2, 4);
      for (std::size_t f = 0; f < Fraction_Texts.size(); ++f)
        if (four.substr(1) == Fraction_Texts[f])
          letter = std::string(1, four[0] == '+' ? ' ' : four[0]) + Fraction_Letters[f];
    }
    letters += letter;
  }
  // Only the rotation part before the arrow is used; without an arrow the min keeps the whole
  // text.
  std::string rotation = lsu::adjustl(std::string(kov.substr(0, std::min(kov.find("->"), kov.size()))));
  // Turns the axis in brackets into a suffix: "2 ( 0, 0, z)" loses its brackets and both commas to
  // blanks, and packing leaves "2_00z". A rotation without an axis, such as "-1", passes
  // unchanged.
  if (const std::size_t open = rotation.find('('); open != std::string::npos) {
    rotation[open] = '_';
    if (const std::size_t close = rotation.find(')'); close != std::string::npos) rotation[close] = ' ';
    for (int n = 0; n < 2; ++n)
      if (const std::size_t comma = rotation.find(','); comma != std::string::npos) rotation[comma] = ' ';
  }
  lsu::set_text(seitz, "{" + lsu::trim(lsu::pack_string(rotation)) + "|" + lsu::trim(lsu::pack_string(letters)) + "}",
                15);
  std::string symbol;
  lcs::symmetry_symbol_xyz(text, symbol);
  lsu::set_text(intl, lsu::adjustl(symbol), 40);
}

void Write_Irreps_Symbolic() {
  write_header();
  constant_table constants;
  std::vector<std::string> intl_symbols, seitz_symbols;
  for (int op = 1; op <= rec::N_Oper; ++op) {
    // A reference, so the reduced translation replaces the one in the record, and the symbol built
    // further down shows the standard form.
    lcs::vec3<float>& t = rec::Oper_Trans(op);
    lcs::vec3<float> s{};
    for (int i = 0; i < 3; ++i) {
      float cells = 0.0f;
      t[i] = latx_math_general::reduce_to_unit_interval(t[i], &cells);
      // The shift is new minus old translation, hence the minus sign: -0.5 becomes 0.5 with s = 1,
      // and 1.0 becomes 0 with s = -1.
      s[i] = -cells;
    }
    // Adding a zero turns the phase of an operator without shift, -0 when a
    // component of k is negative, into 0.
    rec::Oper_Phase(op) = rec::Kvec[0] * s[0] + rec::Kvec[1] * s[1] + rec::Kvec[2] * s[2] + 0.0f;
    std::string symbol, kov;
    lcs::get_symsymbi(rec::Oper_Rot(op), t, symbol);
    lsu::assign_text(rec::Oper_Symbol(op), symbol);
    lcs::get_symkov(rec::Oper_Rot(op), kov);
    kov = lsu::fit_width(kov, 30);
    std::string seitz, intl;
    Seitz_Symbol(rec::Oper_Symbol(op), kov, seitz, intl);
    intl_symbols.push_back(intl);
    seitz_symbols.push_back(seitz);

    rec::write_listing(" -> " + rec::Oper_Name(op) + ":  " + rec::Oper_Symbol(op).substr(0, 25) + ": " + kov +
                       "  Int. symbol: " + lsu::trim(intl));
    rec::write_listing(format_line("(a,f8.4)", "    Phase factor for correcting input data:", rec::Oper_Phase(op)));
    for (int irr = 1; irr <= rec::N_Irreps; ++irr) {
      rec::write_listing(format_line("(a,i2,a)", "    Matrix of IRrep(", irr, "):"));
      const int d = rec::Irrep_Dim(irr);
      for (int r = 1; r <= d; ++r) {
        std::string line(20, ' ');
        for (int c = 1; c <= d; ++c) {
          // Also a reference: the corrected phase stays in the record for the symbolic table and
          // the characters. The modulus is left alone because the correction has modulus one.
          float& p = rec::Irrep_Phase(r, c, irr, op);
          const float shifted = p + rec::Oper_Phase(op) + 10.0f;
          // Brings the phase back into [0,1), so that equal phases find the same constant: 0.1
          // with a correction of -0.2 becomes 0.9.
          p = shifted - std::floor(shifted);
          const float m = rec::Irrep_Mod(r, c, irr, op);
          const float re = static_cast<float>(m * std::cos(two_pi * p));
          const float im = static_cast<float>(m * std::sin(two_pi * p));
          if (std::fabs(im) > 0.001f) constants.add(p);
          line += " " + lsu::trim(cell_text(re, im)) + " ";
          // Six entries fill a line; the test c < d prevents an empty line after a matrix whose
          // dimension is a multiple of six.
          if (c % 6 == 0 && c < d) {
            rec::write_listing(line);
            line.assign(20, ' ');
          }
        }
        rec::write_listing(line);
      }
    }
  }

  write_table_header(intl_symbols, seitz_symbols);
  for (int irr = 1; irr <= rec::N_Irreps; ++irr) write_symbolic_irrep(irr, constants);
  write_constants(constants);

  for (int op = 1; op <= rec::N_Oper; ++op) rec::Det_Rot(op) = latx_math_3d::determ_a_i(rec::Oper_Rot(op));
  // The character is the trace of the corrected matrix, summed in double precision and rounded to
  // float once at the end. It belongs to the operator with its reduced translation, not to the one
  // first read.
  for (int op = 1; op <= rec::N_Oper; ++op)
    for (int irr = 1; irr <= rec::N_Irreps; ++irr) {
      double re = 0.0, im = 0.0;
      for (int k = 1; k <= rec::Irrep_Dim(irr); ++k) {
        const double m = rec::Irrep_Mod(k, k, irr, op);
        const double p = rec::Irrep_Phase(k, k, irr, op);
        re += m * std::cos(two_pi * p);
        im += m * std::sin(two_pi * p);
      }
      rec::Irrep_Char_Re(irr, op) = static_cast<float>(re);
      rec::Irrep_Char_Im(irr, op) = static_cast<float>(im);
    }
}

}  // namespace irreps_representations
