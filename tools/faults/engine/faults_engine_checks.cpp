// Diagnostics of the engine: the warnings about atoms that sit on top of each
// other or reach into the next layer, and the interactive point queries that
// show the form factors and wave functions behind an intensity.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_iostat.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;
using detail::say_format;

// ---------------------------------------------------------------- atom overlap

namespace {

// A fractional coordinate reduced to [0, 1); values within 1e-5 below 1 become 0.
double reduced(double x) {
  // Subtracting the floor also folds negative coordinates, so -0.25 becomes 0.75.
  double r = x - std::floor(x);
  // A coordinate such as 0.999999, which is 0 up to rounding, would otherwise seem almost a whole
  // cell away from an atom stored at 0.
  if (r > 1.0 - 1.0e-5) r = 0.0;
  return r;
}

struct site {
  double x, y, z;
  int atom;     // the atom of the layer this entry stands for
  bool image;   // the inverted partner of a centrosymmetric layer
};

}  // namespace

// Works in two passes: pairs of atoms inside each unique layer, then the gap between layers joined
// by a transition. Only x and y are reduced to one cell, because a layer repeats in its plane but
// not along z.
void CHECK_ATOM_OVERLAP() {
  say(" => Checking for conflicts in atomic positions . . .");
  constexpr int max_errors = 100;
  int conflicts = 0;
  for (int j = 1; j <= n_unique_layers; ++j) {
    const int n = layer_atom_count(j);
    std::vector<site> sites;
    for (int k = 1; k <= n; ++k)
      sites.push_back({reduced(atom_pos(1, k, j)), reduced(atom_pos(2, k, j)), atom_pos(3, k, j), k, false});
    if (layer_symmetry(j) == CENTRO)
      for (int k = 1; k <= n; ++k)
        sites.push_back({reduced(-atom_pos(1, k, j)), reduced(-atom_pos(2, k, j)), -atom_pos(3, k, j), k, true});
    // The first n entries of sites are the stored atoms and the images follow, so p never starts
    // at an image: two images are exactly as far apart as their originals. An atom does meet its
    // own image, at q = n + p, which catches atoms close to the inversion centre.
    for (int p = 1; p <= n; ++p)
      for (int q = p + 1; q <= static_cast<int>(sites.size()); ++q) {
        const site& a = sites[p - 1];
        const site& b = sites[q - 1];
        // Fractional differences are scaled by the cell edges and tested axis by axis, so the
        // region is a box, not a sphere. With cell_a = 5, a difference of 0.01 in x is 0.05 and
        // counts as close.
        if (std::abs(a.x - b.x) * cell_a > 0.1 || std::abs(a.y - b.y) * cell_b > 0.1 ||
            std::abs(a.z - b.z) * cell_c > 0.1)
          continue;
        const double occupancy = atom_occupancy(a.atom, j) + atom_occupancy(b.atom, j);
        // Atoms may share a site as long as their occupancies add up to no more than 1: 0.5 + 0.5
        // passes, 0.7 + 0.5 = 1.2 is reported. The margin absorbs rounded fractions.
        if (occupancy <= 1.0 + 1.0e-4) continue;
        ++conflicts;
        say_format("(A,A,A,I3,A,A,A,I3,A)", " WARNING: Atom ", lsu::trim(atom_label(b.atom, j)), " (number ",
                   atom_serial(b.atom, j), ") and atom ", lsu::trim(atom_label(a.atom, j)), " (number ",
                   atom_serial(a.atom, j), ")");
        say_format("(A,A,I2)", "          ", b.image ? "(inverted) are too close in layer" : "are too close in layer",
                   j);
        say_format("(A,G12.5)", " Their combined occupancy is ", occupancy);
        // Tested after the message is written, so conflict 101 is still printed. The return also
        // skips the check between layers.
        if (conflicts > max_errors) {
          say_format("(A,I5)", " => WARNING: Number of errors exceeds ", max_errors);
          return;
        }
      }
  }
  for (int i = 1; i <= n_layer_types; ++i)
    for (int j = 1; j <= n_layer_types; ++j) {
      if (i == j || !trans_exists(j, i)) continue;
      // Distance from the top of layer i to the bottom of layer j stacked on it. With a z step of
      // 0.4, a top at 0.3, a bottom at -0.2 and cell_c = 10, it is (0.4 - 0.3 - 0.2) * 10 = -1,
      // which gives a warning.
      const double gap =
          (trans_vector(3, j, i) - layer_top_z(layer_unique(i)) + layer_bottom_z(layer_unique(j))) * cell_c;
      if (gap <= -0.1) say_format("(A,I3,A,I3)", " WARNING: Atoms from layer", j, " extend into layer", i);
    }
  if (conflicts == 0) say(" => No overlap of atoms has been detected");
}

