// Atom references and the geometry commands on them: angles, distances,
// difference vectors, centroids, planes and angles between vectors.
#include <algorithm>
#include <cmath>

#include "calc_geometry.h"
#include "calc_geometry_internal.h"
#include "calc_shell.h"
#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_geometry {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::write_screen_and_log;

namespace {

// The reference text at (entry, column) of a command's table.
std::string& reference_slot(std::string_view command, int entry, int column) {
  // Returned for a command that is not one of the four below. It is shared between calls and
  // cleared before each return, so text written through an earlier reference does not come back.
  static std::string none;
  const std::string c = lsu::trim(command);
  // The result is a reference into the request table itself, which lets starred change the same
  // text that decode reads later. Columns count from 1, the label arrays from 0.
  if (c == "ang") return cs::angle_labels(entry)[std::size_t(column - 1)];
  if (c == "dist") return column == 1 ? cs::distance_requests.label_1(entry) : cs::distance_requests.label_2(entry);
  if (c == "diff") return column == 1 ? cs::difference_requests.label_1(entry) : cs::difference_requests.label_2(entry);
  if (c == "plane") return cs::plane_labels(entry)[std::size_t(column - 1)];
  none.clear();
  return none;
}

// Computes rot * x + transl in fractional coordinates. The operator table counts from 1, the
// vectors from 0. The image is not brought back into the cell: an inversion with translation (0.5,
// 0, 0.5) takes (0.1, 0.2, 0.3) to (0.4, -0.2, 0.2).
vec3<float> apply_operator(int n, const vec3<float>& x) {
  const cs::Symm_Op_Entry& op = cs::symm_op_list(n);
  vec3<float> y{};
  for (int i = 1; i <= 3; ++i)
    y[std::size_t(i - 1)] = float(op.rot(i, 1)) * x[0] + float(op.rot(i, 2)) * x[1] + float(op.rot(i, 3)) * x[2] +
                            op.transl[std::size_t(i - 1)];
  return y;
}

std::string operator_text(int n) {
  const auto& t = cs::symm_op_list(n).text;
  return lsu::trim(lsu::adjustl(t[0])) + "," + lsu::trim(lsu::adjustl(t[1])) + "," + lsu::trim(lsu::adjustl(t[2]));
}

// A label in six columns, a longer one whole.
std::string w6(const std::string& label) {
  // The width grows with the label, so "C1" is padded to six columns and a label of nine
  // characters is not cut.
  return lsu::fit_width(label, std::max<int>(6, lsu::len_trim(label)));
}

void atom_row(const std::string& label, const vec3<float>& p) {
  line(rf::format_line("(10x,3a,3(2x,f10.5))", "    . ", w6(label), " : ", p[0], p[1], p[2]));
}

void no_atom_list() { calc_shell::refuse_request(" ... ATOM list not defined ..."); }

// Decodes one reference into a point; false after the decoder's message.
bool decode(std::string_view command, int entry, int column, vec3<float>& p, int* index = nullptr) {
  // decode_atom_reference leaves ok alone when it fails, so it has to start as false here.
  bool ok = false;
  int atom = 0;
  get_label_atom_coord(command, entry, column, atom, ok);
  // label_atom_coord is overwritten by the next decoded reference, so the point is copied out at
  // once. On failure p keeps the value the caller gave it.
  if (ok) p = label_atom_coord;
  if (index) *index = atom;
  return ok;
}

// Every image of atom `atom` by the operators and the lattice translations
// from -c to c: listed within the distance window ("dist") or all ("diff").
void search_equivalent_positions(const std::string& label_1, const std::string& label_2, const vec3<float>& p1,
                                 int atom, std::string_view mode) {
  // The range gives 5 x 5 x 5 = 125 translations per operator for "dist" and 3 x 3 x 3 = 27 for
  // "diff".
  const int c = mode == "dist" ? 2 : 1;
  int n = 0;
  for (int s = 1; s <= cs::nb_symm_op; ++s) {
    // The images start from the stored position of the atom, not from the decoded second point.
    // Nothing removes duplicates: an atom on a symmetry element is listed once for each operator
    // and translation that bring it to the same place.
    const vec3<float> x = apply_operator(s, cs::current_atoms(atom).x);
    const std::string text = operator_text(s);
    for (int tx = -c; tx <= c; ++tx)
      for (int ty = -c; ty <= c; ++ty)
        for (int tz = -c; tz <= c; ++tz) {
          const vec3<float> q{x[0] + float(tx), x[1] + float(ty), x[2] + float(tz)};
          const std::string row = rf::format_line("(10x,3a,3(2x,f10.5),5x,a,3i2,a,3x,a)", "    . ", w6(label_2), " : ", q[0],
                                                  q[1], q[2], "(", tx, ty, tz, ")", text);
          if (mode == "dist") {
            float d = 0.0f;
            distance_calculation(p1, q, d);
            // Both limits are exclusive. With CONN_dmin at 0, an image that falls on the first
            // atom itself, at distance 0, is left out.
            if (!(d > cs::CONN_dmin && d < cs::CONN_dmax)) continue;
            atom_row(label_1, p1);
            line(row);
            line(rf::format_line("(10x,5a,f10.5,a)", "    . d(", w6(label_1), " - ", w6(label_2), ") = ", d, " A"));
            empty_line();
          } else {
            empty_line();
            // The number runs on over all operators and translations of one request, as n is set
            // to 0 only before the operator loop.
            line(rf::format_line("(10x,a,i6,a)", "    #### ", ++n, "  ###"));
            atom_row(label_1, p1);
            line(row);
            const vec3<float> v = q - p1;
            line(rf::format_line("(10x,a,3(2x,f10.5))", "    >> atomic coordinates difference vector: ", v[0], v[1], v[2]));
          }
        }
  }
}

// The second reference of a pair ending in _*: cut there and stored back.
bool starred(std::string& reference) {
  const std::size_t p = reference.find("_*");
  if (p == std::string::npos) return false;
  reference = lsu::fit_width(reference.substr(0, p), 8);
  return true;
}

}  // namespace

