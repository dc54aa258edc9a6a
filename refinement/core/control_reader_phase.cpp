// The control-file reader: the head of a phase block: its name, the command
// block with the commands read at once (CONTENT, NN_GRID, LAYER_x,
// MAG_MERGE, EFF_MOMENT, SAVE_MAG_STRF, MAGDOM, FILE_HKL), the control lines
// in the one-pattern or multi-pattern layout and the bond-valence lines.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_reader_internal.h"
#include "latx_atomic_tables.h"
#include "latx_crystallographic_symmetry.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace control_reader {

namespace {

using namespace control_model;
using namespace detail;
namespace rd = run_dimensions;
namespace sym = latx_crystallographic_symmetry;

constexpr int Cmd_Width = 132;

std::string phase_message(std::string_view text, int k) { return runtime_format::format_line("(a,i3)", text, k); }

// The blank- or comma-separated words of a text up to a "/" that ends them.
std::vector<std::string> list_words(std::string_view text, bool& ended) {
  std::vector<std::string> words;
  std::string word;
  ended = false;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (const char c : text) {
    if (c == '/') {
      flush();
      ended = true;
      return words;
    }
    if (c == ' ' || c == ',' || c == '\t') flush();
    else if (c != '\'' && c != '"') word += c;
  }
  flush();
  return words;
}

// CONTENT: pairs of a symbol and a count from column 8 of the raw line, read
// as a list of sixteen pairs (a "/" may end it early); false when a count
// cannot be read.
bool read_content(const std::string& raw, int k) {
  Content_Type& content = Job_Options.Content;
  bool ended = false;
  const std::vector<std::string> words = list_words(from_column(raw, 8), ended);
  std::size_t w = 0;
  for (int i = 1; i <= 16; ++i) {
    if (w >= words.size()) {
      if (!ended) return true;
      break;
    }
    lsu::assign_text(content.Symbol(i), words[w++]);
    if (w >= words.size()) {
      if (!ended) return true;
      break;
    }
    int count = 0;
    if (read_values(phase_message("CONTENT line of phase", k) + ", count of " + words[w - 1], words[w], raw, 0,
                    count) != runtime_iostat::iostat_ok)
      return false;
    ++w;
    content.Count(i) = count;
  }
  if (content.Count(1) != 0) {
    int n = 0;
    while (n < 16 && content.Count(n + 1) != 0) ++n;
    content.N_Species = n;
  }
  for (int i = 1; i <= content.N_Species; ++i) {
    std::string& s = content.Symbol(i);
    s = lsu::u_case(s.substr(0, 1)) + lsu::l_case(s.substr(1));
    int z = content.Z(i);
    std::string symbol(2, ' ');
    latx_atomic_tables::Get_Chemical_Symbol(s, symbol, &z);
    content.Z(i) = z;
  }
  Phases(k).Content_Given = true;
  return true;
}

// The first of the items read list-directed from the text after the keyword;
// false when they cannot be read or hold a value no quantity can hold.
template <class... Items>
bool read_after(const std::string& line, std::string_view keyword, Items&... items) {
  const std::size_t k = line.find(keyword);
  return runtime_format::read_list(line.substr(k + keyword.size()), items...) == runtime_iostat::iostat_ok &&
         inadmissible_value(items...) == 0;
}

// The real number after the last comma of an operator text (0 when none).
float value_after_last_comma(std::string_view text) {
  const std::size_t comma = text.rfind(',');
  float value = 0.0f;
  if (comma == std::string_view::npos ||
      runtime_format::read_list(text.substr(comma + 1), value) != runtime_iostat::iostat_ok)
    return 0.0f;
  return value;
}

// MAGDOM and MAGDOMT: one magnetic domain of set s.
bool read_magnetic_domain(const std::string& line, int k, int s) {
  Phases(k).Dom_Set = s;
  Mag_Domain_Type& set = Mag_Domains(s);
  if (set.N_Dom >= rd::Max_Domains) {
    set_error({runtime_format::format_line("(a,i3,a,i3)", " Too many magnetic domains in phase:", k,
                                           " -> limited to:", rd::Max_Domains)});
    return false;
  }
  const int n = ++set.N_Dom;
  if (contains(line, "TWIN")) set.Twin = true;
  const std::size_t c = line.find("MAGDOM");
  const std::size_t d = line.find(':');
  const bool full = line.compare(c, 7, "MAGDOMT") == 0;
  const std::size_t start = c + (full ? 7 : 6);
  const std::string op = d == std::string::npos || d <= start ? std::string() : line.substr(start, std::min<std::size_t>(d - start, 30));
  mat3<int> rotation{};
  float value = 0.0f;
  if (full) {
    set.Full_Op = true;
    vec3<float> t{};
    sym::read_xsym(op, 1, rotation, &t);
    for (int i = 1; i <= 3; ++i) set.Dom_Tr(i, n) = t[i - 1];
  } else {
    int time_inversion = 0;
    sym::read_msymm(op, rotation, time_inversion);
    value = value_after_last_comma(op);
    for (int i = 1; i <= 3; ++i) set.Dom_Tr(i, n) = 0.0f;
  }
  if (sym::err_symm) {
    set_error({phase_message(" Error reading the operator of a magnetic domain. Phase: ", k)});
    return false;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) set.Dom_Rot(i, j, n) = rotation(i, j);
  if (value > 0.001f) set.Chiral = true;
  const std::string populations = d == std::string::npos ? std::string() : line.substr(d + 1);
  const int status = set.Chiral ? runtime_format::read_list(populations, set.Pop(1, n), set.Pop(2, n),
                                                            set.Pop_Code(1, n), set.Pop_Code(2, n))
                                : runtime_format::read_list(populations, set.Pop(1, n), set.Pop_Code(1, n));
  if (status != runtime_iostat::iostat_ok ||
      inadmissible_value(set.Pop(1, n), set.Pop(2, n), set.Pop_Code(1, n), set.Pop_Code(2, n)) != 0) {
    set_error({phase_message(" Error reading population of magnetic domains. Phase: ", k)});
    return false;
  }
  return true;
}

// The commands of one command line (upper-cased and left-adjusted in line).
bool read_command(const std::string& raw, const std::string& line, int k, int s) {
  Phase_Type& ph = Phases(k);
  if (contains(line, "CONTENT") && !read_content(raw, k)) return false;
  if (contains(line, "NN_GRID") && !read_after(line, "NN_GRID", ph.Map_Grid[0], ph.Map_Grid[1], ph.Map_Grid[2])) {
    set_error({phase_message(" Error reading the grid for density map in phase number: ", k)});
    return false;
  }
  for (int layer = 1; layer <= 3; ++layer) {
    const std::string keyword = std::string("LAYER_") + char('A' + layer - 1);
    if (!contains(line, keyword)) continue;
    ph.Layer_Type = layer;
    if (!read_after(line, keyword, ph.Layer_Order)) {
      set_error({phase_message(" Error reading the order of the supercell in layered structure. Phase: ", k)});
      return false;
    }
    return true;
  }
  if (contains(line, "MAG_MERGE")) ph.Mag_Merge = true;
  else if (contains(line, "EFF_MOMENT")) ph.Eff_Moment = true;
  else if (contains(line, "SAVE_MAG_STRF")) ph.Save_Mag_Strf = true;
  else if (contains(line, "MAGDOM") && s <= rd::Max_Dom_Sets) return read_magnetic_domain(line, k, s);
  return true;
}

// Steps 1 to 3: the name and the command block.
// The Bragg R-factor of phase k in a pattern that a comment line before the
// phase's name gives ("==> Current R_Bragg for Pattern#  p:  value"): the
// figure the file holds, written back until a run computes its own.
void note_bragg_factor(int k, const std::string& comment) {
  static constexpr std::string_view mark = "Current R_Bragg for Pattern#";
  const std::size_t at = comment.find(mark);
  if (at == std::string::npos) return;
  const std::string rest = comment.substr(at + mark.size());
  const std::size_t colon = rest.find(':');
  int p = 0;
  float r = 0.0f;
  if (colon == std::string::npos || runtime_format::read_list(rest.substr(0, colon), p) != runtime_iostat::iostat_ok ||
      runtime_format::read_list(rest.substr(colon + 1), r) != runtime_iostat::iostat_ok)
    return;
  if (p >= 1 && p <= rd::NUM_PATT && std::isfinite(r)) Phase_Patterns(k, p).R_Bragg = r;
}

bool read_name_and_commands(int k) {
  Phase_Type& ph = Phases(k);
  int s = 1;
  for (int i = 1; i < k; ++i)
    if (Phases(i).Dom_Set > 0) s = Phases(i).Dom_Set + 1;
  std::string name(164, ' ');
  for (;;) {
    if (!read_record(name)) {
      set_error({phase_message(" Error reading the phase name in PCR file. Phase: ", k)});
      return false;
    }
    const std::string adjusted = lsu::adjustl(name);
    if (adjusted[0] != '!') break;
    note_bragg_factor(k, adjusted);
  }
  ph.Phase_Name = name;
  std::string raw(Cmd_Width, ' ');
  do {
    if (!read_record(raw)) {
      set_error({phase_message(" Error reading the command lines of Phase: ", k)});
      return false;
    }
  } while (lsu::adjustl(raw)[0] == '!' || lsu::adjustl(raw)[0] == '#');
  if (!lsu::u_case(lsu::adjustl(raw)).starts_with("COMMANDS")) {
    step_back();
    return true;
  }
  for (;;) {
    if (!read_record(raw)) {
      set_error({phase_message(" Error reading the command lines of Phase: ", k)});
      return false;
    }
    const std::string line = lsu::u_case(lsu::adjustl(raw));
    if (line.starts_with("END")) return true;
    if (ph.N_Cmd >= rd::Max_Cmd_Lines) {
      set_error({runtime_format::format_line("(2(a,i3))", " Too many command lines for Phase: ", k,
                                             " # limited to: ", rd::Max_Cmd_Lines)});
      return false;
    }
    ph.Cmd_Lines(++ph.N_Cmd) = raw;
    if (!read_command(raw, line, k, s)) return false;
  }
}

// The check of a profile-matching phase without atoms in a pattern that asks for intensities.
bool check_intensities(int k, int p, bool multi) {
  if (iabs(Phases(k).Jbt) != 2 || Phase_Patterns(k, p).Irf != 0 || Patterns(p).Job < 2) return true;
  const std::string text = "  ERROR: You are trying to perform a calculation of intensities without atoms for phase ";
  set_error({multi ? runtime_format::format_line("(2(a,i2))", text, k, " and pattern #", p)
                   : runtime_format::format_line("(a,i2)", text, k),
             "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
  return false;
}

// The values of the control lines that the rules of the reading may replace, as the file gives them.
void note_in_file(Phase_Pattern_Type& kp) {
  kp.Irf_In_File = kp.Irf;
  kp.Pr_In_File = std::array<float, 3>{kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1)};
}

// Step 5: the control lines in the one-pattern layout.
bool read_single_control_lines(int k, int& field3) {
  Phase_Type& ph = Phases(k);
  Phase_Pattern_Type& kp = Phase_Patterns(k, 1);
  if (!read_line("iiifffiiiiifiii", ph.Nat, ph.Dis, field3, kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1),
                 ph.Jbt, kp.Irf, ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, kp.Npr, ph.More))
    return false;
  note_in_file(kp);
  kp.Jtyp = Patterns(1).Job;
  if (!check_intensities(k, 1, false)) return false;
  if (ph.More != 0) {
    if (!read_line("iiiiiiffffiiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, kp.Brind, kp.RMua, kp.RMub,
                   kp.RMuc, kp.Jtyp, kp.Nsp_Ref, kp.Ph_Shift, ph.N_Domains))
      return false;
    kp.Jtyp_In_File = kp.Jtyp;
    kp.Brind_In_File = kp.Brind;
    if (ph.N_Domains != 0) Job_Options.Dom_Present = true;
    kp.Jtyp = Patterns(1).Job;
  }
  kp.Cont = 1;
  return true;
}

// The columns that a format of integer fields, (iw,iw,...), reads from the
// start of its line; -1 for any other format.
int integer_columns(std::string_view format) {
  std::size_t at = 0;
  while (at < format.size() && format[at] == ' ') ++at;
  if (at >= format.size() || format[at++] != '(') return -1;
  int columns = 0;
  for (;;) {
    if (at >= format.size() || (format[at] != 'i' && format[at] != 'I')) return -1;
    ++at;
    int width = 0;
    const std::size_t digits = at;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9')
      width = 10 * width + (format[at++] - '0');
    if (at == digits) return -1;
    columns += width;
    if (at < format.size() && format[at] == ',') {
      ++at;
      continue;
    }
    return at < format.size() && format[at] == ')' ? columns : -1;
  }
}

// The contributions line of phase k: a field for each pattern the layout can
// hold and two more, each checked. The line is first scanned for the job's
// patterns and two more; where their fields stop short of the line's end it is
// scanned again for all of them (past its end a field reads a blank).
[[gnu::always_inline]] inline bool read_contributions(int k) {
  std::array<int, rd::Max_Patterns + 2> cont{};
  int fields = std::min(rd::NUM_PATT, rd::Max_Patterns) + 2;
  lsu::FindFMT(Pcr_Unit, Current_Line, std::string(static_cast<std::size_t>(fields), 'i'), Current_Format,
               Head.Debug_Unit, next_record);
  if (!failed() && integer_columns(Current_Format) < lsu::len_trim(Current_Line)) {
    fields = rd::Max_Patterns + 2;
    lsu::inc_linenum(-1);  // the same line, counted once
    lsu::FindFMT(0, Current_Line, std::string(static_cast<std::size_t>(fields), 'i'), Current_Format);
  }
  if (failed()) {
    complete_report();
    return false;
  }
  std::span<int> values(cont.data(), static_cast<std::size_t>(fields));
  if (!take_fields(values)) return false;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    const int c = cont[static_cast<std::size_t>(p - 1)];
    if (c != 0 && c != 1) {
      lsu::findfmt_error = 100;
      report_value(" => The contribution of phase " + runtime_format::free_form(k) + " to pattern " +
                       runtime_format::free_form(p) + " is " + runtime_format::free_form(c) + ": it must be 1 or 0",
                   Current_Line, lsu::findfmt_line);
      return false;
    }
    Phase_Patterns(k, p).Cont = c;
  }
  return true;
}

