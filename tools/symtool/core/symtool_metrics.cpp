// The metrics of the cell typed into the form, in the setting of the form.
#include <cmath>

#include "gui_kit.h"
#include "latx_crystal_metrics.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "symtool_state.h"
#include "symtool_window.h"

namespace symtool_window {

namespace {

namespace st = symtool_state;
namespace cm = latx_crystal_metrics;
namespace str = latx_string_utilities;
using runtime_format::format_line;
using s = std::string;

// Appends a line, trailing blanks removed, with breaks line breaks.
void add(const std::string& line, int breaks = 1) {
  // Blanks have to go before the breaks are added: append_output trims only the end of the text it
  // holds, so blanks in front of a break would stay.
  std::string text = str::trim(line);
  for (int i = 0; i < breaks; ++i) text += st::line_break;
  st::append_output(text);
}

// Three rows of two matrices side by side.
void add_matrices(std::string_view layout, const latx_math_3d::mat3<float>& left,
                  const latx_math_3d::mat3<float>& right) {
  for (int i = 1; i <= 3; ++i)
    add(format_line(layout, left(i, 1), left(i, 2), left(i, 3), s("      "), right(i, 1), right(i, 2), right(i, 3)));
}

// Expects a cell that cell_metrics has checked, since it discards the previous listing at once.
// The lines gather in output_text and reach the form in one write at the end.
void list_cell_metrics(const cm::Cell_Type& c) {
  st::set_output("");
  add(" => Direct cell parameters:");
  add(format_line("(3(a,f12.4))", s("         a = "), c.lengths[0], s("      b = "), c.lengths[1], s("      c = "),
                  c.lengths[2]));
  add(format_line("(3(a,f12.3))", s("     alpha = "), c.angles[0], s("   beta = "), c.angles[1], s("  gamma = "),
                  c.angles[2]));
  add(format_line("(a,f12.4)", s("                        Direct Cell Volume = "), c.volume), 2);
  add(" => Reciprocal cell parameters:");
  add(format_line("(3(a,f12.6))", s("         a*= "), c.rec_lengths[0], s("      b*= "), c.rec_lengths[1],
                  s("      c*= "), c.rec_lengths[2]));
  add(format_line("(3(a,f12.3))", s("     alpha*= "), c.rec_angles[0], s("   beta*= "), c.rec_angles[1],
                  s("  gamma*= "), c.rec_angles[2]));
  // Eight decimals because the value is small: a cube of edge 5.43 has volume 160.1030 and
  // reciprocal volume 0.00624598, of which four decimals would leave 0.0062.
  add(format_line("(a,f12.8)", s("                    Reciprocal Cell Volume = "), c.rec_volume), 2);
  add(" => Direct and Reciprocal Metric Tensors:");
  add("                   GD                                       GR");
  add_matrices("(3f12.4,a,3f12.6)", c.GD, c.GR);
  add("");
  add(c.frame_code == "A" ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                          : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  add("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  add("              Cr_Orth_cel                               Orth_Cr_cel  ");
  add_matrices("(3f12.4,a,3f12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
  add("");
  add("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  add("                BL_M                                      BL_Minv  ");
  // The decimals swap sides here: the B-matrix is of reciprocal size and gets six, its inverse is
  // of direct size and gets four.
  add_matrices("(3f12.6,a,3f12.4)", c.BL_M, c.BL_Minv);
  gui::WDialogSelect(Form);
  gui::WDialogPutString(Output_Field, str::trim(st::output_text));
}

std::string field_text(int field) {
  std::string text;
  gui::WDialogSelect(Form);
  gui::WDialogGetString(field, text);
  return text.substr(0, std::min<std::size_t>(40, text.size()));
}

}  // namespace

// A blank field or a refused cell returns before list_cell_metrics, so the earlier listing stays
// on the form. A refused setting differs: it gives a message, and the cell is then listed as
// typed.
void cell_metrics() {
  const std::string axes = field_text(Cell_Axes_Field);
  if (str::is_blank(axes)) return;
  const auto lengths = read_three_reals(axes);
  if (!lengths) {
    latx_gui_messages::Error_Message("Bad unit cell parameters!");
    return;
  }
  const std::string angle_text = field_text(Cell_Angles_Field);
  if (str::is_blank(angle_text)) return;
  const auto angles = read_three_reals(angle_text);
  if (!angles) {
    latx_gui_messages::Error_Message("Bad unit cell angles!");
    return;
  }
  // The cell record takes any numbers; lengths or angles that make no cell (an angle of 270, or
  // three that do not close) would list a negative reciprocal length as a result.
  if (const std::string fault = cm::cell_fault(*lengths, *angles); !fault.empty()) {
    // Finds which field to blame by testing the lengths again with right angles. For 4 5 6 with 90
    // 270 90 the lengths pass this second test, so the message names the angles; if both are bad,
    // it names the lengths.
    const bool lengths_fault = !cm::cell_fault(*lengths, {90.0f, 90.0f, 90.0f}).empty();
    latx_gui_messages::Error_Message((lengths_fault ? "Bad unit cell parameters: " : "Bad unit cell angles: ") + fault + "!");
    return;
  }
  cm::Cell_Type cell;
  cm::set_crystal_cell(*lengths, *angles, cell);
  if (cm::crys_error_flag) {
    latx_gui_messages::Error_Message(str::trim(cm::crys_error_message));
    return;
  }
  // Negating the whole condition refuses NaN too, which fails every comparison, along with zero,
  // negative and infinite volumes.
  if (!(std::isfinite(cell.volume) && cell.volume > 0.0f && std::isfinite(cell.rec_volume) && cell.rec_volume > 0.0f)) {
    latx_gui_messages::Error_Message("Bad unit cell parameters: the cell has no finite volume!");
    return;
  }
  read_setting_field();
  if (st::setting_text != st::identity_setting) {
    str::init_err_string();
    // The call fills origin_shift as well, but only the matrix is used below: moving the origin
    // changes no length or angle.
    str::get_transf(st::setting_text, st::setting_matrix, st::origin_shift);
    if (str::err_string) {
      latx_gui_messages::Error_Message(str::trim(str::err_string_mess));
    } else {
      // The moved cell goes to its own record, so an error leaves cell as typed. With 4 5 6, 90
      // 100 90 and b,a,-c;0,0,0 the listing shows a = 5, b = 4, c = 6.
      cm::Cell_Type moved;
      cm::init_err_crys();
      cm::change_setting_cell(cell, st::setting_matrix, moved);
      if (cm::crys_error_flag)
        latx_gui_messages::Error_Message(str::trim(cm::crys_error_message));
      else
        cell = moved;
    }
  }
  list_cell_metrics(cell);
}

}  // namespace symtool_window
