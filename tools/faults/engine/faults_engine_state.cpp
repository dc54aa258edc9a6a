// The set-up operations of the engine state itself, the program banner, the
// file names of the run's outputs and the closing prompt.
#include <string>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;

// Provides small, independent helpers: two adapt the shared cell and atom data for the diffraction
// formulas, the rest build the banner, derive output names and hold the screen at the end. The
// cell constants are plain copies of derived values, so a change of cell_a, cell_b, cell_c or
// cell_gamma requires another call. Names are handled as text, and the disk is consulted only to
// find a free numbered name.
void RECIP_CELL_CONSTANTS() {
  // Must not be zero: it divides below, so gamma of 0 or 180 degrees is excluded.
  const double s = std::sin(cell_gamma);
  const double c = std::cos(cell_gamma);
  recip_aa = 1.0 / ((cell_a * s) * (cell_a * s));
  recip_bb = 1.0 / ((cell_b * s) * (cell_b * s));
  recip_cc = 1.0 / (cell_c * cell_c);
  // The coefficient of h * k in 1/d^2. With a = b = 1 and gamma 120 degrees it is 1 / 0.75 =
  // 1.333; at 90 degrees it vanishes up to rounding.
  recip_hk = -2.0 * c / (cell_a * cell_b * s * s);
  recip_ab = std::sqrt(recip_aa * recip_bb);
  recip_bc = std::sqrt(recip_bb * recip_cc);
  recip_ca = std::sqrt(recip_aa * recip_cc);
}

// Turns fractional coordinates into phase angles in place, 0.25 becoming 1.5708. A second call
// would multiply again, so it must run once per set of coordinates.
void SCALE_LAYER_COORDS() {
  for (int j = 1; j <= n_unique_layers; ++j)
    for (int k = 1; k <= layer_atom_count(j); ++k)
      for (int c = 1; c <= 3; ++c) atom_pos(c, k, j) *= two_pi;
}

// Only a space ends the word, and a leading space gives 0.
int FIRST_WORD_LEN(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return lsu::len_trim(text);
  return static_cast<int>(blank);
}

namespace {

// A banner record of 55 characters holding the text centred.
std::string centred(std::string_view text) {
  // The text must not exceed 55 characters, since the subtraction is unsigned. "This program:" has
  // 13 and gets 21 blanks in front.
  const std::size_t left = (55 - text.size()) / 2;
  return lsu::fit_width(std::string(left, ' ') + std::string(text), 55);
}

}  // namespace

void WRITE_BANNER(std::optional<int> unit) {
  const int u = unit.value_or(screen_unit);
  const std::string rule = " " + std::string(54, '_');
  const std::string blank(55, ' ');
  const std::string records[] = {
      rule,
      blank,
      "               _______ FAULTS 2015 _______             ",
      rule,
      rule,
      blank,
      centred("A program for simulating and"),
      "          refining faulted layered structures          ",
      blank,
      centred("Built on the recursive treatment of"),
      centred("diffraction from randomly stacked layers"),
      blank,
      centred("This program:"),
      centred("the stacking-fault engine (Lattix suite)"),
      centred("the input reader and refinement driver"),
      centred("the pattern and profile writers"),
      centred("the stacked-crystal exports"),
      blank,
      "                   [version: Oct. 2015]                ",
      rule,
  };
  for (const std::string& r : records) runtime_units::write_line(u, r);
  runtime_units::write_line(u, "");
  runtime_units::write_line(u, "");
}

void SET_FILE_EXTENSION(std::string_view name, std::string& new_name, std::string_view extension) {
  const int c = std::max(0, FIRST_WORD_LEN(extension));
  // Cuts at the first point, so "run.v2.dat" with "spc" gives "run.spc". Without a point the first
  // blank decides, and failing that the name is kept up to 30 characters.
  std::size_t p = name.find('.');
  if (p == std::string_view::npos) p = name.find(' ');
  std::size_t cut = 0;  // characters of name before the point
  if (p != std::string_view::npos)
    cut = p;
  else
    cut = name.size() < 31 ? name.size() : 30;
  lsu::set_text(new_name, std::string(name.substr(0, cut)) + "." + std::string(extension.substr(0, c)));
}

// Returns 0 for a bare name; "out/run.dat" gives 4.
std::size_t FILE_NAME_START(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

void MAKE_OUTPUT_FILE_NAME(std::string_view in_name, std::string& out_name, std::string_view ext, bool& ok,
                           std::optional<bool> replace) {
  ok = false;
  // A "." of a folder's name is no extension: the files stay in the input's folder.
  const std::size_t dot = in_name.rfind('.');
  const bool own_dot = dot != std::string_view::npos && dot >= FILE_NAME_START(in_name);
  const std::string base = lsu::trim(own_dot ? in_name.substr(0, dot) : in_name);
  const std::string extension = lsu::trim(ext);
  if (replace.value_or(false)) {
    // ext is appended as it stands, so it has to bring its own point.
    lsu::set_text(out_name, base + extension);
    ok = true;
    return;
  }
  // Takes the lowest free number, "run1.spc" before "run2.spc". Nothing is created here, so a
  // second call before the file is written returns the same name.
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate = base + std::to_string(n) + extension;
    if (!runtime_units::inquire_file(candidate).exists) {
      lsu::set_text(out_name, candidate);
      ok = true;
      return;
    }
  }
  // Every numbered name is taken: the caller is told and names nothing.
  lsu::set_text(out_name, "");
}

void Wait_Enter_To_Finish() {
  say(" => Press <Enter> to finish ...");
  std::string line;
  // The status is ignored, so an end of input also lets the program finish.
  runtime_units::read_line(5, line);
}

}  // namespace faults_engine
