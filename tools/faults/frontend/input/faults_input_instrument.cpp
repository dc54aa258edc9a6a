// The INSTRUMENTAL section (radiation, wavelengths, aberrations, profile
// function) and the STRUCTURAL section (layer cell, Laue symmetry, number
// of layer types, lateral width, average structure, viewer commands).
#include <cmath>
#include <span>
#include <string>

#include "faults_input.h"
#include "faults_input_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace faults_input {

namespace lsu = latx_string_utilities;
using detail::contains;
using detail::fail;
using detail::read_codes;
using detail::read_values;

// ---------------------------------------------------------------- INSTRUMENTAL

namespace {

// The profile line of one of the three functions; false with the error set.
bool read_profile(int profile, const detail::keyword_line& k, int& i, bool& ok) {
  // Profile 3 takes six numbers, 4 and 5 take five, and each is followed by a line with as many
  // refinement codes. i is passed by reference and ends on that codes line, so the caller goes on
  // behind it.
  Struct_Input_Type& r = STRUCT_INPUT;
  r.profile_type = profile;
  bool values_read = false;
  if (profile == 3) {
    values_read = read_values(k.value, r.U, r.V, r.W, r.x, r.Dg, r.Dl);
  } else if (profile == 4) {
    // The Gaussian line carries no Dl and the Lorentzian line no Dg. The one that is not read gets
    // this large fixed value, which also goes into its global slot below.
    r.Dl = 100000.0f;
    values_read = read_values(k.value, r.U, r.V, r.W, r.x, r.Dg);
  } else {
    r.Dg = 100000.0f;
    values_read = read_values(k.value, r.U, r.V, r.W, r.x, r.Dl);
  }
  // The order of this array is the order of global slots 5 to 10: U, V, W, x, Dg, Dl. It must
  // match the order in which the codes are stored further down.
  const float values[6] = {r.U, r.V, r.W, r.x, r.Dg, r.Dl};
  for (int s = 5; s <= 10; ++s) glb_val(s) = values[s - 5];
  const char* what = profile == 3 ? "Pseudo-Voigt" : "Gaussian/Lorentzian";
  if (!values_read) {
    fail(ok, std::string("ERROR reading ") + what + " instruction");
    return false;
  }
  if (contains(k.value, "TRIM")) r.trim_origin = true;
  // The codes are read into a local array first, so glb_code changes only once the whole line has
  // been accepted.
  float c[6] = {};
  const bool codes_read = profile == 3 ? read_codes(i, c[0], c[1], c[2], c[3], c[4], c[5])
                                       : read_codes(i, c[0], c[1], c[2], c[3], c[4]);
  if (!codes_read) {
    fail(ok, std::string("ERROR reading the refinement codes of the ") + what + " instruction");
    return false;
  }
  for (int s = 5; s <= 8; ++s) glb_code(s) = c[s - 5];
  if (profile == 3) {
    // The fifth code belongs to whichever of Dg and Dl was on the line. For a Lorentzian, codes "0
    // 0 0 0 21" put 21 into slot 10 and leave slot 9 alone; for a Gaussian it is the other way
    // round.
    glb_code(9) = c[4];
    glb_code(10) = c[5];
  } else if (profile == 4) {
    glb_code(9) = c[4];
  } else {
    glb_code(10) = c[4];
  }
  return true;
}

}  // namespace