// ------------------------------------------------------------- references

void decode_atom_reference(std::string_view reference, int& atom_index, bool& ok) {
  // The reference is read whole: a label of eight characters with its
  // operator suffix is found, and C10_$12 names operator 12.
  const std::string work = lsu::trim(reference);
  // An operator number is needed after the $, so "C1_$*" is refused before the suffix is read. As
  // on the other early returns, ok is left unchanged, and the caller must have set it to false.
  if (work.find("$*") != std::string::npos) {
    empty_line();
    write_screen_and_log(" ... Wrong input label ...");
    return;
  }
  std::string label = work;
  int op = 0;
  // The suffix splits the reference: in "C10_$12" the mark is found at position 3, the text from
  // position 5 gives operator 12 and the text before the mark gives the label C10. Without a
  // suffix op stays 0.
  if (const std::size_t p = work.find("_$"); p != std::string::npos) {
    const std::string number = lsu::trim(work.substr(p + 2));
    if (!calc_shell::read_int(number, op) || op < 1) {
      empty_line();
      write_screen_and_log("  ... Wrong symmetry operator number ...");
      empty_line();
      return;
    }
    // The number must be checked against the operators held before apply_operator uses it as an
    // index into symm_op_list.
    if (op > cs::nb_symm_op) {
      empty_line();
      write_screen_and_log("   ... Symmetry operator not available ...");
      empty_line();
      return;
    }
    label = work.substr(0, p);
  }
  atom_index = 0;
  // The search does not stop at the first match, so when several atoms go by the label the last
  // one in the list is taken.
  for (int i = 1; i <= cs::nb_atoms; ++i)
    if (calc_shell::atom_goes_by(cs::current_atoms(i), label)) atom_index = i;
  if (atom_index == 0) {
    empty_line();
    write_screen_and_log("   ... " + lsu::trim(label) + " atom not available ...");
    empty_line();
    return;
  }
  const vec3<float>& x = cs::current_atoms(atom_index).x;
  // Here op = 0 means that no operator was asked for, and the stored coordinates are used as they
  // are. The point is left in the shared label_atom_coord, where decode picks it up.
  label_atom_coord = op > 0 ? apply_operator(op, x) : x;
  ok = true;
}

