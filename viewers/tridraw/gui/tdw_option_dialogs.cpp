// The option dialogs: box limits, graphics quality and shine, lamp, moment
// arrows, and the position of the axes. Their settings last while the
// program runs; no file keeps them.
#include <array>
#include <cstddef>

#include "gui_kit.h"
#include "tdw_cell.h"
#include "tdw_dialogs.h"
#include "tdw_document.h"
#include "tdw_resources.h"
#include "tdw_shapes.h"
#include "tdw_view.h"

namespace tdw_dialogs {

namespace {

using namespace tdw_resources;

// The order is red, green, blue: index_of turns a field into the index of the colour component it
// sets.
constexpr std::array<int, 3> specular_fields = {FieldSpecularRed, FieldSpecularGreen, FieldSpecularBlue};
constexpr std::array<int, 3> lamp_position_fields = {FieldLampX, FieldLampY, FieldLampZ};
constexpr std::array<int, 3> lamp_colour_fields = {FieldLampRed, FieldLampGreen, FieldLampBlue};
constexpr std::array<int, 3> axes_position_fields = {FieldAxesX, FieldAxesY, FieldAxesZ};

// Reads from the dialog selected last, so the caller must select the field's dialog first. The
// result is 0 if the kit leaves value untouched.
int get_integer(int field) {
  int value = 0;
  gui::WDialogGetInteger(field, value);
  return value;
}

float get_real(int field) {
  double value = 0.0;
  gui::WDialogGetReal(field, value);
  return static_cast<float>(value);
}

// The index of the field among the three, or -1.
int index_of(const std::array<int, 3>& fields, int field) {
  // A miss is normal: callers try a field against each group in turn and act only on an index of 0
  // or more.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) return static_cast<int>(i);
  return -1;
}

// A track-bar position of a value in 0..1 (or a proportion of the arrow), in single precision
// and truncated, as the settings are reals of 32 bits.
int position_of(double value) { return static_cast<int>(static_cast<float>(value) * 100.0f); }

// Quality and shininess are used as whole numbers; the specular sliders are percentages, so 29 is
// stored as 0.29.
void graphics_changed(int field) {
  gui::WDialogSelect(DlgGraphics);
  const int value = get_integer(field);
  if (field == FieldQuality) tdw_shapes::set_quality(value);
  if (field == FieldShininess) tdw_view::shininess = value;
  if (const int i = index_of(specular_fields, field); i >= 0)
    tdw_view::specular_colour[static_cast<std::size_t>(i)] = static_cast<float>(value) / 100.0f;
}

// The value is read inside each branch because position fields are real spinners and colour fields
// integer sliders, each with its own getter.
void lamp_changed(int field) {
  gui::WDialogSelect(DlgLamp);
  if (const int i = index_of(lamp_position_fields, field); i >= 0)
    tdw_view::lamp_position[static_cast<std::size_t>(i)] = get_real(field);
  if (const int i = index_of(lamp_colour_fields, field); i >= 0)
    tdw_view::lamp_colour[static_cast<std::size_t>(i)] = static_cast<float>(get_integer(field)) / 100.0f;
}

// The position spinners of dialog 106 move the common start of the axes (fractional).
void axes_changed(int field) {
  gui::WDialogSelect(DlgAxes);
  // Other controls of the dialog give -1 and change nothing. The pointer is tested before origin
  // is touched, as there may be no axes object.
  if (const int i = index_of(axes_position_fields, field); i >= 0 && tdw_cell::axes_object)
    tdw_cell::axes_object->origin[static_cast<std::size_t>(i)] = get_real(field);
}

// The slider value goes to the setters undivided, though fill_option_dialogs multiplies the stored
// sizes by 100 to show them.
void moment_changed(int field) {
  gui::WDialogSelect(DlgMoment);
  const int value = get_integer(field);
  if (field == FieldArrowLength) tdw_shapes::set_head_length(value);
  if (field == FieldArrowWidth) tdw_shapes::set_head_radius(value);
  if (field == FieldMomentRadius) tdw_shapes::set_shaft_radius(value);
}

}  // namespace

void fill_option_dialogs() {
  gui::WDialogSelect(DlgGraphics);
  gui::WDialogPutInteger(FieldQuality, tdw_shapes::sphere_slices);
  gui::WDialogPutInteger(FieldShininess, tdw_view::shininess);
  // Reverses the division in graphics_changed: 0.29f times 100.0f rounds to 29.0f before
  // truncation, so the slider returns to 29.
  for (std::size_t i = 0; i < 3; ++i) gui::WDialogPutInteger(specular_fields[i], position_of(tdw_view::specular_colour[i]));
  gui::WDialogSelect(DlgLamp);
  for (std::size_t i = 0; i < 3; ++i) {
    gui::WDialogPutReal(lamp_position_fields[i], tdw_view::lamp_position[i], "(f8.2)");
    gui::WDialogPutInteger(lamp_colour_fields[i], position_of(tdw_view::lamp_colour[i]));
  }
  gui::WDialogSelect(DlgMoment);
  gui::WDialogPutInteger(FieldArrowWidth, position_of(tdw_shapes::head_radius));
  // The slider shows the head's share, the rest of an arrow of length 1: a shaft of 0.75 gives 25.
  gui::WDialogPutInteger(FieldArrowLength, position_of(1.0 - tdw_shapes::shaft_length));
  gui::WDialogPutInteger(FieldMomentRadius, position_of(tdw_shapes::shaft_radius));
  gui::WDialogSelect(DlgMain);
}

void apply_box_dialog() {
  gui::WDialogSelect(DlgBox);
  std::array<float, 6> b{};
  // box_fields runs min, max for X, Y and Z, the argument order of set_box_limits.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = get_real(box_fields[i]);
  tdw_view::set_box_limits(b[0], b[1], b[2], b[3], b[4], b[5]);
  gui::WDialogSelect(DlgMain);
}

// Only the position is read here; the colour sliders act through lamp_changed.
void apply_lamp_dialog() {
  gui::WDialogSelect(DlgLamp);
  for (std::size_t i = 0; i < 3; ++i) tdw_view::lamp_position[i] = get_real(lamp_position_fields[i]);
  gui::WDialogSelect(DlgMain);
}

// A change to one box spinner applies all six limits, so that case ignores the field number.
void option_field_changed(int dialog, int field) {
  switch (dialog) {
    case DlgBox: apply_box_dialog(); break;
    case DlgGraphics: graphics_changed(field); break;
    case DlgLamp: lamp_changed(field); break;
    case DlgMoment: moment_changed(field); break;
    case DlgAxes: axes_changed(field); break;
    default: break;
  }
  // The handlers leave their own dialog selected; later field calls count on the main one.
  gui::WDialogSelect(DlgMain);
}

}  // namespace tdw_dialogs
