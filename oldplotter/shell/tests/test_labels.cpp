// The reflection-text dialogs through command 801, and the microstructural-plot dialog.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_labels.h"
#include "lmo_box_styles.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "read_pcr.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <cstdlib>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// The reflection-text tests set global flags that describe what is plotted, run command 801 and
// check which dialog opens and which label flags it changes. Plot gives the common starting state,
// and each test then adds its own flags or phase count. The microstructure test calls its dialog
// function directly. Dialogs and earlier choices are remembered between showings, so init_param
// serves both as a step under test and as the cleanup between tests. The small helpers read a
// caption or tick from a dialog item, or save a picture.
std::string Caption(QDialog* d, int item) {
  QWidget* w = skt::ItemWidget(d, item);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  return {};
}
// Pictures are written only when LUMEO_SHOTS names a directory; without it the call does nothing
// and the tests run the same.
void Shot(QDialog* d, const char* name) {
  if (const char* shots = std::getenv("LUMEO_SHOTS")) d->grab().save(QString(shots) + "/" + name);
}
// The item must be a button: for any other widget the cast gives null, which is then dereferenced.
bool Ticked(QDialog* d, int item) { return qobject_cast<QAbstractButton*>(skt::ItemWidget(d, item))->isChecked(); }

class LumeoLabelDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    // Plot is kept apart from SetUp because the table test calls it again before each row, to wipe
    // the flags of the row before.
    Plot();
  }
  // One plotted pattern of unknown wavelength, nothing else.
  static void Plot() {
    lp::message.clear();
    lp::nb_patterns = 1;
    lp::trace_pattern(1) = 1;
    lp::longueur_d_onde(1) = 0.0f;
    lmo_box0::n_patterns_shown = 1, lmo_box0::current_pattern = 1;
    read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = false;
    lmo_file::pmf_loaded = false;
    b::result_file_plot = b::mic_plot = false;
    lp::peak_search_write_2T = lumeo_settings::peak_search_write_d = false;
  }
  void TearDown() override {
    lp::nb_patterns = 0;
    // Plot does not touch the phase count, so a test that sets it relies on this line to clear it.
    lmo_file::nb_phases = 0;
    b::result_file_plot = b::mic_plot = false;
    read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = false;
    lp::init_param();  // forgets the dialogs kept between showings
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

TEST_F(LumeoLabelDialogs, TheCommandShowsTheDialogThatFitsWhatIsPlotted) {
  struct Case {
    const char* what;
    std::function<void()> plot;
    // The count includes OK and Cancel: 3 is one check box, 4 is two. The per-phase dialog has a
    // header and four items per phase, so 16 phases give 1 + 64 + 2 = 67 and a single row gives 7.
    int items;                 // 0: no dialog
    const char* first_caption; // of item 1 (per-phase dialog: of item 2)
  };
  const Case cases[] = {
      {"nothing plotted", [] {}, 0, ""},
      {"reflections file, no wavelength", [] { read_pcr::refl_file_loaded = true; }, 3, "Write reflexions comments"},
      {"reflections file, 2theta of known wavelength", [] {
         read_pcr::refl_file_loaded = true;
         lp::longueur_d_onde(1) = 1.5406f;
       },
       4, "Write reflexions position"},
      {"reflections file, known wavelength in Q", [] {
         read_pcr::refl_file_loaded = true;
         lp::longueur_d_onde(1) = 1.5406f;
         lp::X_space = 2;
       },
       3, "Write reflexions comments"},
      {"line-fit result", [] { lmo_file::pmf_loaded = true; }, 3, "Write reflexions position"},
      {"profile of 16 phases", [] {
         b::result_file_plot = true;
         lmo_file::nb_phases = 16;
       },
       67, " 1:"},
      {"indexed microstructure points", [] {
         b::mic_plot = b::mic_with_hkl = true;
       },
       7, " 1:"},
      {"microstructure points without indices", [] {
         b::mic_plot = true;
         b::mic_with_hkl = false;
       },
       3, "Write reflexions position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plot();
    // Plot leaves X_space alone, and the row in Q sets it to 2, so it goes back to 1 before each
    // row's own changes.
    lp::X_space = 1;
    c.plot();
    std::string caption;
    skt::ItemResponder responder({{.look = [&](QDialog* d) {
                                     ExpectLaidOut(d, c.items);
                                     // Above four items the dialog is the per-phase one, whose
                                     // item 1 is the header; its first row label is therefore item
                                     // 2.
                                     caption = Caption(d, c.items > 4 ? 2 : 1);
                                     if (c.items == 67) Shot(d, "lumeo_reflexion_phases.png");
                                     if (c.items == 3) Shot(d, "lumeo_reflexion_one.png");
                                   },
                                   .escape = true}});
    Run(801);
    ASSERT_EQ(responder.seen().size(), c.items ? 1u : 0u);
    // With no dialog shown, seen() is empty and the checks below would index past its end.
    if (!c.items) continue;
    EXPECT_EQ(responder.seen()[0].title, "- Reflexion text -");
    EXPECT_EQ(responder.seen()[0].items, c.items);
    EXPECT_EQ(caption, c.first_caption);
    if (b::mic_plot) {
      EXPECT_EQ(lmo_file::nb_phases, 0) << "the single row of a microstructure plot is not kept";
    }
    EXPECT_TRUE(b::reflexion_texts_available());
    lp::init_param();
    lmo_file::pmf_loaded = false;  // the reset clears it with the other result files
    EXPECT_FALSE(b::reflexion_texts_available()) << "a reset forgets what was plotted";
  }
}

TEST_F(LumeoLabelDialogs, OneCheckBoxShowsItsFlagEachTime) {
  read_pcr::refl_file_loaded = true;
  read_pcr::reflection_texts_pattern = true;  // as the reflections reader leaves it
  bool shown = false;
  {
    // The look callback runs before the clicks, so it catches the tick as the dialog opened. Item
    // 1 then clears it and item 2 confirms.
    skt::ItemResponder responder({{.look = [&](QDialog* d) { shown = Ticked(d, 1); }, .clicks = {1, 2}}});
    Run(801);
  }
  EXPECT_TRUE(shown) << "ticked right after the file was read";
  EXPECT_FALSE(read_pcr::reflection_texts_pattern);
  EXPECT_FALSE(lp::peak_search_write_2T);
  // The last OK left the flag false. Raising it here directly tells a box that reads the flag from
  // one that repeats its last answer.
  read_pcr::reflection_texts_pattern = true;
  skt::ItemResponder responder({{.look = [&](QDialog* d) { shown = Ticked(d, 1); }, .clicks = {1, 3}}});
  Run(801);
  EXPECT_TRUE(shown) << "the current flag, not the last OK";
  EXPECT_TRUE(read_pcr::reflection_texts_pattern) << "Cancel";
}

TEST_F(LumeoLabelDialogs, TwoCheckBoxesShowTheLabelsInForce) {
  read_pcr::refl_file_loaded = true;
  lp::longueur_d_onde(1) = 1.5406f;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) {
                                     ExpectLaidOut(d, 4);
                                     Shot(d, "lumeo_reflexion_two.png");
                                   },
                                   .clicks = {1, 2, 3}}});
    Run(801);
  }
  EXPECT_TRUE(lp::peak_search_write_2T);
  EXPECT_TRUE(lumeo_settings::peak_search_write_d);
  // Both flags are dropped behind the dialog's back after an OK that stored true, so ticked boxes
  // at the next opening would mean stale state.
  lp::peak_search_write_2T = lumeo_settings::peak_search_write_d = false;
  std::pair<bool, bool> states;
  skt::ItemResponder responder({{.look = [&](QDialog* d) { states = {Ticked(d, 1), Ticked(d, 2)}; },
                                 .clicks = {2, 4}}});
  Run(801);
  EXPECT_EQ(states, std::pair(false, false)) << "the labels in force since the last OK";
  EXPECT_FALSE(lumeo_settings::peak_search_write_d) << "Cancel";
}

