// Formatted input and output by edit descriptors, and list-directed input and
// output, laid out exactly as a Fortran run time does.
//
// A format text such as "(3(F10.4,1X),A)" is parsed once into a parsed_format
// that can be reused for any number of writes and reads. Writing lays out items
// (integers, reals, logicals, texts, complex values, and contiguous ranges of
// those, element by element) into records; reading takes values back from
// records by the same formats, or list-directed.
//
// Reals are rounded from their exact binary value to nearest, ties to even.
// A float is rounded from the exact value of the float.
//
// Items and descriptors: integers go on I, reals on F, E, D, ES, EN, texts on A,
// logicals on L; G takes every type (Iw, Lw or Aw for the non-reals; on a real
// without d, as in G0, the digits are 9 for a float and 17 for a double). A `char` is a text of one character;
// `signed char` and `unsigned char` are integers. An item on a descriptor of
// another type (a real on I, a text on F, ...) is written as a field of
// asterisks and sets the module's error state; read, it is a bad field.
//
// List-directed output (list_directed): one record; every item is preceded by
// one blank, except a text that follows a text. Integers of up to 32 bits take
// 11 columns, wider ones 20, right-justified. Logicals are "T" or "F". Texts are
// written as they are. A float is given 7 significant digits and a double 15:
// with d those digits and x the value rounded to them, x = 0 or
// 0.1 <= |x| < 10^d is written in fixed notation with d significant digits
// (zero as "0." and d-1 zeros) right-justified in 11 (float) or 20 (double)
// columns followed by 4 blanks; any other x in exponent notation "-d.ddd...E+ee"
// (one digit before the point, an exponent of two digits or three when needed)
// right-justified in 15 or 24 columns. Infinities and NaN are written
// "Infinity", "-Infinity", "NaN" right-justified in the same widths. A complex
// value is written "(re,im)" with both parts in their free form.
//
// Formatted input (read_formatted): a field is the next w characters of the
// record; a record shorter than that gives what it has (the rest reads as
// blanks). Blanks are ignored (BN) or taken as zeros after the first non-blank
// (BZ). A tab in a numeric or logical field is a bad field: the field is a
// count of columns, and a tab, as many blanks as each editor makes of it,
// holds none of its own. A literal in a format is ignored on input. A text
// item read with A keeps its length when it is not empty (a fixed-width
// text), else it takes the width of the field (A without w: the rest of the
// record).
//
// List-directed input (read_list): values separated by blanks, commas,
// semicolons or ends of record; "r*value" repeats a value, "r*" and an empty
// place between commas are null values that leave their item unchanged, "/"
// ends the read. A slash glued to a number with more after it ("1/0") ends
// nothing: it is part of the number's word, which is then a bad field. Texts
// may be quoted with ' or " (a doubled quote stands for one; the end of the
// record closes an open quote) or unquoted (ending at a blank, comma or
// slash). Reals take E, D or Q exponents. Logicals are T or F, optionally after a ".", followed by any
// characters up to the separator.
//
// Both forms of input refuse a real that is not finite: "Inf", "Infinity",
// "NaN" and a value beyond the range of its item (1e308 read into a float) are
// bad fields (iostat_bad_field) whose message names the item and its text, and
// the item keeps its value.
#ifndef RUNTIME_FORMAT_H
#define RUNTIME_FORMAT_H

#include <array>
#include <complex>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime_iostat.h"