void get_label_atom_coord(std::string_view command, int entry, int column, int& atom_index, bool& ok) {
  trace(2, "get_label_atom_coord (" + lsu::trim(command) + ")");
  // The slot is read at the time of the call, so a "_*" ending must already have been cut by
  // starred.
  decode_atom_reference(reference_slot(command, entry, column), atom_index, ok);
  // A reference the user gave that names no atom refuses its request.
  if (!ok) calc_shell::count_refused_request();
}

// ------------------------------------------------------------------ angles

void calcul_angles() {
  trace(2, "calcul_angles");
  empty_line();
  line("    . ANGLES CALCULATIONS");
  line("    ---------------------");
  empty_line();
  for (int i = 1; i <= cs::angle_count; ++i) {
    std::array<std::string, 4> label;
    for (int j = 0; j < 4; ++j) label[std::size_t(j)] = lsu::fit_width(cs::angle_labels(i)[std::size_t(j)], 16);
    // d starts as the sentinel, which angle_calculation reads as "no fourth point"; it is replaced
    // only when a fourth reference is decoded.
    vec3<float> a{}, b{}, c{}, d = no_point;
    // The tests stop at the first reference that fails, so a bad request gives one message and is
    // counted once, and the loop goes on with the next request.
    if (!decode("ang", i, 1, a) || !decode("ang", i, 2, b) || !decode("ang", i, 3, c)) continue;
    float angle = 0.0f;
    // A fourth label beginning with ZZZ marks a request of three atoms.
    const bool three = label[3].compare(0, 3, "ZZZ") == 0;
    if (!three && !decode("ang", i, 4, d)) continue;
    // The two texts follow the two meanings of the angle: A - B - C has its apex at the second
    // atom, while B - A ^ C - D is the angle between the directions B->A and C->D.
    const std::string atoms = three ? rf::format_line("(10X,6A)", "    . ", label[0], " - ", label[1], " - ", label[2])
                                    : rf::format_line("(10X,8A)", "    . ", label[1], " - ", label[0], " ^ ", label[2],
                                                      " - ", label[3]);
    // An arm whose two atoms stand at one place has no direction: no angle.
    if (!angle_calculation(a, b, c, d, angle)) {
      line(atoms + " : no angle, an arm of it joins two atoms at one place");
      calc_shell::count_refused_request();
      continue;
    }
    line(atoms + rf::format_line("(A,F7.2,A)", " = ", angle, " deg."));
  }
}

// --------------------------------------------------------------- distances

