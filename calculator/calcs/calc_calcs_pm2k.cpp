// The reflection list as a fragment of a PM2K input file: the wavelength and
// the cell of the current phase in nm, and one addPeak call per reflection.
#include <cstdio>
#include <cstdlib>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

namespace {

void put(const std::string& line) { ru::write_line(pm2k_unit, line); }

// Lengths in nm, at the seven significant digits a single-precision value holds.
std::string nm(float length) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(length));
  return rf::format_line("(F12.8)", std::strtod(digits, nullptr) / 10.0);
}
std::string deg(float angle) { return rf::format_line("(F10.5)", angle); }

// The cell parameters of the crystal system and the addPhase call naming them.
void write_cell_block(const std::string& system, const std::string& phase) {
  const auto& c = cs::current_cell.par;
  const std::string lengths = "         /* unit cell parameters in nm */";
  const std::string quoted = "\"" + phase + "\")";
  if (system == "Triclinic") {
    put("par aTricl " + nm(c[0]) + lengths);
    put("par bTricl " + nm(c[1]));
    put("par cTricl " + nm(c[2]));
    put("par alphaTricl " + deg(c[3]) + "         /* cell angles in deg. */");
    put("par betaTricl  " + deg(c[4]));
    put("par gamaTricl  " + deg(c[5]));
    put("addPhase(aTricl, bTricl, cTricl, alphaTricl, betaTricl, gamaTricl, " + quoted);
  } else if (system == "Monoclinic") {
    put("par aMonocl " + nm(c[0]) + lengths);
    put("par bMonocl " + nm(c[1]));
    put("par cMonocl " + nm(c[2]));
    put("par betaMonocl " + deg(c[4]) + "         /* monoclinic beta angle in deg. */");
    put("addPhase(aMonocl, bMonocl, cMonocl, 90, betaMonocl, 90, " + quoted);
  } else if (system == "Orthorhombic") {
    put("par aOrtho " + nm(c[0]) + lengths);
    put("par bOrtho " + nm(c[1]));
    put("par cOrtho " + nm(c[2]));
    put("addPhase(aOrtho, bOrtho, cOrtho, 90, 90, 90, " + quoted);
  } else if (system == "Tetragonal") {
    put("par aTetra " + nm(c[0]) + lengths);
    put("par cTetra " + nm(c[2]));
    put("addPhase(aTetra, aTetra, cTetra, 90, 90, 90, " + quoted);
  } else if (system == "Rhombohedral") {
    put("par aRhomb " + nm(c[0]) + lengths);
    put("par alphaRhomb " + deg(c[3]));
    put("addPhase(aRhomb, aRhomb, aRhomb, alphaRhomb, alphaRhomb, alphaRhomb, " + quoted);
  } else if (system == "Hexagonal") {
    put("par aHexa " + nm(c[0]) + lengths);
    put("par cHexa " + nm(c[2]));
    put("addPhase(aHexa, aHexa, cHexa, 90, 90, 120, " + quoted);
  } else if (system == "Cubic") {
    put("par aCub " + nm(c[0]) + lengths);
    put("addPhase(aCub, aCub, aCub, 90, 90, 90, " + quoted);
  }
}

}  // namespace

bool open_PM2K_file() {
  ru::close(pm2k_unit);
  if (!sh::open_output(pm2k_unit, "PM2K_hkl.inp", {.status = "replace"})) return false;
  put("// Part of input file for PM2K ");
  put("");
  put("// add spectral components");
  put("addWavelength(" + nm(cs::current_wavelength) + ", 1)");
  put("");
  put("// define cell parameters");
  std::string phase = lsu::trim(cs::current_space_group.HM_Symb.substr(0, 20));
  std::erase(phase, ' ');
  // The library names the system of every trigonal group "Trigonal": on
  // hexagonal axes its cell is the hexagonal one, on rhombohedral axes the
  // rhombohedral one.
  std::string system = lsu::trim(cs::current_space_group.Cryst_Sys);
  if (system == "Trigonal") system = cs::current_space_group.Hexa_Axes ? "Hexagonal" : "Rhombohedral";
  write_cell_block(system, phase);
  put("");
  put("// reflections list for PM2K");
  return true;
}

std::string PM2K_addPeak_line(int n, const vec3<int>& h, float r) {
  std::string line = "addPeak(" + rf::format_line("(I4,A,I4,A,I4,A)", h[0], ",", h[1], ",", h[2], ",") + " int_";
  // The parameter's name holds the number whole (int_1000), no blank in it.
  line += rf::format_line("(I0)", n);
  const std::string gap = n <= 9 ? "   " : n <= 99 ? "  " : " ";
  if (r < 0.0f) return line + gap + "1000. min 0.)";
  return line + gap + rf::format_line("(F10.2)", 1000.0f * r) + " min 0.)";
}

void write_PM2K_addPeak(int n, const vec3<int>& h, float r) {
  if (ru::unit_opened(pm2k_unit)) put(PM2K_addPeak_line(n, h, r));
}

void close_PM2K_file() {
  if (!ru::unit_opened(pm2k_unit)) return;
  ru::write_line(pm2k_unit, "");
  if (!sh::close_output(pm2k_unit, "PM2K_hkl.inp")) return;
  sh::write_screen_and_log("");
  sh::write_screen_and_log(
      " ... PM2K_hkl.inp file has been created : hkl reflections list has to be copied in the PM2K input file.");
  sh::write_screen_and_log("");
}

}  // namespace calc_calcs
