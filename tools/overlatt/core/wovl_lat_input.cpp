// The input file of the superstructure search program and the run header of
// its listing.

#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "ovl_mod.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "wovl_lat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <numbers>

namespace overlatt_var {

using runtime_format::format_line;

// The format with the width of each Fw.d and Iw descriptor made larger by extra.
std::string widened_format(std::string_view format, int extra) {
  // Copies the format and replaces the digits that directly follow an F or I, so decimals, repeat
  // counts and X fields stay: with extra 2, (3I4,2X,F10.4) becomes (3I6,2X,F12.4).
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    // The cast to unsigned char is required, since toupper and isdigit are undefined for negative
    // char values.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
    out += format[i++];
    if ((c != 'F' && c != 'I') || i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) continue;
    int width = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width = 10 * width + (format[i++] - '0');
    out += std::to_string(width + extra);
  }
  return out;
}

// A line in the format or, when a value is too wide for its field (written
// as asterisks; the texts hold none), in the format whose fields are widened
// to hold every value with a blank before it.
template <class... Items>
std::string fitted_line(std::string_view format, const Items&... items) {
  std::string line = format_line(format, items...);
  // Each retry widens the original format, not the last one, so the widths do not pile up, and the
  // first retry is already 2 wider. The value 123456.5 needs 11 characters and overflows F10.4,
  // then fits F12.4. After 64 retries the line is returned as it is.
  for (int extra = 1; extra <= 64 && line.find('*') != std::string::npos; ++extra)
    line = format_line(widened_format(format, extra + 1), items...);
  return line;
}
using window_module::mess;

namespace {

constexpr float to_rad = std::numbers::pi_v<float> / 180.0f;

void put(const std::string& line) { runtime_units::write_line(listing_unit, line); }

// Shows a closing message, waits for Enter; the program then ends.
bool close_with(const std::string& text) {
  // The constant false lets a caller show the message and give up in one return statement.
  mess(text);
  window_module::wait_enter();
  return false;
}

// The next data line, or false at the end of the file.
bool next_line(std::string& line) {
  // Comment lines have been passed over by get_texte, but a blank line counts as a line read and
  // leaves the values it should supply unchanged.
  int status = 0;
  get_texte(input_unit, line, status);
  return status == 0;
}

// Values of a line read free-format: values not given keep their value, a
// field that does not read whole (or is no finite number) refuses the input.
template <class... Items>
bool read_values(const std::string& line, const char* what, Items&... items) {
  // Only a bad field is refused. Other statuses, such as that of a line that ends early, are
  // accepted, and the items not reached keep what they held before the call.
  std::string message;
  if (runtime_format::read_list(line, &message, items...) != runtime_iostat::iostat_bad_field) return true;
  return refuse_input(std::string(what) + ": " + message);
}

// The values of the optional lines B and C: false when they do not read.
template <class... Items>
bool optional_values(const std::string& line, Items&... items) {
  // Stricter than read_values, as anything but a complete read is false, yet nothing is reported:
  // the caller falls back to a default.
  return runtime_format::read_list(line, items...) == runtime_iostat::iostat_ok;
}

std::string shown(float value) { return latx_string_utilities::trim(runtime_format::free_form(value)); }

void write_banner() {
  put("");
  put("");
  put("   *********************************************");
  put("   *            PROGRAM OVERLATT              *");
  put("   *********************************************");
  put("   *  Crystallography laboratory, 1998         *");
  put("   *  Updated at the laboratory, 2012          *");
  put("");
}

// The header lines of the propagation-vector search, reading its lines A to E.
bool read_kvector_lines(Overlatt_State& st) {
  // The lines have a fixed order, and the two with ranges and divisions are expected only when
  // ICOND is not 0. Each line is echoed to the listing as it is read, so a refusal further down
  // leaves the earlier echoes there.
  std::string line;
  if (!next_line(line)) return close_with(" => Error reading lattice and harmonic index... press <enter> to close");
  if (!read_values(line, "lattice and harmonic index", st.ILAT, st.N_harmonic)) return false;
  put("");
  put(format_line("(A,I2,A,I2)", " => Lattice = ", st.ILAT, " => Harmonic index = ", st.N_harmonic));
  // This only picks a label; another lattice number prints none and is not refused.
  switch (st.ILAT) {
    case 1: put(" => Primitive lattice"); break;
    case 2: put(" => Rhombohedral lattice on hexagonal indices"); break;
    case 3: put(" => F-Centered lattice"); break;
    case 4: put(" => I-Centered lattice"); break;
    case 5: put(" => C-Centered lattice"); break;
    default: break;
  }
  if (!next_line(line)) return close_with(" => Error reading conditions on k-vector search... press <enter> to close");
  if (!read_values(line, "conditions on k-vector search", st.IAXE, st.IXY, st.IZ0, st.IYZ, st.IX0, st.IXZ, st.IY0,
                   st.ICOND))
    return false;
  // With ICOND 0 the ranges and divisions keep the values already in the state, and the next data
  // line is taken as R-max.
  if (st.ICOND != 0) {
    if (!next_line(line)) return close_with(" => Error reading k-vector ranges... press <enter> to close");
    if (!read_values(line, "k-vector ranges", st.Kxmin, st.Kxmax, st.Kymin, st.Kymax, st.Kzmin, st.Kzmax)) return false;
    if (!next_line(line))
      return close_with(" => Error reading number of divisions of k-vector ranges... press <enter> to close");
    if (!read_values(line, "number of divisions of k-vector ranges", st.ndiv_a, st.ndiv_b, st.ndiv_c)) return false;
    put("");
    put(" => Propagation vector to be searched between:");
    put(format_line("(A,2F8.4,A)", "     (Kxmin, Kxmax) =  (", st.Kxmin, st.Kxmax, ")"));
    put(format_line("(A,2F8.4,A)", "     (Kymin, Kymax) =  (", st.Kymin, st.Kymax, ")"));
    put(format_line("(A,2F8.4,A)", "     (Kzmin, Kzmax) =  (", st.Kzmin, st.Kzmax, ")"));
    put("");
  }
  // The conditions are tested one by one and not as alternatives, so several may be printed, each
  // after a blank line.
  const auto condition = [](const char* text) {
    put("");
    put(text);
  };
  if (st.IAXE == 1) condition(" => Propagation vector : // A*");
  if (st.IAXE == 2) condition(" => Propagation vector : // B*");
  if (st.IAXE == 3) condition(" => Propagation vector : // C*");
  if (st.IXY == 1) condition(" => Propagation vector : Components X & Y equal");
  if (st.IYZ == 1) condition(" => Propagation vector : Components Y & Z equal");
  if (st.IXZ == 1) condition(" => Propagation vector : Components X & Z equal");
  if (st.IX0 == 1) condition(" => Propagation vector : Component X zero ");
  if (st.IY0 == 1) condition(" => Propagation vector : Component Y zero ");
  if (st.IZ0 == 1) condition(" => Propagation vector : Component Z zero ");
  if (!next_line(line)) return close_with(" => Error reading R-max to output solutions... press <enter> to close");
  return read_values(line, "R-max to output solutions", st.R_admis);
}

}  // namespace

