// Front ends of the transforms for arrays of rank 1 to 7: the lines of each
// listed dimension through the line engine, the scaling by 1/sqrt(N) folded
// into the first of them; a length the engine does not take goes to the
// mixed-radix core, the scaling done first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "latx_fft.h"
#include "latx_fft_internal.h"

namespace latx_fft {

namespace {

// The first `rank` entries of dim (all of 1 .. rank when absent), in their
// order; entries that name no dimension are dropped.
std::vector<int> listed_dimensions(std::optional<std::span<const int>> dim, int rank) {
  std::vector<int> list;
  if (!dim) {
    for (int d = 1; d <= rank; ++d) list.push_back(d);
    return list;
  }
  const std::size_t used = std::min(dim->size(), static_cast<std::size_t>(rank));
  for (const int d : dim->first(used))
    if (d >= 1 && d <= rank) list.push_back(d);
  return list;
}

// Product of the first count extents; 0 when one of them is 0 or less.
std::int64_t extent_product(std::span<const int> shape, std::size_t count) {
  std::int64_t p = 1;
  for (const int n : shape.first(count)) {
    if (n <= 0) return 0;
    p *= n;
    if (p > INT_MAX) return p;
  }
  return p;
}

// sqrt(1/N), N the product of the listed extents.
float symmetric_scale(std::span<const int> shape, const std::vector<int>& list) {
  double n = 1.0;
  for (const int d : list) n *= shape[d - 1];
  return std::sqrt(1.0f / static_cast<float>(n));
}

// Transforms the flat array as Fft_Flat_Array does, its values read from
// source (the array itself, or another of its length): the first transform
// reads them from there where it can, else they are copied over first.
void flat_transform(const cmpl_sp* source, std::span<cmpl_sp> array, std::span<const int> shape,
                    std::optional<std::span<const int>> dim, bool inv, int* status) {
  const cmpl_sp* from = source;
  auto settle = [&] {
    if (from != array.data()) std::copy_n(from, array.size(), array.data());
    from = array.data();
  };
  const std::int64_t ntotal = extent_product(shape, shape.size());
  if (ntotal == 0 || ntotal > INT_MAX || static_cast<std::size_t>(ntotal) > array.size()) {
    settle();
    return;
  }
  if (static_cast<std::size_t>(ntotal) < array.size()) settle();
  const std::vector<int> list = listed_dimensions(dim, static_cast<int>(shape.size()));
  float scale = symmetric_scale(shape, list);  // 1 once applied
  auto scale_all = [&] {
    settle();
    if (scale != 1.0f)
      for (cmpl_sp& z : array.first(static_cast<std::size_t>(ntotal))) z *= scale;
    scale = 1.0f;
  };
  if (list.empty()) scale_all();
  // Without a status argument the call reports through fft_status; either
  // way a failed dimension ends the transform.
  int& report = status ? *status : fft_status;
  if (!status) fft_status = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const int d = list[k];
    const auto nspan = static_cast<int>(extent_product(shape, static_cast<std::size_t>(d)));
    const int n = shape[d - 1];
    // A dimension listed just before the next one goes with it slab by slab
    // when their slab fits the cache.
    if (k + 1 < list.size() && list[k + 1] == d + 1 && n >= 2 && shape[d] >= 2 &&
        static_cast<std::int64_t>(nspan) * shape[d] <= internal::pair_slab_values &&
        internal::transform_line_pairs(from, array.data(), nspan / n, n, shape[d], ntotal / (nspan * shape[d]),
                                       inv ? 1 : -1, scale)) {
      from = array.data();
      scale = 1.0f;
      report = 0;
      ++k;
      continue;
    }
    settle();
    if (n >= 2 && internal::transform_lines(array.data(), nspan / n, n, ntotal / nspan, inv ? 1 : -1, scale)) {
      scale = 1.0f;
      report = 0;
      continue;
    }
    scale_all();
    Fft_Mixed_Radix(array, static_cast<int>(ntotal), n, nspan, inv, &report);
    if (report != 0) return;
  }
  scale_all();
}

// The transform into a new array, with fft_status as the status of the core
// calls.
template <int R>
fft_array<R> transformed_copy(const fft_array<R>& array, std::optional<std::span<const int>> dim,
                              bool inv) {
  fft_status = 0;
  fft_array<R> result;
  result.shape = array.shape;
  result.values.resize(array.values.size());
  flat_transform(array.values.data(), result.values, result.shape, dim, inv, &fft_status);
  return result;
}

}  // namespace

void Fft_Flat_Array(std::span<cmpl_sp> array, std::span<const int> shape,
                    std::optional<std::span<const int>> dim, bool inv, int* status) noexcept {
  flat_transform(array.data(), array, shape, dim, inv, status);
}

fft_array<1> Fft_Array1(const fft_array<1>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<2> Fft_Array2(const fft_array<2>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<3> Fft_Array3(const fft_array<3>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<4> Fft_Array4(const fft_array<4>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<5> Fft_Array5(const fft_array<5>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<6> Fft_Array6(const fft_array<6>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}
fft_array<7> Fft_Array7(const fft_array<7>& array, std::optional<std::span<const int>> dim,
                        bool inv) noexcept {
  return transformed_copy(array, dim, inv);
}

}  // namespace latx_fft
