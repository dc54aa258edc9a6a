#pragma once
// The texts of lumeo's plot: the axis legends and the main title, and the
// legend that names each shown curve beside a sample of its marker and line,
// and the labels of the reflection ticks (indices, positions, d spacings).

#include "latx_bounded_array.h"

#include <string>
#include <vector>

namespace lmo_text {

// The X legend (the standard 2theta, time-of-flight and sin(theta)/lambda legends with their Greek
// letters), the Y legend and the main title, on a drawing target.
void display_legendes(int target);

// The number and title of every shown curve in drawing order, one line each, with a sample of its
// marker and line; headed by the profile file's name in a refinement plot.
void display_file_name(int target);

// The name, without its folder, of the result file whose curves are plotted: the heading of their
// legend on the screen and in the HPGL and PostScript copies, whatever file was written since.
std::string result_file_name();

// The legend of curve k in the lists of curves (the plot and its HPGL and PostScript copies): its
// title, or the name of its file when it was read without one.
std::string curve_legend(int k);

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

// The wavelength of the labels' d spacings: the current curve's of a single file, else the first
// shown curve's (the last one found while none is shown).
float reflexion_wavelength();

// The height of the profile at a reflection at x: the highest of the observed curve's two points
// before and its point after x, and the calculated curve's point after x.
float profile_height(float x);

// Whether a phase's switch (of lp::display_indices, display_position, display_d) is on; the
// reflections of no phase or of a reflections file have none to turn them off.
bool phase_switch(const latx::barray1<int>& table, int phase);

// The position part of the label of a reflection at x of a phase: the position (F12.4) alone
// when no d can be given (no wavelength or a converted X space), else the position and
// " [d = ... A]" as the phase's switches ask.
std::string reflexion_position_text(float x, int phase, float lambda);

// Whether any reflection text is asked for (the indices, the positions or the d spacings).
bool reflexion_text_on();

}  // namespace lmo_text
