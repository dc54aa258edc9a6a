// Reading a parameter name back into what it names.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control_model.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace parameter_names {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;

// Parsers return 0 for success and anything else for failure, so this value travels the same way
// as the read statuses of read_number.
constexpr int Not_Recognised = 1;

struct Root {
  std::string root;
  int slot;
};

// A numbered family of slots: the root followed by a member number 1..count.
struct Family {
  std::string root;
  int count;
  // A plain function pointer is enough because the lambdas in the family table capture nothing;
  // one that captured could not be stored here.
  int (*slot)(int member);
};

// Lets the tables below be written in mixed case while the lookups compare against an upper-case
// name, which makes roots match whatever their case.
std::vector<Root> upper_roots(std::initializer_list<Root> roots) {
  std::vector<Root> table;
  for (const Root& r : roots) table.push_back({lsu::u_case(r.root), r.slot});
  return table;
}

// Several roots share a slot because the builder picks by phase kind; the parser accepts any of
// them without checking that kind. Mphas_ is the one root with two possible slots: it is listed
// under 12, and parse_atom corrects it.
const std::vector<Root>& atom_roots() {
  static const std::vector<Root> table = upper_roots({
      {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"Biso_", 4},   {"Occ_", 5},    {"C1_", 6},
      {"Rx_", 6},     {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},     {"Ry_", 7},     {"RPhi_", 7},
      {"ThRGB_", 7},  {"Mi_", 7},     {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},  {"PhRGB_", 8},
      {"HChi_", 8},   {"C4_", 9},     {"Ix_", 9},     {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},
      {"PhCon_", 9},  {"C5_", 10},    {"Iy_", 10},    {"IPhi_", 10},  {"TheIn_", 10}, {"HThet_", 10},
      {"ThCon_", 10}, {"C6_", 11},    {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12},
      {"X_RGB_", 12}, {"C7_", 13},    {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"bet22_", 14},
      {"Z_RGB_", 14}, {"C9_", 15},    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17},
      {"bet23_", 18}});
  return table;
}

const std::vector<Root>& global_roots() {
  static const std::vector<Root> table = upper_roots({
      {"Zero", 1},   {"SyCos", 2},   {"Dtt1", 2},       {"SySin", 3},    {"Dtt2", 3},     {"Ztherm", 4},
      {"Dtt1t", 5},  {"Dtt2t", 6},   {"Xcross", 7},     {"Wcross", 8},   {"Lambda", 9},   {"TOF_2Theta", 9},
      {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13}});
  return table;
}

