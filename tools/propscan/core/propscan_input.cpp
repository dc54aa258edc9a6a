// The main program of Propscan and the reading of its ".sat" input.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "propscan.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace propscan {

namespace {

namespace strings = latx_string_utilities;

constexpr float to_rad = 0.017453292f;       // pi/180
constexpr float half_to_rad = 0.008726646f;  // pi/360
constexpr float two_pi = 6.2831855f;
constexpr int max_divisions = 100000;  // per axis: the grid's indices and counts stay integers

void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }
void kup(std::string_view text) { runtime_units::write_line(kup_unit, text); }

// Reads count values of the list-directed rest of a line.
template <class... Items>
bool values(std::string_view rest, Items&... items) {
  // True only when every item was read. Too few values and a bad value both give false; unreadable
  // tells the two apart.
  return runtime_format::read_list(rest, items...) == runtime_iostat::iostat_ok;
}

// True when the rest of a line holds a value that is there but is no finite
// number (rather than too few values).
template <class... Items>
bool unreadable(std::string_view rest, Items... items) {
  // The items are taken by value, so this second read of the same text leaves the variables of the
  // caller as they are.
  return runtime_format::read_list(rest, items...) == runtime_iostat::iostat_bad_field;
}

// Returns false so that a reader can report, set error and leave in one return statement. What was
// read so far stays in satellite_input, which is not to be searched once error is 1.
bool failed(int& error, std::string_view message) {
  screen(message);
  error = 1;
  return false;
}

// A value the quantity cannot take, on line i (from 0) of the input: the
// file, the line and the field named.
bool refused(int& error, std::size_t i, std::string_view what) {
  return failed(error, " => Error in " + input_file + ", line " + std::to_string(i + 1) + ": " + std::string(what));
}

// A line i (from 0) that cannot be read: the message, then the file and the line.
bool failed_at(int& error, std::size_t i, std::string_view message) {
  return failed(error, std::string(message) + " (" + input_file + ", line " + std::to_string(i + 1) + ")");
}

// The line (from 0) of the tolerance in use, -1 while it is the default.
int tolerance_line = -1;

bool finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Six numbers that make a cell: finite, lengths above 0, angles of a cell.
bool sound_cell(const std::array<float, 6>& cell) {
  if (!std::all_of(cell.begin(), cell.end(), [](float v) { return std::isfinite(v) && v > 0.0f; })) return false;
  if (std::any_of(cell.begin() + 3, cell.end(), [](float v) { return v >= 180.0f; })) return false;
  const float ca = std::cos(cell[3] * to_rad), cb = std::cos(cell[4] * to_rad), cg = std::cos(cell[5] * to_rad);
  // This is the squared volume of a cell with unit edges, above 0 only when the three angles can
  // meet in a corner. Angles of 60, 60 and 130 give 1 - 0.25 - 0.25 - 0.413 - 0.321 = -0.234 and
  // are refused. set_up divides by the same expression and takes its root, so it must be above 0
  // there.
  return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg > 0.0f;
}