// Step 6: the control lines in the multi-pattern layout.
bool read_multi_control_lines(int k, int& field3) {
  Phase_Type& ph = Phases(k);
  if (!read_line("iiiiiiifii", ph.Nat, ph.Dis, field3, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, ph.More))
    return false;
  if (ph.More != 0) {
    if (!read_line("iiiiiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, ph.N_Domains)) return false;
    if (ph.N_Domains != 0) Job_Options.Dom_Present = true;
  }
  if (!read_contributions(k)) return false;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Phase_Pattern_Type& kp = Phase_Patterns(k, p);
    if (kp.Cont == 0) continue;
    if (!read_line("iiiii", kp.Irf, kp.Npr, kp.Jtyp, kp.Nsp_Ref, kp.Ph_Shift) || !check_intensities(k, p, true))
      return false;
    kp.Jtyp_In_File = kp.Jtyp;
    kp.Jtyp = Patterns(p).Job;
    if (!read_line("fffffff", kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1), kp.Brind, kp.RMua, kp.RMub,
                   kp.RMuc))
      return false;
    note_in_file(kp);
    kp.Brind_In_File = kp.Brind;
  }
  return true;
}

// The counts of the control lines that index the model's tables.
bool check_counts(int k) {
  const Phase_Type& ph = Phases(k);
  // The refusal names the line and field the count was read from.
  const auto refuse = [&](std::string_view what, const int& value, int limit) {
    set_error({runtime_format::format_line("(a,a,i11,a,i3,a,i5)", " ", what, value, " in phase", k, " -> limited to:",
                                           limit)});
    add_origin_of(&value);
    return false;
  };
  const int room = rd::NATS - Atom_Offset(k);
  if (ph.Nat < 0 || ph.Nat > room) return refuse("Number of atoms:", ph.Nat, room);
  for (const int* n : {&ph.Dis, &ph.Ang, &ph.Mom_Restr})
    if (*n < 0 || *n > rd::Max_Soft_Restraints) return refuse("Number of soft restraints:", *n, rd::Max_Soft_Restraints);
  const int vectors = ph.Nvk_Neg == "Y" ? rd::Max_Kvectors / 2 : rd::Max_Kvectors;
  if (ph.Nvk > vectors) return refuse("Number of propagation vectors:", ph.Nvk, vectors);
  const int further = rd::Prof_Slots - (rd::First_Further_Slot - 1);
  if (ph.Furth < 0 || ph.Furth > further) return refuse("Number of further parameters:", ph.Furth, further);
  if (ph.N_Domains < 0 || ph.N_Domains > rd::Max_Domains)
    return refuse("Number of domains (N_Domains):", ph.N_Domains, rd::Max_Domains);
  return true;
}

