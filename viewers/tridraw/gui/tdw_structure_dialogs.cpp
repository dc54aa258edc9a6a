// The structure dialogs: space group, cell, atoms, bond rules, magnetic
// phase and magnetic operators, and the fill of every dialog after a load.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_cell.h"
#include "tdw_dialogs.h"
#include "tdw_document.h"
#include "tdw_magnetic.h"
#include "tdw_resources.h"

namespace tdw_dialogs {

namespace {

namespace doc = tdw_document;
namespace lsu = latx_string_utilities;
using namespace tdw_resources;
using latx_math_3d::vec3;

// insert_atom recognises this entry by comparing its text with the trimmed text of the atom list,
// and that list is built by tdw_atoms::atom_list_names. Both spellings must agree, or Insert would
// try to change an atom instead of adding one. The same holds for the bond entry; the k vector
// entry is put into its list in fill_kvector_list below.
constexpr const char* new_atom_entry = "-New atom-";
constexpr const char* new_bond_entry = "-New bond-";
constexpr const char* new_kvector_entry = "-New k vector-";
// The order matches the options of the lattice type menu: index plus one is the option, so P gives
// 1, C gives 4 and F gives 7. Reordering the letters would select the wrong type without any
// error.
constexpr const char* lattice_letters = "PABCIRF";

// The entries of a list, without their trailing blanks.
std::vector<std::string> trimmed(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& e : entries) out.push_back(lsu::trim(e));
  return out;
}

// The chosen position of a list of the current dialog (0 none) and its text.
int chosen(int field, std::string& text) {
  // The kit reads from whichever dialog is selected, so the caller must have selected the right
  // one. The text is trimmed below because callers compare it with the "-New ...-" entries.
  int option = 0;
  text.clear();
  gui::WDialogGetMenu(field, option, &text);
  text = lsu::trim(text);
  return option;
}

// Like the getters after it, this reads from the selected dialog or page, and the same call on
// another page would address another field.
std::string get_text(int field) {
  std::string text;
  gui::WDialogGetString(field, text);
  return text;
}

// The start value of zero stands if the kit writes nothing into it.
float get_real(int field) {
  double value = 0.0;
  gui::WDialogGetReal(field, value);
  return static_cast<float>(value);
}

int get_integer(int field) {
  int value = 0;
  gui::WDialogGetInteger(field, value);
  return value;
}

bool get_check(int field) {
  int state = 0;
  gui::WDialogGetCheckBox(field, state);
  return state == 1;
}

// A colour component as a track-bar position, truncated towards zero.
int percent(float component) { return static_cast<int>(component * 100.0f); }

// Truncation makes the trip to the track bars lossy: 0.99609375 (255/256) is shown as 99 and comes
// back from get_colour as 0.99.
void put_colour(const std::array<int, 4>& fields, const doc::colour4& colour) {
  for (std::size_t i = 0; i < 4; ++i) gui::WDialogPutInteger(fields[i], percent(colour[i]));
}

// Reads all four components together, so moving one bar also rewrites the other three at whole
// hundredths.
doc::colour4 get_colour(const std::array<int, 4>& fields) {
  doc::colour4 colour{};
  for (std::size_t i = 0; i < 4; ++i) colour[i] = static_cast<float>(get_integer(fields[i])) / 100.0f;
  return colour;
}

// Acts on the selected dialog, like the getters above.
void set_states(const std::vector<int>& fields, bool enabled) {
  for (int f : fields) gui::WDialogFieldState(f, enabled ? gui::FieldEnabled : gui::FieldDisabled);
}

// Red, green, blue, alpha: the position in this array is the component's index in colour4.
constexpr std::array<int, 4> atom_colour_fields = {FieldAtomRed, FieldAtomGreen, FieldAtomBlue, FieldAtomAlpha};
// Labels and bars are listed together so that both are greyed at once.
const std::vector<int> atom_colour_controls = {FieldAtomRedLabel, FieldAtomGreenLabel, FieldAtomBlueLabel,
                                               FieldAtomAlphaLabel, FieldAtomRed, FieldAtomGreen,
                                               FieldAtomBlue, FieldAtomAlpha};
constexpr std::array<int, 4> bond_colour_fields = {FieldBondRed, FieldBondGreen, FieldBondBlue, FieldBondAlpha};
// The three labels after the red one are reached by adding to its number, so the four label
// identifiers must stay consecutive in the resources.
const std::vector<int> bond_colour_controls = {FieldBondRedLabel, FieldBondRedLabel + 1, FieldBondRedLabel + 2,
                                               FieldBondRedLabel + 3, FieldBondRed, FieldBondGreen,
                                               FieldBondBlue, FieldBondAlpha};

// The position of the atom chosen in list 1069 (0 for none or the "-New atom-" entry).
int selected_atom() {
  // Leaves DlgAtoms selected; a caller that goes on to a page must select that page afterwards.
  gui::WDialogSelect(DlgAtoms);
  std::string text;
  const int n = chosen(FieldAtomList, text);
  // The atoms come first in the list and the new entry after them, so with five atoms option 6
  // lies beyond the size and gives 0.
  return n >= 1 && n <= static_cast<int>(doc::atom_list.size()) ? n : 0;
}

// The bond counterpart of selected_atom: 0 when nothing or the new entry is chosen, and DlgBonds
// stays selected.
int selected_bond() {
  gui::WDialogSelect(DlgBonds);
  std::string text;
  const int n = chosen(FieldBondList, text);
  return n >= 1 && n <= static_cast<int>(doc::bond_list.size()) ? n : 0;
}

// The k vectors may be absent altogether, which counts as none; the loops and range checks below
// rely on this before they dereference them.
int kvector_count() {
  const auto& k = doc::magnetic_structure.mag_kvectors;
  return k ? static_cast<int>(k->size()) : 0;
}

// The symbol field and the generator controls exclude each other: one group is enabled exactly
// when the other is greyed.
void symmetry_controls(bool by_symbol) {
  gui::WDialogSelect(DlgSymmetry);
  set_states({FieldSymbolLabel, FieldSymbol}, by_symbol);
  set_states({FieldGeneratorBox, FieldOperatorGrid}, !by_symbol);
}

// Enter in dialog 102: the symbol in 1008 made the document's group.
void apply_symmetry() {
  gui::WDialogSelect(DlgSymmetry);
  int position = 0;
  // The position is counted within the radio group that starts at FieldBySymbol, so 1 means that
  // the group is given by its symbol.
  gui::WDialogGetRadioButton(FieldBySymbol, position);
  gui::WDialogFieldState(FieldSymbol, position == 1 ? gui::FieldEnabled : gui::FieldDisabled);
  gui::WDialogFieldState(FieldGeneratorBox, position == 1 ? gui::FieldDisabled : gui::FieldEnabled);
  // The symbol is read whichever radio button is chosen, so Enter applies it even while its field
  // is greyed.
  const std::string symbol = lsu::fit_width(get_text(FieldSymbol), 80);
  // A blank symbol leaves the document's group and the atom lists untouched; just the enabled
  // states above have been renewed.
  if (lsu::is_blank(symbol)) return;
  tdw_atoms::set_space_group(lsu::trim(symbol));
  tdw_atoms::rebuild_atom_lists();  // the orbits, and with them the multiplicities, of the new group
  // Refilling shows the group that was really set, not the text typed: a refused "Q 9 z" comes
  // back as "P 1". It also puts the radio button back on the symbol.
  fill_symmetry_dialog();
  refresh_atom_pages();
}

void apply_cell() {
  gui::WDialogSelect(DlgCell);
  // cell_fields holds the three lengths followed by the three angles, hence the offset of 3. All
  // six are read on every Enter, so fields the user did not touch keep the values of the last
  // fill.
  vec3<float> lengths{}, angles{};
  for (std::size_t i = 0; i < 3; ++i) {
    lengths[i] = get_real(cell_fields[i]);
    angles[i] = get_real(cell_fields[i + 3]);
  }
  tdw_cell::set_cell_frame(lengths, angles);
}

// A change on the display page of the atoms, applied at once to the atom selected.
void atom_display_changed(int field) {
  // The atom must be looked up before the page is selected, because selected_atom switches to
  // DlgAtoms and the getters below need PageAtomDisplay.
  const int n = selected_atom();
  gui::WDialogSelect(PageAtomDisplay);
  switch (field) {
    case FieldShowAtom:
      // The tick means shown while the atom stores hidden, so the value is inverted here and again
      // in refresh_atom_pages.
      tdw_atoms::change_atom(n, {.nodisplay = !get_check(FieldShowAtom)});
      break;
    case FieldAtomRadius:
      tdw_atoms::change_atom(n, {.radius = get_real(FieldAtomRadius)});
      break;
    case FieldAtomRed:
    case FieldAtomGreen:
    case FieldAtomBlue:
    case FieldAtomAlpha:
      tdw_atoms::change_atom(n, {.colour = get_colour(atom_colour_fields)});
      break;
    case FieldFromTable:
      tdw_atoms::change_atom(n, {.use_table_colour = true});
      set_states(atom_colour_controls, false);
      // The bars still show the user's colour at this point; the refresh reads the atom back and
      // moves them to the colour from the table.
      refresh_atom_pages();
      break;
    // Choosing a colour of one's own just frees the bars. The atom keeps its table colour until a
    // bar moves, and a refresh before that puts the radio button back on the table.
    case FieldUserColour:
      set_states(atom_colour_controls, true);
      break;
    default:
      break;
  }
}

void kvector_selected() {
  gui::WDialogSelect(DlgMagneticPhase);
  std::string text;
  const int n = chosen(FieldKvectorList, text);
  // The new entry sits at kvector_count() + 1 and is turned away here, so the three fields keep
  // the last vector shown, which can then serve as the start of a new one.
  if (n < 1 || n > kvector_count()) return;
  const vec3<float>& k = (*doc::magnetic_structure.mag_kvectors)[static_cast<std::size_t>(n - 1)];
  gui::WDialogPutReal(FieldKx, k[0], "(f8.4)");
  gui::WDialogPutReal(FieldKy, k[1], "(f8.4)");
  gui::WDialogPutReal(FieldKz, k[2], "(f8.4)");
}

// The operator texts of the magnetic block, shown in dialog 111.
void fill_magnetic_operators() {
  // The lists are written even when the document has no operator texts, which empties them of
  // those of the previous document.
  gui::WDialogSelect(DlgMagneticOperators);
  std::vector<std::string> symm, msym;
  const doc::Magnetic_Structure& m = doc::magnetic_structure;
  if (m.mag_symm_text)
    for (const std::string& s : *m.mag_symm_text) symm.push_back(lsu::trim(s));
  // The matrix is flattened row by row, its second index running fastest: a 2 by 3 matrix gives
  // (1,1), (1,2), (1,3), (2,1) and so on. The bounds are asked for, so it need not start at 1.
  if (m.mag_msym_text && m.mag_msym_text->size() > 0)
    for (int i = m.mag_msym_text->lbound(1); i <= m.mag_msym_text->ubound(1); ++i)
      for (int l = m.mag_msym_text->lbound(2); l <= m.mag_msym_text->ubound(2); ++l)
        msym.push_back(lsu::trim((*m.mag_msym_text)(i, l)));
  gui::WDialogPutMenu(FieldSymmList, symm);
  gui::WDialogPutMenu(FieldMsymList, msym);
}

}  // namespace

