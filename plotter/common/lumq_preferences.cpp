// The preferences, their defaults and the preferences file.
#include "lumq_preferences.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "latx_system_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_initialize.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_preferences {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace li = lumq_initialize;

std::string Graph_Preferences::fitted(const char* text, std::size_t width) { return lsu::fit_width(text, width); }

std::array<Profile_Style, 12> Graph_Preferences::default_profile_styles() {
  const std::array<int, 6> cycle = {rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 0),
                                    rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};
  std::array<Profile_Style, 12> styles;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    styles[i].Line_Colour = cycle[i % cycle.size()];
    styles[i].Marker_Colour = cycle[i % cycle.size()];
  }
  return styles;
}

std::array<int, 20> Graph_Preferences::default_palette() {
  return {rgb(0, 0, 191),     rgb(0, 0, 251),     rgb(23, 23, 255),   rgb(62, 62, 255),  rgb(31, 131, 184),
          rgb(78, 176, 214),  rgb(128, 128, 255), rgb(3, 222, 222),   rgb(103, 254, 213), rgb(10, 245, 169),
          rgb(10, 245, 128),  rgb(16, 248, 33),   rgb(135, 222, 18),  rgb(199, 247, 53), rgb(234, 234, 0),
          rgb(255, 255, 0),   rgb(255, 62, 62),   rgb(255, 60, 60),   rgb(255, 0, 0),    rgb(223, 0, 0)};
}

void Default_Graph_Preferences() { Prefs = Graph_Preferences{}; }

float TextSize_Width(int size) { return static_cast<float>(size) / 1000.0f; }

float TextSize_Height(int size) { return (static_cast<float>(size) / 1000.0f) * 2.0f; }

namespace {

// The titles of the sections, by their line.
const char* const header_line = "<<<<< Preferences setting file (do not edit and modify) >>>>>";
const char* const main_window_title = "<-- Main window Preferences -->";
const char* const environment_title = "<-- Environment Preferences -->";
const char* const profiles_title = "<-- Profile Data Preferences -->";
const char* const graph2d_title = "<-- Graph 2D Preferences -->";
const char* const prf_title = "<-- Preferences Profile PRF-->";
const char* const contour_title = "<-- Graph 2D Contour Preferences -->";
const char* const graph3d_title = "<-- Graph 3D Preferences -->";
const char* const surface_title = "<-- Graph 3D Surface Preferences -->";
const char* const quickview_title = "<-- QuickView PRF Preferences -->";

// The lines of the file in order, read one at a time; a line stepped back is read again.
class Line_Reader {
 public:
  explicit Line_Reader(int unit) : unit_(unit) {}
  bool next(std::string& line) {
    if (stepped_back_) {
      stepped_back_ = false;
      line = last_;
      return true;
    }
    if (runtime_units::read_line(unit_, last_) != 0) return false;
    line = last_;
    return true;
  }
  void step_back() { stepped_back_ = true; }