// Step 7: a symmetry-mode phase refines its positions through the modes.
void fix_mode_positions(Phase_Type& ph) {
  std::string& name = ph.Phase_Name;
  if (const std::size_t v = name.find("VARY xyz"); v != std::string::npos) name.replace(v, 8, 8, ' ');
  if (contains(name, "FIX xyz")) return;
  const int length = lsu::len_trim(name);
  const int column = length < 31 ? 32 : length + 2;
  std::string changed = name.substr(0, column - 1) + "FIX xyz";
  lsu::assign_text(name, changed);
}

// Step 9: the hkl files named by FILE_HKL.
bool read_hkl_file_names(int k) {
  const Phase_Type& ph = Phases(k);
  for (int i = 1; i <= ph.N_Cmd; ++i) {
    const std::string& raw = ph.Cmd_Lines(i);
    if (!lsu::u_case(lsu::adjustl(raw)).starts_with("FILE_HKL")) continue;
    int p = 1;
    const int status = read_values(phase_message("FILE_HKL of phase", k) + ", pattern number", from_column(raw, 9),
                                   raw, 0, p);
    if (status == runtime_iostat::iostat_bad_field) return false;
    if (status != runtime_iostat::iostat_ok) p = 1;
    if (p < 1 || p > rd::Max_Patterns) {
      set_error({runtime_format::format_line("(a,i3,a,i6)", " FILE_HKL of phase", k, ": wrong pattern number", p)});
      return false;
    }
    const std::string line = lsu::trim(raw);
    lsu::assign_text(Phase_Patterns(k, p).File_Hkl, line.substr(line.rfind(' ') + 1));
  }
  return true;
}

