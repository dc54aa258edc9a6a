// The refinement control file of a solution, with its background table and
// the crystal-system table.
#include <algorithm>
#include <string>

#include "celfind_console.h"
#include "celfind_exports.h"
#include "celfind_exports_internal.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace celfind_exports {

using latx_string_utilities::trim;
using runtime_format::format_line;
using namespace detail;

namespace {

// Turns a found solution into the text of a refinement control file and supplies the lookups that
// go with it. The functions communicate through shared module state: read_solution_line fills the
// cell, system and zero shift, system_to_space_group sets the symbol its caller passes, and
// load_background_points fills the background arrays with their count and flag. write_solution_pcr
// then reads that state together with the job settings, the observed lines and the resolution
// parameters. The state therefore has to be loaded before the file is written, since the writer
// does not load it itself.
struct system_entry {
  const char* word;
  const char* code;
  const char* symbol;
};
const system_entry systems[] = {{"Cubic", "CUBI", "P m 3 m"},  {"Tetrag.", "TETR", "P 4/m m m"},
                                {"Hexag.", "HEXA", "P 6/m m m"}, {"Orthorh.", "ORTH", "P m m m"},
                                {"Monocl.", "MONO", "P 2/m"},    {"Tricl.", "TRIC", "P -1"}};

// The word is trimmed but then compared exactly and with case, so " Cubic " is found and "cubic"
// is not. The pointer goes into the static table, so it stays valid and must not be freed; null
// means an unknown word.
const system_entry* find_system(std::string_view word) {
  const std::string trimmed = trim(word);
  for (const system_entry& entry : systems)
    if (trimmed == entry.word) return &entry;
  return nullptr;
}

}  // namespace

std::string system_code_line(std::string_view system) {
  const system_entry* entry = find_system(system);
  return entry ? entry->code : "";
}

// An unknown word leaves the caller's symbol as it was, unlike system_code_line, which answers it
// with an empty string.
void system_to_space_group(std::string_view system, std::string& symbol) {
  if (const system_entry* entry = find_system(system)) symbol = entry->symbol;
}

// The items are positional: six cell values, the system word, volume, zero shift, then M, F and N.
// All but the volume and the last three go straight into the shared solution, so a call replaces
// the current one.
void read_solution_line(const std::string& line, float& volume, float* m, float* f, int* n) {
  // M, F and N are read into locals whether or not they were asked for, so the list keeps one
  // shape and a null pointer merely skips the copy.
  float mm = 0, ff = 0;
  int nn = 0;
  runtime_format::read_list(line, solution_cell[0], solution_cell[1], solution_cell[2], solution_cell[3],
                            solution_cell[4], solution_cell[5], solution_system, volume, solution_zero, mm, ff, nn);
  if (m) *m = mm;
  if (f) *f = ff;
  if (n) *n = nn;
}

