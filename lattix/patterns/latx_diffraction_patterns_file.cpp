// The pattern file reader: opens the file, runs the reader of the format
// keyword and writes the header texts of the format.
#include <array>
#include <cmath>
#include <string>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;

namespace {

// What the table of formats writes for one row.
struct format_texts {
  const char* kind;
  const char* scat_var;
  const char* legend_x;
  const char* code;  // seven characters: the format number of the row
};

constexpr format_texts cw_neutrons{"neutrons_cw", "2theta", "2theta(degrees)", "  3  - "};

void write_texts(Diffraction_Pattern& pattern, const format_texts& t, std::string_view keyword) {
  lsu::assign_text(pattern.radiation_kind, t.kind);
  lsu::assign_text(pattern.scat_var, t.scat_var);
  lsu::assign_text(pattern.legend_x, t.legend_x);
  lsu::assign_text(pattern.legend_y, "Intensity (arb. units)");
  lsu::assign_text(pattern.instr_name, std::string(t.code) + std::string(keyword));
}

// The format code of a row (texts of constant-wavelength neutron rows differ only there).
format_texts with_code(format_texts t, const char* code) {
  t.code = code;
  return t;
}

// The last abscissa of the pattern, 0 without points.
float last_abscissa(const Diffraction_Pattern& pattern) {
  const int n = pattern.npts;
  return n >= 1 && static_cast<std::size_t>(n) <= pattern.x.size() ? pattern.x(n) : 0.0f;
}

// The scattering variable that the X legend of a file names by its first word, the
// abscissae other than angles and times of flight ("Distance" of "Distance(Angstroms)", as the
// pair-distribution program writes it); blank for any other legend. "Time" is not taken: a
// legend "Time of flight" names a time-of-flight pattern.
std::string legend_variable(const std::string& legend_x) {
  const std::string text = lsu::trim(lsu::adjustl(legend_x));
  const std::string word = lsu::l_case(text.substr(0, text.find_first_of(" \t(")));
  for (const char* name : {"Distance", "Lambda", "Energy", "Temperature", "Frequency"})
    if (word == lsu::l_case(name)) return name;
  return "";
}

// The file name and directory, split at the last backslash.
void set_source(Diffraction_Pattern& pattern, const std::string& name) {
  const std::size_t slash = name.rfind('\\');
  if (slash == std::string::npos) {
    lsu::assign_text(pattern.source_file, name);
    lsu::assign_text(pattern.source_dir, ".\\");
  } else {
    lsu::assign_text(pattern.source_file, name.substr(slash + 1));
    lsu::assign_text(pattern.source_dir, name.substr(0, slash + 1));
  }
}

// The readers of the constant-step rows, with the texts they write afterwards.
bool run_fixed_row(const std::string& key, int unit, Diffraction_Pattern& pattern, std::string_view mode) {
  using reader = void (*)(int, Diffraction_Pattern&);
  struct row {
    std::array<const char*, 4> keywords;  // unused places are null
    reader read;
    format_texts texts;
  };
  const format_texts xrays{"xrays_cw", "2theta", "2theta(degrees)", "  4  - "};
  const row rows[] = {
      {{"J4Q", "J53"}, Read_Pattern_J4Q, cw_neutrons},
      {{"NLS"}, Read_Pattern_Nls, xrays},
      {{"Q84"}, Read_Pattern_Q84, with_code(cw_neutrons, "  5  - ")},
      {{"J4P", "J5Q", "7M5", "Q85"}, Read_Pattern_J4P, with_code(cw_neutrons, "  6  - ")},
      {{"J4POLD", "J5QOLD", "OLDJ4P", "OLDJ5Q"}, Read_Pattern_J4P_Old, with_code(cw_neutrons, "  1  - ")},
      {{"DMC", "HRPT"}, Read_Pattern_Hrpt, with_code(cw_neutrons, "  8  - ")},
      {{"SOCABIM"}, Read_Pattern_Socabim, with_code(xrays, "  9  - ")},
  };
  for (const row& r : rows)
    for (const char* k : r.keywords)
      if (k && key == k) {
        r.read(unit, pattern);
        write_texts(pattern, r.texts, mode);
        pattern.constant_step = true;
        return true;
      }
  return false;
}

// The PANalytical reader chosen by the extension of the file name (any case).
void read_panalytical(std::string_view file_name, int unit, Diffraction_Pattern& pattern) {
  const std::size_t dot = file_name.rfind('.');
  const std::string ext = dot == std::string_view::npos ? "" : lsu::u_case(file_name.substr(dot).substr(0, 6));
  if (ext == ".CSV")
    Read_Pattern_Csv(unit, pattern);
  else if (ext == ".UDF")
    Read_Pattern_Udf(unit, pattern);
  else if (ext == ".JCP")
    Read_Pattern_Jcp(unit, pattern);
  else if (ext == ".XRDML")
    Read_Pattern_Xrdml(unit, pattern);
  else
    fail(" No PANalytical reader for the extension of the file: " + std::string(file_name));
}

// The free-format reader and the texts it leaves blank; false when it failed.
bool read_free(int unit, Diffraction_Pattern& pattern) {
  Read_Pattern_Free(unit, pattern);
  if (Err_Pattern) return false;
  lsu::assign_text(pattern.radiation_kind, "unknown");
  lsu::assign_text(pattern.instr_name, "  0  - Free format  ");
  pattern.constant_step = true;
  if (lsu::is_blank(pattern.legend_y)) lsu::assign_text(pattern.legend_y, "Intensity (arb. units)");
  if (lsu::is_blank(pattern.legend_x)) {
    const bool tof = last_abscissa(pattern) > 180.0f;
    lsu::assign_text(pattern.scat_var, tof ? "TOF" : "2theta");
    lsu::assign_text(pattern.legend_x, tof ? "TOF(micro-seconds)" : "2theta(degrees)");
  } else if (lsu::is_blank(pattern.scat_var)) {
    lsu::assign_text(pattern.scat_var, "2theta");
  }
  return true;
}

void read_xysigma(int unit, Diffraction_Pattern& pattern, std::string_view mode, std::string* header) {
  const std::string file = lsu::trim(pattern.source_file);
  const std::size_t dot = file.rfind('.');
  const bool gr = dot != std::string::npos && file.compare(dot, 3, ".gr") == 0;
  const bool present = true;
  Read_Pattern_XYSigma(unit, pattern, gr ? &present : nullptr, header);
  if (!gr) {
    lsu::assign_text(pattern.radiation_kind, "unknown");
    lsu::assign_text(pattern.instr_name, " 10  - " + std::string(mode));
  }
  // A file without its scattering variable: the one its X legend names, else the range of its X.
  if (lsu::is_blank(pattern.scat_var)) {
    const std::string named = legend_variable(pattern.legend_x);
    lsu::assign_text(pattern.scat_var, !named.empty() ? named : last_abscissa(pattern) > 180.0f ? "TOF" : "2theta");
  }
}

// Runs the reader of the working keyword and writes the texts of its row;
// false when the free-format reader failed (its texts are then left alone).
bool run_reader(const std::string& key, const std::string& tof_spec, int unit, Diffraction_Pattern& pattern,
                std::string_view mode, std::string* header) {
  if (run_fixed_row(key, unit, pattern, mode)) return true;
  if (key == "XYSIGMA") {
    read_xysigma(unit, pattern, mode, header);
  } else if (key == "GSAS" || key == "GSASTOF") {
    const bool tof = key == "GSASTOF";
    Read_Pattern_Gsas(unit, pattern, tof ? std::optional<std::string_view>(tof_spec) : std::nullopt);
    write_texts(pattern,
                tof ? format_texts{"neutrons_tof", "TOF", "TOF(micro-seconds)", " 12  - "}
                    : format_texts{"constant_wavelength", "2theta", "2theta(degrees)", " 12  - "},
                mode);
  } else if (key == "PANALYTICAL") {
    write_texts(pattern, {"xrays_cw", "2theta", "2theta(degrees)", " 13  - "}, mode);
    read_panalytical(lsu::trim(pattern.source_file), unit, pattern);
  } else if (key == "TIMEVARIABLE") {
    Read_Pattern_Time_Variable(unit, pattern);
    write_texts(pattern, {"xrays_cw", "2theta", "2theta(degrees)", " 11  - "}, mode);
  } else {
    return read_free(unit, pattern);
  }
  return true;
}

}  // namespace

void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& pattern, std::optional<std::string_view> mode,
                       std::string* header, const bool* want_std_dev) {
  detail::clear_error();
  const std::string name = lsu::trim(file_name);
  const int unit = detail::open_for_reading(name, " Error opening the file: ");
  if (unit == 0) return;
  set_source(pattern, name);

  const std::string_view passed = mode.value_or("");
  std::string key = mode ? lsu::fit_width(lsu::u_case(passed), 12) : std::string();
  std::string tof_spec;
  if (key.compare(0, 7, "GSASTOF") == 0) {
    tof_spec = std::string("TOF") + (lsu::len_trim(key) > 7 ? key[7] : ' ');
    key = "GSASTOF";
  }
  key = lsu::trim(key);

  if (!run_reader(key, tof_spec, unit, pattern, passed, header)) {
    runtime_units::close(unit);
    return;
  }

  const bool closed = runtime_units::close(unit) == runtime_iostat::iostat_ok;
  if (want_std_dev) {
    for (float& s : pattern.sigma) s = std::sqrt(s);
    pattern.sigma_is_variance = false;
  }
  if (!closed) fail(" Problems closing the data file: " + name);
}

}  // namespace latx_diffraction_patterns
