// The ordered listing: the listing with the solution reports sorted by
// decreasing figure of merit.
#include <string>
#include <vector>

#include "celfind_console.h"
#include "celfind_refine.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace celfind_refine {

using namespace celfind_shared;

namespace {

// The listing and ordered listing names of an input name.
void listing_names(const std::string& input_name, std::string& listing, std::string& ordered) {
  // The name is trimmed first, so blanks around it reach neither output name.
  const std::string name = latx_string_utilities::trim(input_name);
  // The last dot counts: "run.2.cfd" gives "run.2.ind" and "run.2.ord".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    listing = name + ".ind";
    ordered = name + ".ord";
    return;
  }
  listing = name.substr(0, dot) + ".ind";
  ordered = name;
  const std::string ord = "ord";
  // Up to three characters after the dot are overwritten in place, so a longer extension keeps its
  // tail: "sample.cfd06" becomes "sample.ord06". A short extension is overwritten and then
  // extended: "a.x" becomes "a.ord".
  for (std::size_t j = 0; j < 3; ++j) {
    if (dot + 1 + j < ordered.size())
      ordered[dot + 1 + j] = ord[j];
    else
      ordered += ord[j];
  }
}

bool write_text(std::string_view text) {
  return runtime_units::write_bytes(ordered_unit, std::span<const char>(text.data(), text.size())) ==
         runtime_iostat::iostat_ok;
}

// The ordered listing that cannot be made fails the run, after its other
// files; the second line names the file and why.
void fail(const char* message, const std::string& about) {
  // Callers still have to return by themselves after this call.
  celfind_console::write_screen_line("");
  celfind_console::write_screen_line(message);
  celfind_console::write_screen_line(about);
  runtime_units::abandon_unit(ordered_unit);
  celfind_shared::stop_run(1);
}

std::string reason(const std::string& iomsg) {
  const std::string text = latx_string_utilities::trim(iomsg);
  // The result is appended straight to a sentence, so it brings its own ": ", or nothing when the
  // system gave no text.
  return text.empty() ? std::string() : ": " + text;
}

}  // namespace

// Reads the whole listing back into memory, then writes its header, the reports by merit under new
// numbers, and the closing text. HEADER_END, REC_FIRST, REC_LAST, TRAILER_FIRST and TRAILER_LAST
// are character positions from 1 and must be noted before the call.
void WRITE_ORDERED_LISTING() {
  std::string listing, ordered;
  listing_names(run_files.input_name, listing, ordered);
  // The listing was open for writing on this same unit; it is closed so that it can be reopened
  // for reading.
  runtime_units::close(OUT_UNIT);
  runtime_units::open_options in;
  in.status = "old";
  in.access = "stream";
  in.action = "read";
  std::vector<char> text;
  // A listing that cannot be opened leaves the text empty; the range check in copy then reports
  // it.
  if (runtime_units::open(OUT_UNIT, listing, in) == runtime_iostat::iostat_ok) {
    char c = 0;
    while (runtime_units::read_bytes(OUT_UNIT, std::span<char>(&c, 1)) == runtime_iostat::iostat_ok)
      text.push_back(c);
  }
  runtime_units::open_options out;
  out.status = "replace";
  out.access = "stream";
  out.action = "write";
  std::string iomsg;
  if (runtime_units::open(ordered_unit, ordered, out, &iomsg) != runtime_iostat::iostat_ok) {
    fail(" Error in writing at end of task !", " => The file " + ordered + " cannot be written" + reason(iomsg));
    runtime_units::close(OUT_UNIT);
    return;
  }

  // Copies the characters first..last (from 1) of the listing; false on a
  // position outside the listing.
  auto copy = [&](std::int64_t first, std::int64_t last) {
    // An empty range counts as copied.
    if (last < first) return true;
    if (first < 1 || last > static_cast<std::int64_t>(text.size())) {
      fail(" Error in reading at end of task !", " => The listing " + listing + " cannot be read back whole, so " +
                                                     ordered + " is not written");
      return false;
    }
    // Positions start at 1 and offsets at 0: copy(1, 7) takes seven characters from offset 0.
    if (!write_text(std::string_view(text.data() + first - 1, static_cast<std::size_t>(last - first + 1)))) {
      fail(" Error in writing at end of task !", " => The file " + ordered + " cannot be written");
      return false;
    }
    return true;
  };

  std::vector<int> order(static_cast<std::size_t>(N_STORED));
  for (int s = 1; s <= N_STORED; ++s) order[static_cast<std::size_t>(s - 1)] = s;
  // Exchange sort of solution numbers, leaving the stored data in place. Merits 12, 40, 25 take
  // the order from 1, 2, 3 to 2, 1, 3 and then 2, 3, 1. Equal merits need not keep their stored
  // order.
  for (int p = 0; p + 1 < N_STORED; ++p)
    for (int q = p + 1; q < N_STORED; ++q)
      if (STORED_FOM(order[q]) > STORED_FOM(order[p])) std::swap(order[p], order[q]);

  bool ok = copy(1, HEADER_END);
  for (int i = 1; ok && i <= N_STORED; ++i) {
    const int s = order[static_cast<std::size_t>(i - 1)];
    write_text(runtime_format::format_line("(A,I3,A,I3)", "        SOLUTION NUMBER ", i, " /", N_STORED) + "\n");
    ok = copy(REC_FIRST(s), REC_LAST(s));
    if (ok) write_text(" " + std::string(35, ' ') + std::string(9, '-') + "\n\n\n\n \n");
  }
  // A closing text of three characters or fewer is left out.
  if (ok && TRAILER_LAST >= TRAILER_FIRST + 3) ok = copy(TRAILER_FIRST + 3, TRAILER_LAST);
  runtime_units::close(OUT_UNIT);
  if (!ok) return;
  // The close is tested as well, because buffered text may fail to reach the disk only now.
  if (runtime_units::close(ordered_unit, "keep", &iomsg) != runtime_iostat::iostat_ok)
    fail(" Error in writing at end of task !", " => The file " + ordered + " was not written" + reason(iomsg));
}

}  // namespace celfind_refine
