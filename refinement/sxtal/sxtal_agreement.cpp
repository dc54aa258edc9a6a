// Agreement factors of a monochromatic integrated pattern, with the final
// reflection listing and the result files (sorted reflections, badly fitted
// reflections, flipping-ratio table, Fourier lines, the calculated .int file of
// a simulation).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "integrated_intensities.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "lsq_cycles.h"
#include "magnetic_moment_sums.h"
#include "readable_lines.h"
#include "reflection_lists.h"
#include "reflection_merging.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace sxtal_intensities {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;
using readable_lines::Readable_Line;
using runtime_format::format_line;
using namespace detail;

namespace {

void put(int unit, const std::string& line) { runtime_units::write_line(unit, line); }

// An all-blank text gives npos, and npos + 1 wraps to 0, so the whole string is erased and the
// result is empty.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The two leading blanks stay even when the reflection has no text, so the listing line ends in at
// least two blanks.
std::string info(int f, int p) { return "  " + trimmed(wa::Sx_Info(f, p)); }

// One row of the sorted reflection file.
struct Sorted_Row {
  vec3<int> hkl;
  int ivk;
  float s, obs, calc, sigma, dev;
  // Filled by the final pass with two blanks and the reflection's information, padded or cut to 60
  // characters; the trailing blanks come off again when the row is written.
  std::string text;
};

// One entry of the Fourier member table.
struct Fourier_Entry {
  vec3<int> hkl;
  // phi is in degrees, since the caller multiplies the stored phases by 57.29578; sigF is the
  // deviation of the amplitude Fo, not of its square.
  float A, B, Fo, Fc, phi, s, sigF;
  bool has_hkl;
};

// The six MiV values of reflection f: the part of the magnetic structure factor
// perpendicular to the scattering vector, in the components of MsF.
std::array<float, 6> miv(int k, int f, const vec3<float>& Hp) {
  const auto& cell = cm::Cells.Phase_Cell(k);
  const auto perp = magnetic_moment_sums::Perpendicular_Part({wa::Mhv(1, f), wa::Mhv(2, f), wa::Mhv(3, f)}, Hp,
                                                             cell.lengths, cell.GR);
  std::array<float, 6> out{};
  // Real and imaginary parts alternate, x, y, z in turn: out[2] and out[3] are the real and
  // imaginary part of the y component. The column titles of the listing follow this order.
  for (int j = 0; j < 3; ++j) {
    out[2 * j] = perp[j].real();
    out[2 * j + 1] = perp[j].imag();
  }
  return out;
}

// Builds the last twelve columns of a listing line: real and imaginary parts of the three Mhv
// components, then the six values of miv. Their order must stay that of the titles in
// listing_header.
std::string msf_miv(int k, int f, const vec3<int>& hkl, int ivk) {
  std::string t = "  ";
  for (int j = 1; j <= 3; ++j) t += Readable_Line("(2F12.5)", wa::Mhv(j, f).real(), wa::Mhv(j, f).imag());
  // Only a satellite of a phase with propagation vectors needs Scattering_Vector; for a
  // fundamental reflection the scattering vector is the integer indices themselves.
  const vec3<float> Hp = cm::Phases(k).Nvk > 0 && ivk != 0 ? Scattering_Vector(k, hkl, ivk)
                                                            : vec3<float>{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  t += "  ";
  for (float x : miv(k, f, Hp)) t += Readable_Line("(F12.5)", x);
  return t;
}

// The choice follows ipow before the data type, as do the row formats in Sxtal_R_Factors. A column
// added to or removed from a row there has to be changed here too, or the titles no longer stand
// over their values.
void listing_header(int p, int k) {
  const auto& pp = cm::Phase_Patterns(k, p);
  const std::string msf = "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
  const std::string miv_text = "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  const std::string flip_cols =
      std::string("   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
      "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";
  if (pp.ipow == 2 || pp.ipow == -2) {
    put(Listing_Unit, pp.ipow == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)");
    put(Listing_Unit, std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                          (pp.ipow == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                                        : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb") +
                          msf + miv_text);
  } else if (pp.Itypdata == 2) {
    put(Listing_Unit, " => Flipping Ratios (I+/I-):");
    put(Listing_Unit, flip_cols);
  } else {
    put(Listing_Unit, " => F2cal= scale*Corr*F2");
    put(Listing_Unit, std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
                          "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + msf + miv_text);
  }
}

// Writes one line per entry in the layout that fou selects; a value outside 1 to 6 writes nothing.
// Layout 1 gives the indices five characters each, the others four.
void write_fourier(int p, int fou, const std::vector<Fourier_Entry>& entries, const std::string& marker) {
  for (const Fourier_Entry& e : entries) {
    const std::string h3 = format_line(fou == 1 ? "(3I5)" : "(3I4)", e.hkl[0], e.hkl[1], e.hkl[2]);
    switch (fou) {
      case 1: put(Fou_Unit, h3 + format_line("(4F10.4)", e.Fc, e.phi, e.Fo, e.sigF)); break;
      case 2: put(Fou_Unit, h3 + format_line("(2F8.2)", e.Fo, e.sigF)); break;
      case 3: put(Fou_Unit, h3 + format_line("(3F10.4,F8.5)", e.A, e.B, e.Fo, e.s)); break;
      case 4: put(Fou_Unit, h3 + format_line("(3F12.4)", e.Fo, e.Fc, e.phi) + "    " + marker); break;
      // This is the layout that Merge_Fourier_Reflections reads back (3I4, then Fc, phase, Fo,
      // sigma and s as 5F14.6), so order and widths must change in both places together. The
      // marker stands after the columns it reads.
      case 5: put(Fou_Unit, h3 + format_line("(5F14.6)", e.Fc, e.phi, e.Fo, e.sigF, e.s) + "    " + marker); break;
      case 6: {
        // Layout 6 gives the observed amplitude as a complex number with the calculated phase: Fo
        // 10 at 90 degrees is written as 0 and 10.
        const float rad = e.phi / 57.29578f;
        put(Fou_Unit, h3 + format_line("(3F14.6)", e.Fo * std::cos(rad), e.Fo * std::sin(rad), e.sigF) + "    " + marker);
        break;
      }
      default: break;
    }
  }
  (void)p;
}

// The reals after the code of a calculated reflection, as the reader of an
// integrated-intensity file of the phase's kind takes them, so that the
// file reads back as what the simulation had: the lambda/2 code (0: the
// simulation has no companions) of an intensity; q and the three mosaic
// path values of a flipping ratio; the correction of a cluster (its y); the
// wavelength of a time-of-flight reflection, then a column it passes over
// (its y), its factor and its path value; the stored A and B of an Irf -4
// phase. What the reader takes no further (y and q) follows them.
struct Simulated_Columns {
  std::vector<float> read;  // the columns the reader takes, in its order
  // y is false in two cases for which the value is already among the columns of read; setting it
  // there would write the correction twice.
  bool y = false, q = false;  // then y and q
  const char* names = "";
};

// The first matching test wins, so a cluster (ipow of 2 or more in size) is given its single
// column even if its data type or Irf would match a later case. The tests look only at phase and
// pattern settings, so the column count is the same for each row of a file.
Simulated_Columns simulated_columns(int f, int p, int k) {
  const auto& pp = cm::Phase_Patterns(k, p);
  const float y = wa::CORR(f, p), q = wa::GAM(f, p);
  if (std::abs(pp.ipow) >= 2) return {{y}, false, true, "Extinction(y) q(=sin^2(gam)"};
  if (pp.Itypdata == 2) return {{q, 0.0f, 0.0f, 0.0f}, false, false, "q(=sin^2(gam) Path-values(1-3)"};
  if (pp.Jtyp == -1)
    return {{wa::REFS(f, 5, p), y, wa::REFS(f, 6, p), wa::REFS(f, 1, p)}, false, true,
            " Lambda Extinction(y) Factor   Path  q(=sin^2(gam)"};
  if (pp.Irf == -4)
    return {{wa::ASFA(f, p), wa::BSFA(f, p)}, true, true, "  A(F)    B(F)  Extinction(y) q(=sin^2(gam)"};
  return {{0.0f}, true, true, "Lambda/2 Extinction(y) q(=sin^2(gam)"};
}

// Writes FOBS as the intensity, so it has to run after the reflection loop of Sxtal_R_Factors,
// which in a simulation puts the calculated values there.
void write_simulated_int_file(int p, int k) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const auto& pp = cm::Phase_Patterns(k, p);
  runtime_units::open_options options;
  options.status = "replace";
  // A file that cannot be opened is reported and the function returns before anything is written
  // to the unit.
  if (runtime_units::open(Int_Unit, Run_Code() + ".int", options) != 0)
    return run_messages::Output_Not_Written(" => Error opening the file: " + Run_Code() + ".int", Run_Code() + ".int");
  put(Int_Unit, Title(false));
  const bool vectors = ph.Nvk > 0;
  put(Int_Unit, vectors ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  if (ph.UB_Given) {
    put(Int_Unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    put(Int_Unit, format_line("(F8.4,2I8,2F10.5,I5)", pp.Lambda_Sx, pp.Itypdata, pp.ipow, cm::Sxtal.Polarp,
                              cm::Sxtal.Polarm, 1));
    for (int i = 1; i <= 3; ++i) put(Int_Unit, format_line("(3F9.4)", ph.UB_mat(i, 1), ph.UB_mat(i, 2), ph.UB_mat(i, 3)));
  } else {
    put(Int_Unit, "!  Lambda  Itypdata  iPow ");
    put(Int_Unit, format_line("(F8.4,2I8)", pp.Lambda_Sx, pp.Itypdata, pp.ipow));
  }
  const int top = Block_Top(k, p);
  // Any row would give the same titles, because they depend on the settings of phase and pattern
  // and not on the reflection; the top one is simply at hand.
  const std::string names = simulated_columns(top, p, k).names;
  if (vectors) {
    put(Int_Unit, format_line("(I5)", ph.Nvk));
    for (int j = 1; j <= ph.Nvk; ++j) put(Int_Unit, format_line("(I5,3F10.5)", j, ph.PVK(j, 1), ph.PVK(j, 2), ph.PVK(j, 3)));
    put(Int_Unit, "!  h   k   l nvk      Gcalc   pseudo-sig  Cod " + names);
  } else {
    put(Int_Unit, "!  h   k   l      Gcalc   pseudo-sig  Cod " + names);
  }
  // the block of the phase itself (the generated reflections of phase k);
  // a flipping ratio is written only where the polarisation meets the
  // scattering vector at an angle (0 < q < 1), an intensity always
  const bool flipping = pp.Itypdata == 2;
  // Without a count of generated reflections the number of integrated ones sets the length of the
  // block.
  const int m = pp.Nref_Gen > 0 ? pp.Nref_Gen : pp.Nref_Int;
  // The block is stored downwards from its top row: with top 500 and m 3, rows 500, 499 and 498
  // are written. The test f >= 1 keeps a count larger than the rows left from running below the
  // array.
  for (int f = top; f > top - m && f >= 1; --f) {
    const vec3<int> h = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
    const Simulated_Columns c = simulated_columns(f, p, k);
    // a file of structure factors (Itypdata 1) gives F, which its reader squares
    const float gcalc = pp.Itypdata == 1 ? std::sqrt(std::max(wa::FOBS(f, p), 0.0f)) : wa::FOBS(f, p);
    std::string row;
    for (const float x : c.read) row += Readable_Line("(F8.4)", x);
    const char* tail = vectors ? "(F14.4)" : "(F8.4)";
    if (c.y) row += Readable_Line(tail, wa::CORR(f, p));
    if (c.q) row += Readable_Line(tail, wa::GAM(f, p));
    if (vectors) {
      const int v = wa::IHKL(f, p);
      const vec3<float> H = Scattering_Vector(k, h, v);
      // The sigma of 0.1 and the code 1 are the same on each line, as a simulation has no measured
      // deviation. The components of the scattering vector come last, behind the columns for the
      // reader.
      put(Int_Unit, Readable_Line("(4I4,2F13.4,I3)", h[0], h[1], h[2], v, gcalc, 0.1f, 1) + row +
                        Readable_Line("(4X,3F9.4)", H[0], H[1], H[2]));
    } else if (!flipping || (wa::GAM(f, p) > 0.0f && wa::GAM(f, p) < 1.0f)) {
      put(Int_Unit, Readable_Line("(3I4,2F13.4,I3)", h[0], h[1], h[2], gcalc, 0.1f, 1) + row);
    }
  }
  runtime_units::close(Int_Unit);
}

}  // namespace

// Compares observed and calculated intensities of one phase in one pattern, going down its block
// of reflections and closing a cluster at each non-negative observation. Mode 1 also writes
// listing and files, mode 0 shows the factors as messages; any other mode only computes. The sums
// SumF2, SumF, SumFlip and SumFlipw are read but not built here, so they must be filled
// beforehand. Returns the Chi2 of the variances as used.
float Sxtal_R_Factors(int Ipat, int Iph, int mode, int redraw) {
  const int p = Ipat, k = Iph;
  const cm::Phase_Type& ph = cm::Phases(k);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool final_mode = mode == 1, display = mode == 0;
  const bool simulation = cm::Job_Options.Cry == 4;
  const bool flip = pp.Itypdata == 2;
  const int fou = std::abs(pat.Fou);

  // domain fractions F(0..24)
  std::vector<float> F(25, 0.0f);
  const int n_dom = ph.N_Domains;
  if (n_dom > 0) {
    float sum = 0.0f;
    // The fractions of all domains but the last are parameters, and the last takes the rest: with
    // three domains and stored fractions 0.5 and 0.3, F[3] becomes 0.2. F[0] stays 0, so a
    // reflection of code 0 gets no scale from a domain.
    for (int i = 1; i < n_dom && i <= 24; ++i) sum += F[i] = pp.Prof_Par(Scale_Slot(i + 1));
    if (n_dom <= 24) F[n_dom] = 1.0f - sum;
  }
  // With domains the scale is the overall one times the fraction of domain c, where codes above 24
  // share the last place of the table; without domains each code has its own scale parameter.
  const auto scale = [&](int c) { return n_dom > 0 ? pp.Prof_Par(1) * F[std::min(c, 24)] : pp.Prof_Par(Scale_Slot(c)); };
  // The lambda/2 contribution counts as present when its parameter is refined, even from a value
  // of 0, or is fixed above 1.0e-4.
  const bool l2 = pp.Prof_Lcode(35) != 0 || pp.Prof_Par(35) > 1.0e-4f;

  // files and headers of the final pass
  bool prf = false, bad = false, hkl_table = false;
  std::vector<Sorted_Row> rows;
  if (final_mode) {
    if (pat.Prf != 0) {
      run_files::Open_File_By_Code(11, p, -k);
      if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
      prf = true;
      put(Prf_Unit, Title(true));
      put(Prf_Unit, std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                        "        Additional information            ");
    }
    // A simulation takes its observations from the calculated values, so it gets no list of badly
    // fitted reflections; bad stays false and the later writes to the unit are skipped.
    if (!simulation) {
      runtime_units::open_options options;
      options.status = "unknown";
      if (runtime_units::open(Bad_Unit, Run_Code() + "_bad_refl.hkl", options) == 0) {
        bad = true;
        put(Bad_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
        put(Bad_Unit, "  ------------------------------------------------------------");
        put(Bad_Unit, "  => PCR-file:" + Run_Code() + ".pcr");
        put(Bad_Unit, "  => F2cal= scale*Corr*F2");
        put(Bad_Unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
      }
    }
    if (flip && pat.Hkl == 2) {
      run_files::Open_File_By_Code(8, p, 1);
      // A failed opening does not stop the run here, unlike that of the sorted file: the table is
      // left out and the listing still carries the same values.
      hkl_table = run_files::Run_Error_Flag == 0 && runtime_units::unit_opened(Hkl_Unit);
      if (hkl_table) {
        put(Hkl_Unit, " => Flipping Ratios (I+/I-):");
        put(Hkl_Unit, std::string("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
                          "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)");
      }
    }
    if ((fou == 1 || fou == 2) && runtime_units::unit_opened(Fou_Unit) && run_files::Fourier_Phase_Line(fou))
      put(Fou_Unit, format_line("(A,I3,1X,A)", " Phase no.: ", k, ph.Phase_Name.substr(0, 30)));
    listing_header(p, k);
  }
  // The Fourier unit is not opened in this function; if it is not already open, no lines are
  // written and the rest of the pass goes on.
  const bool fourier = final_mode && fou != 0 && runtime_units::unit_opened(Fou_Unit);
  // A reflection that the group of a phase without magnetic scattering makes
  // absent has no calculated amplitude and no phase: it is left out of the
  // Fourier file (the amplitude r Fc given to it was that of the rounding
  // of its zero structure factor, and its deviation, as large as that
  // rounding was small, could fill its field with asterisks, which the
  // merge of the file then dropped, while an absence of an exact zero
  // stayed in it with F 0).
  const int jbt = std::abs(ph.Jbt);
  const bool nuclear = !(jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15);
  const auto absent = [&](const vec3<int>& h) {
    return nuclear && latx_reflections_utilities::hkl_absenti(h, ph.Space_Group);
  };

  // Only the display pass resets and raises this maximum, while the final pass takes its threshold
  // for bad reflections from it. Without an earlier display pass the threshold would rest on
  // whatever value was left there.
  if (display) Max_DelSig = 0.0f;
  // These weighted sums depend on the variances of this pass and are therefore rebuilt here; they
  // are the denominators of the weighted factors below.
  pp.SumF2w = pp.SumF2w_Fund = pp.SumF2w_Sat = 0.0f;
  // A sums |obs - calc|, B the same for amplitudes, C the weighted squares and C_given those
  // squares with the variances before rescaling. The endings _f and _s split them into fundamental
  // reflections and satellites by the vector number of the reflection that closes a cluster.
  float A = 0, B = 0, C = 0, C_given = 0, A_f = 0, B_f = 0, C_f = 0, A_s = 0, B_s = 0, C_s = 0;
  // Calculated sum of the cluster in progress, reset only when an observation closes it.
  float E = 0.0f;
  // Row of the first member of the open cluster; 0 means that none is open, which works because
  // rows count from 1.
  int group_first = 0, companions = 0, npts = 0;
  const int scratch0 = First_Scratch_Row(p);
  // Read before the loop, because the entry is overwritten with the new value at the end of this
  // pass.
  const float chi2_prev = Chi2_Phase(k, p);
  const bool feed_plot = pat.Ls2 == 4 && pat.Ipr >= 0;

  for (int f = Block_Top(k, p); f >= Block_Bottom(k, p); --f) {
    const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
    const int ivk = wa::IHKL(f, p);
    const int c = std::abs(wa::ICOD(f, p));
    const float s = wa::REFS(f, 4, p);
    float V = 0.0f, W = 0.0f, c2 = 0.0f;
    std::string marker = " Excl";
    // A reflection of code 0 adds nothing unless the lambda/2 contribution is in use; V then stays
    // 0, the line is marked as excluded, and a simulation leaves its FOBS as it was.
    if (!(c == 0 && !l2)) {
      const float U = c == 0 ? pp.Prof_Par(Scale_Slot(std::abs(wa::IWW(f, p)))) : scale(c);
      if (l2 && wa::IWW(f, p) != 0) {
        // Companions lie in scratch rows counting down in the order of their parents: with
        // scratch0 1000 the first parent takes row 1000, the second 999. The row is found by count
        // alone, so leaving out a parent here would give all later ones the wrong companion.
        const int hc = scratch0 - companions++;
        c2 = U * pp.Prof_Par(35) * wa::CORR(hc, p) * wa::FF(hc, p);
      }
      V = U * wa::CORR(f, p) * wa::FF(f, p) + c2;
      // The magnetic part is for the listing only; it is already contained in V and is not added
      // to the sum.
      W = U * Magnetic_Part(f, p) * wa::CORR(f, p);
      marker = "     ";
      // Makes the calculated value the observation, for the comparison below and for the file
      // written at the end. A non-negative value also keeps the reflection out of the cluster
      // branch, so that it stands on its own line.
      if (simulation) wa::FOBS(f, p) = V;
    }
    E += V;
    const std::string h4 = format_line("(4I4)", hkl[0], hkl[1], hkl[2], ivk);
    // A negative observation marks a member of a cluster whose measured sum stands on a later
    // reflection. The continue passes over the resets at the end of the loop, so E goes on
    // growing: members of 30 and 20 and a closing one of 50 are compared as 100 with that sum.
    // With ipow 0 a negative value is an observation like any other.
    if (wa::FOBS(f, p) < 0.0f && pp.ipow != 0) {
      // The loop runs downwards, so the first member has the highest row; the Fourier lines later
      // go from there down to the closing reflection.
      if (group_first == 0) group_first = f;
      if (final_mode) {
        if (pp.ipow == 2 || pp.ipow == -2)
          put(Listing_Unit, h4 +
                                Readable_Line("(I6,13X,F13.4,F14.4,20X,2F14.4,F14.5)", wa::MLT(f, p), V, W,
                                              wa::FF(f, p), wa::CORR(f, p), s) +
                                msf_miv(k, f, hkl, ivk) + info(f, p));
        else
          put(Listing_Unit, h4 + Readable_Line("(I6,13X,F13.4,F14.4,14X,F12.5)", wa::ICOD(f, p), V, W, wa::CORR(f, p)) +
                                marker + Readable_Line("(2F14.5)", s, c2) + msf_miv(k, f, hkl, ivk) + info(f, p));
      }
      continue;
    }
    const float Z = wa::FOBS(f, p), sigma = wa::SIGM(f, p);
    float O = Z - E, K = 1.0e20f, q = 1.0f;
    // The limit is in units of sigma: with RMub 2 and sigma 5 an observation of 10 is used and one
    // of 9 is not. For a cluster the code of the closing reflection decides.
    const bool used = Z >= pp.RMub * sigma && c != 0;
    if (!used) {
      O = 0.0f;
      marker = " Excl";
    } else {
      // Points beyond the length of the profile arrays are left out of the plot but still enter
      // the factors.
      if (feed_plot && npts < wa::Y.extent(1)) {
        ++npts;
        wa::Y(npts, p) = Z;
        wa::YC(npts, p) = E;
        wa::TXV(npts, p) = s;
      }
      // Amplitudes are compared as well as intensities: 100 against 81 gives 19 in A and 1 in B.
      // The lower bound of 0 is for weak negative observations, which reach this line when ipow is
      // 0.
      const float dF = std::abs(std::sqrt(std::max(Z, 0.0f)) - std::sqrt(std::abs(E)));
      A += std::abs(O);
      B += dF;
      (ivk != 0 ? A_s : A_f) += std::abs(O);
      (ivk != 0 ? B_s : B_f) += dF;
      K = Variance(p, k, sigma, Z, E, s, 0.04f, q);
      // With RMuc above 0.9 the variance is multiplied by the previous Chi2, and C_given undoes
      // that. For O 6, variance 4, q 1 and a previous Chi2 of 3, the variance becomes 12, C gains
      // 3 and C_given 9, which is 36 / 4.
      const float rescale = pp.RMuc > 0.9f && chi2_prev > 0.1f ? chi2_prev : 1.0f;
      K *= rescale;
      const float wd2 = q * O * O / K;
      C += wd2;
      C_given += wd2 * rescale;
      (ivk != 0 ? C_s : C_f) += wd2;
      // A flipping ratio carries its information in its distance from 1, so a ratio of 1.2 enters
      // the denominator as 0.2. This makes RF2w the R(1-Flip)W factor in the report.
      const float zz = flip ? (Z - 1.0f) : Z;
      pp.SumF2w += q * zz * zz / K;
      (ivk != 0 ? pp.SumF2w_Sat : pp.SumF2w_Fund) += q * zz * zz / K;
      marker = "     ";
    }
    // Signed deviation in units of the variance used, so that its square is the term added to C.
    // An excluded reflection gets 0 and cannot raise the maximum.
    const float D = used ? O * std::sqrt(q / K) : 0.0f;
    const float J = std::abs(D);
    if (display && J > Max_DelSig) Max_DelSig = J;
    if (final_mode) {
      if (pp.ipow == 1) {
        put(Listing_Unit, h4 + Readable_Line("(I6,13X,F13.4,F14.4,14X,F12.5)", wa::ICOD(f, p), V, W, wa::CORR(f, p)) +
                              marker + Readable_Line("(2F14.5)", s, c2) + msf_miv(k, f, hkl, ivk));
        // The line above holds this reflection's own contribution; this second one holds the
        // observation, the sum of the whole cluster and the deviation between them.
        put(Listing_Unit, Readable_Line("(22X,2F13.4,14X,F14.4)", Z, E, D));
      } else if (pp.ipow == 2 || pp.ipow == -2) {
        put(Listing_Unit, h4 + Readable_Line("(I6,13X,F13.4,F14.4,20X,2F14.4,F14.5)", wa::MLT(f, p), V, W, wa::FF(f, p),
                                           wa::CORR(f, p), s) +
                              msf_miv(k, f, hkl, ivk));
        put(Listing_Unit, Readable_Line("(22X,2F13.4,14X,F14.4)", Z, E, D) + marker);
      } else if (flip) {
        // The deviation printed for a flipping ratio is taken against FF and the plain sigma,
        // without the rescaling by Chi2 that D contains.
        const float dflip = (Z - wa::FF(f, p)) / sigma;
        const std::string values = Readable_Line("(I6,8F12.4)", wa::ICOD(f, p), Z, wa::FF(f, p), dflip, wa::GGI(f, p),
                                               wa::CCI(f, p), wa::ASFA(f, p), wa::BSFA(f, p), wa::CORR(f, p)) +
                                   marker + Readable_Line("(2F14.5)", s, wa::GAM(f, p));
        put(Listing_Unit, h4 + values);
        if (hkl_table) put(Hkl_Unit, format_line("(3I4)", hkl[0], hkl[1], hkl[2]) + values);
      } else {
        put(Listing_Unit, h4 + Readable_Line("(I6,2F13.4,2F14.4,F12.5)", wa::ICOD(f, p), Z, V, W, D, wa::CORR(f, p)) +
                              marker + Readable_Line("(2F14.5)", s, c2) + msf_miv(k, f, hkl, ivk));
      }
      if (bad && pp.ipow != 1 && std::abs(pp.ipow) != 2) {
        const float Jb = flip ? std::abs(Z - wa::FF(f, p)) / sigma : J;
        // With a maximum of 5 the list takes deviations above 3. Apart from flipping ratios, an
        // excluded reflection has deviation 0 and does not appear.
        if (Jb > 0.6f * Max_DelSig)
          put(Bad_Unit, h4 + format_line("(I6,2F13.4,F14.4)", wa::ICOD(f, p), Z, V,
                                         flip ? (Z - wa::FF(f, p)) / sigma : D));
      }
      if (prf && used) {
        std::string text = "  " + wa::Sx_Info(f, p);
        text.resize(60, ' ');
        rows.push_back({hkl, ivk, s, Z, flip ? wa::FF(f, p) : E, sigma, D, text});
      }
      if (fourier) {
        std::vector<Fourier_Entry> entries;
        if (flip) {
          // For flipping ratios the amplitude comes from the stored A and B and stands for both
          // observed and calculated value, with a tiny fixed deviation.
          const float a = wa::ASFA(f, p), b = wa::BSFA(f, p), fc = std::sqrt(a * a + b * b);
          entries.push_back({hkl, a, b, fc, fc, wa::FHASEN(f, p) * 57.29578f, s, 1.0e-6f, true});
        } else {
          // One ratio serves the whole cluster, so the measured sum is shared out as the model
          // divides it. For Z 121 and E 100 it is 1.1, and a member with FF 64 gets Fc 8 and Fo
          // 8.8. With nothing calculated the ratio is 1.
          const float r = E > 0.0f ? std::sqrt(std::max(Z, 0.0f) / E) : 1.0f;
          // A reflection outside a cluster has group_first 0 and the loop visits it alone. Members
          // of code 0 and systematic absences are passed over.
          for (int j = group_first != 0 ? group_first : f; j >= f; --j) {
            const int cj = std::abs(wa::ICOD(j, p));
            if (cj == 0 || absent(reflection_lists::Reflection_Indices(wa::IREFS(j, p)))) continue;
            const float fc = std::sqrt(std::max(wa::FF(j, p), 0.0f)), fo = r * fc;
            const float uc = scale(cj) * wa::CORR(j, p);
            // The group's measured F^2 shared in proportion to the calculated
          // ones: F^2 of member j r^2 FF_j with the deviation sigma FF_j / E,
          // sigma / uc for a reflection on its own.
          const float s2 = E > 0.0f ? sigma * wa::FF(j, p) / E : (uc != 0.0f ? sigma / uc : 0.0f);
          // The deviation is kept at 0.1 percent of the amplitude or more, 0.0088 for Fo 8.8, so
          // that a very small sigma does not give a near-zero value.
          const float sigF = std::max(0.001f * fo, integrated_intensities::Amplitude_Deviation(fo, s2));
            entries.push_back({reflection_lists::Reflection_Indices(wa::IREFS(j, p)), wa::ASFA(j, p), wa::BSFA(j, p),
                               fo, fc, wa::FHASEN(j, p) * 57.29578f, wa::REFS(j, 4, p), sigF, true});
          }
        }
        write_fourier(p, fou, entries, marker);
      }
    }
    // Both resets belong to the reflection that closed the cluster, also when it was excluded;
    // otherwise its contributions would run into the next observation.
    group_first = 0;
    E = 0.0f;
  }

  if (final_mode && prf) {
    std::vector<float> svals(rows.size());
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) svals[i] = rows[i].s;
    // The sort fills an index table and leaves the rows in place. Its indices count from 1, hence
    // the i - 1 below.
    if (!rows.empty()) latx_math_general::sort_r(svals, static_cast<int>(rows.size()), order);
    const char* fmt = flip ? "(F12.5,4F12.6,3I4,I5)" : "(F12.5,4F12.2,3I4,I5)";
    for (int i : order) {
      const Sorted_Row& r = rows[static_cast<std::size_t>(i - 1)];
      put(Prf_Unit, format_line(fmt, r.s, r.obs, r.calc, r.sigma, r.dev, r.hkl[0], r.hkl[1], r.hkl[2], r.ivk) +
                        trimmed(r.text));
    }
    runtime_units::close(Prf_Unit);
  }
  if (final_mode) {
    // The merge waits for the last phase, when the lines of the phases before it are in the file
    // too. The flush puts buffered lines into the file before it is read back, and the unit is
    // closed once the file has been rewritten.
    if (pat.Fou == 5 && k == cm::Job_Options.Nph && runtime_units::unit_opened(Fou_Unit)) {
      runtime_units::flush(Fou_Unit);
      reflection_merging::Merge_Fourier_Reflections(Fou_Unit, 1);
      runtime_units::close(Fou_Unit);
    }
    if (bad) runtime_units::close(Bad_Unit);
    if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && ph.Mag_Merge) {
      float rf = 0.0f;
      // The merge writes its own listing and file; the factor it returns in rf is not used further
      // here.
      reflection_merging::Merge_Magnetic_Reflections(p, k, rf);
    }
  }

  // factors
  // A factor over an empty sum (a simulation reads no observations) is 0, not 0/0.
  const auto percent = [](float part, float whole) { return whole > 0.0f ? 100.0f * part / whole : 0.0f; };
  float RF2 = percent(A, pp.SumF2), RF = percent(B, pp.SumF),
              RF2w = pp.SumF2w > 0.0f ? 100.0f * std::sqrt(C / pp.SumF2w) : 0.0f;
  // no more observations than atom parameters: the sum itself, rather than a division by zero or a negative Chi2
  const int freedom = pp.Nobserv - Npar_Atoms(k);
  const float chi2 = freedom > 0 ? C / static_cast<float>(freedom) : C;
  // what the next pass scales the variances by (Rmuc) is the Chi2 of the
  // variances as given, so that a pass scaled by it does not scale the next
  // one by the Chi2 of 1 it gives
  Chi2_Phase(k, p) = freedom > 0 ? C_given / static_cast<float>(freedom) : C_given;
  pp.R_Bragg = RF2;
  // Both flipping factors share A and C with the general ones and differ in the denominator, which
  // is taken as at least 1 so that an empty sum gives no division by zero.
  const float RFlip = 100.0f * A / std::max(1.0f, pp.SumFlip);
  const float RFlipW = 100.0f * std::sqrt(C / std::max(1.0f, pp.SumFlipw));
  float RF2_f = 0, RF_f = 0, RF2w_f = 0, RF2_s = 0, RF_s = 0, RF2w_s = 0;
  if (ph.Nvk > 0) {
    // The split factors stay 0 unless the sum of amplitudes of their class exceeds 1, so a phase
    // with no used satellites reports 0 instead of dividing by an empty sum. The same test guards
    // all three factors of the class.
    if (pp.SumF_Fund > 1.0f) {
      RF2_f = 100.0f * A_f / pp.SumF2_Fund;
      RF_f = 100.0f * B_f / pp.SumF_Fund;
      RF2w_f = 100.0f * std::sqrt(C_f / pp.SumF2w_Fund);
    }
    if (pp.SumF_Sat > 1.0f) {
      RF2_s = 100.0f * A_s / pp.SumF2_Sat;
      RF_s = 100.0f * B_s / pp.SumF_Sat;
      RF2w_s = 100.0f * std::sqrt(C_s / pp.SumF2w_Sat);
    }
  }

  // reports
  const char* powder_block =
      "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";
  const char* intens_block =
      "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)";
  const std::string flip_block =
      std::string("(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/") +
      "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/" +
      "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/" +
      "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";
  // Tests ipow before the data type, like the listing. The values must follow the order of the
  // fields in the chosen format; the flipping block prints RF2 and RF2w as its R(1-Flip) factors.
  const auto block = [&](int unit) {
    if (std::abs(pp.ipow) >= 2) runtime_io::write_formatted(unit, powder_block, k, RF2, RF2w, chi2);
    else if (flip) runtime_io::write_formatted(unit, flip_block, k, RFlip, RFlipW, RF2, RF2w, chi2);
    else runtime_io::write_formatted(unit, intens_block, k, RF2, RF2w, RF, chi2);
  };
  if (final_mode) {
    const std::string dash = "     " + std::string(53, '-');
    for (int unit : {Listing_Unit, Summary_Unit}) {
      // A unit that is not open is passed over, so the report works with either output missing.
      if (!runtime_units::unit_opened(unit)) continue;
      put(unit, "");
      put(unit, dash);
      put(unit, format_line("(A,I3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", p));
      put(unit, dash);
    }
    for (int unit : {Summary_Unit, Listing_Unit})
      if (runtime_units::unit_opened(unit)) block(unit);
    if (std::abs(pp.ipow) < 2 && !flip && ph.Nvk > 0) {
      const std::pair<const char*, float> fund[] = {{" =>    RF2 - fundamental reflections: ", RF2_f},
                                                    {" =>    RF  - fundamental reflections: ", RF_f},
                                                    {" =>    RF2w- fundamental reflections: ", RF2w_f}};
      const std::pair<const char*, float> sat[] = {{" =>    RF2 - satellite   reflections: ", RF2_s},
                                                   {" =>    RF  - satellite   reflections: ", RF_s},
                                                   {" =>    RF2w- satellite   reflections: ", RF2w_s}};
      for (const auto* group : {fund, sat})
        for (int unit : {Summary_Unit, Listing_Unit})
          if (runtime_units::unit_opened(unit))
            for (int i = 0; i < 3; ++i) put(unit, format_line("(A,G10.3)", group[i].first, group[i].second));
    }
  } else if (display) {
    using run_messages::Put_Message_Values;
    Put_Message_Values(" => Phase:", k, 0.0f, 1);
    if (flip) {
      Put_Message_Values(" =>    R(Flip)   -factor : ", 0, RFlip, 2);
      Put_Message_Values(" =>    R(Flip)W  -factor : ", 0, RFlipW, 2);
      Put_Message_Values(" =>    R(1-Flip) -factor : ", 0, RF2, 2);
      Put_Message_Values(" =>    R(1-Flip)W-factor : ", 0, RF2w, 2);
      Put_Message_Values(" =>    Chi2(I+/I-)       : ", 0, chi2, 2);
    } else {
      Put_Message_Values(" =>    RF2 -factor : ", 0, RF2, 2);
      Put_Message_Values(" =>    RF2w-factor : ", 0, RF2w, 2);
      if (std::abs(pp.ipow) < 2) Put_Message_Values(" =>    RF  -factor : ", 0, RF, 2);
      Put_Message_Values(" =>    Chi2(Intens): ", 0, chi2, 2);
    }
    // The display pass shows the factors as messages and repeats them as a block in the listing if
    // that is open.
    if (runtime_units::unit_opened(Listing_Unit)) block(Listing_Unit);
    if (!flip && std::abs(pp.ipow) < 2 && ph.Nvk > 0) {
      Put_Message_Values(" => RF2-satellites : ", 0, RF2_s, 2);
      Put_Message_Values(" => RF -satellites : ", 0, RF_s, 2);
    }
  }
  // Comes after the loop, when npts holds the number of points stored in the profile arrays.
  if (feed_plot) detail::Show_Intensity_Plot(p, npts, redraw);
  // Does not depend on the mode: each call in a simulation replaces the file with the values of
  // that pass.
  if (simulation) write_simulated_int_file(p, k);
  // This is the Chi2 with rescaled variances, whereas Chi2_Phase keeps the one with the variances
  // as given; the two agree when no rescaling took place.
  return chi2;
}

namespace detail {

// Does nothing for a pattern other than the plotted one, whose point count is also left as it was.
void Show_Intensity_Plot(int p, int npts, int redraw) {
  if (p != cm::Job_Options.Plot_Pattern) return;
  cm::Patterns(p).NPTS = npts;
  // The redraw hook may be unset, as in a run without a display; calling an empty std::function
  // would throw.
  if (lsq_cycles::Shell.Refresh_Pattern_Plot) lsq_cycles::Shell.Refresh_Pattern_Plot(redraw);
}

}  // namespace detail

}  // namespace sxtal_intensities