void calcul_distances() {
  trace(2, "calcul_distances");
  empty_line();
  line("    . DISTANCES CALCULATIONS");
  line("    ------------------------");
  empty_line();
  if (cs::nb_atoms == 0) return no_atom_list();
  // Taken as a non-const reference because starred rewrites the second label in the list.
  auto& list = cs::distance_requests;
  for (int i = 1; i <= list.count; ++i) {
    vec3<float> p1{}, p2{};
    if (!decode("dist", i, 1, p1)) continue;
    const std::string label_1 = lsu::trim(list.label_1(i));
    // The star has to be cut before the decode below, which reads the same slot of the table. The
    // decode then serves to find the atom number for the search.
    if (starred(list.label_2(i))) {
      int atom = 0;
      if (decode("dist", i, 2, p2, &atom)) search_equivalent_positions(label_1, lsu::trim(list.label_2(i)), p1, atom, "dist");
      continue;
    }
    if (!decode("dist", i, 2, p2)) continue;
    const std::string label_2 = lsu::trim(list.label_2(i));
    float d = 0.0f;
    distance_calculation(p1, p2, d);
    atom_row(label_1, p1);
    atom_row(label_2, p2);
    line(rf::format_line("(10x,5a,f10.5,a)", "    . d(", w6(label_1), " - ", w6(label_2), ") = ", d, " A"));
    // The atom that this request places, at a factor of the distance from the first atom.
    const cs::New_Atom new_atom = list.new_atom(i);
    if (new_atom == cs::New_Atom::none) continue;
    const vec3<float> v = p2 - p1;
    empty_line();
    const float value = list.value(i);
    // For New_Atom::factor the value is used directly as the fraction of the way from the first
    // atom to the second: 0.5 gives the midpoint.
    float factor = value;
    // Two atoms at one place give no line to put a new atom on.
    if (new_atom != cs::New_Atom::factor && d > 0.0f) {
      // The value is a length in A measured from the second atom. With d = 2 and value = 1, term
      // gives (1 + 2) / 2 = 1.5, a point 1 A beyond the second atom; the other case gives (2 - 1)
      // / 2 = 0.5, a point 1 A before it. A value above d makes that second factor negative and
      // puts the point on the far side of the first atom.
      factor = new_atom == cs::New_Atom::term ? (value + d) / d : (d - value) / d;
      line(rf::format_line("(10x,3a,f10.5)", "      > Distance from ", label_2, ": ", value));
    }
    // Scaling the fractional vector scales its length in A by the same factor, so no conversion to
    // Cartesian axes is needed.
    const vec3<float> q = p1 + factor * v;
    line(rf::format_line("(10x,a,3f10.5)", "      > Coordinates of the new atom:", q[0], q[1], q[2]));
    empty_line();
  }
}

void calcul_difference_vector() {
  trace(2, "calcul_difference_vector");
  empty_line();
  line("    . ATOMIC VECTOR DIFFERENCE CALCULATIONS");
  line("    ---------------------------------------");
  empty_line();
  if (cs::nb_atoms == 0) return no_atom_list();
  auto& list = cs::difference_requests;
  for (int i = 1; i <= list.count; ++i) {
    vec3<float> p1{}, p2{};
    if (!decode("diff", i, 1, p1)) continue;
    const std::string label_1 = lsu::trim(list.label_1(i));
    if (starred(list.label_2(i))) {
      int atom = 0;
      if (decode("diff", i, 2, p2, &atom)) search_equivalent_positions(label_1, lsu::trim(list.label_2(i)), p1, atom, "diff");
      continue;
    }
    if (!decode("diff", i, 2, p2)) continue;
    atom_row(label_1, p1);
    atom_row(lsu::trim(list.label_2(i)), p2);
    empty_line();
    // The vector runs from the first atom to the second, in fractional coordinates, so no cell is
    // needed.
    const vec3<float> v = p2 - p1;
    line(rf::format_line("(10x,a,3(2x,f10.5))", "    >> atomic coordinates difference vector: ", v[0], v[1], v[2]));
  }
}

// ---------------------------------------------------------------- centroids

