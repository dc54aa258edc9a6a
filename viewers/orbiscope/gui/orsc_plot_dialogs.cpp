// The modal settings dialogs (cells, space group, resolution and wavelength,
// XYZ limits, zone axis, export format), the resolution-circles dialog with its
// own message loop, and the modeless reciprocal-cells and ED-planes dialogs.
#include <array>
#include <cmath>
#include <string>

#include "gui_kit.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "orsc_init.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_proc.h"
#include "orsc_resources.h"
#include "runtime_format.h"

namespace orsc_plot {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
namespace cm = latx_crystal_metrics;
namespace sym = latx_crystallographic_symmetry;
using namespace orsc_resources;

namespace {

// Shows the current dialog modal; true when OK closed it.
bool shown_ok() {
  gui::WDialogShow(gui::DialogModal);
  return gui::WDialogExitButton() == 1;
}

std::string cell_line(const cm::Cell_Type& cell) {
  return runtime_format::format_line("(3f11.5,3f10.3)", cell.lengths, cell.angles);
}

std::string field_text(int field, std::size_t width) {
  std::string text;
  gui::WDialogGetString(field, text);
  return text.substr(0, std::min(text.size(), width));
}

// Builds cell `number` of the dialog from six values; when they make no cell (the metrics module's
// check, or its refusal while building) shows why and gives false, the cell left as it was.
bool build_cell(const std::array<float, 6>& v, int number, cm::Cell_Type& cell) {
  std::string fault = cm::cell_fault({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
  cm::Cell_Type built;
  if (fault.empty()) {
    cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, built);
    if (cm::crys_error_flag) fault = lsu::trim(cm::crys_error_message);
  }
  if (!fault.empty()) {
    latx_gui_messages::Error_Message("Cell Parameters (" + std::to_string(number) + "): " + fault);
    return false;
  }
  cell = built;
  return true;
}

// The second or third cell: six reals read free-format, or nothing.
void extra_cell(int field, int number) {
  const std::string text = field_text(field, 80);
  if (lsu::is_blank(text)) return;
  std::array<float, 6> v{};
  if (runtime_format::read_list(text, v[0], v[1], v[2], v[3], v[4], v[5]) != 0) return;
  // A cell refused keeps its previous value and leaves the count of cells as it was.
  if (!build_cell(v, number, op::cells(number))) return;
  op::n_cells = std::max(op::n_cells, number);
}

void fill_recip_cells_dialog() {
  for (int i = 1; i <= op::n_cells; ++i) {
    gui::WGridPutCellCheckBox(GridPlotCells, i, 1, op::plot_cells[static_cast<std::size_t>(i - 1)] ? 1 : 0);
    gui::WGridPutCellCheckBox(GridMoveCells, i, 1, op::move_cells[static_cast<std::size_t>(i - 1)] ? 1 : 0);
  }
  for (int j = 1; j <= 3; ++j)
    for (int l = 1; l <= 6; ++l) gui::WGridPutCellInteger(GridCellRanges, j, l, op::cell_ranges(l % 2 == 1 ? 1 : 2, j, (l + 1) / 2));
}

}  // namespace

bool dialog_cell() {
  gui::WDialogLoad(DlgCell);
  gui::WDialogPutString(FieldCell1, cell_line(op::cells(1)));
  if (op::n_cells > 1) gui::WDialogPutString(FieldCell2, cell_line(op::cells(2)));
  if (op::n_cells > 2) gui::WDialogPutString(FieldCell3, cell_line(op::cells(3)));
  bool cancelled = true;
  if (shown_ok()) {
    cancelled = false;
    int multiple = 0;
    gui::WDialogGetCheckBox(FieldMultipleCells, multiple);
    const std::string text = field_text(FieldCell1, 80);
    if (!lsu::is_blank(text)) {
      std::array<float, 6> v{};
      std::array<int, 6> ints{};
      int n = 0;
      lsu::getnum(text, v, ints, n);
      if (n < 6)
        latx_gui_messages::Error_Message("6 real numbers should be given for the cell parameters");
      else
        build_cell(v, 1, op::cells(1));
    }
    if (multiple == 1) {
      extra_cell(FieldCell2, 2);
      extra_cell(FieldCell3, 3);
    }
  }
  orsc_proc::recip_cell_3d();
  orsc_init::write_cell_statusbar(op::cells(1));
  gui::WDialogUnload(DlgCell);
  return cancelled;
}

bool dialog_spacegroup() {
  gui::WDialogLoad(DlgSpaceGroup);
  gui::WDialogPutString(FieldSpaceGroup, lsu::trim(op::space_group.HM_Symb));
  const sym::Space_Group_Type saved = op::space_group;
  bool cancelled = true;
  if (shown_ok()) {
    const std::string text = lsu::trim(field_text(FieldSpaceGroup, 30));
    cancelled = false;
    if (!lsu::is_blank(text)) {
      sym::Set_SpaceGroup(text, op::space_group);
      if (sym::err_symm) {
        latx_gui_messages::Error_Message(lsu::trim(sym::err_symm_mess));
        op::space_group = saved;
      }
    }
  }
  orsc_init::write_spgr_statusbar(op::space_group);
  gui::WDialogUnload(DlgSpaceGroup);
  return cancelled;
}

bool dialog_dmin() {
  gui::WDialogLoad(DlgDmin);
  gui::WDialogPutReal(FieldDmin, op::d_min);
  gui::WDialogPutReal(FieldDmax, op::d_max);
  gui::WDialogPutReal(FieldWavelength, op::wavelength);
  const float old_d_min = op::d_min;
  bool cancelled = true;
  if (shown_ok()) {
    cancelled = false;
    double d_min = op::d_min, d_max = op::d_max, lambda = op::wavelength;
    gui::WDialogGetReal(FieldDmin, d_min);
    gui::WDialogGetReal(FieldDmax, d_max);
    gui::WDialogGetReal(FieldWavelength, lambda);
    // The lists are built down to d_min: a d_min that is not positive is refused and the old one kept.
    if (d_min > 0.0 && std::isfinite(d_min))
      op::d_min = static_cast<float>(d_min);
    else
      latx_gui_messages::Error_Message("D_Min must be a positive number of angstroms: it stays " +
                                       lsu::trim(runtime_format::format_line("(f10.4)", op::d_min)));
    op::d_max = static_cast<float>(d_max);
    op::wavelength = static_cast<float>(lambda);
    if (op::d_min < old_d_min)
      for (int j = 1; j <= 3; ++j) {
        op::xyz_limits(j, 1) = -1.0f / op::d_min;
        op::xyz_limits(j, 2) = 1.0f / op::d_min;
      }
  }
  gui::WDialogUnload(DlgDmin);
  return cancelled;
}

bool dialog_limits_xyz() {
  gui::WDialogLoad(DlgLimitsXyz);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) gui::WGridPutCellReal(GridLimits, i, j, op::xyz_limits(j, i));
  bool cancelled = true;
  if (shown_ok()) {
    cancelled = false;
    int defaults = 0;
    gui::WDialogGetCheckBox(BoxDefaultLimits, defaults);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 2; ++i) {
        double v = op::xyz_limits(j, i);
        if (defaults == 1)
          v = (i == 1 ? -1.0 : 1.0) / op::d_min;
        else
          gui::WGridGetCellReal(GridLimits, i, j, v);
        op::xyz_limits(j, i) = static_cast<float>(v);
      }
  }
  gui::WDialogUnload(DlgLimitsXyz);
  return cancelled;
}

