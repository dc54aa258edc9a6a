// Distances of a cell atom set whose atoms are all given in the cell: cell
// and centring translations only, the distinct distances by species pair and
// the neighbour matrix.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_geometry.h"
#include "latx_module_error.h"

namespace latx_geometry {

namespace {

using latx_atoms::Cell_Atom_Set_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using runtime_io::write_formatted;
using runtime_units::write_line;
namespace search = latx_crystal_search_internal;

// Neighbours allowed per atom: 3 nint(0.74048 (dmax / 1.1)^3), in single precision.
int neighbour_limit(float dmax) {
  // For dmax = 2.2 the ratio is 2, f is 5.92, and the limit is 3 * 6 = 18.
  const float a = dmax / 1.1f;
  const float f = a * (a * (a * 0.74048f));
  return 3 * search::nint(f);
}

// Adds d to the distinct distances unless a stored one within 0.001 A has the same species pair.
void add_distinct(Cell_Atom_Set_Type& ac, int& count, float d, const std::string& li, const std::string& lk) {
  // A distance is compared with the stored value, which is not averaged or moved. After 1.5000,
  // the same pair at 1.5008 is dropped, while 1.5016 becomes a new entry. An equal distance
  // between other species gets its own entry.
  for (int r = 1; r <= count; ++r)
    if (std::fabs(d - ac.distinct_distance(r)) <= 0.001f && latx_atoms::Match_Label_Pair(li, lk, ac.distinct_pair(r)))
      return;
  ++count;
  ac.distinct_distance(count) = d;
  ac.distinct_pair(count) = search::fit_width(latx_atoms::Make_Label_Pair(li, lk), 20);
}

void write_neighbour_matrix(int unit, int n, const latx::barray2<int>& matrix) {
  for (const char* line : {"", "", " -------------------", " Neighbouring matrix", " -------------------", ""})
    write_line(unit, line);
  // The repeat count in the format must be at least 1, also for an empty atom set.
  const std::string count = std::to_string(std::max(n, 1));
  // Holds the column numbers 1 to n for the heading first, and is then reused for each row of the
  // matrix.
  std::vector<int> numbers(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) numbers[static_cast<std::size_t>(k - 1)] = k;
  write_formatted(unit, "(5x," + count + "i3)", numbers);
  write_line(unit, "");
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) numbers[static_cast<std::size_t>(k - 1)] = matrix(i, k);
    write_formatted(unit, "(i3,2x," + count + "i3)", i, numbers);
  }
  write_line(unit, "");
}

}  // namespace

// Fills the neighbour lists, counts and distinct distances of the atom set, and prints the matrix
// when a positive unit is given. The operators of the group are not applied, so the set must
// already hold every atom of the cell.
void P1_dist(float dmax, const Cell_Type& cell, const Space_Group_Type& spg, Cell_Atom_Set_Type& ac,
             std::optional<int> unit) {
  const bool listing = unit && *unit > 0;
  init_err_geom();
  const int n_atoms = ac.num_atoms;
  // The record's neighbour slots bound the limit too, so that no neighbour is stored past them.
  const int limit = std::min(neighbour_limit(dmax), ac.neighbour_atom.allocated() ? ac.neighbour_atom.extent(1) : 0);
  const search::search_box box = search::make_box(cell, dmax, search::rounded_half_widths(cell, dmax, 3.0f));
  const std::vector<vec3<float>> centrings = search::centring_vectors(spg);
  latx::barray2<int> matrix(std::max(n_atoms, 0), std::max(n_atoms, 0));
  // Runs on over all atoms rather than restarting for each i, so the distinct distances belong to
  // the whole set.
  int distinct = 0;
  for (int i = 1; i <= n_atoms; ++i) {
    const vec3<float> x0 = search::column(ac.coords, i);
    const std::string li = search::first_chars(ac.labels(i), 6);
    if (listing)
      search::write_distance_header(
          *unit, dmax, li, x0, " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    int c = 0;
    // k takes in atom i itself, so that its own translated copies are searched too.
    for (int k = 1; k <= n_atoms; ++k) {
      const std::string lk = search::first_chars(ac.labels(k), 6);
      // The atom as given is the only image, under operator number 1; the translations and
      // centring vectors are added by the search.
      const std::vector<search::partner_image> image{{1, search::column(ac.coords, k)}};
      const bool complete = search::search_partner(box, x0, image, centrings, [&](const search::found_neighbour& f) {
        if (listing)
          write_formatted(*unit, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)", " ", i, k, "   (", li, ")-(", lk, "):", f.d,
                          "  " + search::translation_text(f.t), f.z);
        ++c;
        ++matrix(i, k);
        // Tested before the arrays are written, so c stays within their slots. Where the arrays
        // are not allocated the limit is 0, and the first neighbour found ends here.
        if (c > limit) {
          latx::raise_error(geom_error_flag, geom_error_message, "Too many connected atoms! in sub. P1_dist");
          return false;
        }
        ac.neighbour_atom(c, i) = k;
        ac.neighbour_distance(c, i) = f.d;
        for (int l = 1; l <= 3; ++l) ac.neighbour_translation(l, c, i) = f.t[l - 1];
        add_distinct(ac, distinct, f.d, li, lk);
        return true;
      });
      // After an overflow the count of atom i and num_distinct are not set, and the matrix is not
      // printed.
      if (!complete) return;
    }
    ac.neighbour_count(i) = c;
  }
  ac.num_distinct = distinct;
  if (listing) write_neighbour_matrix(*unit, n_atoms, matrix);
}

}  // namespace latx_geometry
