// The lookup lists of the resolution function and the listing of what a
// pattern's resolution file gave.
#include "resolution_function.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace resolution_function {

namespace {

namespace lsu = latx_string_utilities;
namespace wa = work_arrays;

// Unit of the listing. List_Resolution_Function tests at its entry that the unit is open, and the
// writes through put below rest on that one test.
constexpr int Listing_Unit = 7;

void put(const std::string& line) { runtime_units::write_line(Listing_Unit, line); }

// The profile functions of the phases that contribute to pattern p.
std::set<int> profiles_of(int p) {
  // A set, since several phases may share a profile and the callers only ask whether a code
  // occurs. With a pattern Npr of 7 and phases of Npr 0, 12 and 9, the last with Cont 0, the
  // result is {7, 12}.
  std::set<int> codes;
  for (int k = 1; k <= control_model::Job_Options.Nph; ++k) {
    const control_model::Phase_Pattern_Type& kp = control_model::Phase_Patterns(k, p);
    // A phase Npr of 0 stands for the pattern's own Npr, so the fallback must be resolved here; a
    // bare 0 would match none of the codes tested below.
    if (kp.Cont != 0) codes.insert(kp.Npr != 0 ? kp.Npr : control_model::Patterns(p).Npr);
  }
  // Empty when every phase has Cont 0 or there is no phase; each caller decides what that means.
  return codes;
}

// The lines of what the file gives that a pattern of its kind, or the
// profile functions of its phases, do not use: each the values and the
// profiles or patterns that take them.
void List_Unused_Values(int p) {
  const resolution_file::Resolution_Type& r = resolution_file::Irf_Values(p);
  const Irf_List_Type& list = Irf_Lists(p);
  const int uni = control_model::Patterns(p).Uni;
  const std::set<int> codes = profiles_of(p);
  // a profile of the phases is one of these (none when no phase contributes)
  const auto by = [&](std::initializer_list<int> wanted) {
    // True as soon as one phase has a wanted profile: with codes {7, 9}, by({7}) holds and nothing
    // is reported, although the phase of profile 9 takes no such value. An empty set also counts
    // as used, so a pattern without phases gets no remark about profiles.
    return codes.empty() || std::any_of(wanted.begin(), wanted.end(), [&](int c) { return codes.contains(c); });
  };
  // Values that are all zero count as not given, as leaving them out changes nothing worth a
  // remark.
  const auto any = [](const auto& values) {
    return std::any_of(values.begin(), values.end(), [](float x) { return x != 0.0f; });
  };
  // A column is reported only when the file gives it and at least one of its rows is not zero.
  const auto column = [&](int c) {
    const auto k = static_cast<std::size_t>(c);
    return list.Given[k] && any(list.Value[k]);
  };
  const std::array<float, 5> thermal{r.Irf_Zerot, r.Irf_Dtt1t, r.Irf_Dtt2t, r.Irf_Xcross, r.Irf_Wcross};
  const std::array<float, 3> constants{r.Irf_Zero, r.Irf_Dtt1, r.Irf_Dtt2};
  // X, Y, Z of a width row
  const auto lorentzian = [&](const std::array<float, 6>& row) { return any(std::span(row).last(3)); };
  // Here tof means Uni 1 alone, unlike the flag of the same name in List_Resolution_Function,
  // which also covers energy patterns.
  const bool cw = uni == 0, tof = uni == 1, energy = uni == 2;
  // One entry per remark: whether the file gives the values, whether this pattern uses them, and
  // the text. Values bound to both a kind and a profile have two entries, the second with the kind
  // inside given, so that one cause yields one line: ASYM in a time-of-flight pattern fails the cw
  // entry only, while in a constant-wavelength pattern with profiles {5} it fails the by({7, 12})
  // entry only. An entry with used fixed at false is listed whenever its values are given.
  const struct {
    bool given, used;
    const char* what;
  } groups[] = {
      {r.Irf_Uvw_Given, cw, "the width row (U, V, W, X, Y, Z)"},
      {cw && (r.Kind == 1 || r.Kind == 2 || r.Kind == 3) &&
           ((r.Irf_Uvw_Given && lorentzian(r.Uvw_Row)) || (r.Irf_Uvw2_Given && lorentzian(r.Uvw_Row2))),
       by({7}), "X, Y, Z of the width row, the Lorentzian width of profile 7 alone"},
      {cw && r.Kind == -1 &&
           ((r.Irf_Uvw_Given && lorentzian(r.Uvw_Row)) || (r.Irf_Uvw2_Given && lorentzian(r.Uvw_Row2))),
       by({7}),
       "the Lorentzian part HL of the width row's FWHM split by its Eta0, X, Y, of profile 7 alone (its Gaussian part "
       "HG is taken)"},
      {cw && column(Irf_Lorentz), by({7}), "the Lorentzian column of the table or list (HL), of profile 7 alone"},
      {r.Irf_Asym_Given, cw, "ASYM (S_L, D_L)"},
      {cw && r.Irf_Asym_Given, by({7, 12}), "ASYM (S_L, D_L), the axial divergence of profiles 7 and 12 alone"},
      {cw && (column(Irf_Shift) || column(Irf_DL)), by({7, 12}),
       "the S_L, D_L columns of the table, the axial divergence of profiles 7 and 12 alone"},
      {any(constants), tof || energy, "the zero and the d-spacing constants (ZD2TOF, D2TOF)"},
      {tof && r.Irf_Dtt2 != 0.0f, by({7, 9, 13}),
       "Dtt2 of ZD2TOF, profile 10 taking the epithermal time of flight Zero + Dtt1 d"},
      {any(thermal), tof, "the thermal constants (ZD2TOT, D2TOT)"},
      {tof && any(thermal), by({10}), "the thermal constants (ZD2TOT, D2TOT), of profile 10 alone"},
      {any(r.Sigma) || any(r.Gamma), tof, "SIGMA, GAMMA"},
      {any(r.Alfbe) || any(r.Alfbt), tof, "ALFBE, ALFBT"},
      {tof && any(r.Alfbe), by({9, 10, 13}), "ALFBE, profile 7 being a symmetric pseudo-Voigt"},
      {tof && any(r.Alfbt), by({10}), "ALFBT, the thermal exponentials of profile 10 alone"},
      {column(Irf_Alpha) || column(Irf_Beta), tof,
       "the alpha, beta columns of the lookup list, of time of flight alone"},
      {tof && (column(Irf_Alpha) || column(Irf_Beta)), by({9, 13}),
       "the alpha, beta columns of the lookup list, of profiles 9 and 13 alone"},
      {energy && column(Irf_Shift), false, "the shift column of the lookup list, of time of flight alone"},
      {tof && column(Irf_Shift), by({7, 9, 13}),
       "the shift column of the lookup list, profile 10 placing its peaks by the crossover alone"},
      {energy && column(Irf_Lorentz), by({7}),
       "the gamma column of the lookup list, the Lorentzian width of profile 7 alone"},
      {r.Irf_Prof_Given, false, "PROF (the control file gives the profile function and its shapes)"},
      {r.Irf_Nprof_Given, false, "NPROF (the control file gives the profile function)"},
  };
  // Remarks come out in the order of the table, so a new entry belongs next to those of the same
  // values.
  for (const auto& g : groups)
    if (g.given && !g.used) put(std::string(" => Not used for this pattern: ") + g.what);
  // the radiation and the geometry are the control file's
  if (!r.Irf_Jobt.empty())
    put(" => Not used for this pattern: JOBT " + r.Irf_Jobt + " (the control file's Job gives the radiation)");
  // JOBT and GEOM are texts, so an empty string, not a zero, means that the file does not give
  // them.
  if (!r.Irf_Geom.empty())
    put(" => Not used for this pattern: GEOM " + r.Irf_Geom +
        " (the control file's Ilo gives the geometry, 3 a synchrotron, its Cthm and Rpolarz the polarisation)");
}

}  // namespace