int view_zone_axis() {
  int result = -1;
  gui::WDialogLoad(DlgZoneAxis);
  if (shown_ok()) {
    const std::string text = field_text(FieldZoneUvw, 40);
    std::array<float, 4> v{};
    std::array<int, 4> ints{};
    int n = 0;
    if (!lsu::is_blank(text)) lsu::getnum(text, v, ints, n);
    if (n >= 3) {
      op::zone_uvw = {ints[0], ints[1], ints[2]};
      bool ok = false;
      cm::get_basis_from_uvw(op::d_min, op::zone_uvw, op::cells(1), op::zone_basis, ok);
      result = ok ? 0 : 1;
      if (ok) op::view_mode = 4;
    }
  }
  gui::WDialogUnload(DlgZoneAxis);
  return result;
}

std::optional<int> dialog_export_format() {
  gui::WDialogLoad(DlgExport);
  gui::WDialogPutString(FieldExportReason, lsu::trim(gui::WHardcopyUnavailable(11)) +
                                               "\nThe plot is exported as PostScript, PDF or SVG instead:");
  std::optional<int> driver;
  if (shown_ok()) {
    int position = 0;
    gui::WDialogGetRadioButton(RadioExportPs, position);
    driver = position == 2 ? gui::HcPdf : position == 3 ? gui::HcSvg : gui::HcPostScript;
  }
  gui::WDialogUnload(DlgExport);
  return driver;
}

