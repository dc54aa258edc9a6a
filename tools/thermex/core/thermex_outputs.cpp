// Listings of structure factors, the VESTA and viewer files, and the
// calculated-profile file.
#include "thermex_outputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "latx_refinement_codes.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "thermex_costs.h"
#include "thermex_state.h"

namespace thermex_outputs {

namespace {

using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;
using runtime_format::format_line;
using runtime_units::write_line;

// The title must begin with four blanks and be longer than them: the underline is four blanks and
// one "=" for each further character. The X-ray title of Write_Obs_Reflections has 53 characters
// and gets 49 signs.
void title_block(int unit, std::optional<std::string_view> radiation, std::string_view neutron_title,
                 std::string_view xray_title, std::string_view columns) {
  // Only the two spellings "NUC" and "nuc" choose the neutron title; any other code, or none,
  // gives the X-ray one. Without a code the two leading blank lines are left out too.
  const bool neutrons = radiation && (*radiation == "NUC" || *radiation == "nuc");
  const std::string_view title = neutrons ? neutron_title : xray_title;
  if (radiation) {
    write_line(unit, "");
    write_line(unit, "");
  }
  write_line(unit, title);
  write_line(unit, "    " + std::string(title.size() - 4, '='));
  write_line(unit, "");
  write_line(unit, columns);
  write_line(unit, "");
}

// The sub-commands of a viewer text: pieces between ";", each cut to `width`, at most `limit`.
std::vector<std::string> sub_commands(std::string_view text, std::size_t limit, std::size_t width = 30) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = text.find(';', start);
    const std::string_view piece = text.substr(start, semicolon == std::string_view::npos ? std::string_view::npos
                                                                                          : semicolon - start);
    // Pieces past the limit are dropped, though the scan still runs to the end of the text. Empty
    // pieces are kept and count towards the limit: "A;;B" gives three, and an empty text gives one
    // empty piece.
    if (pieces.size() < limit) pieces.push_back(std::string(piece.substr(0, std::min(width, piece.size()))));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  return pieces;
}

// The text after a keyword found anywhere in the piece, in any case; nullopt when absent.
std::optional<std::string> after_keyword(const std::string& piece, std::string_view keyword) {
  // The search runs on an upper-case copy while the result is cut from the original, so the values
  // keep their case. The keyword itself must be passed in capitals. For " box 0 1" and "BOX", p is
  // 1 and " 0 1" is returned.
  const std::size_t p = u_case(piece).find(keyword);
  if (p == std::string::npos) return std::nullopt;
  return piece.substr(p + keyword.size());
}

// Shared by the three file writers through open_replace, and emptied by Take_Files_Not_Created.
std::vector<std::string> files_not_created;

// A unit open on the file, replacing it; -1, with the name kept for the end
// of the run, when it cannot be created.
int open_replace(std::string_view name) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (unit < 0 || runtime_units::open(unit, name, options) != 0) {
    // Write_TDW may try the same file many times during one annealing, so a name already in the
    // list is not added again.
    if (std::find(files_not_created.begin(), files_not_created.end(), name) == files_not_created.end())
      files_not_created.emplace_back(name);
    return -1;
  }
  return unit;
}

}  // namespace