void barycentre() {
  trace(2, "barycentre");
  for (int k = 1; k <= cs::centroid_count; ++k) {
    const std::vector<std::string>& labels = cs::centroid_labels(k);
    std::vector<int> atoms;
    for (const std::string& label : labels) {
      int found = 0;
      // Labels are compared without regard to case over eight characters, and the last match wins.
      // Operator suffixes are not decoded here: the centroid is made from the listed positions
      // only.
      for (int i = 1; i <= cs::nb_atoms; ++i)
        if (lsu::u_case(lsu::fit_width(cs::current_atoms(i).label, 8)) == lsu::u_case(lsu::fit_width(label, 8))) found = i;
      if (found == 0) {
        empty_line();
        line(rf::format_line("(10x,3a)", ">> ", lsu::trim(label), " : wrong input label !!"));
        empty_line();
        calc_shell::count_refused_request();
        // Emptying the list marks the request as refused for the test after the loop, since break
        // leaves only the loop over labels. The same test keeps an empty list from reaching the
        // division by atoms.size().
        atoms.clear();
        break;
      }
      atoms.push_back(found);
    }
    // A request that names an atom not held gives no centroid; the others are made.
    if (atoms.empty()) continue;
    vec3<float> sum{};
    for (int a : atoms) sum = sum + cs::current_atoms(a).x;
    // A plain mean without weights; an atom named twice in the request counts twice. The result is
    // shared state and holds the last centroid made.
    centroid_coord = (1.0f / float(atoms.size())) * sum;
    empty_line();
    line(rf::format_line("(a,i3)", "  ==> Centroid #: ", k));
    empty_line();
    for (int a : atoms) {
      const vec3<float>& x = cs::current_atoms(a).x;
      const vec3<float> v = centroid_coord - x;
      line(rf::format_line("(5x,2a,3f10.5,5x,a,3f10.5)", lsu::fit_width(cs::current_atoms(a).label, 4), ": ", x[0], x[1], x[2],
                           "v = ", v[0], v[1], v[2]));
    }
    empty_line();
    line(rf::format_line("(5x,a,3f10.5)", "centroid coordinates: ", centroid_coord[0], centroid_coord[1], centroid_coord[2]));
    // The translation that brings the centroid into the cell, 0 <= x <= 1: a
    // coordinate of exactly 1 stays where it is.
    std::array<int, 3> t{};
    bool moved = false;
    for (int j = 0; j < 3; ++j) {
      const float m = centroid_coord[std::size_t(j)];
      float cells = 0.0f;
      // The shift is minus the number of whole cells. A coordinate of 1.3 is moved by -1 to 0.3
      // and one of -0.2 by 1 to 0.8. A whole number from 1 up is shifted one cell less, so 2.0 is
      // moved by -1 to 1.0 and 1.0 is not moved.
      if (latx_math_general::reduce_to_unit_interval(m, &cells) == 0.0f && m >= 1.0f) cells -= 1.0f;
      t[std::size_t(j)] = latx::saturated_int(-cells);
      moved = moved || t[std::size_t(j)] != 0;
    }
    if (moved) {
      empty_line();
      line(rf::format_line("(a,3(2x,i2))", "  SHELX instruction : MOVE ", t[0], t[1], t[2]));
    }
  }
}

// ------------------------------------------------------------------- planes

void plane() {
  trace(2, "plane");
  for (int i = 1; i <= cs::plane_count; ++i) {
    std::array<vec3<float>, 3> p{};
    bool ok = true;
    // The loop ends at the first reference that fails, so a plane request is refused once even
    // when several of its atoms are wrong.
    for (int j = 0; j < 3 && ok; ++j) ok = decode("plane", i, j + 1, p[std::size_t(j)]);
    if (!ok) continue;
    for (int j = 0; j < 3; ++j)
      line(rf::format_line("(8x,2a,3f10.5)", lsu::trim(cs::plane_labels(i)[std::size_t(j)]), ": ", p[std::size_t(j)][0],
                           p[std::size_t(j)][1], p[std::size_t(j)][2]));
    const vec3<float> u = p[1] - p[0], w = p[2] - p[0];
    // A, B and C are the cross product of two edges taken in fractional coordinates, so the
    // equation holds for fractional x, y and z and is not normalised. The points (1,0,0), (0,1,0)
    // and (0,0,1) give u = (-1,1,0), w = (-1,0,1) and A = B = C = 1.
    const float A = u[1] * w[2] - u[2] * w[1], B = u[2] * w[0] - u[0] * w[2], C = u[0] * w[1] - u[1] * w[0];
    // D follows from requiring the second point to satisfy the equation; for the points (1,0,0),
    // (0,1,0) and (0,0,1) it is -1, that is x + y + z - 1 = 0.
    const float D = -(A * p[1][0] + B * p[1][1] + C * p[1][2]);
    empty_line();
    line(rf::format_line("(5x,a)", " >> Plane equation : Ax + By + Cz + D = 0"));
    const char* names[4] = {"A = ", "B = ", "C = ", "D = "};
    const float values[4] = {A, B, C, D};
    for (int j = 0; j < 4; ++j) line(rf::format_line("(10x,a,f10.5)", names[j], values[j]));
  }
}

