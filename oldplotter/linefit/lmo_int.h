#pragma once
// lumeo's integration of a region of the current pattern above the straight background line that
// two clicks of the integration mode place: the integrated intensity with its positive and
// negative parts and its error, the centroid, the highest intensity and the integral breadth,
// shown in a window, logged and appended to the mode's results file.

namespace lmo_int {

// The results of the last integration.
struct integration_result {
  int points = 0;
  float area = 0.0f, positive = 0.0f, negative = 0.0f, error = 0.0f;
  float centroid = 0.0f, y_max = 0.0f, breadth = 0.0f;
  bool has_error = false;
};
inline integration_result last;

// Integrates between the points first and second (either order; the caller's values are put in
// order) of the current pattern.
void calcul_integration(int& first, int& second);

// Hands calcul_integration to the integration mode of the plot.
void install();

}  // namespace lmo_int
