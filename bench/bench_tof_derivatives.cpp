// The derivatives of a time-of-flight pattern against central differences,
// on a real pattern: the run is set up from a control file as qvrun sets it
// up (code.pcr and the data file, in the working directory), the calculated
// pattern is walked point by point as a cycle walks it, and for every refined
// parameter the analytic derivative of each point is compared with the
// central difference of the calculated pattern (background included) for a
// relative step of the parameter. Prints, per parameter, the step, the
// largest central difference and the largest misfit relative to it, and the
// point where the misfit is largest. Run by hand:
//   bench_tof_derivatives code datafile [relative step]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "latx_string_utilities.h"
#include "lsq_background.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_job.h"
#include "run_messages.h"
#include "run_setup.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pf = profile_calculation;
namespace lsu = latx_string_utilities;

constexpr int P = 1;  // the pattern checked
constexpr int Message_Log_Unit = 34;

struct Walk {
  std::vector<double> y;                   // calculated pattern with its background
  std::vector<std::vector<double>> deriv;  // analytic derivatives by parameter number
};

// One walk over the points in the cycle's order.
Walk walk(int npar) {
  pa::Set_Background_Flags();
  lsq_background::Compute_Background(P);
  pf::Order_Contributing_Reflections(P);
  Walk w;
  const int npts = cm::Patterns(P).NPTS;
  w.y.assign(npts + 1, 0.0);
  w.deriv.assign(npts + 1, std::vector<double>(npar + 1, 0.0));
  bool negG = false, negL = false;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const int K = wa::KR(i, P);
    if (K == run_dimensions::MaxREFLX) continue;
    pa::FirstRefl(P) = pa::Kr_First(K), pa::LastRefl(P) = pa::Kr_Last(K);
    if (pa::FirstRefl(P) == 0 || pa::LastRefl(P) == 0) {
      if (!pa::AllPoints(P)) continue;
    } else {
      for (int n = next; n <= pa::LastRefl(P); ++n) pf::Reflection_Profile_Tof(n, P, negG, negL);
      next = std::max(next, pa::LastRefl(P) + 1);
    }
    pf::Point_Profile_Tof(i, P, wa::TXV(i, P));
    w.y[i] = wa::YC(i, P) + profile_background::Background_At_Point(i, P);
    for (int k = 1; k <= npar; ++k) w.deriv[i][k] = wa::DERIV(k);
  }
  pa::Flush_Normal_Equations();
  return w;
}

// The values that parameter k moves, each with its multiplier (the decoded
// codes hold the multipliers).
struct Slot {
  float* value;
  float mult;
};

std::vector<Slot> slots_of(int k) {
  std::vector<Slot> s;
  cm::Pattern_Type& pat = cm::Patterns(P);
  for (int j = 1; j <= run_dimensions::Glb_Slots; ++j)
    if (pat.Glb_Lcode(j) == k) s.push_back({&pat.Glb_Par(j), pat.Glb_Code(j)});
  for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph) {
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(ph, P);
    for (int j = 1; j <= run_dimensions::Prof_Slots; ++j)
      if (kp.Prof_Lcode(j) == k) s.push_back({&kp.Prof_Par(j), kp.Prof_Code(j)});
  }
  for (int a = 1; a <= cm::Atom_Offset(cm::Job_Options.Nph + 1); ++a)
    for (int j = 1; j <= run_dimensions::Atom_Slots; ++j)
      if (cm::Atoms(a).Atom_Lcode(j) == k) s.push_back({&cm::Atoms(a).Atom_Par(j), cm::Atoms(a).Atom_Code(j)});
  return s;
}

// The d-spacing constants that the profile reads beside their slots.
void sync_constants() {
  cm::Pattern_Type& pat = cm::Patterns(P);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(P);
  pat.Dtt1_Eff = irf.Irf_Dtt1 + pat.Glb_Par(2);
  pat.Dtt2_Eff = irf.Irf_Dtt2 + pat.Glb_Par(3);
}

void move(const std::vector<Slot>& s, float by) {
  for (const Slot& x : s) *x.value += x.mult * by;
  sync_constants();
}

