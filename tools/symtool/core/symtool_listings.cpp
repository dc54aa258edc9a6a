// The listings of the group on display: its operators with their geometric
// symbols, its special Wyckoff positions, the orbit of a point and the
// reflection conditions; and the group built from typed generators.
#include <algorithm>
#include <array>
#include <iostream>
#include <span>

#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "small_calc_shell.h"
#include "symtool_state.h"
#include "symtool_window.h"

namespace symtool_window {

namespace {

namespace st = symtool_state;
namespace sym = latx_crystallographic_symmetry;
namespace str = latx_string_utilities;

// Builds the text listings of st::current_group and puts them in the output field of the form.
// Each listing starts st::output_text afresh with set_output, adds lines with append_output and
// ends in show_output, which copies the text to the window. Input typed in the form comes through
// field_text and is checked before anything is changed, so refused coordinates leave the previous
// listing in place. group_from_generators is the one function here that replaces the current
// group.
constexpr std::size_t generator_width = 60;
// Text after the tenth generator is ignored without a message.
constexpr int max_generators = 10;
constexpr int max_extinction_lines = 100;

// output_text, trailing blanks removed, into the output field.
void show_output() {
  // The field calls name no dialog, so the form has to be selected first.
  gui::WDialogSelect(Form);
  gui::WDialogPutString(Output_Field, str::trim(st::output_text));
}

std::string field_text(int field) {
  std::string text;
  gui::WDialogSelect(Form);
  gui::WDialogGetString(field, text);
  return text;
}

}  // namespace

void list_symbol_operators() {
  const sym::Space_Group_Type& g = st::current_group;
  const int n = std::min(operator_count(), g.Multiplicity);
  // The single blank trims to nothing, which is how the loop knows that the first operator needs
  // no line break before it.
  st::set_output(" ");
  for (int i = 1; i <= n; ++i) {
    const std::string& op = g.SymopSymb(i);
    bool valid = false;
    std::string symbol;
    sym::check_generator(op, valid, &symbol);
    if (valid) sym::symmetry_symbol_xyz(op, symbol);
    // The operator is padded to 50 characters from column 14, but t45 moves back and writes the
    // symbol over its end, so 31 characters of it stay visible.
    const std::string line = str::trim(runtime_format::format_line(
        "(a,i4,a,t14,a,t45,a)", std::string("SymmOp"), i, std::string(":"), str::fit_width(op, 50),
        "Symbol: " + str::trim(symbol)));
    std::cout << line << '\n';
    if (!str::trim(st::output_text).empty()) st::append_output(st::line_break);
    st::append_output(line);
  }
  show_output();
}

void list_wyckoff_positions() {
  const sym::Space_Group_Type& g = st::current_group;
  const sym::Wyckoff_Sites_Type& sites = g.Wyckoff_Sites;
  st::set_output(" ");
  if (sites.Num_Orbits > 0) {
    st::set_output("Special Wyckoff Positions for " + str::trim(g.HM_Symb) + st::line_break);
    st::append_output("    Multp    Site           Representative Coordinates (centring translations excluded)" +
                      st::line_break);
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    constexpr std::string_view layout = "(a,a,t15,a,t30,a,t50,a,t70,a)";
    // Orbits run from the last to the first, so the letters descend to "a" for orbit 1. The index
    // k - 1 needs k to stay within the 26 letters.
    for (int k = sites.Num_Orbits; k >= 1; --k) {
      const sym::Wyckoff_Orbit_Type& orbit = sites.Orbit(k);
      std::cout << runtime_format::format_line("(a,i3)", std::string("  Wyck: "), orbit.Orbit_Mult) << '\n';
      std::string mult = runtime_format::format_line("(i3)", orbit.Orbit_Mult);
      std::string site(1, letters[static_cast<std::size_t>(k - 1)]);
      // Past the last coordinate this gives blanks, so a row that is not full can still be
      // formatted with three columns.
      const auto coord = [&](int c) {
        return c <= orbit.Num_Coords ? str::fit_width(orbit.Coords(c), 40) : std::string(40, ' ');
      };
      // Rounds up to rows of three: 4 coordinates give (4 + 2) / 3 = 2 rows, the second holding
      // one coordinate and two blanks.
      const int rows = (orbit.Num_Coords + 2) / 3;
      for (int r = 0; r < rows; ++r) {
        std::cout << str::trim(runtime_format::format_line(layout, std::string("  "), mult, site, coord(3 * r + 1),
                                                           coord(3 * r + 2), coord(3 * r + 3)))
                  << '\n';
        const std::string line = runtime_format::format_line(layout, std::string("    "), mult, site,
                                                             coord(3 * r + 1), coord(3 * r + 2), coord(3 * r + 3));
        // Multiplicity and letter stand only on the first row of an orbit; its further rows show
        // coordinates alone.
        mult = "   ";
        site = " ";
        st::append_output(str::trim(line) + st::line_break);
      }
    }
  }
  show_output();
}

std::optional<latx_math_3d::vec3<float>> read_three_reals(const std::string& text) {
  std::array<float, 3> x{};
  // Text after the third number is allowed and ignored: "0.1 0.2 0.3 Ca" gives the point 0.1, 0.2,
  // 0.3.
  if (!small_calc_shell::read_free_numbers(text, x)) return std::nullopt;
  return latx_math_3d::vec3<float>{x[0], x[1], x[2]};
}

void list_atom_orbit() {
  const std::string text = field_text(Coordinates_Field).substr(0, 90);
  const auto point = read_three_reals(text);
  if (!point) {
    latx_gui_messages::Error_Message("The coordinates in (x,y,z)-field are not correct!");
    return;
  }
  int m = 0;
  // One column for each position, with room for 192; get_orbit sets m, and columns past m are not
  // read.
  latx::barray2<float> orbit(3, 192);
  sym::get_orbit(*point, st::current_group, m, orbit);
  st::set_output("  Equivalent positions of the atom provided in Orbit of an Atom" + st::line_break);
  st::append_output("  =============================================================" + st::line_break +
                    st::line_break);
  for (int i = 1; i <= m; ++i) {
    const std::string line =
        str::trim(runtime_format::format_line("(i3,a,3f10.6)", i, std::string(": "), orbit(1, i), orbit(2, i),
                                              orbit(3, i)));
    std::cout << line << '\n';
    st::append_output(line + st::line_break);
  }
  show_output();
}

void list_extinctions() {
  int n = 0;
  latx::barray1<std::string> lines(max_extinction_lines);
  latx_reflections_utilities::search_extinctions_file(st::current_group, n, lines);
  st::set_output(" ");
  for (int i = 1; i <= n; ++i) st::append_output(str::trim(lines(i)) + st::line_break);
  show_output();
}

std::vector<std::string> split_generators(std::string text) {
  std::vector<std::string> generators;
  const std::size_t first = text.find_first_not_of(' ');
  // A text of blanks alone is erased whole, so the loop below adds no generator.
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (static_cast<int>(generators.size()) < max_generators) {
    const std::size_t p = text.find(';');
    if (p != std::string::npos) {
      // A piece before a semicolon is cut to 60 characters but not trimmed, and an empty one still
      // counts: "a;;b" gives three generators.
      generators.push_back(text.substr(0, std::min(p, generator_width)));
      text.erase(0, p + 1);
    } else {
      // Only a last piece with something in it is added, so "x,y,z;" gives one generator, not two.
      if (!str::is_blank(text)) generators.push_back(str::trim(text).substr(0, generator_width));
      break;
    }
  }
  return generators;
}

void group_from_generators() {
  const std::string text = field_text(Generators_Field).substr(0, 512);
  if (str::is_blank(text)) {
    latx_gui_messages::Info_Message("You need introduce generators separed by \";\" !");
    return;
  }
  std::vector<std::string> generators = split_generators(text);
  // Counted before the resize, which pads the list to ten entries; afterwards its size no longer
  // tells how many were typed.
  const int count = static_cast<int>(generators.size());
  generators.resize(max_generators);
  for (std::string& g : generators) g = str::fit_width(g, generator_width);
  // Built apart from the current group, so that a failure leaves the group on display untouched.
  sym::Space_Group_Type built;
  sym::Set_SpaceGroup("", built, std::span<const std::string>(generators), count, "gen");
  if (sym::err_symm) {
    latx_gui_messages::Error_Message(str::trim(sym::err_symm_mess));
    return;
  }
  // The new group has to be in place before the two calls below, which take no argument.
  st::current_group = std::move(built);
  apply_setting();
  show_group_info();
}

}  // namespace symtool_window
