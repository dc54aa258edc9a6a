// Rows of fixed fields laid out at once, for writers of long tables whose
// lines repeat one Fw.d field: the same characters as put_fixed's, field by
// field, with the choice of route made once for the row.
#ifndef RUNTIME_FORMAT_FIELDS_H
#define RUNTIME_FORMAT_FIELDS_H

namespace runtime_format {

// Writes the n fields of (Fw.d) (w > 0, d >= 0) for values[0..n), each after
// the character `before`, as put_fixed lays out each, and returns the end.
char* put_fixed_fields(char* out, const float* values, int n, int w, int d, char before);

}  // namespace runtime_format

#endif
