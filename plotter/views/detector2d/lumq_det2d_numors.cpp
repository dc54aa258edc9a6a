// The data side of the 2-D detector viewer's panel: the instrument, the instrument file, the data
// directory and its numors, the search of a numor in the data store, the reading of a range of
// numors; the browsing of the numors and frames read, the numor information and the UB matrix.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_sxtal_geometry.h"
#include "latx_string_utilities.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "runtime_format.h"

namespace lumq_det2d {

namespace lsu = latx_string_utilities;
namespace lid = latx_instrument_data;
namespace lsg = latx_sxtal_geometry;
namespace lms = lumq_main_state;
using runtime_format::format_line;

namespace {

// The low byte holds red and the next byte green, so 256 * 255 = 65280 is full green without red.
constexpr int Red = 255, Green = 256 * 255;

// Writes into whichever dialog is selected, so callers select Panel_Dialog first, and again after
// a call that may have selected another one.
void put(int field, const std::string& text) { gui::WDialogPutString(field, lsu::trim(text)); }

void state(std::initializer_list<int> fields, bool on) {
  for (const int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
}

// Field 1592 is red while the range in the spins has not been read, and green once
// Read_Numor_Range has ended without an error.
void indicator(int colour) { gui::WDialogSetColour(1592, -1, colour); }

// The instrument table of combo 1577: the name stored, the detector and whether it is set.
struct Instrument_Entry {
  const char* name;
  // Pixels of the detector along its two directions; both are 0 in the rows that have no detector
  // of their own.
  int nx, ny;
  // When false, instrument_chosen stops before it enables the search fields or touches the data
  // directory.
  bool set;
};
// The rows follow the options of combo 1577 in register_panel, so the two lists must change
// together: item 6, "J41", takes row index 5 with 640 x 256 pixels.
constexpr std::array<Instrument_Entry, 8> Instruments = {{{"", 0, 0, false},
                                                          {"J5Q", 3200, 128, true},
                                                          {"J1", 32, 32, true},
                                                          {"J1", 128, 128, true},
                                                          {"J43", 32, 32, true},
                                                          {"J41", 640, 256, true},
                                                          {"TELVINA", 0, 0, false},
                                                          {"2DMatrix", 0, 0, false}}};

// The numor read from a directory entry's name, -1 when the name is no integer.
int numor_of(const std::string& name) {
  // Leading zeros are dropped: "012345" gives 12345. A name with a letter, a dot or a sign gives
  // -1.
  const std::string t = lsu::trim(name);
  // The limit of 10 digits keeps std::stoll from overflowing, as it would throw on a longer run of
  // digits.
  if (t.empty() || t.size() > 10 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  // Ten digits can still exceed an int, hence the wide type: "3000000000" is converted here and
  // then turned into -1.
  const long long v = std::stoll(t);
  return v > std::numeric_limits<int>::max() ? -1 : static_cast<int>(v);
}

// Takes the name and detector size from the table, rebuilds the pixel map, then points the data
// directory at the instrument's folder and lists it. The order matters, since the listing uses the
// directory set just before it.
void instrument_chosen() {
  int item = 0;
  gui::WDialogGetMenu(1577, item);
  // An item outside the table leaves the previous instrument in place, and the steps below then
  // run for that one.
  if (item >= 1 && item <= 8) {
    const Instrument_Entry& e = Instruments[static_cast<std::size_t>(item - 1)];
    lsu::assign_text(Det2D_Instrument, e.name);
    Det2D_Nx = e.nx;
    Det2D_Ny = e.ny;
    Det2D_Instrument_Set = e.set;
  }
  Init_Pixel_Map();
  gui::WDialogSelect(Panel_Dialog);
  // Rows without a detector end here: the directory, its listing and the state of the search
  // fields stay as they were.
  if (!Det2D_Instrument_Set) return;
  state({1620, 1626, 1627, 1628, 1579, 1578}, true);
  // The data store's root comes from the environment before the instrument's folder is made from it.
  lid::Set_Default_Directories();
  // No directory is given, only the instrument's name, so the library derives the folder from the
  // defaults set above.
  lid::Set_Instrm_Directory(std::nullopt, lsu::trim(Det2D_Instrument));
  if (lid::Err_Instrm) {
    latx_gui_messages::Error_Message(lsu::trim(lid::Err_Instrm_Mess) + " An instrument file should be given!");
    // Cleared once reported, so that a later test of the flag does not take this error for its
    // own.
    lid::Err_Instrm = false;
  }
  gui::WDialogSelect(Panel_Dialog);
  put(1579, lid::instrm_directory);
  // A new instrument makes the old range meaningless, so the listing is allowed to propose a new
  // one.
  List_Numor_Directory(false);
}

void instrument_file() {
  std::string name = lsu::trim(Det2D_InstrumentFile);
  gui::WSelectFile("all files|*.*|", gui::SelectPrompt, name, "Open instrument file");
  // Only the value 1 stands for a file that was chosen; otherwise the stored name and the panel
  // stay as they are.
  if (gui::WCommonDialogResult() != 1) return;
  lsu::assign_text(Det2D_InstrumentFile, name);
  lid::Read_Current_Instrm(lsu::trim(Det2D_InstrumentFile));
  gui::WDialogSelect(Panel_Dialog);
  if (lid::Err_Instrm) {
    latx_gui_messages::Error_Message(lsu::trim(lid::Err_Instrm_Mess));
    // The error state is reset before leaving, and field 1657 keeps its text because the file was
    // not read.
    lid::init_err_instrm();
    return;
  }
  gui::WDialogSelect(Panel_Dialog);
  put(1657, Det2D_InstrumentFile);
}

void data_directory() {
  std::string dir;
  gui::WDialogGetString(1579, dir);
  gui::WSelectDir(0, dir, "Select Data Directory");
  lid::Set_Instrm_Directory(lsu::trim(dir));
  lid::init_err_instrm();
  gui::WDialogSelect(Panel_Dialog);
  // The field is filled from lid::instrm_directory, the value that listing and reading use, rather
  // than from the text the selection returned.
  put(1579, lid::instrm_directory);
  List_Numor_Directory(false);
}

// Finds one numor in the data store, moves the data directory to the folder that holds it and sets
// the range to that single numor. It does not read it: that is left to Read_Numor_Range.
void search_numor() {
  int numor = 0, year_item = 0, cycle = 0;
  std::string year_text;
  gui::WDialogGetInteger(1620, numor);
  gui::WDialogGetMenu(1626, year_item, &year_text);
  gui::WDialogGetMenu(1627, cycle);
  // A value of -1 stands for "not chosen", for the year here and for the cycle below.
  int year = -1;
  // Item 1 is the "----" entry of the year list. Later items pass on the last two digits of their
  // text: "1998" gives 98 and "2007" gives 7.
  if (year_item > 1) {
    const std::string t = lsu::trim(year_text);
    year = t.size() >= 2 ? std::stoi(t.substr(t.size() - 2)) : 0;
  }
  // Item 8 of combo 1627 is "---", so it is turned into the same -1 as a missing year.
  if (cycle == 8) cycle = -1;
  // The search runs with both year and cycle or with neither; a year alone or a cycle alone
  // satisfies neither test and is refused with a message.
  const bool without = year < 0 && cycle < 0, with = year > 0 && cycle > 0;
  if (!without && !with) {
    latx_gui_messages::Info_Message("Please, Select a Year and the Reactor cycle on the respective list!!");
    return;
  }
  lid::Set_Default_Directories();
  gui::WCursorShape(gui::CursorBusy);
  std::string path;
  if (with)
    lid::Locate_Numor_File(numor, lsu::trim(Det2D_Instrument), path, year, cycle);
  else
    lid::Locate_Numor_File(numor, lsu::trim(Det2D_Instrument), path);
  gui::WCursorShape(gui::CursorArrow);
  lsu::assign_text(Det2D_NumorPath, path);
  gui::WDialogSelect(Panel_Dialog);
  // A blank path is how a failed search shows. The numor, year and cycle fields then return to 1,
  // "----" and "---", while the data directory is left alone.
  if (lsu::is_blank(Det2D_NumorPath)) {
    latx_gui_messages::Error_Message("Given Numor not found! Please check it!");
    gui::WDialogSelect(Panel_Dialog);
    gui::WDialogPutInteger(1620, 1);
    gui::WDialogPutOption(1626, 1);
    gui::WDialogPutOption(1627, 8);
    return;
  }
  const std::string p = lsu::trim(Det2D_NumorPath);
  // Both kinds of separator are looked for, and the last one is kept: "/data/x/012345" gives
  // "/data/x/". The final separator matters because Read_Numor_Range joins directory and file name
  // without adding one.
  const std::size_t k = p.find_last_of("/\\");
  lid::Set_Instrm_Directory(k == std::string::npos ? std::string() : p.substr(0, k + 1));
  lid::init_err_instrm();
  gui::WDialogSelect(Panel_Dialog);
  put(1579, lid::instrm_directory);
  // The range is kept by the listing because it is set just below, after the spins have received
  // the limits of the new directory.
  List_Numor_Directory(true);
  gui::WDialogPutInteger(1582, numor);
  gui::WDialogPutInteger(1583, numor);
}

// The instrument whose reader reads the numors: the 128 x 128 detector "J1new" writes J1 numors.
std::string numor_reader_name() {
  const std::string name = lsu::trim(Det2D_Instrument);
  return lsu::u_case(name) == "J1NEW" ? std::string("J1") : name;
}

// Runs when either end of the range is edited. The numors in memory may no longer match the range,
// so the indicator turns red and the browsing fields are switched off until the next read.
void range_changed() {
  indicator(Red);
  gui::WDialogFieldState(1584, gui::FieldEnabled);
  // Passing true matters here: with false the listing would overwrite the value just entered.
  List_Numor_Directory(true);
  Enable_Numor_Fields(false);
}

// Needs Numor_Index to be at least 1. The frame is chosen first because the angles, the
// information and the drawing depend on Current_Frame.
void show_current_numor() {
  gui::WDialogSelect(Panel_Dialog);
  gui::WDialogPutInteger(1585, Numor_Current);
  Current_Frame = Find_Max_Frame();
  Show_Frame_Angles();
  Show_Numor_Info();
  detail::close_child_windows();
  Redraw_2D_Window();
}

// Moves among the numors in memory: 2023 goes to the first, 2017 back, 2019 forward and 2021 to
// the last. Numor_Current holds the number and Numor_Index its place in Det2D_SxNumors;
// Locate_Loaded_Numor ties the two together.
void numor_button(int id) {
  gui::WDialogSelect(Panel_Dialog);
  const auto buttons = [](bool first_prev, bool next_last) {
    state({2023, 2017}, first_prev);
    state({2019, 2021}, next_last);
  };
  // After a jump to one end only the buttons leading away from it stay enabled: 2023 leaves "next"
  // and "last", 2021 leaves "first" and "previous".
  if (id == 2023 || id == 2021) {
    Numor_Current = id == 2023 ? Numor_First : Numor_Last;
    Locate_Loaded_Numor(Numor_Current, Numor_Index);
    buttons(id == 2021, id == 2023);
  } else if (id == 2017) {
    bool found = false;
    // The range may have gaps, so the search steps down past numors that were not read, at most 11
    // times. With 100 and 105 in memory and 105 shown, 104 to 101 miss and the fifth step finds
    // 100.
    for (int attempt = 1; attempt <= 11 && !found; ++attempt) {
      Numor_Current = std::max(Numor_Current - 1, Numor_First);
      Locate_Loaded_Numor(Numor_Current, Numor_Index);
      found = Numor_Index > 0;
    }
    // With nothing found within the steps, the first numor of the range is tried before the
    // message appears.
    if (!found) {
      Numor_Current = Numor_First;
      Locate_Loaded_Numor(Numor_Current, Numor_Index);
      latx_gui_messages::Error_Message(
          "Searched Numor is not loaded in the list, change the range and re-start reading!");
      gui::WDialogSelect(Panel_Dialog);
    }
    if (Numor_Current == Numor_First) buttons(false, true);
    if (Numor_Current == Numor_Last - 1) buttons(true, true);
  } else {
    // Forward to the next loaded numor; the search stops at the last of the range.
    const int start = Numor_Current, start_index = Numor_Index;
    do {
      Numor_Current = std::min(Numor_Current + 1, Numor_Last);
      Locate_Loaded_Numor(Numor_Current, Numor_Index);
    } while (Numor_Index < 1 && Numor_Current < Numor_Last);
    // Nothing is loaded further on, so the display returns to where it was. With a range of 100 to
    // 110 and 104 the last one in memory, 105 to 110 miss and 104 is shown again.
    if (Numor_Index < 1) {
      Numor_Current = start;
      Locate_Loaded_Numor(Numor_Current, Numor_Index);
      if (Numor_Index < 1) Numor_Index = start_index;
    }
    if (Numor_Current == Numor_Last) buttons(true, false);
    if (Numor_Current == Numor_First + 1) buttons(true, true);
  }
  if (Numor_Index < 1) return;  // the numor of the range's end was not read: nothing to show
  show_current_numor();
}

// Steps are clamped to 1 and Total_Frames, so a press at either end redraws the same frame. Button
// 2024 takes the default branch and goes to the frame with the highest count.
void frame_button(int id) {
  switch (id) {
    case 2016: Current_Frame = std::max(Current_Frame - 1, 1); break;
    case 2018: Current_Frame = std::min(Current_Frame + 1, Total_Frames); break;
    case 2020: Current_Frame = Total_Frames; break;
    case 2022: Current_Frame = 1; break;
    default: Current_Frame = Find_Max_Frame(); break;
  }
  Show_Frame_Angles();
  detail::close_child_windows();
  Redraw_2D_Window();
}

// The view direction of the radio group 1649.
void take_view_direction() {
  int position = 0;
  gui::WDialogGetRadioButton(1649, position);
  // Without a valid position the earlier direction stays; otherwise exactly one of the three flags
  // ends up true.
  if (position < 1 || position > 3) return;
  Det2D_AlongH = position == 1;
  Det2D_AlongK = position == 2;
  Det2D_AlongL = position == 3;
}

// The number of frames of an hkl map is the grid's size along the view: a grid of 40 x 30 x 20 has
// 20 slices along L, 30 along K and 40 along H. H is the fallback when neither other flag is set.
int slices_along_view() { return Det2D_AlongL ? Det2D_NL : Det2D_AlongK ? Det2D_NK : Det2D_NH; }

void accept_view() {
  take_view_direction();
  Total_Frames = slices_along_view();
  Current_Frame = 1;
  // An empty grid gives 0 slices; the upper limit is then held at 1 so that the range does not run
  // backwards.
  gui::WDialogSetRange(1586, 1, std::max(Total_Frames, 1));
  gui::WDialogPutInteger(1586, 1);
  gui::WDialogPutInteger(1596, Total_Frames);
  // A projection is a single image, so there is nothing to step through. Otherwise the view starts
  // at slice 1, where only the step back is disabled.
  if (Det2D_Projection) {
    state({2022, 2016, 2018, 2020, 2024}, false);
  } else {
    state({2022, 2018, 2020, 2024}, true);
    state({2016}, false);
  }
  Redraw_2D_Window();
}

// Switches between one summed-up image and the single frames. In both directions the display
// restarts at frame 1, and Total_Frames is recomputed because the projection had set it to 1.
void projection() {
  Det2D_Projection = !Det2D_Projection;
  if (Det2D_HklMap) take_view_direction();
  Current_Frame = 1;
  if (Det2D_Projection) {
    Total_Frames = 1;
    state({2022, 2016, 2018, 2020}, false);
  } else {
    // The count comes from the slices of the hkl map when one is shown, else from the current
    // numor, and is 1 when no numor is selected.
    Total_Frames = Det2D_HklMap ? slices_along_view()
                   : Numor_Index >= 1 ? Det2D_SxNumors(Numor_Index).n_frames
                                      : 1;
    state({2022, 2018, 2020, 2024}, true);
    state({2016}, false);
  }
  gui::WDialogPutInteger(1586, 1);
  gui::WDialogPutInteger(1596, Total_Frames);
  Redraw_2D_Window();
}

// The rows of a UB matrix, three numbers 10 wide with 6 decimals a row.
std::string ub_text(const latx_math_3d::mat3<float>& ub) {
  std::string text;
  for (int i = 1; i <= 3; ++i) {
    // The separator stands between rows and not after the last. Read_UB_Dialog sets
    // Det2D_LineSeparator before it calls this.
    if (i > 1) text += Det2D_LineSeparator;
    text += lsu::trim(format_line("(3f10.6)", ub(i, 1), ub(i, 2), ub(i, 3)));
  }
  return text;
}

// Three reals in free format (blanks or commas between them); false when there are fewer.
bool read_row(const std::string& text, std::array<float, 3>& row) {
  // Commas, tabs and the carriage return left from a "\r\n" end become blanks, so "0.1, 0.2,0.3\r"
  // reads as three numbers. Text after the third number is ignored.
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', ' ');
  std::replace(t.begin(), t.end(), '\r', ' ');
  std::replace(t.begin(), t.end(), '\t', ' ');
  std::istringstream in(t);
  for (float& v : row)
    if (!(in >> v) || !std::isfinite(v)) return false;
  return true;
}

}  // namespace

// Puts the panel in its state before an instrument is chosen: the year list filled, the search,
// range and view fields disabled.
void Reset_Numor_Panel() {
  int year = 0, month = 0, day = 0;
  gui::IOsDate(year, month, day);
  Det2D_YearList.fill(std::string(4, ' '));
  Det2D_YearList[0] = "----";
  int counter = 1;
  // Entry 1 is "----" and the years follow from 1973: in 2024 the list has 1 + 52 = 53 entries.
  // The counter stops at 100 so that the list is not overrun.
  for (int y = 1973; y <= year && counter < 100; ++y) Det2D_YearList[static_cast<std::size_t>(counter++)] = format_line("(i4)", y);
  gui::WDialogSelect(Panel_Dialog);
  gui::WDialogPutMenu(1626, std::vector<std::string>(Det2D_YearList.begin(), Det2D_YearList.begin() + counter), 1);
  state({1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654}, false);
  Enable_Numor_Fields(false);
}

// Fills Det2D_FileList and Det2D_NumorList in parallel, entry i of both being the same directory
// entry; Read_Numor_Range relies on that pairing. With keep_range the limits of the spins change
// but their values are not rewritten here.
void List_Numor_Directory(bool keep_range) {
  const std::string dir = lsu::trim(lid::instrm_directory);
  if (dir.empty()) return;
  gui::IOsDirChange(dir);
  std::vector<std::string> names;
  int n = 0;
  gui::IOsDirInfo(dir, "*", names, n);
  Numor_Files = n;
  gui::WDialogSelect(Panel_Dialog);
  // With no entries the old lists are left allocated, but Numor_Files is 0, so a read goes through
  // none of them.
  if (Numor_Files < 1) {
    gui::WDialogPutInteger(1580, 0);
    gui::WDialogPutInteger(1581, 0);
    return;
  }
  Det2D_FileList.allocate(latx::bounds{1, n});
  Det2D_NumorList.allocate(latx::bounds{1, n});
  int smallest = std::numeric_limits<int>::max(), largest = -1;
  for (int i = 1; i <= n; ++i) {
    // Names are stored at a fixed width of 60 and trimmed again when the path is built.
    Det2D_FileList(i) = lsu::fit_width(names[static_cast<std::size_t>(i - 1)], 60);
    Det2D_NumorList(i) = numor_of(names[static_cast<std::size_t>(i - 1)]);
    // Names that are no numor give -1 and must not become the minimum; a name of zeros is left out
    // too.
    if (Det2D_NumorList(i) > 0) smallest = std::min(smallest, Det2D_NumorList(i));
    largest = std::max(largest, Det2D_NumorList(i));
  }
  gui::WDialogPutInteger(1580, smallest);
  gui::WDialogPutInteger(1581, largest);
  // Without a numbered name the range spins and Read keep their state.
  if (largest >= 1) {
    state({1582, 1583, 1584}, true);
    gui::WDialogSetRange(1582, smallest, largest);
    gui::WDialogSetRange(1583, smallest, largest);
  }
  if (keep_range) return;
  // The proposed range starts at the smallest numor and ends at the entry halfway down the
  // listing: with 10 entries, that is entry 5.
  gui::WDialogPutInteger(1582, smallest);
  // A listing of one entry ends the range at that entry.
  gui::WDialogPutInteger(1583, Det2D_NumorList(std::max(n / 2, 1)));
}

// Also sets the frame state: a hit resets Current_Frame to 1 and takes Total_Frames from the
// numor, so callers choose their frame afterwards. A miss gives index 0 and leaves the frames
// alone. Of two equal numors the first is taken.
void Locate_Loaded_Numor(int numor, int& index) {
  index = 0;
  // Both the count and the allocated size bound the loop, since Numor_Count is set to the length
  // of the range before the array is allocated.
  for (int k = 1; k <= Numor_Count && Det2D_SxNumors.allocated() && k <= Det2D_SxNumors.extent(1); ++k)
    if (Det2D_SxNumors(k).numor == numor) {
      index = k;
      Total_Frames = std::max(Det2D_SxNumors(k).n_frames, 1);
      Current_Frame = 1;
      gui::WDialogSelect(Panel_Dialog);
      gui::WDialogSetRange(1586, 1, Total_Frames);
      return;
    }
}

void Set_Default_Toolbar_States() {
  gui::WindowSelect(Det2D_Pane[1]);
  // Contour plot, linear scale and rectangle selection are ticked; the alternatives in the next
  // line are cleared.
  for (const int id : {40189, 40183, 40186}) gui::WMenuSetState(id, gui::MenuChecked, 1);
  for (const int id : {40190, 40181, 40182, 40185, 40184, 40187}) gui::WMenuSetState(id, gui::MenuChecked, 0);
}

// Reads the listed files whose numor lies in the range, then shows the first one read. The records
// are filled without gaps from 1, in directory order.
void Read_Numor_Range() {
  gui::WDialogSelect(Panel_Dialog);
  gui::WCursorShape(gui::CursorBusy);
  gui::WDialogGetInteger(1582, Numor_First);
  gui::WDialogGetInteger(1583, Numor_Last);
  // Both ends count: 100 to 109 gives 10. A reversed range gives less than 1 and is refused.
  const int n = Numor_Last - Numor_First + 1;
  Numor_Count = n;
  const auto stop = [](const std::string& message) {
    gui::WCursorShape(gui::CursorArrow);
    latx_gui_messages::Info_Message(message);
  };
  if (n < 1) return stop("No Numors for allocating are present!!!");
  if (Det2D_PixelsPerFrame < 1) return stop("Pixels by Frame is zero!!!");
  if (!Det2D_FileList.allocated()) List_Numor_Directory(true);  // a second read lists the directory again
  // Every instrument reads through the single-crystal reader, which reports the ones it cannot read.
  lid::Allocate_SXTAL_Numors(n, 0, 0, 0, Det2D_SxNumors);
  gui::WDialogLoad(Progress_Dialog);
  gui::WDialogShow(gui::DialogModeless);
  // The bar runs to the length of the range, so it stops short of its end when some numors have no
  // file.
  gui::WDialogSetRange(1595, 1, n);
  int k = 0;
  lid::init_err_instrm();
  for (int i = 1; i <= Numor_Files && Det2D_NumorList.allocated(); ++i) {
    const int m = Det2D_NumorList(i);
    // The test for less than 1 skips names that are no numor, even if the range starts at 0.
    if (m < 1 || m < Numor_First || m > Numor_Last) continue;
    ++k;
    lid::Read_SXTAL_Numor(lsu::trim(lid::instrm_directory) + lsu::trim(Det2D_FileList(i)), numor_reader_name(),
                          Det2D_SxNumors(k));
    gui::WDialogSelect(Progress_Dialog);
    gui::WDialogPutInteger(1595, k);
    // The first error ends the reading; the records before it remain.
    if (lid::Err_Instrm) {
      latx_gui_messages::Info_Message(lsu::trim(lid::Err_Instrm_Mess));
      break;
    }
  }
  // The flag is saved because the later steps depend on it, and an error must not turn the
  // indicator green.
  const bool failed = lid::Err_Instrm;
  if (!failed) Det2D_Numors_Loaded = true;
  gui::WDialogUnload(Progress_Dialog);
  gui::WDialogSelect(Panel_Dialog);
  // Record k is the one that failed, so it is not counted: an error in the third file leaves 2
  // numors.
  Numor_Count = failed ? k - 1 : k;
  Numor_Current = Numor_Count >= 1 ? Det2D_SxNumors(1).numor : 0;
  gui::WDialogSetRange(1585, Numor_First, Numor_Last);
  Det2D_FileList.deallocate();
  Det2D_NumorList.deallocate();
  gui::WCursorShape(gui::CursorArrow);
  if (failed) return;
  indicator(Green);
  Enable_Numor_Fields(true);
  // This must come before Find_Max_Frame, which works on Numor_Index, and it also resets
  // Current_Frame, which is then set to the brightest frame.
  Locate_Loaded_Numor(Numor_Current, Numor_Index);
  if (Numor_Index < 1) return;
  gui::WindowSelect(Det2D_Pane[1]);
  gui::WMenuToolbar(Det2D_Toolbar);
  Current_Frame = Find_Max_Frame();
  gui::WDialogSelect(Panel_Dialog);
  gui::WDialogPutInteger(1585, Numor_Current);
  state({2023, 2017, 2022, 2016}, false);
  gui::WDialogPutInteger(1586, Current_Frame);
  state({1648, 1653, 1654}, true);
  // The ticks are set after the toolbar has been attached to the pane above.
  Set_Default_Toolbar_States();
  Show_Numor_Info();
  Redraw_2D_Window();
}

// Passes a pressed button, whose number is in value1 of the current message, to its handler.
void Det2D_Panel_Command() {
  gui::WDialogSelect(Panel_Dialog);
  const int id = lms::Current_Message.value1;
  switch (id) {
    case 1658: instrument_file(); break;
    case 1578: data_directory(); break;
    case 1628: search_numor(); break;
    case 1584: Read_Numor_Range(); break;
    case 1597:
      lumq_graph_modes::Graph_Mode = lsu::fit_width("graph_2dcontour", 20);
      // The preferences are an optional hook, called only when one is set.
      if (Det2D_Preferences) Det2D_Preferences();
      // The dialog stops the field changes when it closes: the panel needs them.
      gui::WMessageAccept(gui::MsgFieldChanged, true);
      if (Det2D_Drawn) Redraw_2D_Window();
      break;
    case 2023:
    case 2017:
    case 2019:
    case 2021: numor_button(id); break;
    case 2022:
    case 2016:
    case 2018:
    case 2020:
    case 2024: frame_button(id); break;
    case 1652: accept_view(); break;
    case 1653: projection(); break;
    case 1654: Read_UB_Dialog(); break;
    default: break;
  }
}

void Det2D_Field_Changed() {
  const gui::MessageRecord& m = lms::Current_Message;
  // A field change counts only when both values name the same field; a message with two different
  // ones is ignored.
  if (m.value1 != m.value2) return;
  gui::WDialogSelect(Panel_Dialog);
  switch (m.value1) {
    case 1656: {
      int ticked = 0;
      gui::WDialogGetCheckBox(1656, ticked);
      Det2D_Load_Settings = ticked == 1;
      // The instrument file's name and its "..." button are usable only while the box is ticked.
      state({1657, 1658}, Det2D_Load_Settings);
      break;
    }
    case 1577: instrument_chosen(); break;
    case 1582:
    case 1583: range_changed(); break;
    case 1648: detail::view_combo_changed(); break;
    default: break;
  }
}

// Returns the frame holding the single highest value, not the one with the largest sum. Of equal
// maxima the first one met wins, and 1 is returned when there is nothing to search.
int Find_Max_Frame() {
  // The grid is searched only for button 2024; other calls go on to the counts of the current
  // numor.
  if (Det2D_HklMap && lms::Current_Message.value1 == 2024 && Det2D_HklGrid.allocated()) {
    float best = -std::numeric_limits<float>::infinity();
    int at = 1;
    for (int l = 1; l <= Det2D_NL; ++l)
      for (int k = 1; k <= Det2D_NK; ++k)
        for (int h = 1; h <= Det2D_NH; ++h)
          if (Det2D_HklGrid(h, k, l) > best) {
            best = Det2D_HklGrid(h, k, l);
            // The index along the view is the answer: a maximum at h = 4, k = 7, l = 2 gives 2
            // along L, 7 along K and 4 along H.
            at = Det2D_AlongL ? l : Det2D_AlongK ? k : h;
          }
    return at;
  }
  if (Numor_Index < 1) return 1;
  const lid::SXTAL_Numor_Type& n = Det2D_SxNumors(Numor_Index);
  if (!n.counts.allocated()) return 1;
  float best = -std::numeric_limits<float>::infinity();
  int at = 1;
  for (int f = 1; f <= n.counts.extent(2); ++f)
    for (int p = 1; p <= n.counts.extent(1); ++p)
      if (n.counts(p, f) > best) {
        best = n.counts(p, f);
        at = f;
      }
  return at;
}

// The angles (phi, chi, omega, gamma) of the current frame of the numor.
std::array<float, 4> detail::frame_angles(const lid::SXTAL_Numor_Type& n, int frame) {
  std::array<float, 4> a{n.angles(1), n.angles(2), n.angles(3), n.angles(4)};
  // A row or frame outside the stored values gives 0 instead of an access beyond the array.
  const auto value = [&](int r) {
    return n.frame_values.allocated() && r <= n.frame_values.extent(1) && frame >= 1 && frame <= n.frame_values.extent(2)
               ? n.frame_values(r, frame)
               : 0.0f;
  };
  const std::string scan = lsu::trim(n.scan_type);
  // The header angles hold for the whole numor; a scan replaces what it moves by the frame's own
  // value. An omega or phi scan has it in row 4, while a q-scan stores all four angles in rows 4
  // to 7 in the reverse order of this array.
  if (scan == "omega") a[2] = value(4);
  if (scan == "phi") a[0] = value(4);
  if (scan == "q-scan") a = {value(7), value(6), value(5), value(4)};
  return a;
}

void Show_Frame_Angles() {
  // In these cases the fields and button states are left as the caller set them.
  if (Det2D_Mode == 1 || Det2D_Projection) return;
  gui::WDialogSelect(Panel_Dialog);
  if (Current_Frame == 1) {
    state({2022, 2016}, false);
    state({2018, 2020}, true);
  } else if (Current_Frame == Total_Frames) {
    state({2022, 2016}, true);
    state({2018, 2020}, false);
  } else {
    state({2022, 2016, 2018, 2020}, true);
  }
  gui::WDialogPutInteger(1586, Current_Frame);
  if (Det2D_HklMap || Numor_Index < 1) return;
  const std::array<float, 4> a = detail::frame_angles(Det2D_SxNumors(Numor_Index), Current_Frame);
  // Shown as gamma, omega, chi, phi, the reverse of the array's order.
  put(1589, format_line("(4f12.4)", a[3], a[2], a[1], a[0]));
}

// Besides filling the fields it hands wavelength, UB matrix and detector geometry to the library,
// so it has to run whenever the current numor changes.
void Show_Numor_Info() {
  if (Numor_Index < 1) return;
  const lid::SXTAL_Numor_Type& n = Det2D_SxNumors(Numor_Index);
  gui::WDialogSelect(Panel_Dialog);
  put(1587, n.header);
  put(1588, n.title);
  if (lsu::trim(n.scan_type) == "q-scan") {
    put(1641, " => Q-scan: (" + format_line("(3f5.1)", n.hkl_min[0], n.hkl_min[1], n.hkl_min[2]) + ") --> (" +
                  format_line("(3f5.1)", n.hkl_max[0], n.hkl_max[1], n.hkl_max[2]) + ")");
  } else {
    // Indices are rounded to the nearest integer, so 2.97 is shown as 3, whereas a q-scan keeps
    // one decimal.
    const auto r = [](float v) { return static_cast<int>(std::lround(v)); };
    put(1641, " ===> hkl: (" + format_line("(3i4)", r(n.hkl_min[0]), r(n.hkl_min[1]), r(n.hkl_min[2])) + ")");
  }
  if (Det2D_HklMap) {
    gui::WDialogPutInteger(1596, Total_Frames);
  } else {
    const std::array<float, 4> a = detail::frame_angles(n, Current_Frame);
    put(1589, format_line("(4f12.4)", a[3], a[2], a[1], a[0]));
    gui::WDialogPutInteger(1596, n.n_frames);
    gui::WDialogPutReal(1591, n.wavelength, "(f8.4)");
    put(1590, n.scan_type);
  }
  if (!Det2D_Instrument_Set) return;
  // A singular matrix is refused by the library, which keeps the orientation it had.
  lid::init_err_instrm();
  // A matrix entered by the user takes precedence over the one stored in the numor.
  lid::Set_Instrument_UB(n.wavelength, Det2D_UB_Read ? Det2D_UB : n.ub);
  if (lid::Err_Instrm) {
    latx_gui_messages::Error_Message("Numor " + std::to_string(n.numor) + ": " + lsu::trim(lid::Err_Instrm_Mess) +
                                     ": the orientation is not changed");
    lid::init_err_instrm();
  }
  if (Det2D_Load_Settings) {
    lsg::Set_Detector_Geometry();
    return;
  }
  const std::string name = lsu::trim(Det2D_Instrument);
  if (name == "j1new" || name == "J1NEW" || name == "J1new")
    lsg::Set_Detector_Geometry(488.0f, 1.0f, 1.0f, 128, 128, 2);
  else if (name == "j41" || name == "J41")
    lsg::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    lsg::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

void Read_UB_Dialog() {
  Det2D_LineSeparator = lsu::trim(lumq_initialize::OS_Code) == "WIND" ? "\r\n" : "\n";
  gui::WDialogLoad(UB_Dialog);
  gui::WDialogSelect(UB_Dialog);
  // The text starts from the matrix entered earlier, else from that of the current numor, else it
  // stays empty.
  if (Det2D_UB_Read)
    gui::WDialogPutString(1655, ub_text(Det2D_UB));
  else if (Det2D_Numors_Loaded && Numor_Index >= 1)
    gui::WDialogPutString(1655, ub_text(Det2D_SxNumors(Numor_Index).ub));
  gui::WDialogShow(gui::DialogModeless);
  int pressed = 0;
  // The dialog is modeless, so this loop takes the messages itself until OK, Cancel or a close
  // request. Messages of other windows are taken and dropped meanwhile.
  for (;;) {
    const int kind = lms::Take_Next_Message();
    if (kind == gui::MsgNone) break;
    if (kind == gui::MsgPushButton && lms::Current_Message.win == UB_Dialog &&
        (lms::Current_Message.value1 == 1 || lms::Current_Message.value1 == 2)) {
      pressed = lms::Current_Message.value1;
      break;
    }
    if (kind == gui::MsgCloseRequest && lms::Current_Message.win == UB_Dialog) break;
  }
  // Cancel, closing the dialog or the end of the messages leaves the stored matrix untouched.
  if (pressed == 1) {
    std::string text;
    gui::WDialogSelect(UB_Dialog);
    gui::WDialogGetString(1655, text);
    // The dialog gives its lines with "\r\n" ends whatever the system: a line feed parts the rows.
    const std::size_t p1 = text.find('\n'), p2 = text.rfind('\n');
    std::array<std::string, 3> rows;
    if (p1 != std::string::npos) {
      // The first and last line feeds part the rows. In "1 0 0\r\n0 1 0\r\n0 0 1" they stand at 6
      // and 13, so the rows start at 0, 7 and 14; read_row blanks the carriage returns. With a
      // single line feed the middle row is empty.
      rows[0] = text.substr(0, p1);
      rows[1] = p2 > p1 ? text.substr(p1 + 1, p2 - p1 - 1) : std::string();
      rows[2] = text.substr(p2 + 1);
    } else {
      rows[0] = text;
    }
    int read = 0;
    latx_math_3d::mat3<float> ub = Det2D_UB;
    for (int i = 1; i <= 3; ++i) {
      std::array<float, 3> row{};
      // A row that fails is skipped whole, so values read before the failure do not reach the
      // matrix.
      if (!read_row(rows[static_cast<std::size_t>(i - 1)], row)) continue;
      for (int j = 1; j <= 3; ++j) ub(i, j) = row[static_cast<std::size_t>(j - 1)];
      ++read;
    }
    if (read == 3 && std::fabs(latx_math_3d::determ_a_r(ub)) < 1.0e-5f) {
      // A singular matrix would leave the orientation unchanged: it is refused, nothing stored.
      latx_gui_messages::Info_Message(" The UB-Matrix is singular: it is not used");
    } else {
      Det2D_UB = ub;
      if (read == 3)
        Det2D_UB_Read = true;
      else
        latx_gui_messages::Info_Message(" Error reading the UB-Matrix");
    }
  }
  gui::WDialogUnload(UB_Dialog);
  gui::WDialogSelect(Panel_Dialog);
}

}  // namespace lumq_det2d