namespace runtime_format {

// ---------------------------------------------------------------- formats

// The kinds of edit descriptors.
enum class edit : unsigned char {
  I, F, E, D, ES, EN, G, L, A,   // data edits
  X, T, TL, TR,                  // positioning
  slash, colon,                  // new record; stop when no item is left
  scale, sign_plus, sign_suppress, sign_default, blank_null, blank_zero,
  literal,                       // a quoted text
  group_open, group_close        // the parentheses of a group
};

// One edit descriptor of a parsed format.
struct edit_descriptor {
  edit kind = edit::X;
  int repeat = 1;     // repeat count of a data edit, "/" or group
  int w = -1;         // field width; 0 for minimal width; -1 when not given
  int d = -1;         // digits after the point, or minimum digits of Iw.m; -1 when not given
  int e = -1;         // exponent digits of Ew.dEe and Gw.dEe; -1 when not given
  int n = 0;          // count of X, TL, TR; column of T; factor of kP
  int partner = -1;   // index of the matching group_open or group_close
  std::string text;   // the text of a literal
};

// A format text parsed once, for any number of reads and writes.
struct parsed_format {
  std::vector<edit_descriptor> edits;  // outer parentheses dropped
  int reversion = 0;                   // index where format reversion resumes
  int iostat = runtime_iostat::iostat_ok;  // iostat_bad_format when the text is malformed
  std::string message;                 // what is wrong with the text
};

// Parses a format text, with or without its outer parentheses; blanks are
// ignored outside literals and letters may be of either case.
parsed_format parse_format(std::string_view text);

// The parsed form of a format text, parsed once and kept for later calls, from
// any thread; the reference stays valid (a text met after a great many others
// may be parsed afresh, its reference then valid until the thread's next call).
const parsed_format& cached_format(std::string_view text);

// The descriptor written back as format text ("F10.4", "I5.3", "A").
std::string describe(const edit_descriptor& ed);

// Module error state of the writers: set on a malformed format and on an item
// whose type the descriptor cannot write; cleared at the start of every write.
inline bool err_format = false;
inline std::string err_format_mess;

// Clears the module error state.
void init_err_format();

// ------------------------------------------------------------- the cursor

// The walk through a parsed format during one read or write: repeat counts,
// groups, reversion, and the modes set by kP, SP/SS/S and BN/BZ.
struct format_cursor {
  static constexpr int max_depth = 16;
  struct group_level {
    int open = 0;  // index of the group_open
    int left = 0;  // further passes through the group
  };

  const parsed_format* fmt = nullptr;
  int pc = 0;              // index of the next edit
  int repeat_left = 0;     // further uses of the edit at pc - 1
  int depth = 0;
  std::array<group_level, max_depth> groups{};
  int scale = 0;           // kP
  bool sign_plus = false;  // SP
  bool blank_zero = false; // BZ

  // The next data edit, positioning edit, literal, "/" or ":", acting on the
  // mode edits on the way; nullptr at the end of the format.
  const edit_descriptor* next();

  // Format reversion: the walk resumes at the last top-level group.
  void revert();
};

// ----------------------------------------------------------------- writing

// Writes items into records, one data edit per item; the engine behind
// format_records and format_line.
struct record_writer {
  explicit record_writer(const parsed_format& fmt, bool join_records = false);

  // Starts a new write by the format, the buffers keeping their room.
  void restart(const parsed_format& fmt, bool join_records = false);

  // One item of each kind.
  void put_integer(bool negative, std::uint64_t magnitude);
  void put_real(double x, bool single);
  void put_logical(bool b);
  void put_text(std::string_view s);
  void put_complex(double re, double im, bool single) {
    put_real(re, single);
    put_real(im, single);
  }

  // Writes the edits after the last item up to the next data edit or ":".
  void finish();

  // Where the finished records go when a sink is given: each is handed to it
  // as it is finished, until a call returns other than iostat_ok; that status
  // is kept in sink_status.
  using sink_function = int (*)(void* context, std::string_view record);

  format_cursor cursor;
  bool join = false;                 // records joined by '\n' into `joined`
  sink_function sink = nullptr;
  void* sink_context = nullptr;
  int sink_status = runtime_iostat::iostat_ok;
  std::vector<std::string> records;  // the finished records, without a sink
  std::string joined;
  std::string record;                // the record being written
  int pos = 0;                       // position in record, from 0
  bool data_seen = false;            // a data edit was used since the last reversion
  bool failed = false;               // the format cannot go on
  // A finite number too wide for its field is written in the field with
  // fewer decimals, else in exponent form, else in a field as wide as it
  // needs after a blank, in place of the field of asterisks: for listings
  // that people read, whose columns no program reads back.
  bool fit_wide = false;
  std::string field;                 // the field being laid out
  std::string digits;                // decimal digits of a real

  const edit_descriptor* next_data();
  void new_record();
  void end_record();
  void place(std::string_view text);
  void mismatch(const edit_descriptor& ed, const char* item);
};

// The thread's record writer for one write, whose buffers keep their room
// from one write to the next, so that a line is laid out without allocating;
// a write begun while the thread's writer is in use has one of its own.
class writer_lease {
 public:
  explicit writer_lease(const parsed_format& fmt, bool join_records = false);
  ~writer_lease();
  writer_lease(const writer_lease&) = delete;
  writer_lease& operator=(const writer_lease&) = delete;
  record_writer& operator*() { return *writer_; }