// ----------------------------------------------------------- vector angles

void calcul_vector_angle(std::string_view space) {
  trace(2, "calcul_vector_angle (" + lsu::trim(space) + ")");
  // Lengths and angles need the metric of a cell: without one nothing is computed.
  if (!calc_shell::flag("CELL")) {
    empty_line();
    write_screen_and_log("  CELL keyword is mandatory for the angle between two vectors");
    empty_line();
    calc_shell::count_refused_request();
    return;
  }
  // A volume below 0.1 means that the derived quantities are not computed yet. They must be filled
  // before the matrices and metrics are used below.
  if (cell_volume < 0.1f) volume_calculation("no_out");
  // The flag is read again after the volume calculation, so the command ends here if CELL is no
  // longer set.
  if (!calc_shell::flag("CELL")) return;
  empty_line();
  // Any text other than exactly "direct" selects the reciprocal space; requests, matrix, metric
  // and unit are all chosen by this one flag and so stay consistent.
  const bool direct = space == "direct";
  const cs::Vector_Pair_List& list = direct ? cs::direct_angle_requests : cs::reciprocal_angle_requests;
  const mat3<double>& M = direct ? direct_cart_matrix : reciprocal_cart_matrix;
  const mat3<double>& G = direct ? direct_metric : reciprocal_metric;
  const std::string unit = direct ? "A" : "A-1";
  write_screen_and_log(direct ? "   >> Calculation of angle between two vectors of the direct space:"
                              : "   >> Calculation of angle between two vectors of the reciprocal space:");
  // The length is that of the vector in Cartesian axes, M * v, summed in double although the
  // components are single precision.
  auto length = [&](const vec3<float>& v) {
    double s = 0.0;
    for (int i = 1; i <= 3; ++i) {
      const double c = M(i, 1) * v[0] + M(i, 2) * v[1] + M(i, 3) * v[2];
      s += c * c;
    }
    return std::sqrt(s);
  };
  for (int i = 1; i <= list.count; ++i) {
    const vec3<float>& v1 = list.u(i);
    const vec3<float>& v2 = list.v(i);
    const double l1 = length(v1), l2 = length(v2);
    double s = 0.0;
    // The scalar product is v2 * G * v1 with the metric tensor, which accounts for axes that are
    // not orthogonal. In a cubic cell with a = 5, (1,0,0) and (1,1,0) give s = 25 with lengths 5
    // and 7.0711, a cosine of 0.7071 and an angle of 45 degrees.
    for (int r = 1; r <= 3; ++r) s += v2[std::size_t(r - 1)] * (G(r, 1) * v1[0] + G(r, 2) * v1[1] + G(r, 3) * v1[2]);
    empty_line();
    line(rf::format_line("(a,3f8.4,a,f8.4,1x,a)", " -> Vector 1: ", v1[0], v1[1], v1[2], " Length: ", l1, unit));
    line(rf::format_line("(a,3f8.4,a,f8.4,1x,a)", " -> Vector 2: ", v2[0], v2[1], v2[2], " Length: ", l2, unit));
    // A zero vector has no direction, and makes no angle with another.
    if (!(l1 > 0.0 && l2 > 0.0)) {
      write_screen_and_log(" -> No angle between them: a vector of zero length has no direction");
      calc_shell::count_refused_request();
      continue;
    }
    line(rf::format_line("(a,f8.4,a)", " -> Angle between them: ", latx_math_general::acosd_dp(s / l1 / l2), " degrees"));
  }
}

}  // namespace calc_geometry
