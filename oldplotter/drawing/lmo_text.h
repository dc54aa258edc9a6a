#pragma once
// The texts of lumeo's plot: the axis legends and the main title, and the
// legend that names each shown curve beside a sample of its marker and line,
// and the labels of the reflection ticks (indices, positions, d spacings).

#include <string>
#include <vector>

namespace lmo_text {

// The X legend (the standard 2theta, time-of-flight and sin(theta)/lambda legends with their Greek
// letters), the Y legend and the main title, on a drawing target.
void display_legendes(int target);

// The number and title of every shown curve in drawing order, one line each, with a sample of its
// marker and line; headed by the profile file's name in a refinement plot.
void display_file_name(int target);

// A label of a reflection tick: its top-left corner in window fractions and its text.
struct reflexion_label {
  float x = 0.0f, y = 0.0f;
  std::string text;
};

// The labels of the reflections in the frame, as the reflection-text switches ask: the indices
// (coincident reflections joined in one label, a propagation vector named), the positions and the
// d spacings. Each label stands above the observed and calculated profile at its reflection, whose
// height is kept as the point of the curve after the reflections.
std::vector<reflexion_label> reflexion_labels();

// Writes the reflection labels on a drawing target in the reflections' font, angle and colour.
void display_reflexion_text(int target);

// Whether any reflection text is asked for (the indices, the positions or the d spacings).
bool reflexion_text_on();

}  // namespace lmo_text
