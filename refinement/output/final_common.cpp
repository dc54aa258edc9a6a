// Helpers shared by the writers of the final output.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_crystallographic_symmetry.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "listing_fields.h"
#include "profile_background.h"
#include "resolution_file.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

using namespace control_model;

std::string Code_Name() { return latx_string_utilities::trim(run_files::codfil); }

namespace {

// The fractional coordinates of atom i of phase n as the occupancy factor sees them.
latx_atoms::vec3<float> position_of(int n, int i) {
  const Atom_Type& a = Atoms(Atom_Offset(n) + i);
  return {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
}

}  // namespace

latx_atoms::Occupancy_Factor Phase_Occupancies(int n) {
  const Phase_Type& p = Phases(n);
  std::vector<latx_atoms::Site_Occupancy> sites;
  // Sites are gathered in atom order, one entry per atom. The multiplicity of each comes from its
  // current coordinates, so an atom moved onto a symmetry element changes the result.
  for (int i = 1; i <= p.Nat; ++i) {
    const latx_atoms::vec3<float> x = position_of(n, i);
    sites.push_back({x, Atoms(Atom_Offset(n) + i).Atom_Par(5), latx_crystallographic_symmetry::get_multip_pos(x, p.Space_Group)});
  }
  // the first three parameters of a rigid body's atoms are its internal coordinates, no positions
  latx_atoms::Occupancy_Factor factor =
      latx_atoms::Written_Occupancy_Factor(sites, std::max(p.Space_Group.Multiplicity, 1), std::abs(p.Jbt) != 4);
  // When Q overflows, the whole factor is reset and only the chemical occupancies are rebuilt,
  // again one per atom in atom order, so indexing by atom still works.
  if (std::isfinite(factor.Q)) return factor;
  factor = {};
  for (const latx_atoms::Site_Occupancy& s : sites)
    factor.chemical.push_back(latx_atoms::Site_Chemical_Occupancy(s.occ, s.mult, std::max(p.Space_Group.Multiplicity, 1)));
  return factor;
}

float Written_Occupancy(const latx_atoms::Occupancy_Factor& factor, int n, int i) {
  const Phase_Type& p = Phases(n);
  const float occ = Atoms(Atom_Offset(n) + i).Atom_Par(5);
  // A rigid body's coordinates are internal ones, so no site multiplicity can be derived from them
  // and the refined value is returned unchanged.
  if (std::abs(p.Jbt) == 4) return occ;
  return latx_atoms::Taken_Occupancy(factor, i, occ, latx_crystallographic_symmetry::get_multip_pos(position_of(n, i), p.Space_Group),
                                     std::max(p.Space_Group.Multiplicity, 1));
}

std::string Pattern_Suffix(int p) { return run_dimensions::NUM_PATT >= 2 ? "_" + std::to_string(p) : std::string(); }

float Background(int i, int p) { return profile_background::Background_At_Point(i, p); }

std::string Title_Text() {
  const std::string& t = Head.Title;
  const std::string text = t.starts_with("COMM") ? t.substr(4) : t;
  // For a blank title find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
  // string. Leading blanks stay: "COMM Run  " becomes " Run".
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

float Instrumental_Zero(int p) { return resolution_file::Resolution_Data(p).Irf_Zero; }

float Shifted_Position(int p, int r, bool phase_shifts) {
  const Pattern_Type& pat = Patterns(p);
  const float p0 = work_arrays::REFS(r, 2, p);
  const float d = work_arrays::REFS(r, 4, p);
  const float zero = pat.Glb_Par(1);
  // With p0 = 10000, a total zero of 5, Dtt2_Eff = -2 and d = 2 the result is 10000 + 5 - 8 =
  // 9997.
  if (pat.Uni == 1) return pat.Npr == 10 ? p0 : p0 + zero + Instrumental_Zero(p) + pat.Dtt2_Eff * d * d;
  if (pat.Uni == 2) return p0 + zero + Instrumental_Zero(p) + pat.Dtt2_Eff / (d * d);
  float zph = 0.0f, cph = 0.0f, sph = 0.0f;
  if (phase_shifts) {
    const int code = work_arrays::IREFS(r, p);
    // The phase number sits in the code above bit 27, and the division truncates toward zero. A
    // code of 3 * 2^27 + 5 gives u = 3 and q = 3; a code of -2 * 2^27 gives u = -2 and q = 10.
    const int u = code / (1 << 27);
    const int q = u >= 0 ? u : 8 - u;
    // A q outside the phase table would index past it, so the phase shifts then stay zero.
    if (q >= 1 && q <= NPHT) {
      const auto& par = Phase_Patterns(q, p).Prof_Par;
      zph = par(Slot_Zero_ph);
      cph = par(Slot_SyCos_ph);
      sph = par(Slot_SySin_ph);
    }
  }
  // The angle is taken from the unshifted p0, so the corrections do not feed back into themselves.
  const float two_theta = p0 / Deg_Per_Rad;
  const float c = pat.Shift_Form_Flag ? std::cos(two_theta) : std::cos(0.5f * two_theta);
  return p0 + zero + zph + (pat.Glb_Par(2) + cph) * c + (pat.Glb_Par(3) + sph) * std::sin(two_theta);
}

Excluded_Regions::Excluded_Regions(int p) {
  const Pattern_Type& pat = Patterns(p);
  // The limit keeps count_ within the fixed array; a pattern without regions leaves it 0, and
  // contains is then false for every x.
  for (int m = 1; m <= std::min(pat.Nex, run_dimensions::Max_Excl_Regions); ++m)
    ranges_[static_cast<std::size_t>(count_++)] = {pat.Excl_Low(m), pat.Excl_High(m)};
}

// The regions are read again on each call, so a loop over many points should keep one
// Excluded_Regions object instead.
bool In_Excluded(int p, float x) { return Excluded_Regions(p).contains(x); }

bool Open_Replace(int unit, const std::string& name) {
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  std::string iomsg;
  // An open status of 0 means success; after false the unit must not be written to.
  if (runtime_units::open(unit, name, options, &iomsg) == 0) return true;
  run_messages::Output_Not_Written(" => Error opening the file: " + name + " " + iomsg, name);
  return false;
}

int nint(double x) { return core_numbers::nint(x); }

namespace {

// The characters of the value written with d decimals, without leading blanks.
std::string written(double value, int d) {
  // A float has at most 39 digits before the point, so with sign and point 60 columns leave room
  // for 19 decimals.
  return latx_string_utilities::trim(
      latx_string_utilities::adjustl(runtime_format::format_line("(F60." + std::to_string(d) + ")", value)));
}

}  // namespace

int Fitted_Width(int w, int d, std::span<const float> values, int blanks) {
  if (values.empty()) return w;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  // With d fixed, the longest text belongs to the smallest or the largest value, so only these two
  // are formatted. For -12.5 and 100.25 with d = 2 and one blank, both need 6 + 1 = 7 columns, and
  // a w of 6 grows to 7.
  for (const float v : {*low, *high})
    if (std::isfinite(v)) w = std::max(w, static_cast<int>(written(v, d).size()) + blanks);
  return w;
}

int Fitted_Integer_Width(int w, std::span<const long long> values, int blanks) {
  // The sign counts as a character: -1234 with one blank needs 6 columns. The width never falls
  // below the w passed in.
  for (const long long v : values) w = std::max(w, static_cast<int>(std::to_string(v).size()) + blanks);
  return w;
}

std::string Fixed_Width_Field(float value, int w, int d, int blanks) {
  return listing_fields::Fitted_Field(value, w, d, blanks);
}

std::string Fixed_Width_Fields(std::span<const float> values, int w, int d, int blanks) {
  std::string text;
  for (const float v : values) text += Fixed_Width_Field(v, w, d, blanks);
  return text;
}

void Fixed_Width_Lines(int unit, std::span<const float> values, int per_line, int w, int d, int blanks,
                       std::string_view after) {
  // per_line must be positive, or k would never advance. Ten values at four per line give lines of
  // 4, 4 and 2, and an empty span writes nothing.
  for (std::size_t k = 0; k < values.size(); k += static_cast<std::size_t>(per_line)) {
    std::string line;
    // The count is cut to what remains, since subspan must not reach past the end. The text in
    // after goes between fields, not behind the last one.
    for (const float v : values.subspan(k, std::min<std::size_t>(per_line, values.size() - k)))
      line += (line.empty() ? std::string() : std::string(after)) + Fixed_Width_Field(v, w, d, blanks);
    runtime_units::write_line(unit, line);
  }
}

}  // namespace final_output
