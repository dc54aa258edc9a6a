// The lookup lists of the resolution function and the listing of what a
// pattern's resolution file gave.
#include "resolution_function.h"

#include <algorithm>
#include <array>
#include <string>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace resolution_function {

namespace {

namespace lsu = latx_string_utilities;
namespace wa = work_arrays;

constexpr int Listing_Unit = 7;

void put(const std::string& line) { runtime_units::write_line(Listing_Unit, line); }

// The lines of what the file gives that a pattern of its kind does not use.
void List_Unused_Values(int p) {
  const resolution_file::Resolution_Type& r = resolution_file::Irf_Values(p);
  const int uni = control_model::Patterns(p).Uni;
  const auto any = [](const auto& values) {
    return std::any_of(values.begin(), values.end(), [](float x) { return x != 0.0f; });
  };
  const std::array<float, 5> thermal{r.Irf_Zerot, r.Irf_Dtt1t, r.Irf_Dtt2t, r.Irf_Xcross, r.Irf_Wcross};
  const std::array<float, 3> constants{r.Irf_Zero, r.Irf_Dtt1, r.Irf_Dtt2};
  const struct {
    bool given, used;
    const char* what;
  } groups[] = {
      {r.Irf_Uvw_Given, uni == 0, "the width row (U, V, W, X, Y, Z)"},
      {r.Irf_Asym_Given, uni == 0, "ASYM (S_L, D_L)"},
      {any(constants), uni == 1 || uni == 2, "the zero and the d-spacing constants (ZD2TOF, D2TOF)"},
      {any(thermal), uni == 1, "the thermal constants (ZD2TOT, D2TOT)"},
      {any(r.Sigma) || any(r.Gamma), uni == 1, "SIGMA, GAMMA"},
      {any(r.Alfbe) || any(r.Alfbt), uni == 1, "ALFBE, ALFBT"},
      {r.Irf_Prof_Given, false, "PROF (the control file gives the profile function and its shapes)"},
      {r.Irf_Nprof_Given, false, "NPROF (the control file gives the profile function)"},
  };
  for (const auto& g : groups)
    if (g.given && !g.used) put(std::string(" => Not used for this pattern: ") + g.what);
}

}  // namespace

void Interpolate_Irf_List(int p, int n, float x) {
  const Irf_List_Type& list = Irf_Lists(p);
  struct Target {
    int column;
    latx::barray2<float>* array;
  };
  for (const Target& t : {Target{Irf_Gauss, &wa::GGI}, Target{Irf_Lorentz, &wa::CCI}, Target{Irf_Alpha, &wa::ALFI},
                          Target{Irf_Beta, &wa::BETI}, Target{Irf_Shift, &wa::SL_I}, Target{Irf_DL, &wa::DL_I}})
    if (list.Given[static_cast<std::size_t>(t.column)]) (*t.array)(n, p) = Irf_List_Value(p, t.column, x);
}