// Step 10: the per-pattern defaults of the phase.
void settle_patterns(int k) {
  Phase_Type& ph = Phases(k);
  const int cry = Job_Options.Cry;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Phase_Pattern_Type& kp = Phase_Patterns(k, p);
    if (Patterns(p).Int) kp.Irf = 4;
    const std::array<float, 3> pr = Pr_As_Read({kp.PO_Axis(1, 1), kp.PO_Axis(2, 1), kp.PO_Axis(3, 1)});
    for (int c = 1; c <= 3; ++c) kp.PO_Axis(c, 1) = pr[static_cast<std::size_t>(c - 1)];
    kp.Brind = Brind_As_Read(kp.Brind);
    if (kp.Npr == 0) kp.Npr = Patterns(p).Npr;
    if (kp.Jtyp == 0 && ph.More == 0) kp.Jtyp = Patterns(p).Job;
  }
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Phase_Pattern_Type& kp = Phase_Patterns(k, p);
    if (iabs(kp.Irf) == 4 || cry == 4) Job_Options.Int_Phases = 1;
    if (iabs(ph.Jbt) == 1 && kp.Irf == -4) kp.Irf = 4;
    if (cry != 0 && cry != 4 && iabs(kp.Irf) != 4) kp.Irf = 4;
    if (ph.Sol == 1 && kp.Irf == 1) Patterns(p).Fou = 0;
    if (iabs(kp.Irf) == 4 || cry == 4) ph.Sol = 0;
  }
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Phase_Pattern_Type& kp = Phase_Patterns(k, p);
    kp.RMua_In_File = kp.RMua;
    kp.RMua = RMua_As_Read(k, p, kp.RMua);
  }
}