// Takes the background from root + "_background.xy" when that file exists, and otherwise uses the
// observed lines themselves as background points. In the file case the count and the flag change
// only if at least one point was read.
void load_background_points(const std::string& root) {
  const std::string name = root + "_background.xy";
  const celfind_shared::observed_lines_type& ol = celfind_shared::observed_lines;
  if (runtime_system::file_exists(name)) {
    background_x.allocate(latx::bounds{1, 500});
    background_y.allocate(latx::bounds{1, 500});
    if (!open_old(background_unit, name)) return celfind_console::stop_on_file_error(name, 0);
    std::string line;
    int count = 0, line_no = 0;
    while (true) {
      const int status = runtime_units::read_line(background_unit, line);
      // The end test comes before the counter moves, so line_no is the 1-based number of the line
      // just attempted, which is what the error messages report.
      if (status == runtime_iostat::iostat_end) break;
      ++line_no;
      if (status != runtime_iostat::iostat_ok) {
        runtime_units::close(background_unit);
        return celfind_console::stop_on_file_error(name, line_no);
      }
      const std::string text = trim(latx_string_utilities::adjustl(line));
      // Blank and comment lines are skipped before the limit is tested, yet they have been counted
      // in line_no, so a reported number matches the file as an editor shows it.
      if (text.empty() || text[0] == '!' || text[0] == '#') continue;
      // The arrays run from 1 to 500. A 501st data line ends the reading quietly and is neither
      // parsed nor checked, and the first 500 points are kept.
      if (count == 500) break;
      // A point is two numbers that read whole: a line that holds fewer, or a
      // field that does not read, ends the program naming the file and line.
      float x = 0, y = 0;
      std::string message;
      if (runtime_format::read_list(text, &message, x, y) != runtime_iostat::iostat_ok) {
        runtime_units::close(background_unit);
        // The reader's own message is preferred; the fixed text stands in when it left none.
        celfind_console::write_screen_line(
            " => " + (message.empty() ? std::string("a background point is two numbers, x and y") : message));
        return celfind_console::stop_on_file_error(name, line_no, text);
      }
      ++count;
      background_x(count) = x;
      background_y(count) = y;
    }
    runtime_units::close(background_unit);
    if (count > 0) {
      background_count = count;
      background_given = true;
    }
    return;
  }
  // The bound is clamped at zero so that a negative line count cannot give a negative size; the
  // loop then copies nothing.
  background_x.allocate(latx::bounds{1, std::max(ol.n_read, 0)});
  background_y.allocate(latx::bounds{1, std::max(ol.n_read, 0)});
  for (int i = 1; i <= ol.n_read; ++i) {
    background_x(i) = ol.obs_raw(i);
    background_y(i) = ol.obs_extra2(i);
  }
  background_count = ol.n_read;
  background_given = true;
}

solution_wavelengths wavelengths_of_solutions(int instrument_code) {
  const irf_parameters_type& irf = irf_parameters;
  const celfind_shared::job_settings_type& js = celfind_shared::job_settings;
  // a resolution file without a WAVE line holds no wavelength: zeros would make a control file of none
  if (instrument_code == -1 && irf.wave_found) return {irf.irf_lambda1, irf.irf_lambda2, irf.irf_ratio, true};
  // nor does an input file of WAVE 0 (indexed at the default) without a "! WAVE:" line, or one
  // whose line gives 0: the wavelength of the indexing then stands for it
  const float lambda1 = js.lambda1 > 1.0e-5f ? js.lambda1 : js.WAVE;
  // Values up to 1.0e-5 count as absent. With lambda1 = 0, WAVE = 1.5406 and lambda2 = 0, both
  // wavelengths become 1.5406. The last member is true just when the values come from the
  // resolution parameters.
  return {lambda1, js.lambda2 > 1.0e-5f ? js.lambda2 : lambda1, js.lambda_ratio, false};
}