void get_texte(int unit, std::string& line, int& status) {
  for (;;) {
    std::string raw;
    // Any status other than ok is treated as the end of the file, and the line is handed back
    // empty.
    if (runtime_units::read_line(unit, raw) != runtime_iostat::iostat_ok) {
      status = 1;
      line.clear();
      return;
    }
    // Comment and blank lines are counted too, so the number in an error message is the one an
    // editor shows. Other units leave the count alone.
    if (unit == input_unit) ++state().input_line;
    // A tab before the values of a line or between them is white space, as a blank is.
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    // Shifting the text left first means that an indented "!" still marks a comment and that
    // leading blanks do not use up the 120 characters.
    const auto first = raw.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : raw.substr(first);
    if (line.size() > 120) line.resize(120);
    if (line.empty() || line[0] != '!') {
      status = 0;
      return;
    }
  }
}

// Names the line by the current count, so it has to be called before another line is read. The
// prompt to press Enter goes to the window only, not to the listing.
bool refuse_input(const std::string& what) {
  const Overlatt_State& st = state();
  const std::string text = " => Error in " + latx_string_utilities::trim(st.input_file) + ", line " +
                           std::to_string(st.input_line) + ": " + what;
  put(text);
  return close_with(text + "   ... press <enter> to close");
}