// The scale is the one that thermex_costs holds at the time of the call. |Fobs| is listed divided
// by it, while the difference is taken on the scale of the observations: with a scale of 2, f_obs
// 100 and f_calc 45, the line shows 50, 45 and a difference of 10.
void Write_Obs_Reflections(int unit, const latx_reflections_utilities::Reflection_List_Type& reflections,
                           std::optional<std::string_view> radiation) {
  title_block(unit, radiation, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)",
              "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)",
              "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     Delta/Sigma");
  const float sc = thermex_costs::Scale_Factor;
  double delta_sum = 0.0;
  double obs_sum = 0.0;
  for (int r = 1; r <= reflections.nref; ++r) {
    const auto& ref = reflections.Ref(r);
    const float delta = ref.f_obs - sc * ref.f_calc;
    delta_sum += std::fabs(delta);
    obs_sum += ref.f_obs;
    // The floor of 0.0001 keeps the last column finite for a sigma of zero: a difference of 0.5 is
    // then listed as a ratio of 5000.
    write_line(unit, format_line("(3i4,i5,6f12.5)", ref.h[0], ref.h[1], ref.h[2], ref.mult, ref.s, ref.f_obs / sc,
                                 ref.sigma_f_obs, ref.f_calc, delta, delta / std::max(ref.sigma_f_obs, 0.0001f)));
  }
  // An empty list, or one whose observations sum to nothing, gives R = 0 instead of a division by
  // zero. Sums of 5 and 200 give 2.5 percent.
  const float r_factor = obs_sum > 0.0 ? static_cast<float>(100.0 * delta_sum / obs_sum) : 0.0f;
  write_line(unit, format_line("(a,f12.5)", "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ", r_factor));
}

void Write_Obs_Groups(int unit, const thermex_observations::Obs_Group_List_Type& groups,
                      const latx_reflections_utilities::Reflection_List_Type& reflections,
                      std::optional<std::string_view> radiation) {
  title_block(unit, radiation, "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)",
              "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(X-RAYS)",
              "   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    Delta/Sigma");
  double s = 0.0;
  for (int r = 1; r <= reflections.nref; ++r) s += std::fabs(reflections.Ref(r).f_calc);
  // The scale brings the sum of all |Fc| to the sum of the observations: 500 over 250 gives 2, and
  // a Gobs of 40 is listed as 20. If the calculated sum is practically zero, the scale falls back
  // to 1, so the divisions below stay defined.
  const float sc = s > 1.0e-7 ? static_cast<float>(thermex_observations::Obs_Sum / s) : 1.0f;
  // This replaces the shared scale, so whatever reads it afterwards gets the new value.
  // Thermex_Main writes the final cost and the single reflections before it calls this function,
  // and those use the earlier scale.
  thermex_costs::Scale_Factor = sc;
  double delta_sum = 0.0;
  double obs_sum = 0.0;
  for (int g = 1; g <= groups.Group_Count; ++g) {
    const auto& group = groups.Groups(g);
    double f_sum = 0.0;
    for (int m = 1; m <= group.Member_Count; ++m) {
      const int r = group.Member_Refs(m);
      // The resolution cut in read_observations lowers nref without touching the member numbers of
      // the groups, so a member can point past the end of the list.
      if (r < 1 || r > reflections.nref) continue;
      const auto& ref = reflections.Ref(r);
      f_sum += ref.f_calc;
      // The 24 blanks stand for the Gobs and SGobs columns, which puts |Fc| under its heading. The
      // group's own line starts after 29 blanks, the width of the indices, multiplicity and
      // SinTh/Lda (12 + 5 + 12).
      write_line(unit, format_line("(3i4,i5,f12.5,24x,f12.5)", ref.h[0], ref.h[1], ref.h[2], ref.mult, ref.s, ref.f_calc));
    }
    const float gobs = group.Gobs / sc;
    const float sgobs = group.SGobs / sc;
    const float delta = gobs - static_cast<float>(f_sum);
    delta_sum += std::fabs(delta);
    obs_sum += gobs;
    write_line(unit, format_line("(29x,5f12.5)", gobs, sgobs, static_cast<float>(f_sum), delta,
                                 delta / std::max(sgobs, 0.0001f)));
  }
  const float r_factor = obs_sum > 0.0 ? static_cast<float>(100.0 * delta_sum / obs_sum) : 0.0f;
  write_line(unit, format_line("(a,f12.5)", "  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ", r_factor));
}

