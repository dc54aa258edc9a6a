// The multiplicities of the irreps of G_k in GAMMA and in the permutation
// representation of a site, from the orthogonality of the characters:
//   N_nu = (1/n) sum over g of conj(chi_nu(g)) GAMMA(g).
#include <cmath>
#include <complex>
#include <string>

#include "irreps_basis.h"
#include "irreps_records.h"
#include "latx_math_general.h"
#include "runtime_format.h"

namespace irreps_basis {

namespace rec = irreps_records;
using runtime_format::format_line;
using cplx = std::complex<double>;

namespace {

// The stored real and imaginary parts are joined in double precision, so the character sums below
// accumulate in double.
cplx chi(int nu, int g) { return {rec::Irrep_Char_Re(nu, g), rec::Irrep_Char_Im(nu, g)}; }
cplx perm(int g) { return {rec::Char_P_Re(g), rec::Char_P_Im(g)}; }

// The rounded multiplicity of a character sum over n operators, with the
// console warnings for a value that is not an integer or not real.
int multiplicity(cplx sum, int n, const char* non_integer, const char* imaginary) {
  // The quotient is narrowed to float once, and this same N is tested, printed and rounded. A sum
  // of 16 over 8 operators gives 2.
  const float N = static_cast<float>(sum.real() / n);
  // A value too wide for the field of the warning is written in a field of its width.
  const auto warning = [](const char* text, float value) {
    const std::string line = format_line("(a,f8.5)", text, value);
    // Asterisks mark a number that overflowed its field. 123.5 needs nine characters with five
    // decimals, so f8.5 fails and f0.5 writes 123.50000.
    return line.find('*') == std::string::npos ? line : format_line("(a,1x,f0.5)", text, value);
  };
  if (!latx_math_general::zbelongn(N)) rec::write_console(warning(non_integer, N));
  const double im = sum.imag() / n;
  if (std::fabs(im) > 0.0002) rec::write_console(warning(imaginary, static_cast<float>(im)));
  // A warning doesn't stop the calculation: the nearest integer of the real part is returned even
  // then, so 1.4 gives 1.
  return static_cast<int>(std::lround(N));
}

// " + 1 Irep_k( 1) + 2 Irep_k( 3)" with the first "+" blanked.
std::string decomposition_text(const latx::barray1<int>& counts) {
  std::string Decomp_Line;
  // Irreps with zero count are skipped, so all-zero counts give an empty text, which
  // write_exchange_multiplets takes to mean nothing to list.
  for (int nu = 1; nu <= rec::N_Irreps; ++nu)
    if (counts(nu) != 0) Decomp_Line += format_line("(a,i2,a,i2,a)", " +", counts(nu), " Irep_k(", nu, ")");
  // Every term begins with a blank and a plus, so index 1 holds the leading sign.
  if (Decomp_Line.size() > 1) Decomp_Line[1] = ' ';
  while (!Decomp_Line.empty() && Decomp_Line.back() == ' ') Decomp_Line.pop_back();
  return Decomp_Line;
}

std::string operator_heading(std::string head) {
  // Each operator takes 9 characters, the width of one normal column pair in character_row. The
  // heads passed in are 10 long, matching the blanks that start a row.
  for (int g = 1; g <= rec::N_Oper; ++g) head += format_line("(a,i2,a)", "    G(", g, ")");
  return head;
}

std::string character_row(const auto& value) {
  std::string row(10, ' ');
  for (int g = 1; g <= rec::N_Oper; ++g) {
    const std::complex<float> z = value(g);
    // A character too wide for its columns is written in a field of its width.
    std::string columns = format_line("(1x,2f4.1)", z.real(), z.imag());
    // -12.0 needs five characters, so f4.1 overflows and width 6 is tried. That entry then takes
    // 13 characters instead of 9, and later columns shift away from their headings.
    for (int width = 6; width <= 48 && columns.find('*') != std::string::npos; ++width)
      columns = format_line("(1x,2f" + std::to_string(width) + ".1)", z.real(), z.imag());
    row += columns;
  }
  return row;
}

// Needs N_Nu_Perm already filled. N_Nu_Exch is overwritten for each irrep treated, so afterwards
// it holds only the last one's counts.
void write_exchange_multiplets() {
  rec::write_listing("");
  rec::write_listing(" => Exchange multiplets: ");
  const int n = rec::N_Oper;
  bool written = false;
  for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
    if (rec::N_Nu_Perm(nu) == 0) continue;
    for (int j = 1; j <= rec::N_Irreps; ++j) {
      cplx T{};
      // Counts irrep j in the product of irrep nu with the vector representation; only the
      // character of j is conjugated. With two operators, Char_V 3 and 3 and nu having characters
      // 1 and 1, j = nu gives 6/2 = 3, while j with 1 and -1 gives 0.
      for (int g = 1; g <= n; ++g) T += static_cast<double>(rec::Char_V(g)) * std::conj(chi(j, g)) * chi(nu, g);
      N_Nu_Exch(j) = multiplicity(T, n, " => Warning! Non-integer N_nu! (In exchange Multiplets) ->",
                                  " => Warning! Imaginary N_nu! (In exchange Multiplets) ->");
    }
    const std::string text = decomposition_text(N_Nu_Exch);
    if (text.empty()) continue;
    rec::write_listing("");
    rec::write_listing(format_line("(a,i2,a)", "    Representation Irep_k(", nu, ") x Axial:") + text);
    written = true;
  }
  if (!written) rec::write_listing("    No mixing of representations allowed for isotropic exchange   ");
}

}  // namespace