// Works in two stages: it first picks the profile values for the instrument code and derives the
// angular limits, then writes the lines in a fixed order. Code -1 takes the values from the
// resolution parameters, 1 to 5 are the neutron presets and 1 to 3 the X-ray ones. The counts on
// the first number line must agree with the blocks written further down.
void write_solution_pcr(const std::string& file_name, bool neutron_source, int instrument_code,
                        std::string_view program_name) {
  const celfind_shared::job_settings_type& js = celfind_shared::job_settings;
  const celfind_shared::observed_lines_type& ol = celfind_shared::observed_lines;
  const irf_parameters_type& irf = irf_parameters;
  // These are static, so a code that matches none of the branches below writes the values of the
  // previous call, or zeros on the first one.
  static int Job = 0, Npr = 0, Ilo = 0;
  static float Shape1 = 0, Wdt = 0, Scale = 0, Cthm = 0, U = 0, V = 0, W = 0, X = 0, Y = 0;
  const bool irf_case = instrument_code == -1;
  // Two wavelengths that agree within 0.0001 give 0.79, otherwise 0. With both at 1.540598 the
  // difference is 0, so 0.7900 is written for X-ray codes 1 and 3.
  const float cthm_x = std::abs(js.lambda1 - js.lambda2) < 0.0001f ? 0.79f : 0.0f;
  if (irf_case) {
    Job = irf.radiation_kind, Npr = irf.profile_code, Shape1 = irf.profile_values[0];
    Wdt = irf.profile_code == 0 ? 3.0f : irf.profile_code == 5 ? 8.0f : irf.profile_code == 7 ? 10.0f : 7.0f;
    Scale = irf.radiation_kind == 1 ? 1.0f : 0.0001f;
    Cthm = irf.cthm;
    U = irf.resolution_values[0], V = irf.resolution_values[1], W = irf.resolution_values[2];
    X = irf.resolution_values[3], Y = irf.resolution_values[4];
  } else if (neutron_source && instrument_code >= 1 && instrument_code <= 5) {
    // Rows are indexed by code minus one. The fifth row is a placeholder, because code 5 takes its
    // three values from user_uvw instead.
    static const float uvw[5][3] = {{0.113f, -0.208f, 0.223f}, {0.81f, -0.28f, 0.08f}, {0.306f, -0.468f, 0.236f},
                                    {0.086f, -0.229f, 0.254f}, {0, 0, 0}};
    Job = 1, Npr = 0, Shape1 = 0, Wdt = 3, Scale = 1, Cthm = 0, X = 0, Y = 0;
    const int c = instrument_code - 1;
    U = c == 4 ? user_uvw[0] : uvw[c][0];
    V = c == 4 ? user_uvw[1] : uvw[c][1];
    W = c == 4 ? user_uvw[2] : uvw[c][2];
  } else if (!neutron_source && instrument_code >= 1 && instrument_code <= 3) {
    Job = 0, Npr = 5, Shape1 = 0.25f, Wdt = 7, Scale = 0.0001f, X = 0, Y = 0;
    if (instrument_code == 2) Cthm = 0, U = 0, V = 0, W = 0.002f;
    if (instrument_code == 1) Cthm = cthm_x, U = 0.008f, V = -0.008f, W = 0.009f;
    if (instrument_code == 3) Cthm = cthm_x, U = user_uvw[0], V = user_uvw[1], W = user_uvw[2];
  }
  const solution_wavelengths waves = wavelengths_of_solutions(instrument_code);
  const float lambda1 = waves.lambda1, lambda2 = waves.lambda2, ratio = waves.ratio;
  if (irf_case) Ilo = irf.geometry_code; else Ilo = 0;
  const float asy3 = irf_case ? irf.asymmetry_values[0] : 0.0f;
  const float asy4 = irf_case ? irf.asymmetry_values[1] : 0.0f;
  const float asylim = irf_case ? irf.asymmetry_values[2] : 30.0f;
  const int Nba = background_given ? background_count : 0;

  float p_min = 0, p_max = 0;
  // The positions need not be sorted, as the range is found by scanning them; the first line seeds
  // both ends.
  for (int i = 1; i <= ol.n_read; ++i) {
    p_min = i == 1 ? ol.obs_raw(i) : std::min(p_min, ol.obs_raw(i));
    p_max = i == 1 ? ol.obs_raw(i) : std::max(p_max, ol.obs_raw(i));
  }
  // A tenth of the observed range is left free on each side. Lines from 20 to 45 give a margin of
  // 2.5, so the excluded regions are 0 to 17.5 and 47.5 to 180. The fallbacks 0.1 and 179.9 keep
  // both limits inside 0 to 180.
  const float margin = (p_max - p_min) / 10;
  const float high1 = p_min - margin > 0 ? p_min - margin : 0.1f;
  const float low2 = p_max + margin < 180.0f ? p_max + margin : 179.9f;

  if (!open_new(pcr_unit, file_name)) return celfind_console::stop_on_file_error(file_name, 0);
  const auto put = [](std::string_view text) { runtime_units::write_line(pcr_unit, text); };
  put(program_name == "celfind" ? "COMM WCELFIND04 solution (Automatic generated PCR file)"
                                : "COMM TREOR solution (Automatic generated PCR file)");
  put("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // The 1 and the 2 stand under Nph and Nex: they match the single phase block and the two
  // excluded regions below. Nba must likewise equal the number of background rows, so change count
  // and block together.
  put(format_line("(5I4)", Job, Npr, 1, Nba, 2) + "   0   1   1   0" + format_line("(I4)", Ilo) +
      (background_given ? "   1   0   0   0   0   0   0   0   1" : "    1   0   0   0   0   0   0   0   1"));
  put("!");
  put("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 Syo Prf Ins Rpa Sym Hkl Fou Sho Ana ");
  put(format_line("(17I4)", 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, js.INSTRM, 0, 0, -2, 0, 0, 0));
  put("! >>> WARNING: Please check CTHM value  <<<");
  put("! lambda1 Lambda2    Ratio   Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz");
  put(format_line("(2F9.6,7F8.4)", lambda1, lambda2, ratio, 40.0f, Wdt, Cthm, 0.0f, asylim, 0.0f));
  put("!");
  put("!NCY  Eps R_at R_an R_pr R_gl     Thmin      Step     Thmax       PSD    Sent0");
  std::string ncy = format_line("(I4,5F5.2)", 10, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f);
  // The angular range is known from the resolution parameters alone; for the other codes the line
  // ends after its fifth real number.
  if (irf_case) ncy += format_line("(3F10.4,F10.2)", irf.theta_min, irf.theta_step, irf.theta_max, irf.psd_value);
  put(ncy);
  put("!");
  if (background_given) {
    put("! >>> WARNING: Select manually background points to improve the quality of the background <<<");
    put("!  2Theta/TOF   Background");
    for (int i = 1; i <= Nba; ++i) put(format_line("(2F13.3)", background_x(i), background_y(i)));
  }
  put("!");
  put("! >>> WARNING: Extend the angular range to the whole measured pattern <<<");
  put("! Excluded regions (LowT  HighT)");
  put(format_line("(2F12.2)", 0.0f, high1));
  put(format_line("(2F12.2)", low2, 180.0f));
  put("!");
  put(format_line("(I4)", 0) + std::string(10, ' ') + "!Number of refined parameters");
  put("!");
  put("!  Zero   Code   Sycos    Code   Sysin    Code  Lambda     Code");
  put(format_line("(F8.4,5(2X,F8.4))", solution_zero, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  // Stands in for the point table: exactly one of the two background blocks is written, in step
  // with Nba being zero or the point count.
  if (!background_given) {
    put("!");
    put("! Background coefficients");
    put("   50.0");
    put("    0.0");
  }
  put("!");
  put(" phase 1:");
  put("!");
  put("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  put(format_line("(3I4,3F4.1,5I4,2X,F10.2,3I4)", 0, 0, 0, 0.0f, 0.0f, 0.0f, 2, 0, 0, 0, 0, 0.0f, 0, Npr, 0));
  // The escape is one Latin-1 byte, not UTF-8, so the text must reach the file without conversion.
  put("! >>> WARNING: The following space group corresponds to the Lau\xEB group     <<<");
  put("! >>> in the crystal system that has been found by CELFIND06. Please check  <<<");
  put("! >>> carrefully possible extinctions and Bravais lattice to find the      <<<");
  put("! >>> correct space group.                                                 <<<");
  // The symbol is padded to 32 columns and ten blanks follow, so the marker starts at column 43
  // for a short symbol.
  put(latx_string_utilities::fit_width(current_space_group, 32) + std::string(10, ' ') + "<--Space group symbol");
  put("!  Scale       Shape1      Bov     Str1     Str2     Str3    Strain-Model");
  // G12.5 changes form with size: 0.0001 prints as 0.10000E-03, while 1 prints as 1.0000 followed
  // by four blanks. The field stays twelve wide either way.
  put(format_line("(G12.5,1X,F5.2)", Scale, Shape1) + "   0.0000   0.0000   0.0000   0.0000       0");
  put("     0.00000    0.00     0.00     0.00     0.00     0.00");
  put("!      U       V       W         X         Y     GauSiz   LorSiz Size-Model");
  put(format_line("(5F8.4)", U, V, W, X, Y) + "   0.00000   0.00000   0");
  put("   0.00    0.00    0.00      0.00      0.00      0.00      0.00");
  put("!     a          b         c        alpha      beta       gamma");
  put(format_line("(6F11.6)", solution_cell));
  put(format_line("(6F11.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  put("!  Pref1  Pref2   Asy1    Asy2    Asy3     Asy4");
  put(format_line("(6F8.5)", 1.0f, 0.0f, 0.0f, 0.0f, asy3, asy4));
  put(format_line("(6F8.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  runtime_units::close(pcr_unit);
}

}  // namespace celfind_exports