// ---------------------------------------------------------------- fills

void fill_all_dialogs() {
  // The parts of the document that may be absent are tested one by one. Without a cell or a box
  // their fields keep what they showed before, whereas the operator grid is emptied when there is
  // no group.
  gui::WDialogSelect(DlgMain);
  gui::WDialogPutString(FieldStatusLine, doc::document_file_name);
  if (doc::doc_space_group) {
    fill_symmetry_dialog();
  } else {
    gui::WDialogSelect(DlgSymmetry);
    gui::WGridRows(FieldOperatorGrid, 0);
  }
  if (doc::cell_object) {
    gui::WDialogSelect(DlgCell);
    for (std::size_t i = 0; i < 3; ++i) {
      gui::WDialogPutReal(cell_fields[i], doc::cell_object->lengths[i], "(f10.4)");
      gui::WDialogPutReal(cell_fields[i + 3], doc::cell_object->angles[i], "(f10.4)");
    }
  }
  if (doc::box_limits) {
    gui::WDialogSelect(DlgBox);
    // box_fields and box_limits share one order, minimum before maximum for x, y and z, so index 0
    // is xmin and index 5 is zmax.
    for (std::size_t i = 0; i < box_fields.size(); ++i)
      gui::WDialogPutReal(box_fields[i], (*doc::box_limits)[i], "(f7.2)");
  }
  fill_atom_dialog();
  fill_bond_dialog();
  fill_magnetic_phase_dialog();
  fill_magnetic_operators();
  fill_option_dialogs();
  // The fills end with the main dialog selected, so code that follows them must select its own
  // dialog again.
  gui::WDialogSelect(DlgMain);
}

