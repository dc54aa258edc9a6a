#pragma once
// lumeo's instrumental resolution function: the choice of its type (IRESO), the reading of the
// part of a resolution file (.irf) that the line fits use, its listing, and the resolution
// curves drawn from it: the modified Caglioti FWHM ("caglioti.xy") and the Gaussian, Lorentzian
// and total widths of the resolution function ("IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy").
//
// The type, the file, the coefficients U, V, W, X, Y, Z and the width table are those of the line
// fit (lmo_peakmoss::ireso, irf_file_name, irf_params, irf_table_*).

#include <array>
#include <string>

namespace lmo_irf {

// ---------------------------------------------------------------- state

// The text after each keyword of the header lines, and whether it was found.
struct header_text {
  std::string text;
  bool found = false;
};
struct irf_header_record {
  header_text jobt, thrg, cthm, rkk, geom, prof, tofrg, d2tof, twoth;
  float s_l = 0.0f, d_l = 0.0f;
  bool asym = false;
};
inline irf_header_record irf_header;

// The time-of-flight values: SIGMA (Sig2, Sig1, Sig0), GAMMA (Gamma2, Gamma1, Gamma0), ALFBE
// (Alpha0, Beta0, Alpha1, Beta1), ALFBT (read by the last file, which no line fit uses), and
// the first number of the D2TOF line.
struct tof_irf_record {
  std::array<float, 3> sigma = {}, gamma = {};
  std::array<float, 4> alfbe = {}, alfbt = {};
  bool alfbt_read = false;
  float dtt1 = 0.0f;
};
inline tof_irf_record tof_irf;

// The rows a width table holds; a file announcing more is refused.
inline constexpr int max_table_rows = 100;

// The bank of the loaded time-of-flight data; 0 when the data carry none.
inline int data_bank = 0;
// A WAVE line was read (never cleared); the listing follows every read while it is on.
inline bool wave_read = false, listing_on = false;
// The last read went through; the last IRESO or file dialog ended with OK.
inline bool read_ok = false, dialog_accepted = false;
// The text window of the listing.
inline int irf_window = 0;
// The 2theta limits of the Caglioti curve and of the resolution curves, kept between runs.
inline std::array<float, 2> caglioti_limits = {}, irf_limits = {};

// ---------------------------------------------------------------- routines

// The open-file dialog, the IRESO dialog and the reading with its listing; with an action that
// begins "calc" and a type 1, -1, 4 or 8 the resolution curves follow.
void select_irf_file(const std::string& action);

// The dialog "Select IRESO value:"; sets lmo_peakmoss::ireso, the data kind and dialog_accepted.
void select_ireso_value();

// Reads lmo_peakmoss::irf_file_name by its type; show "yes" turns the listing on, "no" off.
void read_irf_file(const std::string& show);

// The listing of the last read in the window " Instrumental Resolution Function:  ".
void write_irf_info();

// One, two or three numbers of a WAVE line into the wavelengths of the line fit; sets read_ok.
void read_wave(const std::string& text);

// The modified Caglioti FWHM at 2theta from entries 4 to 7 of the line fit's vector: -0.1, with
// a message, when its square is negative.
float caglioti_formula(float two_theta);

// The command "&FWHM (Caglioti)": the FWHM curve into "caglioti.xy", plotted.
void fwhm_calculation();

// The resolution curves of a type 1, -1, 4 or 8 into "IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy", plotted.
void irf_calculation();

// The commands of the resolution function: read a file, the Caglioti curve, the resolution curves.
void install();

}  // namespace lmo_irf
