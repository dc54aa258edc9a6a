// Bounded arrays that start filled with one value: the initial states of the
// tables of the refinement program (blank texts of a fixed width, counts of
// zero, switches of one); and the tables sized for the largest job that hold
// only what a job uses: texts that read blank until written, and records
// made on first use.
#ifndef RUN_ARRAYS_H
#define RUN_ARRAYS_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "latx_bounded_array.h"

namespace run_arrays {

// Whether a new array of numbers already holds the value: its elements are
// value-initialised, zero bits (so that the zeroed pages of a large table
// are not written until the job uses them).
template <class T>
bool holds_from_start(const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    const T zero{};
    return std::memcmp(&value, &zero, sizeof(T)) == 0;
  } else {
    return false;
  }
}

// Elements 1..n, each value.
template <class T>
latx::barray1<T> filled(int n, const T& value) {
  latx::barray1<T> a(n);
  if (!holds_from_start(value)) a.fill(value);
  return a;
}

// Elements (1..n1, 1..n2), each value.
template <class T>
latx::barray2<T> filled(int n1, int n2, const T& value) {
  latx::barray2<T> a(n1, n2);
  if (!holds_from_start(value)) a.fill(value);
  return a;
}

// Texts 1..n of the width, blank.
inline latx::barray1<std::string> blank_texts(int n, int width) { return filled(n, std::string(width, ' ')); }

// Texts (1..n1, 1..n2) of the width, blank.
inline latx::barray2<std::string> blank_texts(int n1, int n2, int width) {
  return filled(n1, n2, std::string(width, ' '));
}

// Values 1..N held in place: the short fixed lists of a record (a table of
// such records is one block).
template <class T, int N>
using fixed_list = latx::fixed_list<T, N>;

// Values (1..n) or (1..n1, 1..n2) that read as one value until the table is
// first used for writing: only then is its storage made, filled with the
// value. A table that a job never writes costs neither instructions nor pages.
template <class T, int Rank>
class value_table {
  static_assert(Rank == 1 || Rank == 2, "value tables have one or two dimensions");

 public:
  template <class... N>
    requires(sizeof...(N) == Rank)
  explicit value_table(const T& value, N... n) : value_(value), extents_{static_cast<int>(n)...} {}

  template <class... I>
    requires(sizeof...(I) == Rank)
  T& operator()(I... i) {
    if (!values_.allocated()) {
      if constexpr (Rank == 1) values_ = filled(extents_[0], value_);
      else values_ = filled(extents_[0], extents_[1], value_);
    }
    return values_(i...);
  }
  template <class... I>
    requires(sizeof...(I) == Rank)
  const T& operator()(I... i) const {
    if (values_.allocated()) return values_(i...);
    check({static_cast<int>(i)...});
    return value_;
  }
  int lbound(int) const { return 1; }
  int ubound(int dim) const { return extents_[static_cast<std::size_t>(dim - 1)]; }
  int extent(int dim) const { return ubound(dim); }
  // Every value the value: the storage is dropped.
  void fill(const T& value) {
    values_.deallocate();
    value_ = value;
  }

  friend bool operator==(const value_table& a, const value_table& b) {
    if (a.extents_ != b.extents_) return false;
    if (!a.values_.allocated() && !b.values_.allocated()) return a.value_ == b.value_;
    const std::size_t n = Rank == 1 ? static_cast<std::size_t>(a.extents_[0])
                                    : static_cast<std::size_t>(a.extents_[0]) * static_cast<std::size_t>(a.extents_[Rank - 1]);
    for (std::size_t k = 0; k < n; ++k)
      if (!(a.at(k) == b.at(k))) return false;
    return true;
  }

 private:
  T value_;
  std::array<int, Rank> extents_;
  latx::bounded_array<T, Rank> values_;

  const T& at(std::size_t k) const { return values_.allocated() ? values_.data()[k] : value_; }
  void check(const std::array<int, Rank>& i) const {
#ifdef LATX_BOUNDS_CHECK
    for (int d = 0; d < Rank; ++d)
      if (i[d] < 1 || i[d] > extents_[d]) {
        std::fprintf(stderr, "value_table: index %d of dimension %d outside 1..%d\n", i[d], d + 1, extents_[d]);
        std::abort();
      }
#endif
    (void)i;
  }
};

// Texts 1..n of one width, blank until written. The table stores the texts up
// to the highest one reached for writing, one after the other; the others
// read as blank. A reference to a text stays valid while the text is stored
// (until a blank fill), also when a higher text is first written: the first
// growth reserves room for all n texts (room only: no page of it is touched
// before its texts are written).
class text_table {
 public:
  text_table(int n, int width) : n_(n), blank_(static_cast<std::size_t>(width), ' ') {}