TEST_F(LumeoLabelDialogs, PerPhaseBoxesSetTheArraysAndTheGlobalFlags) {
  b::result_file_plot = true;
  lmo_file::nb_phases = 2;
  // Neither SetUp nor Plot clears these per-phase arrays, so all 16 entries are zeroed here to
  // make the single click below the only source of a 1.
  for (int i = 1; i <= 16; ++i) lp::display_indices(i) = lp::display_position(i) = lp::display_d(i) = 0;
  // Starting from true makes it visible that an OK with no indices box ticked clears the flag.
  read_pcr::reflection_texts_pattern = true;
  // Items: 1 header; phase i: 4i-2 label, 4i-1 indices, 4i position, 4i+1 d; 10 OK, 11 Cancel.
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 11); }, .clicks = {9, 10}}});
    Run(801);
  }
  // Item 9 is 4 * 2 + 1, the d box of phase 2. The other five boxes of the two phases must stay 0.
  EXPECT_EQ(lp::display_d(2), 1);
  EXPECT_EQ(lp::display_indices(1) + lp::display_position(1) + lp::display_d(1) + lp::display_indices(2) +
                lp::display_position(2),
            0);
  EXPECT_TRUE(lp::peak_search_write_2T) << "a d box writes the positions' texts";
  EXPECT_FALSE(read_pcr::reflection_texts_pattern);
  EXPECT_FALSE(lp::ok) << "ok is left false";
  {
    skt::ItemResponder responder({{.clicks = {3, 11}}});
    Run(801);
  }
  EXPECT_EQ(lp::display_indices(1), 0) << "Cancel";
  bool d_kept = false;
  {
    // Item 3 ticks the indices of phase 1 and item 9 clears the d of phase 2, so the two global
    // flags swap: indices texts on, position texts off.
    skt::ItemResponder responder({{.look = [&](QDialog* d) { d_kept = Ticked(d, 9); }, .clicks = {3, 9, 10}}});
    Run(801);
  }
  EXPECT_TRUE(d_kept) << "the box shows the label in force";
  EXPECT_TRUE(read_pcr::reflection_texts_pattern);
  EXPECT_FALSE(lp::peak_search_write_2T);
  {
    // A click on item 3 clears the last ticked box, and both global flags must follow it down.
    skt::ItemResponder responder({{.clicks = {3, 10}}});
    Run(801);
  }
  EXPECT_FALSE(read_pcr::reflection_texts_pattern) << "every box cleared";
  EXPECT_FALSE(lp::peak_search_write_2T);
}