// Reads the list of a list keyword from the lines after line i and converts
// it to d* with its windows.
bool read_list(Satellite_Input_Type& in, const std::vector<std::string>& lines, std::size_t& i, int type,
               std::string_view keyword, std::string_view rest, int& error) {
  int n = 0;
  // A count below 1 is refused because raw(1) and raw(n) are read further down and set_up takes
  // the d* of observation nobs.
  if (!values(rest, n) || n < 1)
    return failed_at(error, i, " => Error reading the number of observation in " + std::string(keyword));
  // The observation arrays hold max_obs entries, so the count is checked before anything is
  // stored.
  if (n > max_obs)
    return failed(error, fitted_line("(A,I0,A,A,A,I0,A)", " => Too many observations (", n, ") in ",
                                     std::string(keyword), ": at most ", max_obs, " can be given"));
  // A dtt1 of 0 is the default and means that no TOFTOL line has been read yet, since an accepted
  // one is above 0.
  if (type == 5 && in.dtt1 == 0.0f)
    return failed(error, " => A TOF_LIST needs the dtt1 constant of a TOFTOL line before it");
  in.list_type = type;
  in.nobs = n;
  for (int k = 1; k <= n; ++k) {
    // The values stand one to a line after the keyword, so observation k is on line i + k, and the
    // last of them must still lie within the file.
    if (i + k >= lines.size())
      return failed(error, fitted_line("(A,A,A,I0,A)", " => The list ", std::string(keyword), " ends before its ", n,
                                       " values"));
    float v = 0.0f;
    if (!values(lines[i + k], v))
      return failed_at(error, i + k, fitted_line("(A,I0,A,A)", " => Error reading the value of observation ", k,
                                                 " in ", std::string(keyword)));
    // Every list type needs a value above 0: a 2theta, d* or Q of 0 gives d* = 0, and a d or TOF
    // of 0 would be divided by.
    if (!std::isfinite(v) || v <= 0.0f)
      return refused(error, i + k, "observation " + std::to_string(k) + " of " + std::string(keyword) +
                                       " is not a finite number above 0");
    if (type == 1 && !(v < 180.0f))
      return refused(error, i + k, "observation " + std::to_string(k) + " of " + std::string(keyword) + " (" +
                                       strings::trim(runtime_format::free_form(v)) + ") is not an angle 2theta below 180 degrees");
    in.raw(k) = v;
  }
  // Kept for the messages below, because i now moves to the last line of the list. The loop of the
  // caller then goes on after it: a keyword at index 6 with 4 values leaves i at 10, and the next
  // line examined is 11.
  const std::size_t first_line = i;
  i += static_cast<std::size_t>(n);

  // d* rises with 2theta and Q but falls with d and TOF, so the test is turned round for types 4
  // and 5. Only the first and last values are compared. A list that runs towards smaller d* is
  // reversed, which puts its largest d* last, where set_up takes it from. Distances d of 2, 4 and
  // 5 become 5, 4 and 2, and d* then runs 0.2, 0.25, 0.5.
  const bool reverse = type <= 3 ? in.raw(1) > in.raw(n) : in.raw(1) < in.raw(n);
  if (reverse)
    for (int k = 1; k <= n / 2; ++k) std::swap(in.raw(k), in.raw(n + 1 - k));

  // The list is converted at once with the wavelength, dtt1 and tolerance read so far, so a CWTOL
  // or TOFTOL line acts on the conversion only of a list that follows it.
  const float lambda = in.wavelength, t = in.tolerance;
  // A d* in constant wavelength or time of flight.
  const auto from_dstar = [&](int k, float ds) {
    in.dstar(k) = ds;
    if (in.cw) {
      // Bragg's law, 2theta = 2 asin(lambda d* / 2). When lambda d* is above 2 the arcsine is no
      // number, and the finite test further down refuses the observation.
      in.position(k) = 2.0f * std::asin(lambda * ds / 2.0f) / to_rad;
      // The root is 2 cos(theta), so this equals the window of a 2theta list. For lambda = 1.5, d*
      // = 0.8 and a tolerance of 0.3 degrees the root is 1.6 and the window 0.3 * 0.008727 * 1.6 /
      // 1.5 = 0.0028.
      in.dstar_error(k) = t * half_to_rad * std::sqrt(4.0f - (lambda * ds) * (lambda * ds)) / lambda;
    } else {
      in.position(k) = in.dtt1 / ds;
      // From d* = dtt1 / TOF, a shift t of the TOF moves d* by t dtt1 / TOF squared, which is t d*
      // squared / dtt1.
      in.dstar_error(k) = t * ds * ds / in.dtt1;
    }
  };
  for (int k = 1; k <= n; ++k) {
    const float v = in.raw(k);
    switch (type) {
      case 1: {
        const float theta = v / 2.0f * to_rad;
        in.position(k) = v;
        in.dstar(k) = 2.0f * std::sin(theta) / lambda;
        // The derivative of 2 sin(theta) / lambda times the step in theta. That step is half the
        // tolerance, which is given in 2theta, and the half cancels the factor 2.
        in.dstar_error(k) = t * to_rad * std::cos(theta) / lambda;
        break;
      }
      case 2: from_dstar(k, v); break;
      // Q is 2 pi / d, so a Q of 3.1416 gives d* = 0.5.
      case 3: from_dstar(k, v / two_pi); break;
      case 4:
        if (in.cw) {
          from_dstar(k, 1.0f / v);
        } else {
          // The TOF comes straight from d here instead of through d*. The window is the one
          // from_dstar gives, written with the TOF.
          in.dstar(k) = 1.0f / v;
          in.position(k) = in.dtt1 * v;
          in.dstar_error(k) = t * in.dtt1 / (in.position(k) * in.position(k));
        }
        break;
      default:
        in.position(k) = v;
        in.dstar(k) = in.dtt1 / v;
        in.dstar_error(k) = t * in.dtt1 / (v * v);
    }
    // After a reversal observation k is no longer the k-th value of the file. given is its place
    // as it was written, so that the messages name the right line: in a reversed list of 5, k = 1
    // is the fifth value, five lines below the keyword.
    const int given = reverse ? n + 1 - k : k;
    const std::size_t line = first_line + static_cast<std::size_t>(given);
    const std::string observation = "observation " + std::to_string(given) + " of " + std::string(keyword) + " (" +
                                    strings::trim(runtime_format::free_form(v)) + ")";
    if (!finite({in.position(k), in.dstar(k)}))
      return refused(error, line, observation + " lies beyond the reach of the wavelength");
    if (!std::isfinite(in.dstar_error(k)))
      return refused(error, line, observation + " with the tolerance " + strings::trim(runtime_format::free_form(t)) +
                                      " gives an error of d* beyond the range of a real");
    // A d* that a float holds as 0, or so small that its relative error is
    // no number, gives no R-factor.
    if (!(in.dstar(k) > 0.0f) || !std::isfinite(100.0f * in.dstar_error(k) / in.dstar(k)))
      return refused(error, line, observation + " gives no d* above 0 that its R-factor term can be taken of");
  }
  return true;
}

