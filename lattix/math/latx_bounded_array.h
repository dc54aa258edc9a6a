// Arrays with declared bounds: one, two or three dimensions, any lower bound per
// dimension, stored contiguously in column-major order (first index fastest), so
// that a whole-array copy or a binary record keeps the element order of the
// declared array. Index checks are on in debug and sanitizer builds
// (LATX_BOUNDS_CHECK) and compiled out otherwise.
#ifndef LATX_BOUNDED_ARRAY_H
#define LATX_BOUNDED_ARRAY_H

#include <algorithm>
#include <climits>
#include <array>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace latx {

// The declared range lo..hi of one dimension; hi < lo is an empty dimension.
struct bounds {
  int lo = 1;
  int hi = 0;
  constexpr int extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

namespace detail {
// Types whose value-initialised value is all zero bits; a record of numbers says so of itself
// with `static constexpr bool zero_bits_are_its_value = true;`.
template <class U>
inline constexpr bool zero_bits_value = std::is_arithmetic_v<U> || std::is_pointer_v<U> ||
                                        requires { requires U::zero_bits_are_its_value; };
template <class U, std::size_t N>
inline constexpr bool zero_bits_value<std::array<U, N>> = zero_bits_value<U>;
// Complex numbers: their default constructor sets both parts to zero, and
// their copies and destruction are trivial.
template <class U>
inline constexpr bool zero_bits_value<std::complex<U>> = std::is_floating_point_v<U>;
template <class U>
inline constexpr bool trivial_zero_init = std::is_trivially_default_constructible_v<U>;
template <class U>
inline constexpr bool trivial_zero_init<std::complex<U>> = std::is_trivially_copyable_v<std::complex<U>>;
template <class U, std::size_t N>
inline constexpr bool trivial_zero_init<std::array<U, N>> = trivial_zero_init<U>;
}  // namespace detail

template <class T, int Rank>
class bounded_array {
  static_assert(Rank >= 1 && Rank <= 3, "bounded arrays have one to three dimensions");

 public:
  using value_type = T;

  // An unallocated array (size 0).
  bounded_array() = default;

  // An array with the given bounds, every element value-initialised.
  template <class... B>
    requires(sizeof...(B) == Rank && (std::is_convertible_v<B, bounds> && ...))
  explicit bounded_array(B... b) {
    allocate(bounds(b)...);
  }

  // An array 1..n in every dimension given.
  template <class... N>
    requires(sizeof...(N) == Rank && (std::is_integral_v<N> && ...))
  explicit bounded_array(N... n) {
    allocate(bounds{1, static_cast<int>(n)}...);
  }

  bounded_array(const bounded_array& other) { copy_from(other); }
  // A placed block is let go, never freed, when the array ends.
  ~bounded_array() { let_go_placed(); }
  // A moved-from array is unallocated.
  bounded_array(bounded_array&& other) noexcept { *this = std::move(other); }
  bounded_array& operator=(const bounded_array& other) {
    if (this != &other) copy_from(other);
    return *this;
  }
  bounded_array& operator=(bounded_array&& other) noexcept {
    if (this != &other) {
      let_go_placed();
      data_ = std::move(other.data_);
      dims_ = std::exchange(other.dims_, {});
      count_ = std::exchange(other.count_, {});
      base_ = std::exchange(other.base_, 0);
      allocated_ = std::exchange(other.allocated_, false);
      placed_ = std::exchange(other.placed_, false);
    }
    return *this;
  }

  // Reallocates with new bounds; every element is value-initialised. Bounds of
  // more elements than an int counts are refused as an allocation that failed
  // (std::bad_array_new_length, a std::bad_alloc); an allocation that fails
  // leaves the array as it was.
  template <class... B>
    requires(sizeof...(B) == Rank && (std::is_convertible_v<B, bounds> && ...))
  void allocate(B... b) {
    const layout l = layout_of({bounds(b)...});
    take(l, make_storage(l.size()));
  }

