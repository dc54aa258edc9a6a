// The reflection generator: its settings dialog, the calculation of the
// reflections within the plot window and the modeless dialog of the cell.
#include "lumq_hklgen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace lumq_hklgen {

namespace lcs = lumq_calc_state;
namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
namespace lcy = latx_crystallographic_symmetry;
namespace lru = latx_reflections_utilities;
namespace lms = lumq_main_state;

namespace {

// Settings dialog.
constexpr int spgr_field = 1424, radio_2theta = 1020, radio_tof = 1021, wave_field = 1421, dtt1_field = 1422,
              dtt2_field = 1435;
// Cell dialog: per parameter a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> cell_fields = {1423, 1425, 1427, 1429, 1432, 1433};
// The arrays of field ids share one index, 0 to 5 for a, b, c, alpha, beta, gamma, which is also
// the index into HKLGen_Cell, HKLGen_Base and HKLGen_Divisor. The ids do not rise evenly with it,
// so ihand_hklgen searches the arrays instead of subtracting a first id.
constexpr std::array<int, 6> trackbars = {1426, 1428, 1430, 1431, 1434, 1436};
constexpr std::array<int, 6> fine_boxes = {1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> left_labels = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> right_labels = {1524, 1523, 1522, 1521, 1520, 1519};
constexpr int spgr_label = 1439, system_label = 1440, start_button = 1437, stop_button = 1438, change_button = 1441,
              close_button = 2;
constexpr const char* cell_format = "(F10.3)";
// Links q to the internal variable s = sin(theta)/lambda = 1/(2d) by q = 4 pi s.
constexpr double four_pi = 4.0 * std::numbers::pi;

// These spellings are compared exactly, after trimming, with what the space group routine returns
// and in each branch on the crystal system, so they must stay the same everywhere.
constexpr std::array<const char*, 7> crystal_systems = {"Triclinic",  "Monoclinic", "Orthorhombic", "Tetragonal",
                                                        "Trigonal",   "Hexagonal",  "Cubic"};

void register_dialogs() {
  using gui::DialogField;
  gui::DialogTable settings{Settings_Dialog, "HKL Gen", {}};
  settings.fields = {
      {.id = spgr_field, .kind = gui::FieldText, .caption = "Space group", .max_length = 30, .width = 20},
      {.id = 1001, .kind = gui::FieldGroup, .caption = "X space"},
      {.id = radio_2theta, .kind = gui::FieldRadio, .caption = "2theta", .parent = 1001},
      {.id = radio_tof, .kind = gui::FieldRadio, .caption = "TOF", .parent = 1001},
      {.id = wave_field, .kind = gui::FieldReal, .caption = ": Wavelength", .format = "(F10.5)", .width = 10},
      {.id = dtt1_field, .kind = gui::FieldReal, .caption = ": dtt1", .format = "(F12.4)", .width = 12},
      {.id = dtt2_field, .kind = gui::FieldReal, .caption = ": dtt2", .format = "(F12.4)", .width = 12},
      {.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true},
      {.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true}};
  gui::WDialogRegister(settings);

  gui::DialogTable cell{Cell_Dialog, "HKL Gen", {}};
  cell.fields = {{.id = 1601, .kind = gui::FieldStatic, .caption = "Space group :"},
                 {.id = spgr_label, .kind = gui::FieldStatic, .caption = " ", .beside = true},
                 {.id = 1602, .kind = gui::FieldStatic, .caption = "Crystal system :"},
                 {.id = system_label, .kind = gui::FieldStatic, .caption = " ", .beside = true},
                 {.id = 1002, .kind = gui::FieldGroup, .caption = "Cell parameters"},
                 {.id = 1603, .kind = gui::FieldStatic, .caption = "0%", .parent = 1002}};
  const std::array<const char*, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (int i = 0; i < 6; ++i) {
    // The first three parameters are lengths, whose lower bound lies just above zero; the angles
    // may run from 0 to 180.
    const bool length = i < 3;
    cell.fields.push_back({.id = cell_fields[i], .kind = gui::FieldReal, .caption = names[i], .parent = 1002,
                           .low = length ? 1e-5 : 0.0, .high = length ? 1000.0 : 180.0, .format = cell_format,
                           .width = 10});
    cell.fields.push_back(
        {.id = left_labels[i], .kind = gui::FieldStatic, .caption = "-50%", .parent = 1002, .beside = true});
    cell.fields.push_back({.id = trackbars[i], .kind = gui::FieldSlider, .parent = 1002, .beside = true, .text = "0",
                           .low = -40.0, .high = 40.0, .step = 1.0, .page_step = 10.0, .width = 160});
    cell.fields.push_back(
        {.id = right_labels[i], .kind = gui::FieldStatic, .caption = "+50%", .parent = 1002, .beside = true});
    cell.fields.push_back({.id = fine_boxes[i], .kind = gui::FieldCheckBox, .caption = "Fine", .parent = 1002,
                           .beside = true});
  }
  cell.fields.push_back({.id = start_button, .kind = gui::FieldPushButton, .caption = "Start HKL Gen"});
  cell.fields.push_back({.id = stop_button, .kind = gui::FieldPushButton, .caption = "Stop HKL Gen", .beside = true});
  cell.fields.push_back({.id = change_button, .kind = gui::FieldPushButton, .caption = "Change", .beside = true});
  cell.fields.push_back({.id = close_button, .kind = gui::FieldPushButton, .caption = "Close"});
  gui::WDialogRegister(cell);
}

// The fallback stands when the kit delivers no number. HKLGen_Settings passes 0 so that its checks
// refuse the entry; HKLGen_Calculate passes the present value and asks the kit for an error
// separately.
double get_real(int field, double fallback) {
  double value = fallback;
  gui::WDialogGetReal(field, value);
  return value;
}

std::string xspace() { return lsu::trim(lumq_xspace::Present_Xspace); }

// 1 for the seven names, 0 otherwise.
bool known_system(const std::string& system) {
  const std::string s = lsu::trim(system);
  return std::find(crystal_systems.begin(), crystal_systems.end(), s) != crystal_systems.end();
}

// Which parameters are free in the crystal system (all six for an unknown one).
std::array<bool, 6> free_parameters(const std::string& system) {
  // The parameters not free are fixed angles or copies of a. In the trigonal and hexagonal cases,
  // for instance, b follows a and the angles are 90, 90 and 120, which leaves a and c.
  const std::string s = lsu::trim(system);
  if (s == "Monoclinic") return {true, true, true, false, true, false};
  if (s == "Orthorhombic") return {true, true, true, false, false, false};
  if (s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal") return {true, false, true, false, false, false};
  if (s == "Cubic") return {true, false, false, false, false, false};
  return {true, true, true, true, true, true};
}

// d of a time of flight t = dtt1 d + dtt2 d^2 (dtt2 not zero).
float tof_d(float t, float dtt1, float dtt2) {
  // Solves the quadratic equation for d and prefers the first root if it is positive. With dtt1 =
  // 2, dtt2 = 1 and t = 3, r is 4 and d = (4 - 2) / 2 = 1, and indeed 2 * 1 + 1 * 1 = 3. The
  // division by dtt2 is why HKLGen_Calculate treats a vanishing dtt2 apart.
  const float r = std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * t);
  const float d = (r - dtt1) / (2.0f * dtt2);
  return d > 0.0f ? d : -(dtt1 + r) / (2.0f * dtt2);
}

// " h k l": each index appended after one blank.
std::string hkl_label(const latx_math_3d::vec3<int>& h) {
  std::string label;
  for (int i = 0; i < 3; ++i) label += " " + std::to_string(h[i]);
  return lsu::fit_width(label, 30);
}

void redraw() {
  gui::WindowSelect(lms::Root_Window);
  lumq_graphics::Plot_Draw_Mode();
}

void show_failure(const std::string& message) {
  // A cancelled settings dialog is the user's own choice and stays silent; other reasons are
  // shown.
  if (lsu::trim(message) != "Cancelled") latx_gui_messages::Error_Message(lsu::trim(message));
}

// The range labels of a parameter: "-" and "+" with the range text.
void put_range(int i, const char* range) {
  gui::WDialogPutString(left_labels[i], std::string("-") + range);
  gui::WDialogPutString(right_labels[i], std::string("+") + range);
}

}  // namespace

void HKLGen_Settings(bool& error, std::string& message) {
  // Assumed to have failed until the last line, so the early returns only set the message.
  error = true;
  register_dialogs();
  gui::WDialogLoad(Settings_Dialog);
  gui::WDialogPutString(spgr_field, lsu::trim(HKLGen_SpGr));
  auto& p = lpr::profiles(1);
  const std::string xs = xspace();
  // Sets the states of the five X space fields in one call, in the order 2theta, wavelength, TOF,
  // dtt1, dtt2, so that only the constants of the present X space can be edited.
  const auto states = [](int r2, int w, int rt, int d1, int d2) {
    gui::WDialogFieldState(radio_2theta, r2);
    gui::WDialogFieldState(wave_field, w);
    gui::WDialogFieldState(radio_tof, rt);
    gui::WDialogFieldState(dtt1_field, d1);
    gui::WDialogFieldState(dtt2_field, d2);
  };
  if (xs == "2theta") {
    states(gui::FieldEnabled, gui::FieldEnabled, gui::FieldDisabled, gui::FieldDisabled, gui::FieldDisabled);
    gui::WDialogPutRadioButton(radio_2theta);
    gui::WDialogPutReal(wave_field, p.conv(1));
  } else if (xs == "TOF") {
    states(gui::FieldDisabled, gui::FieldDisabled, gui::FieldEnabled, gui::FieldEnabled, gui::FieldEnabled);
    gui::WDialogPutRadioButton(radio_tof);
    gui::WDialogPutReal(dtt1_field, p.conv(1));
    gui::WDialogPutReal(dtt2_field, p.conv(2));
  } else if (xs == "d-space" || xs == "q-space" || xs == "s-space") {
    // In these spaces the positions follow from d alone. The constants of the profile's own
    // scattering variable are shown for information, stay disabled and are not read back after OK.
    states(gui::FieldDisabled, gui::FieldDisabled, gui::FieldDisabled, gui::FieldDisabled, gui::FieldDisabled);
    const std::string var = lsu::trim(p.scat_var);
    if (var == "2theta") gui::WDialogPutReal(wave_field, p.conv(1));
    if (var == "TOF") {
      gui::WDialogPutReal(dtt1_field, p.conv(1));
      gui::WDialogPutReal(dtt2_field, p.conv(2));
    }
  } else {
    message = "xspace not permitted for this operation";
    gui::WDialogUnload(Settings_Dialog);
    return;
  }
  gui::WDialogShow(gui::DialogModal);
  if (gui::WDialogExitButton() != 1) {
    message = "Cancelled";
    gui::WDialogUnload(Settings_Dialog);
    return;
  }
  std::string text;
  gui::WDialogGetString(spgr_field, text);
  text = lsu::fit_width(text, 30);
  if (xs == "2theta") {
    const double wave = get_real(wave_field, 0.0);
    // HKLGen_Calculate divides by the wavelength, so zero must not get through.
    if (wave <= 0.0) {
      message = "Bad wavelength";
      gui::WDialogUnload(Settings_Dialog);
      return;
    }
    p.conv(1) = static_cast<float>(wave);
  } else if (xs == "TOF") {
    const double dtt1 = get_real(dtt1_field, 0.0), dtt2 = get_real(dtt2_field, 0.0);
    // With dtt2 practically zero the time is dtt1 * d, which gives positive times only for a
    // positive dtt1. With a nonzero dtt2 the sign of dtt1 is left open, since the quadratic term
    // also contributes.
    if (std::abs(dtt2) <= 1e-20 && dtt1 <= 0.0) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      gui::WDialogUnload(Settings_Dialog);
      return;
    }
    p.conv(1) = static_cast<float>(dtt1);
    p.conv(2) = static_cast<float>(dtt2);
  }
  gui::WDialogUnload(Settings_Dialog);
  if (lsu::trim(text).empty()) {
    message = "Empty SPGR field";
    return;
  }
  lcy::Space_Group_Type group;
  // The typed symbol is judged by its result: a crystal system outside the seven known names means
  // that the symbol was not understood.
  lcy::Set_SpaceGroup(lsu::trim(text), group);
  // The inner call limits the name to 12 characters and the outer one brings it to the width of
  // 30, hence the trimming before each comparison.
  HKLGen_CrystalSys = lsu::fit_width(lsu::fit_width(group.Cryst_Sys, 12), 30);
  if (!known_system(HKLGen_CrystalSys)) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  // Keeps the symbol as the space group routine writes it, not as typed; HKLGen_Calculate builds
  // the group again from this string.
  HKLGen_SpGr = lsu::fit_width(lsu::fit_width(group.HM_Symb, 20), 30);
  error = false;
}

