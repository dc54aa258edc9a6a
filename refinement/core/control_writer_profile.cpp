// The control-file writer: the profile block of a phase in every pattern it
// contributes to: scale factors or domain fractions, extinction or peak
// widths, cell, orientation and asymmetry, second-wavelength widths, shape or
// absorption, peak shifts, size and strain, TLS and special reflections.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "control_writer.h"
#include "control_writer_internal.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace control_writer::detail {

namespace {

using namespace control_model;
namespace rd = run_dimensions;

// The slots of the domain fractions 1..23 (those of Scale2..Scale24).
constexpr std::array<int, 23> Fraction_Slots{2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                             27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// A value record and a code record of listed slots: (nF<w>.<d>) and (nF<w>.<c>).
void slot_pair(const Phase_Pattern_Type& kp, const std::vector<int>& list, const std::string& value_edit,
               const std::string& code_edit) {
  std::vector<float> v, c;
  for (const int s : list) {
    v.push_back(kp.Prof_Par(s));
    c.push_back(kp.Prof_Code(s));
  }
  const std::string n = std::to_string(list.size());
  put("(" + n + value_edit + ")", v);
  put("(" + n + code_edit + ")", c);
}

std::vector<int> run(int first, int count) {
  std::vector<int> r;
  for (int s = first; s < first + count; ++s) r.push_back(s);
  return r;
}

// ------------------------------------------------------------ domain block

std::string domain_header(std::string_view start, int first, int last, bool two_digits) {
  std::string header(start);
  for (int k = first; k <= last; ++k)
    header += two_digits ? runtime_format::format_line("(A,I2)", "       Dom", k)
                         : runtime_format::format_line("(A,I1)", "        Dom", k);
  return header;
}

void write_domain_block(int k, int n) {
  const Phase_Type& ph = Phases(k);
  const Phase_Pattern_Type& kp = Phase_Patterns(k, n);
  const int nd = ph.N_Domains;
  if (nd < 1 || nd > 24) return;
  std::array<float, 24> fraction{};
  float sum = 0.0f;
  for (int i = 1; i < nd; ++i) {
    fraction[i - 1] = kp.Prof_Par(Fraction_Slots[i - 1]);
    sum += fraction[i - 1];
  }
  fraction[nd - 1] = 1.0f - sum;
  const auto fractions = [&](int first, int last) {
    return std::span<const float>(fraction.data() + first - 1, static_cast<std::size_t>(last - first + 1));
  };
  const auto codes = [&](std::vector<int> list) {
    std::vector<float> c;
    for (const int s : list) c.push_back(kp.Prof_Code(s));
    return c;
  };
  if (nd <= 6) {
    line(lsu::trim(domain_header("!    Scale   ", 1, nd, false)));
    put("(1X,G12.4,6F12.6)", kp.Prof_Par(1), fractions(1, nd));
    put("(1X,6F12.2)", codes(nd <= 5 ? run(1, nd) : std::vector<int>{1, 2, 3, 4, 5, 12}));
    return;
  }
  line(lsu::trim(domain_header("!    Scale   ", 1, 5, false)));
  put("(1X,G12.4,5F12.6/1X,6F12.2)", kp.Prof_Par(1), fractions(1, 5), codes({1, 2, 3, 4, 5, 12}));
  const auto last_group = [&](int first, const std::vector<int>& code_slots) {
    line(lsu::trim(domain_header("!", first, nd, true)));
    put("(1X,7F12.6)", fractions(first, nd));
    put("(1X,6F12.2)", codes(code_slots));
  };
  const auto full_group = [&](int first, int code_first) {
    line(lsu::trim(domain_header("!", first, first + 5, true)));
    put("(1X,6F12.6/1X,6F12.2)", fractions(first, first + 5), codes(run(code_first, 6)));
  };
  if (nd <= 12) {
    last_group(6, run(20, nd - 6));
  } else if (nd <= 18) {
    full_group(6, 20);
    last_group(12, run(26, nd - 12));
  } else {
    full_group(6, 20);
    full_group(12, 26);
    last_group(18, {32, 33, 34, 36, 37, 38});
  }
}

void write_scale_factors(const Phase_Pattern_Type& kp) {
  const latx::barray1<float>& v = kp.Prof_Par;
  const latx::barray1<float>& c = kp.Prof_Code;
  const int nsf = kp.Num_ScaleFact;
  if (nsf == 0) {
    line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    put("(6G12.4/6F12.2)", v(1), v(2), v(3), v(4), v(5), v(12), c(1), c(2), c(3), c(4), c(5), c(12));
    return;
  }
  line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
  put("(6G12.4,I6/6F12.2)", v(1), v(2), v(3), v(4), v(5), v(12), nsf, c(1), c(2), c(3), c(4), c(5), c(12));
  const auto group = [&](std::string_view header, const std::vector<int>& list) {
    line(header);
    slot_pair(kp, list, "G12.4", "F12.2");
  };
  if (nsf >= 7) group("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ", run(20, 6));
  if (nsf >= 13) group("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ", run(26, 6));
  if (nsf >= 19) group("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ", {32, 33, 34, 36, 37, 38});
}

void write_cell_lines(int k, int n) {
  const Phase_Pattern_Type& kp = Phase_Patterns(k, n);
  put("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  put("(6F11.6,3X,A/6F11.5)", kp.Cell_Par, lsu::trim(Phases(k).Cell_Info), slots(kp.Prof_Code, 6, 6));
}

// --------------------------------------------------- orientation and shifts

// The instrumental S_L, D_L that a constant-wavelength pattern's resolution
// file adds to those of profiles 7 and 12: a comment under the header, the
// values' line keeping the phase's own.
void write_instrumental_asymmetry(int n, const Phase_Pattern_Type& kp) {
  const Pattern_Type& pat = Patterns(n);
  if (pat.Res == 0 || pat.Uni != 0 || (kp.Npr != 7 && kp.Npr != 12)) return;
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(n);
  const resolution_file::Irf_List_Type& list = resolution_file::Irf_Lists(n);
  if (list.Given[static_cast<std::size_t>(resolution_file::Irf_Shift)] ||
      list.Given[static_cast<std::size_t>(resolution_file::Irf_DL)])
    line("!  Instrumental S_L & D_L interpolated from list in IRF file (Only the phase's values are refined)");
  else if (irf.Irf_Asym_Given)
    put("(A,2F9.5,A)", "!  Instr. par. + phase's S_L, D_L:", irf.Asym[0] + kp.Prof_Par(41),
        irf.Asym[1] + kp.Prof_Par(42), " <- Only the phase's values are refined");
}

void write_orientation_lines(int n, const Phase_Pattern_Type& kp) {
  const Pattern_Type& pat = Patterns(n);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(n);
  if (pat.Uni == 1) {
    line(kp.Npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                      : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (pat.Res != 0) {
      if (irf.Alf_Bet_From_List)
        line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        put("(A,4F12.6,A)", "!  Instr. par. + shifts:", irf.Alfbe[0] + kp.Prof_Par(14), irf.Alfbe[1] + kp.Prof_Par(35),
            irf.Alfbe[2] + kp.Prof_Par(36), irf.Alfbe[3] + kp.Prof_Par(37), " <- Only shifts are refined");
    }
    slot_pair(kp, {12, 13, 14, 35, 36, 37}, "F12.6", "F12.2");
    if (kp.Npr == 10) {
      line("!     alph0t      beta0t      alph1t      beta1t");
      if (pat.Res != 0)
        put("(A,4F12.6,A)", "!  Instr. par. + shifts:", irf.Alfbt[0] + kp.Prof_Par(60), irf.Alfbt[1] + kp.Prof_Par(61),
            irf.Alfbt[2] + kp.Prof_Par(62), irf.Alfbt[3] + kp.Prof_Par(63), " <- Only shifts are refined");
      slot_pair(kp, run(60, 4), "F12.6", "F12.2");
    }
  } else if (kp.Npr == 7) {
    line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    write_instrumental_asymmetry(n, kp);
    slot_pair(kp, {12, 13, 14, 35, 36, 37, 41, 42}, "F9.5", "F9.2");
  } else {
    line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    slot_pair(kp, {12, 13, 14, 35, 36, 37}, "F9.5", "F9.2");
  }
}

void write_multi_axial_lines(int n, const Phase_Pattern_Type& kp) {
  const int nor = Patterns(n).Nor;
  if (nor < 2) return;
  if (nor == 2) {
    line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
    put("(I6)", kp.naxes);
  } else if (nor == 3) {
    line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
    put("(2I6)", kp.naxes, kp.N_Int_steps);
  }
  line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  for (int k = 1; k <= std::clamp(kp.naxes, 0, 5); ++k) {
    const int md = 85 + 2 * (k - 1);
    put("(3F6.2,2(F12.4,F9.3))", kp.PO_Axis(1, k), kp.PO_Axis(2, k), kp.PO_Axis(3, k), kp.Prof_Par(md),
        kp.Prof_Code(md), kp.Prof_Par(md + 1), kp.Prof_Code(md + 1));
  }
}

void write_shape_line(int n, const Phase_Pattern_Type& kp) {
  if (!(kp.Npr == 4 || kp.Npr >= 8)) return;
  const float v1 = kp.Prof_Par(41), c1 = kp.Prof_Code(41), v2 = kp.Prof_Par(42), c2 = kp.Prof_Code(42);
  if (Patterns(n).Job == -1) {
    line("!Absorption correction parameters");
    put("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", v1, c1, v2, c2);
    return;
  }
  line(kp.Npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
  write_instrumental_asymmetry(n, kp);
  put("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", v1, c1, v2, c2);
}

void write_shift_lines(int k, const Phase_Pattern_Type& kp) {
  const Phase_Type& ph = Phases(k);
  if (ph.Sol != 1) return;
  line("!   Shift1    Shift2    Shift3    ModS");
  put("(3F10.5,i8/3F10.2)", slots(kp.Prof_Par, 38, 3), ph.ModS, slots(kp.Prof_Code, 38, 3));
  const int mods = ph.ModS;
  if (iabs(mods) == 1) {
    put("(3F8.4,12X,A)", ph.Shift_Axis(1), ph.Shift_Axis(2), ph.Shift_Axis(3), " Shift-cos(1) or Shift-sin(-1) axis");
  } else if ((mods >= 101 && mods <= 114) || mods == -102) {
    for (const auto& [comment, list] : Shift_Coefficient_Lines(mods)) {
      line(comment);
      slot_pair(kp, list, "F12.5", "F12.2");
    }
  } else if (mods <= -2) {
    line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    for (int c = 1; c <= std::min(-mods, 10); ++c)
      put("(1(13X,5I7,F12.5,F10.3))", std::span<const int>(&ph.Shift_Cond(1, c), 5), kp.Prof_Par(63 + c),
          kp.Prof_Code(63 + c));
  }
}

// ------------------------------------------------------- size and strain

std::vector<std::pair<std::string, std::vector<int>>> size_sets(int model) {
  switch (model) {
    case 15:
      return {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", run(51, 6)},
              {"!   Y42-       Y44+        Y44-", run(57, 3)}};
    case 16:
      return {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", run(51, 6)}, {"!   Y66+ ", run(57, 1)}};
    case 17: return {{"!   K00        K41         K61        K62         K81 ", run(51, 5)}};
    case 18: return {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", run(51, 6)}};
    case 19: return {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", run(51, 6)}};
    case 20: return {{"!   Y00        Y20         Y40        Y43+        Y43- ", run(51, 5)}};
    case 21:
      return {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", run(51, 6)},
              {"!   Y64+       Y64-+ ", run(57, 2)}};
    case 22: return {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", run(51, 6)}};
    default: return {};
  }
}

// The strain coefficient sets of a Laue class: harmonics (Str 4) or quartic terms.
std::vector<std::pair<std::string, std::vector<int>>> strain_sets(int model, bool harmonics) {
  using Sets = std::vector<std::pair<std::string, std::vector<int>>>;
  const std::string cubic_y = "!       Y00           Y20           Y40           Y43-  (Strain)";
  const std::string trigonal_y2 = "!       Y60           Y63-          Y66+                (Strain)";
  if (harmonics) {
    switch (model) {
      case -2:
        return Sets{{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", run(18, 5)},
                    {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", run(23, 4)}};
      case 1:
        return Sets{{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", run(18, 5)},
                    {"!     Y22-                                                         (Strain)", run(23, 1)}};
      case 2:
        return Sets{{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", run(18, 5)},
                    {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", run(23, 4)}};
      case 3:
        return Sets{{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", run(18, 6)}};
      case 4:
        return Sets{{"!       Y00           Y20           Y40           Y44+  (Strain)", run(18, 4)},
                    {"!       Y44-          Y60           Y64+          Y64-  (Strain)", run(22, 4)}};
      case 5:
        return Sets{{"!       Y00           Y20           Y40           Y44+   (Strain)", run(18, 4)},
                    {"!       Y60           Y64+                               (Strain)", run(22, 2)}};
      case 6:
      case 8:
        return Sets{{"!       Y00           Y20           Y40           Y43+   (Strain)", run(18, 4)},
                    {"!       Y43-                                             (Strain)", run(22, 1)}};
      case 7:
      case 9:
      case 10: return Sets{{cubic_y, run(18, 4)}, {trigonal_y2, run(22, 3)}};
      case 11:
        return Sets{{"!       Y00           Y20           Y40           Y60     (Strain)", run(18, 4)},
                    {"!       Y66+          Y66-                                (Strain)", run(22, 2)}};
      case 12:
        return Sets{{"!       Y00           Y20           Y40           Y60      (Strain)", run(18, 4)},
                    {"!       Y66+                                               (Strain)", run(22, 1)}};
      case 13: return Sets{{"!         K00            K41           K61           K62           K81   (Strain)", run(18, 5)}};
      case 14: return Sets{{"!          K00           K41           K61           K81   (Strain)", run(18, 4)}};
      default: return {};
    }
  }
  const std::string tetragonal = "!       S_400         S_004         S_220         S_202";
  const std::string rhombohedral = "!       S_400         S_004         S_112         S_211";
  const std::string hexagonal = "!       S_400         S_004         S_112";
  const std::string cubic = "!       S_400         S_220";
  switch (model) {
    case -2:
      return Sets{{"!       S_400         S_040         S_004         S_220         S_202", run(18, 5)},
                  {"!       S_022         S_112         S_310         S_130", run(23, 4)}};
    case 1:
      return Sets{{"!   S_400         S_040         S_004         S_220         S_202", run(18, 5)},
                  {"!   S_022         S_211         S_121         S_112         S_310", run(23, 5)},
                  {"!   S_301         S_130         S_103         S_013         S_031", run(28, 5)}};
    case 2:
      return Sets{{"!   S_400         S_040         S_004         S_220         S_202", run(18, 5)},
                  {"!       S_022         S_121         S_301         S_103", run(23, 4)}};
    case 3: return Sets{{"!      S_400        S_040        S_004        S_220        S_202        S_022", run(18, 6)}};
    case 4: case 5: return Sets{{tetragonal, run(18, 4)}};
    case 6: case 7: return Sets{{rhombohedral, run(18, 4)}};
    case 8: case 9: case 10: case 11: case 12: return Sets{{hexagonal, run(18, 3)}};
    case 13: case 14: return Sets{{cubic, run(18, 2)}};
    default: return {};
  }
}

// The quadratic-form size line: slots 51..56 and their codes as `slots` holds them.
void write_quadratic_size(const std::vector<float>& slots, bool column_line) {
  line(column_line ? "! Generalised size parameters (quadratic form): " : "! Generalised size parameters (quadratic form):");
  if (column_line) line("!      h2           k2           l2          2hk          2hl          2kl");
  put("(6G13.5/6F13.2)", std::span<const float>(slots.data(), 6), std::span<const float>(slots.data() + 6, 6));
}

void write_twelve_strains(const Phase_Pattern_Type& kp, std::string_view comment) {
  line(comment);
  put("(6G13.5/6F13.2)", slots(kp.Prof_Par, 21, 6), slots(kp.Prof_Code, 21, 6));
  put("(6G13.5/6F13.2)", slots(kp.Prof_Par, 27, 6), slots(kp.Prof_Code, 27, 6));
}

void write_size_strain_lines(int k, int n, const Phase_Pattern_Type& kp) {
  const Phase_Type& ph = Phases(k);
  const int str = ph.Str, size = ph.Size_Model, strain = ph.Strain_Model;
  if (str < 2 || str == 4) {
    if (iabs(size) == 1) {
      put("(3F8.4,12X,A)", ph.Size_Axis(1), ph.Size_Axis(2), ph.Size_Axis(3), " Platelet-Needle vector (Size)");
    } else if (size >= -9 && size <= -2) {
      line("! Selective Size-Broadening:");
      line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
      for (int c = 1; c <= -size; ++c)
        put("(1(3I3,4X,5F7.2,F12.5,F10.3))", std::span<const int>(&ph.Size_Cond_Hkl(1, c), 3),
            std::span<const float>(&ph.Size_Cond_N(1, c), 5), kp.Prof_Par(50 + c), kp.Prof_Code(50 + c));
    } else if (iabs(size) >= 15 && size != 30) {
      const auto sets = size_sets(iabs(size));
      if (sets.empty()) slot_pair(kp, run(51, 6), "F11.6", "F11.2");
      for (const auto& [comment, list] : sets) {
        line(comment);
        slot_pair(kp, list, "F11.6", "F11.2");
      }
    }
    if (str == 0 && strain == 7)
      put("(3F8.4,12X,A)", ph.Strain_Axis(1), ph.Strain_Axis(2), ph.Strain_Axis(3), " Axial vector for microstrains");
    if (str == 0 && strain >= 9) {
      line("! 5 additional strain parameters (IstrainModel>8)");
      put("(5F14.5/5F14.2)", slots(kp.Prof_Par, 21, 5), slots(kp.Prof_Code, 21, 5));
    }
  }
  const std::vector<float> size_form = control_reader::Slots_Of(k, n, 51, 6);
  // (a line that the lines of Str 3 or -1 may give again)
  if (str == 2 || size == 30) write_quadratic_size(written_line_slots(k, n, kp.Size_Form_In_File, 51, size_form), true);
  if (iabs(str) == 1 || str == 4) {
    if (strain == 0) {
      write_twelve_strains(kp, "! 12 General strain parameters:");
    } else {
      if (str == -1) write_quadratic_size(size_form, false);
      for (const auto& [comment, list] : strain_sets(strain, str == 4)) {
        line(comment);
        if (strain == 3) slot_pair(kp, list, "F13.6", "F13.2");
        else if (strain == 2 && str != 4 && list.front() == 18) slot_pair(kp, list, "F14.6", "F14.6");
        else slot_pair(kp, list, "F14.6", "F14.2");
      }
    }
  } else if (str == 3) {
    write_quadratic_size(size_form, false);
    write_twelve_strains(kp, "! 12 Additional strain parameters:");
  }
  if (strain != 0 && kp.Npr >= 7) {
    line("!  Lorentzian strain coeff.+ code ");
    put("(2F14.5)", kp.Prof_Par(33), kp.Prof_Code(33));
  }
}

void write_special_reflections(int k, int n, const Phase_Pattern_Type& kp) {
  if (kp.Nsp_Ref <= 0 || !kp.Spec_Ref_Hkl.allocated()) return;
  line("! Special reflections: ");
  line("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      "
       "Code     Del_Y/gam2     Code");
  const std::string format = Patterns(n).Uni == 1 ? "(3i4,i5,2f12.3,4(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
  int s = Phases(k).Last_Prof_Slot + 1;
  for (int j = 1; j < k; ++j) s += 5 * std::max(Phase_Patterns(j, n).Nsp_Ref, 0);
  for (int r = 1; r <= std::min(kp.Nsp_Ref, kp.Spec_Ref_Hkl.extent(2)) && s + 4 <= Prof_Slots; ++r, s += 5) {
    const latx::barray1<float>& v = kp.Prof_Par;
    const latx::barray1<float>& c = kp.Prof_Code;
    put(format, std::span<const int>(&kp.Spec_Ref_Hkl(1, r), 4), v(s), c(s), v(s + 1), c(s + 1), v(s + 2), c(s + 2),
        v(s + 3), c(s + 3), v(s + 4), c(s + 4));
  }
}

// ------------------------------------------------------ one pattern block

void write_integrated_block(int k, int n, const Phase_Pattern_Type& kp, int irf_read) {
  const Phase_Type& ph = Phases(k);
  put("(A,I3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", n);
  if (ph.N_Domains != 0) {
    line("!  Scale Factor + Domain Fractions ");
    write_domain_block(k, n);
  } else {
    line("!  Scale Factors ");
    write_scale_factors(kp);
  }
  line("!  Extinction Parameters ");
  put("(A,A)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
  put("(7G11.4,I4/7F11.2)", slots(kp.Prof_Par, 13, 7), ph.Ext_Model, slots(kp.Prof_Code, 13, 7));
  if (iabs(irf_read) != 4 && (kp.Npr == 11 || Patterns(n).Uni == 1)) {
    line("!       Ur        Vr         Wr        Etar0       Xr   ");
    put("(5F11.6/5F11.2)", slots(kp.Prof_Par, 46, 5), slots(kp.Prof_Code, 46, 5));
  }
  write_cell_lines(k, n);
  line("! x-Lambda/2  +          Not yet used parameters");
  put("(5F12.5/5F12.2)", slots(kp.Prof_Par, 35, 5), slots(kp.Prof_Code, 35, 5));
}

void write_profile_layout(int k, int n, const Phase_Pattern_Type& kp) {
  const Phase_Type& ph = Phases(k);
  const Pattern_Type& pat = Patterns(n);
  const resolution_file::Resolution_Type& irf = resolution_file::Resolution_Data(n);
  const latx::barray1<float>& v = kp.Prof_Par;
  const latx::barray1<float>& c = kp.Prof_Code;
  // Str1 to Str3 are slots 18 to 20 unless a set of strain lines gives them (Str 1, -1 or 4 of a Laue class)
  const bool strain_set = (std::abs(ph.Str) == 1 || ph.Str == 4) &&
                          ((ph.Strain_Model >= 1 && ph.Strain_Model <= 14) || ph.Strain_Model == -2);
  const bool strains = !strain_set;
  const std::vector<float> str = written_line_slots(k, n, kp.Str_In_File, 18,
                                                    strains ? control_reader::Slots_Of(k, n, 18, 3) : std::vector<float>(6));
  const bool lorsiz = ph.Size_Model <= 14 && !(ph.Size_Model >= -9 && ph.Size_Model <= -2);
  const std::vector<float> lorsiz_written =
      written_line_slots(k, n, kp.LorSiz_In_File, 51, {lorsiz ? v(51) : 0.0f, lorsiz ? c(51) : 0.0f});
  const float lv = lorsiz_written[0], lc = lorsiz_written[1];
  put("(A,I3)", "!-------> Profile Parameters for Pattern #", n);
  if (pat.Uni == 1) {
    put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
    put("(G12.5,5F9.4,I8/F12.5,5F9.2)", v(1), written_shape1(k, n), v(2), str[0], str[1], str[2], ph.Strain_Model, c(1), c(17), c(2),
        str[3], str[4], str[5]);
    put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
    if (pat.Res != 0) {
      if (irf.Sig_Gam_From_List)
        line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        put("(A,F10.3,2F11.3,A)", "!", irf.Sigma[0] + v(3), irf.Sigma[1] + v(4), irf.Sigma[2] + v(5),
            " <- Instr. par. + shifts. Only shifts are refined");
    }
    put("(7F11.3,I4/7F11.2)", v(3), v(4), v(5), v(15), v(16), v(34), lv, ph.Size_Model, c(3), c(4), c(5), c(15),
        c(16), c(34), lc);
    put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
    if (pat.Res != 0) {
      if (irf.Sig_Gam_From_List)
        line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        put("(A,F9.3,2F10.3,A)", "!", irf.Gamma[0] + v(46), irf.Gamma[1] + v(47), irf.Gamma[2] + v(48),
            " <- Instr. par. + shifts. Only shifts are refined");
    }
    put("(5F10.3/5F10.2)", slots(v, 46, 5), slots(c, 46, 5));
  } else {
    put("(A,A)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
    put("(G12.5,5F10.5,I8/F12.5,5F10.3)", v(1), written_shape1(k, n), v(2), str[0], str[1], str[2], ph.Strain_Model, c(1), c(17),
        c(2), str[3], str[4], str[5]);
    if (kp.Npr == 11)
      put("(A,A)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
    else
      put("(A,A)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
    if (pat.Res != 0 && pat.Uni == 2 && irf.Sig_Gam_From_List)
      line("!  Instrumental sigma & gamma interpolated from list in IRF file (Only sample contribution is refined)");
    put("(7F11.6,I5/7F11.3)", v(3), v(4), v(5), v(15), v(16), v(34), lv, ph.Size_Model, c(3), c(4), c(5), c(15),
        c(16), c(34), lc);
    if (kp.Npr == 11) {
      line("!       Ur        Vr         Wr        Etar0       Xr   ");
      put("(5F11.6/5F11.2)", slots(v, 46, 5), slots(c, 46, 5));
    }
  }
  write_cell_lines(k, n);
  write_orientation_lines(n, kp);
  if (kp.Ph_Shift != 0) {
    line("!      Zero_ph      SyCos_ph      SySin_ph ");
    put("(3F14.6)", slots(v, 95, 3));
    put("(3F14.6)", slots(c, 95, 3));
  }
  write_multi_axial_lines(n, kp);
}

void write_pattern_block(int k, int n) {
  const Phase_Type& ph = Phases(k);
  const Phase_Pattern_Type& kp = Phase_Patterns(k, n);
  if (Integrated_Block(k, n)) write_integrated_block(k, n, kp, control_reader::Irf_As_Read(k, n, written_irf(k, n)));
  else write_profile_layout(k, n, kp);
  if (Patterns(n).Ratio_Neg == 1 && wavelength_line_read(n)) {
    line("!Additional U,V,W parameters for Lambda2");
    put("(3F11.6,A/3F11.6)", slots(kp.Prof_Par, 43, 3), "   <--  U2,V2,W2 for lambda(2) ", slots(kp.Prof_Code, 43, 3));
  }
  write_shape_line(n, kp);
  write_shift_lines(k, kp);
  write_size_strain_lines(k, n, kp);
  if (ph.Furth != 0 && iabs(ph.Jbt) == 4) {
    line("! TLS parameters: ");
    for (int j = 1; j <= std::min(ph.Furth, Prof_Slots - 97); ++j)
      put("(A,F14.6,F14.6)", ph.Furth_Name(j), kp.Prof_Par(97 + j), kp.Prof_Code(97 + j));
  }
  write_special_reflections(k, n, kp);
}

}  // namespace

void write_profile_blocks(int k) {
  for (int n = 1; n <= rd::NUM_PATT; ++n)
    if (Phase_Patterns(k, n).Cont != 0) write_pattern_block(k, n);
}

}  // namespace control_writer::detail

namespace control_writer {

bool Integrated_Block(int k, int p) {
  // by the Irf that the reading makes of the one written (a job that is no
  // powder profile reads every phase's intensities integrated)
  const int irf_read = control_reader::Irf_As_Read(k, p, detail::written_irf(k, p));
  return core_numbers::iabs(irf_read) == 4 || control_model::Job_Options.Cry == 4;
}

std::vector<std::pair<std::string, std::vector<int>>> Shift_Coefficient_Lines(int mods) {
  using detail::run;
  const std::string fourth1 = "!   D4_400      D4_040      D4_004      D4_220      D4_202";
  const std::string tetragonal = "!   D4_400      D4_004      D4_220      D4_202 ";
  const std::string rhombohedral = "!   D4_400      D4_004      D4_112      D4_211";
  const std::string hexagonal = "!   D4_400      D4_004      D4_112";
  switch (mods) {
    case 101:
      return {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", run(64, 6)},
              {fourth1, run(70, 5)},
              {"!   D4_022      D4_211      D4_121      D4_112      D4_310", run(75, 5)},
              {"!   D4_301      D4_130      D4_103      D4_013      D4_031", run(80, 5)}};
    case 102:
      return {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", run(64, 4)},
              {fourth1, run(70, 5)},
              {"!   D4_022      D4_121      D4_301      D4_103", run(75, 4)}};
    case -102:
      return {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", run(64, 4)},
              {fourth1, run(70, 5)},
              {"!   D4_022      D4_112      D4_310      D4_130", run(75, 4)}};
    case 103:
      return {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", run(64, 3)},
              {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", run(70, 6)}};
    case 104: return {{"!   D2_200      D2_002     (Laue:4/m)", run(64, 2)}, {tetragonal, run(70, 4)}};
    case 105: return {{"!   D2_200      D2_002     (Laue:4/mmm) ", run(64, 2)}, {tetragonal, run(70, 4)}};
    case 106: return {{"!   D2_200      D2_002     (Laue:-3 R)  ", run(64, 2)}, {rhombohedral, run(70, 4)}};
    case 107: return {{"!   D2_200      D2_002     (Laue:-3m R)", run(64, 2)}, {rhombohedral, run(70, 4)}};
    case 108: return {{"!   D2_200      D2_002     (Laue:-3 H)", run(64, 2)}, {hexagonal, run(70, 3)}};
    case 109: return {{"!   D2_200      D2_002     (Laue:-3m1)", run(64, 2)}, {hexagonal, run(70, 3)}};
    case 110: return {{"!   D2_200      D2_002     (Laue:-31m)", run(64, 2)}, {hexagonal, run(70, 3)}};
    case 111: return {{"!   D2_200      D2_002     (Laue:6/m)", run(64, 2)}, {hexagonal, run(70, 3)}};
    case 112: return {{"!   D2_200      D2_002     (Laue:6/mmm)", run(64, 2)}, {hexagonal, run(70, 3)}};
    case 113: return {{"!   D2_200     (Laue: m3)", run(64, 1)}, {"!   D4_400      D4_220    ", run(70, 2)}};
    case 114: return {{"!   D2_200     (Laue: m3m)", run(64, 1)}, {"!   D4_400      D4_220    ", run(70, 2)}};
    default: return {};
  }
}

}  // namespace control_writer
