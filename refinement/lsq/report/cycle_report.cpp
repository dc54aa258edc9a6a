/*
 * Shifts the refined parameters at the end of a least-squares cycle and prints their new values,
 * shifts and standard deviations. Cycle_Report goes through the phases first, then the global
 * parameters of the patterns, then the linear restraints. Nearly all shifts here go through
 * Shift_Refined_Value, which changes the model in place and records value, sigma and shift under
 * the refined-parameter number, so shifting and printing cannot be separated or repeated. The
 * Report_Flags object passed down holds what is printed and which parameters are already recorded.
 * The listing is written when Lprint is set, the summary and the run-parameter records only in the
 * final cycle.
 */
#include "cycle_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "lsq_agreement.h"
#include "lsq_background.h"
#include "lsq_cycles.h"
#include "lsq_restraints.h"
#include "lsq_shifts.h"
#include "lsq_state.h"
#include "profile_background.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_report {

namespace {

using control_model::Atoms;
using control_model::Head;
using control_model::Job_Options;
using control_model::Lsq_Atoms;
using control_model::Lsq_Phases;
using control_model::Patterns;
using control_model::Phase_Patterns;
using control_model::Phases;
using run_messages::Put_Message;
using runtime_io::write_formatted;

// Output units: 2 takes the keyword records of the run parameters, 7 the cycle-by-cycle listing
// and 8 the summary of the final cycle.
constexpr int Rpa_Unit = 2, Listing = 7, Summary = 8;
constexpr float Listing_Cap = 0.99999905f;  // a standard deviation of 1 or more as listed

bool in_use(int p) { return Head.Patt_Flag(p) != 0; }
// Patterns are numbered from 1. The answer decides more than printing: atom_parameters shifts
// eight slots of an atom instead of five only when this is true.
bool any_pattern_in_use() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p)
    if (in_use(p)) return true;
  return false;
}

// Shift and standard deviation of the slots of the atom being processed.
struct Atom_Work {
  // Indexed by the atom's own slot number, 1 to 64, so entry 0 is unused. The arrays start at
  // zero, which is what a slot that is not shifted shows in the listings.
  std::array<float, 65> Shift_A{}, Sigma_A{};
  std::array<bool, 65> Shifted{};  // the slot has had its shift in this cycle
};

// Moves slot k of atom N in place and leaves its shift and sigma in w. Codeword number 0 means the
// slot is not refined: shift and sigma become zero and Shifted stays false, which is harmless
// because a second call would again change nothing. For a refined slot a second call in the same
// cycle would apply the shift twice, so callers whose slot ranges overlap must test Shifted first.
void Shift_Atom_Par(int N, int k, float R, Atom_Work& w, Report_Flags& flags) {
  auto& atom = Atoms(N);
  const auto& Atom_Mult = atom.Atom_Code;  // the decoded codewords: the multipliers
  const int n = atom.Atom_Lcode(k);
  if (n == 0) {
    w.Shift_A[k] = w.Sigma_A[k] = 0.0f;
    return;
  }
  w.Shift_A[k] = Shift_Refined_Value(atom.Atom_Par(k), n, Atom_Mult(k), R, w.Sigma_A[k], flags);
  w.Shifted[k] = true;
}