// Must run before Basis_Functions, which reads N_Nu_Mag to choose its irreps. N_Oper must be
// positive because the sums are divided by it.
void Decompose_Gamma() {
  const int n = rec::N_Oper;
  for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
    cplx s_perm{}, s_mag{};
    for (int g = 1; g <= n; ++g) {
      // One term serves both sums, since the character of GAMMA is Char_V times the permutation
      // character. With chi 1 and 1, permutation characters 2 and 0 and Char_V 3 and -1, the
      // counts are 1 for the permutation and 3 for GAMMA.
      const cplx term = std::conj(chi(nu, g)) * perm(g);
      s_perm += term;
      s_mag += static_cast<double>(rec::Char_V(g)) * term;
    }
    rec::N_Nu_Mag(nu) = multiplicity(s_mag, n, " => Warning! Non-integer N_nu! ->", " => Warning! Imaginary N_nu! ->");
    rec::N_Nu_Perm(nu) =
        multiplicity(s_perm, n, " => Warning! Non-integer N_nu(Perm)! ->", " => Warning! Imaginary N_nu(Perm)! ->");
  }

  rec::write_listing("");
  rec::write_listing(" => Decomposition of the Magnetic/Mechanic representation:");
  rec::write_listing("");
  rec::write_listing(" -> Characters of GAMMA and IRreps:");
  rec::write_listing("");
  rec::write_listing(operator_heading("  GAMMA   "));
  rec::write_listing(character_row([](int g) {
    return std::complex<float>(rec::Char_V(g) * rec::Char_P_Re(g), rec::Char_V(g) * rec::Char_P_Im(g));
  }));
  for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
    rec::write_listing("");
    rec::write_listing(operator_heading(format_line("(a,i2,a)", "Irep_k(", nu, ")")));
    rec::write_listing(character_row(
        [nu](int g) { return std::complex<float>(rec::Irrep_Char_Re(nu, g), rec::Irrep_Char_Im(nu, g)); }));
  }
  rec::write_listing("");
  // The flag picks only the label here. The sums used Char_V as it stood, so it must already suit
  // the same kind of vector.
  rec::write_listing((rec::Polar_Vectors != 0 ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") +
                     decomposition_text(rec::N_Nu_Mag));
  rec::write_listing("  ");
  rec::write_listing(std::string(80, '-'));
  rec::write_listing("");
  rec::write_listing(" => Decomposition of the Permutational Representation:");
  rec::write_listing("");
  rec::write_listing(" -> GAMMA(Permutation):" + decomposition_text(rec::N_Nu_Perm));
  if (rec::Polar_Vectors == 0) write_exchange_multiplets();
  rec::write_listing("  ");
  rec::write_listing(std::string(80, '-'));
}

}  // namespace irreps_basis