  // Takes the bounds and, as its storage, the block at p, which holds the
  // elements' zero bits and which the array never frees: the block's owner
  // keeps it while the array is placed there (until the array is deallocated,
  // allocated anew or ends). For elements whose value-initialised value is
  // zero bits (a fresh mapping is one such block for many arrays).
  template <class... B>
    requires(sizeof...(B) == Rank && (std::is_convertible_v<B, bounds> && ...))
  void place(T* p, B... b) {
    static_assert(zeroed_storage, "a placed array holds elements whose value is zero bits");
    const layout l = layout_of({bounds(b)...});
    take(l, storage(l.size() == 0 ? nullptr : p));
    placed_ = data_ != nullptr;
  }

  // Frees the storage; the array is unallocated again.
  void deallocate() {
    take(layout_of({}), nullptr);
    allocated_ = false;
  }

  bool allocated() const { return allocated_; }
  std::size_t size() const { return static_cast<std::size_t>(count_[Rank - 1]); }
  bool empty() const { return size() == 0; }
  int lbound(int dim) const { return dims_[check_dim(dim)].lo; }
  int ubound(int dim) const { return dims_[check_dim(dim)].hi; }
  int extent(int dim) const { return dims_[check_dim(dim)].extent(); }

  template <class... I>
    requires(sizeof...(I) == Rank)
  T& operator()(I... i) {
    return data_[offset(static_cast<int>(i)...)];
  }
  template <class... I>
    requires(sizeof...(I) == Rank)
  const T& operator()(I... i) const {
    return data_[offset(static_cast<int>(i)...)];
  }

  // Storage in column-major order.
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size(); }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size(); }

  // Sets every element to value.
  void fill(const T& value) { std::fill(begin(), end(), value); }

  friend bool operator==(const bounded_array& a, const bounded_array& b) {
    for (int d = 0; d < Rank; ++d)
      if (a.dims_[d].lo != b.dims_[d].lo || a.dims_[d].extent() != b.dims_[d].extent()) return false;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Elements of plain types whose zero bits are their value-initialised
  // value (numbers, complex numbers, pointers and fixed arrays of them, as
  // the small vectors are) come zeroed from calloc: the pages of a large array then cost
  // nothing until they are written.
  static constexpr bool zeroed_storage = detail::trivial_zero_init<T> &&
                                         std::is_trivially_destructible_v<T> && detail::zero_bits_value<T> &&
                                         alignof(T) <= alignof(std::max_align_t);
  struct release {
    void operator()(T* p) const {
      if constexpr (zeroed_storage) std::free(p);
      else delete[] p;
    }
  };
  using storage = std::unique_ptr<T[], release>;

  static storage make_storage(std::size_t n) {
    if (n == 0) return nullptr;
    if constexpr (zeroed_storage) {
      void* p = std::calloc(n, sizeof(T));
      if (p == nullptr) throw std::bad_alloc();
      return storage(static_cast<T*>(p));
    } else {
      return storage(new T[n]());
    }
  }

  storage data_;
  std::array<bounds, Rank> dims_{};
  // Taken with the bounds: count_[d] is the number of elements of the first
  // d + 1 dimensions (the distance between neighbours in dimension d + 2, the
  // size for the last), base_ the offset of the element whose indices are all
  // zero; an element's offset is then i1 + count_[0] i2 + count_[1] i3 - base_.
  std::array<int, Rank> count_{};
  int base_ = 0;
  bool allocated_ = false;
  bool placed_ = false;  // the storage is a placed block, which is not freed here

  // Bounds with the counts and base they give (see count_ and base_).
  struct layout {
    std::array<bounds, Rank> dims;
    std::array<int, Rank> count;
    int base;
    std::size_t size() const { return static_cast<std::size_t>(count[Rank - 1]); }
  };
  static layout layout_of(const std::array<bounds, Rank>& dims) {
    long long count = 1, base = 0;
    layout l{dims, {}, 0};
    for (int d = 0; d < Rank; ++d) {
      base += count * dims[d].lo;
      count *= dims[d].extent();
      if (count > INT_MAX || base > INT_MAX || base < INT_MIN) throw std::bad_array_new_length();
      l.count[static_cast<std::size_t>(d)] = static_cast<int>(count);
    }
    l.base = static_cast<int>(base);
    return l;
  }

  // Takes the layout and, as its elements, the storage (which nothing here
  // makes fail): the array is allocated with them.
  void take(const layout& l, storage elements) noexcept {
    let_go_placed();
    data_ = std::move(elements);
    dims_ = l.dims;
    count_ = l.count;
    base_ = l.base;
    allocated_ = true;
  }

  // Lets go of a placed block without freeing it.
  void let_go_placed() {
    if (placed_) static_cast<void>(data_.release());
    placed_ = false;
  }

  // The elements are copied first: a copy that fails leaves the array as it was.
  void copy_from(const bounded_array& other) {
    storage elements = make_storage(other.size());
    std::copy(other.begin(), other.end(), elements.get());
    take({other.dims_, other.count_, other.base_}, std::move(elements));
    allocated_ = other.allocated_;
  }

  static int check_dim(int dim) {
#ifdef LATX_BOUNDS_CHECK
    if (dim < 1 || dim > Rank) {
      std::fprintf(stderr, "bounded_array: dimension %d of a rank-%d array\n", dim, Rank);
      std::abort();
    }
#endif
    return dim - 1;
  }

  template <class... I>
  std::size_t offset(I... i) const {
    const std::array<int, Rank> idx{i...};
#ifdef LATX_BOUNDS_CHECK
    for (int d = 0; d < Rank; ++d)
      if (idx[d] < dims_[d].lo || idx[d] > dims_[d].hi) {
        std::fprintf(stderr, "bounded_array: index %d of dimension %d outside %d..%d\n", idx[d],
                     d + 1, dims_[d].lo, dims_[d].hi);
        std::abort();
      }
#endif
    std::ptrdiff_t off = static_cast<std::ptrdiff_t>(idx[0]) - base_;
    for (int d = 1; d < Rank; ++d)
      off += static_cast<std::ptrdiff_t>(count_[static_cast<std::size_t>(d - 1)]) * idx[d];
    return static_cast<std::size_t>(off);
  }
};