// Empties the list of refined parameters, then reads the lines between the INSTRUMENTAL and
// STRUCTURAL headers. Aberrations and profile each use up a second line with their codes.
// Radiation, wavelength and profile are required; aberrations may be left out.
void READ_INSTRUMENTAL(bool& ok) {
  ok = true;
  for (int p = 1; p <= latx_optimization_lsq::max_free_par; ++p) {
    // The names have a fixed width, so an empty name is a full row of blanks rather than an empty
    // string.
    lsq_state.nampar(p).assign(latx_optimization_lsq::name_width, ' ');
    lsq_state.value(p) = lsq_state.sigma(p) = lsq_state.multiplier(p) = lsq_state.derivative(p) = 0.0f;
    lsq_state.code(p) = 0;
  }
  lsq_state.npar = 0;
  STRUCT_INPUT.n_ref = 0;
  Struct_Input_Type& r = STRUCT_INPUT;
  bool radiation = false, wavelength = false, profile = false;
  for (int i = hdr_instrumental + 1; i < hdr_structural; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "RADIATION") {
      // The word may stand anywhere in the value text, and the first match in this order wins.
      if (contains(k.value, "X-RAY"))
        r.rad_type = 0;
      else if (contains(k.value, "NEUTRON"))
        r.rad_type = 1;
      else if (contains(k.value, "ELECTRON"))
        r.rad_type = 2;
      else
        return fail(ok, "ERROR reading radiation type");
      radiation = true;
    } else if (k.keyword == "WAVELENGTH") {
      // The values go into locals because up to three attempts are made on the same text; a failed
      // attempt then leaves the stored wavelengths untouched.
      float l1 = 0.0f, l2 = 0.0f, q = 0.0f;
      if (read_values(k.value, l1, l2, q)) {
        r.lambda1 = l1;
        r.lambda2 = l2;
        r.ratio = q;
      } else if (read_values(k.value, l1, l2)) {
        return fail(ok, "ERROR reading ratio");
      } else if (read_values(k.value, l1)) {
        // A single wavelength leaves lambda2 and the ratio as they were.
        r.lambda1 = l1;
      } else {
        return fail(ok, "ERROR reading wavelength instruction");
      }
      // A wavelength of 0 (1e-400 reads as 0) or below reaches no reflection;
      // a second wavelength of 0 is none.
      if (!(r.lambda1 > 0.0f))
        return fail(ok, "ERROR in the wavelength instruction: lambda1 must be above 0, not " +
                            k.written.substr(0, k.written.find_first_of(" ,\t\r")));
      if (r.lambda2 < 0.0f || r.ratio < 0.0f)
        return fail(ok, "ERROR in the wavelength instruction: lambda2 and the ratio must be 0 or above");
      wavelength = true;
    } else if (k.keyword == "ABERRATIONS") {
      const bool read = read_values(k.value, r.zero_shift, r.sycos, r.sysin);
      glb_val(2) = r.zero_shift;
      glb_val(3) = r.sycos;
      glb_val(4) = r.sysin;
      if (!read) return fail(ok, "ERROR reading instrumental aberrations");
      // The sum of absolute values keeps a positive and a negative aberration from cancelling.
      if (std::abs(r.zero_shift) + std::abs(r.sycos) + std::abs(r.sysin) > 0.0001f) aber_present = true;
      if (!read_codes(i, glb_code(2), glb_code(3), glb_code(4)))
        return fail(ok, "ERROR reading the refinement codes of the instrumental aberrations");
      // A nonzero code also switches the aberrations on. A zero shift that is to be refined starts
      // at 0 and would otherwise be taken as absent.
      if (std::abs(glb_code(2)) + std::abs(glb_code(3)) + std::abs(glb_code(4)) > 0.1f) aber_present = true;
    } else if (k.keyword == "PSEUDO-VOIGT" || k.keyword == "GAUSSIAN" || k.keyword == "LORENTZIAN") {
      // The numbers 3, 4 and 5 are the profile types that read_profile tells apart and stores in
      // profile_type.
      const int type = k.keyword == "PSEUDO-VOIGT" ? 3 : k.keyword == "GAUSSIAN" ? 4 : 5;
      if (!read_profile(type, k, i, ok)) return;
      profile = true;
    }
  }
  if (!(radiation && wavelength && profile)) fail(ok, "ERROR: Radiation type, wavelength or UVW parameters missing!");
}

// ---------------------------------------------------------------- STRUCTURAL

namespace {

// The Laue class of a symmetry name; 0 for a name outside the table.
int laue_code_of(const std::string& name) {
  // The position in this table is the Laue code, counted from 1: "-3M" gives 6 and "AXIAL" 11.
  // Inserting or moving a name changes the codes of those behind it.
  const char* const names[] = {"-1", "2/M(1)", "2/M(2)", "MMM", "-3", "-3M", "4/M", "4/MMM", "6/M", "6/MMM", "AXIAL"};
  if (name == "UNKNOWN") return -1;
  for (int c = 1; c <= 11; ++c)
    if (name == names[c - 1]) return c;
  return 0;
}

}  // namespace

