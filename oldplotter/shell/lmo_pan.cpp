// The readers of PANalytical and Philips files: UDF, JCAMP-DX, CSV, XRDML and
// the old Philips blocks.
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cmath>
#include <optional>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// A pattern read, stored only at the end of a successful read.
struct scan {
  // x and y run in parallel. An empty s means that the reader supplied no deviations, and
  // store_scan then derives them from the intensities.
  std::vector<double> x, y, s;
  double monitor = 0.0, step = 0.0, xmin = 0.0, xmax = 0.0;
};

void erroneous_format() {
  macros::show_message("! Erroneous format !", "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(" => ! Erroneous format !");
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
}

// Reports a bad value with its line and leaves lp::ok false. It returns nothing, so the readers,
// which are void too, can write "return value_failure(...)" to report and stop in one statement.
void value_failure(const std::string& message, std::size_t line) {
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message + " (line " + std::to_string(line) + ")");
  lp::ok = false;
}

// Stores the scan in pattern p, as far as the store holds it; the standard deviations go to the
// reading column.
void store_scan(int p, const scan& s) {
  // The store counts points from 1 and the vectors from 0, hence the i - 1. points_kept may give
  // fewer points than were read, and the count stored is the reduced one.
  const int n = points_kept(static_cast<int>(s.y.size()));
  for (int i = 1; i <= n; ++i) {
    lp::X(i, p) = s.x[i - 1], lp::Y(i, p) = s.y[i - 1];
    lp::sigma(i, 1) = s.s.empty() ? root_sigma(s.y[i - 1]) : s.s[i - 1];
  }
  lp::nombre_de_points(p) = n;
}

// The record cut at 132 characters and its length without trailing blanks.
std::string record_of(const std::string& line) { return trimmed(line.substr(0, 132)); }

// Searching backwards from position 0 can match at the start alone, so the rest of the record is
// not scanned.
bool starts(const std::string& record, const char* keyword) { return record.rfind(keyword, 0) == 0; }

// Numbers read list-directed from the text into the values; an empty text
// leaves them. False when the text holds no number of the kind.
template <class... T>
bool read_values(const std::string& text, T&... values) {
  if (trimmed(text).empty()) return true;
  // The numbers are read into a copy that starts with the present values and is copied back on
  // success, so a failure halfway through a pair changes neither variable.
  std::tuple<T...> read{values...};
  const bool ok = std::apply([&](auto&... v) { return runtime_format::read_list(text, v...) == 0; }, read);
  if (ok) std::tie(values...) = read;
  return ok;
}

// The range of the last pattern read, in the single reals of THmin, THmax and THstep.
void set_range(double first, double last, double step) {
  // The readers compute in double precision and the range is narrowed here, after the points have
  // been calculated.
  THmin = static_cast<float>(first), THmax = static_cast<float>(last), THstep = static_cast<float>(step);
}

// The first word of the text read as a list-directed text item.
std::string word_of(const std::string& text) {
  std::vector<std::string> words;
  macros::read_words(text, words);
  return words.empty() ? std::string() : words[0];
}

}  // namespace

// ---------------------------------------------------------------- UDF

