// The magnetic structure factors of a phase's powder reflections, with the
// part of each perpendicular to its scattering vector, written to a file of
// their own at the end of a run.
#include <algorithm>
#include <array>
#include <complex>
#include <string>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "magnetic_fourier_structure_factors.h"
#include "magnetic_moment_sums.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace magnetic_fourier_structure_factors {

namespace {

namespace cm = control_model;
namespace lsu = latx_string_utilities;
namespace wa = work_arrays;
using runtime_format::format_line;

constexpr int Mstf_Unit = 16;

}  // namespace

// Walks the first nref reflections of pattern Ipat, keeps those of phase Iph, and prints the
// stored vector Mhv beside the projection that Perpendicular_Part derives from it. Mhv is indexed
// by reflection alone, not by pattern, so it must still hold the values of Ipat when this is
// called.
void Write_Mstf_File(int Ipat, int nref, int Iph) {
  // The phase numbers are packed two characters each, so the text of phase 3 starts at offset 4.
  const std::string phase = lsu::trim(run_files::Phase_Number_Texts.substr(static_cast<std::size_t>(2 * (Iph - 1)), 2));
  const std::string name = lsu::trim(run_files::codfil) + phase + lsu::trim(run_files::Pattern_Suffix) + ".mstf";
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  // A file that cannot be opened costs only this output: the message is put out and the run goes
  // on.
  if (runtime_units::open(Mstf_Unit, name, options) != 0) {
    run_messages::Put_Message(" => The file of magnetic structure factors cannot be written: " + name);
    return;
  }
  const auto& cell = cm::Cells.Phase_Cell(Iph);
  const auto put = [](const std::string& line) { runtime_units::write_line(Mstf_Unit, line); };
  put(format_line("(A,I3,A,I3)", "! Magnetic structure factors M(h) of phase", Iph, " in pattern", Ipat));
  put("! components along the unit vectors of a, b, c; MiV the part of M(h) perpendicular to the scattering vector");
  put("!   h   k   l ivk    |MiV|^2        Re(Mx)      Im(Mx)      Re(My)      Im(My)      Re(Mz)      Im(Mz)"
      "     Re(MiVx)    Im(MiVx)    Re(MiVy)    Im(MiVy)    Re(MiVz)    Im(MiVz)");
  for (int n = 1; n <= std::min(nref, run_dimensions::MaxREFLX); ++n) {
    // the packed code: phase in bits 27-30 (minus for phases 9 to 16), wavelength 24-26, h k l + 128
    const int code = wa::IREFS(n, Ipat), m = code < 0 ? -code : code;
    // A negative code adds 8 to the phase bits, so phase 9 is stored as minus a code with 1 in
    // those bits. Only wavelength 1 is written.
    if ((m >> 27) + (code < 0 ? 8 : 0) != Iph || ((m >> 24) & 7) != 1) continue;
    // The offset of 128 lets a byte hold negative indices: -3 is stored as 125.
    const vec3<int> hkl{((m >> 16) & 255) - 128, ((m >> 8) & 255) - 128, (m & 255) - 128};
    const int v = wa::IHKL(n, Ipat);
    vec3<float> H{float(hkl[0]), float(hkl[1]), float(hkl[2])};
    const cm::Phase_Type& ph = cm::Phases(Iph);
    // The propagation vector enters H for the projection only; the printed h k l stay integral,
    // with v beside them.
    if (v >= 1 && v <= ph.Nvk)
      for (int i = 1; i <= 3; ++i) H[i - 1] += ph.PVK(v, i);
    const std::array<std::complex<float>, 3> M{wa::Mhv(1, n), wa::Mhv(2, n), wa::Mhv(3, n)};
    const std::array<std::complex<float>, 3> perp = magnetic_moment_sums::Perpendicular_Part(M, H, cell.lengths, cell.GR);
    double f2 = 0.0;
    // Dividing GD by both edges suits components along unit vectors, so the cross terms of oblique
    // axes are counted.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        f2 += cell.GD(i + 1, j + 1) / (cell.lengths[i] * cell.lengths[j]) * std::real(perp[i] * std::conj(perp[j]));
    std::string line = format_line("(4I4,F14.5)", hkl[0], hkl[1], hkl[2], v, f2);
    for (const auto* part : {&M, &perp})
      for (const std::complex<float>& c : *part) line += format_line("(2F12.5)", c.real(), c.imag());
    put(line);
  }
  runtime_units::close(Mstf_Unit);
}

}  // namespace magnetic_fourier_structure_factors
