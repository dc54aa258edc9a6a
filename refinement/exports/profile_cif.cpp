// The pattern profile CIF of one powder pattern: the instrument template, the
// radiation, the agreement factors, the observed, calculated and background
// profile and the reflections with their squared structure factors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "resolution_file.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"
#include "work_arrays.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

// Starts as Cif_Unit and changes to another unit when the file is found open there.
int profile_unit = Cif_Unit;  // the unit of the file, kept from one call to the next

// The 90 records of the instrument and specimen template, each padded to 92 characters.
const char* const Instrument_Template[] = {
    "#==============================================================================",
    "# 9. INSTRUMENT CHARACTERIZATION", "", "_exptl_special_details", "; ?", ";", "",
    "# if regions of the data are excluded, the reason(s) are supplied here:", "_pd_proc_info_excluded_regions",
    "; ?", ";", "", "# The following item is used to identify the equipment used to record",
    "# the powder pattern when the diffractogram was measured at a laboratory",
    "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", "",
    "_pd_instr_location", "; ?", ";", "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument", "; ?", ";", "",
    "_diffrn_ambient_temperature    ?", "_diffrn_source                 ?", "_diffrn_source_target          ?",
    "_diffrn_source_type            ?",
    // The tag and its value are kept apart by a blank: joined they are one word and the file no CIF.
    "_diffrn_measurement_device_type ?", "_diffrn_detector               ?",
    "_diffrn_detector_type          ?  # make or model of detector", "",
    "_pd_meas_scan_method           ?  # options are 'step', 'cont',", "                                  # 'tof', 'fixed' or",
    "                                  # 'disp' (= dispersive)", "_pd_meas_special_details", ";  ?", ";", "",
    "# The following two items identify the program(s) used (if appropriate).", "_computing_data_collection        ?",
    "_computing_data_reduction         ?", "", "# Describe any processing performed on the data, prior to refinement.",
    "# For example: a manual Lp correction or a precomputed absorption correction",
    "_pd_proc_info_data_reduction      ?", "", "# The following item is used for angular dispersive measurements only.",
    "", "_diffrn_radiation_monochromator   ?", "", "# The following items are used to define the size of the instrument.",
    "# Not all distances are appropriate for all instrument types.", "", "_pd_instr_dist_src/mono           ?",
    "_pd_instr_dist_mono/spec          ?", "_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/anal          ?",
    "_pd_instr_dist_anal/detc          ?", "_pd_instr_dist_spec/detc          ?", "",
    "# 10. Specimen size and mounting information", "",
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.", "", "_pd_spec_size_axial               ?       # perpendicular to",
    "                                          # equatorial plane", "",
    "_pd_spec_size_equat               ?       # parallel to", "                                          # scattering vector",
    "                                          # in transmission", "",
    "_pd_spec_size_thick               ?       # parallel to", "                                          # scattering vector",
    "                                          # in reflection", "",
    "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the",
    "                                          # container.", "; ?", ";", "",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'", "",
    "_pd_spec_shape                    ?       # options are 'cylinder'",
    "                                          # 'flat_sheet' or 'irregular'", ""};

// Writes text into the row from column c (counted from 1).
void place(std::string& row, int c, std::string_view text) {
  // Grows the row only if the text passes its end, then overwrites in place. Text in later columns
  // stays, so fields may be placed in any order as long as they do not overlap. c must be at least
  // 1.
  if (row.size() < c - 1 + text.size()) row.resize(c - 1 + text.size(), ' ');
  row.replace(c - 1, text.size(), text);
}

}  // namespace