// ---------------------------------------------------------------- point queries

void POINT(bool& ok) {
  ok = true;
  for (;;) {
    say("");
    int h = 0, k = 0;
    double l = 0.0;
    double s2 = 0.0;
    // Repeats until a usable point is entered. End of input leaves with ok still true, while an
    // unreadable line just brings the prompt back.
    for (;;) {
      runtime_units::write_no_advance(screen_unit, " Enter h, k, l : ");
      const int ios = runtime_io::read_list(input_unit, h, k, l);
      if (ios == runtime_iostat::iostat_end) return;
      if (ios != runtime_iostat::iostat_ok) continue;
      s2 = detail::q2(h, k, l);
      if (s2 < 0.0) {
        say(runtime_format::list_directed("ERROR: In POINT(), 1/d**2 = ", s2));
        ok = false;
        return;
      }
      // Bragg's law gives sin(theta) = lambda * sqrt(s2) / 2, which may not exceed 1. For lambda =
      // 2 the limit is s2 = 1.
      if (s2 > 4.0 / (lambda * lambda)) {
        say_format("(1X,2I3,G12.5,A)", h, k, l, " exceeds 180 degree scattering angle!");
        say(" Re-enter. . . ");
        continue;
      }
      if (h == 0 && k == 0 && radiation_kind == ELECTRON && s2 <= 1.0e-4) {
        say(" Cannot integrate across the origin for electron radiation");
        say(" Re-enter. . .");
        continue;
      }
      break;
    }
    // These two calls fill the tables that the form factors and the intensity kernels read, so
    // they must come first and be repeated for every new h and k.
    ATOM_HK_PHASES(h, k);
    HK_TRANSITION_PHASES(h, k);
    LAYER_FORM_FACTORS(layer_ff, s2, l);
    double I = 0.0;
    if (recursive) {
      I = detail::intens(layer_ff.data(), h, k, l, ok);
      if (!ok) return;
    } else {
      I = detail::inten2(layer_ff.data(), h, k, l, ok);
    }
    // The minimum keeps asin defined when rounding lifts the sine just above 1 at the limit of
    // backscattering.
    const double two_theta = 2.0 * std::asin(std::min(1.0, 0.5 * lambda * std::sqrt(s2)));
    if (radiation_kind == X_RAY) I *= detail::polarisation(s2);
    say_format("(1X,A,G12.5,A)", "2theta = ", two_theta * rad2deg, " degrees");
    if (s2 > 0.0) say_format("(1X,A,G12.5)", "d = ", 1.0 / std::sqrt(s2));
    say_format("(1X,A,G12.5)", "1/d = ", std::sqrt(s2));
    say("");
    say(" Layer scattering factors");
    for (int i = 1; i <= n_layer_types; ++i)
      say_format("(1X,A,I2,A,G14.7,A,G14.7,A)", "f(", i, ") = (", layer_ff(i).real(), ",", layer_ff(i).imag(), ")");
    say("");
    // The kernels leave these values behind as a side effect: intens fills wave_fn, inten2 sets
    // seq_amplitude. Only the one that has just run is current.
    if (recursive) {
      say(" Average scattered wavefunctions");
      for (int i = 1; i <= n_layer_types; ++i)
        say_format("(1X,A,I2,A,G14.7,A,G14.7,A)", "psi(", i, ") = (", wave_fn(i).real(), ",", wave_fn(i).imag(), ")");
    } else {
      say_format("(1X,A,A,G14.7,A,G14.7,A)", "Crystal wavefunction", " psi = (", seq_amplitude.real(), ",",
                 seq_amplitude.imag(), ")");
    }
    say("");
    say_format("(1X,A,2I3,G12.5,A,G14.7)", "Intensity at ", h, k, l, " = ", I);
    runtime_units::write_no_advance(screen_unit, " Another point? (y/n)");
    std::string answer;
    if (runtime_units::read_line(input_unit, answer) != runtime_iostat::iostat_ok) return;
    answer = lsu::adjustl(answer);
    if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) return;
  }
}

}  // namespace faults_engine
