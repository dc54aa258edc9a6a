// The bitmap export of lumeo's plot.
#include "lmo_bmp.h"

#include "lmo_export_file.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "lumeo_outside.h"
#include "macros.h"
#include "second_kit.h"

#include <filesystem>

namespace lmo_bmp {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;

namespace {

// The name of the export from a command file: the data file's with the extension .BMP.
std::string command_file_name() {
  const std::string data = macros::trimmed(lmo_file::data_file_name);
  const auto dot = data.rfind('.');
  return dot == std::string::npos ? "lumeo_bmp.BMP" : data.substr(0, dot) + ".BMP";
}

}  // namespace

void create_bmp_file(const std::string& mode) {
  std::string name;
  if (mode.empty()) {
    if (!sk::get_save_file_name(name, "Select a file name to save as Bitmap file:", lp::last_dir, "Bitmap file",
                                "*.BMP"))
      return;
    name = macros::trimmed(name);
    if (name.empty()) return;
    name = lmo_export_file::with_extension(name, ".BMP");
    lmo_file::data_file_name = name;
  } else {
    name = mode.substr(0, 3) == "CMD" ? command_file_name() : bmp_file_name;
  }
  bmp_file_name = name;
  const auto& frame = lp::main_window_frame;
  const int width = static_cast<int>(ls::screen_width * frame[2] / frame[3]);
  const int height = static_cast<int>(ls::screen_height);
  const int bitmap = sk::create_bitmap(width, height);
  int record = 0;
  sk::start_bitmap_draw(bitmap, record);
  // The screen colour under the plot, as the main window's brush shows it around the frame.
  sk::new_pen(record, lp::background_screen_color);
  sk::new_brush(record, lp::background_screen_color);
  sk::draw_rectangle(record, 0.0, 0.0, 1.0, 1.0);
  lmo_plot::plot_patterns(record);
  sk::end_bitmap_draw(record);
  const int dib = sk::bitmap_to_dib(bitmap);
  const std::string bytes = sk::dib_bmp_bytes(dib);
  sk::free_global(dib);
  const std::string reason = bytes.empty() ? "the bitmap cannot be made" : macros::write_whole_file(name, bytes);
  if (!reason.empty()) return macros::report_unwritten_file(name, reason);
  // The file the bitmap viewer opens.
  lumeo_outside::bmp_file_name = name;
  if (!mode.empty()) return;
  // The box names the file without its folder.
  macros::show_message("Bitmap " + macros::trimmed(std::filesystem::path(name).filename().string()) +
                           " file has been created",
                       "Lumeo message:", false);
  lumeo_outside::launch_appli("BMP");
}

}  // namespace lmo_bmp