void data_panalytical_udf() {
  const int p = lp::nb_patterns;
  monochromator_used = false;
  // The header values start from the present settings, so a keyword absent from the file keeps
  // what was in force. They stay in locals until the intensities have been read; a failure before
  // that leaves the shared settings as they were, apart from monochromator_used.
  double thmin = THmin, thmax = THmax, step = THstep;
  float w1 = wavelength, w2 = lambda2, ratio = ratio_l2_l1;
  std::string title = plot_title, diffractometer = lp::Diffractometer(p);
  int count = 0;
  std::string line;
  bool data = false;
  while (data_unit.read(line)) {
    const std::string r = record_of(line);
    const std::size_t n = r.size(), at = data_unit.number();
    // The text from column k on, without the last two characters of the record, which close it.
    // "LabdaAlpha1,1.54060,/" has 21 characters, so value(12) takes 7 of them: 1.54060. The length
    // test keeps the unsigned subtraction from wrapping on a short record.
    const auto value = [&](std::size_t k) { return n >= k + 2 ? r.substr(k, n - 2 - k) : std::string(); };
    if (starts(r, "SampleIdent,")) {
      title = value(12);
    } else if (starts(r, "DiffrType,")) {
      diffractometer = word_of(value(10)).substr(0, 64);
    } else if (starts(r, "LabdaAlpha1,")) {
      if (!read_values(value(12), w1)) return value_failure("Error reading the \"LabdaAlpha1\" value", at);
    } else if (starts(r, "LabdaAlpha2,")) {
      if (!read_values(value(12), w2)) return value_failure("Error reading the \"LabdaAlpha2\" value", at);
    } else if (starts(r, "RatioAlpha21,")) {
      if (!read_values(value(13), ratio)) return value_failure("Error reading the \"RatioAlpha21\" value", at);
    } else if (starts(r, "MonochromatorUsed,")) {
      // The word must begin with YES in capitals; anything else means no monochromator.
      monochromator_used = word_of(value(18)).substr(0, 16).rfind("YES", 0) == 0;
    } else if (starts(r, "DataAngleRange,")) {
      const std::string v = value(15);
      // Both angles stand in one record and are split at the first comma, so that an error message
      // can name the one that failed.
      const auto comma = v.find(',');
      if (comma == std::string::npos) {
        lp::ok = false;
        return;
      }
      if (!read_values(v.substr(0, comma), thmin)) return value_failure("Error reading the \"2Thmin\" value", at);
      if (!read_values(v.substr(comma + 1), thmax)) return value_failure("Error reading the \"2Thmax\" value", at);
    } else if (starts(r, "ScanStepSize,")) {
      // Written as a negation so that a step that is not a number is refused along with zero and
      // negative ones; the step is the divisor below.
      if (!read_values(value(13), step) || !(step > 0.0))
        return value_failure("Error reading the \"ScanStepSize\" value", at);
      // Uses the angles read so far, so the DataAngleRange record must come before this one. From
      // 10 to 20 in steps of 0.02 there are 500 intervals; adding 1.5 and truncating gives 501
      // points, both ends included, and absorbs small rounding errors in the quotient.
      count = static_cast<int>((thmax - thmin) / step + 1.5);
    } else if (starts(r, "RawScan")) {
      data = true;
      break;
    }
  }
  // The loop can also end at the end of the file, in which case there are no intensities to read.
  if (!data) return erroneous_format();
  scan s;
  // Eight intensities to a record: 501 points take 63 records, the last with 5 values.
  for (int i = 0; i < count; i += 8) {
    if (!data_unit.read(line)) {
      lp::ier = 1;
      macros::gestion_des_erreurs(data_file_name, "The file ends after " + std::to_string(i) + " of " +
                                                      std::to_string(count) + " intensities");
      lp::ok = false;
      return;
    }
    for (int j = 0; j < 8 && i + j < count; ++j) {
      // The fields start every 9 columns and are 8 wide, the ninth column being the separator.
      // Shorter numbers bring the comma inside the field, and the text is cut there. A field that
      // is blank or beyond the end of the line leaves y at 0.
      std::string field = line.size() > static_cast<std::size_t>(9 * j) ? line.substr(9 * j, 8) : std::string();
      if (const auto comma = field.find(','); comma != std::string::npos) field.resize(comma);
      double y = 0.0;
      if (!read_values(field, y) || !lp::real_value(y))
        return value_failure("Error reading the intensities", data_unit.number());
      s.y.push_back(y);
      // Calculated from the index and not by repeated addition, so rounding errors do not build up
      // along the pattern.
      s.x.push_back(thmin + (i + j) * step);
    }
  }
  // From here on nothing can fail, and the values read replace the shared ones together.
  set_range(thmin, thmax, step);
  plot_title = title, lp::Diffractometer(p) = diffractometer;
  wavelength = w1, lambda2 = w2, ratio_l2_l1 = ratio;
  lp::longueur_d_onde(p) = wavelength;
  // Must follow the assignment of w2 and ratio, which it overrides: with a monochromator both
  // wavelengths are set equal and the ratio is 1.
  if (monochromator_used) lambda2 = wavelength, ratio_l2_l1 = 1.0f;
  store_scan(p, s);
  lp::ok = true;
}

// ---------------------------------------------------------------- JCAMP-DX