// Needs the listing unit open. The observations are written in the order in which they are
// searched, which is the reverse of the file when read_list has turned the list round.
void write_listing(const Satellite_Input_Type& in) {
  kup("");
  kup("");
  kup("   " + std::string(45, '*'));
  kup("   *            PROGRAM PROPSCAN               *");
  kup("   " + std::string(45, '*'));
  kup("   (Propagation-vector search, Quarvel suite, version 2025)");
  kup("");
  kup(" => Title: " + strings::fit_width(in.title, 132));
  kup(fitted_line("(A,I5)", " => NO. of observations:", in.nobs));
  // cw and tof are set as opposites, so just one of these two lines is written.
  if (in.cw) kup(fitted_line("(A,F8.4)", " => Angular tolerance (degrees 2theta):", in.tolerance));
  if (in.tof) kup(fitted_line("(A,F12.4)", " => TOF tolerance (micro-seconds):", in.tolerance));
  kup(" => Cell parameters");
  kup(fitted_line("(A,F10.4,A,F10.4,A,F10.4)", "              a=", in.cell[0], "    b=", in.cell[1], "      c=",
                  in.cell[2]));
  kup(fitted_line("(A,F10.4,A,F10.4,A,F10.4)", "          alpha=", in.cell[3], " beta=", in.cell[4], "  gamma=",
                  in.cell[5]));
  if (in.cw) kup(fitted_line("(A,F8.5)", "     Wavelength=", in.wavelength));
  if (in.tof) kup(fitted_line("(A,F12.3)", "     TOF = dtt1 * d,  dtt1=", in.dtt1));
  kup("");
  kup(fitted_line("(A,I2)", " => Number of solutions to be retained: ", in.nsol));
  kup(" => Input superstructure reflections:");
  kup("");
  if (in.cw) {
    kup("     2*Theta      Dstar      Error(Dstar)");
    for (int i = 1; i <= in.nobs; ++i)
      kup(fitted_line("(5X,F7.3,4X,F7.4,4X,F7.4,I5)", in.position(i), in.dstar(i), in.dstar_error(i), i));
  } else {
    kup("             TOF       Dstar      Error(Dstar)");
    for (int i = 1; i <= in.nobs; ++i)
      kup(fitted_line("(5X,F12.3,4X,F7.4,4X,F7.4,I5)", in.position(i), in.dstar(i), in.dstar_error(i), i));
  }
  kup("");
  kup(" => The R_factor used below is defined as:");
  kup("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  kup(fitted_line("(A,I3,A)", "    (where the sum is extended to", in.nobs, " terms)"));
  const std::string expected = fitted_line("(A,F10.4)", " => The expected maximum R-factor for a solution is: ",
                                           in.expected_r);
  kup(expected);
  screen(expected);
  kup("");
  kup(fitted_line("(A,I2,A,I2)", " => Lattice = ", in.lattice_code, " => Harmonic index = ", in.harmonic));
  static const char* const lattices[] = {" => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
                                         " => F-Centered lattice", " => I-Centered lattice",
                                         " => C-Centered lattice", " => A-Centered lattice",
                                         " => B-Centered lattice"};
  // The codes 1 to 7 follow the order of this table and of the letters PRFICAB in
  // read_satellite_input. A new centring needs an entry in both and a case in lattice_allows.
  kup(lattices[in.lattice_code - 1]);
  if (!in.commensurate_only) {
    kup("");
    kup(" => Propagation vector to be searched between:");
    kup(fitted_line("(A,2F8.4,A)", "     (Kxmin, Kxmax) =  (", in.kmin[0], in.kmax[0], ")"));
    kup(fitted_line("(A,2F8.4,A)", "     (Kymin, Kymax) =  (", in.kmin[1], in.kmax[1], ")"));
    kup(fitted_line("(A,2F8.4,A)", "     (Kzmin, Kzmax) =  (", in.kmin[2], in.kmax[2], ")"));
    kup("");
  }
  kup("");
  kup(" => Writing partial results ...");
  kup("");
  screen("");
  screen(" => Writing partial results ...");
  screen("");
}

// The file names from the argument, or from the keyboard.
bool file_names(const std::vector<std::string>& arguments) {
  // Only the first argument is used, and a blank one counts as none and leads to the questions
  // below.
  if (!arguments.empty() && !strings::is_blank(arguments[0])) {
    const std::string name = strings::trim(arguments[0]);
    // A name with a dot is taken as the full input name, and the output replaces what follows the
    // last dot: a.b.sat is written to a.b.kup. Without a dot both endings are added.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
      input_file = name;
      output_file = name.substr(0, dot) + ".kup";
    } else {
      input_file = name + ".sat";
      output_file = name + ".kup";
    }
    return true;
  }
  std::string answer;
  const auto ended = [] {
    screen("");
    screen(" => The input ended before the file names were given: nothing is done");
    return false;
  };
  runtime_units::write_no_advance(screen_unit, " => Name of the  input file: ");
  // An empty answer picks the default name, whereas the end of the keyboard input stops the run
  // with status 1.
  if (runtime_units::read_line(keyboard_unit, answer) != runtime_iostat::iostat_ok) return ended();
  input_file = strings::is_blank(answer) ? "propscan.sat" : strings::trim(answer);
  runtime_units::write_no_advance(screen_unit, " => Name of the output file: ");
  if (runtime_units::read_line(keyboard_unit, answer) != runtime_iostat::iostat_ok) return ended();
  output_file = strings::is_blank(answer) ? "propscan.kup" : strings::trim(answer);
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves, so two paths that reach one file through a link are recognised.
  // The call gives false when a file does not exist, as with an output not yet written; then the
  // normalised paths decide, for which run.kup and ./run.kup are the same.
  if (std::filesystem::equivalent(runtime_system::native_path(a), runtime_system::native_path(b), ec)) return true;
  return std::filesystem::absolute(runtime_system::native_path(a), ec).lexically_normal() ==
         std::filesystem::absolute(runtime_system::native_path(b), ec).lexically_normal();
}