// Writes one data block: template, radiation, agreement factors, profile loop and reflection loop.
// The unit is not closed at the end, so a later call that finds the file still open appends its
// block after this one.
void Write_Profile_Cif(const std::string& file_name, int pattern) {
  const auto known = runtime_units::inquire_file(file_name);
  runtime_units::open_options options;
  options.action = "write";
  if (known.opened && known.unit > 0) {
    profile_unit = known.unit;
    // The file is closed first because the append position is given when a file is opened. Opening
    // it again this way keeps the blocks already written, while a file that was not open is
    // replaced.
    runtime_units::close(profile_unit);
    options.status = "unknown";
    options.position = "append";
  } else {
    profile_unit = Cif_Unit;
    options.status = "replace";
  }
  // If the open fails, the error is reported and the function returns before anything is written.
  if (runtime_units::open(profile_unit, file_name, options) != 0)
    return run_messages::Output_Not_Written(" => Error opening the file: " + file_name, file_name);
  const int u = profile_unit;
  const auto put = [u](std::string_view text) { Put(u, text); };
  const int n = std::max(pattern, 1);  // the data of pattern 1 serve a call for pattern 0
  const Pattern_Type& pat = Patterns(n);
  const std::string rule = "#" + std::string(46, '=');
  const std::string name = trim(run_files::Data_File_Name(n));
  // Pattern 0 uses the data of pattern 1 but not its name, so its block is called data_profile and
  // its id stays unknown.
  const bool named = pattern != 0 && !name.empty();

  put(" ");
  put(rule);
  put("# Powder diffraction pattern number " + format_line("(I3)", pattern));
  put(rule);
  put(" ");
  // A blank would end the block's name: it becomes "_" there; the block id keeps the name, quoted as needed.
  std::string block = name;
  // The character is taken as unsigned because isspace is undefined for negative values, which
  // letters outside ASCII can have. A file called my data.dat gives the block data_my_data.dat.
  std::replace_if(block.begin(), block.end(), [](unsigned char c) { return std::isspace(c) != 0; }, '_');
  put(named ? "data_" + block : std::string("data_profile"));
  put(" ");
  put(named ? "_pd_block_id    " + Cif_Text(name) : std::string("_pd_block_id      ?"));
  // The question marks in the template are the CIF sign for an unknown value, to be filled in by
  // hand.
  for (const char* line : Instrument_Template) put(latx_string_utilities::fit_width(line, 92));

  put("     ");
  // Several job types share one probe. A type that is not listed writes no probe line.
  switch (pat.Job) {
    case 0: case 2: put("_diffrn_radiation_probe                x-rays "); break;
    case 1: case 3: put("_diffrn_radiation_probe                neutrons "); break;
    case 4: case -4: put("_diffrn_radiation_probe                electrons "); break;
    default: break;
  }
  // The wavelength is written only for patterns in 2theta, and only the first one is given.
  if (pat.Uni == 0) put("_diffrn_radiation_wavelength        " + format_line("(F10.4)", pat.Lambda(1)));
  put("     ");

  const auto& a = lsq_state::Stats_All(n);
  const auto& b = lsq_state::Stats_Bragg(n);
  // Pads the tag to a fixed width so that the values of a group stand in one column. The width
  // must be greater than the length of the tag, or no blank is left before the value.
  const auto item = [&](const char* tag, int width, float value) { put(latx_string_utilities::fit_width(tag, width) + Cif_Number(value, "(F12.4)")); };
  put("#  The following profile R-factors are NOT CORRECTED for background");
  put("#  The sum is extended to all non-excluded points.");
  put("#  These are the current CIF standard");
  put(" ");
  item("_pd_proc_ls_prof_R_factor", 35, a.Rp);
  item("_pd_proc_ls_prof_wR_factor", 35, a.Rwp);
  item("_pd_proc_ls_prof_wR_expected", 35, a.Rexp);
  put(" ");
  put("#  The following profile R-factors are CORRECTED for background");
  put("#  The sum is extended to all non-excluded points.");
  put("#  These items are not in the current CIF standard, but are defined above");
  put(" ");
  item("_pd_proc_ls_prof_cR_factor", 36, a.cRp);
  item("_pd_proc_ls_prof_cwR_factor", 36, a.cRwp);
  item("_pd_proc_ls_prof_cwR_expected", 36, a.cRexp);
  put(" ");
  put("#  The following items are not in the CIF standard, but are defined above");
  put(" ");
  item("_pd_proc_ls_prof_chi2", 32, a.Pattern_Chi2);
  // The second chi2 comes from the Bragg statistics, while the other factors here come from the
  // statistics of all points.
  item("_pd_proc_ls_prof_echi2", 32, b.Pattern_Chi2);
  put("  ");

  put(latx_string_utilities::fit_width("_pd_proc_ls_background_function", 34));
  // A semicolon in the first column opens a CIF text field and another one closes it. These lines
  // must therefore start in column 1 and stay in pairs, or the text that follows would be read as
  // part of the field.
  put(";   Quarvel Background function number  ");
  put(latx_string_utilities::fit_width(";", 79));
  put(std::string(79, ' '));
  put(latx_string_utilities::fit_width("_exptl_absorpt_process_details", 79));
  put(";   Quarvel Absorption/surface roughness correction    ");
  put(latx_string_utilities::fit_width(" No correction is applied ?.", 79));
  put(latx_string_utilities::fit_width(";", 79));
  put(std::string(79, ' '));
  put(latx_string_utilities::fit_width("_pd_proc_ls_profile_function", 79));
  // Two semicolon lines in a row form an empty text field, so the tag above still has a value.
  put(latx_string_utilities::fit_width(";", 79));
  put(latx_string_utilities::fit_width(";", 79));
  put(latx_string_utilities::fit_width("_pd_proc_ls_peak_cutoff 0.00500", 79));
  put("_pd_calc_method  \"   Rietveld Refinement\" ");
  put(std::string(79, ' '));
  put("#---- raw/calc data loop -----   ");

  // The zero shift, subtracted from the measured positions below to give the corrected ones.
  const float zero = pat.Glb_Par(1);
  if (pat.Uni == 0) {
    const auto range = [&](const char* tag, float value) { put(std::string(tag) + format_line("(F14.6)", value)); };
    range("_pd_meas_2theta_range_min ", pat.Thmin);
    range("_pd_meas_2theta_range_max ", pat.Thmax);
    range("_pd_meas_2theta_range_inc ", pat.Step);
    // The measured limits stand as they are and the processed ones are corrected for the zero
    // shift: 10.0 with a zero of 0.05 gives 9.95. The step is a difference and does not change.
    range("_pd_proc_2theta_range_min ", pat.Thmin - zero);
    range("_pd_proc_2theta_range_max ", pat.Thmax - zero);
    range("_pd_proc_2theta_range_inc ", pat.Step);
  }

  put(" ");
  put("loop_");
  put("_pd_proc_point_id");
  // The tag chosen here must agree with the value placed in the rows below, where the same Uni is
  // tested. For any other Uni both the tag and the value are left out, so the columns still match.
  switch (pat.Uni) {
    case 0: put("_pd_proc_2theta_corrected   "); break;
    case 1: put("_pd_proc_d_spacing "); break;
    case 2: put("_pd_proc_energy_incident  "); break;
    default: break;
  }
  put("_pd_proc_intensity_total");
  put("_pd_calc_intensity_total");
  put("_pd_proc_intensity_bkg_calc");
  put(" ");

  // The second zero, from the resolution data, applies only to patterns with Uni = 1.
  const float zero_i = pat.Uni == 1 ? resolution_file::Resolution_Data(n).Irf_Zero : 0.0f;
  int rows = 0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = work_arrays::TXV(i, n);
    bool excluded = false;
    // The number of regions is limited to the size of the arrays. x is compared as measured,
    // before the zero shift is removed.
    for (int j = 1; j <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++j)
      if (In_Interval(x, pat.Excl_Low(j), pat.Excl_High(j))) excluded = true;
    if (excluded) continue;
    std::string row(132, ' ');
    // The point number is the index in the full pattern, so an excluded region leaves a gap in the
    // numbers. The count in rows includes only the points written.
    place(row, 1, format_line("(I6)", i));
    ++rows;
    // Energy rows keep the energy in keV times 1000 in their own column, so every loop item has its value.
    int from = 21;
    // The position becomes a value of the column named in the loop header. With Uni = 1 it is
    // divided by Dtt1_Eff to give a d spacing: (15010 - 10 - 0) / 7500 = 2.0. If that factor is 0,
    // the row gets 0.0000, which avoids the division and keeps the column filled.
    if (pat.Uni == 0) place(row, 10, format_line("(F8.4)", x - zero));
    else if (pat.Uni == 1 && pat.Dtt1_Eff != 0.0f) place(row, 10, format_line("(F8.4)", (x - zero - zero_i) / pat.Dtt1_Eff));
    else if (pat.Uni == 1) place(row, 10, format_line("(F8.4)", 0.0f));
    else if (pat.Uni == 2) {
      // This field is 15 characters wide and ends in column 22, so the intensities start at 24
      // instead of 21; otherwise they would overwrite its end.
      place(row, 8, format_line("(F15.4)", (x - zero) * 1000.0f));
      from = 24;
    }
    // The sigma is the root of the variance, and the absolute value keeps a negative variance out
    // of the square root.
    const std::string y = Value_Text(work_arrays::Y(i, n), std::sqrt(std::abs(work_arrays::VAR(i, n))), 30);
    place(row, from, y + " " + format_line("(2F18.4)", work_arrays::YC(i, n), work_arrays::BK(i, n)));
    // A row longer than 132 columns is written whole, because cutting it could remove a value that
    // the loop needs.
    put(latx_string_utilities::fit_width(row, std::max<std::size_t>(132, row.size())));
  }
  // The total can be given only after the loop, when the excluded points are known. The new tag
  // also ends the loop.
  put("_pd_proc_number_of_points" + format_line("(I7)", rows));
  put(" ");

  put(latx_string_utilities::fit_width("loop_", 31));
  // The order of these ten tags is the order of the values in the rows below; a change in one
  // needs the same change in the other.
  for (const char* tag : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                          "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                          "_refln_phase_calc", "_refln_d_spacing"})
    put(latx_string_utilities::fit_width(std::string(6, ' ') + tag, 31));
  int total = 0;
  // The reflections of all the phases stand one after another in the arrays of the pattern, so
  // their number is the sum over the phases.
  for (int k = 1; k <= run_dimensions::NPHT; ++k) total += std::as_const(Phase_Patterns)(k, n).Nref;
  for (int r = 1; r <= total; ++r) {
    const int code = work_arrays::IREFS(r, n);
    const int m = std::abs(code);
    // Each index takes eight bits and is stored with 128 added, which allows -128 to 127. For
    // phase 1 and reflection 1 0 -2 the code is 134217728 + 129 * 65536 + 128 * 256 + 126 =
    // 142704766, and these steps give 1, 0 and -2 back.
    const int h = ((m / 65536) % 256) - 128, k = ((m / 256) % 256) - 128, l = (m % 256) - 128;
    const int q = code / 134217728;
    // The phase number stands above the indices, in units of 134217728. A negative code continues
    // the count: a quotient of -1 gives phase 9 and -2 gives phase 10. The indices are taken from
    // the absolute value, so the sign does not disturb them.
    const int p = q >= 0 ? q : 8 - q;
    const float position = work_arrays::REFS(r, 2, n);
    bool excluded = false;
    for (int j = 1; j <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++j)
      if (In_Interval(position, pat.Excl_Low(j), pat.Excl_High(j))) excluded = true;
    // The limits of the pattern, less the zero shift, are applied only if there is at least one
    // excluded region.
    if (pat.Nex >= 1 && (position < pat.Thmin - zero || position > pat.Thmax - zero)) excluded = true;
    if (excluded) continue;
    const int v = work_arrays::IHKL(r, n);
    std::string row;
    // A reflection with a valid propagation vector gets fractional indices: h = 1 with a component
    // of 0.5 is written as 1.50. Others keep whole numbers. The phase number is checked first,
    // because Phases(p) is used in the same condition.
    if (p >= 1 && p <= run_dimensions::NPHT && Phases(p).Nvk != 0 && v >= 1 && v <= run_dimensions::Max_Kvectors)
      row = format_line("(3F7.2)", h + Phases(p).PVK(v, 1), k + Phases(p).PVK(v, 2), l + Phases(p).PVK(v, 3));
    else
      row = format_line("(3I4)", h, k, l);
    // The status is written as o for each reflection. The factor 57.29578 turns the phase angle
    // from radians into degrees.
    row += format_line("(2I3,2X,A,2X,2F14.4,F8.2,F10.5)", work_arrays::MLT(r, n), p, "o", work_arrays::FOBS(r, n),
                       work_arrays::FF(r, n), work_arrays::FHASEN(r, n) * 57.29578f, work_arrays::REFS(r, 4, n));
    put(row);
  }

  put(" ");
  put(latx_string_utilities::fit_width("# The following lines are used to test the character set of files sent by", 78));
  put(latx_string_utilities::fit_width("# network email or other means. They are not part of the CIF data set.", 78));
  put(latx_string_utilities::fit_width("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
  // The backslashes before the quote and before the other backslash belong to the C++ string; the
  // file gets the single characters.
  put("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace structure_exports