void List_Resolution_Function(int p) {
  if (!runtime_units::unit_opened(Listing_Unit)) return;
  const resolution_file::Resolution_Type& r = resolution_file::Irf_Values(p);
  const int uni = control_model::Patterns(p).Uni;
  const bool tof = uni != 0;
  put(" ");
  put(runtime_format::format_line("(a,i3,a,i3)", " => Instrumental resolution function of pattern:", p,
                                  "   Resolution type:", r.Kind));
  put(" => Resolution file: " + lsu::trim(run_files::Resolution_File_Name(p)));
  put(" => Title: " + lsu::trim(r.Irf_Title));
  if (r.Irf_Lambda_Given)
    put(runtime_format::format_line("(a,2f10.5,a,f8.4)", " => Wavelengths:", r.Lambda[0], r.Lambda[1],
                                    "  Ratio:", r.Ratio));
  if (r.Irf_Cthm_Given) put(runtime_format::format_line("(a,f8.4)", " => Cos(Monochromator angle)= ", r.Cthm));
  if (r.Irf_Rpolarz_Given) put(runtime_format::format_line("(a,f8.4)", " => Polarization= ", r.Rpolarz));
  if (r.Irf_Range_Given)
    put(runtime_format::format_line("(a,3f12.4)", " => Range (min, step, max):", r.Thmin, r.Step, r.Thmax));
  if (r.Irf_Psd_Given) put(runtime_format::format_line("(a,f8.3)", " => PSD: ", r.PSD));
  if (!tof && r.Irf_Uvw_Given) {
    put(r.Kind == -1 ? " => Instrumental U, V, W, Eta0, X, Y:" : " => Instrumental U, V, W, X, Y, Z:");
    put(runtime_format::format_line("(a,6f11.6)", "    Lambda1", r.Uvw_Row[0], r.Uvw_Row[1], r.Uvw_Row[2], r.Uvw_Row[3],
                                    r.Uvw_Row[4], r.Uvw_Row[5]));
    if (r.Irf_Uvw2_Given)
      put(runtime_format::format_line("(a,6f11.6)", "    Lambda2", r.Uvw_Row2[0], r.Uvw_Row2[1], r.Uvw_Row2[2],
                                      r.Uvw_Row2[3], r.Uvw_Row2[4], r.Uvw_Row2[5]));
  }
  if (!tof && r.Irf_Asym_Given)
    put(runtime_format::format_line("(a,2f11.6)", " => Instrumental S_L, D_L (added to the phase's):", r.Asym[0],
                                    r.Asym[1]));
  if (tof)
    put(runtime_format::format_line("(a,3f12.4,a,f10.4)", " => Zero, Dtt1, Dtt2:", r.Irf_Zero, r.Irf_Dtt1, r.Irf_Dtt2,
                                    "  2theta(bank):", r.Irf_2Theta_Bank));
  if (uni == 1) {
    put(runtime_format::format_line("(a,5f12.4)", " => Zerot, Dtt1t, Dtt2t, Xcross, Wcross:", r.Irf_Zerot, r.Irf_Dtt1t,
                                    r.Irf_Dtt2t, r.Irf_Xcross, r.Irf_Wcross));
    put(runtime_format::format_line("(a,3f12.5)", " => Sig-2, Sig-1, Sig-0:", r.Sigma[0], r.Sigma[1], r.Sigma[2]));
    put(runtime_format::format_line("(a,3f12.5)", " => Gam-2, Gam-1, Gam-0:", r.Gamma[0], r.Gamma[1], r.Gamma[2]));
    put(runtime_format::format_line("(a,4f12.6)", " => alph0, beta0, alph1, beta1:", r.Alfbe[0], r.Alfbe[1], r.Alfbe[2],
                                    r.Alfbe[3]));
    put(runtime_format::format_line("(a,4f12.6)", " => alph0t, beta0t, alph1t, beta1t:", r.Alfbt[0], r.Alfbt[1],
                                    r.Alfbt[2], r.Alfbt[3]));
    put(" => The control file's Zero, Zerot, x-cross, Width and the phase's widths and exponentials add to these");
  }
  List_Unused_Values(p);
  const Irf_List_Type& list = Irf_Lists(p);
  if (list.Pos.empty()) return;
  put(runtime_format::format_line(
      "(a,i5,a)", " => Lookup list of", static_cast<int>(list.Pos.size()),
      tof ? " rows: d, sigma, gamma, alpha, beta, shift" : " rows: 2theta, HG, HL, S_L, D_L"));
  for (std::size_t i = 0; i < list.Pos.size(); ++i) {
    std::array<float, Irf_Columns> row{};
    for (int c = 0; c < Irf_Columns; ++c)
      if (list.Given[static_cast<std::size_t>(c)] && i < list.Value[static_cast<std::size_t>(c)].size())
        row[static_cast<std::size_t>(c)] = list.Value[static_cast<std::size_t>(c)][i];
    put(tof ? runtime_format::format_line("(f12.5,5f12.6)", list.Pos[i], row[Irf_Gauss], row[Irf_Lorentz],
                                          row[Irf_Alpha], row[Irf_Beta], row[Irf_Shift])
            : runtime_format::format_line("(f12.5,4f12.6)", list.Pos[i], row[Irf_Gauss], row[Irf_Lorentz],
                                          row[Irf_Shift], row[Irf_DL]));
  }
}

}  // namespace resolution_function