// ---------------------------------------------------------------- resolution circles

void dialog_resolution_circles() {
  for (int k = 0; k < 10; ++k) circle_slot_colours[static_cast<std::size_t>(k)] = op::resolution_circles[static_cast<std::size_t>(k)].colour;
  gui::WDialogLoad(DlgCircles);
  gui::WDialogPutReal(FieldCirclesDmin, op::d_min, "(f6.2)");
  gui::WGridStateColumn(GridCircles, 1, gui::FieldReadOnly);
  gui::WGridStateColumn(GridCircles, 6, gui::FieldReadOnly);
  for (int r = 1; r <= 5; ++r) {
    gui::WGridPutCellString(GridCircles, 1, r, runtime_format::format_line("(i2)", r));
    gui::WGridPutCellString(GridCircles, 6, r, runtime_format::format_line("(i2)", r + 5));
  }
  // Slot s sits in row (s - 1) % 5 + 1, columns from 1 (slots 1 to 5) or 6 (slots 6 to 10).
  const auto row = [](int s) { return (s - 1) % 5 + 1; };
  const auto base = [](int s) { return s <= 5 ? 0 : 5; };
  for (int k = 1; k <= op::n_resolution_circles; ++k) {
    gui::WGridPutCellCheckBox(GridCircles, base(k) + 2, row(k), 1);
    gui::WGridPutCellReal(GridCircles, base(k) + 3, row(k), op::resolution_circles[static_cast<std::size_t>(k - 1)].d, "(f6.2)");
    gui::WGridColourCell(GridCircles, base(k) + 4, row(k), -1, op::resolution_circles[static_cast<std::size_t>(k - 1)].colour);
  }
  gui::WDialogShow(gui::DialogSemiModeless);
  for (;;) {
    gui::MessageRecord m;
    const int type = gui::WMessageWait(m);
    if (type == gui::MsgNone) break;
    if (type == gui::MsgPushButton && m.win == DlgCircles && m.value1 == 2) break;
    if (type == gui::MsgPushButton && m.win == DlgCircles && m.value1 == 1) {
      gui::WDialogSelect(DlgCircles);
      double d_min = op::d_min;
      gui::WDialogGetReal(FieldCirclesDmin, d_min);
      gui::WKitLastError();
      if (d_min > 0.0 && std::isfinite(d_min))
        op::d_min = static_cast<float>(d_min);  // a d_min of 0 would leave no list to build: the old one stays
      int n = 0;
      for (int half : {0, 5})
        for (int r = 1; r <= 5; ++r) {
          int used = 0;
          gui::WGridGetCellCheckBox(GridCircles, half + 2, r, used);
          if (used != 1) continue;
          double d = 0.0;
          gui::WKitLastError();
          gui::WGridGetCellReal(GridCircles, half + 3, r, d);
          if (gui::WKitLastError() != gui::ErrNone) continue;
          op::resolution_circles[static_cast<std::size_t>(n)] = {circle_slot_colours[static_cast<std::size_t>(half + r - 1)],
                                                                 static_cast<float>(d)};
          ++n;
        }
      op::n_resolution_circles = n;
      break;
    }
    if (type == gui::MsgFieldChanged && m.win == DlgCircles && m.value1 == m.value2 && m.value1 == GridCircles &&
        m.value3 == m.value5 && m.value4 == m.value6) {
      gui::WDialogSelect(DlgCircles);
      const int c = m.value3, r = m.value4;
      const int s = c <= 5 ? r : r + 5;
      if (c == 2 || c == 7) {
        int used = 0;
        gui::WGridGetCellCheckBox(GridCircles, c, r, used);
        gui::WGridColourCell(GridCircles, c + 2, r, -1, used == 1 ? circle_slot_colours[static_cast<std::size_t>(s - 1)] : -1);
      } else if (c == 5 || c == 10) {
        gui::WGridPutCellCheckBox(GridCircles, c, r, 0);
        int colour = circle_slot_colours[static_cast<std::size_t>(s - 1)];
        gui::WChooseColour(colour);
        gui::WDialogSelect(DlgCircles);
        gui::WGridColourCell(GridCircles, c - 1, r, -1, colour);
        circle_slot_colours[static_cast<std::size_t>(s - 1)] = colour;
      }
    }
  }
  gui::WDialogUnload(DlgCircles);
}

