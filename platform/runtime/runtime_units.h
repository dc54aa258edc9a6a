// Numbered input/output units of the run time: the table of units 0 to 499 and
// the operations on them. Every operation returns a status code of
// runtime_iostat (0 success, negative an end condition, positive an error) and,
// where an error text helps, fills the optional iomsg.
//
// Preconnected units: 0 is standard error, 5 standard input, 6 standard output,
// all through C stdio. They may be opened on a file like any other unit; closing
// one only flushes and disconnects it, the standard stream stays open.
//
// Files. Names may use "/" or "\\" as separators and lose trailing blanks; two
// names denote the same file when they agree once separators are normalised and
// the names made absolute. A file is open on one unit at a time. Option texts
// ignore case and trailing blanks.
//
// Forms and access:
// - formatted sequential: text records ended by "\n"; a read accepts "\r\n" and
//   a last line without a line end;
// - unformatted sequential: each record framed by its length as a 4-byte
//   little-endian count before and after the data (the common layout of
//   compiled unformatted files); records over 2^31 - 1 bytes are not supported;
// - stream: bytes without framing at a position counted from 1, little-endian.
// On a sequential unit a write ends the file after the written record, as
// sequential files are defined; on a stream unit writes overwrite in place.
//
// Safe replacement. Writes never change an existing file in place: the unit
// turns to a temporary, an unnamed file in the same directory, which close
// links there under a hidden sibling's name (".<name>.<pid>.XXXXXX", pid the
// writer's process) and renames over the original, so a run that dies midway
// leaves the old file intact and no temporary behind. Where the file system
// has no unnamed files, the temporary is that sibling from the start. This happens
// lazily: a unit opened "old" or "unknown" on an existing file reads the
// original until its first write, which copies what the unit keeps (the
// records before its position on a sequential unit, the whole file on a stream
// unit) to the temporary and goes on there at the same position; "replace"
// starts on an empty temporary at once. A file that did not exist is written
// directly. Close with "delete" removes both files. Units still open at normal
// program exit are closed (kept) by an exit handler, which names on standard
// error the files that could not be written.
//
// Failed writes. A unit remembers the first write that the system refused
// (a full disk, a file-size limit); close then commits nothing, so a replaced
// file keeps its old contents and a file the unit created is removed, and
// reports the failure, which is also kept
// for take_write_failures. A temporary stays locked while its unit is open;
// creating one first removes the stale named temporaries of the same file that
// a killed writer left: those whose process is gone and that nobody holds locked.
//
// Scratch files are created in the directory named by TMPDIR (or /tmp) and
// deleted on close and at exit.
#ifndef RUNTIME_UNITS_H
#define RUNTIME_UNITS_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime_iostat.h"

