// The basis functions of one irrep as text: the symbolic Fourier coefficient
// Sk(j) of every atom, a linear combination of the functions with one letter
// per function and named real constants, and the block of SYMM, BASR and
// BASI lines that a refinement control file takes.
#include <cmath>
#include <string>
#include <vector>

#include "irreps_basis.h"
#include "irreps_basis_internal.h"
#include "irreps_records.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace irreps_basis {

namespace lmg = latx_math_general;
namespace lsu = latx_string_utilities;
namespace rec = irreps_records;
using runtime_format::format_line;

namespace {

constexpr std::size_t Text_Width = 256;

// The name of real constant i (from 0): r0, r1, ...
std::string constant_name(std::size_t i) { return std::string(Const_Symbols.substr(2 * i, 2)); }

// The first real constant within 0.001 of |v|, as "r0."; empty when none.
std::string constant_factor(float v) {
  for (std::size_t i = 0; i < Real_Const.size(); ++i)
    if (std::fabs(Real_Const[i] - std::fabs(v)) <= 0.001f) return constant_name(i) + ".";
  return "";
}

// A multiplier as one digit, "*" when it needs more.
std::string digit(long m) { return format_line("(i1)", static_cast<int>(m)); }

// Writes text into line from position pos (from 0), growing the line when needed.
void put(std::string& line, std::size_t pos, const std::string& text) {
  if (line.size() < pos + text.size()) line.resize(pos + text.size(), ' ');
  line.replace(pos, text.size(), text);
}

// The real or imaginary part of atom j over all functions: its BASR/BASI line
// and the expressions of its three components; false when no term was written.
bool atom_part(int j, bool imaginary, std::string& Bas_Line, std::array<std::string, 3>& Comp_Text) {
  Bas_Line = imaginary ? "BASI " : "BASR ";
  Comp_Text = {"", "", ""};
  std::size_t pos = 5;
  bool any = false;
  for (int n = 1; n <= N_Basis; ++n) {
    std::array<float, 3> v{};
    for (int c = 1; c <= 3; ++c) {
      const std::complex<float> z = Bas_Store(3 * (j - 1) + c, n);
      v[static_cast<std::size_t>(c - 1)] = imaginary ? z.imag() : z.real();
    }
    const std::string letter(1, Coef_Letters[static_cast<std::size_t>(n - 1)]);
    if (lmg::zbelongv(v)) {
      const std::array<long, 3> m{std::lround(v[0]), std::lround(v[1]), std::lround(v[2])};
      put(Bas_Line, pos, format_line("(3i3)", static_cast<int>(m[0]), static_cast<int>(m[1]), static_cast<int>(m[2])));
      pos += 10;
      for (std::size_t c = 0; c < 3; ++c) {
        if (m[c] == 0) continue;
        Comp_Text[c] += (m[c] > 0 ? "+" : "-") + (std::labs(m[c]) != 1 ? digit(std::labs(m[c])) : "") + letter;
        any = true;
      }
    } else {
      put(Bas_Line, pos, format_line("(3f8.4)", v[0], v[1], v[2]));
      pos += 25;
      for (std::size_t c = 0; c < 3; ++c) {
        if (std::fabs(v[c]) <= 0.001f) continue;
        std::string term = v[c] < 0.0f ? "-" : "+";
        if (lmg::zbelongn(v[c])) {
          const long m = std::labs(std::lround(v[c]));
          if (m != 1) term += digit(m);
        } else {
          term += constant_factor(v[c]);
        }
        Comp_Text[c] += term + letter;
        any = true;
      }
    }
  }
  for (std::string& text : Comp_Text) {
    if (!text.empty() && text[0] == '+') text[0] = ' ';
    if (any && lsu::is_blank(text)) text = "0";
  }
  return any;
}

// Every term of the text (from its start or from a sign to the next sign)
// contains f; a text without signs contains f or is "0".
bool holds_factor(const std::string& text, const std::string& f) {
  if (text.find_first_of("+-") == std::string::npos)
    return text.find(f) != std::string::npos || lsu::trim(lsu::adjustl(text)) == "0";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("+-", start + 1);
    if (end == std::string::npos) end = text.size();
    const std::string term = text.substr(start, end - start);
    if (!lsu::is_blank(term) && term != "+" && term != "-" && term.find(f) == std::string::npos) return false;
    start = end;
  }
  return true;
}

