// The generated tables of published data (calc_atomdata_tables.cpp, written by
// scripts/gen_calc_atomdata_tables.py).
#ifndef CALC_ATOMDATA_INTERNAL_H
#define CALC_ATOMDATA_INTERNAL_H

#include <string>
#include <string_view>

namespace calc_atomdata::detail {

struct Ionic_Radius_Row {
  const char* ion;
  const char* ec;
  const char* CN;
  const char* SP;
  float CR, IR;
};
// Mass attenuation coefficients (cm2/g) and total interaction cross sections
// (barns) of elements 1 to 98, anodes Ag Mo Cu Ni Co Fe Cr; -1 when not tabulated.
struct Xray_Attenuation_Row {
  float mac[7];
  float tics[7];
};
// Energy (eV), Re(b), Im(b), |b| (fm).
struct Rare_Earth_Point {
  float e, re, im, mod;
};

constexpr int shannon_row_count = 497;
extern const Ionic_Radius_Row shannon_rows[shannon_row_count];
extern const Xray_Attenuation_Row xray_rows[98];
extern const Rare_Earth_Point rare_earth_points[748];
extern const int rare_earth_counts[14];

// Fixed-point field w wide with d decimals (asterisks when it does not fit).
std::string real_field(float v, int w, int d);
std::string int_field(int v, int w);
// A line to the screen and the log, trailing blanks removed.
void out(std::string_view line);

}  // namespace calc_atomdata::detail

#endif