void fill_symmetry_dialog() {
  gui::WDialogSelect(DlgSymmetry);
  const auto& g = doc::doc_space_group;
  // A group without operators is treated like no group at all: the fields get placeholder texts
  // and the grid a single identity row.
  if (g && g->Multiplicity > 0) {
    gui::WGridRows(FieldOperatorGrid, g->Multiplicity);
    for (int i = 1; i <= g->Multiplicity; ++i) {
      gui::WGridLabelRow(FieldOperatorGrid, i, runtime_format::format_line("(i3)", i));
      gui::WGridPutCellString(FieldOperatorGrid, 1, i, lsu::trim(g->SymopSymb(i)));
    }
    gui::WDialogPutRadioButton(FieldBySymbol);
    symmetry_controls(true);
    gui::WDialogFieldState(FieldOperatorGrid, gui::FieldDisabled);
    const std::string hm = lsu::trim(g->HM_Symb);
    // A group known just by its Hall symbol shows that one in the editable field, where the next
    // Enter will read it; the separate field for the other symbol then stays empty.
    gui::WDialogPutString(FieldSymbol, hm.empty() ? lsu::trim(g->Hall_Symb) : hm);
    gui::WDialogPutString(FieldHmSymbol, hm);
    gui::WDialogPutString(FieldHallSymbol, lsu::trim(g->Hall_Symb));
    gui::WDialogPutString(FieldCrystalSystem, lsu::trim(g->Cryst_Sys));
  } else {
    gui::WDialogPutString(FieldSymbol, "--Non valid--");
    for (int f : {FieldHmSymbol, FieldHallSymbol, FieldCrystalSystem}) gui::WDialogPutString(f, "-NA-");
    gui::WGridRows(FieldOperatorGrid, 1);
    gui::WGridPutCellString(FieldOperatorGrid, 1, 1, "X,Y,Z");
  }
  gui::WDialogSelect(DlgMain);
}