// The position x must be in the unit of the list's rows: 2theta, d or energy. For rows at 10 and
// 50 with Gaussian values 0.1 and 0.3, x = 30 stores 0.2 in GGI(n, p).
void Interpolate_Irf_List(int p, int n, float x) {
  const Irf_List_Type& list = Irf_Lists(p);
  // Pairs a list column with the work array that receives it; the pointers refer to the global
  // arrays, so nothing is copied.
  struct Target {
    int column;
    latx::barray2<float>* array;
  };
  // The test of Given comes before the store because Irf_List_Value yields 0 for a column that is
  // not given, and storing that would wipe what the array already holds.
  for (const Target& t : {Target{Irf_Gauss, &wa::GGI}, Target{Irf_Lorentz, &wa::CCI}, Target{Irf_Alpha, &wa::ALFI},
                          Target{Irf_Beta, &wa::BETI}, Target{Irf_Shift, &wa::SL_I}, Target{Irf_DL, &wa::DL_I}})
    if (list.Given[static_cast<std::size_t>(t.column)]) (*t.array)(n, p) = Irf_List_Value(p, t.column, x);
}

void List_Resolution_Function(int p) {
  // With the listing closed nothing at all is done, so the reader's notes do not reach the screen
  // from here either.
  if (!runtime_units::unit_opened(Listing_Unit)) return;
  const resolution_file::Resolution_Type& r = resolution_file::Irf_Values(p);
  const int uni = control_model::Patterns(p).Uni;
  // True for energy patterns (Uni 2) as well as time of flight (Uni 1): both have the zero and
  // d-spacing constants and a list with named columns. What belongs to time of flight alone is
  // tested below with uni == 1.
  const bool tof = uni != 0;
  put(" ");
  put(runtime_format::format_line("(a,i3,a,i3)", " => Instrumental resolution function of pattern:", p,
                                  "   Resolution type:", r.Kind));
  put(" => Resolution file: " + lsu::trim(run_files::Resolution_File_Name(p)));
  put(" => Title: " + lsu::trim(r.Irf_Title));
  // what the reader passed over or sorted is said on the screen as well
  for (const std::string& note : r.Irf_Notes) {
    put(note);
    run_messages::Put_Message(note);
  }
  // The lines from here to PSD depend on the given flags, not on the values, so a zero written in
  // the file is still listed: a ratio of 0 shows as 0.0000.
  if (r.Irf_Lambda_Given)
    put(runtime_format::format_line("(a,2f10.5,a,f8.4)", " => Wavelengths:", r.Lambda[0], r.Lambda[1],
                                    "  Ratio:", r.Ratio));
  if (r.Irf_Cthm_Given) put(runtime_format::format_line("(a,f8.4)", " => Cos(Monochromator angle)= ", r.Cthm));
  if (r.Irf_Rpolarz_Given) put(runtime_format::format_line("(a,f8.4)", " => Polarization= ", r.Rpolarz));
  if (r.Irf_Range_Given)
    put(runtime_format::format_line("(a,3f12.4)", " => Range (min, step, max):", r.Thmin, r.Step, r.Thmax));
  if (r.Irf_Psd_Given) put(runtime_format::format_line("(a,f8.3)", " => PSD: ", r.PSD));
  // The six numbers are stored in the same places for every kind; only the heading changes, Kind
  // -1 having Eta0, X, Y where the others have X, Y, Z.
  if (!tof && r.Irf_Uvw_Given) {
    put(r.Kind == -1 ? " => Instrumental U, V, W, Eta0, X, Y:" : " => Instrumental U, V, W, X, Y, Z:");
    put(runtime_format::format_line("(a,6f11.6)", "    Lambda1", r.Uvw_Row[0], r.Uvw_Row[1], r.Uvw_Row[2], r.Uvw_Row[3],
                                    r.Uvw_Row[4], r.Uvw_Row[5]));
    // Nested in the first row's test, so the Lambda2 row appears only below a Lambda1 row and its
    // heading.
    if (r.Irf_Uvw2_Given)
      put(runtime_format::format_line("(a,6f11.6)", "    Lambda2", r.Uvw_Row2[0], r.Uvw_Row2[1], r.Uvw_Row2[2],
                                      r.Uvw_Row2[3], r.Uvw_Row2[4], r.Uvw_Row2[5]));
  }
  if (!tof && r.Irf_Asym_Given) {
    // The heading says that the values are added to the phase's only when a phase has profile 7 or
    // 12. Without a contributing phase the set is empty and the plain heading is taken, whereas by
    // in List_Unused_Values treats that case as used.
    const std::set<int> codes = profiles_of(p);
    put(runtime_format::format_line("(a,2f11.6)",
                                    codes.contains(7) || codes.contains(12)
                                        ? " => Instrumental S_L, D_L (added to the phase's):"
                                        : " => Instrumental S_L, D_L:",
                                    r.Asym[0], r.Asym[1]));
  }
  // Exactly one of this block and the next runs for a pattern that is not constant wavelength, so
  // the constants are listed once.
  if (tof && r.Irf_Bank_Given)
    put(runtime_format::format_line("(a,3f12.4,a,f10.4)", " => Zero, Dtt1, Dtt2:", r.Irf_Zero, r.Irf_Dtt1, r.Irf_Dtt2,
                                    "  2theta(bank):", r.Irf_2Theta_Bank));
  if (tof && !r.Irf_Bank_Given) {
    put(runtime_format::format_line("(a,3f12.4)", " => Zero, Dtt1, Dtt2:", r.Irf_Zero, r.Irf_Dtt1, r.Irf_Dtt2));
    // (the energies of an energy-dispersive pattern with a resolution file take no bank angle)
    if (uni == 1)
      put(runtime_format::format_line("(a,f10.4)",
                                      " => The file gives no TWOTH: the bank is the control file's 2ThetaBank",
                                      control_model::Patterns(p).Bank_2Theta));
  }
  // These values have no given flags here and are listed even when they are zero.
  if (uni == 1) {
    put(runtime_format::format_line("(a,5f12.4)", " => Zerot, Dtt1t, Dtt2t, Xcross, Wcross:", r.Irf_Zerot, r.Irf_Dtt1t,
                                    r.Irf_Dtt2t, r.Irf_Xcross, r.Irf_Wcross));
    // Stored from the highest label down: index 0 is Sig-2 and index 2 is Sig-0, and Gamma
    // likewise.
    put(runtime_format::format_line("(a,3f12.5)", " => Sig-2, Sig-1, Sig-0:", r.Sigma[0], r.Sigma[1], r.Sigma[2]));
    put(runtime_format::format_line("(a,3f12.5)", " => Gam-2, Gam-1, Gam-0:", r.Gamma[0], r.Gamma[1], r.Gamma[2]));
    // Alpha and beta alternate in the array: index 1 is beta0 and index 2 is alph1. Alfbt below
    // has the same order.
    put(runtime_format::format_line("(a,4f12.6)", " => alph0, beta0, alph1, beta1:", r.Alfbe[0], r.Alfbe[1], r.Alfbe[2],
                                    r.Alfbe[3]));
    put(runtime_format::format_line("(a,4f12.6)", " => alph0t, beta0t, alph1t, beta1t:", r.Alfbt[0], r.Alfbt[1],
                                    r.Alfbt[2], r.Alfbt[3]));
    put(" => The control file's Zero, Dtt1, Dtt2, Zerot, Dtt1t, Dtt2t, x-cross, Width and the phase's widths and"
        " exponentials add to these");
  }
  // Must stay ahead of the return for an empty list, or a file with keyword values but no table
  // would lose its remarks.
  List_Unused_Values(p);
  const Irf_List_Type& list = Irf_Lists(p);
  if (list.Pos.empty()) return;
  // the columns of a constant-wavelength table, or those that the keyword of
  // a time-of-flight or energy list reads, in their order
  using Named = std::pair<int, const char*>;
  // A constant-wavelength table keeps all four columns, so its layout is fixed; a table without
  // S_L and D_L shows zeros there.
  std::vector<Named> columns = {{Irf_Gauss, "HG"}, {Irf_Lorentz, "HL"}, {Irf_Shift, "S_L"}, {Irf_DL, "D_L"}};
  if (tof) {
    // Here the columns that are not given are dropped instead of shown as zeros, and D_L is not
    // among the candidates.
    columns.clear();
    for (const Named& c : {Named{Irf_Gauss, "sigma"}, Named{Irf_Lorentz, "gamma"}, Named{Irf_Alpha, "alpha"},
                           Named{Irf_Beta, "beta"}, Named{Irf_Shift, "shift"}})
      if (list.Given[static_cast<std::size_t>(c.first)]) columns.push_back(c);
  }
  std::string head = uni == 2 ? " rows: energy (keV)" : tof ? " rows: d" : " rows: 2theta";
  for (const auto& [c, name] : columns) head += std::string(", ") + name;
  put(runtime_format::format_line("(a,i5,a)", " => Lookup list of", static_cast<int>(list.Pos.size()), head));
  for (std::size_t i = 0; i < list.Pos.size(); ++i) {
    std::string row = runtime_format::format_line("(f12.5)", list.Pos[i]);
    for (const auto& [c, name] : columns) {
      const std::vector<float>& column = list.Value[static_cast<std::size_t>(c)];
      // The size is tested too, so a column shorter than the list of positions prints 0 in its
      // missing rows instead of being read past its end.
      const bool given = list.Given[static_cast<std::size_t>(c)] && i < column.size();
      row += runtime_format::format_line("(f12.6)", given ? column[i] : 0.0f);
    }
    put(row);
  }
}

}  // namespace resolution_function