 private:
  record_writer* writer_;
  bool own_ = false;
};

// An item of the types the writers and readers take.
template <class T>
concept integer_item = std::is_integral_v<T> && !std::same_as<T, bool> && !std::same_as<T, char>;
template <class T>
concept real_item = std::same_as<T, float> || std::same_as<T, double>;
template <class T>
concept complex_item = std::same_as<T, std::complex<float>> || std::same_as<T, std::complex<double>>;
template <class T>
concept text_item = std::convertible_to<const T&, std::string_view>;
template <class T>
concept scalar_item = integer_item<T> || real_item<T> || complex_item<T> || std::same_as<T, bool> ||
                      std::same_as<T, char>;
template <class T>
concept element_item = scalar_item<T> || std::same_as<T, std::string> || std::same_as<T, std::string_view>;
template <class T>
concept range_item = !text_item<T> && std::ranges::contiguous_range<T> &&
                     element_item<std::remove_cv_t<std::ranges::range_value_t<T>>>;
template <class T>
concept write_item = scalar_item<T> || text_item<T> || range_item<T>;
template <class T>
concept read_item = !std::is_const_v<T> && (scalar_item<T> || std::same_as<T, std::string> ||
                                            (range_item<T> && !std::is_const_v<std::remove_reference_t<
                                                                  std::ranges::range_reference_t<T>>>));
// An argument a read can store into: a variable, or a view such as std::span.
template <class T>
concept read_arg = (std::is_lvalue_reference_v<T> && read_item<std::remove_reference_t<T>>) ||
                   (std::ranges::view<std::remove_cvref_t<T>> && read_item<std::remove_cvref_t<T>>);

// Hands one item, or every element of a range, to a writer or list writer.
template <class W, class T>
void put_item(W& w, const T& x) {
  if constexpr (std::same_as<T, bool>) {
    w.put_logical(x);
  } else if constexpr (std::same_as<T, char>) {
    w.put_text(std::string_view(&x, 1));
  } else if constexpr (integer_item<T>) {
    if constexpr (std::is_signed_v<T>)
      w.put_integer(x < 0, x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x));
    else
      w.put_integer(false, static_cast<std::uint64_t>(x));
  } else if constexpr (real_item<T>) {
    w.put_real(x, std::same_as<T, float>);
  } else if constexpr (complex_item<T>) {
    w.put_complex(x.real(), x.imag(), std::same_as<T, std::complex<float>>);
  } else if constexpr (text_item<T>) {
    w.put_text(std::string_view(x));
  } else {
    for (const auto& element : x) put_item(w, element);
  }
}

// The records that a write of the items with a parsed format produces: every
// "/" and every reversion starts a new record. A malformed format gives no
// record and sets the error state.
template <write_item... Items>
std::vector<std::string> format_records(const parsed_format& fmt, const Items&... items) {
  init_err_format();
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    err_format = true;
    err_format_mess = fmt.message;
    return {};
  }
  record_writer w(fmt);
  (put_item(w, items), ...);
  w.finish();
  return std::move(w.records);
}

// The same with a format text.
template <write_item... Items>
std::vector<std::string> format_records(std::string_view format, const Items&... items) {
  return format_records(cached_format(format), items...);
}

// Writes the items with a parsed format, handing each record to the sink as
// it is finished (the records of format_records, in order); returns the
// sink's first status other than iostat_ok, else iostat_ok. A malformed format
// gives no record, sets the error state and returns its iostat.
template <write_item... Items>
int write_records(const parsed_format& fmt, record_writer::sink_function sink, void* context,
                  const Items&... items) {
  init_err_format();
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    err_format = true;
    err_format_mess = fmt.message;
    return fmt.iostat;
  }
  writer_lease lease(fmt);
  record_writer& w = *lease;
  w.sink = sink;
  w.sink_context = context;
  (put_item(w, items), ...);
  w.finish();
  return w.sink_status;
}

