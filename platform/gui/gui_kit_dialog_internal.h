#pragma once
// What the two sources of the kit's dialogs share: the loaded dialogs and
// their fields.

#include "gui_kit.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

class QEventLoop;
class QLabel;

namespace gui::detail {

// Spins whose Page Up and Page Down step by a page step of their own.
template <class Spin, class Value>
class PagedSpin : public Spin {
 public:
  void SetPageStep(Value page_step) { page_step_ = page_step; }

  void stepBy(int steps) override {
    if (std::abs(steps) != 10) return Spin::stepBy(steps);  // 10: a page, as Qt counts it
    this->setValue(this->value() + (steps > 0 ? page_step_ : -page_step_));
  }

 private:
  Value page_step_ = 10;
};

using IntegerSpin = PagedSpin<QSpinBox, int>;

// Real spins show the decimals of their format. One that keeps typed decimals
// holds up to Typed_Decimals of them, typed or put, and shows those beyond the
// format's only when its value has them.
class RealSpin : public PagedSpin<QDoubleSpinBox, double> {
 public:
  static constexpr int Typed_Decimals = 6;

  void KeepTypedDecimals(int shown) {
    shown_ = shown;
    setDecimals(std::max(shown, Typed_Decimals));
  }

  QString textFromValue(double value) const override {
    if (shown_ < 0) return QDoubleSpinBox::textFromValue(value);
    int d = shown_;
    while (d < decimals() && std::abs(value * std::pow(10.0, d) - std::round(value * std::pow(10.0, d))) > 1e-6) ++d;
    return locale().toString(value, 'f', d);
  }

 private:
  int shown_ = -1;  // the decimals always shown; -1: the spin's own
};

// One field of a loaded dialog.
struct Field {
  DialogField def;             // its table entry
  QWidget* widget = nullptr;   // the control
  QLabel* label = nullptr;     // its caption in front of it, when it has one
  std::vector<int> group;      // radio buttons: the fields of the group in order
  int state = FieldEnabled;
  int background = -1;         // the background colour given to it; -1 the default
  std::optional<double> low;   // range of edit fields
  std::optional<double> high;
};

// A loaded dialog: the body holding its fields and, when it is shown as a
// window of its own, the window around the body.
struct Dialog {
  int id = 0;
  int owner = 0;                 // the dialog whose tab control holds this page; 0 for none
  QPointer<QWidget> body;
  QPointer<QDialog> window;
  std::map<int, Field> fields;
  std::vector<int> pages;        // the pages of its tab controls
  QEventLoop* modal_loop = nullptr;  // running while the dialog is shown modal
  int modal_button = 0;
};

// The loaded dialog of that number; nullptr when it is not loaded.
Dialog* LoadedDialog(int dialog_id);

// The field of the current dialog; nullptr with ErrNoDialog or ErrNoField set when there is none.
Field* CurrentField(int field);

// Whether a field is of one of the kinds; sets ErrFieldKind when not.
bool IsKind(const Field& field, std::initializer_list<int> kinds);

// Applies a FieldState to a field and its label.
void ApplyState(Field& field, int state);

// Whether a field has something to show (a picture an image or a size).
bool Shows(const Field& field);

// Applies colours (red + 256 green + 65536 blue; -1 the default) to a widget.
void ApplyColours(QWidget* widget, int text_colour, int background_colour);

// Whether a number lies in the field's range; sets ErrOutOfRange when not.
bool InRange(const Field& field, double value);

}  // namespace gui::detail