void data_panalytical_jcp() {
  const int p = lp::nb_patterns;
  double thmin = THmin, thmax = THmax, step = THstep;
  float w1 = wavelength, w2 = lambda2, ratio = ratio_l2_l1;
  std::string title = plot_title;
  int count = 0;
  scan s;
  bool ended = false;
  std::string line;
  while (data_unit.read(line)) {
    const std::string r = record_of(line);
    const std::size_t at = data_unit.number();
    const auto value = [&](std::size_t k) { return r.size() > k ? r.substr(k) : std::string(); };
    // Reads one number from column k of the record. Its result is lp::ok, which is set to true
    // again for each record just below, so a false here comes from this record and not from an
    // earlier state.
    const auto number = [&](const char* keyword, std::size_t k, auto& v) {
      if (!read_values(value(k), v)) value_failure(std::string("Error reading the \"") + keyword + "\" line", at);
      return lp::ok;
    };
    lp::ok = true;
    if (starts(r, "## TITLE=")) {
      title = value(9);
    } else if (starts(r, "##$WAVELENGTH ALPHA1=")) {
      if (!number("##$WAVELENGTH ALPHA1=", 21, w1)) return;
    } else if (starts(r, "##$WAVELENGTH ALPHA2=")) {
      if (!number("##$WAVELENGTH ALPHA2=", 21, w2)) return;
    } else if (starts(r, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (!number("##$INTENSITY RATIO ALPHA2/ALPHA1=", 33, ratio)) return;
    } else if (starts(r, "## FIRSTX=")) {
      if (!number("## FIRSTX=", 10, thmin)) return;
    } else if (starts(line.substr(0, 132), "## LASTX= ")) {
      // This keyword ends in a blank, so it is looked for in the untrimmed line: trimming would
      // remove that blank when no value follows. In that case value(10) is empty and thmax keeps
      // its present value.
      if (!number("## LASTX=", 10, thmax)) return;
    } else if (starts(r, "## DELTAX=")) {
      if (!number("## DELTAX=", 10, step)) return;
    } else if (starts(r, "## NPOINTS=")) {
      // The count must be known before the XYDATA block, which uses it to work out how many
      // records to read.
      if (!read_values(value(11), count)) return value_failure("Error reading the \"## NPOINTS=\" line", at);
    } else if (starts(r, "## XYDATA= X++<Y..Y>")) {
      // A further XYDATA block replaces the points of the one before.
      s = {};
      // Five intensities to a record, rounded up: 12 points take 3 records, the last with 2
      // values. At least one record is read even for a count of zero, which is refused after the
      // loop.
      const int records = std::max(1, (count + 4) / 5);
      for (int m = 0; m < records; ++m) {
        if (!data_unit.read(line)) return erroneous_format();
        double x = 0.0;
        // The first 9 columns hold the angle of the record's first point. The intensities follow
        // from column 11 in fields of 11.
        if (macros::read_fields(line.substr(0, 9), "(F9.3)", x) != 0)
          return value_failure("Error reading the XYDATA line", data_unit.number());
        for (int k = 0; k < 5 && m * 5 + k < count; ++k) {
          double y = 0.0;
          const std::string field = line.size() > 10u + 11u * k ? line.substr(10 + 11 * k, 11) : std::string();
          if (macros::read_fields(field, "(F11.3)", y) != 0 || !lp::real_value(y))
            return value_failure("Error reading the XYDATA line", data_unit.number());
          // The angle is taken afresh from each record and the step serves within it, so DELTAX
          // has to stand before the data.
          s.x.push_back(x + k * step), s.y.push_back(y);
        }
      }
    } else if (starts(r, "## END=")) {
      ended = true;
      break;
    }
  }
  // A file without its END record is refused, even if its points were read.
  if (!ended) return erroneous_format();
  if (count < 1 || s.y.empty()) return erroneous_format();
  set_range(thmin, thmax, step);
  plot_title = title;
  wavelength = w1, lambda2 = w2, ratio_l2_l1 = ratio;
  lp::longueur_d_onde(p) = wavelength;
  store_scan(p, s);
  lp::ok = true;
}

// ---------------------------------------------------------------- CSV

void data_panalytical_csv() {
  const int p = lp::nb_patterns;
  double thmin = THmin, thmax = THmax, step = THstep;
  float w1 = wavelength, w2 = lambda2, ratio = ratio_l2_l1;
  std::string title = plot_title;
  int count = 0;
  std::string line;
  bool data = false;
  while (data_unit.read(line)) {
    const std::string r = record_of(line);
    const std::size_t at = data_unit.number();
    const auto value = [&](std::size_t k) { return r.size() > k ? r.substr(k) : std::string(); };
    // Takes one or several variables: the angle range passes two, which are then either both read
    // or both left alone.
    const auto number = [&](const char* keyword, std::size_t k, auto&... v) {
      if (!read_values(value(k), v...)) value_failure(std::string("Error reading the \"") + keyword + "\" line", at);
      return lp::ok;
    };
    lp::ok = true;
    // The column given to value() is the length of the keyword plus one for the separator: "Title
    // 1" has 7 characters, so the title starts at 8.
    if (starts(r, "Title 1")) {
      title = value(8);
    } else if (starts(r, "K-Alpha1 wavelength")) {
      if (!number("K-Alpha1 wavelength", 20, w1)) return;
    } else if (starts(r, "K-Alpha2 wavelength")) {
      if (!number("K-Alpha2 wavelength", 20, w2)) return;
    } else if (starts(r, "Ratio K-Alpha2/K-Alpha1")) {
      if (!number("Ratio K-Alpha2/K-Alpha1", 24, ratio)) return;
    } else if (starts(r, "Data angle range")) {
      if (!number("Data angle range", 17, thmin, thmax)) return;
    } else if (starts(r, "Scan step size")) {
      if (!number("Scan step size", 15, step)) return;
    } else if (starts(r, "No. of points")) {
      if (!number("No. of points", 14, count)) return;
    } else if (starts(r, "[Scan points]")) {
      data = true;
      break;
    }
  }
  // The line after "[Scan points]" is read and dropped before the points begin.
  if (!data || !data_unit.read(line)) return erroneous_format();
  scan s;
  for (int i = 0; i < count; ++i) {
    if (!data_unit.read(line)) {
      lp::ier = 1;
      macros::gestion_des_erreurs(data_file_name, "The file ends after " + std::to_string(i) + " of " +
                                                      std::to_string(count) + " points");
      lp::ok = false;
      return;
    }
    double x = 0.0, y = 0.0;
    std::vector<std::string> words;
    macros::read_words(line, words);
    // The angle comes from the file itself and not from the step. Words after the second are
    // ignored.
    if (words.size() < 2 || runtime_format::read_list(words[0], x) != 0 ||
        runtime_format::read_list(words[1], y) != 0 || !lp::real_value(x) || !lp::real_value(y))
      return value_failure("Error reading the angle and intensity", data_unit.number());
    s.x.push_back(x), s.y.push_back(y);
  }
  // Reached once the announced number of points has been read; until then the shared header values
  // are untouched.
  set_range(thmin, thmax, step);
  plot_title = title;
  wavelength = w1, lambda2 = w2, ratio_l2_l1 = ratio;
  lp::longueur_d_onde(p) = wavelength;
  store_scan(p, s);
  lp::ok = true;
}

// ---------------------------------------------------------------- old Philips

void data_old_philips() {
  const int p0 = lp::nb_patterns;
  struct block {
    int pattern = 0;
    scan s;
    double thmin = 0.0, thmax = 0.0, step = 0.0;
  };
  // The blocks are gathered here and stored after the whole file has been read, so an error in a
  // late block leaves the patterns unchanged.
  std::vector<block> blocks;
  int last_k = 1, p = p0;
  std::string line;
  // Each value stands on a line of its own. The end of the file counts as a failure here, since it
  // would cut a block short.
  const auto next_value = [&](auto& v) {
    if (!data_unit.read(line)) return false;
    return runtime_format::read_list(line, v) == 0;
  };
  while (true) {
    int n = 0;
    // The end of the file is the normal way out, but only at this point, between two blocks. Blank
    // lines here are skipped.
    if (!data_unit.read(line)) break;
    if (trimmed(line).empty()) continue;
    if (runtime_format::read_list(line, n) != 0 || n < 1)
      return value_failure("Error reading the number of points of the block", data_unit.number());
    int k = 0;
    double time = 0.0, first = 0.0, last = 0.0;
    if (!next_value(k) || !next_value(time) || !next_value(first) || !next_value(last))
      return value_failure("Error reading the block header", data_unit.number());
    // Blocks numbered 1, 2, 3 ... go into consecutive patterns from the reserved one.
    const int pattern = p0 + k - 1;
    // k is tested as well as the upper limit, because a block number below 1 would point to a
    // pattern before the reserved one.
    if (k < 1 || pattern > lp::Max_Patterns) {
      macros::show_message("!! Max_Patterns = " + std::to_string(lp::Max_Patterns) + " in Lumeo.set !!",
                           "Lumeo Warning!");
      lp::ok = false;
      return;
    }
    // The block holds n + 1 intensities, one per line.
    const int c = n + 1;
    block b;
    b.pattern = pattern, b.s.monitor = time;
    // The angles are given in tenths of a degree: 100 means 10 degrees.
    b.thmin = 0.1 * first, b.thmax = 0.1 * last;
    // n is at least 1, so c is at least 2 and the divisor at least 0.5.
    b.step = (b.thmax - b.thmin) / (c - 1.5);
    for (int i = 0; i < c; ++i) {
      double y = 0.0;
      if (!next_value(y) || !lp::real_value(y))
        return value_failure("Error reading the intensities of the block", data_unit.number());
      b.s.x.push_back(b.thmin + i * b.step), b.s.y.push_back(y);
    }
    blocks.push_back(std::move(b));
    last_k = k, p = pattern;
  }
  if (blocks.empty()) return erroneous_format();
  // The blocks are stored in file order, so THmin, THmax and THstep end up as those of the last
  // one.
  for (const block& b : blocks) {
    store_scan(b.pattern, b.s);
    lp::Moniteur(b.pattern) = b.s.monitor;
    set_range(b.thmin, b.thmax, b.step);
  }
  // A last block numbered other than 1 marks the file as holding several patterns.
  if (last_k != 1) philips_multi = true;
  // The number of patterns becomes that of the last block read, and does not fall below the
  // reserved pattern.
  lp::nb_patterns = std::max(p, p0);
  lp::ok = true;
}

// ---------------------------------------------------------------- XRDML

namespace {

// The header values kept from one XRDML file to the next.
float xrdml_lambda1 = 0.0f, xrdml_lambda2 = 0.0f, xrdml_ratio = 0.0f;

// The elements that hold the counts of a scan: <intensities> up to version 1.5 of the format,
// <counts> from version 2.0 on.
struct count_element {
  std::string open, close;
};
const count_element count_elements[] = {{"<intensities unit=\"counts\">", "</intensities>"},
                                        {"<counts unit=\"counts\">", "</counts>"}};

// The element of the counts that the line holds; null when it holds none.
const count_element* count_element_of(const std::string& line) {
  // Returns a pointer into the static table, so it remains valid after the call.
  for (const count_element& e : count_elements)
    if (line.find(e.open) != std::string::npos) return &e;
  return nullptr;
}

// The text between the first ">" of the line and the closing tag.
std::string between(const std::string& line, const std::string& open, const std::string& close) {
  auto from = line.find(open);
  if (from == std::string::npos) return {};
  // An opening text that ends in ">" is a complete tag and the value starts right after it.
  // Otherwise the tag carries attributes and the next ">" is looked for: with "<kAlpha1", the line
  // <kAlpha1 unit="Angstrom">1.5405980</kAlpha1> gives 1.5405980.
  from = open.back() == '>' ? from + open.size() : line.find('>', from) + 1;
  const auto to = line.find(close, from);
  // Both tags must be on the same line. Otherwise the result is empty, which read_values accepts
  // as "no value" and leaves the variable alone.
  return to == std::string::npos ? std::string() : line.substr(from, to - from);
}

}  // namespace

void data_panalytical_xrdml(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  // The reader works on the stored lines by index, not through data_unit.read, so it can search
  // from any point and go back.
  const std::vector<std::string>& lines = data_unit.lines;
  monochromator_used = false;
  // Index of the first line from "from" on that holds the text, or lines.size() when there is
  // none; the callers test for that value before using the index.
  const auto find = [&](std::size_t from, const std::string& text) {
    for (std::size_t k = from; k < lines.size(); ++k)
      if (lines[k].find(text) != std::string::npos) return k;
    return lines.size();
  };
  // The header.
  float w1 = xrdml_lambda1, w2 = xrdml_lambda2, ratio = xrdml_ratio;
  const std::size_t used = find(0, "<usedWavelength intended=");
  if (used < lines.size()) {
    monochromator_used = lines[used].find("\"K-Alpha 1\"") != std::string::npos;
    // The search starts at the usedWavelength line, so without that element the first wavelength
    // stays as the previous file left it.
    if (const std::size_t k = find(used, "<kAlpha1 unit="); k < lines.size())
      if (!read_values(between(lines[k], "<kAlpha1", "</kAlpha1>"), w1))
        return value_failure(" \"<kAlpha1\" string has not been found ", k + 1);
  }
  if (const std::size_t k = find(0, "<kAlpha2 unit="); k < lines.size())
    if (!read_values(between(lines[k], "<kAlpha2", "</kAlpha2>"), w2))
      return value_failure(" \"<kAlpha1\" string has not been found ", k + 1);
  if (const std::size_t k = find(0, "<ratioKAlpha2KAlpha1>"); k < lines.size())
    if (!read_values(between(lines[k], "<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>"), ratio))
      return value_failure(" \"<kAlpha1\" string has not been found ", k + 1);
  std::string diffractometer;
  bool has_diffractometer = false;
  if (const std::size_t k = find(0, "<entry>Diffractometer system="); k < lines.size()) {
    const auto from = lines[k].find('=') + 1, to = lines[k].find("</entry>", from);
    diffractometer = word_of(lines[k].substr(from, to == std::string::npos ? std::string::npos : to - from));
    has_diffractometer = true;
  }
  // The scans.
  bool cps = intensity_per_second;
  // A setting that was given overrides the choice left from the last file, and also suppresses the
  // dialog further down.
  if (lumeo_settings::data_cps_given) cps = lumeo_settings::data_cps;
  std::vector<scan> scans;
  std::size_t next = 0;
  // A multiple read fills the patterns from 1 on; a single one goes into the reserved pattern.
  const int first_pattern = multi ? 1 : lp::nb_patterns;
  const auto missing = [&](const char* tag) {
    value_failure(std::string(" \"") + tag + "\" string has not been found ", lines.size());
  };
  while (true) {
    if (multi && next >= lines.size()) break;
    // Too many scans is a warning and not an error: those already read are kept and stored.
    if (multi && first_pattern + static_cast<int>(scans.size()) > lp::Max_Patterns) {
      const std::string text = "!! Max_Patterns = " + runtime_format::format_line("(I3)", lp::Max_Patterns) +
                               " in Lumeo.set !!";
      macros::show_message(text, "Lumeo warning:", false);
      if (lp::write_log_file) menu_module::write_log_file(" => WARNING: " + text), menu_module::write_log_file("");
      break;
    }
    std::size_t k = next;
    bool end_of_measurements = false;
    // Looks for the next scan, stopping at the closing tag of the measurements so that nothing
    // after it is taken for one.
    for (; k < lines.size(); ++k) {
      if (macros::left_adjusted(lines[k]).rfind("</xrdMeasurements>", 0) == 0) {
        end_of_measurements = true;
        break;
      }
      if (lines[k].find("<startPosition>") != std::string::npos) break;
    }
    // After at least one scan, running out of lines is a normal end in a multiple read. Otherwise
    // a missing start position is an error.
    if (end_of_measurements || (multi && k == lines.size() && !scans.empty())) break;
    if (k == lines.size()) return missing("<startPosition>");
    scan s;
    if (!read_values(between(lines[k], "<startPosition>", "</startPosition>"), s.xmin))
      return value_failure(" \"<startPosition>\" string has not been found ", k + 1);
    // The searches continue from the line just found, so the elements are expected in this order:
    // start, end, counting time, counts. Two of them may share a line.
    k = find(k, "<endPosition>");
    if (k == lines.size()) return missing("<endPosition>");
    if (!read_values(between(lines[k], "<endPosition>", "</endPosition>"), s.xmax))
      return value_failure(" \"<endPosition>\" string has not been found ", k + 1);
    k = find(k, "<commonCountingTime");
    if (k == lines.size()) return missing("<commonCountingTime");
    if (!read_values(between(lines[k], "<commonCountingTime", "</commonCountingTime>"), s.monitor))
      return value_failure(" \"<commonCountingTime\" string has not been found ", k + 1);
    // The question is put for each scan read, showing the present choice. A false lp::ok after the
    // dialog ends the read before anything is stored.
    if (!batch_mode && !lumeo_settings::data_cps_given) {
      lmo_box0::dialog_box_cps(cps, without_directory(lp::current_file) + " :");
      if (!lp::ok) return;
    }
    // The counting time is the divisor for counts per second, so it is required in that case
    // alone.
    if (s.monitor < eps_small && cps) {
      macros::show_message(" \"commonCountingTime\" item not defined in the .XRDML file !", "Lumeo message: ");
      lp::ok = false;
      return;
    }
    const count_element* element = nullptr;
    while (k < lines.size() && !(element = count_element_of(lines[k]))) ++k;
    if (!element) return missing("<intensities unit=\"counts\">");
    const std::string& l = lines[k];
    const auto close = l.find(element->close);
    if (close == std::string::npos) return erroneous_format();
    const auto open = l.find(element->open) + element->open.size();
    const std::string values = l.substr(open, close - open);
    std::vector<std::string> words;
    macros::read_words(values, words);
    const int c = static_cast<int>(words.size());
    // Two points are the least that define a step, since c - 1 is the divisor below.
    if (c < 2) return erroneous_format();
    // The number of words sets the step: 501 counts from 10 to 20 degrees give 0.02.
    s.step = (s.xmax - s.xmin) / (c - 1);
    for (int i = 0; i < c; ++i) {
      double y = 0.0;
      if (runtime_format::read_list(words[i], y) != 0 || !lp::real_value(y))
        return value_failure("Error reading the intensities", k + 1);
      // Taken from the raw counts before the division by time, because the counting statistics
      // belong to the counts: 400 counts in 10 seconds become 40 with a deviation of 2, not the
      // square root of 40.
      double sigma = std::sqrt(std::fabs(y));
      if (cps) y /= s.monitor, sigma /= s.monitor;
      s.x.push_back(s.xmin + i * s.step), s.y.push_back(y);
      // the file gives no deviations: a count of none gets 1, a weight that a fit can use
      s.s.push_back(sigma > 1.0e-5 ? sigma : 1.0);
    }
    scans.push_back(std::move(s));
    // The next search starts on the line after the counts.
    next = k + 1;
    if (!multi) break;
  }
  if (scans.empty()) return erroneous_format();
  // The store.
  xrdml_lambda1 = w1, xrdml_lambda2 = w2, xrdml_ratio = ratio;
  // Remembered as the choice offered for the next file.
  intensity_per_second = cps;
  // Set for the first pattern alone, and left as it was when the file names no diffractometer.
  if (has_diffractometer) lp::Diffractometer(first_pattern) = diffractometer.substr(0, 64);
  for (std::size_t n = 0; n < scans.size(); ++n) {
    const scan& s = scans[n];
    const int p = first_pattern + static_cast<int>(n);
    store_scan(p, s);
    lp::Step_size(p) = s.step, lp::Xmin(p) = s.xmin, lp::Xmax(p) = s.xmax;
    lp::Ymin(p) = s.y.front(), lp::Ymax(p) = s.y.back();
    lp::Moniteur(p) = s.monitor;
    lp::longueur_d_onde(p) = w1;
    lp::data_file_features(p).format_number = numero_format;
    lp::data_file_features(p).file_name = data_file_name;
    std::string name, directory;
    macros::get_name_directory(data_file_name, name, directory);
    lp::data_file_features(p).short_name = name;
    set_range(s.xmin, s.xmax, s.step);
  }
  wavelength = w1;
  // The values kept for the next file are those read, w2 and ratio, not the ones put in their
  // place here.
  if (monochromator_used) {
    lambda2 = w1, ratio_l2_l1 = 1.0f;
  } else {
    lambda2 = w2, ratio_l2_l1 = ratio;
  }
  // The scans fill patterns 1 to scans.size(), so the number of patterns is set to their count,
  // and they share the one wavelength read from the header.
  if (multi) lp::nb_patterns = static_cast<int>(scans.size()), same_wavelength = true, common_wavelength = w1;
  lp::ok = true;
}

}  // namespace lmo_file