// write_records for a listing: a finite number too wide for its field is
// written in a form that fits (record_writer::fit_wide), not as asterisks.
template <write_item... Items>
int write_listing_records(const parsed_format& fmt, record_writer::sink_function sink, void* context,
                          const Items&... items) {
  init_err_format();
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    err_format = true;
    err_format_mess = fmt.message;
    return fmt.iostat;
  }
  writer_lease lease(fmt);
  record_writer& w = *lease;
  w.fit_wide = true;
  w.sink = sink;
  w.sink_context = context;
  (put_item(w, items), ...);
  w.finish();
  return w.sink_status;
}

// The records of a write joined by '\n' (normally a single record).
template <write_item... Items>
std::string format_line(const parsed_format& fmt, const Items&... items) {
  init_err_format();
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    err_format = true;
    err_format_mess = fmt.message;
    return {};
  }
  writer_lease lease(fmt, true);
  record_writer& w = *lease;
  (put_item(w, items), ...);
  w.finish();
  return w.joined;
}

// The same with a format text.
template <write_item... Items>
std::string format_line(std::string_view format, const Items&... items) {
  return format_line(cached_format(format), items...);
}

// format_line for a listing: a finite number too wide for its field is
// written in a form that fits (record_writer::fit_wide), not as asterisks.
template <write_item... Items>
std::string format_listing_line(const parsed_format& fmt, const Items&... items) {
  init_err_format();
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    err_format = true;
    err_format_mess = fmt.message;
    return {};
  }
  writer_lease lease(fmt, true);
  record_writer& w = *lease;
  w.fit_wide = true;
  (put_item(w, items), ...);
  w.finish();
  return w.joined;
}

template <write_item... Items>
std::string format_listing_line(std::string_view format, const Items&... items) {
  return format_listing_line(cached_format(format), items...);
}

// Lays out items by a format as format_line does, but for a numeric field
// that its value would overflow (a row of asterisks): that field is widened,
// in this record alone, to the width that writes the value with a blank
// before it. For the lines of listings, read by eye, where a value too wide
// for the layout's column is to be shown rather than lost. Kept apart, a
// value that fills its field right after a character that is not a blank
// (the last digit of the value before it) is widened by one column as well,
// so that no two values of the line run together.
class widening_writer {
 public:
  explicit widening_writer(const parsed_format& format, bool apart = false)
      : fmt_(format), w_(fmt_, true), apart_(apart) {}
  widening_writer(const widening_writer&) = delete;
  widening_writer& operator=(const widening_writer&) = delete;

  void put_integer(bool negative, std::uint64_t magnitude) { fit([&] { w_.put_integer(negative, magnitude); }); }
  void put_real(double x, bool single) { fit([&] { w_.put_real(x, single); }); }
  void put_complex(double re, double im, bool single) { put_real(re, single), put_real(im, single); }
  void put_logical(bool b) { w_.put_logical(b); }
  void put_text(std::string_view s) { w_.put_text(s); }

  // The records joined by '\n'; empty when the format is malformed.
  std::string line() {
    if (fmt_.iostat != runtime_iostat::iostat_ok) return {};
    w_.finish();
    return w_.joined;
  }

 private:
  static constexpr int widest_field = 64;

  template <class Put>
  void fit(Put put_value) {
    if (fmt_.iostat != runtime_iostat::iostat_ok) return;
    edit_descriptor* widened = nullptr;
    int given_width = 0;
    // Kept apart, the field alone is widened: a repeat of its descriptor has the given width.
    const auto done = [&] {
      if (apart_ && widened) widened->w = given_width;
    };
    for (;;) {
      const record_writer before = w_;
      put_value();
      const int at = w_.cursor.pc - 1;
      if (w_.failed || at < 0) return done();
      edit_descriptor& ed = fmt_.edits[static_cast<std::size_t>(at)];
      const bool numeric = ed.kind <= edit::G;
      const int start = w_.pos - ed.w;
      if (!numeric || ed.w <= 0 || ed.w >= widest_field || start < 0 ||
          static_cast<std::size_t>(w_.pos) > w_.record.size())
        return done();
      const std::string_view field(w_.record.data() + start, static_cast<std::size_t>(ed.w));
      const bool overflow = field.find('*') != std::string_view::npos;
      const bool touching = field.front() != ' ' && start > 0 && w_.record[static_cast<std::size_t>(start - 1)] != ' ';
      if (apart_ ? !overflow && !touching : !overflow && (!widened || field.front() == ' ')) return done();
      w_ = before;
      w_.cursor.fmt = &fmt_;
      if (!widened) widened = &ed, given_width = ed.w;
      ++ed.w;
    }
  }

