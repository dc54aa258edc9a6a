// Moves of numbered slots shared by the pattern and phase operations of the
// control-file model. A slot accessor is a callable slot(k) that returns a
// reference to element k of one array (a pattern record, a phase column, an
// atom entry); the moves go through it, so the same rule serves records,
// numbers and texts alike.
#ifndef ARRAY_SLOTS_H
#define ARRAY_SLOTS_H

#include <type_traits>
#include <utility>

namespace array_slots {

// Closes the gap at slot first: slot k takes the former slot k+1 for
// k = first .. last-1, front to back, so every source is read before it is
// overwritten; slot last keeps its former content (it then repeats slot
// last-1). Nothing moves when first >= last.
template <class Slot>
void shift_down(int first, int last, Slot&& slot) {
  if (first >= last) return;
  for (int k = first; k < last; ++k) slot(k) = std::move(slot(k + 1));
  slot(last) = slot(last - 1);
}

// Removes the block of n slots after slot a from slots 1 .. capacity: slot
// a+k takes the former slot a+n+k for every k up to capacity-n. The n slots
// freed at the end get a fresh value when their type owns storage (a moved
// record must not be left behind) and keep their former value otherwise.
template <class Slot>
void remove_block(int a, int n, int capacity, Slot&& slot) {
  if (n <= 0 || a >= capacity) return;
  using T = std::remove_reference_t<decltype(slot(1))>;
  for (int k = a + 1; k + n <= capacity; ++k) slot(k) = std::move(slot(k + n));
  if constexpr (!std::is_trivially_copyable_v<T>)
    for (int k = capacity - n + 1 > a ? capacity - n + 1 : a + 1; k <= capacity; ++k) slot(k) = T{};
}

}  // namespace array_slots

#endif