const std::vector<Root>& profile_roots() {
  // The table is filled once, on the first call, and then shared by later ones.
  static const std::vector<Root> table = [] {
    std::vector<Root> t = upper_roots({
        {"Scale1", 1},   {"Scale", 1},    {"Scale2", 2},    {"Bover", 2},    {"Scale3", 3},    {"Sig-2", 3},
        {"U-left", 3},   {"U-cagl", 3},   {"Scale4", 4},    {"Sig-1", 4},    {"V-left", 4},    {"V-cagl", 4},
        {"Scale5", 5},   {"Sig-0", 5},    {"W-left", 5},    {"W-cagl", 5},   {"Cell_A", 6},    {"Cell_B", 7},
        {"Cell_C", 8},   {"Cell_D", 9},   {"Cell_E", 10},   {"Cell_F", 11},  {"Scale6", 12},   {"Or1", 12},
        {"Ext1", 13},    {"Or2", 13},     {"Ext2", 14},     {"Alpha0", 14},  {"Asym1", 14},    {"Ext3", 15},
        {"XTOF", 15},    {"X-left", 15},  {"X-tan", 15},    {"Ext4", 16},    {"YTOF", 16},     {"Y-left", 16},
        {"Y-cos", 16},   {"Ext5", 17},    {"ExtTOF", 17},   {"EtaPV", 17},   {"MPears", 17},   {"Ext6", 18},
        {"Strain1", 18}, {"Ext7", 19},    {"Strain2", 19},  {"LorStr", 33},  {"Scale20", 33},  {"Z1", 34},
        {"G-Size", 34},  {"Scale21", 34}, {"Beta0", 35},    {"Asym2", 35},   {"x-Lamb1_2", 35}, {"Alpha1", 36},
        {"Asym3", 36},   {"Scale22", 36}, {"Beta1", 37},    {"Asym4", 37},   {"Scale23", 37},  {"Shift1", 38},
        {"Scale24", 38}, {"Shift2", 39},  {"Chir_frac", 39}, {"Shift3", 40},  {"TOF_Abs1", 41}, {"SL_asym", 41},
        {"Shp1", 41},    {"TOF_Abs2", 42}, {"DL_asym", 42},  {"Shp2", 42},    {"U-Lam2", 43},   {"V-Lam2", 44},
        {"W-Lam2", 45},  {"Gam-2", 46},   {"U-Rght", 46},   {"Gam-1", 47},   {"V-Rght", 47},   {"Gam-0", 48},
        {"W-Rght", 48},  {"LStr", 49},    {"EtaRght0", 49}, {"LSiz", 50},    {"X-Rght", 50},   {"Z0", 51},
        {"L-Size", 51},  {"Size1", 51},   {"Alph0t", 60},   {"Beta0t", 61},  {"Alph1t", 62},   {"Beta1t", 63},
        {"phZero", 95},  {"phSyCos", 96}, {"phSySin", 97}});
    // These entries bypass upper_roots, so their text must already be in upper case. Slot 20
    // answers to STRAIN3 and SCALE7, slot 32 to STRAIN15 and SCALE19.
    for (int slot = 20; slot <= 32; ++slot) {
      t.push_back({"STRAIN" + std::to_string(slot - 17), slot});
      t.push_back({"SCALE" + std::to_string(slot - 13), slot});
    }
    for (int slot = 52; slot <= 59; ++slot) t.push_back({"SIZE" + std::to_string(slot - 50), slot});
    return t;
  }();
  return table;
}

// Slot of domain fraction m: Dom_x1 on slot 2, Dom_x2..4 on 3..5, Dom_x5 on 12,
// Dom_x6..18 on 20..32, Dom_x19, Dom_x20 on 33, 34, Dom_x21..23 on 36..38.
int domain_fraction_slot(int m) {
  if (m == 1) return 2;
  if (m <= 4) return m + 1;
  if (m == 5) return 12;
  // Fractions 6 to 20 run on through slots 20 to 34; the next step skips slot 35, which holds no
  // fraction, so 21 lands on 36. This inverts the numbers that profile_root passes to its scales
  // helper.
  if (m <= 20) return m + 14;
  return m + 15;
}

const std::vector<Family>& profile_families() {
  // The counts keep members inside their slot ranges: SHF21 and D4_SHF15 both end on slot 84, and
  // PO_MDOL_5 and PO_FRAC_5 on 93 and 94.
  static const std::vector<Family> table = {
      {"SHF", 21, [](int n) { return 63 + n; }},
      {"D2_SHF", 6, [](int n) { return 63 + n; }},
      {"D4_SHF", 15, [](int n) { return 69 + n; }},
      {"PO_MDOL_", 5, [](int r) { return 83 + 2 * r; }},
      {"PO_FRAC_", 5, [](int r) { return 84 + 2 * r; }},
      {"DOM_X", 23, domain_fraction_slot}};
  return table;
}

constexpr std::array<std::string_view, 5> Reflection_Roots{"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF",
                                                           "DYG2_REF"};

// A plain integer written in digits: 0 and the value, the read status of
// text that holds no number, or Not_Recognised for digits followed by more.
int read_number(std::string_view text, int& value) {
  value = 0;
  const int status = runtime_format::read_list(text, value);
  if (status != runtime_iostat::iostat_ok) return status;
  // Only bare digits pass, whatever else the list read takes as a number. A sign is refused, so
  // callers need no test for negative values, but 0 does get through and has to be checked where
  // it is not allowed.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Not_Recognised;
  return 0;
}

// The number that follows a root, when it is a member 1..count.
bool read_member(std::string_view text, int count, int& member) {
  // Every failure becomes a plain false here, so the search in parse_profile moves on to other
  // forms instead of ending with a read status.
  return read_number(text, member) == 0 && member >= 1 && member <= count;
}