std::string remove_blanks(const std::string& text) { return lsu::trim(lsu::pack_string(text)); }

// "u,-v,0" with the sign of each component reversed.
std::string negated(const std::string& body) {
  const std::size_t first = body.find(',');
  const std::size_t last = body.rfind(',');
  if (first == std::string::npos || first == last) return body;
  std::array<std::string, 3> parts{body.substr(0, first), body.substr(first + 1, last - first - 1),
                                   body.substr(last + 1)};
  for (std::string& p : parts) {
    if (!p.empty() && p[0] == '-')
      p.erase(0, 1);
    else if (p != "0")
      p = "-" + p;
  }
  return remove_blanks(parts[0] + "," + parts[1] + "," + parts[2]);
}

// The value of the real constant named by the two characters, 0 when none.
float constant_value(const std::string& name) {
  for (std::size_t i = 0; i < Real_Const.size(); ++i)
    if (constant_name(i) == name) return Real_Const[i];
  return 0.0f;
}

// The blank after the ":", the "." after the imaginary unit, and for a merged
// coefficient its vector and the phase of its complex factor.
void complete(std::string& text) {
  if (const std::size_t colon = text.find(':');
      colon != std::string::npos && (colon + 1 >= text.size() || text[colon + 1] != ' '))
    text.insert(colon + 1, " ");
  if (const std::size_t i = text.find('i'); i != std::string::npos && (i + 1 >= text.size() || text[i + 1] != '.'))
    text.insert(i + 1, ".");
  const std::size_t q = text.find(").(");
  if (q == std::string::npos || q < 7) return;
  const std::size_t p = q + 1;  // position of ")" counted from 1
  const float vr = constant_value(text.substr(p - 8, 2));
  const float vi = constant_value(text.substr(p - 3, 2));
  const float s = text[p - 6] == '-' ? -1.0f : 1.0f;
  const float phi = static_cast<float>(std::atan2(s * vi, vr) / 6.283185307179586);
  const std::string vector = text.substr(p + 1);
  text += " = " + vector + (phi < 0.0f ? " . exp{-2.pi.i." : " . exp{ 2.pi.i.") +
          format_line("(f10.7)", std::fabs(phi)) + "}";
}

