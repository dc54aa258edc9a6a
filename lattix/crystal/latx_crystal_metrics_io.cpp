// The listing "Metric information" of a cell and its unformatted record.
#include <string>
#include <string_view>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::row;
// A value too wide for its column (the metric of a cell of 1E+5 A) is written
// in that line's field widened to hold it after a blank, where the fixed
// column gave asterisks.
template <class... Items>
std::string format_line(std::string_view format, const Items&... items) {
  return runtime_format::format_line_widened(format, items...);
}
using runtime_units::write_line;

// Row i of two matrices side by side, the first in 3fw.p, the second in 3fw.q.
void write_matrix_rows(int unit, std::string_view fmt, const mat3<float>& left, const mat3<float>& right) {
  // Each row supplies three values, so fmt must hold six real fields, those of the left matrix
  // first.
  for (int i = 1; i <= 3; ++i) write_line(unit, format_line(fmt, row(left, i), row(right, i)));
}

// Prints the stored values and recalculates nothing, so the listing shows the cell as it was last
// set.
void write_parameters(const Cell_Type& cell, int unit) {
  const vec3<float>& l = cell.lengths;
  const vec3<float>& a = cell.angles;
  write_line(unit, " => Direct cell parameters:");
  write_line(unit, "");
  write_line(unit, format_line("(a,f12.4,a,f12.4,a,f12.4)", "         a = ", l[0], "      b = ", l[1],
                               "      c = ", l[2]));
  write_line(unit, format_line("(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", a[0], "   beta = ", a[1],
                               "  gamma = ", a[2]));
  write_line(unit, format_line("(a,f12.4)", "                        Direct Cell Volume = ", cell.volume));
}

void write_reciprocal_parameters(const Cell_Type& cell, int unit) {
  const vec3<float>& l = cell.rec_lengths;
  const vec3<float>& a = cell.rec_angles;
  write_line(unit, " => Reciprocal cell parameters:");
  write_line(unit, "");
  // Reciprocal lengths are small and get six decimals where direct ones get four: 0.033333 would
  // shrink to 0.0333.
  write_line(unit, format_line("(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", l[0], "      b*= ", l[1],
                               "      c*= ", l[2]));
  write_line(unit, format_line("(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", a[0], "   beta*= ", a[1],
                               "  gamma*= ", a[2]));
  // Eight decimals keep the digits of a small volume; 0.00125 is printed as 0.00125000.
  write_line(unit,
             format_line("(a,f12.8)", "                    Reciprocal Cell Volume = ", cell.rec_volume));
}

void write_matrices(const Cell_Type& cell, int unit) {
  write_line(unit, " => Direct and Reciprocal Metric Tensors:");
  write_line(unit, "");
  write_line(unit, "                   GD                                       GR");
  // The two tensors have different scales, hence four decimals on the left and six on the right.
  // In an orthogonal cell with a = 10 the first elements print as 100.0000 and 0.010000.
  write_matrix_rows(unit, "(3f12.4,6x,3f12.6)", cell.GD, cell.GR);
  write_line(unit, "");
  // Only the exact code "A" selects the first text; any other code, a blank or empty one included,
  // is listed as the frame with z along c.
  write_line(unit, cell.frame_code == "A"
                       ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                       : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  write_line(unit, "");
  write_line(unit, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  write_line(unit, "              Cr_Orth_cel                               Orth_Cr_cel  ");
  write_matrix_rows(unit, "(3f12.4,6x,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  write_line(unit, "");
  write_line(unit, "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  write_line(unit, "                BL_M                                      BL_Minv  ");
  // The decimals are swapped against the two tables above, because here the left matrix is on the
  // reciprocal scale and its inverse on the direct one.
  write_matrix_rows(unit, "(3f12.6,6x,3f12.4)", cell.BL_M, cell.BL_Minv);
}

}  // namespace

void write_crystal_cell(const Cell_Type& cell, std::optional<int> unit) {
  // Unit 6, standard output by convention, is used when no unit is given.
  const int lun = unit.value_or(6);
  write_line(lun, "");
  write_line(lun, "        Metric information:");
  write_line(lun, "        -------------------");
  write_line(lun, "");
  write_parameters(cell, lun);
  write_line(lun, "");
  write_reciprocal_parameters(cell, lun);
  write_line(lun, "");
  write_matrices(cell, lun);
}

void write_bin_crystal_cell(const Cell_Type& cell, int unit) {
  // The record holds exactly one character for the frame, so an empty code is written as a blank.
  const char frame = cell.frame_code.empty() ? ' ' : cell.frame_code.front();
  // The order and types of these items are the record layout. read_bin_crystal_cell lists the same
  // items in the same order, and a change in one must be made in the other or records can no
  // longer be read back.
  runtime_units::write_items(unit, cell.lengths, cell.angles, cell.lengths_std, cell.angles_std,
                             cell.rec_lengths, cell.rec_angles, cell.GD.e, cell.GR.e, cell.Cr_Orth_cel.e,
                             cell.Orth_Cr_cel.e, cell.BL_M.e, cell.BL_Minv.e, cell.volume, cell.rec_volume,
                             frame);
}

void read_bin_crystal_cell(Cell_Type& cell, int unit, bool& ok) {
  char frame = ' ';
  // The numeric fields of cell are handed straight to the read, so a caller should not rely on
  // their earlier values once ok comes back false.
  const int status = runtime_units::read_items(
      unit, cell.lengths, cell.angles, cell.lengths_std, cell.angles_std, cell.rec_lengths, cell.rec_angles,
      cell.GD.e, cell.GR.e, cell.Cr_Orth_cel.e, cell.Orth_Cr_cel.e, cell.BL_M.e, cell.BL_Minv.e, cell.volume,
      cell.rec_volume, frame);
  ok = status == runtime_iostat::iostat_ok;
  // The code is set only after a complete read and then has length one. A cell written with an
  // empty code returns with " ", which the listing treats the same way.
  if (ok) cell.frame_code.assign(1, frame);
}

}  // namespace latx_crystal_metrics
