// Lines laid out by a format for a reader that takes the numbers of a line as
// words between blanks (a person reading a listing, a free-format reader): a
// numeric field that overflows (a row of asterisks) or that fills its width
// right after another character of the record is widened by the columns it
// needs, in that record alone. A record whose numbers all fit is the format's
// record as it stands.
#ifndef READABLE_LINES_H
#define READABLE_LINES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace readable_lines {

// The writer of such records, item by item.
class Readable_Writer {
 public:
  explicit Readable_Writer(std::string_view format) : Readable_Writer(runtime_format::cached_format(format)) {}
  explicit Readable_Writer(const runtime_format::parsed_format& format) : fmt_(format), w_(fmt_) {}
  Readable_Writer(const Readable_Writer&) = delete;
  Readable_Writer& operator=(const Readable_Writer&) = delete;

  void put_integer(bool negative, std::uint64_t magnitude) { fit([&] { w_.put_integer(negative, magnitude); }); }
  void put_real(double x, bool single) { fit([&] { w_.put_real(x, single); }); }
  void put_complex(double re, double im, bool single) { put_real(re, single), put_real(im, single); }
  void put_logical(bool b) { w_.put_logical(b); }
  void put_text(std::string_view s) { w_.put_text(s); }

  // The records; none when the format is malformed.
  std::vector<std::string> records() {
    if (fmt_.iostat != runtime_iostat::iostat_ok) return {};
    w_.finish();
    return std::move(w_.records);
  }

 private:
  static constexpr int Widest_Field = 64;

  // Whether the field just laid out by edit ed reads as a word of its own.
  bool readable(const runtime_format::edit_descriptor& ed) const {
    const std::string& r = w_.record;
    const int start = w_.pos - ed.w;
    if (start < 0 || static_cast<std::size_t>(w_.pos) > r.size()) return true;
    const std::string_view field(r.data() + start, static_cast<std::size_t>(ed.w));
    if (field.find('*') != std::string_view::npos) return false;
    return field.front() == ' ' || start == 0 || r[static_cast<std::size_t>(start - 1)] == ' ';
  }

  template <class Put>
  void fit(Put put_item) {
    using runtime_format::edit;
    if (fmt_.iostat != runtime_iostat::iostat_ok) return;
    for (;;) {
      const runtime_format::record_writer before = w_;
      put_item();
      const int at = w_.cursor.pc - 1;
      if (w_.failed || at < 0) return;
      runtime_format::edit_descriptor& ed = fmt_.edits[static_cast<std::size_t>(at)];
      const bool numeric = ed.kind == edit::I || ed.kind == edit::F || ed.kind == edit::E || ed.kind == edit::ES;
      if (!numeric || ed.w <= 0 || readable(ed) || ed.w >= Widest_Field) return;
      w_ = before;
      ++ed.w;
    }
  }

  runtime_format::parsed_format fmt_;  // a copy whose fields may widen
  runtime_format::record_writer w_;
};

// The records of the items by the format as Readable_Writer lays them out, joined by "\n".
template <class... Items>
std::string Readable_Line(std::string_view format, const Items&... items) {
  Readable_Writer w(format);
  (runtime_format::put_item(w, items), ...);
  std::string text;
  for (const std::string& record : w.records()) text += (text.empty() ? "" : "\n") + record;
  return text;
}

// Writes the items on the unit by the format as Readable_Writer lays them out.
template <class Format, class... Items>
void Put_Readable(int unit, const Format& format, const Items&... items) {
  Readable_Writer w(format);
  (runtime_format::put_item(w, items), ...);
  for (const std::string& record : w.records()) runtime_units::write_line(unit, record);
}

}  // namespace readable_lines

#endif
