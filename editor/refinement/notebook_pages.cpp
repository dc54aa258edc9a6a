/*
 * Builds the seven pattern and eight phase pages of the notebook and brings a page into line with
 * the model. The position of an id in Pattern_Pages or Phase_Pages ties a page to its pattern or
 * phase number, in both directions. Pages of one kind use the same field ids, so a field call
 * reaches the right page only after that page is selected. A refresh selects the page, shows its
 * values, disables what does not apply and selects the notebook again; it never enables a control.
 */
#include "notebook_pages.h"

#include <cstdlib>
#include <string>

#include "control_model.h"
#include "control_writer.h"
#include "gui_kit.h"
#include "run_dimensions.h"

namespace notebook_pages {

namespace {

using namespace gui;
using namespace control_model;
namespace rd = run_dimensions;

constexpr int Notebook = 104;

// Valid for p from 1 to 7, as p - 1 indexes the page ids without a check. The three weighting
// buttons have consecutive ids, which Refresh_Pattern_Page uses to pick one by number.
DialogTable pattern_page(int p) {
  return {.id = Pattern_Pages[static_cast<std::size_t>(p - 1)], .title = "Pattern " + std::to_string(p),
          .fields = {{.id = 1200, .kind = FieldGroup, .caption = "Refinement weighting model"},
                     {.id = Weight_Least_Squares, .kind = FieldRadio, .caption = "Least Squares", .parent = 1200, .checked = true},
                     {.id = Weight_Likelihood, .kind = FieldRadio, .caption = "Maximum Likelihood", .parent = 1200},
                     {.id = Weight_Unit, .kind = FieldRadio, .caption = "Unit Weights", .parent = 1200},
                     {.id = Reduction_Factor, .kind = FieldIntegerSpin, .caption = "Reduction factor of number of data points:",
                      .text = "0", .low = 0, .high = 1000},
                     {.id = Button_Background, .kind = FieldPushButton, .caption = "Background", .width = 16},
                     {.id = Button_Instrumental, .kind = FieldPushButton, .caption = "Instrumental", .beside = true, .width = 16},
                     {.id = Button_Microabsorption, .kind = FieldPushButton, .caption = "Micro-Absorption", .beside = true,
                      .width = 16}}};
}

DialogTable phase_page(int n) {
  DialogTable t{.id = Phase_Pages[static_cast<std::size_t>(n - 1)], .title = "Phase " + std::to_string(n)};
  t.fields = {{.id = Button_Atoms, .kind = FieldPushButton, .caption = "Atoms", .width = 16},
              {.id = Button_Kvectors, .kind = FieldPushButton, .caption = "Prop. Vectors", .beside = true, .width = 16},
              {.id = Button_Profile, .kind = FieldPushButton, .caption = "Profile", .width = 16},
              {.id = Button_Microstructure, .kind = FieldPushButton, .caption = "Micro-Structure", .beside = true, .width = 16},
              {.id = Button_Hkl_Shifts, .kind = FieldPushButton, .caption = "HKL Shifts", .width = 16},
              {.id = Button_Further, .kind = FieldPushButton, .caption = "Further Parameters", .beside = true, .width = 16},
              {.id = 1188, .kind = FieldGroup, .caption = "Patterns"}};
  // The ids run from 1190 to 1196, so the button of pattern i is First_Pattern_Radio + i - 1.
  for (int i = 1; i <= 7; ++i)
    t.fields.push_back({.id = First_Pattern_Radio + i - 1, .kind = FieldRadio, .caption = std::to_string(i),
                        .parent = 1188, .beside = i > 1, .checked = i == 1});
  return t;
}

// Acts on the current dialog, so the page has to be selected first.
void disable(std::initializer_list<int> fields) {
  for (const int field : fields) WDialogFieldState(field, FieldDisabled);
}

// The tab control on its first page, made the current dialog: a notebook
// without patterns or phases has all their pages disabled, and the tab
// control would show the last of them.
void show_first_page(int tab, int page) {
  WDialogSelect(Notebook);
  WDialogPutTab(tab, page);
  // The page, not the notebook, is left current, because the caller disables its fields next.
  WDialogSelect(page);
}

}  // namespace

void Register_Notebook_Pages() {
  for (int p = 1; p <= 7; ++p) WDialogRegister(pattern_page(p));
  for (int n = 1; n <= 8; ++n) WDialogRegister(phase_page(n));
}

int Pattern_Of_Page(int page) {
  for (int p = 1; p <= 7; ++p)
    if (Pattern_Pages[static_cast<std::size_t>(p - 1)] == page) return p;
  return 0;
}

// The ids are not in ascending order, so the list is searched: 263 is phase 1 and 262 is phase 2.
int Phase_Of_Page(int page) {
  for (int n = 1; n <= 8; ++n)
    if (Phase_Pages[static_cast<std::size_t>(n - 1)] == page) return n;
  return 0;
}

void Refresh_Pattern_Page(int& p) {
  if (rd::NUM_PATT == 0) {
    show_first_page(Pattern_Tab, Pattern_Pages[0]);
    disable({Button_Background, Button_Instrumental, Button_Microabsorption, Reduction_Factor, Weight_Least_Squares,
             Weight_Likelihood, Weight_Unit});
    WDialogSelect(Notebook);
    return;
  }
  // Beyond these bounds there is no page id to look up, so nothing is changed.
  if (p < 1 || p > 7) return;
  const int page = Pattern_Pages[static_cast<std::size_t>(p - 1)];
  WDialogSelect(Notebook);
  WDialogPutTab(Pattern_Tab, page);
  WDialogSelect(page);
  const Pattern_Type& pat = Patterns(p);
  WDialogSetRange(Reduction_Factor, 0, 1000);
  WDialogPutInteger(Reduction_Factor, pat.Ste);
  // Iwg is the offset from the first weighting button: 1 gives id 1210, Maximum Likelihood. With a
  // value outside 0 to 2 the button already set stays.
  if (pat.Iwg >= 0 && pat.Iwg <= 2) WDialogPutRadioButton(Weight_Least_Squares + pat.Iwg);
  if (pat.Nba == -2) disable({Button_Background});
  if (Job_Options.Cry != 0) disable({Button_Background, Button_Instrumental, Button_Microabsorption});
  // Micro-Absorption stays usable only with Job 0 or 2 and Ilo 0. The tests add up, so one
  // condition is enough to disable a button.
  if ((pat.Job != 0 && pat.Job != 2) || pat.Ilo != 0) disable({Button_Microabsorption});
  WDialogSelect(Notebook);
}

void Refresh_Phase_Page(int& n) {
  if (Job_Options.Nph == 0) {
    show_first_page(Phase_Tab, Phase_Pages[0]);
    disable({Button_Atoms, Button_Kvectors, Button_Profile, Button_Microstructure, Button_Hkl_Shifts, Button_Further});
    for (int i = 0; i < 7; ++i) WDialogFieldState(First_Pattern_Radio + i, FieldDisabled);
    WDialogSelect(Notebook);
    return;
  }
  if (n < 1 || n > 8) return;
  const int page = Phase_Pages[static_cast<std::size_t>(n - 1)];
  WDialogSelect(Notebook);
  WDialogPutTab(Phase_Tab, page);
  WDialogSelect(page);
  // Buttons past the last pattern are disabled: with three patterns, those for 4 to 7, ids 1193 to
  // 1196.
  for (int i = rd::NUM_PATT + 1; i <= 7; ++i) WDialogFieldState(First_Pattern_Radio + i - 1, FieldDisabled);
  // The cap at 7 keeps the ids within the page's seven buttons.
  for (int i = 1; i <= std::min(rd::NUM_PATT, 7); ++i)
    if (Phase_Patterns(n, i).Cont == 0) WDialogFieldState(First_Pattern_Radio + i - 1, FieldDisabled);
  int first = 0;
  // Stops at the first pattern with Cont 1, whose button becomes the checked one.
  for (int i = 1; i <= std::min(rd::NUM_PATT, 7) && first == 0; ++i)
    if (Phase_Patterns(n, i).Cont == 1) first = i;
  if (first == 0) {
    // These four buttons concern the phase within a pattern, so they go when no pattern is found.
    // Atoms and Prop. Vectors are not affected by this.
    disable({Button_Profile, Button_Microstructure, Button_Hkl_Shifts, Button_Further});
  } else {
    WDialogPutRadioButton(First_Pattern_Radio + first - 1);
    // Only the first contributing pattern decides the caption and the Micro-Structure button.
    if (control_writer::Integrated_Block(n, first)) {
      WDialogPutString(Button_Profile, "Intensities");
      disable({Button_Microstructure});
    }
  }
  if (std::abs(Phases(n).Jbt) == 2 || std::abs(Phases(n).Jbt) == 3) disable({Button_Atoms});
  WDialogSelect(Notebook);
}

}  // namespace notebook_pages