// ---------------------------------------------------------------- reciprocal cells and ED planes

void dialog_recip_cells() {
  gui::WDialogLoad(DlgRecipCells);
  fill_recip_cells_dialog();
  gui::WDialogShow(gui::DialogModeless);
}

void read_dialog_recip_cells() {
  gui::WKitLastError();
  for (int j = 1; j <= 3; ++j)
    for (int l = 1; l <= 2 * op::n_cells; ++l) {
      int value = 0;
      gui::WGridGetCellInteger(GridCellRanges, j, l, value);
      if (gui::WKitLastError() == gui::ErrNone) op::cell_ranges(l % 2 == 1 ? 1 : 2, j, (l + 1) / 2) = value;
    }
}

void dialog_ed_angles() {
  gui::WDialogLoad(DlgEdAngles);
  for (int i = 1; i <= op::n_ed_planes; ++i) {
    const op::ED_Plane_Type& p = op::ed_planes(i);
    gui::WGridPutCellString(GridEdPlanes, 1, i, lsu::trim(op::ed_plane_labels(i)));
    gui::WGridPutCellString(GridEdPlanes, 2, i, runtime_format::format_line("(2f8.4,f8.2)", p.mod_u1, p.mod_u2, p.angle_u1u2));
    gui::WGridPutCellCheckBox(GridEdPlanes, 3, i, p.selected ? 1 : 0);
    gui::WGridPutCellReal(GridEdPlanes, 4, i, p.ref_angle);
  }
  gui::WDialogShow(gui::DialogModeless);
}

void read_dialog_ed_angles() {
  gui::WKitLastError();
  for (int i = 1; i <= op::n_ed_planes; ++i) {
    op::ED_Plane_Type& p = op::ed_planes(i);
    int ticked = 0;
    gui::WGridGetCellCheckBox(GridEdPlanes, 3, i, ticked);
    p.selected = ticked == 1;
    if (!p.selected) continue;
    gui::WKitLastError();
    double angle = p.ref_angle;
    gui::WGridGetCellReal(GridEdPlanes, 4, i, angle);
    if (gui::WKitLastError() == gui::ErrNone) p.ref_angle = static_cast<float>(angle);
  }
  get_rotmat();
  orsc_proc::gen_cartesian_ed(op::ed_planes, op::n_ed_planes, op::d_min, op::view_rotation);
}

}  // namespace orsc_plot
