// The work columns of the patterns: the run-time sized per-pattern arrays
// rebuilt one pattern shorter or longer.
//
// A resize builds every new array first and puts them in place only when all
// of them could be allocated, so a failure leaves every array with its old
// extents and contents. The new arrays take the rows of the dimension limits
// (MaxREFLX, MaxPOINT); a column with no source, and an array that was not
// allocated, is filled with zeros (blank texts).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "latx_bounded_array.h"
#include "pattern_arrays.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "work_arrays.h"

namespace pattern_arrays {

namespace {

namespace rd = run_dimensions;
namespace wa = work_arrays;
using latx::bounded_array;

// Bytes per element as the estimate counts them.
template <class T>
constexpr std::int64_t element_bytes() {
  if constexpr (std::is_same_v<T, std::string>) return wa::Sx_Info_Width;
  else if constexpr (std::is_same_v<T, wa::Weighting_Record>) return 28;
  else return 4;
}

// The value of an element that has no source.
template <class T>
T blank() {
  if constexpr (std::is_same_v<T, std::string>) return std::string(wa::Sx_Info_Width, ' ');
  else return T{};
}

// Calls f(array, inner extents, is_Y) for every work array with pattern
// columns, in catalogue order.
template <class F>
void for_each_work_array(F&& f) {
  const int R = std::max(rd::MaxREFLX, 0), P = std::max(rd::MaxPOINT, 0);
  // the rows of Allocate_Work_Arrays: BK reaches below row 1, KR and IWW
  // beyond MaxPOINT, when MaxREFLX exceeds MaxPOINT
  const std::array<latx::bounds, 1> refl{{{1, R}}}, point{{{1, P}}}, magnetic{{{std::min(1, P - R + 1), P}}},
      point_or_reflection{{{1, std::max(P, R)}}};
  f(wa::SPEC_REF, refl, false);
  f(wa::IREFS, refl, false);
  f(wa::extraSXinfo, refl, false);
  f(wa::MLT, refl, false);
  f(wa::ICOD, refl, false);
  f(wa::IHKL, refl, false);
  f(wa::FF, refl, false);
  f(wa::FHASEN, refl, false);
  f(wa::HALFL, refl, false);
  f(wa::HALFG, refl, false);
  f(wa::GAM, refl, false);
  f(wa::GGI, refl, false);
  f(wa::CCI, refl, false);
  f(wa::ALFI, refl, false);
  f(wa::BETI, refl, false);
  f(wa::SL_I, refl, false);
  f(wa::DL_I, refl, false);
  f(wa::ASFA, refl, false);
  f(wa::BSFA, refl, false);
  f(wa::FOBS, refl, false);
  f(wa::SIGM, refl, false);
  f(wa::CORR, refl, false);
  f(wa::REFS, std::array<latx::bounds, 2>{{{1, R}, {1, 6}}}, false);
  f(wa::TXV, point, false);
  f(wa::Y, point, true);
  f(wa::VAR, point, false);
  f(wa::YC, point, false);
  f(wa::BK, magnetic, false);
  f(wa::KR, point_or_reflection, false);
  f(wa::IWW, point_or_reflection, false);
  f(wa::WGHT, std::array<latx::bounds, 0>{}, false);
}

// Copies column s of a into column c of b over the rows both have; a whole
// block when the inner extents agree.
template <class T, int Rank>
void copy_column(const bounded_array<T, Rank>& a, int s, bounded_array<T, Rank>& b, int c) {
  std::size_t block_a = 1, block_b = 1;
  for (int d = 1; d < Rank; ++d) {
    block_a *= static_cast<std::size_t>(a.extent(d));
    block_b *= static_cast<std::size_t>(b.extent(d));
  }
  bool same_inner = true;
  for (int d = 1; d < Rank; ++d)
    same_inner = same_inner && a.lbound(d) == b.lbound(d) && a.extent(d) == b.extent(d);
  // the rows both have, whatever their lower bounds
  const auto low = [&](int d) { return std::max(a.lbound(d), b.lbound(d)); };
  const auto high = [&](int d) { return std::min(a.ubound(d), b.ubound(d)); };
  if (same_inner) {
    const T* from = a.data() + static_cast<std::size_t>(s - a.lbound(Rank)) * block_a;
    std::copy(from, from + block_a, b.data() + static_cast<std::size_t>(c - b.lbound(Rank)) * block_b);
  } else if constexpr (Rank == 2) {
    for (int r = low(1); r <= high(1); ++r) b(r, c) = a(r, s);
  } else if constexpr (Rank == 3) {
    for (int j = low(2); j <= high(2); ++j)
      for (int r = low(1); r <= high(1); ++r) b(r, j, c) = a(r, j, s);
  }
}

template <class T, int Rank>
bool has_column(const bounded_array<T, Rank>& a, int c) {
  return a.allocated() && c >= a.lbound(Rank) && c <= a.ubound(Rank);
}

// Builds into b a new array of the inner extents and cols columns; column c
// takes column source(c) of a when a has it, else blanks. False when the
// bytes of the arrays built so far would pass the allocation ceiling of the
// work arrays, or when the array cannot be allocated.
template <class T, int Rank, std::size_t Inner, class Source>
bool rebuild(const bounded_array<T, Rank>& a, const std::array<latx::bounds, Inner>& inner, int cols, Source source,
             bounded_array<T, Rank>& b, std::int64_t& total) {
  static_assert(Inner + 1 == Rank);
  std::int64_t bytes = element_bytes<T>() * std::max(cols, 0);
  for (const latx::bounds& d : inner) {
    const std::int64_t n = d.extent();
    if (n != 0 && bytes > wa::Work_Array_Ceiling / n) return false;
    bytes *= n;
  }
  if (bytes > wa::Work_Array_Ceiling - total) return false;
  total += bytes;
  try {
    if constexpr (Rank == 1) b.allocate(latx::bounds{1, cols});
    else if constexpr (Rank == 2) b.allocate(inner[0], latx::bounds{1, cols});
    else b.allocate(inner[0], inner[1], latx::bounds{1, cols});
    if constexpr (!std::is_arithmetic_v<T>) b.fill(blank<T>());
    for (int c = 1; c <= cols; ++c) {
      const int s = source(c);
      if (s >= 1 && has_column(a, s)) copy_column(a, s, b, c);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Rebuilds every work array with cols columns (Y with y_cols); column c of
// the new array takes old column source(c, is_Y). All or nothing: false, with
// the message and every array as it was, when one could not be allocated.
template <class Source>
bool rebuild_all(int cols, int y_cols, Source source) {
  std::vector<std::function<void()>> put_in_place;
  bool ok = true;
  std::int64_t total = 0;
  for_each_work_array([&](auto& a, const auto& inner, bool is_y) {
    if (!ok) return;
    using A = std::remove_reference_t<decltype(a)>;
    auto fresh = std::make_shared<A>();
    ok = rebuild(a, inner, is_y ? y_cols : cols, [&](int c) { return source(c, is_y); }, *fresh, total);
    if (ok) put_in_place.push_back([&a, fresh] { a = std::move(*fresh); });
  });
  if (!ok) {
    run_messages::Put_Message(" => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  for (const auto& put : put_in_place) put();
  return true;
}

// The bytes that one pattern column adds to the estimate: the figures of the
// memory listing, the extra per-point column counted from the third pattern on.
std::int64_t column_bytes(bool extra_point_column) {
  const std::int64_t R = rd::MaxREFLX, P = rd::MaxPOINT;
  return 121 * R + 12 * P + 16 * std::max(P, R) + (extra_point_column ? 4 * P : 0);  // BK, KR, IWW: max(P, R) rows
}

}  // namespace

bool Decrease_Patterns(int ip) {
  const int N = rd::NUM_PATT;
  if (N <= 1) {
    run_messages::Put_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (ip < 1 || ip > N) {
    run_messages::Put_Message(" => Error decreasing the number of Patterns. There is no pattern number " +
                              std::to_string(ip));
    return false;
  }
  const int M = N - 1;
  // Column c of the shorter arrays is old column c before the removed one and
  // c + 1 after it; Y's second column, kept when one pattern remains, is its old second.
  const auto source = [&](int c, bool) { return c > M ? c : (c < ip ? c : c + 1); };
  if (!rebuild_all(M, std::max(M, 2), source)) return false;
  wa::Memory_Estimate -= column_bytes(N > 2);
  return true;
}

bool Increase_Patterns() {
  const int N = rd::NUM_PATT;
  if (N + 1 > Pattern_Limit) {
    run_messages::Put_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  const int y_kept = std::max(N, 2);
  const auto source = [&](int c, bool is_y) { return c <= (is_y ? y_kept : N) ? c : 0; };
  if (!rebuild_all(N + 1, std::max(N + 1, 2), source)) return false;
  wa::Memory_Estimate += column_bytes(N > 1);
  return true;
}

void Copy_Work_Column(int from, int to) {
  for_each_work_array([&](auto& a, const auto&, bool) {
    if (has_column(a, from) && has_column(a, to)) copy_column(a, from, a, to);
  });
}

}  // namespace pattern_arrays
