// The reader of numeric data tables and the writer of a new job file.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "radiog_text.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
// Loads a block of numbers from a text file, and writes the patterns and phases in memory back out
// as a job file. Reading goes over one unit three times: read_data_table counts the lines by
// class, takes the number of columns from the first data row, then rewinds and fills the table.
// Writing walks the job lines kept in cfl_lines, and write_new_cfl puts current values behind the
// keywords it knows and copies or drops the other lines. It relies on pattern_line and phase_line,
// so a job must have been read before.
constexpr std::size_t Table_Line_Width = 100;

void table_warning(std::string_view text) {
  detail::console("");
  detail::console("  " + std::string(text));
  detail::console("");
}

// Reads one line of the table file at its fixed width; false at the end.
bool read_table_line(int unit, std::string& line, int& status) {
  // A negative status is the end of the file; a positive one still returns true, so the caller has
  // to test status itself.
  status = runtime_units::read_line(unit, line);
  if (status < 0) return false;
  line = lsu::fit_width(line, Table_Line_Width);
  return true;
}

// The line with its first p characters dropped when the separator lies before its end.
bool drop_to_separator(std::string& line, char separator) {
  // A separator in the last used column starts no new field, so closing blanks add no column. With
  // '1.0 2.0' and a blank, p is 3 and len 7, which leaves '2.0'; the next call returns false and
  // leaves the line as it is.
  const std::size_t p = line.find(separator);
  const int len = lsu::len_trim(line);
  if (p == std::string::npos || static_cast<int>(p) + 1 >= len) return false;
  line = line.substr(p + 1);
  return true;
}

}  // namespace

// The data rows are expected as one block below the text lines, each with the columns of the first
// row. dims and table are set even when the file cannot be opened, while ok, if given, turns true
// after the last row is read.
void read_data_table(std::string_view file_name, latx::barray2<float>& table, std::optional<std::string_view> separator,
                     std::optional<std::string_view> comment, std::array<int, 2>& dims, bool* ok) {
  if (ok) *ok = false;
  std::string comments = "_;!#";
  if (comment && !comment->empty()) comments += (*comment)[0];
  const char sep = separator && !separator->empty() ? (*separator)[0] : ' ';
  const std::string name = lsu::trim(file_name);
  int unit = 0;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(unit, name, options) != runtime_iostat::iostat_ok) {
    table_warning("Warning: the file " + name + " cannot be opened !!!");
    dims = {0, 0};
    table = latx::barray2<float>(0, 0);
    return;
  }
  int lines = 0, text = 0, empty = 0, leading = 0, trailing = 0, status = 0;
  bool only_text = true;
  std::string line;
  while (read_table_line(unit, line, status)) {
    if (status > 0) {
      table_warning("Warning: there is something wrong during reading of the file !!!");
      table_warning(runtime_format::format_line("(A,I3)", "ios = ", status));
      table_warning("junk line: " + line);
    }
    ++lines;
    std::string packed = line;
    radiog_text::remove_blanks(packed);
    const std::string content = lsu::trim(packed);
    if (content.empty()) {
      ++empty;
      ++(only_text ? leading : trailing);
    } else if (comments.find(content[0]) != std::string::npos || radiog_text::is_ascii_letter(content[0])) {
      ++text;
    } else {
      only_text = false;
    }
    if (lines > 10000) table_warning("Warning: the file seems to have over 10000 lines !!!");
  }
  // With 2 comment lines, 1 empty line, 5 data rows and 1 closing empty line, lines is 9, text 2,
  // leading 1 and trailing 1; nrows is then 5 and the heading to skip is 3 lines.
  const int nrows = lines - text - leading - trailing;
  if (empty != leading + trailing) table_warning("Warning: mismatch with the number of lines !!!");

  // Needed twice, because finding ncols uses up the first data row.
  const auto skip_heading = [&]() {
    runtime_units::rewind(unit);
    for (int k = 0; k < text + leading; ++k) read_table_line(unit, line, status);
  };
  skip_heading();
  int ncols = 1;
  if (read_table_line(unit, line, status)) {
    if (status > 0) table_warning("Warning: there is something wrong during reading of the file !!!");
    radiog_text::squeeze_blanks(line);
    while (drop_to_separator(line, sep)) ++ncols;
  }
  dims = {nrows, ncols};
  table = latx::barray2<float>(std::max(nrows, 0), ncols);
  skip_heading();
  int read_rows = 0;
  for (int r = 1; r <= nrows; ++r) {
    if (!read_table_line(unit, line, status)) break;
    if (status > 0) table_warning("Warning: there is something wrong during reading of the file !!!");
    radiog_text::squeeze_blanks(line);
    for (int c = 1; c <= ncols; ++c) {
      std::string field = line;
      if (sep != ' ') {
        const std::size_t p = field.find(sep);
        if (p != std::string::npos) field.resize(p);
      }
      float v = 0.0f;
      // A field that cannot be read takes the value on its left: '1.5 x 3.0' is stored as 1.5,
      // 1.5, 3.0. Column 1 has no such neighbour and stays as allocated.
      if (runtime_format::read_list(field, v) == runtime_iostat::iostat_ok) table(r, c) = v;
      else if (c > 1) table(r, c) = table(r, c - 1);
      // On a line with too few fields this leaves the line unchanged, so its last field fills the
      // remaining columns.
      if (c < ncols) drop_to_separator(line, sep);
    }
    read_rows = r;
  }
  if (nrows >= 1 && read_rows == nrows) {
    detail::console(" => Finished reading the file '" + name + "'");
    if (ok) *ok = true;
  } else {
    table_warning("Warning: didn''t read everything!!!");
  }
  runtime_units::close(unit);
}

