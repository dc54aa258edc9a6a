// Form 102: its table, the document put into it and read back, and the live rules.
#include "gcorrinta_form.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "gcorrinta_document.h"
#include "gcorrinta_main.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace gcorrinta_form {

using namespace gui;
namespace cc = corrinta_control;
namespace gd = gcorrinta_document;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

const std::vector<std::string> Format_Labels = {
    "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
    "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
    "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (K4 - J57,Two lines/reflection, HKL_T=2)",
    "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Quarvel,HKL_T=3)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KORB4 - hkl Integers, HKL_T=4)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KORB4 - hkl reals, HKL_T=5)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KORB4 - 2M5, HKL_T=6)",
    "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
    "Flipping Ratios - J7 (HKL_T=8)",
    "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (Trevo, HKL_T=9)"};

namespace {

// Group boxes of the form.
enum Group : int { Code_Group = 1001, Reflections_Group = 1009, Magnetic_Group = 1020, Twin_Group = 1023 };

constexpr int Grid_Rows = 100;

std::string domain_label(int n) { return "Domain " + std::to_string(n); }

// The nine values of a matrix by rows, in the fields given.
std::string matrix_text(const cc::mat3<float>& m, const char* format) {
  std::array<float, 9> v{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = m(i, j);
  return rf::format_line(format, v);
}

std::string field_text(int field) {
  std::string text;
  WDialogGetString(field, text);
  return text;
}

// The numbers of a text when it holds exactly the count wanted.
bool numbers_of(const std::string& text, std::size_t wanted, std::vector<float>& values) {
  std::array<float, 32> reals{};
  std::array<int, 32> ints{};
  int count = 0;
  lsu::getnum(text, reals, ints, count);
  if (lsu::err_string || count != static_cast<int>(wanted)) return false;
  values.assign(reals.begin(), reals.begin() + count);
  return true;
}

// A matrix entry: blank gives the zero matrix and false in given; otherwise nine numbers by rows.
bool matrix_entry(int field, cc::mat3<float>& m, bool& given) {
  const std::string text = field_text(field);
  m = cc::mat3<float>{};
  given = false;
  if (lsu::is_blank(text)) return true;
  std::vector<float> v;
  if (!numbers_of(text, 9, v)) return false;
  m = cc::matrix_by_rows(std::span<const float, 9>(v.data(), 9));
  given = true;
  return true;
}

// Rejects an entry: its message in an error box, the error flag 1.
bool rejected(const char* message) {
  latx_gui_messages::Error_Message(message);
  gd::error_flag = 1;
  return false;
}

// A real field: the value, or nothing when the field holds no number.
bool real_entry(int field, float& value) {
  WKitLastError();
  double v = 0.0;
  WDialogGetReal(field, v);
  if (WKitLastError() != ErrNone) return false;
  value = static_cast<float>(v);
  return true;
}

void twin_controls_state(int state) {
  for (int field : Twin_Controls) WDialogFieldState(field, state);
}

// Rows 1 to the domain count labelled and enabled; with fewer than three domains the rows after
// them up to row 3 greyed without a label.
void label_domain_rows(int count) {
  for (int n = 1; n <= count; ++n) {
    WGridLabelRow(Domain_Grid, n, domain_label(n));
    WGridStateCell(Domain_Grid, 1, n, FieldEnabled);
  }
  for (int n = count + 1; n <= 3; ++n) {
    WGridLabelRow(Domain_Grid, n, "");
    WGridStateCell(Domain_Grid, 1, n, FieldDisabled);
  }
}

// The form shows the domains of a rotation twin (the fourth type) as Corrinta counts them, read
// only: their rotations are kept as the file gave them, and the document holds no matrix of them.
bool rotation_domains = false;

// The count of a rotation twin in the greyed spin, and its rows greyed: the reference
// orientation, then the axis and angle of each TWIN_rot line.
void show_rotation_domains() {
  const cc::Twin_Law_Type law = gd::law_as_corrinta_reads();
  WDialogPutInteger(Domains_Spin, law.domain_count);
  WDialogFieldState(Domains_Spin, FieldDisabled);
  WGridRows(Domain_Grid, std::max(law.domain_count, 3));
  const auto fields = [](const std::string& text) { return lsu::trim(lsu::adjustl(text)); };
  for (int n = 1; n <= std::max(law.domain_count, 3); ++n) {
    std::string row;
    if (n == 1)
      row = "Reference orientation";
    else if (n <= law.domain_count)
      row = "Rotation about " + fields(rf::format_line("(3f10.4)", law.rotation_axis(n))) + " by " +
            fields(rf::format_line("(f10.4)", law.rotation_angle(n))) + " degrees (kept as read)";
    WGridLabelRow(Domain_Grid, n, n <= law.domain_count ? domain_label(n) : "");
    WGridPutCellString(Domain_Grid, 1, n, row);
    WGridStateCell(Domain_Grid, 1, n, FieldDisabled);
  }
}

}  // namespace

void register_red_form() {
  std::vector<std::string> labels;
  for (int n = 1; n <= 5; ++n) labels.push_back(domain_label(n));
  WDialogRegister(
      {.id = Form_Id,
       .title = "Corrinta Input File",
       .fields = {
           {.id = Code_Group, .kind = FieldGroup, .caption = "CodeFile"},
           {.id = Code_Field, .kind = FieldText, .parent = Code_Group, .max_length = 40, .width = 20},
           {.id = Title_Field, .kind = FieldText, .caption = "Title:", .parent = Code_Group, .beside = true,
            .max_length = 80, .width = 60},
           {.id = Powder_Box, .kind = FieldCheckBox, .caption = "Create Output File for Difsim Simulation in Quarvel"},
           {.id = Cell_Field, .kind = FieldText, .caption = "Cell Parameters:", .width = 80},
           {.id = Space_Group_Field, .kind = FieldText, .caption = "Space Group:", .max_length = 60, .width = 30},
           {.id = Wavelength_Field, .kind = FieldReal, .caption = "Wavelength:", .beside = true, .text = "1.00000",
            .format = "(f12.5)", .width = 12},
           {.id = Reflections_Group, .kind = FieldGroup, .caption = "Reflections Information"},
           {.id = File_Field, .kind = FieldText, .caption = "File:", .parent = Reflections_Group, .max_length = 256,
            .width = 60},
           {.id = Browse_Button, .kind = FieldPushButton, .caption = "Browse...", .parent = Reflections_Group,
            .beside = true},
           {.id = Format_List, .kind = FieldCombo, .caption = "Format:", .parent = Reflections_Group,
            .options = Format_Labels, .option = 1},
           {.id = Transformation_Field, .kind = FieldText, .caption = "Transf. Matrix:", .parent = Reflections_Group,
            .width = 80},
           {.id = Friedel_Box, .kind = FieldCheckBox, .caption = "Friedel Law is satisfied", .parent = Reflections_Group,
            .checked = true},
           {.id = Scale_Field, .kind = FieldReal, .caption = "Scale Factor:", .parent = Reflections_Group,
            .beside = true, .text = "1.0000", .format = "(g12.4)", .width = 12},
           {.id = Magnetic_Group, .kind = FieldGroup, .caption = "Magnetic Information"},
           {.id = Kvector_Field, .kind = FieldText, .caption = "K-vector:", .parent = Magnetic_Group, .width = 32},
           {.id = Kdomains_Box, .kind = FieldCheckBox, .caption = "Average K-domains", .parent = Magnetic_Group,
            .beside = true},
           {.id = Twin_Group, .kind = FieldGroup, .caption = "TWIN Information"},
           {.id = Twin_Box, .kind = FieldCheckBox, .caption = "Twin", .parent = Twin_Group},
           {.id = Twin_Name_Field, .kind = FieldText, .caption = "Name:", .parent = Twin_Group, .max_length = 80,
            .width = 40},
           {.id = Diffractometer_Field, .kind = FieldText, .caption = "Diffractometer:", .parent = Twin_Group,
            .beside = true, .max_length = 20, .width = 12},
           {.id = Twin_Type_List, .kind = FieldCombo, .caption = "Type:", .parent = Twin_Group,
            .options = {"Type 1", "Type 2", "Type 3", "Type 4"}, .option = 1},
           {.id = Domain_Group_Field, .kind = FieldText, .caption = "Space Group:", .parent = Twin_Group,
            .beside = true, .max_length = 40, .width = 20},
           {.id = Domains_Spin, .kind = FieldIntegerSpin, .caption = "N. Domains:", .parent = Twin_Group, .text = "0",
            .low = 0, .high = corrinta_control::Max_Domains, .width = 6},
           {.id = Domain_Grid, .kind = FieldGrid, .parent = Twin_Group, .height = 5,
            .columns = {{.kind = FieldText, .heading = "Matrix", .width = 92, .max_length = 150}},
            .rows = Grid_Rows, .row_labels = labels, .row_label_width = 10},
           {.id = Ub_Field, .kind = FieldText, .caption = "UB-Matrix:", .parent = Twin_Group, .width = 92},
           {.id = Ub_Transform_Field, .kind = FieldText, .caption = "UB-Matrix Transformation:", .parent = Twin_Group,
            .width = 92},
           {.id = Help_Button, .kind = FieldPushButton, .caption = "Help"},
       }});
}

namespace {

// The texts that the wavelength and scale fields show for a value that the file read did not give
// (its 1.0); empty for one it gave, and for a new document, whose save gives both.
std::string wavelength_not_given, scale_not_given;

// The texts the number fields and the rows of the domain grid showed when the form was filled. A
// field that still shows its text is not read again: the document keeps the value it holds, to
// the last digit the file gave, where the field shows it rounded to its width.
std::map<int, std::string> shown;
std::vector<std::string> shown_rows;

void note_shown(std::initializer_list<int> fields) {
  for (const int field : fields) shown[field] = field_text(field);
}

bool unedited(int field) {
  const auto it = shown.find(field);
  return it != shown.end() && field_text(field) == it->second;
}

// The real of a field, false when it holds none, or still shows `not_given`: a value the file left out.
bool given_entry(int field, const std::string& not_given, bool given, float& value) {
  if (!not_given.empty() && field_text(field) == not_given) return false;
  if (given && unedited(field)) return true;
  return real_entry(field, value);
}

// A matrix entry as matrix_entry, the matrix held kept while its field is unedited.
bool kept_matrix_entry(int field, cc::mat3<float>& m, bool& given) {
  return (given && unedited(field)) || matrix_entry(field, m, given);
}

}  // namespace

void fill_red_form() {
  const cc::Reduction_Control_Type& d = gd::document;
  const cc::Twin_Law_Type& t = d.twin_law;
  WDialogSelect(Form_Id);
  WDialogPutString(Code_Field, lsu::trim(gd::code));
  WDialogPutString(Title_Field, lsu::trim(d.title));
  WDialogPutCheckBox(Powder_Box, d.powder);
  WDialogPutString(Cell_Field, d.cell_given ? rf::format_line("(3f12.6,2x,3f12.4)", d.cell_lengths, d.cell_angles) : "");
  WDialogPutString(Space_Group_Field, lsu::trim(d.space_group));
  WDialogPutReal(Wavelength_Field, d.wavelength_given ? d.wavelength : 1.0, "(f12.5)");
  WDialogPutString(File_Field, lsu::trim(d.input_file));
  WDialogPutOption(Format_List, d.hkl_type + 1);
  WDialogPutString(Transformation_Field, d.trans_given ? matrix_text(d.trans, "(9f12.4)") : "");
  WDialogPutCheckBox(Friedel_Box, d.friedel);
  WDialogPutReal(Scale_Field, d.scale_given ? d.scale : 1.0, "(g12.4)");
  const bool read = !lsu::is_blank(gd::file_name);
  wavelength_not_given = read && !d.wavelength_given ? field_text(Wavelength_Field) : "";
  scale_not_given = read && !d.scale_given ? field_text(Scale_Field) : "";
  WDialogPutString(Kvector_Field, d.kvec_given ? rf::format_line("(3f10.4)", d.kvec) : "");
  shown.clear();
  shown_rows.clear();
  note_shown({Cell_Field, Wavelength_Field, Transformation_Field, Scale_Field, Kvector_Field});
  kvector_present = d.kvec_given;
  if (!d.k_domains)
    WDialogPutCheckBox(Kdomains_Box, 0);
  else if (d.kvec_given)
    WDialogPutCheckBox(Kdomains_Box, 1);
  WGridRows(Domain_Grid, std::max(t.domain_count, 3));
  rotation_domains = d.twin && t.twin_type == 4;
  if (!d.twin) {
    WDialogPutCheckBox(Twin_Box, 0);
    twin_controls_state(FieldDisabled);
    return;
  }
  WDialogPutCheckBox(Twin_Box, 1);
  twin_controls_state(FieldEnabled);
  WDialogPutString(Twin_Name_Field, lsu::trim(t.twin_name));
  WDialogPutString(Diffractometer_Field, lsu::trim(t.diffractometer));
  WDialogPutOption(Twin_Type_List, t.twin_type);
  if (t.spg_given) WDialogPutString(Domain_Group_Field, lsu::trim(t.domain_space_group));
  if (t.ub_given) WDialogPutString(Ub_Field, matrix_text(t.ub_matrix, "(9f10.4)"));
  if (t.trf_given) WDialogPutString(Ub_Transform_Field, matrix_text(t.ub_transform, "(9f10.4)"));
  note_shown({Ub_Field, Ub_Transform_Field});
  if (rotation_domains) {
    show_rotation_domains();
    return;
  }
  WDialogPutInteger(Domains_Spin, t.domain_count);
  if (t.domain_count > 0) {
    label_domain_rows(t.domain_count);
    for (int n = 1; n <= t.domain_count; ++n) {
      WGridPutCellString(Domain_Grid, 1, n, matrix_text(t.domain_direct(n), "(9f10.4)"));
      std::string row;
      WGridGetCellString(Domain_Grid, 1, n, row);
      shown_rows.push_back(row);
    }
  }
}

bool get_red_form() {
  cc::Reduction_Control_Type& d = gd::document;
  cc::Twin_Law_Type& t = d.twin_law;
  WDialogSelect(Form_Id);
  lsu::set_text(gd::code, field_text(Code_Field), 40);
  lsu::set_text(d.title, field_text(Title_Field), 80);
  int tick = 0;
  WDialogGetCheckBox(Powder_Box, tick);
  d.powder = tick == 1;
  std::vector<float> v;
  if (!(d.cell_given && unedited(Cell_Field))) {
    if (!numbers_of(field_text(Cell_Field), 6, v)) return rejected("Bad Cell Parameters were introduced!");
    d.cell_lengths = {v[0], v[1], v[2]};
    d.cell_angles = {v[3], v[4], v[5]};
    d.cell_given = true;
  }
  lsu::set_text(d.space_group, field_text(Space_Group_Field), 60);
  d.wavelength_given = given_entry(Wavelength_Field, wavelength_not_given, d.wavelength_given, d.wavelength);
  lsu::set_text(d.input_file, field_text(File_Field), 256);
  int option = 0;
  WDialogGetMenu(Format_List, option);
  d.hkl_type = option - 1;
  if (!kept_matrix_entry(Transformation_Field, d.trans, d.trans_given))
    return rejected("Incorrect Transformation Matrix!");
  WDialogGetCheckBox(Friedel_Box, tick);
  d.friedel = tick == 1;
  d.scale_given = given_entry(Scale_Field, scale_not_given, d.scale_given, d.scale);
  const std::string kvec = field_text(Kvector_Field);
  if (lsu::is_blank(kvec)) {
    d.kvec_given = false;
  } else {
    if (!(d.kvec_given && unedited(Kvector_Field))) {
      if (!numbers_of(kvec, 3, v)) return rejected("Incorrect Propagation Vector!");
      d.kvec = {v[0], v[1], v[2]};
    }
    d.kvec_given = true;
    WDialogGetCheckBox(Kdomains_Box, tick);
    d.k_domains = tick == 1;
  }
  WDialogGetCheckBox(Twin_Box, tick);
  if (tick != 1) {
    d.twin = false;
    return true;
  }
  lsu::set_text(t.twin_name, field_text(Twin_Name_Field), 80);
  lsu::set_text(t.diffractometer, field_text(Diffractometer_Field), 20);
  const std::string group = field_text(Domain_Group_Field);
  t.spg_given = !lsu::is_blank(group);
  lsu::set_text(t.domain_space_group, t.spg_given ? lsu::trim(group) : "", 40);
  WDialogGetMenu(Twin_Type_List, t.twin_type);
  // the domains of a rotation twin are shown read only: the document keeps those it holds
  if (!rotation_domains) {
    WDialogGetInteger(Domains_Spin, t.domain_count);
    t.domain_count = std::clamp(t.domain_count, 0, corrinta_control::Max_Domains);
    for (int n = 1; n <= t.domain_count; ++n) {
      std::string row;
      WGridGetCellString(Domain_Grid, 1, n, row);
      if (n <= static_cast<int>(shown_rows.size()) && row == shown_rows[static_cast<std::size_t>(n - 1)]) continue;
      t.domain_direct(n) = cc::mat3<float>{};
      if (lsu::is_blank(row)) continue;
      if (!numbers_of(row, 9, v)) return rejected("Bad TWIN Matrix parameters!");
      t.domain_direct(n) = cc::matrix_by_rows(std::span<const float, 9>(v.data(), 9));
    }
  }
  if (!kept_matrix_entry(Ub_Field, t.ub_matrix, t.ub_given)) return rejected("Bad UB Matrix parameters!");
  if (!kept_matrix_entry(Ub_Transform_Field, t.ub_transform, t.trf_given))
    return rejected("Bad UB-Tranf Vector parameters!");
  d.twin = true;
  return true;
}

void red_field_changed(int left, int entered) {
  cc::Twin_Law_Type& t = gd::document.twin_law;
  WDialogSelect(Form_Id);
  if (left == Kvector_Field) {
    std::vector<float> v;
    kvector_present = numbers_of(field_text(Kvector_Field), 3, v);
  }
  gcorrinta_main::enable_save_and_run();
  if (left != entered) return;
  int tick = 0;
  if (left == Kdomains_Box) {
    WDialogGetCheckBox(Kdomains_Box, tick);
    if (tick == 1 && !kvector_present) WDialogPutCheckBox(Kdomains_Box, 0);
  } else if (left == Twin_Box) {
    WDialogGetCheckBox(Twin_Box, tick);
    twin_controls_state(tick == 1 ? FieldEnabled : FieldDisabled);
    if (tick == 1 && rotation_domains)
      show_rotation_domains();
    else if (tick == 1)
      label_domain_rows(t.domain_count);
  } else if (left == Domains_Spin) {
    // The arrows move the count by one, but a count typed into the spin can jump: every row
    // between the old count and the new one changes as the row at the moving end does.
    int g = 0;
    WDialogGetInteger(Domains_Spin, g);
    g = std::clamp(g, 0, corrinta_control::Max_Domains);
    for (int n = t.domain_count; n > g; --n) {
      if (n <= 3) {
        WGridPutCellString(Domain_Grid, 1, n, "");
        WGridStateCell(Domain_Grid, 1, n, FieldDisabled);
        WGridLabelRow(Domain_Grid, n, "");
      } else {
        WGridDeleteRow(Domain_Grid, n);
      }
    }
    if (g > 3 && g > t.domain_count) WGridRows(Domain_Grid, g);
    for (int n = t.domain_count + 1; n <= g; ++n) {
      if (n <= 3) WGridStateCell(Domain_Grid, 1, n, FieldEnabled);
      WGridLabelRow(Domain_Grid, n, domain_label(n));
    }
    t.domain_count = g;
  }
}

void red_push_button(int control) {
  if (control != Browse_Button) return;
  std::string name;
  WSelectFile("Reflection Files (*.hkl) |*.hkl|*.int|", 0, name, "Select Reflections Files");
  if (WCommonDialogResult() != 1) return;
  WDialogSelect(Form_Id);
  WDialogPutString(File_Field, name);
  gcorrinta_main::enable_save_and_run();
}

}  // namespace gcorrinta_form
