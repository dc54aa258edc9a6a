// Shared pieces of the final-output writers: the profile-parameter slots they
// read, the shifts of a pattern, and formatted writing on a unit.
#ifndef FINAL_OUTPUT_INTERNAL_H
#define FINAL_OUTPUT_INTERNAL_H

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "final_output.h"
#include "readable_lines.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace final_output {

// Slots of the profile parameters of a phase in a pattern (Prof_Par).
inline constexpr int Slot_Scale = 1;
inline constexpr int Slot_X = 15, Slot_Y = 16, Slot_Shape1 = 17, Slot_LorStr = 33;
inline constexpr int Slot_Asy1 = 14, Slot_Asy2 = 35, Slot_Asy3 = 36, Slot_Asy4 = 37;
inline constexpr int Slot_S_L = 41, Slot_D_L = 42;
inline constexpr int Slot_Etar0 = 49, Slot_Xr = 50;
inline constexpr int Slot_Zero_ph = 95, Slot_SyCos_ph = 96, Slot_SySin_ph = 97;

inline constexpr float Deg_Per_Rad = 57.2958f;

// The instrumental zero of pattern p from its resolution file (0 when none).
float Instrumental_Zero(int p);

// The Berar-Baldinozzi asymmetry factor of phase n in pattern p at 2theta tth
// (degrees) and offset delta from a peak of width fwhm; at least 1e-4.
float Asymmetry_Factor(int p, int n, float tth, float delta, float fwhm);
// The shape of reflection h of phase n in pattern p at the given peak
// position, as the profile calculation sets it for the phase's code.
Peak_Shape_State Reflection_Shape(int p, int n, int h, float position);
// The normalised peak shape of the code at q = delta^2 / H^2 for the state and
// the point at delta from the peak, from the profile calculation (0 when the
// run has none).
float Shape_Value(const Peak_Shape_State& state, int code, float q, float delta);
// The same in two steps for the points of one reflection: Set_Shape once, then
// Shape_At at each point; the values are those of Shape_Value.
void Set_Shape(const Peak_Shape_State& state, int code);
inline float Shape_At(const Peak_Shape_State& state, int code, float q, float delta) {
  if (!Service.Peak_Shape_At) return Shape_Value(state, code, q, delta);
  return Service.Peak_Shape_At(state, code, q, delta);
}
// Shape_At at the n points q[k], delta[k] of one reflection, into out[k].
inline void Shape_Row(const Peak_Shape_State& state, int code, const float* q, const float* delta, float* out, int n) {
  if (Service.Peak_Shape_Row) return Service.Peak_Shape_Row(state, code, q, delta, out, n);
  for (int k = 0; k < n; ++k) out[k] = Shape_At(state, code, q[k], delta[k]);
}

// Writes items by a format text on a unit, one line per record.
template <class... Items>
void put(int unit, std::string_view format, const Items&... items) {
  runtime_io::write_formatted(unit, format, items...);
}

// The nearest integer, halves away from zero, bounded to the int range.
int nint(double x);

// Columns fitted to their values (times of flight of a million
// microseconds, a thousand million counts). A free-format column widens
// where a value would not fit its field with `blanks` blanks before it; a
// column whose width a reader holds to keeps it, its values taking fewer
// decimals instead.

// The width of a column of Fw.d fields: w, or the width that writes each
// value whole with `blanks` blanks before it.
int Fitted_Width(int w, int d, std::span<const float> values, int blanks = 1);
// The width of a column of Iw fields: w, or the width that writes each
// value with `blanks` blanks before it.
int Fitted_Integer_Width(int w, std::span<const long long> values, int blanks = 1);
// The value in exactly w columns for a reader that holds to them: Fw.d, or
// the most decimals below d that leave `blanks` blanks before it, or with no
// decimal in the whole field, or else its exponent form ("1.234E9", which a
// Fw.d field reads) in the field.
std::string Fixed_Width_Field(float value, int w, int d, int blanks = 1);
// Lines laid out for a reader that takes their numbers as words (readable_lines).
using readable_lines::Put_Readable;
using readable_lines::Readable_Line;
using readable_lines::Readable_Writer;

// Fixed_Width_Field of each value, one after the other.
std::string Fixed_Width_Fields(std::span<const float> values, int w, int d, int blanks = 1);
// Writes the values on the unit as Fixed_Width_Fields, per_line to a line,
// the text `after` between two fields (as the 1X of (8(F7.d,1X)), which the
// end of a record drops).
void Fixed_Width_Lines(int unit, std::span<const float> values, int per_line, int w, int d, int blanks = 1,
                       std::string_view after = {});

}  // namespace final_output

#endif