// Thermex_Main calls this before the annealing and stops on a non-empty answer, so a bad
// sub-command is found before the search rather than when Write_Vesta runs at its end.
std::string Viewer_Command_Fault(std::string_view command) {
  // A piece is kept to 30 characters: a longer one would lose the end of its values.
  for (const std::string& piece : sub_commands(trim(command), std::string_view::npos, std::string_view::npos))
    if (trim(piece).size() > 30) return "a sub-command of TDW_CMD is longer than 30 characters: " + trim(piece);
  // The pieces are cut and limited just as Write_Vesta does it, so the values tested are those it
  // will write. The two calls must change together.
  for (const std::string& piece : sub_commands(trim(command), 30)) {
    if (const auto b = after_keyword(piece, "BOX")) {
      std::array<float, 6> bounds{};
      if (runtime_format::read_list(*b, bounds) != runtime_iostat::iostat_ok)
        return "the BOX of TDW_CMD needs six numbers: " + trim(piece);
    } else if (const auto c = after_keyword(piece, "CONN")) {
      std::string first, second;
      float d_min = 0.0f, d_max = 0.0f;
      if (runtime_format::read_list(*c, first, second, d_min, d_max) != runtime_iostat::iostat_ok)
        return "the CONN of TDW_CMD needs two species and two distances: " + trim(piece);
    }
  }
  return {};
}

void Write_Vesta() {
  const std::string name = trim(thermex_state::Run_Code) + ".vesta";
  const int unit = open_replace(name);
  if (unit < 0) return;
  // The clamp comes before the cast, because a negative count would turn into a huge unsigned
  // limit. The number of atoms caps both the connections and the polyhedra kept below.
  const std::size_t natoms = static_cast<std::size_t>(std::max(thermex_state::Atoms.natoms, 0));
  std::string box;
  bool box_found = false;
  std::vector<std::string> connections;
  std::vector<std::string> polyhedra;
  for (const std::string& piece : sub_commands(trim(thermex_state::Tdw_Command), 30)) {
    // The first BOX wins and later ones are ignored.
    if (const auto b = after_keyword(piece, "BOX"); b && !box_found) {
      box = trim(*b);
      box_found = true;
    }
    if (const auto c = after_keyword(piece, "CONN")) {
      if (connections.size() < natoms) connections.push_back(trim(adjustl(*c)));
    } else if (const auto p = after_keyword(piece, "POLY")) {
      // The species is brought to two characters, the same form as the central species compared
      // with it in the SBOND list; "O" would otherwise not match "O ".
      if (polyhedra.size() < natoms) polyhedra.push_back(fit_width(adjustl(*p), 2));
    }
  }
  write_line(unit, "#VESTA_FORMAT_VERSION 3.1.9");
  write_line(unit, " ");
  write_line(unit, " ");
  write_line(unit, "CRYSTAL");
  write_line(unit, "TITLE");
  // The first four characters of the title are dropped. The title must have at least four, since
  // substr throws when it starts past the end.
  write_line(unit, "  " + trim(thermex_state::Cif_Title.substr(4)));
  write_line(unit, " ");
  write_line(unit, "IMPORT_STRUCTURE");
  // This name must stay the same as the one that Thermex_Main gives to Write_CIF_Structure.
  write_line(unit, trim(thermex_state::Run_Code) + "_gen.cif");
  write_line(unit, " ");
  write_line(unit, " ");
  write_line(unit, "BOUND");
  write_line(unit, latx_string_utilities::is_blank(box) ? "    -0.1      1.1      -0.1      1.1      -0.1     1.1 " : box);
  write_line(unit, "  0   0   0   0  0");
  write_line(unit, "SBOND");
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // The central species is the first word of the connection: "Pb O 0.0 2.5" gives "Pb". If a
    // POLY sub-command named it, the third number of the line becomes 1.
    const std::string central = fit_width(connections[i].substr(0, connections[i].find(' ')), 2);
    const bool poly = std::find(polyhedra.begin(), polyhedra.end(), central) != polyhedra.end();
    write_line(unit, format_line("(i3,a,5i3)", static_cast<int>(i + 1), "  " + connections[i], 0, 1, poly ? 1 : 0, 0, 1));
  }
  write_line(unit, "  0 0 0 0");
  write_line(unit, " ");
  write_line(unit, "STYLE");
  write_line(unit, "MODEL   2  1  0");
  write_line(unit, "SURFS   0  1  1");
  write_line(unit, "SECTS  96  0");
  write_line(unit, std::string("POLYS  ") + (polyhedra.empty() ? "0" : "1"));
  runtime_units::close(unit);
}