// Reads the file in its fixed order and checks each group of values before anything is computed
// from it, because later steps divide by the wavelength and the positions and index arrays by
// NOBS. The run header is written once the observations, and for a cell search its settings, have
// been accepted. Last comes s_max, which genh needs.
bool input_data() {
  Overlatt_State& st = state();
  std::string line;

  // Line 1: the title, read whole.
  st.input_line = 1;
  // Read directly and not through get_texte, so a title that starts with "!" is kept and its
  // leading blanks stay. A failed read gives an empty title, and the next read reports the end of
  // the file.
  if (runtime_units::read_line(input_unit, line) != runtime_iostat::iostat_ok) line.clear();
  st.title = line.substr(0, std::min<std::size_t>(line.size(), 80));

  if (!next_line(line)) return close_with(" => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close");
  if (!read_values(line, "NOBS, TOL, Nsol, Idat, Ind & Kvt", st.NOBS, st.TOL, st.Nsol, st.Idat, st.Ind, st.Kvt))
    return false;
  // Must come before the observations are read, since their arrays end at max_obs.
  if (st.NOBS > max_obs)
    return close_with(format_line("(A,I2,A)", " => Too many lines!, the maximum is: ", max_obs,
                                  "   ... press <enter> to close"));
  // Without observations, or without their unit, nothing can be compared.
  if (st.NOBS < 1) return refuse_input("NOBS = " + std::to_string(st.NOBS) + ": at least one observation is needed");
  if (st.Idat != 1 && st.Idat != 2)
    return refuse_input("Idat = " + std::to_string(st.Idat) +
                        ": the observations are given as 2theta in degrees (1) or as d* = 1/d (2)");
  if (st.Nsol < 0)
    return refuse_input("Nsol = " + std::to_string(st.Nsol) + ": the number of solutions to keep is 0 or more");
  // Written as a negation so that a NaN, for which each comparison is false, is refused as well.
  if (!(st.TOL > 0.0f)) return refuse_input("TOL = " + shown(st.TOL) + ": the tolerance must be above 0");
  if (st.Idat == 1 && !(st.TOL < 180.0f))
    return refuse_input("TOL = " + shown(st.TOL) + ": the tolerance in 2theta must be below 180 degrees");

  if (!next_line(line)) return close_with(" => Error reading cell parameters & Wavelength... press <enter> to close");
  if (!read_values(line, "cell parameters & Wavelength", st.a, st.b, st.c, st.alpha, st.beta, st.gamma, st.lambda))
    return false;
  if (const std::string fault = latx_crystal_metrics::cell_fault({st.a, st.b, st.c}, {st.alpha, st.beta, st.gamma});
      !fault.empty())
    return refuse_input("cell parameters: " + fault);
  if (!(st.lambda > 0.0f && st.lambda <= static_cast<float>(max_wavelength)))
    return refuse_input("Lambda = " + shown(st.lambda) + ": the wavelength must be above 0 and at most " +
                        std::to_string(max_wavelength) + " angstroms, as a diffraction's is");
  // A wavelength of 1e-39 is above 0 and passes the test before, but its inverse exceeds the
  // largest float, about 3.4e38, and would become infinite.
  if (!std::isfinite(1.0f / st.lambda))
    return refuse_input("Lambda = " + shown(st.lambda) + ": the inverse of the wavelength is beyond the range of a real");

  for (int i = 1; i <= st.NOBS; ++i) {
    if (!next_line(line))
      return close_with(" => Error reading list of input data (2theta/ d*)... press <enter> to close");
    // Starts again at 0 for each observation; otherwise a blank line would silently repeat the one
    // before.
    float value = 0.0f;
    const std::string what = "observation " + std::to_string(i);
    if (!read_values(line, what.c_str(), value)) return false;
    st.obs_value(i) = value;
    if (st.Idat == 1) {
      // A blank line leaves the observation at 0: no position to compare.
      if (!(value > 0.0f && value < 180.0f))
        return refuse_input(what + ": 2theta = " + shown(value) + " is not an angle above 0 and below 180 degrees");
      const float theta = 0.5f * value * to_rad;
      st.tth_obs(i) = value;
      // The error is the derivative of s: ds = 2 cos(theta) dtheta / lambda, where dtheta is half
      // the tolerance in 2theta, so the factors 2 and 1/2 cancel. With lambda 1, 2theta 60 and TOL
      // 0.1, s is 1 and the error 0.00175 x 0.866 = 0.0015.
      st.s_obs(i) = 2.0f * std::sin(theta) / st.lambda;
      st.s_err(i) = st.TOL * to_rad * std::cos(theta) / st.lambda;
    } else {
      // The upper limit is sin(theta) = 1, which also keeps the argument of asin below within its
      // range.
      if (!(value > 0.0f && st.lambda * value <= 2.0f))
        return refuse_input(what + ": d* = " + shown(value) + " is not above 0 and at most 2/Lambda");
      st.s_obs(i) = value;
      st.s_err(i) = st.TOL;
      st.tth_obs(i) = 2.0f * std::asin(st.lambda * value / 2.0f) / to_rad;
    }
    // A position whose d* a float holds as 0, or whose d* or error it cannot hold, compares with nothing.
    if (!(st.s_obs(i) > 0.0f && std::isfinite(st.s_obs(i)) && std::isfinite(st.s_err(i))))
      return refuse_input(what + " = " + shown(value) + ": its d* = 1/d or its error is zero or beyond the range of a real");
  }

  float sum = 0.0f;
  // A closest reflection lies within s_err of its observation, so this sum bounds the R-factor of
  // a solution; it is stored times 100. Errors of 0.001 at 0.1 and 0.2 add up to 0.015 and are
  // stored as 1.5.
  for (int i = 1; i <= st.NOBS; ++i) sum += st.s_err(i) / st.s_obs(i);
  st.r_expected = 100.0f * sum;
  if (!std::isfinite(st.r_expected)) {
    st.input_line = 2;
    return refuse_input("TOL = " + shown(st.TOL) + ": the expected R-factor of the tolerance is beyond the range of a real");
  }

  if (st.Kvt == 0) {
    if (!next_line(line)) return close_with(" => IaMax, IbMax & IcMax... press <enter> to close");
    if (!read_values(line, "IaMax, IbMax & IcMax", st.IaMax, st.IbMax, st.IcMax)) return false;
    // Lines B and C are optional: a missing or unreadable one leaves one trial of the input cell.
    if (!next_line(line) || !optional_values(line, st.NTRIALS, st.CSYSTEM)) st.NTRIALS = 1;
    float d[6] = {};
    // Random trials need ranges to draw from, so without a complete line C the number read from
    // line B is dropped and the input cell is searched alone.
    if (!next_line(line) || !optional_values(line, d[0], d[1], d[2], d[3], d[4], d[5])) {
      st.NTRIALS = 1;
    } else {
      st.delta_A = d[0], st.delta_B = d[1], st.delta_C = d[2];
      st.delta_ALFA = d[3], st.delta_BETA = d[4], st.delta_GAMMA = d[5];
      const float value[6] = {st.a, st.b, st.c, st.alpha, st.beta, st.gamma};
      for (int j = 0; j < 6; ++j) {
        // The limits lie evenly about the input cell: a = 10 with a delta of 0.5 gives 9.5 to
        // 10.5. They have to be fixed here, before cell_setup overwrites the cell.
        st.cell_min[j] = value[j] - d[j];
        st.cell_max[j] = value[j] + d[j];
      }
    }
  }

  // The run header.
  write_banner();
  put(" => Title: " + st.title);
  put(fitted_line("(A,I5)", " => NO. of observations:", st.NOBS));
  // For input in d* each error equals TOL, so that of the first observation stands for all of
  // them.
  if (st.Idat == 1)
    put(fitted_line("(A,F8.4)", " => Angular tolerance (degrees 2theta):", st.TOL));
  else
    put(fitted_line("(A,F8.6)", " => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):", st.s_err(1)));
  put(" => Cell parameters & Lambda:");
  put(fitted_line("(A,F10.4,A,F10.4,A,F10.4)", "              a=", st.a, "    b=", st.b, "      c=", st.c));
  put(fitted_line("(A,F10.4,A,F10.4,A,F10.4)", "          alpha=", st.alpha, " beta=", st.beta, "  gamma=",
                  st.gamma));
  put(fitted_line("(A,F8.5)", "     Wavelength=", st.lambda));
  put("");
  put("");
  put(fitted_line("(A,I2)", " => Number of solutions to be retained: ", st.Nsol));
  put(" => Input superstructure reflections:");
  put("");
  put("    2*Theta      Dstar      Error");
  for (int i = 1; i <= st.NOBS; ++i)
    put(fitted_line("(5X,F6.2,5X,F6.4,5X,F6.4,I5)", st.tth_obs(i), st.s_obs(i), st.s_err(i), i));
  put("");
  put(" => The R_factor used below is defined as:");
  put("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  put(fitted_line("(A,I3,A)", "    (where the sum is extended to", st.NOBS, " terms)"));
  const std::string expected = fitted_line("(A,F6.4)", " => The expected maximum R-factor for a solution is: ", st.r_expected);
  put(expected);
  mess("");
  mess(expected);

  if (st.Kvt == 0) {
    put("");
    put(format_line("(A,I2,A,I2,A,I2,A)", " => Maximum cell:", st.IaMax, "a x", st.IbMax, "b x", st.IcMax, "c"));
    put("");
    put(" => The Figure of Merit is defined as:  ");
    // This is the 1/F of the search, since F = R x 0.01 x NRef.
    put("    F.O.M.  = 100/(R_factor x NRef)");
    put("    (where NRef is the total number of generated reflections)");
    put("");
  } else if (st.Kvt == 1) {
    // These lines are read only now so that their echo follows the run header in the listing.
    if (!read_kvector_lines(st)) return false;
  }

  st.s_max = 0.0f;
  // The maximum runs over all observations because their order is not checked. An s of 0.5 with an
  // error of 0.002 gives 0.52. The margin is wider than the matching window of one error, and the
  // reflections inside it count in NRef, so changing the factor 10 changes the figures of merit.
  for (int i = 1; i <= st.NOBS; ++i) st.s_max = std::max(st.s_max, st.s_obs(i) + 10.0f * st.s_err(i));

  put("");
  put(" => Writing partial results ...");
  put("");
  mess("");
  mess(" => Writing partial results ...");
  mess("");
  return true;
}

}  // namespace overlatt_var