void HKLGen_Calculate(bool& error, std::string& message) {
  error = true;
  message.clear();
  // The cell fields are read further down, so the cell dialog has to be loaded and is made current
  // first.
  gui::WDialogSelect(Cell_Dialog);
  const auto& p = lpr::profiles(1);
  const float xmin = lumq_graph_limits::Graph_XMin, xmax = lumq_graph_limits::Graph_XMax;
  // The meaning follows the X space: conv(1) is dtt1 for TOF but the wavelength for 2theta,
  // although the name here is dtt1 in both cases.
  const float dtt1 = p.conv(1), dtt2 = p.conv(2);
  const std::string xs = xspace();
  float smin = 0.0f, smax = 0.0f;
  if (xs == "2theta") {
    // Bragg's law gives s = sin(theta)/lambda, with theta half the plotted angle. A limit of 60
    // degrees at wavelength 2 gives 0.5 / 2 = 0.25, that is d = 1/(2s) = 2.
    smin = latx_math_general::sind_sp(xmin / 2.0f) / dtt1;
    smax = latx_math_general::sind_sp(xmax / 2.0f) / dtt1;
  } else if (xs == "TOF" && std::abs(dtt2) <= 1e-20f) {
    // The limits change places here and in the d-space branch: a long time means a large d and
    // therefore a small s, so xmax yields smin.
    smin = dtt1 / (2.0f * xmax);
    smax = dtt1 / (2.0f * xmin);
  } else if (xs == "TOF") {
    smin = 1.0f / (2.0f * tof_d(xmax, dtt1, dtt2));
    smax = 1.0f / (2.0f * tof_d(xmin, dtt1, dtt2));
  } else if (xs == "d-space") {
    smin = 1.0f / (2.0f * xmax);
    smax = 1.0f / (2.0f * xmin);
  } else if (xs == "q-space") {
    smin = static_cast<float>(xmin / four_pi);
    smax = static_cast<float>(xmax / four_pi);
  } else if (xs == "s-space") {
    smin = xmin / 2.0f;
    smax = xmax / 2.0f;
  } else {
    message = "xspace not permited";
    return;
  }
  // Refuses a window that lies wholly at or below zero; one that only begins there is handled by
  // the next step.
  if (smin <= 0.0f && smax <= 0.0f) {
    message = "Bad window limits";
    return;
  }
  // Moves a lower limit at or near zero to a small positive value, since d = 1/(2s) grows without
  // bound towards s = 0.
  if (smin <= 1e-4f) smin = 2e-4f;
  // After that adjustment the upper limit must reach at least 0.5. In q-space a window from 0 to
  // 10 gives smax = 0.796 and a product of 1.6e-4, which passes; one from 0 to 6 gives 0.477 and
  // 9.5e-5, which is refused.
  if (smin * smax < 1e-4f) {
    message = "Error liminf*limsup < 0.0001";
    return;
  }

  // Works on a copy that starts from the present cell, so a field without a value has something to
  // fall back on while the others are read.
  std::array<float, 6> cell = HKLGen_Cell;
  // A field that holds no number, or one outside its range (a length at or below zero), gives no
  // value: the cell is refused rather than taken with the value of the generation before.
  bool unread = false;
  // The first WKitLastError call discards an earlier error, so that the second one speaks for this
  // read alone. The flag collects over the fields, and the cell is judged once, after they are all
  // read.
  const auto field = [&](int i) {
    gui::WKitLastError();
    const float value = static_cast<float>(get_real(cell_fields[i], cell[i]));
    unread = unread || gui::WKitLastError() != gui::ErrNone;
    return value;
  };
  const std::string system = lsu::trim(HKLGen_CrystalSys);
  // Only the free parameters are read from the dialog; the others are set by the symmetry,
  // whatever their fields show. The branches must agree with free_parameters and with the
  // constraints in HKLGen_Init_Dialog.
  if (system == "Triclinic") {
    for (int i = 0; i < 6; ++i) cell[i] = field(i);
  } else if (system == "Monoclinic") {
    cell = {field(0), field(1), field(2), 90.0f, field(4), 90.0f};
  } else if (system == "Orthorhombic") {
    cell = {field(0), field(1), field(2), 90.0f, 90.0f, 90.0f};
  } else if (system == "Tetragonal") {
    // Read once and used for both axes, so that a and b cannot differ.
    const float a = field(0);
    cell = {a, a, field(2), 90.0f, 90.0f, 90.0f};
  } else if (system == "Trigonal" || system == "Hexagonal") {
    const float a = field(0);
    cell = {a, a, field(2), 90.0f, 90.0f, 120.0f};
  } else if (system == "Cubic") {
    const float a = field(0);
    cell = {a, a, a, 90.0f, 90.0f, 90.0f};
  }
  HKLGen_Cell = cell;
  if (unread || std::any_of(cell.begin(), cell.end(), [](float v) { return v <= 0.0f; })) {
    message = "Wrong cell parameters";
    return;
  }
  // Only the symbol is kept between calls, so the symmetry operations are worked out again each
  // time.
  lcy::Space_Group_Type group;
  lcy::Set_SpaceGroup(lsu::trim(HKLGen_SpGr), group);
  HKLGen_CrystalSys = lsu::fit_width(lsu::fit_width(group.Cryst_Sys, 12), 30);
  // Derives the full cell record from lengths and angles; the volume used just below and the
  // reflection search depend on it, so it must come first.
  latx_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, HKLGen_Cell_Rec);

  // The list is allocated before the search, from an estimate taken with a margin of 0.2 above
  // smax. The lower bounds of 1 keep the multiplicity usable and the array from being empty.
  const int capacity = std::max(1, lru::get_maxnumref(smax + 0.2f, HKLGen_Cell_Rec.volume, std::nullopt,
                                                      std::max(1, group.Multiplicity)));
  latx::barray1<lru::Reflect_Type> list(capacity);
  int num = 0;
  // The limits are passed in terms of s, as the "s" argument says, matching the conversions above.
  lru::hkl_uni_reflect(HKLGen_Cell_Rec, group, true, smin, smax, "s", num, list);

  // The new list is filled aside and replaces the shared one only at the end.
  latx::barray1<lcs::Generated_Reflection> generated(std::max(num, 0));
  for (int i = 1; i <= num; ++i) {
    const float s = list(i).s;
    float pos = s;
    // The inverse of the conversions of the window limits. For 2theta the factor 360/pi doubles
    // theta and turns radians into degrees: s = 0.25 at wavelength 2 gives asin(0.5) = 30 degrees
    // and so 60. For TOF, d = 1/(2s) is put into dtt1 d + dtt2 d^2.
    if (xs == "2theta")
      pos = static_cast<float>(std::asin(dtt1 * s) * (360.0 / std::numbers::pi));
    else if (xs == "TOF")
      pos = dtt1 / (2.0f * s) + dtt2 / (4.0f * s * s);
    else if (xs == "d-space")
      pos = 1.0f / (2.0f * s);
    else if (xs == "q-space")
      pos = static_cast<float>(four_pi * s);
    else
      pos = 2.0f * s;
    generated(i).X = pos;
    generated(i).Label = hkl_label(list(i).h);
    // Without points in profile 1 the height keeps its initial value, as there is no pattern to
    // search.
    if (p.npts >= 1) {
      // Finds the data point next to the reflection by its X. The lower bound of 1 serves a
      // position before the first point, for which the search can give an index below the first
      // element.
      const int j = latx_math_general::locate_r(lpr::points(p.x, p.npts), p.npts, pos);
      generated(i).Y = p.y(std::max(j, 1));
    }
  }
  // Reached only when everything succeeded. List and count are replaced together, because the
  // count says how many entries are valid.
  lcs::HKLGen_Refl = std::move(generated);
  lcs::HKLGen_Count = num;
  error = false;
}