// The size of the list is passed as the chosen position, which selects the last atom. That is how
// a newly inserted atom ends up selected, and why an empty document has nothing chosen.
void fill_atom_dialog() {
  gui::WDialogSelect(DlgAtoms);
  const int n = static_cast<int>(doc::atom_list.size());
  gui::WDialogPutMenu(FieldAtomList, trimmed(tdw_atoms::atom_list_names()), n);
  refresh_atom_pages();
}

void refresh_atom_pages() {
  const int n = selected_atom();
  const tdw_atoms::Atom_Fields a = tdw_atoms::get_atom(n);
  gui::WDialogSelect(PageAtomGeneral);
  gui::WDialogPutString(FieldAtomLabel, lsu::trim(a.label));
  gui::WDialogPutString(FieldAtomSpecies, lsu::trim(a.species));
  gui::WDialogPutReal(FieldAtomX, a.position[0], "(f10.5)");
  gui::WDialogPutReal(FieldAtomY, a.position[1], "(f10.5)");
  gui::WDialogPutReal(FieldAtomZ, a.position[2], "(f10.5)");
  gui::WDialogPutInteger(FieldMultiplicity, a.equivalent_count);
  gui::WDialogSelect(PageAtomDisplay);
  gui::WDialogPutCheckBox(FieldShowAtom, a.nodisplay ? 0 : 1);
  gui::WDialogPutReal(FieldAtomRadius, a.radius, "(f8.4)");
  put_colour(atom_colour_fields, a.colour);
  gui::WDialogPutRadioButton(a.default_colour ? FieldFromTable : FieldUserColour);
  set_states(atom_colour_controls, !a.default_colour);
  gui::WDialogSelect(DlgMain);
}

