#pragma once
// What the sources of the plot engine share: the walk over the curves in drawing order.
#include "lmo_plot.h"

namespace lmo_plot {

// Calls f with every curve index from ipat_first to ipat_last in steps of ipat_step.
template <class F>
void for_each_curve(F&& f) {
  for (int k = ipat_first; ipat_step > 0 ? k <= ipat_last : k >= ipat_last; k += ipat_step) f(k);
}

// Installs the commands of the plot's look, its printing, the text viewer and the plot-window buttons.
void install_commands();

}  // namespace lmo_plot