// ------------------------------------------------------------- new job file

namespace {

// The unit new_cfl_unit must already be open; write_new_cfl neither opens nor closes it.
void out(std::string_view text) { runtime_units::write_line(new_cfl_unit, text); }

std::string keyword_of(const std::string& upper) { return upper.substr(0, upper.find(' ')); }

// The GVARY or GFIX line without the names of the other block; empty when only the keyword is left.
std::string parameter_line(const std::string& upper, std::initializer_list<const char*> names) {
  std::string lower = radiog_text::lower_case_unquoted(lsu::trim(upper));
  for (const char* name : names) radiog_text::delete_first(lower, name);
  const int length = lsu::len_trim(lower);
  // 4 and 5 are the lengths of gfix and gvary standing alone. In a pattern block 'GVARY SCALEF
  // DELTA1' becomes 'gvary scalef', while 'GVARY CELL' shrinks to its keyword and is dropped.
  if (length == 4 || length == 5) return {};
  radiog_text::squeeze_blanks(lower);
  return lsu::trim(lower);
}

bool is_skipped(const std::string& upper) {
  return lsu::is_blank(upper) || upper[0] == '!' || upper.starts_with("PHASE_") || upper.starts_with("PATTERN_");
}

}  // namespace

// Numbers and titles come from patterns and phases, not from the old text, but the order of the
// keywords follows the old lines, and a keyword absent from a block is not added. After
// read_pdf_job the weights are normalised, so weights 1 and 3 are written as 0.25 and 0.75.
void write_new_cfl() {
  out("");
  out("! Patterns and general info block");
  out("");
  for (int i = 1; i <= npatterns; ++i) {
    const PDF_Pattern& pat = patterns(i);
    out(runtime_format::format_line("(A,I2.2,2X,F6.2)", "PATTERN_", i, pat.weight));
    for (int h = pattern_line[static_cast<std::size_t>(i)]; h < pattern_line[static_cast<std::size_t>(i + 1)]; ++h) {
      const std::string raw = lsu::trim(cfl_lines.line(h));
      const std::string upper = lsu::u_case(raw.substr(0, std::min<std::size_t>(raw.size(), 132)));
      if (lsu::is_blank(upper) || upper[0] == '!') continue;
      const std::string key = keyword_of(upper);
      if (key == "TITLE") out(key + "  " + lsu::trim(pat.title));
      else if (key == "SCALE_FACTOR") out(key + runtime_format::format_line("(F12.6)", pat.scalef));
      else if (key == "DAMP") out(key + runtime_format::format_line("(F12.6)", pat.qdamp));
      else if (key == "BROAD") out(key + runtime_format::format_line("(F12.6)", pat.qbroad));
      else if (key == "QMAX") out(key + runtime_format::format_line("(F12.6)", pat.qmax));
      else if (key == "PDF_RANGE") out(key + runtime_format::format_line("(2X,3F6.2)", pat.rmin, pat.dr, pat.rmax));
      else if (key == "JOBTYPE" || key == "PDFGETFILE" || key == "PDFFORMAT") out(raw);
      else if (key == "GVARY" || key == "GFIX") {
        const std::string p = parameter_line(upper, {"xfract", "delta1", "delta2", "cell"});
        if (!p.empty()) out(p);
      }
    }
    out("");
    out("");
  }
  out("! Phases info block");
  out("");
  for (int i = 1; i <= nphases; ++i) {
    const PDF_Phase& ph = phases(i);
    out(runtime_format::format_line("(A,I2.2,2X,F12.6)", "PHASE_", i, ph.xfract));
    lsf::Write_CFL(new_cfl_unit, cells(i), spgs(i), atoms(i), lsu::trim(ph.title));
    // Unlike the pattern loop, this one includes its upper bound. For an inner phase that is the
    // PHASE_ line of the next one, which is_skipped drops; for the last phase the bound is cut to
    // nlines.
    const int last = std::min(phase_line[static_cast<std::size_t>(i + 1)], cfl_lines.nlines);
    for (int h = phase_line[static_cast<std::size_t>(i)]; h <= last; ++h) {
      const std::string raw = lsu::trim(cfl_lines.line(h));
      const std::string upper = lsu::u_case(raw.substr(0, std::min<std::size_t>(raw.size(), 132)));
      if (is_skipped(upper)) continue;
      const std::string key = keyword_of(upper);
      if (key == "DELTAS") out(key + runtime_format::format_line("(2X,2F12.6)", ph.delta1, ph.delta2));
      else if (key == "CHEM_FORM") out(key + "  " + lsu::trim(ph.chem_form));
      else if (key == "DNS") out(key + runtime_format::format_line("(2X,F12.6)", ph.dns));
      else if (key == "SUPCEL" || key == "PAIRFILE" || key == "SRATIO" || key == "RCUT" || key == "RESTR_FILE" ||
               key == "VARY" || key == "FIX" || key == "EQUAL")
        out(raw);
      else if (key == "GVARY" || key == "GFIX") {
        const std::string p = parameter_line(upper, {"scalef", "qdamp", "qbroad"});
        if (!p.empty()) out(p);
      }
    }
    out("");
    out("");
  }
  out("! Fit info block");
  out("");
  // Keywords left out of the closing copy. One that is written in a block above has to be listed
  // here too, or its line would appear twice.
  static const std::vector<std::string> handled = {
      "TITLE", "TITL", "ATOM", "SPGR", "CELL", "BETA", "SUPCEL", "CHEM_FORM", "DNS", "RCUT", "SRATIO", "DELTAS", "PAIRFILE",
      "SCALE_FACTOR", "DAMP", "BROAD", "QMAX", "PDF_RANGE", "JOBTYPE", "PDFGETFILE", "RESTR_FILE", "PDFFORMAT",
      "GVARY", "VARY", "GFIX", "FIX", "EQUAL"};
  for (int h = 1; h <= cfl_lines.nlines; ++h) {
    const std::string raw = lsu::trim(cfl_lines.line(h));
    const std::string upper = lsu::u_case(raw.substr(0, std::min<std::size_t>(raw.size(), 132)));
    if (is_skipped(upper)) continue;
    if (std::find(handled.begin(), handled.end(), keyword_of(upper)) != handled.end()) continue;
    out(raw);
  }
}

}  // namespace radiog_pdf