 private:
  int unit_;
  std::string last_;
  bool stepped_back_ = false;
};

// One line read with a format into the items; false when the line is missing or a field is bad.
template <class... Items>
bool read_line_as(Line_Reader& lines, std::string_view format, Items&... items) {
  std::string line;
  if (!lines.next(line)) return false;
  return rf::read_formatted(line, format, items...) == 0;
}

// A program's line: blank-padded to 200 characters, whole when longer (a program in a deep folder).
std::string program_line(const std::string& program) {
  return lsu::fit_width(program, std::max<std::size_t>(200, program.size()));
}

bool read_text(Line_Reader& lines, std::string& text) {
  std::string line;
  if (!lines.next(line)) return false;
  const std::string value = lsu::trim(line);
  text = lsu::fit_width(value, std::max(text.size(), value.size()));  // its width, or whole when longer
  return true;
}

bool read_text_style(Line_Reader& lines, Text_Style& t) {
  return read_line_as(lines, "(5I10)", t.Colour, t.Position, t.Font, t.Style, t.Size);
}

bool read_scale_style(Line_Reader& lines, Scale_Style& t) {
  return read_line_as(lines, "(5I10)", t.Colour, t.Format, t.Font, t.Style, t.Size);
}

bool read_curve_style(Line_Reader& lines, Curve_Style& c) {
  return read_line_as(lines, "(5I10)", c.Colour, c.Line_Style, c.Line_Width, c.Marker_Type, c.Marker_Size);
}

// A program line: taken when it holds the marker (or, with no marker, when it is not blank);
// a line holding "<" (the next section title of an older file) is read again as the next line.
bool read_program_line(Line_Reader& lines, std::string& value, const char* marker) {
  std::string line;
  if (!lines.next(line)) return false;
  line = lsu::fit_width(line, 100);
  if (marker) {
    if (line.find(marker) != std::string::npos)
      lsu::assign_text(value, lsu::trim(line));
    else
      lines.step_back();
  } else if (line.find('<') != std::string::npos) {
    lines.step_back();
  } else if (!lsu::is_blank(line)) {
    lsu::assign_text(value, lsu::trim(line));
  }
  return true;
}

// The file's lines with the messages of their failing tested reads, in order.
struct Read_Step {
  std::function<bool(Line_Reader&)> read;
  const char* failure;  // nullptr: a failed read of this line is not tested
};

std::vector<Read_Step> read_steps() {
  Graph_Preferences& p = Prefs;
  const auto skip = [](Line_Reader& lines) {
    std::string line;
    return lines.next(line);
  };
  std::vector<Read_Step> steps = {
      {skip, "Error reading line 1 of header"},
      {skip, "Error reading line 2 of header"},
      {skip, "Error reading line 1 of main window preferences values"},
      {[](Line_Reader& l) {
         return read_line_as(l, "(2I5,2I10,L3)", MainWin_Width, MainWin_Height, MainWin_Back_Colour,
                             MainWin_Text_Colour, MainWin_Flag);
       },
       "Error reading main window preferences values"},
      {skip, "Error reading title section environment"},
      {[&p](Line_Reader& l) { return read_line_as(l, "(2L3)", p.Always_Save_Context, p.Use_Internal_Editor); },
       nullptr},
      {[](Line_Reader& l) { return read_text(l, Refinement_Dir); }, nullptr},
  };
  for (std::string* program : {&Editor_Program, &Browser_Program, &Pdf_Reader_Program, &Cif_Viewer_Program,
                               &Ps_Viewer_Program})
    steps.push_back({[program](Line_Reader& l) { return read_text(l, *program); }, nullptr});
  steps.push_back({[](Line_Reader& l) { return read_text(l, Compression_Program); },
                   "Error reading enviroment preferences values"});
  steps.push_back({[](Line_Reader& l) { return read_program_line(l, Refinement_Program, "qvrun"); },
                   "Error reading enviroment preferences values"});
  steps.push_back({[](Line_Reader& l) { return read_program_line(l, Console_Prefix, nullptr); },
                   "Error reading enviroment preferences values"});
  steps.push_back({skip, "Error reading title section profiles data"});
  for (Profile_Style& s : p.Profile_Styles)
    steps.push_back({[&s](Line_Reader& l) {
                       return read_line_as(l, "(6I10,L3)", s.Line_Colour, s.Line_Style, s.Line_Width,
                                           s.Marker_Colour, s.Marker_Type, s.Marker_Size, s.Marker_Match);
                     },
                     "Error reading setting of profiles data"});
  const std::vector<Read_Step> rest = {
      {skip, "Error reading title section graphic 2D"},
      {[&p](Line_Reader& l) { return read_text(l, p.G2D_Title_Single); }, nullptr},
      {[&p](Line_Reader& l) { return read_text(l, p.G2D_Title_Multi); }, nullptr},
      {[&p](Line_Reader& l) {
         return read_line_as(l, "(3I10,L3)", p.G2D_Back_Colour, p.G2D_Fore_Colour, p.Excl_Colour, p.Excl_Show);
       },
       nullptr},
      {[&p](Line_Reader& l) { return read_text_style(l, p.G2D_Title); }, nullptr},
      {[&p](Line_Reader& l) { return read_text_style(l, p.G2D_Label_X); }, nullptr},
      {[&p](Line_Reader& l) { return read_text_style(l, p.G2D_Label_Y); }, nullptr},
      {[&p](Line_Reader& l) {
         Legend_Style& g = p.G2D_Legend;
         return read_line_as(l, "(4I10)", g.Position, g.Font, g.Style, g.Size);
       },
       nullptr},
      {[&p](Line_Reader& l) { return read_scale_style(l, p.G2D_Scale_X); }, nullptr},
      {[&p](Line_Reader& l) { return read_scale_style(l, p.G2D_Scale_Y); },
       "Error reading graphic 2D preferences values"},
      {skip, nullptr},
      {[&p](Line_Reader& l) { return read_curve_style(l, p.Prf_Ycalc); }, nullptr},
      {[&p](Line_Reader& l) { return read_curve_style(l, p.Prf_Ydif); }, nullptr},
      {[&p](Line_Reader& l) {
         return read_line_as(l, "(2I10,L3)", p.Prf_Refl_Colour, p.Prf_Refl_Width, p.Prf_Live_Reflections);
       },
       nullptr},
      {[&p](Line_Reader& l) {
         return read_line_as(l, "(I10,4L3)", p.Excl_Colour, p.Excl_Show, p.Excl_Ignore_Sides, p.Excl_Match_Fore,
                             p.Hide_Negative);
       },
       "Error reading PRF preferences values"},
      {skip, nullptr},
      {[&p](Line_Reader& l) { return read_text(l, p.C2D_Title_Multi); }, nullptr},
      {[&p](Line_Reader& l) {
         return read_line_as(l, "(4I10)", p.C2D_Back_Colour, p.C2D_Fore_Colour, p.C2D_Zmin_Colour,
                             p.C2D_Zmax_Colour);
       },
       nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(3I10)", p.C2D_Type, p.C2D_Fill_Count, p.C2D_Levels); },
       nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(20I10)", p.C2D_Palette); },
       "Error reading graphic 2D contour preferences values"},
      {skip, nullptr},
      {[&p](Line_Reader& l) { return read_text(l, p.G3D_Title_Multi); }, nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(I10)", p.G3D_Back_Colour); },
       "Error reading graphic 3D preferences values"},
      {skip, nullptr},
      {[&p](Line_Reader& l) { return read_text(l, p.S3D_Title_Multi); }, nullptr},
      {[&p](Line_Reader& l) {
         return read_line_as(l, "(4I10)", p.S3D_Back_Colour, p.S3D_Lattice_Colour, p.S3D_Zmin_Colour,
                             p.S3D_Zmax_Colour);
       },
       nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(I10)", p.S3D_Type); },
       "Error reading graphic 3D Surface preferences values"},
      {skip, nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(2I10)", p.Qvprf_Back_Colour, p.Qvprf_Plot_Colour); },
       nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(L3)", p.Qvprf_Mask_Excluded); }, nullptr},
      {[&p](Line_Reader& l) { return read_line_as(l, "(I10)", p.Qvprf_Excl_Colour); },
       "Error reading QuickView preferences values"},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

std::string text_style_line(const Text_Style& t) {
  return rf::format_line("(5I10)", t.Colour, t.Position, t.Font, t.Style, t.Size);
}

std::string scale_style_line(const Scale_Style& t) {
  return rf::format_line("(5I10)", t.Colour, t.Format, t.Font, t.Style, t.Size);
}

std::string curve_style_line(const Curve_Style& c) {
  return rf::format_line("(5I10)", c.Colour, c.Line_Style, c.Line_Width, c.Marker_Type, c.Marker_Size);
}

// The 59 lines of the file.
std::vector<std::string> file_lines() {
  const Graph_Preferences& p = Prefs;
  std::vector<std::string> lines = {
      header_line,
      lsu::trim(li::Program_Name) + " " + lsu::trim(li::Version_Text) + " " + lsu::trim(li::Date_Text),
      main_window_title,
      rf::format_line("(2I5,2I10,L3)", MainWin_Width, MainWin_Height, MainWin_Back_Colour, MainWin_Text_Colour,
                      MainWin_Flag),
      environment_title,
      rf::format_line("(2L3)", p.Always_Save_Context, p.Use_Internal_Editor),
      lsu::trim(Refinement_Dir),
      program_line(Editor_Program),
      program_line(Browser_Program),
      program_line(Pdf_Reader_Program),
      program_line(Cif_Viewer_Program),
      program_line(Ps_Viewer_Program),
      program_line(Compression_Program),
      lsu::trim(Refinement_Program),
      lsu::trim(Console_Prefix),
      profiles_title,
  };
  for (const Profile_Style& s : p.Profile_Styles)
    lines.push_back(rf::format_line("(6I10,L3)", s.Line_Colour, s.Line_Style, s.Line_Width, s.Marker_Colour,
                                    s.Marker_Type, s.Marker_Size, s.Marker_Match));
  const std::vector<std::string> rest = {
      graph2d_title,
      lsu::fit_width(p.G2D_Title_Single, 50),
      lsu::fit_width(p.G2D_Title_Multi, 50),
      rf::format_line("(3I10,L3)", p.G2D_Back_Colour, p.G2D_Fore_Colour, p.Excl_Colour, p.Excl_Show),
      text_style_line(p.G2D_Title),
      text_style_line(p.G2D_Label_X),
      text_style_line(p.G2D_Label_Y),
      rf::format_line("(4I10)", p.G2D_Legend.Position, p.G2D_Legend.Font, p.G2D_Legend.Style, p.G2D_Legend.Size),
      scale_style_line(p.G2D_Scale_X),
      scale_style_line(p.G2D_Scale_Y),
      prf_title,
      curve_style_line(p.Prf_Ycalc),
      curve_style_line(p.Prf_Ydif),
      rf::format_line("(2I10,L3)", p.Prf_Refl_Colour, p.Prf_Refl_Width, p.Prf_Live_Reflections),
      rf::format_line("(I10,4L3)", p.Excl_Colour, p.Excl_Show, p.Excl_Ignore_Sides, p.Excl_Match_Fore,
                      p.Hide_Negative),
      contour_title,
      lsu::fit_width(p.C2D_Title_Multi, 120),
      rf::format_line("(4I10)", p.C2D_Back_Colour, p.C2D_Fore_Colour, p.C2D_Zmin_Colour, p.C2D_Zmax_Colour),
      rf::format_line("(3I10)", p.C2D_Type, p.C2D_Fill_Count, p.C2D_Levels),
      rf::format_line("(20I10)", p.C2D_Palette),
      graph3d_title,
      lsu::fit_width(p.G3D_Title_Multi, 50),
      rf::format_line("(I10)", p.G3D_Back_Colour),
      surface_title,
      lsu::fit_width(p.S3D_Title_Multi, 50),
      rf::format_line("(4I10)", p.S3D_Back_Colour, p.S3D_Lattice_Colour, p.S3D_Zmin_Colour, p.S3D_Zmax_Colour),
      rf::format_line("(I10)", p.S3D_Type),
      quickview_title,
      rf::format_line("(2I10)", p.Qvprf_Back_Colour, p.Qvprf_Plot_Colour),
      rf::format_line("(L3)", p.Qvprf_Mask_Excluded),
      rf::format_line("(I10)", p.Qvprf_Excl_Colour),
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// Where the file is written. A local copy lies in the current folder on every
// system, where "Load local pref." looks for it; the global file in the suite's
// folder on Windows, in the settings folder .qvs of HOME elsewhere.
std::string write_path(const std::string& scope) {
  const std::string name = lsu::trim(li::Pref_File_Name);
  if (lsu::trim(scope) == "local") return runtime_system::current_directory() + li::Dir_Separator + name;
  if (lsu::trim(li::OS_Code) == "WIND") {
    const std::string folder = lsu::is_blank(Refinement_Dir) ? lsu::trim(li::Start_Dir) : lsu::trim(Refinement_Dir);
    return folder + li::Dir_Separator + name;
  }
  const std::string folder =
      runtime_system::get_environment_variable("HOME").value_or("") + li::Dir_Separator + ".qvs";
  if (!latx_system_utilities::Directory_Exists(folder)) gui::IOsDirMake(folder);
  return folder + li::Dir_Separator + name;
}

}  // namespace

void Read_Preferences_File(const std::string& path, bool& failed, std::string& message) {
  failed = true;
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, lsu::trim(path), {.status = "old", .action = "read"}) != 0) {
    message = "Unable to read setting file";
    return;
  }
  Line_Reader lines(unit);
  for (const Read_Step& step : read_steps()) {
    if (!step.read(lines) && step.failure) {
      message = step.failure;
      runtime_units::close(unit);
      return;
    }
  }
  runtime_units::close(unit);
  failed = false;
}

void Write_Preferences_File(bool& failed, std::string& message, const std::string& scope) {
  failed = true;
  const std::string path = write_path(scope);
  const std::string failure = lumq_checked_write::write_lines(path, file_lines());
  failed = !failure.empty();
  if (failed) message = "Unable to write setting file: " + failure;
}

}  // namespace lumq_preferences
