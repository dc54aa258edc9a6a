#pragma once
// The texts of lumeo's plot: the axis legends and the main title, and the
// legend that names each shown curve beside a sample of its marker and line.

namespace lmo_text {

// The X legend (the standard 2theta, time-of-flight and sin(theta)/lambda legends with their Greek
// letters), the Y legend and the main title, on a drawing target.
void display_legendes(int target);

// The number and title of every shown curve in drawing order, one line each, with a sample of its
// marker and line; headed by the profile file's name in a refinement plot.
void display_file_name(int target);

}  // namespace lmo_text