void cpu_times(int unit, double t) {
  runtime_units::write_line(unit, "");
  runtime_units::write_line(unit, "                  Total CPU-Time ");
  runtime_units::write_line(unit, "");
  runtime_units::write_line(unit, fitted_line("(A,F14.2)", "             CPU-seconds: ", static_cast<float>(t)));
  runtime_units::write_line(unit, fitted_line("(A,F14.2)", "             CPU-minutes: ", static_cast<float>(t / 60.0)));
  runtime_units::write_line(unit, fitted_line("(A,F14.2)", "             CPU-hours  : ", static_cast<float>(t / 3600.0)));
}

}  // namespace

// Copies the format and rewrites only the digits that directly follow a numeric edit letter.
// Repeat counts stand before their letter and decimals after a point, so both are kept: with extra
// = 2, 3F8.4 becomes 3F10.4. fitted_line starts from the unchanged format at each try, so extra is
// the whole widening and not a further step.
std::string widened_format(std::string_view format, int extra) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
    out += format[i++];
    // S and N are in the set for ES and EN: the E is followed by a letter and is just copied, and
    // the width is then found after the S, as in ES10.2.
    const bool numeric = c == 'F' || c == 'I' || c == 'E' || c == 'G' || c == 'D' || c == 'S' || c == 'N';
    if (!numeric || i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) continue;
    int width = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width = 10 * width + (format[i++] - '0');
    // A width of 0, as in I0, already means as wide as needed; adding to it would make it a fixed
    // field.
    out += std::to_string(width == 0 ? 0 : width + extra);
  }
  return out;
}