// Returns the trackbars to the coarse setting. It sets label, tick and divisor together, since
// ihand_hklgen calculates with the divisor alone and never looks at the label.
void HKLGen_Put_Ranges() {
  gui::WDialogSelect(Cell_Dialog);
  for (int i = 0; i < 6; ++i) {
    put_range(i, "50%");
    gui::WDialogPutCheckBox(fine_boxes[i], 0);
    HKLGen_Divisor[i] = 200.0f;
  }
}

// Puts the dialog in its stopped state: cell fields editable, trackbars off. It also forces the
// constraints of the crystal system on HKLGen_Cell but does not write them to the fields, so
// HKLGen_Put_Cell has to follow. The divisors are untouched, so a fine setting survives Stop and
// Start.
void HKLGen_Init_Dialog() {
  gui::WDialogSelect(Cell_Dialog);
  gui::WDialogFieldState(start_button, gui::FieldEnabled);
  gui::WDialogFieldState(change_button, gui::FieldEnabled);
  gui::WDialogFieldState(stop_button, gui::FieldDisabled);
  gui::WDialogPutString(spgr_label, lsu::trim(HKLGen_SpGr));
  gui::WDialogPutString(system_label, lsu::trim(HKLGen_CrystalSys));
  for (int i = 0; i < 6; ++i) {
    gui::WDialogFieldState(trackbars[i], gui::FieldDisabled);
    gui::WDialogFieldState(fine_boxes[i], gui::FieldReadOnly);
  }
  const std::string system = lsu::trim(HKLGen_CrystalSys);
  // A reference, so the assignments below change the shared cell itself. With a cubic group a cell
  // of 5, 6, 7 becomes 5, 5, 5 with right angles.
  auto& c = HKLGen_Cell;
  if (system == "Monoclinic") {
    c[3] = c[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Tetragonal") {
    c[3] = c[4] = c[5] = 90.0f;
    c[1] = c[0];
  } else if (system == "Trigonal" || system == "Hexagonal") {
    c[3] = c[4] = 90.0f;
    c[5] = 120.0f;
    c[1] = c[0];
  } else if (system == "Cubic") {
    c[3] = c[4] = c[5] = 90.0f;
    c[1] = c[2] = c[0];
  } else if (system != "Triclinic") {
    // For an unknown system neither the cell nor the states of its fields are touched.
    return;
  }
  const std::array<bool, 6> free = free_parameters(system);
  for (int i = 0; i < 6; ++i) gui::WDialogFieldState(cell_fields[i], free[i] ? gui::FieldEnabled : gui::FieldReadOnly);
}

void HKLGen_Put_Cell() {
  gui::WDialogSelect(Cell_Dialog);
  for (int i = 0; i < 6; ++i) gui::WDialogPutReal(cell_fields[i], HKLGen_Cell[i], cell_format);
}

void Open_HKLGen() {
  bool error = true;
  std::string message;
  HKLGen_Settings(error, message);
  if (error) {
    show_failure(message);
    return;
  }
  // An open cell dialog is left as it is; loading it again would reset its ranges and the list.
  if (lcs::HKLGen_Active) return;
  // Drops the reflections of an earlier session until Start generates new ones.
  lcs::HKLGen_Count = 0;
  gui::WindowSelect(lms::Root_Window);
  lumq_graph_modes::Set_Calculation_Mode(4);
  gui::WDialogLoad(Cell_Dialog);
  // The order matters: the dialog must be loaded before its fields are set, and the constraints of
  // HKLGen_Init_Dialog must be applied before HKLGen_Put_Cell shows the cell.
  HKLGen_Put_Ranges();
  HKLGen_Init_Dialog();
  HKLGen_Put_Cell();
  gui::WDialogShow(gui::DialogModeless);
  lcs::HKLGen_Active = true;
  lms::HKLGen_Shown = true;
}

void ihand_hklgen() {
  const int kind = lms::Current_Message_Kind;
  const int v1 = lms::Current_Message.value1, v2 = lms::Current_Message.value2;
  std::string message;
  bool error = true;
  // The Close button and the close box end the session alike: the flags are cleared, field
  // messages switched off and the plot returned to its single mode before it is redrawn.
  if ((kind == gui::MsgPushButton && v1 == close_button) || kind == gui::MsgCloseRequest) {
    gui::WDialogSelect(Cell_Dialog);
    gui::WDialogUnload(Cell_Dialog);
    lcs::HKLGen_Active = false;
    lms::HKLGen_Shown = false;
    gui::WMessageAccept(gui::MsgFieldChanged, false);
    gui::WindowSelect(lms::Root_Window);
    lumq_graph_modes::Calc_Submode = 0;
    lumq_graph_modes::Set_Mode_Single();
    redraw();
    return;
  }
  if (kind == gui::MsgPushButton && v1 == start_button) {
    // The reasons given by the calculation never include "Cancelled", so they are shown directly.
    // On a failure the dialog stays in its stopped state and the cell can be corrected.
    HKLGen_Calculate(error, message);
    if (error) {
      latx_gui_messages::Error_Message(lsu::trim(message));
      return;
    }
    // Field messages are accepted only while the generator runs, since it is they that bring the
    // trackbar and tick box changes to this handler.
    gui::WMessageAccept(gui::MsgFieldChanged, true);
    redraw();
    gui::WDialogSelect(Cell_Dialog);
    // The cell just generated becomes the zero position of the trackbars, which are set to 0 below
    // to match.
    HKLGen_Base = HKLGen_Cell;
    const std::array<bool, 6> free = free_parameters(HKLGen_CrystalSys);
    // The fields of the parameters that follow others show the values generated with.
    for (int i = 0; i < 6; ++i)
      if (!free[i]) gui::WDialogPutReal(cell_fields[i], HKLGen_Cell[i], cell_format);
    // While running, the trackbars are the way to change the cell: those of the free parameters
    // are enabled, and the number fields are locked until Stop.
    for (int i = 0; i < 6; ++i) {
      gui::WDialogPutInteger(trackbars[i], 0);
      gui::WDialogFieldState(trackbars[i], gui::FieldReadOnly);
      gui::WDialogFieldState(fine_boxes[i], gui::FieldReadOnly);
      if (free[i]) {
        gui::WDialogFieldState(trackbars[i], gui::FieldEnabled);
        gui::WDialogFieldState(fine_boxes[i], gui::FieldEnabled);
      }
      gui::WDialogFieldState(cell_fields[i], gui::FieldReadOnly);
    }
    gui::WDialogFieldState(start_button, gui::FieldDisabled);
    gui::WDialogFieldState(stop_button, gui::FieldEnabled);
    gui::WDialogFieldState(change_button, gui::FieldDisabled);
    return;
  }
  if (kind == gui::MsgPushButton && v1 == stop_button) {
    // The cell reached with the trackbars is kept and shown in the fields, so the next Start
    // continues from it.
    HKLGen_Init_Dialog();
    HKLGen_Put_Cell();
    gui::WMessageAccept(gui::MsgFieldChanged, false);
    redraw();
    return;
  }
  if (kind == gui::MsgPushButton && v1 == change_button) {
    HKLGen_Settings(error, message);
    if (error) {
      show_failure(message);
      return;
    }
    // A new space group may bring other constraints, so the cell is adapted to them and shown
    // again. Nothing is generated until Start.
    HKLGen_Init_Dialog();
    HKLGen_Put_Cell();
    return;
  }
  // Only a change that names the same field in both values is handled; the remaining messages are
  // ignored.
  if (kind != gui::MsgFieldChanged || v1 != v2) return;
  gui::WDialogSelect(Cell_Dialog);
  if (const auto bar = std::find(trackbars.begin(), trackbars.end(), v1); bar != trackbars.end()) {
    const int i = static_cast<int>(bar - trackbars.begin());
    int v = 0;
    gui::WDialogGetInteger(trackbars[i], v);
    const std::string system = lsu::trim(HKLGen_CrystalSys);
    if (free_parameters(system)[i]) {
      // Always calculated from the base and not from the last value, so repeated moves do not add
      // up and position 0 restores the start. With base 5, position 10 and divisor 200 this gives
      // 5 * 1.05 = 5.25.
      HKLGen_Cell[i] = HKLGen_Base[i] * (1.0f + static_cast<float>(v) / HKLGen_Divisor[i]);
      gui::WDialogPutReal(cell_fields[i], HKLGen_Cell[i], cell_format);
      // Moving a carries its dependent axes along: b in the tetragonal, trigonal and hexagonal
      // systems, b and c in the cubic one. Their trackbars and fields are set too, so that the
      // dialog shows one consistent cell.
      if (i == 0 && (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal" || system == "Cubic")) {
        for (int k = 1; k <= (system == "Cubic" ? 2 : 1); ++k) {
          gui::WDialogPutInteger(trackbars[k], v);
          HKLGen_Cell[k] = HKLGen_Cell[0];
          gui::WDialogPutReal(cell_fields[k], HKLGen_Cell[k], cell_format);
        }
      }
    }
    // Must come after the fields are written, because the calculation takes the free parameters
    // from the fields and not from HKLGen_Cell.
    HKLGen_Calculate(error, message);
    redraw();
    return;
  }
  if (const auto box = std::find(fine_boxes.begin(), fine_boxes.end(), v1); box != fine_boxes.end()) {
    const int i = static_cast<int>(box - fine_boxes.begin());
    // The present value becomes the new base and the trackbar goes back to 0, so changing the
    // divisor does not make the parameter jump.
    HKLGen_Base[i] = HKLGen_Cell[i];
    gui::WDialogPutInteger(trackbars[i], 0);
    int ticked = 0;
    gui::WDialogGetCheckBox(fine_boxes[i], ticked);
    if (ticked == 1) {
      // A larger divisor makes each step smaller, more so for lengths than for angles: position 10
      // moves a length of 5 to 5.005 and an angle of 90 to 90.45.
      HKLGen_Divisor[i] = i < 3 ? 10000.0f : 2000.0f;
      put_range(i, i < 3 ? "1%" : "5%");
    } else {
      HKLGen_Divisor[i] = 200.0f;
      put_range(i, "50%");
    }
  }
}

}  // namespace lumq_hklgen
