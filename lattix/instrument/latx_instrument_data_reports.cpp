// Printouts of numors: the sectioned information report, and the short and
// full printouts of powder and single-crystal numor records.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using runtime_format::format_line;

namespace {

// A leading blank and 75 dashes. It frames the title line in head, above and below.
const std::string dash_line = " " + std::string(75, '-');
// The 38 dashes match the width of a row of the matrix printed by ub_block: 2 blanks and three
// fields of 12 columns.
const std::string short_dash_line = " " + std::string(38, '-');

// Nearest integer, halves away from zero.
int nint(double x) { return latx::saturated_int(x < 0.0 ? x - 0.5 : x + 0.5); }

// Writes lines to one unit.
struct printer {
  int unit;
  void operator()(const std::string& text) const { runtime_units::write_line(unit, text); }
};

// Name i of a list, blank beyond its names.
std::string name_of(const latx::barray1<std::string>& names, int i) {
  // The allocation and range tests come first because callers use fixed indices, such as 1 to 3
  // for the counts information, whatever the length of the list.
  return names.allocated() && i >= 1 && i <= names.extent(1) ? names(i) : std::string();
}

// Companion of name_of for the values: an index outside the list gives T{}, that is 0 for a number
// and an empty string for text, so a list with more names than values still prints.
template <class T>
T value_of(const latx::barray1<T>& values, int i) {
  return values.allocated() && i >= 1 && i <= values.extent(1) ? values(i) : T{};
}

// The entries of a numeric section with a non-blank name, value in the format.
template <class T>
void section(const printer& out, const char* heading, const Numor_Value_List<T>& list, const char* format) {
  // The heading and the closing blank line are written even when no entry follows, so an empty
  // list still shows as a section.
  out(heading);
  for (int i = 1; i <= list.n; ++i) {
    // An entry with a blank name is dropped together with its value. The index i is shared by both
    // arrays, so skipping one entry does not shift the pairing of the others.
    const std::string name = name_of(list.names, i);
    if (!lsu::is_blank(name)) out(format_line(format, lsu::trim(name) + ": ", value_of(list.values, i)));
  }
  out(" ");
}

// Element (i, j), or 0 above either extent or when the array is not allocated. The lower bounds
// are not tested: i and j must be 1 or more, as they are in the loops below.
float frame_value(const latx::barray2<float>& a, int i, int j) {
  return a.allocated() && i <= a.extent(1) && j <= a.extent(2) ? a(i, j) : 0.0f;
}

// The head common to the four numor printouts.
template <class Numor>
void head(const printer& out, const Numor& num, const char* label) {
  out(dash_line);
  // The label carries its own leading text, which is how the header printout and the information
  // printouts differ in their title line. The record type only needs the fields numor, instrm,
  // header, title and scan_type.
  out(format_line("(a,i6,a)", label, num.numor, " of instrument " + lsu::trim(num.instrm)));
  out(dash_line);
  out(" ");
  out("         HEADER: " + lsu::trim(num.header));
  out("          TITLE: " + lsu::trim(num.title));
  out("      INTRUMENT: " + lsu::trim(num.instrm));
  out("      SCAN_TYPE: " + lsu::trim(num.scan_type));
}

// Writes one labelled number with three decimals, right-justified in 14 columns: 12.5 becomes
// 12.500 after 8 blanks. The tail is for a unit and must bring its own leading blank.
void real_line(const printer& out, const char* label, float value, const std::string& tail = {}) {
  out(format_line("(a,f14.3,a)", label, value, tail));
}

// Uses places 1 to 3 of environment. Places 4 (voltmeter) and 5 (magnetic field) are left to the
// callers, because the powder header prints the field but not the voltmeter.
template <class Numor>
void temperatures(const printer& out, const Numor& num) {
  real_line(out, "    Temp-SETPNT: ", num.environment(1), " Kelvin");
  real_line(out, "    Temp-REGUL.: ", num.environment(2), " Kelvin");
  real_line(out, "    Temp-SAMPLE: ", num.environment(3), " Kelvin");
}

template <class Numor>
void angle_lines(const printer& out, const Numor& num, const std::string& tail) {
  // The order of the labels is the storage order of num.angles: phi, chi, omega, gamma, psi. The
  // array counts from 0 and angles from 1, hence the k - 1 below.
  const std::array<const char*, 5> labels{"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                          "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
  for (int k = 1; k <= 5; ++k) real_line(out, labels[static_cast<std::size_t>(k - 1)], num.angles(k), tail);
}

// Start, step and width are scans(1) to scans(3). Powder printouts pass an empty tail,
// single-crystal ones the result of scan_unit.
template <class Numor>
void scan_lines(const printer& out, const Numor& num, const std::string& tail) {
  real_line(out, "     SCAN_START: ", num.scans(1), tail);
  real_line(out, "     SCAN_STEP : ", num.scans(2), tail);
  real_line(out, "     SCAN_WIDTH: ", num.scans(3), tail);
}

template <class Numor>
void calculation_lines(const printer& out, const Numor& num) {
  out(format_line("(a,i6)", "  Calc. angl. type: ", num.calc_angle_type));
  out(format_line("(a,i6)", "  Principal  angle: ", num.principal_angle));
  out(format_line("(a,i6)", "  Number of frames: ", num.n_frames));
  out(format_line("(a,i6)", "  Number of angles: ", num.n_angles));
  out(format_line("(a,i6)", "  Number of pixels: ", num.n_pixels));
}

// The unit after a scan value: reciprocal-lattice units for the scan along hkl.
std::string scan_unit(const SXTAL_Numor_Type& num) {
  // The comparison is exact, in lower case, so another spelling of the scan type falls to the
  // angular unit. That unit comes from the shared Current_Instrm and not from the record, so it
  // must describe the instrument of this numor when the printout is made.
  return lsu::trim(num.scan_type) == "q-scan" ? std::string(" r.l.u.") : " " + Current_Instrm.angl_units;
}

void ub_block(const printer& out, const SXTAL_Numor_Type& num) {
  out(" ");
  out("       ORIENTATION MATRIX  UB");
  out(short_dash_line);
  out(" ");
  // One matrix row per line, with seven decimals for each element.
  for (int i = 1; i <= 3; ++i) out(format_line("(2x,3f12.7)", num.ub(i, 1), num.ub(i, 2), num.ub(i, 3)));
  out(" ");
}

}  // namespace

// The title and sample lines are written for any instrument. The sections after them depend on the
// instrument name: J53 and J4Q each have their own set and number formats, and another name ends
// the report after the sample.
void Write_Numor_Information(const Numor_Info_Type& numor_info, std::optional<int> unit) {
  // Without a unit the text goes to unit 6, by Fortran convention the standard output. The other
  // printouts here use the same default.
  const printer out{unit.value_or(6)};
  const Numor_Info_Type& info = numor_info;
  out("#### Numor Information ####");
  // The numor is padded with zeros to six digits: 1234 is written as 001234.
  out("Numor: " + format_line("(i6.6)", info.numor));
  // The t50 edit descriptor starts the date at column 50, whatever the length of the instrument
  // name.
  out(format_line("(a,t50,a)", "Instrument: " + lsu::trim(info.instrm), "Date: " + lsu::trim(info.date)));
  out("Experimental Name: " + lsu::trim(info.exp_name));
  out(" ");
  out("#---- Sample Information ----#");
  // Unlike section, this loop keeps entries with a blank name, which then print as a colon and the
  // value.
  for (int i = 1; i <= info.sample.n; ++i)
    out(lsu::trim(name_of(info.sample.names, i)) + ": " + lsu::trim(value_of(info.sample.values, i)));
  out(" ");
  if (lsu::equal_text(info.instrm, "J53")) {
    section(out, "#---- Diffractometer Optics and Reactor Parameters ----#", info.optics, "(a,g15.8)");
    section(out, "#---- Monochromator Motor Parameters ----#", info.mono_motors, "(a,g15.8)");
    section(out, "#---- Diffractometer Motor Parameters ----#", info.diff_motors, "(a,g15.8)");
    section(out, "#---- Detector and DAS Parameters ----#", info.det_das, "(a,g15.8)");
    section(out, "#---- Data Acquisition Parameters ----#", info.acq_params, "(a,g15.8)");
    section(out, "#---- Sample Status ----#", info.sample_status, "(a,g15.8)");
    out("#---- Counts Information ----#");
    out(format_line("(a,i8)", lsu::trim(name_of(info.counts_info.names, 1)) + ": ", info.counts_info.n));
    out(" ");
  } else if (lsu::equal_text(info.instrm, "J4Q")) {
    section(out, "#---- Data Acquisition Flags ----#", info.acq_flags, "(a,i6)");
    section(out, "#---- Data Acquisition Parameters ----#", info.acq_params, "(a,g15.4)");
    out("#---- Counts Information ----#");
    // The second value is divided by 60000 and the third by 1000 before printing: 90000 shows as
    // 1.5 and 2500 as 2.5. The first is printed unscaled. A list shorter than three gives zeros
    // through value_of.
    const std::array<float, 3> counts{static_cast<float>(value_of(info.counts_info.values, 1)),
                                      static_cast<float>(value_of(info.counts_info.values, 2)) / 60000.0f,
                                      static_cast<float>(value_of(info.counts_info.values, 3)) * 0.001f};
    for (int k = 1; k <= 3; ++k)
      out(format_line("(a,g15.4)", lsu::trim(name_of(info.counts_info.names, k)) + ": ",
                      counts[static_cast<std::size_t>(k - 1)]));
    out(" ");
  }
}

// The short powder printout: no angles, scan width, voltmeter, calculation data or counts.
void Write_Numor_Header(const Powder_Numor_Type& numor_rec, std::optional<int> unit) {
  const printer out{unit.value_or(6)};
  const Powder_Numor_Type& num = numor_rec;
  head(out, num, " ---  Header Information about the NUMOR: ");
  real_line(out, "     SCAN_START: ", num.scans(1));
  real_line(out, "     SCAN_STEP : ", num.scans(2));
  real_line(out, "      MONITOR: ", num.monitor);
  real_line(out, "    TIME(seg): ", num.time);
  temperatures(out, num);
  real_line(out, " Magnetic Field: ", num.environment(5));
  out(" ");
}

void Write_Powder_Numor_Info(const Powder_Numor_Type& numor_rec, std::optional<int> unit) {
  const printer out{unit.value_or(6)};
  const Powder_Numor_Type& num = numor_rec;
  head(out, num, " ---  Information about the NUMOR: ");
  angle_lines(out, num, {});
  scan_lines(out, num, {});
  real_line(out, "      MONITOR: ", num.monitor);
  real_line(out, "    TIME(min): ", num.time);
  temperatures(out, num);
  real_line(out, "      VOLTMETER: ", num.environment(4));
  real_line(out, " Magnetic Field: ", num.environment(5));
  out(" ");
  calculation_lines(out, num);
  out(" ");
  out("  Profile with all counts in detector: ");
  // One buffer serves all frames, since each frame overwrites all n_pixels places. The max keeps a
  // negative pixel count from turning into a huge unsigned size.
  std::vector<int> counts(static_cast<std::size_t>(std::max(num.n_pixels, 0)));
  for (int f = 1; f <= num.n_frames; ++f) {
    // Counts are stored as float but printed with an integer format, so they are rounded first:
    // 99.6 prints as 100. A cell outside the array prints as 0.
    for (int c = 1; c <= num.n_pixels; ++c) counts[static_cast<std::size_t>(c - 1)] = nint(frame_value(num.counts, c, f));
    // The format holds ten values and is used again until the list ends: 25 pixels give lines of
    // 10, 10 and 5 values. Each frame starts on a new line.
    if (!counts.empty())
      for (const std::string& record : runtime_format::format_records("(10i8)", counts)) out(record);
  }
}

// The short single-crystal printout ends with the UB matrix. Angles, preset and the frame table
// are left to Write_SXTAL_Numor_Full_Info.
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& numor_rec, std::optional<int> unit) {
  const printer out{unit.value_or(6)};
  const SXTAL_Numor_Type& num = numor_rec;
  head(out, num, " ---  Information about the NUMOR: ");
  out(format_line("(a,3f8.3)", "      HKL(Min.): ", num.hkl_min));
  out(format_line("(a,3f8.3)", "      HKL(Max.): ", num.hkl_max));
  scan_lines(out, num, scan_unit(num));
  temperatures(out, num);
  real_line(out, "      VOLTMETER: ", num.environment(4));
  real_line(out, " Magnetic Field: ", num.environment(5));
  ub_block(out, num);
}

