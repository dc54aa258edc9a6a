/*
 * Edits the title, the kind of job and the simulated annealing options of the control model.
 * General_Dialog opens Sim_Annealing_Dialog from inside its own message loop, and each writes to
 * the model on its own OK. Changing the kind of job has consequences beyond the one number Cry:
 * values that the reading adjusted for the old kind are worked out again, the profile layouts
 * follow, and phases left without widths get a starting profile. These steps run in that order,
 * because the later ones look at the model as the earlier ones left it.
 */
#include "general_dialog.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "control_reader.h"
#include "control_writer.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "profile_layouts.h"
#include "run_dimensions.h"

namespace general_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;


// The title field holds the whole title of the model, so that a title is
// never cut by a dialog confirmed unchanged.
constexpr int Title_Length = 150;
constexpr int Comm_Length = 5;  // "COMM " of the single-pattern layout

// A value of the file that the reading made otherwise for the kind of job,
// while the model holds what the reading made of it: `follow` gives it what a
// reading of the file under the kind of job in force would make.
struct Made_Value {
  std::function<void()> follow;
};
// Gives nothing when the file held no value, or when the rule, applied under the present kind of
// job, no longer yields what the model holds. The second case means the value was changed after
// the reading, and such a value must not be overwritten.
template <class T, class Rule>
std::optional<Made_Value> made_value(const In_File<T>& in_file, T& held, Rule rule) {
  if (!in_file.value || rule(*in_file.value) != held) return std::nullopt;
  // The file's value and the rule are copied into the closure, but held is a reference to the
  // model's own field, so follow must run while that field still exists.
  return Made_Value{[&held, file = *in_file.value, rule] { held = rule(file); }};
}

// The order of the three radio buttons matters as well as their ids: positions 1, 2 and 3 are
// mapped to Cry 0, 1 and 3 when OK is pressed.
enum General_Field : int { Title_Field = 1023, Powder = 1001, Single_Crystal = 1002, Annealing = 1003, Options = 1040, Optimise = 1038 };