// Selects the last rule in the same way as fill_atom_dialog; with no rules the position is 0 and
// the user has to choose the new entry before Insert does anything.
void fill_bond_dialog() {
  gui::WDialogSelect(DlgBonds);
  const int n = static_cast<int>(doc::bond_list.size());
  gui::WDialogPutMenu(FieldBondList, trimmed(tdw_bonds::bond_list_names()), n);
  refresh_bond_pages();
}

void refresh_bond_pages() {
  const int n = selected_bond();
  // For position 0 this gives the starting values of a new rule.
  const tdw_bonds::Bond_Fields b = tdw_bonds::get_bond(n);
  gui::WDialogSelect(PageBondGeneral);
  gui::WDialogPutRadioButton(b.is_conn ? FieldBySpecies : FieldByLabel);
  gui::WDialogPutString(FieldBondName1, lsu::trim(b.name1));
  gui::WDialogPutString(FieldBondName2, lsu::trim(b.name2));
  gui::WDialogPutReal(FieldDmin, b.dmin, "(f8.4)");
  gui::WDialogPutReal(FieldDmax, b.dmax, "(f8.4)");
  gui::WDialogSelect(PageBondDisplay);
  gui::WDialogPutCheckBox(FieldShowBond, b.nodisplay ? 0 : 1);
  gui::WDialogPutReal(FieldBondRadius, b.radius, "(f8.4)");
  put_colour(bond_colour_fields, b.colour);
  // A rule without a colour of its own takes the colours of its atoms; so does a new one.
  const bool from_atoms = n == 0 || !b.colour_given;
  gui::WDialogPutRadioButton(from_atoms ? FieldFromAtoms : FieldBondUserColour);
  set_states(bond_colour_controls, !from_atoms);
  gui::WDialogSelect(DlgMain);
}

void fill_magnetic_phase_dialog() {
  gui::WDialogSelect(DlgMagneticPhase);
  if (const auto& letter = doc::magnetic_structure.mag_lattice) {
    const std::string letters = lattice_letters;
    // The cast to unsigned char is needed because toupper is undefined for negative char values. A
    // lower-case 'c' is found at index 3 and chooses option 4; an unknown letter leaves the menu
    // as it was.
    const std::size_t at = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(*letter))));
    if (at != std::string::npos) gui::WDialogPutOption(FieldLatticeType, static_cast<int>(at) + 1);
  }
  fill_kvector_list();
}