// Goes through the lines once, and the first error ends the reading. The keywords may come in any
// order, except that a list is converted with the CWTOL or TOFTOL values known at that point. The
// checks that need the whole input follow the loop, and the listing is written last.
void read_satellite_input(int& error) {
  error = 0;
  Satellite_Input_Type& in = satellite_input;
  in = Satellite_Input_Type{};
  // This line number outlives a call, so it is reset with the input; otherwise a later message
  // could name a line of a file read before.
  tolerance_line = -1;
  std::error_code ec;
  // Asked before the test for existence, so that a directory gets a message of its own.
  if (std::filesystem::is_directory(runtime_system::native_path(input_file), ec)) {
    failed(error, " => The input file " + input_file + " is a directory, not a file");
    return;
  }
  if (!runtime_system::file_exists(input_file)) {
    failed(error, " => Warning! ... File: " + input_file + ", not found! ");
    return;
  }
  int n = 0;
  strings::number_lines(input_file, n);
  if (n == 0) {
    failed(error, " => The file " + input_file + " contains nothing");
    return;
  }
  std::vector<std::string> lines(static_cast<std::size_t>(n), std::string(132, ' '));
  strings::reading_lines(input_file, n, lines);

  bool cell_given = false, list_given = false;
  // The loop runs on an index because read_list moves i past the values it has used. A first word
  // that is no keyword is passed over without a message, so remarks and blank lines do no harm,
  // but a misspelt keyword goes unnoticed too.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A tab is a blank of the line, after its keyword as between its values.
    std::string upper = strings::u_case(lines[i]);
    std::replace(upper.begin(), upper.end(), '\t', ' ');
    const std::string line = strings::adjustl(upper);
    const auto blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (word == "TITLE") {
      in.title = strings::fit_width(rest, 132);
    } else if (word == "SPGR") {
      const std::string symbol = strings::adjustl(rest);
      // Only the first letter of the symbol counts, and its index plus 1 is the code: F at index 2
      // gives 3. An empty symbol or another letter is not found and leaves the code as it was.
      const auto code = std::string("PRFICAB").find(symbol.empty() ? ' ' : symbol[0]);
      if (code != std::string::npos) in.lattice_code = static_cast<int>(code) + 1;
    } else if (word == "LONG-OUTPUT") {
      in.long_output = true;
      in.short_output = false;
    } else if (word == "SHORT-OUTPUT") {
      in.short_output = true;
      in.long_output = false;
    } else if (word == "NO-OUTPUT") {
      in.short_output = in.long_output = false;
    } else if (word == "NSOL") {
      // A bad value has to be told from a missing one first, because values returns false for
      // both: the bad one is refused, the missing one becomes 10.
      if (unreadable(rest, in.nsol)) {
        refused(error, i, "the number of solutions of NSOL is not a whole number in the range of an integer");
        return;
      }
      if (!values(rest, in.nsol)) in.nsol = 10;
      // The search sizes its solution list with this number, and insert_solution writes entry 0
      // without looking at the size, so there must be at least one entry.
      in.nsol = std::clamp(in.nsol, 1, max_solutions);
    } else if (word == "K_COMMENSURATE") {
      in.commensurate_only = true;
    } else if (word == "CWTOL" || word == "TOFTOL") {
      const bool cw = word == "CWTOL";
      // A reference into the input, so that both keywords share the code below and the reads store
      // their value directly.
      float& first = cw ? in.wavelength : in.dtt1;
      // Both values are tried first, then the first one alone. When only that succeeds, the
      // tolerance is either there but bad, which is refused, or not given, which makes it 0.3
      // degrees or 20 microseconds.
      if (!values(rest, first, in.tolerance)) {
        if (!values(rest, first)) {
          failed_at(error, i, " => Error reading the first value of " + word);
          return;
        }
        // The tolerance takes its default only when it is not given.
        if (unreadable(rest, first, in.tolerance)) {
          refused(error, i, "the tolerance of " + word + " is not a number");
          return;
        }
        in.tolerance = cw ? 0.3f : 20.0f;
      }
      if (!std::isfinite(first) || first <= 0.0f) {
        refused(error, i, std::string(cw ? "the wavelength" : "dtt1") + " of " + word + " is not a finite number above 0");
        return;
      }
      if (cw && first > static_cast<float>(max_wavelength)) {
        refused(error, i, "the wavelength of CWTOL (" + strings::trim(runtime_format::free_form(first)) +
                              ") is beyond " + std::to_string(max_wavelength) + " angstroms: no diffraction has it");
        return;
      }
      // The positions are converted through the inverse of the first value.
      if (!std::isfinite(2.0f / first)) {
        refused(error, i, std::string(cw ? "the wavelength" : "dtt1") + " of " + word + " (" +
                              strings::trim(runtime_format::free_form(first)) + ") is so small that its inverse is beyond the range of a real");
        return;
      }
      if (!std::isfinite(in.tolerance) || in.tolerance < 0.0f) {
        refused(error, i, "the tolerance of " + word + " is not a finite number of 0 or more");
        return;
      }
      // A window of 180 degrees 2theta or more holds every position.
      if (cw && !(in.tolerance < 180.0f)) {
        refused(error, i, "the tolerance of CWTOL (" + strings::trim(runtime_format::free_form(in.tolerance)) +
                              ") is not below 180 degrees 2theta");
        return;
      }
      // Remembered so that the R-factor check after the loop can name the line that holds the
      // tolerance.
      tolerance_line = static_cast<int>(i);
      in.cw = cw;
      in.tof = !cw;
    } else if (word == "CELL") {
      if (!values(rest, in.cell)) {
        failed_at(error, i, " => Error reading the cell parameters");
        return;
      }
      // Tested first, so that cell_fault is handed only finite lengths above 0 and angles between
      // 0 and 180 degrees.
      if (!sound_cell(in.cell)) {
        refused(error, i, "the cell parameters are not a, b, c above 0 and the angles of a cell, all finite");
        return;
      }
      if (const std::string fault = latx_crystal_metrics::cell_fault({in.cell[0], in.cell[1], in.cell[2]},
                                                                     {in.cell[3], in.cell[4], in.cell[5]});
          !fault.empty()) {
        refused(error, i, "the cell parameters make no cell: " + fault);
        return;
      }
      cell_given = true;
    } else if (word == "HARMONIC") {
      if (!values(rest, in.harmonic)) {
        failed_at(error, i, " => Error reading the HARMONIC value");
        return;
      }
    } else if (word == "2THETA_LIST" || word == "D*_LIST" || word == "Q_LIST" || word == "D_LIST" ||
               word == "TOF_LIST") {
      // The condition above leaves only TOF_LIST for the last choice, so a new list keyword has to
      // be added in both places and in the conversions of read_list.
      const int type = word == "2THETA_LIST" ? 1 : word == "D*_LIST" ? 2 : word == "Q_LIST" ? 3 : word == "D_LIST" ? 4 : 5;
      if (!read_list(in, lines, i, type, word, rest, error)) return;
      list_given = true;
    } else if (word == "K_RANGE") {
      // The limits come in pairs, minimum and maximum for x, then y, then z. A maximum that is not
      // above its minimum is accepted, and the search then keeps that axis at its minimum.
      if (!values(rest, in.kmin[0], in.kmax[0], in.kmin[1], in.kmax[1], in.kmin[2], in.kmax[2])) {
        failed_at(error, i, " => Error reading the k-vectors range values");
        return;
      }
      if (!finite({in.kmin[0], in.kmax[0], in.kmin[1], in.kmax[1], in.kmin[2], in.kmax[2]})) {
        refused(error, i, "the k-vectors range values are not all finite numbers");
        return;
      }
    } else if (word == "K_DIV") {
      if (!values(rest, in.ndiv)) {
        failed_at(error, i, " => Error reading number of divisions of k-vector ranges");
        return;
      }
      // A count of 0 is allowed and holds the axis at its lower limit.
      if (std::any_of(in.ndiv.begin(), in.ndiv.end(), [](int v) { return v < 0 || v > max_divisions; })) {
        refused(error, i, "the divisions of the k-vector ranges must lie between 0 and " + std::to_string(max_divisions));
        return;
      }
    }
  }
  // Tested after the loop because the CELL line may stand before or after the list; the two are
  // first combined in set_up.
  if (!cell_given) {
    failed(error, " => No unit cell parameters have been provided! (" + input_file + " has no CELL line)");
    return;
  }
  if (!list_given) {
    failed(error, " => No list of satellite peak positions has been provided! (" + input_file + " has no list)");
    return;
  }
  float sum = 0.0f;
  // read_list has refused every d* of 0, so the division is defined.
  for (int i = 1; i <= in.nobs; ++i) sum += in.dstar_error(i) / in.dstar(i);
  // A matched satellite lies at most its window away from the closest position, so this sum is the
  // largest R a match can have, apart from rounding. Three satellites with windows of 1 percent of
  // their d* give 3 percent and a threshold of 6.
  in.expected_r = 100.0f * sum;
  in.r_threshold = 2.0f * in.expected_r;
  // Windows so wide that the R-factor a solution is judged by is no number.
  if (!std::isfinite(in.r_threshold)) {
    const std::string why = "the tolerance " + strings::trim(runtime_format::free_form(in.tolerance)) +
                            " gives an expected R-factor beyond the range of a real";
    // A value of -1 means that the default tolerance is in use, and then there is no line to name.
    if (tolerance_line >= 0) refused(error, static_cast<std::size_t>(tolerance_line), why);
    else failed(error, " => Error in " + input_file + ": " + why);
    return;
  }
  write_listing(in);
}