// Step 12: the request of a bond-valence calculation.
bool read_bond_valence(int k) {
  Phase_Type& ph = Phases(k);
  if (!read_line("ff3", ph.Max_dst, ph.Max_ang, ph.BVS_Key)) return false;
  lsu::ucase(ph.BVS_Key);
  if (ph.BVS_Key != "BVS") return true;
  if (!read_line("iif", ph.N_cations, ph.N_anions, ph.Tolerance)) return false;
  for (const int n : {ph.N_cations, ph.N_anions})
    if (n < 0 || n > rd::Max_Bvs_Ions) {
      set_error({runtime_format::format_line("(a,i3,a,i3)", " Number of cations or anions of phase", k,
                                             " -> limited to:", rd::Max_Bvs_Ions)});
      return false;
    }
  const std::string types(rd::Max_Bvs_Ions, '4');
  return read_line(types, std::span<std::string>(&ph.Cation_Name(1), rd::Max_Bvs_Ions)) &&
         read_line(types, std::span<std::string>(&ph.Anion_Name(1), rd::Max_Bvs_Ions));
}

}  // namespace

float RMua_As_Read(int k, int p, float in_file) {
  return iabs(Phase_Patterns(k, p).Irf) == 4 && in_file < 1.0e-5f ? 1.0f : in_file;
}

