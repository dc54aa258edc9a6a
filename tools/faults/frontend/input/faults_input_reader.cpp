// The frame of the input file: its lines, the section headers and their
// order, the title, the order of the section readers, and the decoding of
// the refinement codes into parameter numbers and multipliers.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "faults_input.h"
#include "faults_input_internal.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"

namespace faults_input {

namespace lsu = latx_string_utilities;
using detail::fail;
using detail::say;

// ---------------------------------------------------------------- the record

void RESET_STRUCT_INPUT() {
  Struct_Input_Type& r = STRUCT_INPUT;
  // The assignment comes first because it returns the whole record to its defaults; the
  // allocations below then give the arrays their sizes. Bounds start at 1 and include both ends.
  r = Struct_Input_Type{};
  r.a_name.allocate(latx::bounds{1, max_atoms}, latx::bounds{1, max_layers});
  r.a_name.fill("    ");
  r.a_number.allocate(latx::bounds{1, max_atoms}, latx::bounds{1, max_layers});
  r.a_pos.allocate(latx::bounds{1, 3}, latx::bounds{1, max_atoms}, latx::bounds{1, max_layers});
  r.a_biso.allocate(latx::bounds{1, max_atoms}, latx::bounds{1, max_layers});
  r.a_occ.allocate(latx::bounds{1, max_atoms}, latx::bounds{1, max_layers});
  for (auto* a : {&r.layer_symm, &r.layer_fund, &r.layer_natoms}) a->allocate(latx::bounds{1, max_layers});
  for (auto* a : {&r.layer_zmax, &r.layer_zmin}) a->allocate(latx::bounds{1, max_layers});
  r.l_alpha.allocate(latx::bounds{1, max_layers}, latx::bounds{1, max_layers});
  r.l_r.allocate(latx::bounds{1, 3}, latx::bounds{1, max_layers}, latx::bounds{1, max_layers});
  for (auto* a : {&r.r_b11, &r.r_b22, &r.r_b33, &r.r_b12, &r.r_b23, &r.r_b31})
    a->allocate(latx::bounds{1, max_layers}, latx::bounds{1, max_layers});
  r.layer_seq.allocate(latx::bounds{1, max_sequence});
  for (auto* a : {&r.bgr_file, &r.bgr_hkl_file}) {
    a->allocate(latx::bounds{1, max_bgr_patterns});
    a->fill(std::string(20, ' '));
  }
  r.bgr_scale.allocate(latx::bounds{1, max_bgr_patterns});
  r.bgr_cheb_coef.allocate(latx::bounds{1, max_cheb});
  r.ref_pnum.allocate(latx::bounds{1, max_refinable});
  for (auto* a : {&r.ref_mult, &r.ref_val, &r.par_val}) a->allocate(latx::bounds{1, max_refinable});
  r.ref_name.allocate(latx::bounds{1, max_refinable});
  r.ref_name.fill(std::string(20, ' '));
}

namespace {

// Everything the sections fill besides the record, as at program start.
void reset_section_items() {
  lsu::set_text(ERR_TEXT, "", 120);
  ERR_FLAG = 0;
  ERR_LINE = 0;
  n_layer_lines = 0;
  aber_present = spgr_given = avercell_given = calcavercell = tdw_seq = false;
  aver_spg = {};
  aver_cellp = aver_angles = {};
  n_aver_path = n_tdw_cmd = 0;
  aver_path.fill(0);
  tdw_cmd.fill(std::string(180, ' '));
  unbroaden = expstreak = false;
  range_min = range_max = range_step = 0.0f;
  opt_cond = {};
  lsq_cond = {};
  pattern_file.clear();
  bgr_inter_file.clear();
  file_format.assign(20, ' ');
  bgr_mode.assign(20, ' ');
  n_excl = 0;
  n_glb = n_par = 0;
  calc_mode = faults_engine::SIMULATION;
  faults_engine::replace_files = false;
  random_seq = false;
  for (auto* a : {&glb_code, &glb_val}) a->fill(0.0f);
  glb_pnum.fill(0);
  for (auto* a : {&atom_code, &atom_val, &trans_code, &trans_val}) a->fill(0.0f);
  atom_pnum.fill(0);
  trans_pnum.fill(0);
  // Zero stands for a header that was not found. If both hdr_title and hdr_instrumental are 0,
  // take_title has no lines to walk and the title stays blank.
  hdr_title = hdr_instrumental = hdr_structural = hdr_layer = hdr_stacking = hdr_transitions = hdr_calculation =
      hdr_experimental = 0;
}

// Finds the headers of the fixed order in the lines, each one after the last found.
void locate_in(const latx::barray1<std::string>& lines, int count) {
  struct header {
    const char* word;
    int* position;
  };
  const header headers[] = {{"TITLE", &hdr_title},           {"INSTRUMENTAL", &hdr_instrumental},
                            {"STRUCTURAL", &hdr_structural}, {"LAYER", &hdr_layer},
                            {"STACKING", &hdr_stacking},     {"TRANSITIONS", &hdr_transitions},
                            {"CALCULATION", &hdr_calculation}, {"EXPERIMENTAL", &hdr_experimental}};
  // Just one header is looked for at a time, so a missing one also hides those after it: without
  // STRUCTURAL, a LAYER line is passed over and hdr_layer keeps its value.
  std::size_t next = 0;
  for (int i = 1; i <= count && next < std::size(headers); ++i) {
    const std::string key = detail::prepared(lines(i));
    // The comparison covers the length of the word alone, so a line may go on after it: "LAYER 1"
    // matches LAYER.
    if (key.compare(0, std::string_view(headers[next].word).size(), headers[next].word) != 0) continue;
    *headers[next].position = i;
    if (headers[next].position == &hdr_layer) n_layer_lines = 1;
    ++next;
  }
}

// The last line between TITLE and INSTRUMENTAL that is not a comment.
void take_title() {
  // Each accepted line overwrites the one before, which is how the last one wins. If INSTRUMENTAL
  // was not found its position is 0, the loop does not run and the title is left alone.
  for (int i = hdr_title + 1; i < hdr_instrumental; ++i) {
    const std::string line = lsu::trim(lsu::adjustl(flts_lines(i)));
    if (line.empty() || line[0] == '!' || line[0] == '{') continue;
    lsu::assign_text(STRUCT_INPUT.title, line);
  }
}

// Loads the lines of an existing file into a list of 132-character texts,
// each tab a blank: a tab before the words of a line or between them is
// white space, as a blank is.
int load_lines(std::string_view name, latx::barray1<std::string>& lines) {
  int n = 0;
  lsu::number_lines(name, n);
  // On this return the caller's list keeps its old contents, so the count must be tested before
  // the lines are used.
  if (n <= 0) return 0;
  lines.allocate(latx::bounds{1, n});
  lines.fill(std::string(line_width, ' '));
  lsu::reading_lines(name, n, std::span<std::string>(lines.data(), static_cast<std::size_t>(n)));
  for (std::string& line : std::span<std::string>(lines.data(), static_cast<std::size_t>(n)))
    std::replace(line.begin(), line.end(), '\t', ' ');
  return n;
}

// ---------------------------------------------------------------- refinement codes

// Every refinable quantity in the order of the groups: global slots, atoms by layer
// and atom, transitions by from-layer and to-layer.
void for_each_quantity(const std::function<void(float& code, std::int16_t& pnum)>& visit) {
  // The visitor gets references and may rewrite code and number in place. Atoms are walked for the
  // fundamental layers alone. The limits are set while the sections are read, so a walk is
  // meaningful after the readers have run; global slots above n_glb are not touched.
  for (int s = 1; s <= n_glb; ++s) visit(glb_code(s), glb_pnum(s));
  for (int l = 1; l <= STRUCT_INPUT.n_fund_layers; ++l)
    for (int a = 1; a <= STRUCT_INPUT.layer_natoms(l); ++a)
      for (int q = 1; q <= 5; ++q) visit(atom_code(q, a, l), atom_pnum(q, a, l));
  for (int i = 1; i <= STRUCT_INPUT.nlayers; ++i)
    for (int j = 1; j <= STRUCT_INPUT.nlayers; ++j)
      for (int q = 1; q <= 10; ++q) visit(trans_code(q, j, i), trans_pnum(q, j, i));
}

// Splits the codes into parameter numbers and multipliers, numbers the requests for
// parameters of their own and closes the gaps; the number of parameters. A code
// beyond the list gives its parameter number at once, above max_refinable.
int decode_codes() {
  int maxnum = 0;
  // The range is checked over all codes before any is split, because the numbers are stored in 16
  // bits and a return here must leave the codes as written.
  for_each_quantity([&](float& code, std::int16_t&) {
    if (!detail::code_in_range(code)) maxnum = max_refinable + 1;
  });
  if (maxnum > 0) return maxnum;
  for_each_quantity([&](float& code, std::int16_t& pnum) {
    // The tens give the number and the rest, with the sign of the code, the multiplier: -21.5
    // gives c = 21.5, n = 2 and a multiplier of -1.5.
    const float c = std::abs(code);
    const int n = static_cast<int>(c / 10.0f);
    pnum = static_cast<std::int16_t>(n);
    code = (code < 0.0f ? -1.0f : 1.0f) * (c - 10.0f * n);
    maxnum = std::max(maxnum, n);
  });
  // A set, because quantities that share a number count as one parameter; its size is the number
  // of parameters numbered explicitly.
  std::set<int> given;
  for_each_quantity([&](float&, std::int16_t& pnum) {
    if (pnum > 0) given.insert(pnum);
  });
  std::vector<int> free_numbers;
  for (int k = 1; k <= maxnum; ++k)
    if (!given.count(k)) free_numbers.push_back(k);
  const int explicit_count = static_cast<int>(given.size());
  const int maxnum_given = maxnum;

  std::size_t next_free = 0;
  int automatic = 0, last_automatic = 0;
  for_each_quantity([&](float& code, std::int16_t& pnum) {
    // A number already given stays, even with a multiplier of 0 (code 10.0). A code of practically
    // zero without a number means that the quantity is not refined.
    if (pnum != 0 || std::abs(code) <= 0.001f) return;
    // Below 10, a size above 1 carries an extra 1 that is taken off: 2.0 becomes 1.0 and -3.0
    // becomes -2.0, while 0.5 and 1.0 stay as they are.
    if (std::abs(code) > 1.001f) code = (code < 0.0f ? -1.0f : 1.0f) * (std::abs(code) - 1.0f);
    // Gaps are filled from the lowest up before numbers are added at the end: with 11 and 31
    // given, two codes of 1.0 get 2 and then 4.
    pnum = static_cast<std::int16_t>(next_free < free_numbers.size() ? free_numbers[next_free++] : ++maxnum);
    ++automatic;
    last_automatic = pnum;
  });
  // No gap is left, so the highest number in use is also the count. The last automatic number can
  // lie below the highest given one, as when 2 fills the gap between 1 and 3, hence the maximum.
  if (next_free >= free_numbers.size()) return std::max(maxnum_given, last_automatic);

  const int count = explicit_count + automatic;
  // Numbers above the count move down into the remaining gaps. With 11 and 51 the count is 2, and
  // parameter 5 becomes 2. There are as many gaps up to the count as numbers in use above it, so
  // free_numbers cannot run out.
  for (int top = maxnum; top > count; --top) {
    bool carried = false;
    for_each_quantity([&](float&, std::int16_t& pnum) { carried = carried || pnum == top; });
    if (!carried) continue;
    const int lower = free_numbers[next_free++];
    // All quantities with this number move together, which keeps them tied to one parameter.
    for_each_quantity([&](float&, std::int16_t& pnum) {
      if (pnum == top) pnum = static_cast<std::int16_t>(lower);
    });
  }
  return count;
}

}  // namespace

void LOCATE_SECTIONS() { locate_in(flts_lines, n_flts_lines); }

void READ_TITLE(bool& status) {
  take_title();
  status = true;
}

void LOAD_AND_LOCATE_SECTIONS(std::string_view name, bool& status) {
  // A list of its own, so that locating the sections of another file leaves flts_lines as it is.
  static latx::barray1<std::string> lines;
  const int n = load_lines(name, lines);
  if (n == 0) {
    fail(status, "ERROR :  The file " + lsu::trim(name) + " contains nothing");
    return;
  }
  locate_in(lines, n);
  status = true;
}

void READ_INPUT_FILE(std::string_view name, bool& status) {
  status = true;
  // Both resets precede the checks of the file, so a failed read does not leave values of an
  // earlier input behind.
  RESET_STRUCT_INPUT();
  reset_section_items();
  n_flts_lines = 0;
  const std::string file = lsu::trim(name);
  if (!runtime_units::inquire_file(file).exists) {
    fail(status, "ERROR :  The file " + file + " doesn't exist");
    return;
  }
  if (runtime_system::directory_exists(file)) {
    fail(status, "ERROR :  The file " + file + " is a directory");
    return;
  }
  n_flts_lines = load_lines(file, flts_lines);
  if (n_flts_lines == 0) {
    fail(status, "ERROR :  The file " + file + " contains nothing");
    return;
  }
  LOCATE_SECTIONS();
  take_title();

  void (*const readers[])(bool&) = {READ_INSTRUMENTAL, READ_STRUCTURAL,  READ_LAYERS,     READ_STACKING,
                                    READ_TRANSITIONS,  READ_CALCULATION, READ_EXPERIMENTAL};
  for (auto* reader : readers) {
    // READ_CALCULATION has run by now and settled calc_mode; a simulation needs no experimental
    // section.
    if (reader == READ_EXPERIMENTAL && calc_mode == faults_engine::SIMULATION) break;
    reader(status);
    if (!status) {
      say(" => " + ERR_TEXT);
      return;
    }
  }

  // Decoding waits for the last reader, since numbering needs the codes of all sections together,
  // and it must precede BUILD_REFINABLE_LIST, which looks quantities up by their final numbers.
  n_par = decode_codes();
  if (n_par > max_refinable) {
    fail(status, "ERROR: more than 300 refined parameters");
    say(" => " + ERR_TEXT);
    return;
  }
  // Several quantities can share one parameter, so this count can pass the limit when n_par does
  // not. BUILD_REFINABLE_LIST drops entries beyond max_refinable without a message, hence the
  // check before it.
  int entries = 0;
  for_each_quantity([&](float&, std::int16_t& pnum) { entries += pnum > 0 ? 1 : 0; });
  if (entries > max_refinable) {
    fail(status, "ERROR: more than 300 refined quantities");
    say(" => " + ERR_TEXT);
    return;
  }
  BUILD_REFINABLE_LIST(n_par);

  if (calc_mode == faults_engine::LMA) {
    if (STRUCT_INPUT.n_ref == 0) say(" => WARNING: No parameters are being refined!");
    lsq_cond.nfree = n_par;
    lsq_state.npar = n_par;
    // par_val was filled by BUILD_REFINABLE_LIST; where quantities share a number, it holds the
    // value of the last one listed.
    for (int k = 1; k <= n_par; ++k) lsq_state.value(k) = STRUCT_INPUT.par_val(k);
    for (int j = 1; j <= STRUCT_INPUT.n_ref; ++j) lsq_state.code(STRUCT_INPUT.ref_pnum(j)) = 1;
  }
}

}  // namespace faults_input