// The slot of the root that the upper-case text is; 0 when none.
int fixed_root_slot(const std::vector<Root>& roots, std::string_view upper) {
  for (const Root& r : roots)
    if (upper == r.root) return r.slot;
  return 0;
}

std::string_view after(std::string_view text, std::size_t position) {
  // substr throws when the position is past the end; the empty text returned instead is refused by
  // read_number, so a name cut off after its marker fails quietly.
  return position <= text.size() ? text.substr(position) : std::string_view();
}

std::string_view between(std::string_view text, std::size_t first, std::size_t last) {
  // The bounds can cross: in Kx_ph1 the first underscore is also the start of the marker, so the
  // vector number would begin at 3 and end at 2. The empty result makes the name unrecognised.
  if (first > last || last > text.size()) return {};
  return text.substr(first, last - first);
}

// ---------------------------------------------------------------- the four kinds

int parse_kvector(std::string_view name, std::size_t ph, Param_Id& id) {
  const std::string_view head = name.substr(0, 2);
  id.kind = Kvector_Kind;
  // Anything but Kx and Ky counts as Kz, which is right only because Parse_Param_Name has already
  // checked the head.
  id.slot = head == "Kx" ? 1 : head == "Ky" ? 2 : 3;
  if (int status = read_number(after(name, ph + 3), id.phase)) return status;
  // In Ky_2_ph1 the marker is at 4 and the first underscore at 2, so the vector number is the text
  // from 3 up to 4.
  if (int status = read_number(between(name, name.find('_') + 1, ph), id.vector)) return status;
  if (id.phase < 1 || id.phase > NPHT || id.vector < 1 || id.vector > Max_Kvectors) return Not_Recognised;
  return 0;
}

int parse_atom(std::string_view name, std::string_view upper, std::size_t ph, Param_Id& id) {
  id.kind = Atom_Kind;
  if (int status = read_number(after(name, ph + 3), id.phase)) return status;
  // The phase must be known to be valid before the rest, which uses it to read Jbt and to find the
  // phase's atoms.
  if (id.phase < 1 || id.phase > NPHT) return Not_Recognised;
  const std::string_view head = name.substr(0, ph);
  std::string_view label;
  // No root in the atom table begins with FF, so this branch takes nothing away from the lookup
  // below. FF12_Fe1_ph1 gives slot 30 and label Fe1.
  if (upper.starts_with("FF")) {
    const std::size_t underscore = head.find('_');
    if (underscore == std::string_view::npos) return Not_Recognised;
    int number = 0;
    if (int status = read_number(between(head, 2, underscore), number)) return status;
    if (number < 1 || number > Atom_Slots - 18) return Not_Recognised;
    id.slot = 18 + number;
    label = after(head, underscore + 1);
  } else {
    const Root* best = nullptr;
    // The longest matching root wins, since one can begin another: X_RGB_O1 starts with both X_
    // and X_RGB_, and only the longer leaves the label O1.
    for (const Root& r : atom_roots())
      if (upper.starts_with(r.root) && (best == nullptr || r.root.size() > best->root.size())) best = &r;
    if (best == nullptr) return Not_Recognised;
    id.slot = best->root == "MPHAS_" && Phases(id.phase).Jbt == 5 ? 8 : best->slot;
    // The label is cut from the name as written, not from its upper-case copy, because atom labels
    // are compared with their case.
    label = after(head, best->root.size());
  }
  const int offset = Atom_Offset(id.phase);
  // The search covers only this phase's atoms, so the same label in another phase does not
  // interfere; within the phase the first match is taken. The result is the number through all
  // phases, as Atom_Param_Name expects it.
  for (int i = 1; i <= Phases(id.phase).Nat && offset + i <= NATS; ++i)
    if (!label.empty() && lsu::trim(Atoms(offset + i).Atom) == label) {
      id.atom = offset + i;
      return 0;
    }
  return Not_Recognised;
}

int parse_global(std::string_view name, std::string_view upper, std::size_t pat, Param_Id& id) {
  id.kind = Global_Kind;
  if (int status = read_number(after(name, pat + 4), id.pattern)) return status;
  if (id.pattern < 1 || id.pattern > Max_Patterns) return Not_Recognised;
  const std::string_view head = upper.substr(0, pat);
  if (head.starts_with("BCK_")) {
    int number = 0;
    if (int status = read_number(after(head, 4), number)) return status;
    // Number 0 is valid and gives slot 14, so only the upper end needs a test: the slot must not
    // pass Glb_Slots.
    if (number > Glb_Slots - 14) return Not_Recognised;
    id.slot = 14 + number;
    return 0;
  }
  id.slot = fixed_root_slot(global_roots(), head);
  return id.slot == 0 ? Not_Recognised : 0;
}