namespace runtime_units {

inline constexpr int min_unit = 0;
inline constexpr int max_unit = 499;

// How a file is connected to a unit.
struct open_options {
  std::string status = "unknown";     // "old", "new", "unknown", "replace" or "scratch"
  std::string form = "";              // "formatted" or "unformatted"; empty: formatted
                                      // for sequential, unformatted for stream access
  std::string access = "sequential";  // "sequential" or "stream"
  std::string position = "asis";      // "asis", "rewind" (both: the start) or "append"
  std::string action = "readwrite";   // "read", "write" or "readwrite"
  // The file itself is written, each record handed to the system as it is
  // written, so that what the file holds can be read while the program runs
  // and stays when it is stopped (a log): no temporary, "replace" empties
  // the file at once, and a failed write keeps what was written before it.
  bool in_place = false;
};

// What a unit is connected to; all texts are empty for a unit that is not open.
struct unit_inquiry {
  bool opened = false;
  std::string name;    // the file name as opened (separators normalised); empty for standard streams
  std::string form;    // "formatted" or "unformatted"
  std::string access;  // "sequential" or "stream"
  std::string action;  // "read", "write" or "readwrite"
};

// A file whose writing failed: its name as opened and the system's reason.
struct write_failure {
  std::string name;
  std::string reason;
};

// What is known of a file name.
struct file_inquiry {
  bool exists = false;  // the file exists (a directory counts)
  bool opened = false;  // it is open on a unit
  int unit = -1;        // that unit, -1 when none
};

// ---------------------------------------------------------------- connection

// Connects a file to the unit. Re-opening a unit on its own file does nothing;
// on another file the old connection is closed first. Errors: unit outside
// 0..499 (iostat_bad_unit); an unknown option text (iostat_bad_specifier); "old"
// on a missing file, "new" on an existing one, a name with "scratch" or none
// without, a directory, a file open on another unit, or a refusal of the system
// (iostat_open_failed).
int open(int unit, std::string_view file, const open_options& options = {}, std::string* iomsg = nullptr);
// Disconnects the unit with status "keep" or "delete"; a scratch file is always
// deleted. Closing a unit that is not open does nothing. A unit on which a
// write failed is not committed: iostat_io_error, and iomsg names the file
// and the reason.
int close(int unit, std::string_view status = "keep", std::string* iomsg = nullptr);
// Disconnects the unit without committing what was written on it, for the
// outputs of a run that fails: the file keeps what it held before the unit
// was opened (its temporary is removed), and a file the unit created is
// removed. A unit that is not open, or a standard stream, is left as it is.
void abandon_unit(int unit);
// Closes every unit connected to a file (kept; scratch files deleted) and
// flushes the standard streams.
void close_all_units();
// Disconnects every unit without committing: the temporaries are removed, the
// files being replaced keep their old contents (a failed run's end).
void abandon_all_units();
// The files whose writing failed (their units closed since the start or the
// last call), in order; the list is emptied.
std::vector<write_failure> take_write_failures();
// The end of a program: closes every unit and, when files could not be
// written, names each on standard error and turns a status of 0 into 1.
int exit_status(int status);
// Writes the text as the whole contents of the file, through a free unit of
// its own ("replace"): an existing file is replaced only by the whole text,
// and a file that could not be written whole is not left in place. Errors as
// open and close give them; iostat_bad_unit when no unit is free.
int write_whole_file(std::string_view file, std::string_view text, std::string* iomsg = nullptr);
// True when the unit is connected (the preconnected units count).
bool unit_opened(int unit);
// The connection of a unit; a unit outside 0..499 is reported as not open.
unit_inquiry inquire_unit(int unit);
// Whether a file exists and on which unit it is open.
file_inquiry inquire_file(std::string_view file);

// ---------------------------------------------------------------- formatted records

// Reads the next line without its line end; iostat_end at the end of the file.
int read_line(int unit, std::string& line, std::string* iomsg = nullptr);
// Writes the text followed by "\n".
int write_line(int unit, std::string_view text, std::string* iomsg = nullptr);
// Writes the text without a line end (a prompt) and flushes the unit.
int write_no_advance(int unit, std::string_view text, std::string* iomsg = nullptr);

// ---------------------------------------------------------------- unformatted records

// Writes one record on an unformatted sequential unit.
int write_record(int unit, std::span<const char> bytes, std::string* iomsg = nullptr);
// Reads the next whole record; iostat_end at the end of the file.
int read_record(int unit, std::vector<char>& bytes, std::string* iomsg = nullptr);

// ---------------------------------------------------------------- stream access

// Writes the bytes at the unit's position.
int write_bytes(int unit, std::span<const char> bytes, std::string* iomsg = nullptr);
// Reads exactly bytes.size() bytes; iostat_end when the file ends first.
int read_bytes(int unit, std::span<char> bytes, std::string* iomsg = nullptr);
// The unit's position: 1 is the first byte.
int inquire_position(int unit, std::int64_t& pos, std::string* iomsg = nullptr);
// Moves the unit to position pos (1 is the first byte).
int set_position(int unit, std::int64_t pos, std::string* iomsg = nullptr);
// The bytes of the unit's file after its position, which bound what a reader can still take
// (the counts a binary file gives before its items); not for the standard streams.
int inquire_bytes_left(int unit, std::int64_t& left, std::string* iomsg = nullptr);

// ---------------------------------------------------------------- items of one transfer

// Value types that an unformatted transfer carries: numbers, not bool (a
// logical is written as a 4-byte integer by its caller).
template <class T>
concept binary_scalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
// Contiguous arrays of such values; texts (std::string) are arrays of char.
template <class R>
concept binary_array = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
    binary_scalar<std::ranges::range_value_t<R>>;
// A scalar or an array, as one transfer takes them.
template <class T>
concept binary_item = binary_scalar<std::remove_cvref_t<T>> || binary_array<std::remove_cvref_t<T>>;

// Writes scalars and arrays as one unformatted transfer: one record on a
// sequential unit, consecutive bytes on a stream unit.
template <binary_item... Items>
int write_items(int unit, const Items&... items);
// Reads scalars and arrays (each array as many values as it holds) as one
// transfer; a sequential record may hold more, not less (iostat_short_record).
template <binary_item... Items>
int read_items(int unit, Items&&... items);

// ---------------------------------------------------------------- positioning

// Moves the unit to the start of its file.
int rewind(int unit, std::string* iomsg = nullptr);
// Moves a sequential unit back over one record (nothing at the start of the
// file; after an end of file, back before it).
int backspace(int unit, std::string* iomsg = nullptr);
// Hands what was written on the unit to the system.
int flush(int unit, std::string* iomsg = nullptr);

// ---------------------------------------------------------------- template bodies

namespace detail {

static_assert(std::endian::native == std::endian::little,
              "unformatted transfers assume a little-endian machine");

// One transfer of packed bytes, as a record or as stream bytes by the unit's access.
int write_transfer(int unit, std::span<const char> bytes);
// Reads one transfer of at least `size` bytes into `bytes`.
int read_transfer(int unit, std::size_t size, std::vector<char>& bytes);

template <class T>
std::size_t item_size(const T& item) {
  if constexpr (binary_scalar<T>)
    return sizeof(T);
  else
    return std::ranges::size(item) * sizeof(std::ranges::range_value_t<T>);
}

template <class T>
void pack(std::vector<char>& bytes, const T& item) {
  const char* first;
  if constexpr (binary_scalar<T>)
    first = reinterpret_cast<const char*>(&item);
  else
    first = reinterpret_cast<const char*>(std::ranges::data(item));
  bytes.insert(bytes.end(), first, first + item_size(item));
}

template <class T>
void unpack(const char*& in, T& item) {
  const std::size_t n = item_size(item);
  if constexpr (binary_scalar<T>)
    std::memcpy(&item, in, n);
  else if (n > 0)
    std::memcpy(std::ranges::data(item), in, n);
  in += n;
}

}  // namespace detail

template <binary_item... Items>
int write_items(int unit, const Items&... items) {
  std::vector<char> bytes;
  bytes.reserve((detail::item_size(items) + ... + std::size_t{0}));
  (detail::pack(bytes, items), ...);
  return detail::write_transfer(unit, bytes);
}

template <binary_item... Items>
int read_items(int unit, Items&&... items) {
  std::vector<char> bytes;
  const int status = detail::read_transfer(unit, (detail::item_size(items) + ... + std::size_t{0}), bytes);
  if (status != runtime_iostat::iostat_ok) return status;
  [[maybe_unused]] const char* in = bytes.data();
  (detail::unpack(in, items), ...);
  return status;
}

}  // namespace runtime_units

#endif