// The further parameters of the atoms of a phase: displacement waves,
// anisotropic or rigid-body parameters, form-factor parameters. A slot that two
// groups share (the betas of a form-factor atom) takes its shift once and is
// listed in both.
void further_atom_parameters(int h, int offset, bool atoms_listed, bool nuclear, const std::array<float, 4>& layer,
                             Report_Flags& flags) {
  // Three groups follow in a fixed order, and one phase may go through more than one. Kinds 3 and
  // 4 take both the anisotropic and the form-factor group; kind 1 takes only the anisotropic one.
  // A non-nuclear phase also enters the anisotropic group, whatever its kind, as soon as one of
  // its atoms has N_t equal to 3.
  const auto& phase = Phases(h);
  const int kind = phase.Aniso_Level;
  const bool waves = std::abs(phase.Jbt) == 15 && phase.DepMat != 0;
  bool some_nt3 = false;
  for (int N = offset + 1; N <= offset + phase.Nat; ++N) some_nt3 = some_nt3 || Atoms(N).N_t == 3;
  const bool aniso = kind == 1 || kind == 3 || kind == 4 || (!nuclear && some_nt3);
  const bool form = kind == 3 || kind == 4;
  const bool rigid = std::abs(phase.Jbt) == 4;
  constexpr double Degrees = 57.29577951308232;
  // Phases with |Jbt| of 2 or 3 leave here before any slot is shifted; of their atoms only the
  // leading slots that atom_parameters handles have moved.
  if (!atoms_listed) return;
  // One entry per atom, indexed from 1 as N - offset, and kept across all the groups below. The
  // Shifted marks must survive from one group to the next, or slots 13 to 18 would be moved again
  // in the form-factor group.
  std::vector<Atom_Work> work(static_cast<std::size_t>(phase.Nat) + 1);
  // Guards a slot that an earlier group may have moved already. The shift and sigma stored at that
  // time stay in w, so the later listing still shows them.
  auto shift_once = [&](int N, int k, float R, Atom_Work& w) {
    if (!w.Shifted[k]) Shift_Atom_Par(N, k, R, w, flags);
  };
  // A. displacement waves
  if (waves) {
    if (flags.Lprint)
      write_formatted(Listing, "(/,/,A,/,/,A)", " => Atomic Displacement parameters, shifts, and standard deviations",
                      " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas");
    if (flags.Lfinal)
      write_formatted(Summary, "(/,A,/,/,A,/)", " ==> Atomic Displacement parameters:",
                      "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
    for (int N = offset + 1; N <= offset + phase.Nat; ++N) {
      auto& w = work[N - offset];
      const auto& atom = Atoms(N);
      const int count = std::max(Lsq_Atoms(N).Wave_Count, 1);  // an atom without waves lists its stored wave 1
      // Wave w occupies the seven slots 7w + 12 to 7w + 18: wave 1 has 19 to 25, wave 2 has 26 to
      // 32. The work arrays end at slot 64, so an atom can carry at most six waves, the sixth
      // ending at slot 60.
      for (int wave = 1; wave <= Lsq_Atoms(N).Wave_Count; ++wave)
        for (int k = 7 * wave + 12; k <= 7 * wave + 18; ++k) {
          Shift_Atom_Par(N, k, Job_Options.R_at, w, flags);
          // Caps only the working copy used for printing. Shift_Refined_Value has by then stored
          // the uncapped sigma in SVALX.
          if (w.Sigma_A[k] >= 1.0f) w.Sigma_A[k] = Listing_Cap;
        }
      for (int wave = 1; wave <= count; ++wave) {
        const int b = 7 * wave + 12;
        // Values, shifts and sigmas are interleaved to suit the 3F8.5 groups of the format. The
        // first three slots of the wave go to re, and the next four, three imaginary components
        // and the phase, go to im.
        std::array<float, 9> re{};
        std::array<float, 12> im{};
        for (int j = 0; j < 3; ++j) re[3 * j] = atom.Atom_Par(b + j), re[3 * j + 1] = w.Shift_A[b + j], re[3 * j + 2] = w.Sigma_A[b + j];
        for (int j = 0; j < 4; ++j)
          im[3 * j] = atom.Atom_Par(b + 3 + j), im[3 * j + 1] = w.Shift_A[b + 3 + j], im[3 * j + 2] = w.Sigma_A[b + 3 + j];
        // Gives the sigma in units of the fifth decimal, the last one printed for the value beside
        // it. The cast truncates: 0.0078125 becomes 781.25 and is shown as 781.
        auto isig = [&](int k) { return static_cast<int>(w.Sigma_A[k] * 100000.0f); };
        if (flags.Lprint) {
          if (wave == 1) {
            write_formatted(Listing, "(1X,A,2X,3(3F8.5,1X))", atom.Atom, re);
            write_formatted(Listing, "(1X,A,2X,4(3F8.5,1X),A)", "    ", im, "  <-- imaginary component+phase");
          } else {
            write_formatted(Listing, "(A,3(3F8.5,1X))", "         ", re);
            write_formatted(Listing, "(A,4(3F8.5,1X),A)", "         ", im, "  <-- imaginary component+phase");
          }
        }
        if (flags.Lfinal) {
          write_formatted(Summary, "(1X,A,2X,3(F8.5,'(',I4,') '))", atom.Atom, atom.Atom_Par(b), isig(b),
                          atom.Atom_Par(b + 1), isig(b + 1), atom.Atom_Par(b + 2), isig(b + 2));
          write_formatted(Summary, "(1X,A,2X,4(F8.5,'(',I4,') '),A)", wave == 1 ? "      " : "    ", atom.Atom_Par(b + 3),
                          isig(b + 3), atom.Atom_Par(b + 4), isig(b + 4), atom.Atom_Par(b + 5), isig(b + 5),
                          atom.Atom_Par(b + 6), isig(b + 6), " <-- imaginary components");
        }
      }
    }
  }
  // B. anisotropic or rigid-body parameters
  if (aniso) {
    if (any_pattern_in_use()) {
      if (rigid) {
        if (flags.Lprint)
          write_formatted(Listing, "(/,2A,/,2A,/,A,/)", " Atom        r9       dr9       sr9",
                          "     the10      dt10      st10     phi11      dP11      sP11",
                          "           Xo12      dX12      sX12      Yo13      dY13      sY13", "      Zo14      dZ14      sZ14",
                          "          Chi15      dC15      sC15");
        if (flags.Lfinal)
          write_formatted(Summary, "(/,A,/,/,A,/,A,/)",
                          " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
                          " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
                          "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
      } else {
        if (flags.Lprint)
          write_formatted(Listing, "(/,2A,/,2A)", " Atom         B11      DB11      SB11       B22      DB22",
                          "      SB22       B33      DB33      SB33", "              B12      DB12      ",
                          "SB12       B13      DB13      SB13       B23      DB23      SB23");
        if (flags.Lfinal)
          write_formatted(Summary, "(/,A,/,/,A,/,A,/)", " =>   Anisotropic Betas*1E04",
                          " Name        B11     B22     B33     B12     B13     B23  ",
                          "            sB11    sB22    sB33    sB12    sB13    sB23  ");
      }
    }
    // A rigid-body phase uses slots 9 to 15 here, the others their six betas in slots 13 to 18.
    // The two ranges overlap in 13 to 15, so the meaning of those slots depends on Jbt.
    const int first = rigid ? 9 : 13, last = rigid ? 15 : 18;
    for (int N = offset + 1; N <= offset + phase.Nat; ++N) {
      auto& w = work[N - offset];
      const auto& atom = Atoms(N);
      // All slots are shifted before anything is decided about listing, in every cycle. The
      // continue further down skips only the printing of an atom, so the shifts must stay above
      // it.
      for (int k = first; k <= last; ++k) shift_once(N, k, Job_Options.R_an, w);
      if (rigid) {
        // the factor of each of the seven parameters
        std::array<float, 7> f{1, 1, 1, layer[0], layer[1], layer[2], 1};
        // The code Rb_Coord settles which of slots 10 and 11 are angles. An atom with Vek above 0
        // and a code outside 0 to 3 has no listing layout and is passed over, with its slots
        // already shifted.
        const int rb = Lsq_Atoms(N).Rb_Coord;
        if (atom.Vek > 0 && rb != 0 && rb != 1 && rb != 2 && rb != 3) continue;
        std::array<float, 21> t{};
        std::array<float, 7> value{}, sig{};
        for (int j = 0; j < 7; ++j) {
          const int k = 9 + j;
          // An angle held in radians is turned into degrees, so 0.5 is shown as 28.648. Any other
          // slot takes its factor from f, which is 1 except for slots 12 to 14, where it is the
          // layer factor of the matching axis. Value, shift and sigma share the factor, and the
          // stored parameter is not touched.
          const double c = Angle_In_Radians(h, N, k) ? Degrees : f[j];
          t[3 * j] = static_cast<float>(atom.Atom_Par(k) * c);
          t[3 * j + 1] = static_cast<float>(w.Shift_A[k] * c);
          t[3 * j + 2] = static_cast<float>(w.Sigma_A[k] * c);
          value[j] = t[3 * j];
          sig[j] = t[3 * j + 2];
        }
        // With Vek at 0 or below, Angle_In_Radians is false for every slot, so no degrees appear.
        // The listing then prints the stored numbers, while the summary prints value and sig,
        // which still carry the layer factors in slots 12 to 14.
        if (atom.Vek <= 0) {
          std::array<float, 21> stored{};  // the listing shows the parameters as stored
          for (int j = 0; j < 7; ++j) {
            stored[3 * j] = atom.Atom_Par(9 + j);
            stored[3 * j + 1] = w.Shift_A[9 + j];
            stored[3 * j + 2] = w.Sigma_A[9 + j];
          }
          if (flags.Lprint)
            write_formatted(Listing, "(1X,A,9F10.6,/,7X,9F10.6,/,7X,9F10.6,/,7X,9F10.6)", atom.Atom, stored);
          if (flags.Lfinal) write_formatted(Summary, "(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))", atom.Atom, value, sig);
        } else {
          if (flags.Lprint)
            write_formatted(Listing, "(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)", atom.Atom, t);
          if (flags.Lfinal)
            write_formatted(Summary, "(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))", atom.Atom, value[0],
                            sig[0], value[1], sig[1], value[2], sig[2], value[3], sig[3], value[4], sig[4], value[5],
                            sig[5], value[6], sig[6]);
        }
      } else {
        std::array<float, 18> triples{};
        std::array<float, 12> values{};
        for (int j = 0; j < 6; ++j) {
          triples[3 * j] = atom.Atom_Par(13 + j);
          triples[3 * j + 1] = w.Shift_A[13 + j];
          triples[3 * j + 2] = w.Sigma_A[13 + j];
          // The summary shows betas multiplied by 10000, under the heading that says so: a beta of
          // 0.0025 is printed as 25.0. The listing above it keeps the unscaled betas.
          values[j] = atom.Atom_Par(13 + j) * 10000.0f;
          values[6 + j] = w.Sigma_A[13 + j] * 10000.0f;
        }
        if (flags.Lprint) write_formatted(Listing, "(1X,A,9F10.6,/,7X,9F10.6)", atom.Atom, triples);
        if (flags.Lfinal) {
          write_formatted(Summary, "(1X,A,1X,6F8.1,/,8X,6F8.1)", atom.Atom, values);
          // The hook is optional and runs only when it is set. It receives a pointer to twelve
          // floats, the six betas in the order 11, 22, 33, 12, 13, 23 and then their six sigmas,
          // all multiplied by 10000. The array lives only for this pass of the loop.
          if (lsq_cycles::Shell.Adp_Eigen_Listing) lsq_cycles::Shell.Adp_Eigen_Listing(h, values.data());
        }
      }
    }
  }
  // C. form-factor parameters
  if (!form) return;
  if (flags.Lprint) {
    write_formatted(Listing, "(/,1X,A,/)", "=>", "Form-Factor Parameters and ADPs:");
    write_formatted(Listing, "(/,1X,A)", "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
    write_formatted(Listing, "(/,1X,A,/)", "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,1X,A,A,/)", "=>", "Form-Factor Parameters and ADPs:");
    for (const char* line : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                             "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                             "            f8        f9       f10       f11       f12       f13       f14",
                             "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                             "         bet11     bet22     bet33     bet12     bet13     bet23",
                             "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
      write_formatted(Summary, "(A)", line);
  }
  for (int N = offset + 1; N <= offset + phase.Nat; ++N) {
    auto& w = work[N - offset];
    const auto& atom = Atoms(N);
    const auto& Atom_Mult = atom.Atom_Code;
    // In a phase with Jbt equal to 4 only atoms with N_t of 4 or more have form-factor parameters
    // to shift and list; with any other Jbt every atom is taken.
    if (!(atom.N_t >= 4 || phase.Jbt != 4)) continue;
    for (int k = 13; k <= 64; ++k) {
      // Slots 13 to 18 may have been moved as betas in the group above, and slots from 19 on as
      // waves. They keep the shift and sigma already in w and are only listed here.
      if (w.Shifted[k]) continue;
      const int n = atom.Atom_Lcode(k);
      if (n == 0) continue;
      // a wild shift is refused: the value keeps its previous value for this cycle
      const float shift = lsq_shifts::Cycle_Shift(Job_Options.R_an, Atom_Mult(k), n);
      if (std::abs(shift) > 10.0f) {
        Put_Message(" Warning! A form-factor parameter is undergoing a crazy variation!");
        Put_Message(" Program is fixing such parameter to its previous value! ");
        write_formatted(Listing, "(/,A,/,A)",
                        " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
                        "       Program is fixing such parameter to its previous value (s.d. unreliable)");
        w.Shift_A[k] = w.Sigma_A[k] = 0.0f;
        w.Shifted[k] = true;
        // The refused parameter still needs its record, because the normal path that fills VALX is
        // skipped. The rule is that of Shift_Refined_Value: the first slot with a positive
        // multiplier writes the entry, here with the old value and zero sigma and shift, and
        // Par_Done stops later slots from replacing it.
        if (!flags.Par_Done[n] && Atom_Mult(k) > 0.0f) {
          work_arrays::VALX(n) = atom.Atom_Par(k);
          work_arrays::SVALX(n) = 0.0f;
          work_arrays::DVX(n) = 0.0f;
          flags.Par_Done[n] = 1;
        }
        continue;
      }
      Shift_Atom_Par(N, k, Job_Options.R_an, w, flags);
    }
    auto triples = [&](int first, int last) {
      std::vector<float> t;
      for (int k = first; k <= last; ++k) t.insert(t.end(), {atom.Atom_Par(k), w.Shift_A[k], w.Sigma_A[k]});
      return t;
    };
    // The spans point straight into the atom's parameters and the work array, without copying.
    // This relies on consecutive slots lying next to each other in memory and on the span being
    // used before either is changed.
    auto values = [&](int first, int last) {
      return std::span<const float>(&atom.Atom_Par(first), static_cast<std::size_t>(last - first + 1));
    };
    auto sigmas = [&](int first, int last) {
      return std::span<const float>(&w.Sigma_A[first], static_cast<std::size_t>(last - first + 1));
    };
    if (flags.Lprint) write_formatted(Listing, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", atom.Atom, triples(13, 32));
    if (flags.Lfinal)
      write_formatted(Summary, "(1X,A,7(1X,F9.5),/,3(7X,7(1X,F9.5),/))", atom.Atom, values(19, 25), sigmas(19, 25),
                      values(26, 32), sigmas(26, 32));
    bool moment = false;
    float M = 0.0f, sM = 0.0f;
    // Only the first four characters of the type name select the layout. A shorter name gives a
    // shorter key, which matches none of the cases, and no moment is printed.
    const std::string key = atom.Typ.substr(0, 4);
    if (key == "MULT") {
      moment = true;
      // The moment of a MULT atom is the sum of slots 19 and 21, and its uncertainty the plain sum
      // of their sigmas: 0.03 and 0.04 give 0.07. The other listed types take slot 19 alone.
      M = atom.Atom_Par(19) + atom.Atom_Par(21);
      sM = w.Sigma_A[19] + w.Sigma_A[21];
      if (flags.Lprint) write_formatted(Listing, "(9(5X,6F12.6,/))", triples(33, 50));
      if (flags.Lfinal)
        write_formatted(Summary, "(4(5X,7(1X,F9.5),/),2(5X,4(1X,F9.5),/))", values(33, 39), sigmas(33, 39),
                        values(40, 46), sigmas(40, 46), values(47, 50), sigmas(47, 50));
    } else if (key == "DIPO" || key == "DISP" || key == "QUAD" || key == "HXAP") {
      moment = true;
      M = atom.Atom_Par(19);
      sM = w.Sigma_A[19];
    }
    // Atoms with N_t equal to 5 also have the betas of slots 13 to 18 listed. If the anisotropic
    // group has shifted these, the values and sigmas printed are the ones it left.
    if (atom.N_t == 5) {
      if (flags.Lprint) write_formatted(Listing, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", atom.Atom, triples(13, 18));
      if (flags.Lfinal)
        write_formatted(Summary, "(1X,A,6(1X,F9.5),/,3(5X,6(1X,F9.5),/))", atom.Atom, values(13, 18), sigmas(13, 18));
    }
    if (moment) {
      if (flags.Lprint)
        write_formatted(Listing, "(8X,A,F10.4,A,F10.4,A,/)", "Magnetic Moment: ", M, " (+/- ", sM, ") Bohr magnetons");
      if (flags.Lfinal)
        write_formatted(Summary, "(8X,A,F10.4,A,F10.4,A,/)", "Magnetic Moment: ", M, " (+/- ", sM, ") Bohr magnetons");
    }
  }
}

// Writes the title and the column headings that the rows of atom_parameters fall under, so the two
// must be changed together. It changes no parameter. The headings are left out when the phase does
// not list its atoms, and everything after the early return belongs to the final cycle.
void phase_header(int h, bool atoms_listed, Report_Flags& flags) {
  const auto& phase = Phases(h);
  const bool rigid = std::abs(phase.Jbt) == 4;
  if (flags.Lprint) {
    write_formatted(Listing, "(' ',87('-'),/,A,I2,A,A70,/,' ',87('-'))", " => Phase ", h, " Name: ", phase.Phase_Name);
    if (atoms_listed && rigid)
      write_formatted(Listing, "(A,/,/,2A,/,3A,/)", " => New parameters, shifts, and standard deviations",
                      " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
                      "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
                      "          Thet7     dP7     sT7     Phi8     dP8     sP8", "", "");
    else if (atoms_listed)
      write_formatted(Listing, "(A,/,/,3A,/)", " => New parameters, shifts, and standard deviations",
                      " Atom        x       dx      sx       y       dy      sy       ",
                      "z       dz      sz       B       dB      sB", "      occ.    docc.   socc.");
  }
  if (!flags.Lfinal) return;
  const std::string dashes(78, '-');
  write_formatted(Summary, "(/,A,/,A,I2,1X,A40,A20,/,A,/)", dashes, " => Phase No. ", h, phase.Phase_Name,
                  phase.SpG_Symbol, dashes);
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    const auto& pp = Phase_Patterns(h, p);
    if (!in_use(p) || pp.Cont == 0) continue;
    // The number of reflections comes from a different counter when Irf is 4 in magnitude. Two
    // wavelengths that differ by more than 0.000001 add the mark /2 to the number; equal ones
    // leave blanks of the same width.
    const int count = std::abs(pp.Irf) == 4 ? pp.Nref_Int : pp.Nref;
    const bool two = std::abs(Patterns(p).Lambda(1) - Patterns(p).Lambda(2)) > 1.0e-6f;
    write_formatted(Summary, "(A,I3,A,I6,A,/)", " =>  No. of reflections for pattern#: ", p, ":", count,
                    two ? "/2" : "  ");
  }
  if (Job_Options.Rpa > 0) {
    write_formatted(Rpa_Unit, "(A,I1,1X,A30)", "PHAS", h, phase.Phase_Name);
    write_formatted(Rpa_Unit, "(A,A20)", "SPGR ", phase.SpG_Symbol);
    write_formatted(Rpa_Unit, "(A,I4)", "NATM ", phase.Nat);
    write_formatted(Rpa_Unit, "(A,4I4)", "COND ", phase.Jbt, phase.Aniso_Level, phase.Str, phase.Furth);
  }
  if (atoms_listed && rigid) {
    write_formatted(Summary, "(/,A,/)", "   ==> ATOM PARAMETERS (Rigid Body description) :");
    write_formatted(Summary, "(A)", "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
    write_formatted(Summary, "(A)", "            Thet7   sT7    Phi8   sP8");
  } else if (atoms_listed) {
    write_formatted(Summary, "(/,A,/)", " ==> ATOM PARAMETERS:");
    write_formatted(Summary, "(A)", "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
  }
}

// Shifts the leading slots of each atom and prints one block per atom. The shifts are applied
// whether or not anything is printed, and also for phases whose atoms are not listed in the
// summary.
void atom_parameters(int h, int offset, bool atoms_listed, bool nuclear, Report_Flags& flags) {
  const auto& phase = Phases(h);
  const bool rigid = std::abs(phase.Jbt) == 4;
  std::array<float, 4> layer{1.0f, 1.0f, 1.0f, 1.0f};
  const int axis = phase.Layer_Type;
  // For Layer_Type 1, 2 or 3 the coordinate along that axis is printed multiplied by the cell
  // length: with Layer_Type 3, a length of 20 and a third coordinate of 0.25, the output shows
  // 5.0. Only printed numbers are scaled; the stored parameter and the unit 2 records stay as they
  // are.
  if (axis >= 1 && axis <= 3) layer[axis - 1] = control_model::Cells.Phase_Cell(h).lengths[axis - 1];
  // Slots 6 to 8 are shifted here only for a nuclear phase with some pattern in use. Otherwise
  // they stay as they were, and w shows zero shift and sigma for them.
  const int count = nuclear && any_pattern_in_use() ? 8 : 5;
  constexpr double Degrees = 57.29577951308232;
  for (int N = offset + 1; N <= offset + phase.Nat; ++N) {
    Atom_Work w;
    auto& atom = Atoms(N);
    for (int k = 1; k <= count; ++k) {
      Shift_Atom_Par(N, k, Job_Options.R_at, w, flags);
      // The cap comes after the shift, so the sigma recorded for the refined parameter is not
      // affected, but the unit 2 records below do take the capped one.
      if (w.Sigma_A[k] >= 1.0f) w.Sigma_A[k] = Listing_Cap;
    }
    const auto& v = atom.Atom_Par;
    if (flags.Lfinal && atoms_listed && Job_Options.Rpa > 0) {
      write_formatted(Rpa_Unit, "(A,A,5F10.5,2I3,I5)", "ATOM ", atom.Atom, v(1), v(2), v(3), v(4), v(5), atom.In,
                      atom.Fin, atom.Spc);
      write_formatted(Rpa_Unit, "(A,5F10.5)", "SIGM     ", w.Sigma_A[1], w.Sigma_A[2], w.Sigma_A[3], w.Sigma_A[4],
                      w.Sigma_A[5]);
    }
    if (flags.Lprint) {
      std::array<float, 15> t{};
      for (int k = 1; k <= 5; ++k) {
        const float f = k <= 4 ? layer[k - 1] : 1.0f;
        t[3 * (k - 1)] = v(k) * f;
        t[3 * (k - 1) + 1] = w.Shift_A[k] * f;
        t[3 * (k - 1) + 2] = w.Sigma_A[k] * f;
      }
      write_formatted(Listing, "(1X,A,2X,5(3F8.5,1X))", atom.Atom, t);
      // Slots 7 and 8 of a rigid-body atom are angles in radians when Vek is above 0, and these
      // are printed in degrees with three decimals. With Vek at 0 or below they are printed as
      // stored, with five.
      if (rigid && any_pattern_in_use()) {
        if (atom.Vek > 0) {
          std::array<float, 6> a{};
          for (int j = 0; j < 2; ++j) {
            a[3 * j] = static_cast<float>(v(7 + j) * Degrees);
            a[3 * j + 1] = static_cast<float>(w.Shift_A[7 + j] * Degrees);
            a[3 * j + 2] = static_cast<float>(w.Sigma_A[7 + j] * Degrees);
          }
          write_formatted(Listing, "(1X,8X,2(3F8.3,1X))", a);
        } else {
          write_formatted(Listing, "(1X,8X,2(3F8.5,1X))", v(7), w.Shift_A[7], w.Sigma_A[7], v(8), w.Shift_A[8],
                          w.Sigma_A[8]);
        }
      }
    }
    if (flags.Lfinal && atoms_listed) {
      // Expresses a sigma in units of the last printed decimal, so the scale must follow the
      // format of the value: 1000 for F6.3 and 100000 for F8.5. Despite its name it does not give
      // tenths. The result is truncated, not rounded.
      auto tenths = [&](int k, float scale) { return static_cast<int>(w.Sigma_A[k] * scale); };
      write_formatted(Summary, "(1X,A,1X,3(F8.5,'(',I4,') '),2(F6.3,'(',I3,') '),I4)", atom.Atom, v(1) * layer[0],
                      static_cast<int>(w.Sigma_A[1] * 100000.0f * layer[0]), v(2) * layer[1],
                      static_cast<int>(w.Sigma_A[2] * 100000.0f * layer[1]), v(3) * layer[2],
                      static_cast<int>(w.Sigma_A[3] * 100000.0f * layer[2]), v(4), tenths(4, 1000.0f), v(5),
                      tenths(5, 1000.0f), Lsq_Atoms(N).Site_Mult);
      if (rigid) {
        if (atom.Vek > 0)
          write_formatted(Summary, "(A,2(F8.3,A,I4,A))", "        ", static_cast<float>(v(7) * Degrees), "(",
                          static_cast<int>(w.Sigma_A[7] * 57295.77951308232), ") ", static_cast<float>(v(8) * Degrees),
                          "(", static_cast<int>(w.Sigma_A[8] * 57295.77951308232), ") ");
        else
          write_formatted(Summary, "(A,2(F8.5,A,I4,A))", "        ", v(7), "(", tenths(7, 100000.0f), ") ", v(8), "(",
                          tenths(8, 100000.0f), ") ");
      }
    }
  }
}

// The sums of the distance or angle restraints of a phase, to one unit.
void restraint_sums(int unit, bool angles, int ph) {
  using namespace lsq_state;
  const int n = angles ? Ang_Used(ph) : Dis_Used(ph);
  const float mean = angles ? Ang_Chi2(ph) : Dis_Chi2(ph), rms = angles ? Ang_Rms(ph) : Dis_Rms(ph);
  // Turns the mean per restraint back into a sum on the scale of the profile sum. With Chi2 of 2,
  // a mean of 1.5 and 4 restraints in use, sm is 12, and dividing it by Chi2_Sum gives the weight
  // of the restraints against the pattern data.
  const float sm = (Chi2 * mean) * static_cast<float>(n);
  const char* fmt = "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)";
  if (angles)
    write_formatted(unit, fmt, " => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/", n, " =", mean,
                    " SM/S2 =", sm / Chi2_Sum, "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", sm,
                    "    S2=      Sum{w(yobs-ycal)**2}     =", Chi2_Sum);
  else
    write_formatted(unit, fmt, " => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/", n, " =", mean, " SM/S2 =",
                    sm / Chi2_Sum, "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", sm, "    S2=      Sum{w(yobs-ycal)**2} =",
                    Chi2_Sum);
  write_formatted(unit, "(A,I3,A,F10.4)",
                  angles ? "   Rms=Sqrt{Sum[Angobs-Angcal]**2/" : "   Rms=Sqrt{Sum[Dobs-Dcal]**2/", n, "}=", rms);
}

// Lists the restraints of one phase with their difference in units of sigma, observed minus
// calculated: 1.540 against 1.550 with sigma 0.005 gives -2. The calculated values are read from
// lsq_state and not worked out again here. The sums that follow use the counters in lsq_state,
// while the rows run over the restraints defined for the phase.
void restraint_listing(int ph, int unit) {
  const auto& phase = Phases(ph);
  if (phase.Dis != 0) {
    write_formatted(unit, "(/,A,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
    for (int k = 1; k <= phase.Dis; ++k) {
      const auto& r = phase.Dist_Restraints(k);
      const float calc = lsq_state::Dis_Calc(ph, k);
      write_formatted(unit, "(A,A,A,A,A,2F10.5,F12.5)", "    (", r.Dist_Label1, " - ", r.Dist_Label2, "):       ",
                      r.Dist_Value, calc, (r.Dist_Value - calc) / r.Dist_Sigma);
    }
    restraint_sums(unit, false, ph);
  }
  if (phase.Ang != 0) {
    write_formatted(unit, "(/,A,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
    for (int k = 1; k <= phase.Ang; ++k) {
      const auto& r = phase.Ang_Restraints(k);
      const float calc = lsq_state::Ang_Calc(ph, k);
      write_formatted(unit, "(3(A,A),A,2F10.2,F12.5)", "    (", r.Ang_Label1, " - ", r.Ang_Label2, " - ",
                      r.Ang_Label3, "):", r.Ang_Value, calc, (r.Ang_Value - calc) / r.Ang_Sigma);
    }
    restraint_sums(unit, true, ph);
  }
}

void linear_restraint_sums(int unit) {
  using namespace lsq_state;
  // The caller must make sure there is at least one linear restraint, since nli is a divisor;
  // linear_restraints returns early otherwise.
  const int nli = Job_Options.NLI;
  // with a zero Chi2 the mean is shown unscaled
  const float mean = Lin_Chi2 / static_cast<float>(nli) / (Chi2 != 0.0f ? Chi2 : 1.0f);
  write_formatted(unit, "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)", " => Sum Restraints(linear):",
                  "         Sum{W(Vobs-Vcal)**2}/", nli, " =", mean, " LR/S2 =", Lin_Chi2 / Chi2_Sum,
                  "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", Lin_Chi2, "    S2=      Sum{w(yobs-ycal)**2} =", Chi2_Sum);
}

// The linear restraints at the parameter values the cycle has just given
// (after the last cycle, those the control file is written with): the value
// of each restraint, its equation with those values, and their sums.
void linear_restraints(const Report_Flags& flags) {
  const int nli = Job_Options.NLI;
  if (nli < 1) return;
  // This must run after every phase and pattern has been shifted, and before the sums are written,
  // because both the rows and linear_restraint_sums read what it leaves behind. It is called in
  // every cycle, printed or not.
  lsq_restraints::Linear_Restraint_Values(lsq_state::Chi2);
  if (flags.Lprint) {
    write_formatted(Listing, "(/,/,A,/)", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
    for (int i = 1; i <= nli; ++i) {
      const auto& r = control_model::Lin_Restraints(i);
      const float calc = r.Lin_Calc;
      write_formatted(Listing, "(A,A,A,2F10.5,F12.5)", "    Indentifier: ", r.Lin_Id, "      ", r.Lin_Value, calc,
                      (r.Lin_Value - calc) / r.Lin_Sigma);
      std::string format = "(a,i2,a,  (f10.5,a,f10.5,a))";
      format.replace(8, 2, runtime_format::format_line("(I2)", r.Lin_N_Coef));
      std::string line = runtime_format::format_line("(a,i2,a)", "    - Equation#", i, " -> ");
      for (int k = 1; k <= r.Lin_N_Coef; ++k) {
        const int p = r.Lin_Par(k);
        // A parameter number outside 1 to N_Refined shows the value 0 in the equation, so VALX is
        // never read beyond the refined parameters. The calculated value of the restraint comes
        // from Lin_Calc and does not depend on this text.
        const bool ok = p >= 1 && p <= Job_Options.N_Refined;
        line += runtime_format::format_line("(f10.5,a,f10.5,a)", r.Lin_Coef(k), "*", ok ? work_arrays::VALX(p) : 0.0f,
                                            "+");
      }
      // Each term was added with a plus sign behind it. Cutting the line at its last non-blank
      // character removes the plus after the final term, so that the equals sign can follow.
      const std::size_t last = line.find_last_not_of(' ');
      line.resize(last == std::string::npos ? 0 : last);
      line += runtime_format::format_line("(2(A,F10.5))", " = ", calc, "        Obs:", r.Lin_Value);
      line.erase(line.find_last_not_of(' ') + 1);
      runtime_units::write_line(Listing, line);
    }
    linear_restraint_sums(Listing);
  }
  if (flags.Lfinal) linear_restraint_sums(Summary);
}

// The background coefficients of pattern g by its model, after their shifts:
// s and sigma per slot; the third and fourth transforming coefficients of a
// stored background profile are reset when they run away.
void background_listing(int g, std::array<float, 301>& s, std::array<float, 301>& sigma, const Report_Flags& flags) {
  auto& pat = Patterns(g);
  auto& P = pat.Glb_Par;
  // Joins the type number and its separately stored sign: Nba 4 with a negative Nba_Sign gives
  // model -4. All the cases below test this signed number, whereas loops over points use the
  // unsigned Nba.
  const int model = (pat.Nba_Sign < 0 ? -1 : 1) * pat.Nba;
  const bool rpa = flags.Lfinal && Job_Options.Rpa >= 1;
  auto triples = [&](int unit, const char* fmt, int first, int last) {
    for (int l = first; l <= last; ++l) write_formatted(unit, fmt, P(l), s[l], sigma[l]);
  };
  auto pairs = [&](int unit, const char* fmt, int first, int last) {
    for (int l = first; l <= last; ++l) write_formatted(unit, fmt, P(l), sigma[l]);
  };
  // Writes six consecutive slots and, as the next record, their six sigmas. The first slot must
  // leave room for all six.
  auto records = [&](const char* key, int first) {
    write_formatted(Rpa_Unit, "(A,6G12.4)", key, std::span<const float>(&P(first), 6));
    write_formatted(Rpa_Unit, "(A,6G12.4)", "SIGM ", std::span<const float>(&sigma[first], 6));
  };
  // For an interpolated background the number of points is Nba itself, held in slots 14 to 13 +
  // Nba. Models below -5 are titled as cubic spline, the others as linear.
  if (lsq_background::Bkg_Interp(g)) {
    const char* head = model < -5 ? " => Background Parameters (cubic spline interpolation)  ==>"
                                  : " => Background Parameters (linear interpolation)  ==>";
    if (flags.Lprint) {
      write_formatted(Listing, "(A)", head);
      triples(Listing, "(5X,3G15.6)", 14, 13 + pat.Nba);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", head);
      pairs(Summary, "(29X,2G15.6)", 14, 13 + pat.Nba);
    }
  } else if (model == 0 || model == -1 || model == -3) {
    // Model -3 has twelve polynomial coefficients, slots 14 to 25, and the other two have six,
    // slots 14 to 19. The record loop steps by six, so model -3 gives two pairs of records and the
    // others one.
    const int last = model == -3 ? 25 : 19;
    if (flags.Lprint) {
      write_formatted(Listing, "(A)", " => Background Polynomial Parameters ==>");
      triples(Listing, "(5X,3G12.5)", 14, last);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", " => Background Polynomial Parameters ==>");
      pairs(Summary, "(29X,2G12.5)", 14, last);
      write_formatted(Summary, "(A)", " ");
    }
    if (rpa)
      for (int first = 14; first <= last; first += 6) records("BACK ", first);
    if (model == -1) {
      if (flags.Lprint) {
        write_formatted(Listing, "(/,A,/,/,A,/)", " => Background Debye-Parameters ==>",
                        "     Bc       DBc       SBc           d       Dd        Sd");
        // The six Debye terms are stored as two separate runs, the Bc in slots 26 to 31 and the d
        // in 32 to 37. Row k therefore pairs slot 26 + k with slot 32 + k.
        for (int k = 0; k < 6; ++k)
          write_formatted(Listing, "(3F10.4,2X,3F10.4)", P(26 + k), s[26 + k], sigma[26 + k], P(32 + k), s[32 + k],
                          sigma[32 + k]);
      }
      if (flags.Lfinal) {
        write_formatted(Summary, "(/,A,/,/,A,/)", " => Background Debye-Parameters ==>",
                        "      Bc        SBc            d       Sd");
        for (int k = 0; k < 6; ++k)
          write_formatted(Summary, "(2F10.4,2X,2F10.4)", P(26 + k), sigma[26 + k], P(32 + k), sigma[32 + k]);
        write_formatted(Summary, "(A)", " ");
      }
      if (rpa) {
        records("BACQ ", 26);
        records("BACD ", 32);
      }
    }
  } else if (model == -4 || model == -5) {
    // The cosine series has 18 coefficients, slots 14 to 31, and the Chebychev series 24, slots 14
    // to 37.
    const int last = model == -4 ? 31 : 37;
    const char* head7 = model == -4 ? " =>  Cosine Fourier Background Parameters ==>"
                                    : " =>  Chebychev Polynomials Background Parameters ==>";
    const char* head8 = model == -4 ? " => Cosine Fourier Background Parameters ==>"
                                    : " => Chebychev Polynomials Background Parameters ==>";
    if (flags.Lprint) {
      write_formatted(Listing, "(A)", head7);
      triples(Listing, "(5X,3G12.5)", 14, last);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", head8);
      pairs(Summary, "(29X,2G12.5)", 14, last);
      write_formatted(Summary, "(A)", " ");
    }
    if (rpa) {
      records("BACK ", 14);
      records("BACK ", 20);
    }
  }
  if (pat.Patt_More == 2 || pat.Patt_More == 3) {
    // The clamp keeps the last slot at 300 or below, the end of s and sigma. With no added profile
    // the last slot is 290, below the first, and only the heading is printed.
    const int last = 290 + std::clamp(pat.N_Add_Back, 0, 10);  // the user-given profiles read with the pattern
    const char* head = " => Additional background coefficients (linear combination of user-given profiles)";
    if (flags.Lprint) {
      write_formatted(Listing, "(A)", head);
      triples(Listing, "(5X,3F15.6)", 291, last);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", head);
      pairs(Summary, "(29X,2F15.6)", 291, last);
    }
  }
  if (model == 1 && !lsq_background::Bkg_Interp(g)) {
    // Applies only to a refined coefficient, and in every cycle, not just the printed ones. A
    // third coefficient beyond 0.1 in magnitude, or a fourth beyond 3, goes back to 0, from where
    // the next cycle starts, and its sigma is shown as 0.9999 instead of the calculated one. The
    // limits are tested before the listing so that the printed values are those in use.
    if (pat.Glb_Code(16) != 0.0f && std::abs(P(16)) > 0.1f) {
      P(16) = 0.0f;
      sigma[16] = 0.9999f;
    }
    if (pat.Glb_Code(17) != 0.0f && std::abs(P(17)) > 3.0f) {
      P(17) = 0.0f;
      sigma[17] = 0.9999f;
    }
    if (flags.Lprint) {
      write_formatted(Listing, "(/,A)", " => Background transforming coefficients ==>");
      triples(Listing, "(10X,3F16.6)", 14, 17);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(/,A,/,/,A,/,/,4(F14.5),/,4(F14.5))", " => Background transforming coefficients  ==>",
                      "         a/Sa          b/Sb          c/Sc          d/Sd ", std::span<const float>(&P(14), 4),
                      std::span<const float>(&sigma[14], 4));
      write_formatted(Summary, "(A)", " ");
    }
    if (rpa) {
      write_formatted(Rpa_Unit, "(A,6G12.4)", "BACT ", std::span<const float>(&P(14), 4));
      write_formatted(Rpa_Unit, "(A,6G12.4)", "SIGM ", std::span<const float>(&sigma[14], 4));
    }
  }
}

// The global parameters of a Laue pattern: incident spectrum, absorption and
// detector efficiency (the last two to the listing only).
void laue_parameters(int g, const std::array<float, 301>& s, const std::array<float, 301>& sigma,
                     const Report_Flags& flags) {
  const auto& pat = Patterns(g);
  const auto& laue = control_model::Pattern_Inputs(g);
  const auto& P = pat.Glb_Par;
  if (laue.Inc_Spect == 0 && laue.Abs_Model == 0 && laue.Det_Eff == 0) {
    const char* none = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (flags.Lprint) write_formatted(Listing, "(A)", none);
    if (flags.Lfinal) write_formatted(Summary, "(A)", none);
    return;
  }
  if (flags.Lprint) write_formatted(Listing, "(A,/)", " => Global parameters of Laue pattern");
  if (flags.Lfinal) write_formatted(Summary, "(A,/)", " => Global parameters of Laue pattern");
  // The final cycle always sets Lprint too, so the summary blocks below are still reached in that
  // cycle. They would be lost if Lfinal could ever be set without Lprint.
  if (!flags.Lprint) return;
  // The spectrum coefficients: one line each and one empty line after the last.
  if (laue.Inc_Spect == 1) {
    const char* head = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    write_formatted(Listing, "(A)", head);
    for (int k = 1; k <= 60; ++k) write_formatted(Listing, "(1X,3F12.5)", P(40 + k), s[40 + k], sigma[40 + k]);
    write_formatted(Listing, "(A)", "");
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", head);
      for (int k = 1; k <= 60; ++k) write_formatted(Summary, "(1X,2F12.5)", P(40 + k), sigma[40 + k]);
      write_formatted(Summary, "(A)", "");
    }
  } else if (laue.Inc_Spect != 0 && laue.Inc_Spect != 2) {
    // Coefficient k sits in slot 40 + k, so 260 points end exactly at slot 300, the last one. A
    // negative Inc_Spect is taken as 0 points and leaves only the headings.
    const int n = std::clamp(laue.Inc_Spect, 0, 260);
    const char* head = " =>  Histogram coefficients for interpolating the incident spectrum ";
    write_formatted(Listing, "(A)", head);
    write_formatted(Listing, "(A)", "    Wavelength       Flux          Shift          Sigma ");
    for (int k = 1; k <= n; ++k)
      write_formatted(Listing, "(4F15.5)", pat.Bck_Pos(k), P(40 + k), s[40 + k], sigma[40 + k]);
    if (flags.Lfinal) {
      write_formatted(Summary, "(A)", head);
      for (int k = 1; k <= n; ++k) write_formatted(Summary, "(3F15.5)", pat.Bck_Pos(k), P(40 + k), sigma[40 + k]);
      write_formatted(Summary, "(A)", "");
    }
  }
  // Prints six consecutive slots as three lines: values, shifts and sigmas. The groups do not
  // overlap: the detector efficiency has slots 1 to 12, absorption stays within 13 to 40 and the
  // spectrum starts at 41.
  auto group = [&](int first, bool blank_before) {
    write_formatted(Listing, blank_before ? "(/,A,6F12.5)" : "(A,6F12.5)", " Values: ", std::span<const float>(&P(first), 6));
    write_formatted(Listing, "(A,6F12.5)", " Shifts: ", std::span<const float>(&s[first], 6));
    write_formatted(Listing, "(A,6F12.5)", " Sigmas: ", std::span<const float>(&sigma[first], 6));
  };
  if (laue.Abs_Model == 1) {
    write_formatted(Listing, "(A)", " => Coefficients for modelling the absorption correction");
    write_formatted(Listing, "(A)", " ->  A, B, C, D coefficients (exponential) ");
    write_formatted(Listing, "(4F12.5)", P(13), P(14), P(15), P(16));
    write_formatted(Listing, "(A)", " -> Absorption Chebychev coefficients for horizontal variable ");
    group(17, true);
    group(23, true);
    write_formatted(Listing, "(A)", " -> Absorption Chebychev coefficients for vertical variable ");
    group(29, true);
    group(35, true);
    write_formatted(Listing, "(A)", " ");
  } else if (laue.Abs_Model == 2) {
    write_formatted(Listing, "(A)", " ");
    write_formatted(Listing, "(A)", " -> Absorption Coefficients for pseudo-spherical correction ");
    group(13, false);
  }
  if (laue.Det_Eff == 1) {
    write_formatted(Listing, "(A)", " ");
    write_formatted(Listing, "(A)", " -> Detector Efficiency correction coefficients ");
    if (pat.Job == 0 || pat.Job == 2)
      write_formatted(Listing, "(A)", "    The First coefficient is the synchrotron polarisation: rho ");
    group(1, true);
    group(7, true);
  }
}

// The refined intensity ratio of the second wavelength of pattern g, whose
// shift s the cycle has just given it, kept where the control-file reader
// takes it, above 0 and below 100 in magnitude (its sign, whether Lambda2 has
// widths of its own, is kept apart): a step that takes it to 0 or below, or
// past what the control file holds, is undone, and the listing says so. The
// pattern's ratio is the refined one.
void intensity_ratio_within_bounds(int g, float& ratio, float& s) {
  auto& pat = Patterns(g);
  // The value before this cycle is recovered by taking the shift off again, so s must still be the
  // shift just applied. A ratio of -0.02 after a shift of -0.52 goes back to 0.50.
  const float previous = ratio - s;
  if (ratio > run_dimensions::Most_Ratio || ratio <= 0.0f) {
    const std::string text = runtime_format::format_line("(A,G14.6,A,F10.6)", " the ratio Lambda2/Lambda1 refined to ",
                                                         ratio, " is held at ", previous);
    Put_Message(" Warning!" + text);
    write_formatted(Listing, "(/,A,A,/,A)", " ----> Warning!", text,
                    "       the intensity of Lambda2 over that of Lambda1 lies above 0 and below 100");
    s = 0.0f;
    ratio = previous;
    // Repairs the records that Shift_Refined_Value made with the rejected value, under its own
    // condition of a positive multiplier. The sigma of the parameter is left as calculated.
    if (pat.Glb_Code(13) > 0.0f) {
      work_arrays::VALX(pat.Glb_Lcode(13)) = previous;
      work_arrays::DVX(pat.Glb_Lcode(13)) = s;
    }
  }
  // The pattern receives the ratio only after the check, so a rejected value never reaches
  // Lambda_Ratio.
  pat.Lambda_Ratio(2) = ratio;
}

// Shifts of the global slots of pattern g; s and sigma per slot.
void global_parameters(int g, Report_Flags& flags, int cycle, std::span<const std::string> tags) {
  auto& pat = Patterns(g);
  std::array<float, 301> s{}, sigma{};
  // All refined slots of the pattern are shifted before any derived value is formed or printed.
  // The code below changes the pattern's wavelengths, ratio and instrument constants from these
  // new values, so it cannot move ahead of this loop. Slots with codeword number 0 keep zero shift
  // and sigma.
  for (int l = 1; l <= 300; ++l) {
    const int n = pat.Glb_Lcode(l);
    if (n == 0) continue;
    s[l] = Shift_Refined_Value(pat.Glb_Par(l), n, pat.Glb_Code(l), Job_Options.R_gl, sigma[l], flags);
  }
  if (flags.Lprint) write_formatted(Listing, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", g);
  if (flags.Lfinal) write_formatted(Summary, "(/,A,I3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", g);
  // A pattern with Uni equal to 10 has its own meaning for the slots, so none of the wavelength,
  // zero-point or background handling below may touch it. It also leaves before the agreement
  // factors are listed.
  if (pat.Uni == 10) {
    laue_parameters(g, s, sigma, flags);
    return;
  }
  auto& P = pat.Glb_Par;
  // A refined wavelength replaces both stored wavelengths, so the two are equal from here on. A
  // value of 0 or below is not taken over, and the pattern keeps its previous wavelengths.
  if (pat.Glb_Lcode(9) != 0 && P(9) > 0.0f) pat.Lambda(1) = pat.Lambda(2) = P(9);
  if (pat.Glb_Lcode(13) != 0) intensity_ratio_within_bounds(g, P(13), s[13]);
  // the instrument values listed are those that the peaks take: a time-of-flight
  // or energy pattern's include its resolution file's, the shifts and sigmas
  // being the refined part's
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(g);
  const bool tof_or_energy = pat.Uni == 1 || pat.Uni == 2;
  // Only the printed zero includes the resolution file's part. P(1) stays the refined part alone,
  // and that is what the ZERO record on unit 2 receives.
  const float zero = P(1) + (tof_or_energy ? irf.Irf_Zero : 0.0f);
  if (flags.Lprint) {
    write_formatted(Listing, "(/,' => Zero-point: ',3F10.4)", zero, s[1], sigma[1]);
    if (pat.Glb_Lcode(9) != 0) write_formatted(Listing, "(A,3F10.6)", " => Refined wavelength: ", P(9), s[9], sigma[9]);
    if (pat.Glb_Lcode(13) != 0)
      write_formatted(Listing, "(A,3F10.6)", " => Refined ratio(Lamba2/Lambda1): ", P(13), s[13], sigma[13]);
  }
  const bool micro = pat.Patt_More == 1 || pat.Patt_More == 3;
  if (micro) {
    // A P0 above 1 is set back by subtracting the shift just applied, and its multiplier is halved
    // for the cycles to come. With a shift of 0.10 that led to 1.05, P0 returns to 0.95, and a
    // multiplier of 1 becomes 0.5. The change of multiplier is lasting, and the next sigma is
    // formed with the halved one.
    if (P(10) > 1.0f) {
      P(10) -= s[10];
      pat.Glb_Code(10) *= 0.5f;
      Put_Message(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
      write_formatted(Listing, "(/,A,/,A)", " ----> Warning! Microabsorption parameter P0 >1 !",
                      "       Program is fixing P0 to previous value (s.d. unreliable)");
    }
    for (int l = 10; l <= 12; ++l) {
      if (P(l) >= 0.0f) continue;
      P(l) -= s[l];
      pat.Glb_Code(l) *= 0.5f;
      Put_Message(" Warning! Some microabsorption parameter < 0");
      Put_Message(" Program is fixing such parameters to previous values! ");
      write_formatted(Listing, "(/,A,/,A)", " ----> Warning! Some microabsorption parameter is negative!",
                      "    Program is fixing such parameters to previous values (s.d. unreliables)");
      break;
    }
    if (flags.Lprint)
      write_formatted(Listing, "(/,A,/,3(1X,3F12.5,/))", " => Microabsorption parameters ==> ", P(10), s[10],
                      sigma[10], P(11), s[11], sigma[11], P(12), s[12], sigma[12]);
  }
  const bool rpa = flags.Lfinal && Job_Options.Rpa >= 1;
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,' => Zero-point: ',2F10.4)", zero, sigma[1]);
    if (pat.Glb_Lcode(9) != 0) write_formatted(Summary, "(A,2F10.6)", " => Refined wavelength: ", P(9), sigma[9]);
    if (pat.Glb_Lcode(13) != 0)
      write_formatted(Summary, "(A,2F10.6)", " => Refined ratio(Lamba2/Lambda1): ", P(13), sigma[13]);
    if (micro)
      write_formatted(Summary, "(/,A,/,3(29X,2F12.5,/))", " => Microabsorption parameters ==> ", P(10), sigma[10],
                      P(11), sigma[11], P(12), sigma[12]);
  }
  if (rpa) {
    write_formatted(Rpa_Unit, "(A,2F10.5)", "ZERO ", P(1), sigma[1]);
    if (pat.Glb_Lcode(9) != 0) write_formatted(Rpa_Unit, "(A,2F10.5)", "LAMB ", P(9), sigma[9]);
    if (micro)
      write_formatted(Rpa_Unit, "(A,6F10.5)", "MICR ", P(10), sigma[10], P(11), sigma[11], P(12), sigma[12]);
  }
  background_listing(g, s, sigma, flags);
  // instrument constants
  if (tof_or_energy) {
    auto& lsq = control_model::Lsq_Patterns(g);
    // The constants the peaks use are the refined slot plus the part in Lsq_Patterns. They are
    // formed in every cycle, outside the print conditions, because the next calculation needs them
    // even when nothing is listed.
    pat.Dtt1_Eff = P(2) + lsq.Dtt1_i;
    pat.Dtt2_Eff = P(3) + lsq.Dtt2_i;
    if (pat.Uni == 1 && pat.Npr == 10) {
      pat.Dtt1t_Eff = P(5) + lsq.Dtt1t_i;
      pat.Dtt2t_Eff = P(6) + lsq.Dtt2t_i;
    }
    // the constants listed are those the peaks take, the resolution file's with the refined shifts
    const float dtt1 = pat.Dtt1_Eff, dtt2 = pat.Dtt2_Eff;
    if (flags.Lprint && pat.Uni == 1) {
      write_formatted(Listing, "(/,A,3F10.2)", " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", dtt1, s[2], sigma[2]);
      write_formatted(Listing, "(A,3F10.2)", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", dtt2, s[3], sigma[3]);
    }
    if (flags.Lfinal && pat.Uni == 1) {
      write_formatted(Summary, "(/,A,2F10.2)", " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", dtt1, sigma[2]);
      write_formatted(Summary, "(A,2F10.2)", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):", dtt2, sigma[3]);
    }
    if (pat.Uni == 1 && pat.Npr == 10) {
      // The rows stand in the order of slots 4 to 8, since the loop below counts the slot up from
      // 4 to find the shift and sigma. A row inserted or moved here would be paired with the wrong
      // slot.
      const std::array<std::pair<const char*, float>, 5> thermal = {{
          {" => T.O.F.- Zero-Thermal component      :", P(4) + irf.Irf_Zerot},
          {" => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):", pat.Dtt1t_Eff},
          {" => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", pat.Dtt2t_Eff},
          {" => T.O.F.- X-cross-over (in 1/dsp)     :", P(7) + irf.Irf_Xcross},
          {" => T.O.F.- Width of cross-over in  dsp :", P(8) + irf.Irf_Wcross},
      }};
      for (int l = 4; const auto& [text, value] : thermal) {
        if (flags.Lprint) write_formatted(Listing, "(A,3F10.4)", text, value, s[l], sigma[l]);
        if (flags.Lfinal) write_formatted(Summary, "(A,2F10.4)", text, value, sigma[l]);
        ++l;
      }
    }
    if (flags.Lprint && pat.Uni == 2) {
      write_formatted(Listing, "(/,A,3F12.5)", " => Energy-StE1 (       Eo=StE1*s       ):", dtt1, s[2], sigma[2]);
      write_formatted(Listing, "(A,3F12.5)", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", dtt2, s[3], sigma[3]);
    }
    if (flags.Lfinal && pat.Uni == 2) {
      write_formatted(Summary, "(/,A,2F12.5)", " => Energy-StE1 (       Eo=StE1*s       ):", dtt1, sigma[2]);
      write_formatted(Summary, "(A,2F12.5)", " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):", dtt2, sigma[3]);
    }
    // Printed when the pattern has a resolution file, to say that the values above are totals
    // while shifts and sigmas belong to the refined part. The wording follows the set of constants
    // listed for each kind of pattern.
    if (pat.Res != 0) {
      const char* const note =
          pat.Uni == 2    ? " => Zero, StE1 and StE2 include the resolution file's values; the sigmas are the refined"
                            " part's"
          : pat.Npr == 10 ? " => Zero, dtt1, dtt2, Zero-Thermal, dtt1t, dtt2t, X-cross and Width include the"
                            " resolution file's values; the sigmas are the refined part's"
                          : " => Zero, dtt1 and dtt2 include the resolution file's values; the sigmas are the refined"
                            " part's";
      if (flags.Lprint) write_formatted(Listing, "(A)", note);
      if (flags.Lfinal) write_formatted(Summary, "(A)", note);
    }
  } else {
    // For the remaining patterns slots 2 and 3 are peak shifts and not instrument constants.
    // Shift_Form_Flag changes only the wording of the first one here.
    const char* cos_text = pat.Shift_Form_Flag ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
    if (flags.Lprint) {
      write_formatted(Listing, "(/,A,3F8.4)", cos_text, P(2), s[2], sigma[2]);
      write_formatted(Listing, "(A,3F8.4)", " => Sin(2theta)-shift parameter : ", P(3), s[3], sigma[3]);
    }
    if (flags.Lfinal) {
      write_formatted(Summary, "(A,2F8.4)", cos_text, P(2), sigma[2]);
      write_formatted(Summary, "(A,2F8.4)", " => Sin(2theta)-shift parameter : ", P(3), sigma[3]);
    }
  }
  lsq_agreement::List_Agreement_Factors(g, flags.Lprint, flags.Lfinal, cycle, tags);
}

}  // namespace

// Tells whether slot k of atom N holds an angle that must be printed in degrees. It is true only
// in phases with |Jbt| of 4 and for atoms with Vek above 0. Slots 7, 8 and 15 then always qualify,
// slot 10 unless Rb_Coord is 1, and slot 11 only for Rb_Coord 0 or 3. With Rb_Coord 2, for
// example, slot 10 is an angle and slot 11 is not.
bool Angle_In_Radians(int h, int N, int k) {
  if (std::abs(Phases(h).Jbt) != 4 || Atoms(N).Vek <= 0) return false;
  const int rb = Lsq_Atoms(N).Rb_Coord;
  return k == 7 || k == 8 || k == 15 || (k == 10 && rb != 1) || (k == 11 && (rb == 0 || rb == 3));
}

float Shift_Refined_Value(float& value, int n, float m, float R, float& sigma, Report_Flags& flags) {
  sigma = std::abs(m * std::sqrt(std::abs(work_arrays::RJAC(n, n))));
  const float shift = lsq_shifts::Cycle_Shift(R, m, n);
  lsq_shifts::Shift_Value(value, shift, m, n, flags.Nout);
  if (!flags.Par_Done[n] && m > 0.0f) {
    work_arrays::VALX(n) = value;
    work_arrays::SVALX(n) = sigma;
    work_arrays::DVX(n) = shift;
    flags.Par_Done[n] = 1;
  }
  return shift;
}

// Runs once per cycle. The phases must come before the patterns and both before the linear
// restraints, which are worked out from the shifted parameters.
void Cycle_Report(int Cycle, int Conv_Code) {
  const int npatt = run_dimensions::NUM_PATT;
  // One label per possible pattern, at index p - 1: M.L. for a pattern in use with Iwg equal to 1,
  // L.S. for the rest. They are only passed on to the listing of the agreement factors.
  std::vector<std::string> tags(static_cast<std::size_t>(run_dimensions::Max_Patterns), "L.S.");
  for (int p = 1; p <= npatt; ++p)
    if (in_use(p) && Patterns(p).Iwg == 1) tags[p - 1] = "M.L.";
  Report_Flags flags;
  // The marks are indexed by parameter number from 1, hence the extra element. A fresh, cleared
  // array in each call is what lets every parameter be recorded again in the new cycle.
  flags.Par_Done.assign(static_cast<std::size_t>(std::max(Job_Options.N_Refined, 1800)) + 1, 0);
  if (Job_Options.Nre != 0) lsq_shifts::Clear_Shift_Flags(Job_Options.N_Refined);
  // The final cycle is either the last one requested or the one that arrives with convergence code
  // 123. The final cycle is always listed, even when Sho suppresses the others.
  flags.Lfinal = Cycle == Job_Options.NCY || Conv_Code == 123;
  flags.Lprint = flags.Lfinal || Job_Options.Sho == 0;
  if (flags.Lprint) write_formatted(Listing, "(' ',120('+'),/,/,A,I4)", " => CYCLE No.: ", Cycle);
  // With no cycles requested, code 123 does not mean convergence, so this case is tested first and
  // gives its own message.
  if (Conv_Code == 123 && Job_Options.NCY < 1) {
    write_formatted(Listing, "(A)", " =>  NCY 0: the values of the control file, unshifted");
  } else if (Conv_Code == 123) {
    Put_Message(" ");
    run_messages::Put_Message_Values(" Convergence reached at this CYCLE !!!!: CYCLE No.", Cycle, 0.0f, 1);
    write_formatted(Listing, "(A,/,A)", " =>  Convergence reached at this CYCLE !!!!",
                    " =>  Parameter shifts set to zero");
  }
  if (flags.Lfinal) {
    write_formatted(Summary, "(/,A,/)", " ==> RESULTS OF REFINEMENT:");
    write_formatted(Summary, "(/,A,I4,/)", " => No. of fitted parameters: ", Job_Options.N_Refined);
  }
  // The statistics of each pattern are gathered before any parameter is shifted in this call.
  // Patterns with Int set are left out, and none are treated when Cry is not 0.
  if (Job_Options.Cry == 0)
    for (int p = 1; p <= npatt; ++p)
      if (in_use(p) && !Patterns(p).Int) lsq_agreement::Pattern_Statistics(p);

  // Declared outside the loop because it is read again after it: the value left by the last phase
  // not skipped decides, together with Opt, whether the Bragg R factors are worked out.
  bool atoms_listed = false;
  for (int h = 1; h <= Job_Options.Nph; ++h) {
    if (Lsq_Phases(h).Phase_Skip) continue;
    const auto& phase = Phases(h);
    const int jbt = std::abs(phase.Jbt);
    atoms_listed = jbt != 2 && jbt != 3;
    // False for |Jbt| 1 and 5, for 10 with Isy 2, and for 10 or 15 with MagMat set. Such a phase
    // has only five leading slots shifted by atom_parameters and goes on to Magnetic_Report.
    const bool nuclear = !(jbt == 1 || jbt == 5 || (jbt == 10 && phase.Isy == 2) ||
                           ((jbt == 10 || jbt == 15) && phase.MagMat != 0));
    // The atoms of all phases share one numbering; those of phase h are offset + 1 to offset +
    // Nat.
    const int offset = control_model::Atom_Offset(h);
    phase_header(h, atoms_listed, flags);
    atom_parameters(h, offset, atoms_listed, nuclear, flags);
    std::array<float, 4> layer{1.0f, 1.0f, 1.0f, 1.0f};
    if (phase.Layer_Type >= 1 && phase.Layer_Type <= 3)
      layer[phase.Layer_Type - 1] = control_model::Cells.Phase_Cell(h).lengths[phase.Layer_Type - 1];
    further_atom_parameters(h, offset, atoms_listed, nuclear, layer, flags);
    // Both tests can hold in the final cycle, and the same restraints then go to both units.
    if (flags.Lprint) restraint_listing(h, Listing);
    if (flags.Lfinal) restraint_listing(h, Summary);
    if (!nuclear) Magnetic_Report(phase.Nat, h, offset, phase.Jbt < 0 ? 1 : 0, flags);
    for (int p = 1; p <= npatt; ++p)
      if (in_use(p) && Phase_Patterns(h, p).Cont != 0) Phase_Profile_Report(p, h, flags);
  }
  // Patterns with Int set have no global parameters to shift, except those with Uni equal to 10,
  // which go through the Laue branch.
  for (int g = 1; g <= npatt; ++g)
    if (in_use(g) && (!Patterns(g).Int || Patterns(g).Uni == 10)) global_parameters(g, flags, Cycle, tags);
  linear_restraints(flags);
  const char* chi2_text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  if (flags.Lprint) {
    if (Job_Options.Nre != 0 && flags.Nout != 0) lsq_shifts::List_Out_Of_Limits(flags.Lfinal, flags.Nout);
    write_formatted(Listing, "(/,A,G10.3)", chi2_text, lsq_state::Chi2);
  }
  if (flags.Lfinal) write_formatted(Summary, "(/,A,G10.3)", chi2_text, lsq_state::Chi2);
  run_messages::Put_Message_Values(chi2_text, 0, lsq_state::Chi2, 2);
  // The R factors are left out only when Opt is set and the last phase treated lists its atoms.
  if (!(Job_Options.Opt && atoms_listed)) lsq_agreement::Bragg_R_Factors(flags.Lprint, Cycle);
  if (Job_Options.Cry != 0) return;
  for (int g = 1; g <= npatt; ++g) {
    const auto& pat = Patterns(g);
    // Renews the filtered background for patterns with Nba 2 and a negative sign, once everything
    // has been reported. The length passed is four times the points plus the rounded window: 1000
    // points and a window of 24.6 give 4 * 1025 = 4100.
    if (in_use(g) && !pat.Int && pat.Nba == 2 && pat.Nba_Sign < 0)
      profile_background::Fourier_Filter_Background(g, 4 * (pat.NPTS + static_cast<int>(std::lround(pat.Window_Fourier))));
  }
}

}  // namespace lsq_report