TEST_F(LumeoLabelDialogs, MicrostructurePlotsOfOneKindOnly) {
  // Opens the dialog once with the given clicks and returns its title. Items 1 and 2 choose the
  // Williamson-Hall or the size-strain plot, 3 is OK and 4 Cancel.
  const auto answer = [](std::vector<int> clicks) {
    skt::ItemResponder responder({{.look = [](QDialog* d) {
                                     ExpectLaidOut(d, 4);
                                     Shot(d, "lumeo_microstructure.png");
                                   },
                                   .clicks = clicks}});
    b::qvmic_dialog_box();
    return responder.seen().at(0).title;
  };
  EXPECT_EQ(answer({4}), "- Select microstructural plot -");
  EXPECT_FALSE(lp::ok);
  EXPECT_FALSE(b::williamson_hall_plot || b::size_strain_plot) << "Cancel";
  answer({2, 3});
  EXPECT_TRUE(lp::ok);
  EXPECT_TRUE(b::size_strain_plot);
  EXPECT_FALSE(b::williamson_hall_plot);
  // OK alone confirms the size-strain choice kept from the previous showing; repeating the kind
  // already plotted is allowed.
  answer({3});
  EXPECT_TRUE(lp::ok) << "the same kind again";
  lp::message.clear();
  // Asking for the other kind while one is plotted is refused: ok goes false, a message asks for a
  // reset, and the plot flags keep the earlier kind.
  answer({1, 3});
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "WHP and ASS plots can not be mixed: please Reset !!");
  EXPECT_TRUE(b::size_strain_plot);
  EXPECT_FALSE(b::williamson_hall_plot);
  // The reset lifts the refusal but not the selection. The Williamson-Hall choice confirmed in the
  // refused attempt is still preselected, so OK alone now takes it.
  lp::init_param();
  answer({3});
  EXPECT_TRUE(b::williamson_hall_plot) << "after a reset any kind; the last OK's choice is kept";
}

}  // namespace