// The largest misfit of the analytic derivatives of parameter k against the
// central differences of one step.
struct Misfit {
  double step = 0.0, scale = 0.0, worst = 1.0e300;
  int at = 0;
  double relative() const { return scale > 0.0 ? worst / scale : worst; }
};

Misfit misfit(const Walk& base, const Walk& up, const Walk& down, float h, int k) {
  Misfit m;
  m.step = h, m.worst = 0.0;
  for (std::size_t i = 1; i < base.y.size(); ++i) {
    const double fd = (up.y[i] - down.y[i]) / (2.0 * h);
    m.scale = std::max(m.scale, std::abs(fd));
    if (const double e = std::abs(fd - base.deriv[i][k]); e > m.worst) m.worst = e, m.at = static_cast<int>(i);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_tof_derivatives code datafile\n");
    return 2;
  }
  lsu::assign_text(run_files::codfil, argv[1]);
  const std::string data = argv[2];
  const auto dot = data.rfind('.');
  lsu::assign_text(run_files::Data_File_Name(1), data.substr(0, dot));
  lsu::assign_text(run_files::Data_File_Ext(1), dot == std::string::npos ? "" : data.substr(dot));
  run_driver::Install_Magnetic_Fourier_Routines();
  run_files::Open_File_By_Code(1, 1, 1);
  run_files::Open_File_By_Code(2, 1, 1);
  control_reader::Read_Control_File(std::nullopt);
  if (lsu::findfmt_error != 0 || run_files::Run_Error_Flag != 0) {
    std::fprintf(stderr, "the control file cannot be read\n");
    return 1;
  }
  run_setup::Preliminary_Calculations();
  const int npar = cm::Job_Options.N_Refined;
  cm::Job_Options.NFREE = npar;
  if (cm::Patterns(P).Uni != 1 || npar < 1) {
    std::fprintf(stderr, "pattern 1 is no time-of-flight pattern with refined parameters\n");
    return 1;
  }
  lsq_state::Begin_Normal_Equations(npar);
  // the message lines of the walks go to a log beside the listing
  runtime_units::open_options log;
  log.status = "replace";
  log.action = "write";
  if (runtime_units::open(Message_Log_Unit, lsu::trim(run_files::codfil) + "_derivatives.log", log) == 0)
    run_messages::Message_Unit = Message_Log_Unit;
  const Walk base = walk(npar);
  std::printf("%d points, %d refined parameters\n", cm::Patterns(P).NPTS, npar);
  std::printf("%-22s %12s %14s %10s %10s\n", "parameter", "step", "max |dY/dp|", "misfit", "at TOF");
  for (int k = 1; k <= npar; ++k) {
    const std::vector<Slot> s = slots_of(k);
    if (s.empty()) continue;
    const float value = *s.front().value / (s.front().mult != 0.0f ? s.front().mult : 1.0f);
    // steps from a tenth of the value down: too large a step meets the
    // curvature of the profile, too small one the rounding of single precision
    Misfit best;
    for (double e = 1.0e-1; e >= 0.99e-6; e /= std::sqrt(10.0)) {
      const float h = static_cast<float>((value != 0.0f ? std::abs(value) : 1.0f) * e);
      move(s, h);
      const Walk up = walk(npar);
      move(s, -2.0f * h);
      const Walk down = walk(npar);
      move(s, h);
      const Misfit m = misfit(base, up, down, h, k);
      if (std::getenv("BENCH_TOF_STEPS"))
        std::printf("   %-19s %12.4e %10.5f %10.1f\n", lsu::trim(wa::NAMPAR(k)).c_str(), m.step, m.relative(),
                    m.at > 0 ? wa::TXV(m.at, P) : 0.0f);
      if (m.relative() < best.relative()) best = m;
    }
    std::printf("%-22s %12.4e %14.4e %10.5f %10.1f\n", lsu::trim(wa::NAMPAR(k)).c_str(), best.step, best.scale,
                best.relative(), best.at > 0 ? wa::TXV(best.at, P) : 0.0f);
  }
  return 0;
}
