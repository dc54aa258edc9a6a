// A small program of the second kit, driven by the tests of the event script: a main window
// whose commands show a dialog built item by item and the colour and font choosers, and open a
// drawing window. What it was given
// it writes, one line each, to the file named by its first argument as it ends.

#include "second_kit.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace second_kit;

enum Command : int { Options = 1, Drawing = 2, Colour = 3, Font = 4 };

}  // namespace

int main(int argc, char** argv) {
  initialize_realwin(argc, argv);
  std::ofstream record(argc > 1 ? argv[1] : "second_kit_script_demo.txt");
  std::vector<MenuItemRecord> file(5);
  set_menu_item(file[0], "&Options...", "", nullptr, Options);
  set_menu_item(file[1], "&Drawing", "", nullptr, Drawing);
  set_menu_item(file[2], "&Colour...", "", nullptr, Colour);
  set_menu_item(file[3], "Fo&nt...", "", nullptr, Font);
  set_menu_item(file[4], "E&xit", "", nullptr, CommandExit);
  std::vector<MenuItemRecord> bar(1);
  set_menu_item(bar[0], "&File", "", &file);
  const auto command = [&](int id, int, int, int) {
    if (id == Options) {
      std::vector<DialogItem> items(4);
      set_dialog_item(items[0], ItemEdit, {.text = "", .width = 120});
      set_dialog_item(items[1], ItemCheck, {.caption = "Subtract background"});
      set_dialog_item(items[2], ItemOk);
      set_dialog_item(items[3], ItemCancel);
      const int result = dialog_box(items, "Options");
      const std::string text = items[0].text.substr(0, items[0].text.find_last_not_of(' ') + 1);
      record << "options " << result << " " << items[1].state << " " << text << "\n";
      return 1;
    }
    if (id == Colour) {
      record << "colour " << choose_color("Curve colour") << "\n";
      return 1;
    }
    if (id == Font) {
      const int font = choose_font(0, "Title font: ", select_font("Arial", 12));
      const FontData chosen = get_font_data(font);
      record << "font " << (font != 0) << " " << chosen.face << " " << chosen.points << " " << chosen.bold << " "
             << chosen.italic << "\n";
      return 1;
    }
    if (id == Drawing) {
      const int window = create_window({.title = "Drawing", .x = 0.2, .y = 0.2, .width = 0.3, .height = 0.3,
                                        .style = WindowDrawing});
      const int target = start_autopaint(window);
      new_brush(target, rgb(0, 0, 255));
      draw_rectangle(target, 0.1, 0.1, 0.5, 0.5);
      new_pen(target, rgb(255, 0, 0), PenSolid, std::nullopt, 3);
      draw_line(target, 0.9, 0.9, 0.1, 0.9);
      end_autopaint(target);
      return 1;
    }
    return 0;
  };
  create_main_window({.title = "Second kit demo", .menu = &bar, .frame = {0.1, 0.1, 0.4, 0.4},
                      .close = [&](int) {
                        record << "close\n";
                        return 1;
                      },
                      .command = command});
  realwin_loop();
  record << "end\n";
  return 0;
}
