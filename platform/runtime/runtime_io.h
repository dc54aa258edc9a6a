// Formatted and list-directed transfers on numbered units: the edit-descriptor
// formatter of runtime_format joined to the unit table of runtime_units. Every
// record written is one line of the unit; a read takes as many lines as its
// format asks for. All routines return an iostat code (runtime_iostat.h).
#ifndef RUNTIME_IO_H
#define RUNTIME_IO_H

#include <set>
#include <string>
#include <string_view>

#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace runtime_io {

// ----------------------------------------------------------------- writing

// Writes items by a parsed format, one line per record.
// Each record goes to the unit as it is finished; the first failed write ends
// the writing and gives its status.
inline int write_unit_record(void* unit, std::string_view record) {
  return runtime_units::write_line(*static_cast<const int*>(unit), record);
}

// The units that hold listings, which people read and no program reads
// back: a formatted write on them gives a finite number too wide for its
// field in a form that fits, not as asterisks.
inline std::set<int>& listing_units() {
  static std::set<int> units;
  return units;
}
inline void set_listing_unit(int unit, bool listing = true) {
  if (listing)
    listing_units().insert(unit);
  else
    listing_units().erase(unit);
}

template <class... Items>
int write_formatted(int unit, const runtime_format::parsed_format& fmt, const Items&... items) {
  if (fmt.iostat != runtime_iostat::iostat_ok) return fmt.iostat;
  if (!listing_units().empty() && listing_units().contains(unit))
    return runtime_format::write_listing_records(fmt, write_unit_record, &unit, items...);
  return runtime_format::write_records(fmt, write_unit_record, &unit, items...);
}

// Writes items by a format text, one line per record.
template <class... Items>
int write_formatted(int unit, std::string_view format, const Items&... items) {
  return write_formatted(unit, runtime_format::cached_format(format), items...);
}

// Writes one list-directed record.
template <class... Items>
int write_list(int unit, const Items&... items) {
  return runtime_units::write_line(unit, runtime_format::list_directed(items...));
}

// ----------------------------------------------------------------- reading

// The lines of a unit as the formatter's record source; a failed read of the
// unit ends the source and is kept, so that it is reported rather than taken
// for an end of file.
class unit_records {
 public:
  explicit unit_records(int unit)
      : source_([this, unit](std::string& line) {
          status_ = runtime_units::read_line(unit, line);
          return status_ == runtime_iostat::iostat_ok;
        }) {}
  unit_records(const unit_records&) = delete;
  unit_records& operator=(const unit_records&) = delete;
  const runtime_format::record_source& source() const { return source_; }
  // The formatter's status, or the unit's own error when reading the unit failed.
  int status(int format_status) const { return status_ > 0 ? status_ : format_status; }

 private:
  int status_ = runtime_iostat::iostat_ok;
  runtime_format::record_source source_;
};

// Reads items by a format from the next lines of a unit; iomsg, when given,
// says which field was malformed.
template <class... Items>
int read_formatted(int unit, std::string_view format, std::string* iomsg, Items&&... items) {
  unit_records records(unit);
  return records.status(runtime_format::read_formatted(records.source(), format, iomsg, items...));
}
template <class... Items>
int read_formatted(int unit, std::string_view format, Items&&... items) {
  return read_formatted(unit, format, static_cast<std::string*>(nullptr), items...);
}

// Reads items list-directed from the next lines of a unit (a read goes on to
// further lines until every item has its value or a "/" ends it).
template <class... Items>
int read_list(int unit, std::string* iomsg, Items&&... items) {
  unit_records records(unit);
  return records.status(runtime_format::read_list(records.source(), iomsg, items...));
}
template <class... Items>
int read_list(int unit, Items&&... items) {
  return read_list(unit, static_cast<std::string*>(nullptr), items...);
}

}  // namespace runtime_io

#endif
