// The dump of the tables in the layout of the data file.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace pir_data {

namespace {

namespace ru = runtime_units;
using runtime_format::format_line;

// The text of one element of a matrix: 0, 1 and -1 short, others to 5 decimals.
std::string element_text(double x) {
  // Values within 1e-4 of 0, 1 or -1 are taken first, so rounding noise such as -0.00001 gives "
  // 0". Each text starts with its blank, where matrix_lines may break.
  if (std::abs(x) < 1e-4) return " 0";
  if (std::abs(x - 1.0) < 1e-4) return " 1";
  if (std::abs(x + 1.0) < 1e-4) return " -1";
  return " " + latx_string_utilities::trim(latx_string_utilities::adjustl(format_line("(f10.5)", x)));
}

// The matrix of operator op of irrep ir as lines of at most 80 characters, broken at blanks.
std::vector<std::string> matrix_lines(int ir, int op) {
  const int n = pir_ir_dim(ir);
  std::vector<double> mat(static_cast<std::size_t>(n * n));
  irr_data_unpack_irmatrix_pointoperator(ir, op, mat.data(), n);
  std::string text;
  // The matrix is stored column by column with leading dimension n, but its text runs row by row.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) text += element_text(mat[static_cast<std::size_t>(r + n * c)]);
  std::vector<std::string> lines;
  const int length = static_cast<int>(text.size());
  // s and b count characters from 1, and limit is one past the last that fits. With 200 characters
  // and s = 1, limit is 81 and b steps back to a blank there or before; that blank opens the next
  // line. For the last piece limit is length + 1, so the rest is taken whole.
  for (int s = 1; s < length;) {
    const int limit = std::min(s + 79, length) + 1;
    int b = limit;
    while (b > s && b <= length && text[static_cast<std::size_t>(b - 1)] != ' ') --b;
    // With no blank after the first character the piece is cut at the limit; otherwise s would not
    // advance.
    if (b <= s) b = limit;
    lines.push_back(text.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(b - s)));
    s = b;
  }
  return lines;
}

}  // namespace

// Replaces PIR_data2.txt in the working directory, or returns without a message if it cannot be
// opened.
void pir_data_write_table() {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 0 || ru::open(unit, "PIR_data2.txt", {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok)
    return;
  ru::write_line(unit, "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
  ru::write_line(unit, "2011 Version");
  ru::write_line(unit, "Compiled for the Quarvel suite by its developers, 2013");
  for (int ir = 1; ir <= pir_max_irreps; ++ir) {
    ru::write_line(unit, format_line("(i5,i4,a,5i3)", ir, pir_aux_number(ir),
                                     " \"" + pir_sg_symbol(ir) + "\" \"" + pir_ir_label(ir) + "\"", pir_ir_dim(ir),
                                     pir_irtype(ir), pir_star_size(ir), pir_nkvec(ir), pir_nops(ir)));
    const int ncodes = 16 * pir_nkvec(ir);
    std::string line;
    for (int i = 0; i < ncodes; ++i) {
      line += format_line("(i3)", static_cast<int>(pir_kvec_codes(pir_kvec_ptr(ir) + i)));
      // Three k-vectors give 48 codes, two lines of 24; the second test leaves the last line to
      // the write after the loop.
      if ((i + 1) % 24 == 0 && i + 1 < ncodes) {
        ru::write_line(unit, line);
        line.clear();
      }
    }
    // Without k-vectors this writes the empty line that the reader expects for the group.
    ru::write_line(unit, line);
    for (int op = 1; op <= pir_nops(ir); ++op) {
      line.clear();
      for (int i = 0; i < 16; ++i) line += format_line("(i4)", static_cast<int>(pir_op_codes(pir_op_ptr(op, ir) + i)));
      ru::write_line(unit, line);
      if (!pir_k_fixed(ir))
        ru::write_line(unit, format_line("(4i3)", pir_op_ktrans(1, op, ir), pir_op_ktrans(2, op, ir),
                                         pir_op_ktrans(3, op, ir), pir_op_ktrans(4, op, ir)));
      for (const std::string& text : matrix_lines(ir, op)) ru::write_line(unit, text);
    }
  }
  ru::close(unit);
}

}  // namespace pir_data