void register_general() {
  WDialogRegister({.id = General_Dialog_Id, .title = "General Information",
                   .fields = {{.id = 1017, .kind = FieldGroup, .caption = "Title"},
                              {.id = Title_Field, .kind = FieldText, .parent = 1017, .max_length = Title_Length, .width = 64},
                              {.id = 1079, .kind = FieldGroup, .caption = "Calculations"},
                              {.id = Powder, .kind = FieldRadio, .caption = "Refinement/Calculation of a Powder Diffraction Profile",
                               .parent = 1079, .checked = true},
                              {.id = Single_Crystal, .kind = FieldRadio,
                               .caption = "Refinement on Single Crystal Data / Integrated Intensity Data", .parent = 1079},
                              {.id = Annealing, .kind = FieldRadio,
                               .caption = "Simulated Annealing Optimization (Integrated Intensities)", .parent = 1079},
                              {.id = Options, .kind = FieldPushButton, .caption = "S.A. Options", .parent = 1079, .beside = true},
                              {.id = Optimise, .kind = FieldCheckBox,
                               .caption = "Optimize calculations according to the particular options used in this Job"},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Accept and Accept_Label are separate fields, so the caption can change with the algorithm while
// the number stays.
enum Annealing_Field : int {
  T_Ini = 1221, Cooling = 1285, Accept = 1225, Accept_Label = 1009, Num_Temps = 1224, Num_Th_Cyc = 1227,
  Init_Conf = 1223, Seed = 1029, Cycles = 1226, Solutions = 1217, Reflections = 1218, Scale_Auto = 1219,
  Algorithm = 1220, Swap = 1228, Swap_Cycles = 1229, Real_Imag_Count = 1230, Real_Imag_Grid = 1231,
};

// One number, Search.Accept, serves as the limit for convergence in both kinds of algorithm; only
// its meaning differs, so the dialog swaps between these two captions.
constexpr const char* Accepted_Label = "Percentage of accepted configurations for convergence:";
constexpr const char* Step_Label = "Lowest admissible average step for convergence:";

// Builds the description of an integer spin inside a group; beside puts it on the line of the
// field before it.
DialogField spin(int id, const char* caption, double low, double high, int parent, bool beside = false) {
  return {.id = id, .kind = FieldIntegerSpin, .caption = caption, .parent = parent, .beside = beside, .text = "0",
          .low = low, .high = high, .width = 8};
}

// The order of the options in the two combos is part of the encoding: fill_annealing and
// store_annealing translate between positions and the model's codes, so a reordered list needs
// both changed.
void register_annealing() {
  WDialogRegister(
      {.id = Sim_Annealing_Dialog_Id, .title = "Simulated Annealing Options",
       .fields = {
           {.id = 1300, .kind = FieldGroup, .caption = "Temperatures"},
           {.id = T_Ini, .kind = FieldReal, .caption = "Starting Temperature:", .parent = 1300, .format = "(f8.3)", .width = 9},
           {.id = Cooling, .kind = FieldReal, .caption = "Cooling rate:", .parent = 1300, .beside = true, .format = "(f8.3)",
            .width = 9},
           spin(Num_Temps, "Maximum number of temperatures:", 0, 10000, 1300),
           spin(Num_Th_Cyc, "Montecarlo cycles excluded from averages:", 0, 1000, 1300, true),
           {.id = Accept_Label, .kind = FieldStatic, .caption = Accepted_Label, .parent = 1300},
           {.id = Accept, .kind = FieldReal, .parent = 1300, .beside = true, .format = "(f8.3)", .width = 9},
           {.id = 1301, .kind = FieldGroup, .caption = "Configurations"},
           {.id = Init_Conf, .kind = FieldCombo, .caption = "Initial Configuration:", .parent = 1301,
            .options = {"Initial configuration is given by user", "Random configuration"}, .option = 1},
           spin(Seed, "Seed of the random generator:", 0, 1000000, 1301),
           spin(Cycles, "Montecarlo cycles per temperature:", 0, 10000, 1301, true),
           spin(Solutions, "Number of solutions kept:", 1, 1000, 1301),
           spin(Reflections, "Number of reflections used:", 0, 10000, 1301, true),
           {.id = Scale_Auto, .kind = FieldCheckBox, .caption = "Scale factor calculated automatically", .parent = 1301},
           {.id = Algorithm, .kind = FieldCombo, .caption = "Algorithm:", .parent = 1301,
            .options = {"Conventional Algorithm with Fixed Steps",
                        "Corana Algorithm using the whole interval as initial step (Adaptative Steps)",
                        "Corana Algorithm using the interval given by the user as initial step (Adaptative Steps)"},
            .option = 1},
           {.id = Swap, .kind = FieldCheckBox, .caption = "Allow interchange of atoms in S.A. Algorithm each", .parent = 1301},
           spin(Swap_Cycles, "", 0, 10000, 1301, true),
           {.id = 1302, .kind = FieldStatic, .caption = "Montecarlo cycles", .parent = 1301, .beside = true},
           {.id = 1303, .kind = FieldGroup, .caption = "Magnetic Structures"},
           {.id = 1304, .kind = FieldStatic,
            .caption = "(Useful only when basis functions of Irreducible representations are used)", .parent = 1303},
           {.id = Real_Imag_Count, .kind = FieldIntegerSpin, .caption = "Number of coefficients switching Real/Imag:",
            .parent = 1303, .text = "0", .low = 0, .high = Max_Real_Imag, .width = 8, .background = df::Yellow},
           {.id = Real_Imag_Grid, .kind = FieldGrid, .parent = 1303, .height = 4,
            .columns = {{.kind = FieldCheckBox, .heading = "Real/Imag"}}, .rows = 0, .max_rows = 25, .row_label_width = 18},
           {.id = 9, .kind = FieldPushButton, .caption = "Help"},
           {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
           {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Rows 1..n of the coefficient grid, labelled and ticked from the model.
void show_coefficients(int n) {
  WGridRows(Real_Imag_Grid, n);
  for (int i = 1; i <= n; ++i) {
    // The width of 18 equals the row_label_width given to the grid at registration.
    WGridLabelRow(Real_Imag_Grid, i, lsu::fit_width("Coefficient #" + std::to_string(i), 18));
    // The model may hold any nonzero number for a tick; the check box takes 1 or 0.
    WGridPutCellCheckBox(Real_Imag_Grid, 1, i, Job_Options.Var_Real_Imag_List(i) != 0 ? 1 : 0);
  }
}

// Item 1 is the algorithm with fixed steps, judged by a percentage of accepted configurations; the
// other two adapt their steps and are judged by the step size.
void put_accept_label(int algorithm_item) {
  WDialogPutString(Accept_Label, algorithm_item == 1 ? Accepted_Label : Step_Label);
}

// Needs the dialog loaded and current. Fields that depend on a switch or count are disabled first
// and enabled only when the model has something for them.
void fill_annealing(int& seed_at_opening) {
  const Search_Type& s = Search;
  const Job_Options_Type& job = Job_Options;
  WDialogFieldState(Swap_Cycles, FieldDisabled);
  WDialogFieldState(Real_Imag_Grid, FieldDisabled);
  if (s.NAlgor >= 0 && s.NAlgor <= 2) {
    // Turns the code into a position in the list: 2 gives item 1, 0 gives item 2 and 1 gives item
    // 3. The table in store_annealing is the inverse.
    const int item = s.NAlgor == 2 ? 1 : s.NAlgor + 2;
    WDialogPutOption(Algorithm, item);
    put_accept_label(item);
  }
  // The codes run against the list: 1, the configuration given by the user, is the first entry and
  // 0, the random one, is the second.
  if (s.InitConf == 0 || s.InitConf == 1) WDialogPutOption(Init_Conf, s.InitConf == 0 ? 2 : 1);
  // ISwap is both switch and number: 0 means no interchange, and any other value is the number of
  // cycles between interchanges.
  if (job.ISwap != 0) {
    WDialogPutCheckBox(Swap, 1);
    WDialogFieldState(Swap_Cycles, FieldEnabled);
    WDialogPutInteger(Swap_Cycles, job.ISwap);
  }
  WDialogPutInteger(Solutions, job.Nsolu);
  WDialogPutInteger(Reflections, job.Num_Ref);
  WDialogPutCheckBox(Scale_Auto, job.Nscalef != 0 ? 1 : 0);
  dialog_fields::Show_Real(T_Ini, s.T_ini, "(f8.3)");
  dialog_fields::Show_Real(Cooling, s.Anneal, "(f8.3)");
  dialog_fields::Show_Real(Accept, s.Accept, "(f8.3)");
  WDialogPutInteger(Num_Temps, s.NumTemps);
  WDialogPutInteger(Cycles, job.Nconfg);
  WDialogPutInteger(Num_Th_Cyc, s.NumThCyc);
  // A seed below 1 is not put, so the spin keeps the 0 it was registered with.
  if (s.Seed_Random >= 1) WDialogPutInteger(Seed, s.Seed_Random);
  // Handed back so that OK can tell a seed the user changed from one that was only shown.
  seed_at_opening = s.Seed_Random;
  const int n = std::clamp(job.Var_Real_Imag, 0, Max_Real_Imag);
  if (n != 0) {
    WDialogPutInteger(Real_Imag_Count, n);
    WDialogFieldState(Real_Imag_Grid, FieldEnabled);
    show_coefficients(n);
  }
}

// Expects the dialog still loaded and current, since every value is read from its fields. A real
// that cannot be read leaves the model's number as it was.
void store_annealing(int seed_at_opening) {
  Search_Type& s = Search;
  Job_Options_Type& job = Job_Options;
  // Indexed by the position in the list less 1: item 1 stores 2, item 2 stores 0 and item 3 stores
  // 1.
  constexpr int algorithms[] = {2, 0, 1};
  // Position 0 means no entry is chosen; the range test then keeps NAlgor and prevents an index of
  // -1.
  if (const int item = df::Menu_Option(Algorithm); item >= 1 && item <= 3) s.NAlgor = algorithms[item - 1];
  if (const int item = df::Menu_Option(Init_Conf); item >= 1 && item <= 2) s.InitConf = item == 1 ? 1 : 0;
  // An unticked box stores 0 even when the disabled spin still shows a number, because 0 is how
  // the model says there is no interchange.
  job.ISwap = df::Check_State(Swap) ? df::Integer_Value(Swap_Cycles) : 0;
  job.Num_Ref = df::Integer_Value(Reflections);
  job.Nscalef = df::Check_State(Scale_Auto);
  job.Nsolu = df::Integer_Value(Solutions);
  df::Get_Real(T_Ini, s.T_ini);
  df::Get_Real(Cooling, s.Anneal);
  s.NumTemps = df::Integer_Value(Num_Temps);
  job.Nconfg = df::Integer_Value(Cycles);
  df::Get_Real(Accept, s.Accept);
  s.NumThCyc = df::Integer_Value(Num_Th_Cyc);
  if (const int seed = df::Integer_Value(Seed); seed != seed_at_opening) s.Seed_Random = seed;
  const int n = std::clamp(df::Integer_Value(Real_Imag_Count), 0, Max_Real_Imag);
  job.Var_Real_Imag = n;
  // Only the first n entries are written; those beyond the count keep what they held.
  for (int i = 1; i <= n; ++i) {
    int tick = 0;
    WGridGetCellCheckBox(Real_Imag_Grid, 1, i, tick);
    job.Var_Real_Imag_List(i) = tick;
  }
}

// A phase that a turn to a powder profile leaves with a profile of no widths
// (a job read as integrated intensities has none), which a reading refuses
// without a resolution file, takes the starting profile of a new job, with
// its own scale when that is not 0.
void give_starting_profiles() {
  // Must run after Cry has been turned.
  for (int k = 1; k <= Job_Options.Nph; ++k)
    for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
      const Pattern_Type& pat = Patterns(p);
      latx::barray1<float>& v = Phase_Patterns(k, p).Prof_Par;
      // Left alone are phases that do not contribute to the pattern, patterns with Res set or with
      // Uni 1 or 2, and blocks written as integrated intensities.
      if (Phase_Patterns(k, p).Cont == 0 || pat.Res != 0 || pat.Uni == 1 || pat.Uni == 2 ||
          control_writer::Integrated_Block(k, p))
        continue;
      float widths = 0.0f;
      // Absolute values are summed so that terms of opposite sign cannot cancel: 0.5 and -0.5 give
      // 1.0, not 0, and the phase keeps its profile.
      for (int s : {3, 4, 5, 15, 16, 34, 51}) widths += std::abs(v(s));
      if (widths >= 1.0e-6f) continue;
      // Read before Put_Starting_Profile runs, because v refers to the phase's own parameters and
      // not to a copy.
      const float scale = v(1);
      control_defaults::Put_Starting_Profile(k, p);
      if (scale != 0.0f) v(1) = scale;
    }
}

// The kind of job turned to cry: the first pattern's Int, Npr and Ste and the
// phases' Irf and Rmua that the reading made for the kind the file gave
// follow the new kind, in the order of the reading (each rule takes those
// before it), so that a job turned back is the job as read.
void turn_kind_of_job(int cry) {
  // Without a change of kind there is nothing to work out again, and the model is left untouched.
  if (cry == Job_Options.Cry) return;
  // Filled while the old Cry is still in force, since made_value compares the model with what the
  // reading made under that kind. Once Cry is changed the comparison would no longer tell an
  // edited value from a made one.
  std::vector<std::optional<Made_Value>> made;
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    Pattern_Type& pat = Patterns(p);
    // The closures run after this loop has ended, so p is captured by value; a reference to it
    // would dangle. The same holds for k and p below.
    made.push_back(made_value(pat.Int_In_File, pat.Int, [p](bool v) { return control_reader::Int_As_Read(p, v); }));
    made.push_back(made_value(pat.Npr_In_File, pat.Npr, control_reader::Pattern_Switch_As_Read));
    made.push_back(made_value(pat.Ste_In_File, pat.Ste, control_reader::Pattern_Switch_As_Read));
  }
  // The phases come after all the patterns, so that their rules find the patterns' Int, Npr and
  // Ste already renewed when the list is run.
  for (int k = 1; k <= Job_Options.Nph; ++k)
    for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
      Phase_Pattern_Type& kp = Phase_Patterns(k, p);
      made.push_back(made_value(kp.Irf_In_File, kp.Irf, [k, p](int v) { return control_reader::Irf_As_Read(k, p, v); }));
      made.push_back(
          made_value(kp.RMua_In_File, kp.RMua, [k, p](float v) { return control_reader::RMua_As_Read(k, p, v); }));
    }
  // Set between collecting and following: the rules called by follow have to see the new kind.
  Job_Options.Cry = cry;
  // Runs in the order of collection; an empty entry is a value that stays as it is.
  for (const std::optional<Made_Value>& m : made)
    if (m) m->follow();
}

}  // namespace

// The lambda captures nothing: it works on the global model and on the dialog's fields alone.
void General_Dialog() {
  register_general();
  WDialogLoad(General_Dialog_Id);
  WDialogFieldState(Options, FieldDisabled);
  // The "COMM" of the single-pattern layout is not shown to the user: "COMM My sample" appears as
  // "My sample", and OK puts the prefix back.
  std::string title = lsu::adjustl(Head.Title);
  if (title.compare(0, 4, "COMM") == 0) title = lsu::adjustl(Head.Title.substr(4));
  WDialogPutString(Title_Field, lsu::trim(title));
  switch (Job_Options.Cry) {
    case 0: WDialogPutRadioButton(Powder); break;
    case 1: WDialogPutRadioButton(Single_Crystal); break;
    case 3:
      WDialogFieldState(Options, FieldEnabled);
      WDialogPutRadioButton(Annealing);
      break;
    case 2: latx_gui_messages::Info_Message("Option not available in Parmora"); break;
    default: break;
  }
  WDialogPutCheckBox(Optimise, Job_Options.Opt ? 1 : 0);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(General_Dialog_Id, "dialog_general.htm", [](int type) {
    if (type == MsgFieldChanged && es::Event.value1 == es::Event.value2) {
      // Position 3 in the group that starts at Powder is the annealing button, the only kind of
      // job that has these options.
      WDialogFieldState(Options, df::Radio_Position(Powder) == 3 ? FieldEnabled : FieldDisabled);
    } else if (df::Pressed(type, General_Dialog_Id, Options)) {
      // Runs a complete message loop of its own and stores on its own OK, so options confirmed
      // there stay even when this dialog is then cancelled.
      Sim_Annealing_Dialog();
      // The inner dialog was the current one until it was unloaded; this one has to be selected
      // again before its fields are used.
      WDialogSelect(General_Dialog_Id);
    } else if (df::Pressed(type, General_Dialog_Id, 1)) {
      std::string text;
      WDialogGetString(Title_Field, text);
      text = lsu::trim(text);
      // The text is cut to 145 characters so that with the 5 of "COMM " the title stays within
      // Title_Length, 150.
      if (Head.Single_Layout) text = "COMM " + text.substr(0, Title_Length - Comm_Length);
      lsu::assign_text(Head.Title, text);
      constexpr int kinds[] = {0, 1, 3};
      // Taken before the kind is turned, because Follow_Layouts needs the layouts as they were
      // under the old kind.
      const std::vector<bool> layouts = profile_layouts::Current_Layouts();
      // Kept because turn_kind_of_job overwrites Cry, and the test below asks whether the job has
      // just become a powder one.
      const int cry = Job_Options.Cry;
      // Position 0, no button chosen, leaves the kind as it is and avoids an index of -1.
      if (const int position = df::Radio_Position(Powder); position >= 1) turn_kind_of_job(kinds[position - 1]);
      profile_layouts::Follow_Layouts(layouts);
      // Only a turn from another kind to powder gets here; a job that was already powder keeps its
      // profiles, even those without widths.
      if (cry != 0 && Job_Options.Cry == 0) give_starting_profiles();
      Job_Options.Opt = df::Check_State(Optimise) != 0;
      return true;
    }
    return df::Pressed(type, General_Dialog_Id, 2);
  });
}

void Sim_Annealing_Dialog() {
  register_annealing();
  WDialogLoad(Sim_Annealing_Dialog_Id);
  // Lives outside the lambda, which captures it by reference, so the value set on opening is still
  // there when OK arrives.
  int seed_at_opening = 0;
  fill_annealing(seed_at_opening);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Sim_Annealing_Dialog_Id, "dialog_simann.htm", [&](int type) {
    // These tests do not exclude one another; each looks for its own field, and a change of any
    // other field does nothing.
    if (type == MsgFieldChanged && es::Event.win == Sim_Annealing_Dialog_Id) {
      if (df::Clicked(type, Algorithm)) put_accept_label(df::Menu_Option(Algorithm));
      if (df::Clicked(type, Swap)) WDialogFieldState(Swap_Cycles, df::Check_State(Swap) ? FieldEnabled : FieldDisabled);
      if (df::Clicked(type, Real_Imag_Count)) {
        const int n = std::clamp(df::Integer_Value(Real_Imag_Count), 0, Max_Real_Imag);
        // With a count of 0 the grid is only disabled; its rows are not touched until the count is
        // positive again.
        WDialogFieldState(Real_Imag_Grid, n == 0 ? FieldDisabled : FieldEnabled);
        if (n > 0) show_coefficients(n);
      }
    } else if (df::Pressed(type, Sim_Annealing_Dialog_Id, 1)) {
      store_annealing(seed_at_opening);
      return true;
    }
    return df::Pressed(type, Sim_Annealing_Dialog_Id, 2);
  });
}

}  // namespace general_dialog
