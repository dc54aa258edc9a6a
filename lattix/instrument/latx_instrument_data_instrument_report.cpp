// The current instrument and orientation written as an instrument file or as
// a report.
#include <algorithm>
#include <string>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using runtime_format::format_line;

namespace {

const std::string dash_line = " " + std::string(75, '-');

// The efficiency of pixel (i, j), 1 for a pixel beyond the array.
float alpha(const Instrument_Type& in, int i, int j) {
  const latx::barray2<float>& a = in.det_alphas;
  // The test for allocation comes first because the extents mean nothing without an array. With 32
  // by 32 stored values and 64 pixels across, i = 33 to 64 give 1.
  return a.allocated() && i <= a.extent(1) && j <= a.extent(2) ? a(i, j) : 1.0f;
}

// Writes the keywords that keyword_line reads, in an order that suits it: DIM_XY before
// DET_ALPHAS, NUM_ANG before ANG_LIMITS and NUM_DISP before DISP_LIMITS. A change of a keyword or
// of this order has to be made with the reader in mind.
void write_file_form(int lun, const Instrument_Type& in, bool laue) {
  const auto line = [lun](const std::string& text) { runtime_units::write_line(lun, text); };
  const Orientation_Type& o = Current_Orientation;
  line("INFO " + in.info);
  line("NAME " + in.name);
  // The code comes before the text because the reader takes the first word of the value as the
  // number.
  line(format_line("(a,i3,a,a)", "GEOM ", in.igeom, "  ", in.geom));
  line("BLFR " + in.bl_frame);
  line("DIST_UNITS " + in.dist_units);
  line("ANGL_UNITS " + in.angl_units);
  line(format_line("(a,i3)", "DET_TYPE " + lsu::trim(in.det_type) + " ipsd ", in.ipsd));
  line(format_line("(a,f8.3)", "DIST_DET ", in.dist_sdetr));
  if (laue) {
    line(format_line("(a,f8.3)", "LAMBDA_MIN: ", in.lambda_min));
    line(format_line("(a,f8.3)", "LAMBDA_MAX: ", in.lambda_max));
  }
  line(format_line("(a,2f8.3,2i5)", "DIM_XY ", in.horiz_size, in.vert_size, in.np_horiz, in.np_vert));
  line(format_line("(a,2f8.4)", "GAPS_DET ", in.anode_gap, in.cathode_gap));
  line(format_line("(a,f8.5)", "WAVE ", o.wavelength));
  if (!laue) {
    // The three rows have to follow directly, since the reader takes the lines after the keyword
    // as the matrix.
    line("UBMAT");
    for (int i = 1; i <= 3; ++i) line(format_line("(3f14.9)", o.ub(i, 1), o.ub(i, 2), o.ub(i, 3)));
  }
  line(format_line("(a,9f6.1)", "SETTING ", in.setting.e));
  line(format_line("(a,i4)", "NUM_ANG  ", in.num_ang));
  line(format_line("(a,i4)", "NUM_DISP ", in.num_disp));
  line("ANG_LIMITS");
  // Capped at 15 like the count in the reader, whatever num_ang holds.
  for (int i = 1; i <= std::min(in.num_ang, 15); ++i)
    line(format_line("(a,a,2f8.2,f10.4)", "      ", in.ang_names(i), in.ang_limits(i, 1), in.ang_limits(i, 2),
                     in.ang_offsets(i)));
  // The section is left out without displacement motors, because the reader treats DISP_LIMITS
  // with a count of 0 as an error.
  if (in.num_disp >= 1) {
    line("DISP_LIMITS");
    for (int i = 1; i <= std::min(in.num_disp, 10); ++i)
      line(format_line("(a,a,2f8.2,f10.4)", "      ", in.disp_names(i), in.disp_limits(i, 1), in.disp_limits(i, 2),
                       in.disp_offsets(i)));
  }
  line(format_line("(a,3f10.4)", "DET_OFF ", in.det_offsets));
  // Efficiencies are written only for detectors of at most 512 pixels each way. For a larger one
  // that is not Laue, the reader fills the array with 1 when it finds no DET_ALPHAS.
  if (!laue && in.np_vert <= 512 && in.np_horiz <= 512) {
    line("DET_ALPHAS");
    // The repeat count is built into the format, so 32 pixels give "(   32f8.4)" and one line per
    // j. That line has 256 characters, more than a keyword line may have, but the reader takes
    // efficiency lines whole.
    const std::string row_format = "(" + format_line("(i5)", in.np_horiz) + "f8.4)";
    // A negative pixel number must not turn into a huge unsigned size.
    std::vector<float> row(static_cast<std::size_t>(std::max(in.np_horiz, 0)));
    for (int j = 1; j <= in.np_vert; ++j) {
      for (int i = 1; i <= in.np_horiz; ++i) row[static_cast<std::size_t>(i - 1)] = alpha(in, i, j);
      // Without horizontal pixels there is nothing to format, and no line is written.
      if (!row.empty()) line(format_line(row_format, row));
    }
  }
}

void write_report(int lun, const Instrument_Type& in, bool laue) {
  const auto line = [lun](const std::string& text) { runtime_units::write_line(lun, text); };
  const Orientation_Type& o = Current_Orientation;
  // Starts with a blank because it is put right behind the numbers.
  const std::string units = " " + in.dist_units;
  line(dash_line);
  line(" ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  line(dash_line);
  line(" ");
  line("        INFO: " + in.info);
  line("        NAME: " + in.name);
  line("        GEOM: " + in.geom);
  line("    BL_FRAME: " + in.bl_frame);
  line("  DIST_UNITS: " + in.dist_units);
  line("  ANGL_UNITS: " + in.angl_units);
  line("    DET_TYPE: " + in.det_type);
  line(format_line("(a,f8.3,a)", "  DIST_SDETR: ", in.dist_sdetr, units));
  if (laue) {
    line(format_line("(a,f8.3,a)", "  LAMBDA_MIN: ", in.lambda_min, " Angstroms"));
    line(format_line("(a,f8.3,a)", "  LAMBDA_MAX: ", in.lambda_max, " Angstroms"));
  }
  line(format_line("(a,f8.3,a)", "  HORIZ_SIZE: ", in.horiz_size, units));
  line(format_line("(a,f8.3,a)", "   VERT_SIZE: ", in.vert_size, units));
  line(format_line("(a,f8.3,a)", "   ANODE_GAP: ", in.anode_gap, units));
  line(format_line("(a,f8.3,a)", " CATHODE_GAP: ", in.cathode_gap, units));
  line(format_line("(a,i5)", "  HORIZ_PXEL: ", in.np_horiz));
  line(format_line("(a,i5)", "   VERT_PXEL: ", in.np_vert));
  // The heading and the table are both omitted when there are no motors.
  if (in.num_ang >= 1) {
    line(format_line("(a,i5)", "  NUMBER_ANG: ", in.num_ang));
    line("  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    for (int i = 1; i <= std::min(in.num_ang, 15); ++i)
      line(format_line("(a,a,3f9.3)", "         ", in.ang_names(i), in.ang_limits(i, 1), in.ang_limits(i, 2),
                       in.ang_offsets(i)));
  }
  if (in.num_disp >= 1) {
    line(format_line("(a,i5)", "  NUMBER_DISP: ", in.num_disp));
    line("  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (int i = 1; i <= std::min(in.num_disp, 10); ++i)
      line(format_line("(a,a,3f9.3)", "         ", in.disp_names(i), in.disp_limits(i, 1), in.disp_limits(i, 2),
                       in.disp_offsets(i)));
  }
  line(format_line("(a,3f8.2)", "  DET_OFFSET: ", in.det_offsets));
  const char* labels[] = {"   e1_COMPNT: ", "   e2_COMPNT: ", "   e3_COMPNT: "};
  // Each line shows one column of the setting matrix: j = 1 prints elements (1,1), (2,1) and (3,1)
  // as the components of e1. The labels count from 0, hence j - 1.
  for (int j = 1; j <= 3; ++j)
    line(format_line("(a,3f8.3)", labels[j - 1], in.setting(1, j), in.setting(2, j), in.setting(3, j)));
  line(" ");
  line("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  line(dash_line);
  line(" ");
  // Row i of the matrix and row i of its inverse share a line, under the two titles above.
  for (int i = 1; i <= 3; ++i)
    line(format_line("(2x,3f11.6,8x,3f11.5)", o.ub(i, 1), o.ub(i, 2), o.ub(i, 3), o.ub_inv(i, 1), o.ub_inv(i, 2),
                     o.ub_inv(i, 3)));
  line(" ");
  // A Laue instrument has its wavelength band printed further up instead of this single value.
  if (!laue) line(format_line("(a,f8.4,a)", "  WAVELENGTH:", o.wavelength, " angstroms"));
}

}  // namespace

void Write_Current_Instrm_Data(std::optional<int> lun, const bool* file_form) {
  // Unit 6 is used when the caller names none.
  const int unit = lun.value_or(6);
  const Instrument_Type& in = Current_Instrm;
  // The geometry text decides, with the same case-sensitive search as in Read_Current_Instrm, and
  // not the code in igeom.
  const bool laue = in.geom.find("Laue") != std::string::npos;
  // Only the presence of the pointer counts: a pointer to false also selects the file form, and
  // the report needs a null pointer.
  if (file_form) write_file_form(unit, in, laue);
  else write_report(unit, in, laue);
}

}  // namespace latx_instrument_data
