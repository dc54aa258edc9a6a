// The dynamic change of the first unit cell: a modeless dialog of sliders and
// fields whose ties follow the crystal system of the space group; every
// change rebuilds the cell and its 3-D axes in the orientation of the view.
#include <string>

#include "gui_kit.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "orsc_init.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_proc.h"
#include "orsc_resources.h"

namespace orsc_plot {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using namespace orsc_resources;

namespace {

// Lets the user alter the first unit cell by slider or typed value while the dialog stays open.
// Opening fills the fields from op::cells(1), keeps those values as the reference, then enables
// what the crystal system leaves free. A slider changes only dyn_value and the dialog's fields;
// dynamiccell_getdialogvalues reads the fields back, applies the ties and rebuilds the cell and
// its axes. The functions share dyn_value, dyn_reference, dyn_divisor and dyn_crystal_system, and
// the three numeric arrays are indexed in this parameter order: lengths 0 to 2, angles 3 to 5.
enum Parameter : int { A = 0, B = 1, C = 2, Alpha = 3, Beta = 4, Gamma = 5 };

std::string system_of() { return lsu::trim(op::space_group.Cryst_Sys); }

// The match is exact and case-sensitive after trimming, so a system name spelled differently
// counts as unknown everywhere below.
bool is(const char* system) { return lsu::trim(dyn_crystal_system) == system; }

// The ties of the crystal system, applied to dyn_value.
void apply_ties() {
  // Only dependent entries are overwritten, never one that free_parameter allows. A cubic cell
  // held as 5.2, 5.0, 5.0 becomes 5.2 three times with angles of 90; a triclinic or unknown system
  // changes nothing.
  auto& v = dyn_value;
  if (is("Monoclinic")) {
    v[Alpha] = v[Gamma] = 90.0f;
  } else if (is("Orthorhombic")) {
    v[Alpha] = v[Beta] = v[Gamma] = 90.0f;
  } else if (is("Tetragonal")) {
    v[B] = v[A];
    v[Alpha] = v[Beta] = v[Gamma] = 90.0f;
  } else if (is("Trigonal") || is("Hexagonal")) {
    v[B] = v[A];
    v[Alpha] = v[Beta] = 90.0f;
    v[Gamma] = 120.0f;
  } else if (is("Cubic")) {
    v[B] = v[C] = v[A];
    v[Alpha] = v[Beta] = v[Gamma] = 90.0f;
  }
}

void put_value(int k) {
  gui::WDialogPutReal(value_field(k), dyn_value[static_cast<std::size_t>(k)], k < 3 ? "(f12.4)" : "(f10.3)");
}

void put_labels(int k, const std::string& percent) {
  gui::WDialogPutString(left_label(k), "-" + percent);
  gui::WDialogPutString(right_label(k), "+" + percent);
}

// The parameters free in each crystal system (value fields enabled, sliders and Fine boxes usable).
bool free_parameter(int k) {
  // These cases must stay in step with apply_ties and with the switch in dynamiccell_slider;
  // otherwise an enabled control would have its value overwritten or ignored.
  if (is("Triclinic")) return true;
  if (is("Monoclinic")) return k == A || k == B || k == C || k == Beta;
  if (is("Orthorhombic")) return k == A || k == B || k == C;
  if (is("Tetragonal") || is("Trigonal") || is("Hexagonal")) return k == A || k == C;
  if (is("Cubic")) return k == A;
  return false;
}

bool known_system() {
  for (const char* s : {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"})
    if (is(s)) return true;
  return false;
}

}  // namespace

void dialog_dynamic_cell() {
  gui::WDialogLoad(DlgDynamicCell);
  dynamiccell_initvalues();
  dynamiccell_configdialog();
  gui::WDialogShow(gui::DialogModeless);
}

void dynamiccell_initvalues() {
  gui::WDialogSelect(DlgDynamicCell);
  for (int k = 0; k < 6; ++k) {
    put_labels(k, "100%");
    gui::WDialogPutCheckBox(fine_box(k), 0);
  }
  // With a divisor of 100, one slider step is one percent of the reference value.
  dyn_divisor.fill(100.0f);
  lsu::set_text(dyn_crystal_system, system_of(), 20);
  dynamiccell_putdialogvalues();
  const auto& cell = op::cells(1);
  dyn_value = {cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0], cell.angles[1], cell.angles[2]};
  // The reference is taken before dynamiccell_configdialog applies the ties. That does no harm to
  // the free parameters, since the ties leave them as they are.
  dyn_reference = dyn_value;
}

void dynamiccell_configdialog() {
  gui::WDialogSelect(DlgDynamicCell);
  gui::WDialogPutString(FieldDynSpaceGroup, lsu::fit_width(op::space_group.HM_Symb, 20));
  lsu::set_text(dyn_crystal_system, system_of(), 20);
  // Everything is locked first, so that an unknown system, which returns early below, leaves no
  // slider or Fine box usable.
  for (int k = 0; k < 6; ++k) {
    gui::WDialogFieldState(slider_field(k), gui::FieldDisabled);
    gui::WDialogFieldState(fine_box(k), gui::FieldReadOnly);
  }
  if (!known_system()) return;
  apply_ties();
  for (int k = 0; k < 6; ++k) {
    const bool free = free_parameter(k);
    gui::WDialogFieldState(value_field(k), free ? gui::FieldEnabled : gui::FieldReadOnly);
    if (!free) continue;
    gui::WDialogFieldState(slider_field(k), gui::FieldEnabled);
    gui::WDialogFieldState(fine_box(k), gui::FieldEnabled);
  }
}

void dynamiccell_putdialogvalues() {
  gui::WDialogSelect(DlgDynamicCell);
  gui::WDialogPutString(FieldDynSpaceGroup, lsu::fit_width(op::space_group.HM_Symb, 20));
  const auto& cell = op::cells(1);
  for (int k = 0; k < 3; ++k) {
    gui::WDialogPutReal(value_field(k), cell.lengths[static_cast<std::size_t>(k)], "(f12.4)");
    gui::WDialogPutReal(value_field(k + 3), cell.angles[static_cast<std::size_t>(k)], "(f10.3)");
  }
}

void dynamiccell_slider(int field) {
  const int k = parameter_of_slider(field);
  gui::WDialogSelect(DlgDynamicCell);
  int p = 0;
  gui::WDialogGetInteger(field, p);
  const auto kk = static_cast<std::size_t>(k);
  // The slider position is an offset from the reference, not from the current value, so repeated
  // moves do not add up. With a reference of 10, position 25 and divisor 100 the result is 12.5;
  // position 0 gives back 10.
  const float value = dyn_reference[kk] * (static_cast<float>(p) / dyn_divisor[kk] + 1.0f);
  const auto set = [&](int j, float v) {
    dyn_value[static_cast<std::size_t>(j)] = v;
    put_value(j);
  };
  const bool low_symmetry = is("Triclinic") || is("Monoclinic") || is("Orthorhombic");
  const bool uniaxial = is("Tetragonal") || is("Trigonal") || is("Hexagonal");
  switch (k) {
    case A:
      if (!low_symmetry && !uniaxial && !is("Cubic")) break;
      set(A, value);
      if (uniaxial || is("Cubic")) {
        // The tied length copies both the slider position and the value of a, instead of scaling
        // its own reference, so the two remain exactly equal.
        gui::WDialogPutInteger(slider_field(B), p);
        set(B, dyn_value[A]);
      }
      if (is("Cubic")) {
        gui::WDialogPutInteger(slider_field(C), p);
        set(C, dyn_value[A]);
      }
      break;
    case B:
      if (low_symmetry) set(B, value);
      break;
    case C:
      if (known_system() && !is("Cubic")) set(C, value);
      break;
    case Alpha:
      if (is("Triclinic")) set(Alpha, value);
      break;
    case Beta:
      if (is("Triclinic") || is("Monoclinic")) set(Beta, value);
      break;
    case Gamma:
      if (is("Triclinic")) set(Gamma, value);
      break;
    default: break;
  }
}

void dynamiccell_getdialogvalues() {
  gui::WDialogSelect(DlgDynamicCell);
  std::string text;
  gui::WDialogGetString(FieldDynSpaceGroup, text);
  text = lsu::trim(text.substr(0, 80));
  if (!lsu::is_blank(text) && text != lsu::trim(op::space_group.HM_Symb)) {
    // Set_SpaceGroup writes straight into the shared group, so a copy is kept to restore it when
    // the symbol is rejected.
    const sym::Space_Group_Type saved = op::space_group;
    sym::Set_SpaceGroup(text, op::space_group);
    if (sym::err_symm) {
      latx_gui_messages::Error_Message(lsu::trim(sym::err_symm_mess));
      op::space_group = saved;
    }
    gui::WDialogSelect(DlgDynamicCell);
  }
  // The system is read again after a possible change of group, because the ties below depend on
  // it.
  lsu::set_text(dyn_crystal_system, system_of(), 20);
  for (int k = 0; k < 6; ++k) {
    // Starting from the stored value keeps it if the call leaves v untouched.
    double v = dyn_value[static_cast<std::size_t>(k)];
    gui::WDialogGetReal(value_field(k), v);
    dyn_value[static_cast<std::size_t>(k)] = static_cast<float>(v);
  }
  apply_ties();
  latx_crystal_metrics::set_crystal_cell({dyn_value[A], dyn_value[B], dyn_value[C]},
                                         {dyn_value[Alpha], dyn_value[Beta], dyn_value[Gamma]}, op::cells(1));
  orsc_proc::recip_cell_3d();
  // The axes of cell 1 come from recip_cell_3d and must exist before they are turned into the
  // current view. Entry 1 is not turned, and each product is finished in a separate vector before
  // its components are overwritten.
  for (int n = 2; n <= 4; ++n) {
    const latx_math_3d::vec3<float> turned = m3::matmul(
        op::view_matrix, latx_math_3d::vec3<float>{op::reciprocal_axes(1, n, 1), op::reciprocal_axes(2, n, 1),
                                                   op::reciprocal_axes(3, n, 1)});
    for (int i = 1; i <= 3; ++i) op::reciprocal_axes(i, n, 1) = turned[static_cast<std::size_t>(i - 1)];
  }
  // The reference copy takes all four entries after the turn, so both arrays agree for cell 1.
  for (int n = 1; n <= 4; ++n)
    for (int i = 1; i <= 3; ++i) op::reciprocal_axes_ref(i, n, 1) = op::reciprocal_axes(i, n, 1);
  orsc_init::write_cell_statusbar(op::cells(1));
}

void dynamiccell_fine(int field) {
  const int k = parameter_of_fine_box(field);
  const auto kk = static_cast<std::size_t>(k);
  gui::WDialogSelect(DlgDynamicCell);
  // The current value becomes the new reference and the slider returns to 0, so a change of
  // divisor causes no jump: the next move starts from what is shown.
  dyn_reference[kk] = dyn_value[kk];
  gui::WDialogPutInteger(slider_field(k), 0);
  int ticked = 0;
  gui::WDialogGetCheckBox(field, ticked);
  const bool length = k < 3;
  if (ticked == 1) {
    // Position 25 now adds 2.5 percent to a length (25/1000) or 12.5 percent to an angle (25/200),
    // against 25 percent when the box is clear.
    dyn_divisor[kk] = length ? 1000.0f : 200.0f;
    put_labels(k, length ? "10%" : "20%");
  } else {
    dyn_divisor[kk] = 100.0f;
    put_labels(k, "100%");
  }
}

}  // namespace orsc_plot
