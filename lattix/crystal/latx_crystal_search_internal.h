// Helpers shared by the sources of the crystal family that walk symmetry
// images and neighbours (not part of any module's contract): rounding,
// reduction into the cell, fixed-width texts and the neighbour search that
// the distance routines have in common.
#ifndef LATX_CRYSTAL_SEARCH_INTERNAL_H
#define LATX_CRYSTAL_SEARCH_INTERNAL_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_crystal_search_internal {

using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_crystallographic_symmetry::Sym_Oper_Type;
using latx_math_3d::as_real;
using latx_math_3d::column;
using latx_math_3d::mat3;
using latx_math_3d::set_column;
using latx_math_3d::vec3;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using namespace latx_math_3d::vector_arithmetic;

// Nearest integer, halves away from zero.
inline int nint(float x) { return static_cast<int>(std::lround(x)); }
inline int nint(double x) { return static_cast<int>(std::lround(x)); }

// Each coordinate brought into [0, 1) (for coordinates above -10).
inline vec3<float> modulo_lat(const vec3<float>& v) {
  const latx::barray1<float> m = latx_math_general::modulo_lat(v);
  return {m(1), m(2), m(3)};
}

// Sum of the absolute differences of the coordinates.
inline float abs_difference(const vec3<float>& a, const vec3<float>& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The first n characters of a text, blank-padded to n.
inline std::string first_chars(std::string_view text, std::size_t n) { return fit_width(text, n); }

// The integer in the narrowest of one, two or three digits (asterisks beyond 999).
inline std::string number_1_to_3_digits(int n) {
  const char* fmt = n < 10 ? "(i1)" : n < 100 ? "(i2)" : "(i3)";
  return runtime_format::format_line(fmt, n);
}

// Label of position j of an atom: its trimmed label, "_" and the number, in 20 characters.
inline std::string position_label(std::string_view label, std::string_view number) {
  return fit_width(trim(label) + "_" + std::string(number), 20);
}

// The operators a distance search walks, the centring vectors being added
// apart: the reduced set followed, in a centrosymmetric group (its centre at
// the origin or not), by the operators combined with the inversion; never
// more than the group holds (a fixed operator list is not expanded).
inline int operators_without_centring(const Space_Group_Type& spg) {
  const int m = spg.Centre_Kind == 1 ? spg.Num_Red_Ops : 2 * spg.Num_Red_Ops;
  return std::max(0, std::min(m, spg.Multiplicity));
}

// A distance within half the last of the five decimals that distances are
// written with of a limit is at the limit, and within it: the distances that
// symmetry makes equal to the limit come out a hair on either side of it in
// single precision, each image on its own side.
inline constexpr float distance_tolerance = 5.0e-6f;

// Whether a distance lies within the limit dmax.
inline bool within_limit(double d, float dmax) { return d <= static_cast<double>(dmax) + distance_tolerance; }

// Limits of one neighbour search: the distance limit, the translation half
// widths, the plane spacings 1/a* and the crystal-to-orthonormal matrix.
// With unbounded set, every translation that can bring an image into the box
// is walked, however far the coordinates lie from the cell, and the half
// widths bound only the walk for coordinates that are not moderate numbers.
struct search_box {
  float dmax = 0.0f;
  vec3<int> half_width{};
  bool unbounded = false;
  vec3<float> spacing{};
  mat3<float> orth{};
  vec3<double> reach{};  // dmax / spacing per axis, widened by 1e-4 cells (at most 1e6)
};

// The box for a cell, with half widths given per axis.
inline search_box make_box(const Cell_Type& cell, float dmax, const vec3<int>& half_width) {
  search_box b;
  b.dmax = dmax;
  b.half_width = half_width;
  for (int l = 0; l < 3; ++l) {
    b.spacing[l] = 1.0f / cell.rec_lengths[l];
    b.reach[l] = static_cast<double>(dmax) / static_cast<double>(b.spacing[l]) + 1.0e-4;
    if (!(b.reach[l] < 1.0e6)) b.reach[l] = 1.0e6;  // a degenerate box walks every translation
  }
  b.orth = cell.Cr_Orth_cel;
  return b;
}

// The box of a distance search that walks every translation able to bring
// an image within dmax, wherever the atoms lie; the half widths bound only
// the walk for coordinates that are not moderate numbers.
inline search_box make_unbounded_box(const Cell_Type& cell, float dmax, const vec3<int>& half_width) {
  search_box b = make_box(cell, dmax, half_width);
  b.unbounded = true;
  return b;
}

// Half widths nint(dmax / a_l + extra).
inline vec3<int> rounded_half_widths(const Cell_Type& cell, float dmax, float extra) {
  return {nint(dmax / cell.lengths[0] + extra), nint(dmax / cell.lengths[1] + extra),
          nint(dmax / cell.lengths[2] + extra)};
}

// One image of a partner atom: the operator number and the position it gives.
struct partner_image {
  int op = 1;
  vec3<float> y{};
};

// A neighbour found: its position z, translation T (centring included), operator and distance.
struct found_neighbour {
  vec3<float> z{};
  vec3<float> t{};
  int op = 1;
  float d = 0.0f;
};

// The translations t along one axis, within [-n, n] unless unbounded, that
// can bring a coordinate y + t + v (v each centring component) within reach
// of x0: the box test |y + t + v - x0| * spacing <= dmax holds only there.
// The reach is widened by 1e-4 cells, far beyond the rounding of the
// single-precision test, which stays exact within the range.
struct translation_range {
  int lo = 0;
  int hi = -1;
};

inline translation_range reachable_translations(double x0, double y, double v_min, double v_max, double reach,
                                                int n, bool unbounded = false) {
  const double lo = x0 - y - v_max - reach;
  const double hi = x0 - y - v_min + reach;
  // A coordinate that is not a moderate number leaves the whole width to the exact test.
  if (!(std::fabs(lo) < 1.0e9 && std::fabs(hi) < 1.0e9)) return {-n, n};
  auto floor_of = [](double x) {
    const long long t = static_cast<long long>(x);
    return static_cast<double>(t) > x ? t - 1 : t;
  };
  const long long first = -floor_of(-lo);
  const long long last = floor_of(hi);
  // A degenerate box (reach at its cap) keeps the half width in either case.
  if (unbounded && reach < 1.0e6) return {static_cast<int>(first), static_cast<int>(last)};
  translation_range r;
  r.lo = static_cast<int>(std::max<long long>(first, -n));
  r.hi = static_cast<int>(std::min<long long>(last, n));
  return r;
}

// The buffer of positions accepted around one atom, kept between calls so
// that a search allocates nothing per partner (the library is called from one
// thread at a time; each thread has its own).
inline std::vector<vec3<float>>& accepted_buffer() {
  thread_local std::vector<vec3<float>> accepted;
  return accepted;
}

// Walks the images of one partner atom around x0: for each image, each cell
// translation (first axis outermost) and each centring vector, keeps the
// positions inside the box, not identical (0.001) to an accepted one and at a
// distance from 0.001 to dmax; accept(found) is called for each and returns
// false to stop the walk. Returns false when stopped. Only the translations
// that can reach the box along each axis are walked, in the same order (all
// of them, with the box unbounded).
template <class Accept>
bool search_partner(const search_box& box, const vec3<float>& x0, std::span<const partner_image> images,
                    std::span<const vec3<float>> centrings, Accept&& accept) {
  std::vector<vec3<float>>& accepted = accepted_buffer();
  accepted.assign(1, x0);
  const vec3<int>& n = box.half_width;
  vec3<double> v_min{}, v_max{};
  for (int l = 0; l < 3; ++l) {
    v_min[l] = v_max[l] = centrings.empty() ? 0.0 : centrings[0][l];
    for (const vec3<float>& v : centrings) {
      v_min[l] = std::min(v_min[l], static_cast<double>(v[l]));
      v_max[l] = std::max(v_max[l], static_cast<double>(v[l]));
    }
  }
  auto range = [&](const partner_image& im, int l) {
    return reachable_translations(x0[l], im.y[l], v_min[l], v_max[l], box.reach[l], n[l], box.unbounded);
  };
  for (const partner_image& im : images) {
    const translation_range r1 = range(im, 0);
    if (r1.lo > r1.hi) continue;
    const translation_range r2 = range(im, 1);
    if (r2.lo > r2.hi) continue;
    const translation_range r3 = range(im, 2);
    for (int t1 = r1.lo; t1 <= r1.hi; ++t1)
      for (int t2 = r2.lo; t2 <= r2.hi; ++t2)
        for (int t3 = r3.lo; t3 <= r3.hi; ++t3)
          for (const vec3<float>& v : centrings) {
            const vec3<float> t = as_real(vec3<int>{t1, t2, t3}) + v;
            const vec3<float> z = im.y + t;
            bool outside = false;
            for (int l = 0; l < 3 && !outside; ++l)
              outside = !within_limit(std::fabs(z[l] - x0[l]) * box.spacing[l], box.dmax);
            if (outside) continue;
            bool known = false;
            for (const vec3<float>& u : accepted)
              if (abs_difference(z, u) <= 0.001f) {
                known = true;
                break;
              }
            if (known) continue;
            const float d = latx_crystal_internal::norm(latx_crystal_internal::matmul(box.orth, z - x0));
            if (!within_limit(d, box.dmax) || d < 0.001f) continue;
            accepted.push_back(z);
            if (!accept(found_neighbour{z, t, im.op, d})) return false;
          }
  }
  return true;
}

// The images of x under operators 1..m of the group, not reduced.
inline std::vector<partner_image> images_of(const Space_Group_Type& spg, int m, const vec3<float>& x) {
  std::vector<partner_image> images;
  for (int j = 1; j <= m; ++j) images.push_back({j, latx_crystallographic_symmetry::applyso(spg.SymOp(j), x)});
  return images;
}

// The images under operators 1..m of every atom of a list, atom k at k - 1.
template <class Atoms>
std::vector<std::vector<partner_image>> images_of_atoms(const Space_Group_Type& spg, int m, const Atoms& atoms) {
  std::vector<std::vector<partner_image>> images;
  images.reserve(static_cast<std::size_t>(std::max(atoms.natoms, 0)));
  for (int k = 1; k <= atoms.natoms; ++k) images.push_back(images_of(spg, m, atoms.atoms(k).x));
  return images;
}

// The images of a list of atoms sorted into a grid of cells of the unit
// cell, by their fractional coordinates (each centring translate apart), so
// that a search around x0 walks only the atoms with an image near x0: those
// in the grid cells near that of x0 (along an axis span grid cells are at
// least as wide as the reach of the box) whose coordinates, reduced into the
// cell, come within the reach of those of x0 on every axis. An image that
// does not lies outside the box for every cell translation and centring
// vector. Partners are walked in the order of the list, and the images of
// each in their order, so that the search finds what the walk over every atom
// finds, in the same order.
class image_grid {
 public:
  image_grid(const search_box& box, const std::vector<std::vector<partner_image>>& images,
             std::span<const vec3<float>> centrings)
      : images_(images), reach_(box.reach) {
    for (const std::vector<partner_image>& list : images) per_atom_ = std::max(per_atom_, list.size());
    for (int l = 0; l < 3; ++l) {
      const double reach = box.reach[l];
      const double cells = reach > 0.0 ? std::floor(span / reach) : 1.0;
      cells_[l] = cells >= 1.0 ? static_cast<int>(std::min(cells, 80.0)) : 1;
    }
    grid_.resize(static_cast<std::size_t>(cells_[0] * cells_[1] * cells_[2]));
    for (std::size_t k = 0; k < images.size(); ++k)
      for (std::size_t j = 0; j < images[k].size(); ++j) {
        const std::uint32_t entry = static_cast<std::uint32_t>(k * per_atom_ + j);
        for (const vec3<float>& v : centrings) {
          const vec3<float> z = images[k][j].y + v;
          vec3<double> f{};
          if (const std::optional<vec3<int>> c = cell_of(z, f)) grid_[index(*c)].push_back({entry, f});
          else everywhere_.push_back(entry);
        }
      }
  }

  // Calls visit(k, images) for each atom k (from 1) with images that may
  // reach x0, images being those of its images, in order; stops when visit
  // returns false and then returns false.
  template <class Visit>
  bool for_each_partner(const vec3<float>& x0, Visit&& visit) {
    near_ = everywhere_;
    vec3<double> f0{};
    if (const std::optional<vec3<int>> c = cell_of(x0, f0)) {
      // The grid cells along each axis: all, or the 2 span + 1 around that of x0.
      vec3<int> first{}, count{};
      for (int l = 0; l < 3; ++l) {
        const bool all = cells_[l] < 2 * span + 1;
        first[l] = all ? 0 : (*c)[l] - span + cells_[l];
        count[l] = all ? cells_[l] : 2 * span + 1;
      }
      auto within = [&](const vec3<double>& f) {
        for (int l = 0; l < 3; ++l) {
          const double d = std::fabs(f[l] - f0[l]);
          if (std::min(d, 1.0 - d) > reach_[l] + 1.0e-6) return false;
        }
        return true;
      };
      for (int d0 = 0; d0 < count[0]; ++d0)
        for (int d1 = 0; d1 < count[1]; ++d1)
          for (int d2 = 0; d2 < count[2]; ++d2)
            for (const placed& p :
                 grid_[index({(first[0] + d0) % cells_[0], (first[1] + d1) % cells_[1], (first[2] + d2) % cells_[2]})])
              if (within(p.f)) near_.push_back(p.entry);
    } else {
      for (std::size_t e = 0; e < images_.size() * per_atom_; ++e) near_.push_back(static_cast<std::uint32_t>(e));
    }
    std::sort(near_.begin(), near_.end());
    near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
    for (std::size_t i = 0; i < near_.size();) {
      const std::size_t k = near_[i] / per_atom_;
      chosen_.clear();
      for (; i < near_.size() && near_[i] / per_atom_ == k; ++i) {
        const std::size_t j = near_[i] % per_atom_;
        if (j < images_[k].size()) chosen_.push_back(images_[k][j]);
      }
      if (!chosen_.empty() && !visit(static_cast<int>(k) + 1, std::span<const partner_image>(chosen_))) return false;
    }
    return true;
  }

 private:
  // Grid cells per reach along an axis: an image within reach of x0 lies at
  // most span grid cells from that of x0.
  static constexpr int span = 2;

  // An image in a grid cell: its entry (atom times images per atom plus
  // image) and its coordinates reduced into the cell.
  struct placed {
    std::uint32_t entry;
    vec3<double> f;
  };

  // The grid cell of a position and its coordinates reduced into the cell;
  // none when a coordinate is not a moderate number.
  std::optional<vec3<int>> cell_of(const vec3<float>& z, vec3<double>& f) const {
    vec3<int> c{};
    for (int l = 0; l < 3; ++l) {
      const double x = static_cast<double>(z[l]);
      if (!(std::fabs(x) < 1.0e6)) return std::nullopt;
      f[l] = x - std::floor(x);
      c[l] = std::min(static_cast<int>(f[l] * cells_[l]), cells_[l] - 1);
    }
    return c;
  }

  std::size_t index(const vec3<int>& c) const {
    return static_cast<std::size_t>((c[0] * cells_[1] + c[1]) * cells_[2] + c[2]);
  }

  const std::vector<std::vector<partner_image>>& images_;
  vec3<double> reach_;
  std::size_t per_atom_ = 0;
  vec3<int> cells_{1, 1, 1};
  std::vector<std::vector<placed>> grid_;
  std::vector<std::uint32_t> everywhere_;
  std::vector<std::uint32_t> near_;
  std::vector<partner_image> chosen_;
};

// The centring vectors of the group, the null vector first.
inline std::vector<vec3<float>> centring_vectors(const Space_Group_Type& spg) {
  std::vector<vec3<float>> v;
  for (int j = 1; j <= spg.Num_Latt; ++j) v.push_back(column(spg.Latt_trans, j));
  if (v.empty()) v.push_back({0.0f, 0.0f, 0.0f});
  return v;
}

// The null vector alone, for searches without centring.
inline std::vector<vec3<float>> no_centring() { return {vec3<float>{0.0f, 0.0f, 0.0f}}; }

// The 40-character text of a translation, "(1/2,0,-1)".
inline std::string translation_text(const vec3<float>& t) {
  std::string text;
  latx_string_utilities::frac_trans_1dig(t, text);
  return latx_string_utilities::fit_width(text, 40);
}

// The block that opens the distances around one atom, ended by the column title.
inline void write_distance_header(int unit, float dmax, const std::string& name, const vec3<float>& x0,
                                  std::string_view title) {
  using runtime_units::write_line;
  const std::string dashes = "    " + std::string(67, '-');
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, dashes);
  runtime_io::write_formatted(unit, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", name, x0);
  write_line(unit, dashes);
  for (int k = 0; k < 4; ++k) write_line(unit, "");
  write_line(unit, title);
  write_line(unit, "");
  write_line(unit, "");
}

// The block that opens the angles around one atom.
inline void write_angle_header(int unit, const std::string& name, const vec3<float>& x0) {
  using runtime_units::write_line;
  const std::string dashes = "   " + std::string(55, '-');
  write_line(unit, "");
  write_line(unit, "");
  write_line(unit, dashes);
  runtime_io::write_formatted(unit, "(a,a,3f8.4)", "   -  Angles around atom: ", name, x0);
  write_line(unit, dashes);
  write_line(unit, "");
}

}  // namespace latx_crystal_search_internal

#endif
