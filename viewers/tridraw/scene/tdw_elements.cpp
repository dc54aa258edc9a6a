// Element colours and radii, and the vector helpers of the structure viewer.
#include "tdw_elements.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tdw_elements {

namespace {

// find_element reads the second character without asking for the length, so a one-letter element
// must keep its trailing blank in the table.
struct Element_Row {
  const char* symbol;  // a capital and a blank, or a capital and a small letter
  float red, green, blue;
  float radius;
};

// Hydrogen to radon; neon and argon carry the default colour.
constexpr std::array<Element_Row, 86> element_table = {{
    {"H ", 0.80f, 0.80f, 0.80f, 0.37f},
    {"He", 0.80f, 0.80f, 0.80f, 0.32f},
    {"Li", 0.80f, 0.20f, 0.45f, 0.90f},
    {"Be", 0.10f, 0.50f, 0.65f, 0.50f},
    {"B ", 0.40f, 0.90f, 0.25f, 0.32f},
    {"C ", 0.60f, 0.60f, 0.60f, 0.77f},
    {"N ", 0.20f, 0.70f, 0.20f, 0.75f},
    {"O ", 0.80f, 0.10f, 0.10f, 1.26f},
    {"F ", 0.23f, 0.23f, 0.89f, 1.18f},
    {"Ne", 0.50f, 0.50f, 0.50f, 0.38f},
    {"Na", 0.70f, 0.70f, 0.15f, 1.21f},
    {"Mg", 0.70f, 0.00f, 0.74f, 0.86f},
    {"Al", 0.00f, 0.40f, 0.94f, 0.60f},
    {"Si", 0.50f, 0.50f, 0.24f, 1.11f},
    {"P ", 0.00f, 0.56f, 0.14f, 1.06f},
    {"S ", 0.90f, 0.90f, 0.05f, 1.84f},
    {"Cl", 0.05f, 0.90f, 0.10f, 1.67f},
    {"Ar", 0.50f, 0.50f, 0.50f, 0.71f},
    {"K ", 0.10f, 0.70f, 0.23f, 1.52f},
    {"Ca", 0.75f, 0.10f, 0.74f, 1.20f},
    {"Sc", 0.78f, 0.98f, 0.24f, 0.95f},
    {"Ti", 0.28f, 0.38f, 0.48f, 0.74f},
    {"V ", 0.68f, 0.22f, 0.11f, 0.81f},
    {"Cr", 0.18f, 0.45f, 0.87f, 0.75f},
    {"Mn", 0.68f, 0.07f, 0.68f, 0.81f},
    {"Fe", 0.62f, 0.31f, 0.01f, 0.75f},
    {"Co", 0.78f, 0.18f, 0.28f, 0.78f},
    {"Ni", 0.28f, 0.68f, 0.81f, 0.70f},
    {"Cu", 0.05f, 0.05f, 0.59f, 0.70f},
    {"Zn", 0.85f, 0.15f, 0.59f, 0.88f},
    {"Ga", 0.05f, 0.15f, 0.49f, 0.69f},
    {"Ge", 0.45f, 0.45f, 0.49f, 1.22f},
    {"As", 0.75f, 0.75f, 0.79f, 1.19f},
    {"Se", 0.95f, 0.15f, 0.59f, 1.98f},
    {"Br", 0.45f, 0.75f, 0.19f, 1.95f},
    {"Kr", 0.95f, 0.65f, 0.89f, 0.88f},
    {"Rb", 0.55f, 0.05f, 0.59f, 1.70f},
    {"Sr", 0.75f, 0.65f, 0.29f, 1.35f},
    {"Y ", 0.85f, 0.65f, 0.59f, 1.09f},
    {"Zr", 0.95f, 0.15f, 0.89f, 0.86f},
    {"Nb", 0.15f, 0.35f, 0.59f, 0.82f},
    {"Mo", 0.45f, 0.55f, 0.39f, 0.78f},
    {"Tc", 0.45f, 0.15f, 0.69f, 0.72f},
    {"Ru", 0.35f, 0.95f, 0.19f, 0.76f},
    {"Rh", 0.75f, 0.15f, 0.19f, 0.74f},
    {"Pd", 0.85f, 0.15f, 0.39f, 0.90f},
    {"Ag", 0.95f, 0.15f, 0.79f, 1.08f},
    {"Cd", 0.05f, 0.15f, 0.89f, 1.09f},
    {"In", 0.05f, 0.65f, 0.79f, 0.94f},
    {"Sn", 0.05f, 0.85f, 0.49f, 1.41f},
    {"Sb", 0.25f, 0.85f, 0.79f, 1.38f},
    {"Te", 0.15f, 0.45f, 0.39f, 2.21f},
    {"I ", 0.75f, 0.85f, 0.19f, 2.06f},
    {"Xe", 0.05f, 0.45f, 0.59f, 1.08f},
    {"Cs", 0.15f, 0.35f, 0.59f, 1.85f},
    {"Ba", 0.65f, 0.65f, 0.59f, 1.52f},
    {"La", 0.85f, 0.05f, 0.89f, 1.40f},
    {"Ce", 0.95f, 0.05f, 0.29f, 1.30f},
    {"Pr", 0.05f, 0.95f, 0.59f, 1.20f},
    {"Nd", 0.15f, 0.15f, 0.89f, 1.18f},
    {"Pm", 0.45f, 0.45f, 0.59f, 1.17f},
    {"Sm", 0.25f, 0.85f, 0.09f, 1.15f},
    {"Eu", 0.85f, 0.15f, 0.59f, 1.25f},
    {"Gd", 0.15f, 0.75f, 0.19f, 1.13f},
    {"Tb", 0.55f, 0.55f, 0.59f, 1.12f},
    {"Dy", 0.85f, 0.85f, 0.06f, 1.10f},
    {"Ho", 0.35f, 0.45f, 0.59f, 1.10f},
    {"Er", 0.45f, 0.75f, 0.59f, 1.08f},
    {"Tm", 0.75f, 0.15f, 0.09f, 1.07f},
    {"Yb", 0.12f, 0.65f, 0.49f, 1.15f},
    {"Lu", 0.85f, 0.85f, 0.59f, 1.05f},
    {"Hf", 0.95f, 0.35f, 0.69f, 0.85f},
    {"Ta", 0.55f, 0.15f, 0.59f, 0.83f},
    {"W ", 0.75f, 0.95f, 0.79f, 0.76f},
    {"Re", 0.55f, 0.45f, 0.59f, 0.72f},
    {"Os", 0.85f, 0.95f, 0.59f, 0.70f},
    {"Ir", 0.05f, 0.05f, 0.59f, 0.76f},
    {"Pt", 0.55f, 0.05f, 0.59f, 0.82f},
    {"Au", 0.55f, 0.45f, 0.59f, 1.00f},
    {"Hg", 0.45f, 0.45f, 0.59f, 1.16f},
    {"Tl", 0.15f, 0.05f, 0.59f, 1.48f},
    {"Pb", 0.05f, 0.75f, 0.59f, 1.33f},
    {"Bi", 0.85f, 0.65f, 0.59f, 1.46f},
    {"Po", 0.35f, 0.35f, 0.59f, 1.08f},
    {"At", 0.15f, 0.65f, 0.89f, 0.76f},
    {"Rn", 0.35f, 0.35f, 0.59f, 1.20f},
}};

// These two stand in when find_element returns null. Colours in the table have no alpha, so
// element_colour adds 1 itself, while this constant already carries it.
constexpr colour4 default_colour = {0.50f, 0.50f, 0.50f, 1.0f};
constexpr float default_radius = 1.00f;

// The row whose symbol the two characters give exactly: "X ", "Xy" or "XY".
const Element_Row* find_element(std::string_view symbol) {
  // Cutting and padding bring the text to the width of the table's symbols: "C" becomes "C ",
  // "Fe3" becomes "Fe", and an empty text becomes two blanks, which match no row.
  std::string s(symbol.substr(0, 2));
  s.resize(2, ' ');
  for (const Element_Row& row : element_table) {
    const std::string_view form = row.symbol;
    if (s == form) return &row;
    // A blank has no capital form, so a one-letter symbol can match only exactly, by the test
    // above.
    const bool two_letters = form[1] != ' ';
    // The table's small letter is raised to its capital by the distance between the two alphabets:
    // 'e' - 'a' + 'A' is 'E', so "FE" finds iron. In the same way "CO" is cobalt and not carbon.
    // The first letter is compared as it stands, so "fe" finds nothing.
    if (two_letters && s[0] == form[0] && s[1] == form[1] - 'a' + 'A') return &row;
  }
  return nullptr;
}

}  // namespace

