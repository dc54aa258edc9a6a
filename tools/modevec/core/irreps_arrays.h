// Arrays of four and five dimensions with bounds 1..n in every dimension,
// stored in column-major order (first index fastest) like the library's
// bounded arrays, which stop at three dimensions. Index checks are on in debug
// and sanitizer builds (LATX_BOUNDS_CHECK).
#ifndef IRREPS_ARRAYS_H
#define IRREPS_ARRAYS_H

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace irreps_arrays {

template <class T, int Rank>
class fixed_array {
 public:
  // An unallocated array.
  fixed_array() = default;

  // An array 1..n in every dimension, every element value-initialised.
  template <class... N>
  requires(sizeof...(N) == Rank && (std::is_integral_v<N> && ...)) explicit fixed_array(N... n) { allocate(n...); }

  // Reallocates with new extents; every element is value-initialised.
  template <class... N>
  requires(sizeof...(N) == Rank && (std::is_integral_v<N> && ...)) void allocate(N... n) {
    extents_ = {static_cast<int>(n)...};
    std::size_t size = 1;
    for (int e : extents_) size *= static_cast<std::size_t>(e > 0 ? e : 0);
    data_.assign(size, T{});
    allocated_ = true;
  }

  // Frees the storage.
  void deallocate() {
    data_.clear();
    data_.shrink_to_fit();
    extents_ = {};
    allocated_ = false;
  }

  bool allocated() const { return allocated_; }
  int extent(int dim) const { return extents_[static_cast<std::size_t>(dim - 1)]; }
  void fill(const T& value) { data_.assign(data_.size(), value); }

  template <class... I>
  requires(sizeof...(I) == Rank) T& operator()(I... i) { return data_[offset(static_cast<int>(i)...)]; }
  template <class... I>
  requires(sizeof...(I) == Rank) const T& operator()(I... i) const { return data_[offset(static_cast<int>(i)...)]; }

 private:
  std::vector<T> data_;
  std::array<int, Rank> extents_{};
  bool allocated_ = false;

  template <class... I>
  std::size_t offset(I... i) const {
    const std::array<int, Rank> idx{i...};
    std::size_t off = 0;
    std::size_t stride = 1;
    for (int d = 0; d < Rank; ++d) {
#ifdef LATX_BOUNDS_CHECK
      if (idx[d] < 1 || idx[d] > extents_[d]) {
        std::fprintf(stderr, "fixed_array: index %d of dimension %d outside 1..%d\n", idx[d], d + 1, extents_[d]);
        std::abort();
      }
#endif
      off += stride * static_cast<std::size_t>(idx[d] - 1);
      stride *= static_cast<std::size_t>(extents_[d]);
    }
    return off;
  }
};

template <class T>
using array4 = fixed_array<T, 4>;
template <class T>
using array5 = fixed_array<T, 5>;

}  // namespace irreps_arrays

#endif