// Reads the lines between the STRUCTURAL header and the first layer. CELL, SYMM, NLAYERS and
// LWIDTH are required, the other keywords optional. CELL and a finite LWIDTH take the following
// line for their refinement codes.
void READ_STRUCTURAL(bool& ok) {
  ok = true;
  Struct_Input_Type& r = STRUCT_INPUT;
  n_tdw_cmd = 0;
  r.finite_width = false;
  bool cell = false, symm = false, layers = false, width = false;
  for (int i = hdr_structural + 1; i < hdr_layer; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "SPGR") {
      // The symbol is cut from the line itself, because k.value is upper-cased and the case of the
      // letters in a space group symbol matters. The 4 is the length of SPGR.
      const std::string line = lsu::trim(lsu::adjustl(flts_lines(i)));
      std::string symbol = lsu::trim(lsu::adjustl(line.size() > 4 ? line.substr(4) : std::string()));
      symbol = symbol.substr(0, 20);
      if (const std::size_t bang = symbol.find('!'); bang != std::string::npos) symbol = symbol.substr(0, bang);
      // Trimmed again because the cut at "!" can leave blanks at the end.
      symbol = lsu::trim(symbol);
      latx_crystallographic_symmetry::Set_SpaceGroup(symbol, aver_spg);
      // The outcome of Set_SpaceGroup is read from this module-wide flag, so it must be tested
      // right after the call.
      if (latx_crystallographic_symmetry::err_symm) return fail(ok, "Error in space group symbol: " + symbol);
      spgr_given = true;
    } else if (k.keyword == "AVERCELL") {
      if (!read_values(k.value, aver_cellp[0], aver_cellp[1], aver_cellp[2], aver_angles[0], aver_angles[1],
                       aver_angles[2]))
        return fail(ok, "ERROR reading average cell parameters");
      // The six numbers are tested before the cell is built from them; an empty text means that no
      // fault was found. The error flag of set_crystal_cell is then looked at separately.
      if (const std::string fault = latx_crystal_metrics::cell_fault(aver_cellp, aver_angles); !fault.empty())
        return fail(ok, "ERROR in the average cell parameters: " + fault);
      avercell_given = true;
      latx_crystal_metrics::set_crystal_cell(aver_cellp, aver_angles, aver_cell);
      if (latx_crystal_metrics::crys_error_flag)
        return fail(ok, "ERROR in the average cell parameters:" + lsu::trim(latx_crystal_metrics::crys_error_message));
    } else if (k.keyword == "TDW_CMD") {
      // The limit is tested before the counter goes up, so n_tdw_cmd stays a valid index.
      if (n_tdw_cmd == max_tdw_cmd) return fail(ok, "ERROR: more than 40 TDW_CMD instructions");
      ++n_tdw_cmd;
      if (contains(k.value, "SEQ")) tdw_seq = true;
      const std::string line = lsu::trim(lsu::adjustl(flts_lines(i)));
      // The 7 is the length of TDW_CMD. The command keeps its case, while the searches for SEQ and
      // CONN use the upper-cased text and so match in any case.
      const std::string command = lsu::adjustl(line.size() > 7 ? line.substr(7) : std::string());
      // The bond lengths of CONN (after its two species) go to the viewer's file: they must be numbers.
      if (const std::size_t conn = k.value.find("CONN"); conn != std::string::npos) {
        std::string species_1, species_2;
        float d_min = 0.0f, d_max = 0.0f;
        if (!read_values(k.value.substr(conn + 4), species_1, species_2, d_min, d_max))
          return fail(ok, "ERROR: a TDW_CMD CONN instruction needs two species and two distances");
      }
      tdw_cmd(n_tdw_cmd) = lsu::fit_width(lsu::fit_width(command, 125), 180);
    } else if (k.keyword == "CALCAVERCELL") {
      detail::say(" => An average cell will be calculated at the end of the refinement.");
      if (!read_values(k.value, n_aver_path))
        return fail(ok, "ERROR reading the number of transition vectors for calculating the average cell");
      if (n_aver_path < 1 || n_aver_path > max_aver_path)
        return fail(ok, "ERROR reading the number of transition vectors for calculating the average cell");
      ++i;
      while (i <= n_flts_lines && lsu::adjustl(flts_lines(i)).starts_with('!')) ++i;
      // All the numbers of the path must stand on this one line, as many as the count announced.
      if (!read_values(detail::raw_line(i), std::span<int>(&aver_path(1), static_cast<std::size_t>(n_aver_path))))
        return fail(ok, "ERROR reading the transition vectors for calculating the average cell");
      // The path is closed by repeating its first entry: 1 2 3 is stored as 1 2 3 1. The array
      // therefore needs one element more than max_aver_path.
      aver_path(n_aver_path + 1) = aver_path(1);
      calcavercell = true;
    } else if (k.keyword == "CELL") {
      const bool read = read_values(k.value, r.cell_a, r.cell_b, r.cell_c, r.cell_gamma);
      glb_val(11) = r.cell_a;
      glb_val(12) = r.cell_b;
      glb_val(13) = r.cell_c;
      glb_val(14) = r.cell_gamma;
      if (!read) return fail(ok, "ERROR reading cell parameters");
      if (!(r.cell_a > 0.0f && r.cell_b > 0.0f && r.cell_c > 0.0f && r.cell_gamma > 0.0f && r.cell_gamma < 180.0f))
        return fail(ok, "ERROR in the cell parameters: a, b and c must be above 0 and gamma between 0 and 180");
      // From here cell_gamma is in radians, while glb_val(14) keeps the degrees: 120 stays 120
      // there and becomes about 2.094 here. The range test above works in degrees and has to come
      // first.
      r.cell_gamma = static_cast<float>(r.cell_gamma * faults_engine::deg2rad);
      if (!read_codes(i, glb_code(11), glb_code(12), glb_code(13), glb_code(14)))
        return fail(ok, "ERROR reading the refinement codes of the cell parameters");
      cell = true;
    } else if (k.keyword == "SYMM") {
      if (k.value.empty()) return fail(ok, "ERROR reading the SYMM instruction");
      const std::size_t blank = k.value.find(' ');
      const std::string name = k.value.substr(0, blank);
      // NONE is valid although it has no entry in the table. Its code of 0 then leaves laue_code
      // unchanged below, while UNKNOWN stores -1.
      if (laue_code_of(name) == 0 && name != "NONE")
        return fail(ok, "ERROR: unknown diffraction point group symmetry in SYMM: " + name);
      lsu::assign_text(r.laue_symm, name);
      // Without a tolerance it is 1 %, also when a note follows the name
      // ("! centric"); one given, a word that begins as a number, must read.
      float percent = 1.0f;
      const std::string rest = blank == std::string::npos ? std::string() : lsu::trim(lsu::adjustl(k.value.substr(blank + 1)));
      // For "6/MMM 2 ! note" the rest begins with 2, giving a tolerance of 0.02. For "-1 !
      // centric" the rest begins with "!", so the 1 % stays, stored as 0.01.
      if (lsu::begins_as_number(rest.substr(0, rest.find(' '))) && !read_values(rest, percent))
        return fail(ok, "ERROR reading the SYMM instruction: the tolerance in percent is no number");
      r.sym_tolerance = percent * 0.01f;
      if (const int code = laue_code_of(name); code != 0) r.laue_code = code;
      symm = true;
    } else if (k.keyword == "NLAYERS") {
      if (!read_values(k.value, r.nlayers)) return fail(ok, "ERROR reading number of layer types");
      if (r.nlayers == 0) return fail(ok, "ERROR reading number of layer types. It can not be zero.");
      // READ_LAYERS sizes its atom counters by max_layers, so a larger number must not get past
      // this point.
      if (r.nlayers < 0 || r.nlayers > max_layers)
        return fail(ok, "ERROR reading number of layer types. It must lie between 1 and 20.");
      layers = true;
    } else if (k.keyword == "LWIDTH") {
      // INFINITE has no codes line below it, and finite_width keeps the false set at the start.
      // With two widths the codes line is required.
      if (!contains(k.value, "INFINITE")) {
        const bool read = read_values(k.value, r.diameter_a, r.diameter_b);
        glb_val(15) = r.diameter_a;
        glb_val(16) = r.diameter_b;
        r.finite_width = true;
        if (r.diameter_a == 0.0f || r.diameter_b == 0.0f)
          return fail(ok, "ERROR reading layer width parameters: width along a or b cannot be zero");
        if (!read) return fail(ok, "ERROR reading layer width parameters");
        if (!read_codes(i, glb_code(15), glb_code(16)))
          return fail(ok, "ERROR reading the refinement codes of layer width parameters");
      }
      width = true;
    } else {
      // An unknown keyword only brings a warning and leaves ok as it is.
      detail::say(" => WARNING! Unknown keyword: " + lsu::fit_width(k.keyword, 25));
    }
  }
  if (!(cell && symm && layers && width))
    fail(ok, "ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!");
}

}  // namespace faults_input
