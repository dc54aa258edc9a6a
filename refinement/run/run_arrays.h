// Bounded arrays that start filled with one value: the initial states of the
// tables of the refinement program (blank texts of a fixed width, counts of
// zero, switches of one).
#ifndef RUN_ARRAYS_H
#define RUN_ARRAYS_H

#include <string>

#include "latx_bounded_array.h"

namespace run_arrays {

// Elements 1..n, each value.
template <class T>
latx::barray1<T> filled(int n, const T& value) {
  latx::barray1<T> a(n);
  a.fill(value);
  return a;
}

// Elements (1..n1, 1..n2), each value.
template <class T>
latx::barray2<T> filled(int n1, int n2, const T& value) {
  latx::barray2<T> a(n1, n2);
  a.fill(value);
  return a;
}

// Texts 1..n of the width, blank.
inline latx::barray1<std::string> blank_texts(int n, int width) { return filled(n, std::string(width, ' ')); }

// Texts (1..n1, 1..n2) of the width, blank.
inline latx::barray2<std::string> blank_texts(int n1, int n2, int width) {
  return filled(n1, n2, std::string(width, ' '));
}

}  // namespace run_arrays

#endif