// The row points into the constant table, so nothing has to be released and the pointer cannot go
// stale.
colour4 element_colour(std::string_view symbol) {
  const Element_Row* row = find_element(symbol);
  return row ? colour4{row->red, row->green, row->blue, 1.0f} : default_colour;
}

float element_radius(std::string_view symbol) {
  const Element_Row* row = find_element(symbol);
  return row ? row->radius : default_radius;
}

// The zero test guards the division. true_edges in the hull module relies on it: a triangle
// without area gets a zero normal there instead of NaN components.
vec3<float> unit_vector(const vec3<float>& v) {
  const float length = vector_length(v);
  if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
  return {v[0] / length, v[1] / length, v[2] / length};
}

float vector_length(const vec3<float>& v) { return std::sqrt(dot_product(v, v)); }

float dot_product(const vec3<float>& a, const vec3<float>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The arrows of the magnetic atoms are turned and stretched by this result. For (1, 0, 1) r is
// 1.414, the azimuth 0 and the elevation 90 - 45 = 45; for (0, 0, -2) they are 2, 0 and 90 - 180 =
// -90.
Direction_Angles direction_angles(const vec3<float>& v) {
  // 180 divided by pi, from radians to degrees.
  constexpr float degrees = 57.29578f;
  Direction_Angles d;
  d.r = vector_length(v);
  // On the z axis the azimuth has no meaning and keeps the 0 of its initialiser.
  if (v[0] != 0.0f || v[1] != 0.0f) d.azimuth = std::atan2(v[1], v[0]) * degrees;
  // This value stays for the zero vector alone, because the next line replaces it whenever there
  // is a length to divide by.
  d.elevation = 90.0f;
  // Rounding can push z / r slightly beyond 1 in size, where acos gives NaN; the clamp keeps the
  // argument in its domain.
  if (d.r != 0.0f) d.elevation = 90.0f - std::acos(std::clamp(v[2] / d.r, -1.0f, 1.0f)) * degrees;
  return d;
}

}  // namespace tdw_elements