// The annealing calls this through sa::Write_TDW, with the text that anneal_and_write builds from
// the run code, ".tdw" and the viewer command. Text without ".tdw" writes nothing and leaves the
// atoms as they were.
void Write_TDW(std::string_view text, std::span<const float>, float) {
  const std::size_t ext = text.find(".tdw");
  if (ext == std::string_view::npos) return;
  const std::string name(text.substr(0, ext + 4));
  const std::vector<std::string> commands = sub_commands(adjustl(text.substr(ext + 4)), 10);
  auto& atoms = thermex_state::Atoms;
  // The shared atom list is updated before the file is opened, so it takes the current parameters
  // even when the file cannot be created.
  latx_refinement_codes::State_Vector_To_Atom_Params(atoms, "V");
  const int unit = open_replace(name);
  if (unit < 0) return;
  const auto& cell = thermex_state::Cell;
  write_line(unit, "TITLE  TDW-file generated with Write_TDW");
  write_line(unit, "SPACEG " + trim(thermex_state::SpG.HM_Symb));
  write_line(unit, format_line("(a,3f12.5,3f8.3)", "CELL ", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                               cell.angles[0], cell.angles[1], cell.angles[2]));
  write_line(unit, "BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 ");
  for (int i = 1; i <= atoms.natoms; ++i) {
    const auto& a = atoms.atoms(i);
    write_line(unit, format_line("(a,a20,a4,3f12.5)", "Atom ", fit_width(a.label, 20), fit_width(a.scat_symbol, 4),
                                 a.x[0], a.x[1], a.x[2]));
    // The viewer takes a keyword anywhere in a line and has no comment after
    // the values, so the atom's note ("bond valence", "radius ...") goes on a
    // comment line of its own, where it can never become an instruction.
    if (const std::string note = trim(a.info); !note.empty() && note != "None") write_line(unit, "! " + note);
  }
  for (const std::string& c : commands) write_line(unit, trim(c));
  write_line(unit, "!");
  runtime_units::close(unit);
}