template <class T>
using barray1 = bounded_array<T, 1>;
template <class T>
using barray2 = bounded_array<T, 2>;
template <class T>
using barray3 = bounded_array<T, 3>;

// Views that number the elements of an array argument from 1 in each
// dimension, whatever its declared lower bounds: for routines that take arrays
// of any bounds and whose formulas count from 1.
template <class Arr>
class vec1 {
 public:
  explicit vec1(Arr& v) : v_(v), off_(v.lbound(1) - 1) {}
  decltype(auto) operator()(int i) const { return v_(off_ + i); }
  int size() const { return v_.extent(1); }

 private:
  Arr& v_;
  int off_;
};

template <class Arr>
class mat1 {
 public:
  explicit mat1(Arr& a) : a_(a), row_off_(a.lbound(1) - 1), col_off_(a.lbound(2) - 1) {}
  decltype(auto) operator()(int i, int j) const { return a_(row_off_ + i, col_off_ + j); }
  int rows() const { return a_.extent(1); }
  int cols() const { return a_.extent(2); }

 private:
  Arr& a_;
  int row_off_;
  int col_off_;
};

// The same for a contiguous vector passed as a span: element i is s[i-1].
template <class T>
struct span1 {
  std::span<T> s;
  T& operator()(int i) const { return s[static_cast<std::size_t>(i - 1)]; }
  int size() const { return static_cast<int>(s.size()); }
};
template <class T>
span1(std::span<T>) -> span1<T>;

// Values 1..N held in place: the short fixed lists of a record, which then
// need no storage of their own (a table of such records is one block).
template <class T, int N>
struct fixed_list {
  std::array<T, N> e{};

  T& operator()(int i) { return e[index(i)]; }
  const T& operator()(int i) const { return e[index(i)]; }
  static constexpr int lbound(int) { return 1; }
  static constexpr int ubound(int) { return N; }
  static constexpr int extent(int) { return N; }
  static constexpr std::size_t size() { return N; }
  T* begin() { return e.data(); }
  T* end() { return e.data() + N; }
  const T* begin() const { return e.data(); }
  const T* end() const { return e.data() + N; }
  void fill(const T& value) { e.fill(value); }
  friend bool operator==(const fixed_list&, const fixed_list&) = default;

 private:
  static std::size_t index(int i) {
#ifdef LATX_BOUNDS_CHECK
    if (i < 1 || i > N) {
      std::fprintf(stderr, "fixed_list: index %d outside 1..%d\n", i, N);
      std::abort();
    }
#endif
    return static_cast<std::size_t>(i - 1);
  }
};

}  // namespace latx

#endif