void Read_Phase_Header(int k, int& Nat_Out) {
  Phase_Type& ph = Phases(k);
  if (!read_name_and_commands(k)) return;
  int field3 = 0;
  const bool single = rd::NUM_PATT == 1 && Head.Single_Layout;
  if (!(single ? read_single_control_lines(k, field3) : read_multi_control_lines(k, field3))) return;
  const std::string as_written = ph.Phase_Name;
  if (iabs(ph.Jbt) == 6) fix_mode_positions(ph);
  note_text_read(Phase_Names_Read, k, as_written, ph.Phase_Name);
  if (ph.Isy == -2 && ph.Jbt == -1) ph.Jbt = 1;
  if (iabs(ph.Jbt) != 1 && iabs(ph.Jbt) != 5) {
    ph.Ang = field3;
    ph.Mom_Restr = 0;
    same_origin(&ph.Ang, &field3);
  } else {
    ph.Mom_Restr = field3;
    same_origin(&ph.Mom_Restr, &field3);
  }
  if (iabs(ph.Jbt) == 3 && !read_hkl_file_names(k)) return;
  settle_patterns(k);
  if (ph.Dis != 0 || ph.Mom_Restr != 0 || ph.Ang != 0) Job_Options.Restraints_Present = true;
  ph.Nvk_Neg = ph.Nvk < 0 ? "Y" : "N";
  ph.Nvk = iabs(ph.Nvk);
  if (!check_counts(k)) return;
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4) && !read_bond_valence(k)) return;
  Nat_Out = ph.Nat;
  read_space_group(k);
}

}  // namespace control_reader