  parsed_format fmt_;  // a copy whose fields may widen
  record_writer w_;
  bool apart_;
};

// The line of the items by the format as widening_writer lays it out.
template <write_item... Items>
std::string format_line_widened(std::string_view format, const Items&... items) {
  widening_writer w(cached_format(format));
  (put_item(w, items), ...);
  return w.line();
}

// The line as format_line_widened lays it out, its values kept apart.
template <write_item... Items>
std::string format_line_apart(std::string_view format, const Items&... items) {
  widening_writer w(cached_format(format), true);
  (put_item(w, items), ...);
  return w.line();
}

// Appends the field that "(Fw.d)" lays out for x (w >= 0, d >= 0), without
// touching the module error state: for writers that build long records of
// fixed fields one by one.
void append_fixed(std::string& out, double x, int w, int d);

// Writes the w > 0 characters of that field at `out` and returns the end.
char* put_fixed(char* out, double x, int w, int d);

// Appends the field that "(Iw)" lays out for the value (w = 0: as many
// columns as it takes), in the same way.
void append_integer(std::string& out, long long value, int w);

// Writes the list-directed form of items, one item after another.
struct list_writer {
  void put_integer(bool negative, std::uint64_t magnitude, bool wide = false);
  void put_real(double x, bool single);
  void put_complex(double re, double im, bool single);
  void put_logical(bool b);
  void put_text(std::string_view s);

  std::string record;
  bool after_text = false;  // the last item was a text
  std::string field;        // the field being laid out
  std::string digits;       // decimal digits of a real
};

// Integers wider than 32 bits take the wider list-directed field.
template <class T>
void put_list_item(list_writer& w, const T& x) {
  if constexpr (integer_item<T> && (sizeof(T) > 4)) {
    if constexpr (std::is_signed_v<T>)
      w.put_integer(x < 0, x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x), true);
    else
      w.put_integer(false, static_cast<std::uint64_t>(x), true);
  } else if constexpr (range_item<T>) {
    for (const auto& element : x) put_list_item(w, element);
  } else {
    put_item(w, x);
  }
}

// The record that a list-directed write of the items produces.
template <write_item... Items>
std::string list_directed(const Items&... items) {
  list_writer w;
  (put_list_item(w, items), ...);
  return std::move(w.record);
}

// The free form of one number: its list-directed text without blanks.
template <class T>
  requires integer_item<T> || real_item<T>
