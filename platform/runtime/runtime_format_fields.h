// Fields laid out straight into a caller's line, for writers of long tables:
// rows of one Fw.d field, with the same characters as put_fixed's field by
// field and the choice of route made once for the row, and Iw fields.
#ifndef RUNTIME_FORMAT_FIELDS_H
#define RUNTIME_FORMAT_FIELDS_H

namespace runtime_format {

// Writes the n fields of (Fw.d) (w > 0, d >= 0) for values[0..n), each after
// the character `before`, as put_fixed lays out each, and returns the end.
char* put_fixed_fields(char* out, const float* values, int n, int w, int d, char before);

// Writes the w > 0 characters of the field that "(Iw)" lays out for the
// value at `out` and returns the end.
char* put_integer(char* out, long long value, int w);

}  // namespace runtime_format

#endif