  std::string& operator()(int k) {
    check(k);
    if (static_cast<std::size_t>(k) > texts_.size()) {
      texts_.reserve(static_cast<std::size_t>(n_));
      texts_.resize(static_cast<std::size_t>(k), blank_);
    }
    return texts_[static_cast<std::size_t>(k - 1)];
  }
  const std::string& operator()(int k) const {
    check(k);
    return static_cast<std::size_t>(k) <= texts_.size() ? texts_[static_cast<std::size_t>(k - 1)] : blank_;
  }
  int lbound(int) const { return 1; }
  int ubound(int) const { return n_; }
  int extent(int) const { return n_; }
  std::size_t size() const { return static_cast<std::size_t>(n_); }
  // Every text the value: a blank value drops the stored texts.
  void fill(const std::string& value) {
    if (value == blank_) texts_.clear();
    else texts_.assign(static_cast<std::size_t>(n_), value);
  }

  friend bool operator==(const text_table& a, const text_table& b) {
    if (a.n_ != b.n_ || a.blank_ != b.blank_) return false;
    for (int k = 1; k <= static_cast<int>(std::max(a.texts_.size(), b.texts_.size())); ++k)
      if (a(k) != b(k)) return false;
    return true;
  }

 private:
  int n_;
  std::string blank_;
  std::vector<std::string> texts_;

  void check(int k) const {
#ifdef LATX_BOUNDS_CHECK
    if (k < 1 || k > n_) {
      std::fprintf(stderr, "text_table: index %d outside 1..%d\n", k, n_);
      std::abort();
    }
#endif
    (void)k;
  }
};

// Records 1..n (Rank 1) or (1..n1, 1..n2) (Rank 2), each made on first use:
// a record never reached costs nothing and reads as a fresh record.
// References stay valid while the record lives (until clear).
template <class T, int Rank>
class record_table {
  static_assert(Rank == 1 || Rank == 2, "record tables have one or two dimensions");

 public:
  template <class... N>
    requires(sizeof...(N) == Rank)
  explicit record_table(N... n) : extents_{static_cast<int>(n)...} {
    std::size_t size = 1;
    for (const int e : extents_) size *= static_cast<std::size_t>(e);
    records_.resize(size);
  }
  record_table(const record_table& other) : extents_(other.extents_), records_(other.records_.size()) {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (other.records_[i]) records_[i] = std::make_unique<T>(*other.records_[i]);
  }
  record_table& operator=(const record_table& other) {
    if (this != &other) *this = record_table(other);
    return *this;
  }
  record_table(record_table&&) noexcept = default;
  record_table& operator=(record_table&&) noexcept = default;

  template <class... I>
    requires(sizeof...(I) == Rank)
  T& operator()(I... i) {
    std::unique_ptr<T>& r = records_[index({static_cast<int>(i)...})];
    return r ? *r : made(r);
  }
  template <class... I>
    requires(sizeof...(I) == Rank)
  const T& operator()(I... i) const {
    const std::unique_ptr<T>& r = records_[index({static_cast<int>(i)...})];
    return r ? *r : fresh();
  }
  int lbound(int) const { return 1; }
  int ubound(int dim) const { return extents_[static_cast<std::size_t>(dim - 1)]; }
  int extent(int dim) const { return ubound(dim); }

  // f(record) for every record made so far.
  template <class F>
  void for_each_made(F f) {
    for (std::unique_ptr<T>& r : records_)
      if (r) f(*r);
  }
  // Every record fresh again.
  void clear() {
    for (std::unique_ptr<T>& r : records_) r.reset();
  }

  friend bool operator==(const record_table& a, const record_table& b) {
    if (a.extents_ != b.extents_) return false;
    for (std::size_t i = 0; i < a.records_.size(); ++i) {
      const T& x = a.records_[i] ? *a.records_[i] : fresh();
      const T& y = b.records_[i] ? *b.records_[i] : fresh();
      if (!(x == y)) return false;
    }
    return true;
  }

 private:
  std::array<int, Rank> extents_;
  std::vector<std::unique_ptr<T>> records_;

  // The first use of a record, out of the line of the look-up that the
  // profile loops make at every point.
  [[gnu::noinline]] static T& made(std::unique_ptr<T>& r) {
    r = std::make_unique<T>();
    return *r;
  }
  static const T& fresh() {
    static const T record{};
    return record;
  }
  std::size_t index(const std::array<int, Rank>& i) const {
    std::size_t offset = 0, stride = 1;
    for (int d = 0; d < Rank; ++d) {
#ifdef LATX_BOUNDS_CHECK
      if (i[d] < 1 || i[d] > extents_[d]) {
        std::fprintf(stderr, "record_table: index %d of dimension %d outside 1..%d\n", i[d], d + 1, extents_[d]);
        std::abort();
      }
#endif
      offset += stride * static_cast<std::size_t>(i[d] - 1);
      stride *= static_cast<std::size_t>(extents_[d]);
    }
    return offset;
  }
};

}  // namespace run_arrays

#endif