// The status stays 1 unless the search returns true. A search that ran but found no solution also
// returns true and gives 0.
int propscan_main(const std::vector<std::string>& arguments) {
  int status = 1;
  if (file_names(arguments)) {
    screen("");
    screen("");
    screen("   " + std::string(43, '*'));
    screen("   *            PROGRAM PROPSCAN             *");
    screen("   " + std::string(43, '*'));
    screen("   (Propagation-vector search, Quarvel suite, version 2025)");
    screen("");
    const double start = runtime_system::cpu_time();
    // Has to come before the open, which replaces the file: the argument run.kup makes both names
    // run.kup, and the input would be lost.
    if (same_file(input_file, output_file)) {
      screen(" => The output file " + output_file + " would replace the input file: choose another name");
    } else if (std::string why; runtime_units::open(kup_unit, output_file, {.status = "replace"}, &why) !=
                                   runtime_iostat::iostat_ok) {
      screen(" => The output file " + output_file + " cannot be created" +
             (strings::is_blank(why) ? std::string() : ": " + strings::trim(why)));
    } else {
      int error = 0;
      // The listing unit must be open by now, because a successful read ends by writing the input
      // to it.
      read_satellite_input(error);
      if (error != 0) {
        screen(" => Some errors have been found ");
      } else {
        if (search_propagation_vector()) {
          const double t = runtime_system::cpu_time() - start;
          cpu_times(screen_unit, t);
          cpu_times(kup_unit, t);
          status = 0;
        }
      }
      // Refused input leaves the result file empty, so that no listing of an
      // earlier run passes for this one's; a search that is refused keeps it
      // as the listing of its input and why.
      runtime_units::close(kup_unit);
    }
  }
  screen("");
  runtime_units::write_no_advance(screen_unit, " => Press <enter> to finish ");
  std::string ignored;
  // Reached after errors as well. The result of the read is ignored, so an ended keyboard input
  // does not change the status.
  runtime_units::read_line(keyboard_unit, ignored);
  return status;
}

}  // namespace propscan