int parse_profile(std::string_view name, std::string_view upper, std::size_t ph, std::size_t pat, Param_Id& id) {
  id.kind = Profile_Kind;
  // In Cell_A_ph1_pat2 the markers are at 6 and 10, so the phase is read from 9 up to 10 and the
  // pattern from 14 on.
  if (int status = read_number(between(name, ph + 3, pat), id.phase)) return status;
  if (int status = read_number(after(name, pat + 4), id.pattern)) return status;
  if (id.phase < 1 || id.phase > NPHT || id.pattern < 1 || id.pattern > Max_Patterns) return Not_Recognised;
  const Phase_Type& phase = Phases(id.phase);
  const std::string_view head = upper.substr(0, ph);
  for (std::size_t k = 1; k <= Reflection_Roots.size(); ++k) {
    // A head that starts with one of these roots is settled inside this loop, as a slot or a
    // failure, and does not reach the tables below.
    if (!head.starts_with(Reflection_Roots[k - 1])) continue;
    if (Phase_Patterns(id.phase, id.pattern).Nsp_Ref == 0) return Not_Recognised;
    int r = 0;
    if (int status = read_number(after(head, Reflection_Roots[k - 1].size()), r)) return status;
    if (r < 1) return Not_Recognised;
    // Inverse of the split in further_name: with a last slot of 99, DHLO_REF2 has r 2 and k 2 and
    // gives 99 + 5 + 2 = 106.
    id.slot = phase.Last_Prof_Slot + 5 * (r - 1) + int(k);
    return 0;
  }
  // Fixed roots are tried before families and further parameters, so a further parameter that is
  // named like a fixed root reads back as the fixed slot.
  if ((id.slot = fixed_root_slot(profile_roots(), head)) != 0) return 0;
  for (const Family& f : profile_families()) {
    int member = 0;
    if (head.starts_with(f.root) && read_member(after(head, f.root.size()), f.count, member)) {
      id.slot = f.slot(member);
      return 0;
    }
  }
  // Further names are free text from the model, so both sides are put in upper case, and the loop
  // stays within the names the array can hold.
  for (int j = 1; j <= std::min(phase.Furth, phase.Furth_Name.ubound(1)); ++j)
    if (head == lsu::u_case(lsu::trim(phase.Furth_Name(j)))) {
      id.slot = First_Further_Slot - 1 + j;
      return 0;
    }
  return Not_Recognised;
}

}  // namespace

void Parse_Param_Name(std::string_view name, Param_Id& id, int& ierr) {
  id = Param_Id{};
  const std::string text = lsu::trim(name);
  const std::string upper = lsu::u_case(text);
  // The markers are searched in the text as written, so they must be in lower case. Their
  // positions are used on the upper-case copy as well, which relies on both having the same
  // length.
  const std::size_t ph = text.find("_ph");
  const std::size_t pat = text.find("_pat");
  const bool has_ph = ph != std::string::npos, has_pat = pat != std::string::npos;
  Param_Id found;
  if (!has_pat && has_ph) {
    const std::string_view head = std::string_view(text).substr(0, 2);
    // The three heads are matched with their case; any other head goes to the atom parser, whose
    // table has no root beginning with K.
    ierr = head == "Kx" || head == "Ky" || head == "Kz" ? parse_kvector(text, ph, found)
                                                        : parse_atom(text, upper, ph, found);
  } else if (has_pat && !has_ph) {
    ierr = parse_global(text, upper, pat, found);
  } else if (has_pat && has_ph && ph < pat) {
    ierr = parse_profile(text, upper, ph, pat, found);
  } else {
    ierr = Not_Recognised;
  }
  // The parsers fill found as they go, so a failed one may leave a kind or a phase behind; copying
  // only on success keeps that from the caller.
  if (ierr == 0) id = found;
}

}  // namespace parameter_names