// Needs 1 <= n <= kvector_count(), as the vector is dereferenced unchecked. The text is 2 + 2 + 21
// = 25 characters, padded to 80.
std::string kvector_entry(int n) {
  const vec3<float>& k = (*doc::magnetic_structure.mag_kvectors)[static_cast<std::size_t>(n - 1)];
  return lsu::fit_width(runtime_format::format_line("(i2,a,3f7.3)", n, "- ", k[0], k[1], k[2]), 80);
}

void fill_kvector_list() {
  gui::WDialogSelect(DlgMagneticPhase);
  std::vector<std::string> entries;
  for (int n = 1; n <= kvector_count(); ++n) entries.push_back(lsu::trim(kvector_entry(n)));
  entries.push_back(new_kvector_entry);
  // Unlike the atom and bond lists, this one selects the new entry: two vectors give three entries
  // and option 3. Insert pressed right after a fill therefore appends.
  gui::WDialogPutMenu(FieldKvectorList, entries, static_cast<int>(entries.size()));
  gui::WDialogSelect(DlgMain);
}

// ---------------------------------------------------------------- push buttons

void insert_atom() {
  gui::WDialogSelect(DlgAtoms);
  std::string entry;
  // The list belongs to DlgAtoms and the fields to its two pages, so each must be selected before
  // its values are read.
  const int n = chosen(FieldAtomList, entry);
  gui::WDialogSelect(PageAtomGeneral);
  // Labels are stored at a fixed width of 10 and species at 2, so "Cu1" is held with seven blanks
  // after it.
  const std::string label = lsu::fit_width(get_text(FieldAtomLabel), 10);
  const std::string species = lsu::fit_width(get_text(FieldAtomSpecies), 2);
  const vec3<float> position = {get_real(FieldAtomX), get_real(FieldAtomY), get_real(FieldAtomZ)};
  gui::WDialogSelect(PageAtomDisplay);
  const float radius = get_real(FieldAtomRadius);
  if (entry == new_atom_entry) {
    tdw_atoms::add_atom(label, species, position, 0.5f, radius, !get_check(FieldShowAtom));
  } else {
    int colour_choice = 0;
    gui::WDialogGetRadioButton(FieldFromTable, colour_choice);
    // Neither the colour nor the visibility is passed for an existing atom, since
    // atom_display_changed has already applied them when their fields changed.
    tdw_atoms::change_atom(n, {.label = label, .species = species, .position = position, .radius = radius,
                               .use_table_colour = colour_choice == 1});
  }
  fill_atom_dialog();
}

// With nothing or the new entry chosen no atom goes, but the list is refilled and its last atom
// selected all the same.
void remove_selected_atom() {
  const int n = selected_atom();
  if (n > 0) tdw_atoms::delete_atom(n);
  fill_atom_dialog();
}

void insert_bond() {
  gui::WDialogSelect(DlgBonds);
  std::string entry;
  chosen(FieldBondList, entry);
  // An existing rule is not changed by Insert: any other entry, or none chosen, returns before a
  // field is read.
  if (entry != new_bond_entry) {
    gui::WDialogSelect(DlgMain);
    return;
  }
  // No colour is read for the new rule, which therefore starts with the colours of its atoms.
  gui::WDialogSelect(PageBondDisplay);
  const float radius = get_real(FieldBondRadius);
  const bool nodisplay = !get_check(FieldShowBond);
  gui::WDialogSelect(PageBondGeneral);
  const std::string name1 = get_text(FieldBondName1), name2 = get_text(FieldBondName2);
  const float dmin = get_real(FieldDmin), dmax = get_real(FieldDmax);
  int by = 0;
  gui::WDialogGetRadioButton(FieldBySpecies, by);
  // By species the names have the width of a species, 2; by label they have the width of an atom
  // label, 10.
  if (by == 1)
    tdw_bonds::add_connection_rule(lsu::fit_width(name1, 2), lsu::fit_width(name2, 2), dmin, dmax, radius,
                                   nodisplay);
  else
    tdw_bonds::add_bond_rule(lsu::fit_width(name1, 10), lsu::fit_width(name2, 10), dmin, dmax, radius, nodisplay);
  fill_bond_dialog();
}

