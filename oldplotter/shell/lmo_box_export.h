#pragma once
// The dialogs of lumeo that prepare the exports of patterns: the X range,
// step and layout of an INSTRM_0 file, and the X range, header and standard
// deviations of an XY file.

namespace lmo_box {

// The export range last asked or set (0 at start: the whole data range is proposed).
inline float export_x_min = 0.0f, export_x_max = 0.0f, export_x_step = 0.0f;

// The range, step and layout (1 the plotter's own, 0 the cell-refinement program's) of an INSTRM_0
// file; ok when accepted. A step of 0 is refused. Returns 0.
int dialog_box_2theta_limits(int& layout);

// The range of an XY file and whether a header (header 1) and the standard deviations (esd 1) are
// written; ok when accepted. Returns 0.
int dialog_box_2theta_limits_xy(int& header, int& esd);

}  // namespace lmo_box

#include <vector>

namespace lmo_box {

// The columns of a multicolumn export: an X and a Y box per pattern held (lmo_box::nb_item =
// 3 N + 3); ok when at least one box was ticked. Kept between calls while N is the same.
int save_colonnes_dialog_box(std::vector<int>& x_selected, std::vector<int>& y_selected);

// The Y columns of an XYY export (lmo_box::nb_item = 2 N + 3).
int save_colonnes_yy_dialog_box(std::vector<int>& y_selected);

// Forgets the column dialogs, which are built anew from the plot flags at their next call.
void reset_column_dialogs();

}  // namespace lmo_box
