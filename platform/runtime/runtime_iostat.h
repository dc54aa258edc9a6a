// Status codes of the run time's input and output, as callers test them:
// zero is success, a negative value an end condition, a positive value an error.
#ifndef RUNTIME_IOSTAT_H
#define RUNTIME_IOSTAT_H

namespace runtime_iostat {

inline constexpr int iostat_ok = 0;
inline constexpr int iostat_end = -1;           // end of file
inline constexpr int iostat_eor = -2;           // end of record in a read
inline constexpr int iostat_bad_format = 1;     // malformed format text
inline constexpr int iostat_bad_field = 2;      // a field that does not hold a value of its type
inline constexpr int iostat_bad_unit = 3;       // unit number outside 0..499, or not open
inline constexpr int iostat_open_failed = 4;    // the file could not be opened as asked
inline constexpr int iostat_io_error = 5;       // the operating system refused a read or write
inline constexpr int iostat_wrong_mode = 6;     // formatted access to a binary unit or the reverse; records on a stream unit
inline constexpr int iostat_short_record = 7;   // an unformatted read asked for more than the record holds
inline constexpr int iostat_bad_record = 8;     // an unformatted record whose length markers are damaged
inline constexpr int iostat_wrong_action = 9;   // a read on a unit open for writing only, or the reverse
inline constexpr int iostat_bad_specifier = 10; // an option text that is none of its allowed values

}  // namespace runtime_iostat

#endif