void remove_selected_bond() {
  const int n = selected_bond();
  if (n > 0) tdw_bonds::delete_bond(n);
  fill_bond_dialog();
}

// Appends or replaces according to the chosen entry. The refill then chooses the new entry while
// the three fields keep their numbers, so a second press appends a copy of the same vector.
void insert_kvector() {
  gui::WDialogSelect(DlgMagneticPhase);
  std::string entry;
  const int n = chosen(FieldKvectorList, entry);
  const vec3<float> k = {get_real(FieldKx), get_real(FieldKy), get_real(FieldKz)};
  if (entry == new_kvector_entry)
    tdw_magnetic::add_kvector(k);
  else
    tdw_magnetic::replace_kvector(n, k);
  fill_kvector_list();
}

void remove_selected_kvector() {
  gui::WDialogSelect(DlgMagneticPhase);
  std::string entry;
  const int n = chosen(FieldKvectorList, entry);
  // The new entry has a position of its own, one past the last vector, so testing n >= 1 alone
  // would ask for the removal of a vector that does not exist.
  if (n >= 1 && entry != new_kvector_entry) tdw_magnetic::remove_kvector(n);
  fill_kvector_list();
}

// ---------------------------------------------------------------- dispatch

void apply_dialog(int dialog) {
  switch (dialog) {
    case DlgSymmetry: apply_symmetry(); break;
    case DlgCell: apply_cell(); break;
    case DlgBox: apply_box_dialog(); break;
    case DlgLamp: apply_lamp_dialog(); break;
    default: break;
  }
  // Some handlers leave their own dialog selected, apply_cell for one and apply_symmetry when the
  // symbol is blank; this restores the main dialog for whatever runs next.
  gui::WDialogSelect(DlgMain);
}

// A button counts just together with its dialog, and an unknown pair does nothing beyond selecting
// the main dialog.
void dialog_button(int dialog, int button) {
  if (dialog == DlgAtoms && button == FieldAtomInsert) insert_atom();
  if (dialog == DlgAtoms && button == FieldAtomDelete) remove_selected_atom();
  if (dialog == DlgBonds && button == FieldBondInsert) insert_bond();
  if (dialog == DlgBonds && button == FieldBondDelete) remove_selected_bond();
  if (dialog == DlgMagneticPhase && button == FieldKvectorInsert) insert_kvector();
  if (dialog == DlgMagneticPhase && button == FieldKvectorDelete) remove_selected_kvector();
  gui::WDialogSelect(DlgMain);
}

void dialog_field_changed(const gui::MessageRecord& msg) {
  // msg.win names the dialog or the page the change came from, and value1 the field in it.
  const int field = msg.value1;
  switch (msg.win) {
    // Whichever field changed, the radio group is read again and the controls follow it; the
    // symbol itself waits for Enter.
    case DlgSymmetry: {
      gui::WDialogSelect(DlgSymmetry);
      int position = 0;
      gui::WDialogGetRadioButton(FieldBySymbol, position);
      symmetry_controls(position == 1);
      break;
    }
    case DlgAtoms:
      if (field == FieldAtomList) refresh_atom_pages();
      break;
    // Changes on this page act at once. The general page has no case here, as its fields are read
    // together when Insert is pressed.
    case PageAtomDisplay: atom_display_changed(field); break;
    case DlgBonds:
      if (field == FieldBondList) refresh_bond_pages();
      break;
    case DlgMagneticPhase:
      if (field == FieldKvectorList) kvector_selected();
      break;
    default: option_field_changed(msg.win, field); break;
  }
  gui::WDialogSelect(DlgMain);
}

}  // namespace tdw_dialogs