void write_constants() {
  if (Real_Const.empty()) return;
  rec::write_listing("");
  rec::write_listing("");
  rec::write_listing("        Values of real constants r0,r1,...");
  std::string line(10, ' ');
  for (std::size_t i = 0; i < Real_Const.size(); ++i) {
    if (i > 0 && i % 10 == 0) {
      rec::write_listing(line);
      line.clear();
    }
    line += format_line("(3a,f10.6)", "    ", constant_name(i), " = ", Real_Const[i]);
  }
  rec::write_listing(line);
  rec::write_listing("");
  rec::write_listing(
      "        To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ");
  rec::write_listing(
      "        Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
  rec::write_listing("        being T the translation associated to a symmetry operator");
  rec::write_listing("        In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
  rec::write_listing("        Look for common factors and conjugation operations to further simplify the expressions ");
}

}  // namespace

void Vector_Expression(const std::array<std::string, 3>& comp_text, std::string& out) {
  std::array<std::string, 3> t{lsu::trim(comp_text[0]), lsu::trim(comp_text[1]), lsu::trim(comp_text[2])};
  const std::string plain = "(" + t[0] + "," + t[1] + "," + t[2] + ")";
  const std::size_t dot = plain.find('.');
  std::string result = plain;
  if (dot != std::string::npos && dot >= 2) {
    const std::string f = plain.substr(dot - 2, 2);
    if (holds_factor(t[0], f) && holds_factor(t[1], f) && holds_factor(t[2], f)) {
      for (std::string& text : t) {
        for (std::size_t at = text.find(f); at != std::string::npos; at = text.find(f, at))
          text.erase(at, f.size() + 1);
        text = remove_blanks(text);
      }
      result = f + ".(" + t[0] + "," + t[1] + "," + t[2] + ")";
    }
  }
  lsu::set_text(out, result, std::max(Text_Width, result.size()));
}

void Merge_Re_Im(std::string& sk_text) {
  const std::size_t width = std::max(Text_Width, sk_text.size());
  std::string s = lsu::trim(sk_text);
  const std::size_t len = s.size();
  const std::size_t d = s.find('.') + 1;  // positions counted from 1, 0 when absent
  const std::size_t h = s.rfind('.') + 1;
  const std::size_t l = s.find('i') + 1;
  if (d == 0 || h == 0 || l == 0 || h == d) return;
  // Both parts must have the form X.(vector) for their vectors to be compared.
  if (s[d] != '(' || s[h] != '(' || l < d + 5 || len < h + 3) return;
  const std::string A = s.substr(d + 1, (l - 3) - (d + 2) + 1);
  const std::string B = s.substr(h + 1, (len - 1) - (h + 2) + 1);
  bool minus = false;
  if (A != B) {
    if (A != negated(B)) return;
    minus = true;
  }
  for (std::size_t c = d; c <= l - 2; ++c) s[c - 1] = ' ';
  for (std::size_t c = h; c <= len - 1; ++c) s[c - 1] = ' ';
  s = remove_blanks(s);
  if (const std::size_t colon = s.find(':'); colon != std::string::npos) s.insert(colon + 1, " (");
  if (const std::size_t i = s.find('i'); i != std::string::npos) {
    s.insert(i + 1, ".");
    if (minus && i > 0) s[i - 1] = '-';
  }
  s += ".(" + A + ")";
  lsu::set_text(sk_text, s, std::max(width, s.size()));
}

void Write_Fourier_Coefficients(int site, int na) {
  rec::write_listing("");
  rec::write_listing(
      " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
  rec::write_listing("       ");
  rec::write_listing("       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
  rec::write_listing("       by lattice translations are the following:");

  rec::write_block("");
  rec::write_block(" ----- Block-of-lines for PCR start just below this line");
  rec::write_block(rec::Spg_Symbol.substr(0, 1) +
                   " -1                           <--Space group symbol for hkl generation");
  rec::write_block("! Nsym   Cen  Laue Ireps N_Bas ");
  rec::write_block(format_line("(5i6)", na, 1, 1, -1, N_Basis));
  rec::write_block("! Real(0)-Imaginary(1) indicator for Ci");
  std::string zeros;
  for (int n = 1; n <= N_Basis; ++n) {
    zeros += format_line("(i3)", 0);
    if (n % 9 == 0 && n < N_Basis) {
      rec::write_block(zeros);
      zeros.clear();
    }
  }
  rec::write_block(zeros);

  for (int j = 1; j <= na; ++j) {
    const std::string symb = lsu::fit_width(rec::Site_Atom_Symb(j, site), 60);
    rec::write_block(lsu::trim("SYMM " + symb));
    const auto& p = rec::Site_Atom_Pos(j, site);
    rec::write_listing("");
    rec::write_listing(format_line("(4a,3f8.4)", "       SYMM ", symb,
                                   "   Atom: ", lsu::fit_width(rec::Site_Atom_Name(j, site), 8), p[0], p[1], p[2]));

    std::string Bas_Line, expression;
    std::array<std::string, 3> Comp_Text;
    const std::string label = format_line("(a,i2,a)", "       Sk(", j, "): ");
    std::string Sk_Line = label;
    if (atom_part(j, false, Bas_Line, Comp_Text)) {
      Vector_Expression(Comp_Text, expression);
      Sk_Line += lsu::trim(expression);
    }
    rec::write_block(lsu::trim(Bas_Line));
    std::string Sk_Imag;
    if (atom_part(j, true, Bas_Line, Comp_Text)) {
      Vector_Expression(Comp_Text, expression);
      Sk_Imag = (lsu::len_trim(Sk_Line) < 16 ? "    i  " : "  + i  ") + lsu::trim(expression);
    }
    rec::write_block(lsu::trim(Bas_Line));
    std::string Sk_Text = remove_blanks(Sk_Line) + remove_blanks(Sk_Imag);
    Merge_Re_Im(Sk_Text);
    Sk_Text = lsu::trim(Sk_Text);
    complete(Sk_Text);
    rec::write_listing("       " + lsu::trim(Sk_Text));
  }
  write_constants();
  rec::write_block(" ----- End-of-block of lines for PCR ");
}

}  // namespace irreps_basis