std::string free_form(T x) {
  const std::string text = list_directed(x);
  const auto first = text.find_first_not_of(' ');
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The decimal of fewest digits that reads back as the float x (its shortest
// round-trip text), as a double: what x holds of a value typed to it, 89.475
// for the 89.4749984741 of 89.475f, which Fw.d of x itself would write
// 89.474998. With ulps, the decimal of fewest digits that reads as a float
// at most that many floats away from x: the 5.4321 of a value typed so that
// came through a computation one float above it. A value that is not finite
// is returned as it is.
double shortest_decimal(float x, int ulps = 0);
// The decimals of that decimal in fixed notation: 3 for 89.475f, 0 for 2.0f,
// 6 for 1.0e-6f; 0 for a value that is not finite.
int shortest_decimals(float x, int ulps = 0);

// ----------------------------------------------------------------- reading

// Supplies the next record of a multi-record read; false at the end of the file.
using record_source = std::function<bool(std::string&)>;

// The records of one read: a single record, or the records of a source.
struct record_input {
  record_input(std::string_view single, const record_source* source);

  // The next record; false (and iostat_end) when there is none.
  bool advance(int& iostat);

  std::string_view rec;       // the current record
  std::string buffer;         // holds a record from the source
  const record_source* source = nullptr;
  bool first_pending = true;  // the first record has not been taken yet
  std::string_view single;
};

// Reads items from records by a parsed format; the engine behind read_formatted.
struct record_reader {
  record_reader(const parsed_format& fmt, std::string_view single, const record_source* source);

  // One item of each kind; false when the read has failed or ended.
  bool get_integer(__int128 lo, __int128 hi, __int128& value);
  bool get_real(double& x);
  bool get_real(float& x);
  bool get_logical(bool& b);
  bool get_text(std::string& s);
  bool get_char(char& c);

  // Reads the edits after the last item up to the next data edit or ":".
  void finish();

  format_cursor cursor;
  record_input input;
  int pos = 0;
  int field_column = 0;     // column of the last field taken, from 1
  bool data_seen = false;
  int iostat = runtime_iostat::iostat_ok;
  std::string message;
  std::string scratch;      // a number in the form the C library reads

  const edit_descriptor* next_data();
  bool next_record();
  std::string_view take_field(int width);
  template <class T>
  bool real_field(T& x);
  bool fail(int status, std::string text);
  bool bad_field(const edit_descriptor& ed, std::string_view field, const char* what);
  // True, the read failed, when a numeric or logical field holds a tab.
  bool tab_in_field(const edit_descriptor& ed, std::string_view field);
};

// Reads list-directed values from records; the engine behind read_list.
struct list_reader {
  list_reader(std::string_view single, const record_source* source);

  // One item of each kind; false when the read has failed, ended or met "/".
  bool get_integer(__int128 lo, __int128 hi, __int128& value);
  bool get_real(double& x);
  bool get_real(float& x);
  bool get_logical(bool& b);
  bool get_text(std::string& s);
  bool get_char(char& c);
  bool get_complex(double& re, double& im, bool single);

  record_input input;
  bool begun = false;       // the first record has been taken
  int pos = 0;
  int item = 0;             // number of the item being read, from 1
  int repeat_left = 0;      // further copies of a repeated value
  bool repeat_null = false; // the repeated value is a null
  std::string value;        // the text of the current (or repeated) value
  bool value_null = false;  // the current value is a null
  bool separator_due = false;  // a value was read and its comma may follow
  bool stopped = false;     // "/" has ended the read
  int iostat = runtime_iostat::iostat_ok;
  std::string message;
  std::string scratch;      // a number in the form the C library reads

  // The next value; `mode` is 'n' for a number, 'l' for a logical, 't' for a text,
  // 'c' for a complex value.
  bool next_value(char mode);
  bool scan_value(char mode);
  bool real_value();
  bool bad_value(const char* what);
  bool fail(int status, std::string text);
};

// Takes one item, or every element of a range, from a reader or list reader.
template <class R, class T>
bool get_item(R& r, T& x) {
  if constexpr (std::same_as<T, bool>) {
    return r.get_logical(x);
  } else if constexpr (std::same_as<T, char>) {
    return r.get_char(x);
  } else if constexpr (integer_item<T>) {
    __int128 v = 0;
    if (!r.get_integer(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return false;
    if (v != std::numeric_limits<__int128>::min()) x = static_cast<T>(v);
    return true;
  } else if constexpr (real_item<T>) {
    return r.get_real(x);
  } else if constexpr (complex_item<T>) {
    return get_complex_item(r, x);
  } else if constexpr (std::same_as<T, std::string>) {
    return r.get_text(x);
  } else {
    for (auto& element : x)
      if (!get_item(r, element)) return false;
    return true;
  }
}

// A complex value read by two data edits, or list-directed as "(re,im)".
template <class R, class C>
bool get_complex_item(R& r, C& z) {
  using part = typename C::value_type;
  if constexpr (std::same_as<R, list_reader>) {
    double re = z.real(), im = z.imag();
    if (!r.get_complex(re, im, std::same_as<part, float>)) return false;
    z = C(static_cast<part>(re), static_cast<part>(im));
    return true;
  } else {
    part re = z.real(), im = z.imag();
    const bool ok = r.get_real(re) && r.get_real(im);
    z = C(re, im);
    return ok;
  }
}

// Reads one field of a record as "(Fw.d)" reads it, w being the field's
// length (blanks ignored, no scale factor): false when the text is not a
// finite number, or holds a tab. For readers that take many fixed fields of
// known columns.
bool read_fixed_real(std::string_view field, int d, float& x);

// One data field of a record as a format lays it out: its edit descriptor,
// its first column (from 1) and its text, shorter than the width where the
// record ends within the field and empty past its end.
struct record_field {
  edit_descriptor descriptor;
  int column = 0;
  std::string text;
};

// The first `count` data fields of a record by a parsed format, without
// reading their values (fewer where the format holds fewer for one record):
// for readers that check what a record holds in each field, a field left
// blank or one that holds two words.
std::vector<record_field> record_fields(std::string_view record, const parsed_format& fmt, std::size_t count);

// What puts a record out of the columns of a fixed format in the numeric
// fields that `names` name (in the order of the format; the fields past them
// are not checked), empty when nothing does: a field that holds two words
// ("   0  -3" in an F8.2), whose numbers a read would take run together. A
// field left blank, or cut off where the record ends early, is none: the read
// pads the record with blanks, and a blank field is 0.
std::string two_word_field(std::string_view record, const parsed_format& fmt, std::span<const char* const> names);

// Reads items from the records of a source by a parsed format; returns an
// iostat code (iostat_end when the records run out) and, when iomsg is given,
// a message naming the field and its text.
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(const record_source& next_record, const parsed_format& fmt, std::string* iomsg,
                   Items&&... items) {
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    if (iomsg) *iomsg = fmt.message;
    return fmt.iostat;
  }
  record_reader r(fmt, {}, &next_record);
  if (r.next_record() && ((get_item(r, items)) && ...)) r.finish();
  if (iomsg) *iomsg = r.message;
  return r.iostat;
}

// Reads items from one record by a parsed format (a format that asks for a
// second record gives iostat_end).
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(std::string_view record, const parsed_format& fmt, std::string* iomsg, Items&&... items) {
  if (fmt.iostat != runtime_iostat::iostat_ok) {
    if (iomsg) *iomsg = fmt.message;
    return fmt.iostat;
  }
  record_reader r(fmt, record, nullptr);
  if (r.next_record() && ((get_item(r, items)) && ...)) r.finish();
  if (iomsg) *iomsg = r.message;
  return r.iostat;
}

// The same forms with a format text, and without a message.
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(std::string_view record, std::string_view format, std::string* iomsg, Items&&... items) {
  return read_formatted(record, cached_format(format), iomsg, items...);
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(std::string_view record, std::string_view format, Items&&... items) {
  return read_formatted(record, cached_format(format), nullptr, items...);
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(const record_source& next_record, std::string_view format, std::string* iomsg,
                   Items&&... items) {
  return read_formatted(next_record, cached_format(format), iomsg, items...);
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_formatted(const record_source& next_record, std::string_view format, Items&&... items) {
  return read_formatted(next_record, cached_format(format), nullptr, items...);
}

// Reads items list-directed from one record; fewer values than items give
// iostat_end (the items read keep their values).
template <class... Items>
  requires(read_arg<Items> && ...)
int read_list(std::string_view record, std::string* iomsg, Items&&... items) {
  list_reader r(record, nullptr);
  ((get_item(r, items)) && ...);
  if (iomsg) *iomsg = r.message;
  return r.iostat;
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_list(std::string_view record, Items&&... items) {
  return read_list(record, nullptr, items...);
}

// Reads items list-directed from the records of a source as read_list does,
// and gives in `taken` how many items, counting each element of a range, took
// a value one after the other from the first: fewer than the items when the
// records end, a "/" ends the read or a null value leaves an item as it was.
template <class T>
bool get_counted_item(list_reader& r, T& x, int& taken, bool& whole) {
  if constexpr (scalar_item<T> || std::same_as<T, std::string>) {
    if (!get_item(r, x)) return false;
    if (r.value_null) whole = false;
    if (whole) ++taken;
    return true;
  } else {
    for (auto& element : x)
      if (!get_counted_item(r, element, taken, whole)) return false;
    return true;
  }
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_list_counted(const record_source& next_record, std::string* iomsg, int& taken, Items&&... items) {
  list_reader r({}, &next_record);
  taken = 0;
  bool whole = true;
  ((get_counted_item(r, items, taken, whole)) && ...);
  if (iomsg) *iomsg = r.message;
  return r.iostat;
}

// Reads items list-directed from the records of a source, going on to the
// next record while items remain.
template <class... Items>
  requires(read_arg<Items> && ...)
int read_list(const record_source& next_record, std::string* iomsg, Items&&... items) {
  list_reader r({}, &next_record);
  ((get_item(r, items)) && ...);
  if (iomsg) *iomsg = r.message;
  return r.iostat;
}
template <class... Items>
  requires(read_arg<Items> && ...)
int read_list(const record_source& next_record, Items&&... items) {
  return read_list(next_record, nullptr, items...);
}

}  // namespace runtime_format

#endif