void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Type& numor_rec, std::optional<int> unit) {
  const printer out{unit.value_or(6)};
  const SXTAL_Numor_Type& num = numor_rec;
  head(out, num, " ---  Information about the NUMOR: ");
  out(format_line("(a,f8.3)", "  COUPLING_FACT: ", num.coupling_factor));
  out(format_line("(a,3f8.3)", "      HKL(Min.): ", num.hkl_min));
  out(format_line("(a,3f8.3)", "      HKL(Max.): ", num.hkl_max));
  out(format_line("(a,3f8.3)", "      DELTA-hkl: ", num.delta_hkl));
  // Setting angles take the angular unit even for a q-scan; only the scan limits below switch to
  // r.l.u.
  angle_lines(out, num, " " + Current_Instrm.angl_units);
  scan_lines(out, num, scan_unit(num));
  real_line(out, "         PRESET: ", num.preset);
  temperatures(out, num);
  real_line(out, "      VOLTMETER: ", num.environment(4));
  real_line(out, " Magnetic Field: ", num.environment(5));
  ub_block(out, num);
  calculation_lines(out, num);
  out(" ");
  out("  Profile with all counts in detector: ");
  for (int f = 1; f <= num.n_frames; ++f) {
    // The total is kept in double because a float no longer holds every whole number above
    // 16777216, and single counts would be lost in a large sum.
    double total = 0.0;
    for (int c = 1; c <= num.n_pixels; ++c) total += frame_value(num.counts, c, f);
    // One line per frame: rows 1, 2, 4 and 5 of frame_values with two decimals, then row 3 and the
    // summed counts as integers. Row 3 is taken out of order to stand beside the total. A row the
    // frame array does not have prints as 0, for example row 5 when n_angles is 1 and the array
    // has n_angles + 3 = 4 rows.
    out(format_line("(4f12.2,2i8)", frame_value(num.frame_values, 1, f), frame_value(num.frame_values, 2, f),
                    frame_value(num.frame_values, 4, f), frame_value(num.frame_values, 5, f),
                    nint(frame_value(num.frame_values, 3, f)), nint(total)));
  }
}

}  // namespace latx_instrument_data