bool Write_Prf_File(std::string_view code) {
  const std::string name = trim(code) + ".prf";
  const int unit = open_replace(name);
  if (unit < 0) return false;
  const auto& profile = thermex_observations::Obs_Profile;
  const auto& refs = thermex_observations::Obs_Reflections;
  const float lambda = thermex_observations::Obs_Wavelength;
  float ymax = 0.0f;
  float ymin = 0.0f;
  for (int i = 1; i <= profile.Points_Announced; ++i) {
    const auto& p = profile.Points(i);
    ymax = std::max({ymax, p.Yobs, p.Ycalc});
    // The first point sets the minimum; starting from 0 would hide the lowest value of a profile
    // that is positive throughout.
    ymin = i == 1 ? p.Yobs : std::min(ymin, p.Yobs);
  }
  // The display factor f, a power of ten that brings the largest value below
  // 1e6, and the decimals by the scaled largest value m; where a value of the
  // four columns (the difference below its offset, which reaches -1.25 m)
  // would not fit its eight columns, fewer decimals, and below none a further
  // factor of ten: every value is written and the columns keep the widths
  // that the plotters read.
  float low = 0.0f, high = 0.0f;  // the extremes of the columns at f = 1
  for (int i = 1; i <= profile.Points_In_Use; ++i) {
    const auto& p = profile.Points(i);
    // These are the expressions of the four written columns before scaling. If a column changes
    // below, it must change here too, or the width test no longer covers it.
    low = std::min({low, p.Yobs, p.Ycalc, p.Yobs - p.Ycalc - ymax / 4.0f, -ymin / 4.0f});
    high = std::max({high, p.Yobs, p.Ycalc, p.Yobs - p.Ycalc - ymax / 4.0f, -ymin / 4.0f});
  }
  // A value too wide for its format is written as asterisks, so finding one means that it does not
  // fit.
  const auto fits = [](float v, int d) {
    return format_line("(f8." + std::to_string(d) + ")", v).find('*') == std::string::npos;
  };
  float f = 1.0f;
  while (ymax * f >= 1.0e6f) f *= 0.1f;
  float m = ymax * f;
  int decimals = 0;
  for (;;) {
    // For m = 90000 the choice is 1 decimal, but a difference of -112500.0 takes nine characters,
    // so it drops to none and "-112500." fits in eight.
    decimals = m < 100.0f ? 4 : m < 1000.0f ? 3 : m < 10000.0f ? 2 : m < 100000.0f ? 1 : 0;
    while (decimals > 0 && !(fits(low * f, decimals) && fits(high * f, decimals))) --decimals;
    // The lower bound on f ends the loop even when no factor makes the values fit, as with an
    // infinite one.
    if ((fits(low * f, decimals) && fits(high * f, decimals)) || !(f > 1.0e-30f)) break;
    // With m = 900000 the difference can reach -1125000., nine characters even without decimals.
    // One more factor of ten makes it -112500. and the decimals are chosen again.
    f *= 0.1f;
    m = ymax * f;
  }
  const std::string point_format = "(f12.4,4(a,f8." + std::to_string(decimals) + "))";
  const std::string tab = "\t";
  write_line(unit, " Observed and calculated profiles at the end of Thmex");
  write_line(unit, format_line("(i3,i7,5f12.5,i5)", 1, profile.Points_In_Use, lambda, lambda, 0.0f, 0.0f, 0.0f, 0));
  write_line(unit, format_line("(3i6)", refs.nref, 0, 0));
  write_line(unit, " 2Theta" + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab + "Posr" + tab +
                       "(hkl)" + tab + "K");
  for (int i = 1; i <= profile.Points_In_Use; ++i) {
    const auto& p = profile.Points(i);
    // Since m is ymax * f, the offset m / 4 is the scaled form of the ymax / 4 used for the
    // extremes. Subtracting from 0.0f keeps a minimum of zero from being written as a negative
    // zero.
    write_line(unit, format_line(point_format, p.Two_Theta, tab, f * p.Yobs, tab, f * p.Ycalc, tab,
                                 f * (p.Yobs - p.Ycalc) - m / 4.0f, tab, 0.0f - f * ymin / 4.0f));
  }
  // Reflection lines have no profile values, so blanks of the same eight-character width fill
  // those four columns.
  const std::string blanks(8, ' ');
  for (int r = 1; r <= refs.nref; ++r) {
    const auto& ref = refs.Ref(r);
    float two_theta = r <= static_cast<int>(thermex_observations::Obs_Two_Theta.size())
                          ? thermex_observations::Obs_Two_Theta(r)
                          : 0.0f;
    // A position missing from the list, or zero, is computed from Bragg's law, with s =
    // sin(theta)/lambda. For s = 0.25 and lambda = 1.54 the sine is 0.385 and 2Theta about 45.3
    // degrees. A sine above 1 has no angle, and the position stays 0.
    if (two_theta == 0.0f && lambda > 0.0f && ref.s * lambda <= 1.0f)
      two_theta = 2.0f * std::asin(ref.s * lambda) * 180.0f / static_cast<float>(M_PI);
    write_line(unit, format_line("(f12.4,a,i8,a,3i3,a,2i3)", two_theta,
                                 tab + blanks + tab + blanks + tab + blanks + tab + blanks + tab, 0, tab + "(", ref.h[0],
                                 ref.h[1], ref.h[2], ")" + tab, 0, 1));
  }
  runtime_units::close(unit);
  // True says that the file was opened and its lines were sent; Thermex_Main asks
  // take_write_failures separately about writes that failed.
  return true;
}

// The exchange hands over the names and leaves an empty list, so a second call returns nothing
// new. Thermex_Main calls it after its last writer, so that names from all of them are reported.
std::vector<std::string> Take_Files_Not_Created() { return std::exchange(files_not_created, {}); }

}  // namespace thermex_outputs
