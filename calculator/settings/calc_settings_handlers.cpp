// The handlers of the settings and of the documentation, under the names the
// shell's dispatchers run.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "calc_help.h"
#include "calc_settings.h"

#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace calc_settings {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;

namespace {

// The first argument of the keyword just parsed, without trailing blanks.
std::string first_argument() { return cs::nb_arg > 0 ? lsu::trim(cs::arg_string(1)) : std::string(); }

// A word beginning with ZOLTA (the laboratory) or TABULON opens the program's
// web site; another word a page named in the settings, else the address typed.
void web_request() {
  const std::string wanted = lsu::trim(cs::web_address);
  const std::string word = lsu::u_case(wanted);
  std::string address = wanted;
  if (word.starts_with("ZOLTA") || word.starts_with("TABULON")) {
    address = identity.web_site;
  } else {
    for (int i = 0; i < web_address_table.count; ++i)
      if (lsu::trim(web_address_table.name[std::size_t(i)]) == word) {
        address = web_address_table.address[std::size_t(i)];
        break;
      }
  }
  launch_browser(address);
}

void news_request() {
  const std::string a = first_argument();
  news_year = a.empty() ? "all" : a.substr(0, std::min<std::size_t>(4, a.size()));
  calc_help::write_tabulon_news("screen");
}


// Lines to the screen and the log, in order.
void say(std::initializer_list<std::string_view> lines) {
  for (const std::string_view l : lines) calc_shell::write_screen_and_log(l);
}

// Points the log channel at a document's file for the time of the writing.
void write_document(const char* file, void (*body)()) {
  namespace ru = runtime_units;
  ru::close(cs::log_unit);
  std::string why;
  if (ru::open(cs::log_unit, file, {.status = "replace"}, &why) != 0) calc_shell::stop_on_log_open_error(file, why);
  calc_help::write_program_header();
  body();
  if (ru::close(cs::log_unit, "keep", &why) != 0) {
    calc_shell::open_log(true);
    calc_shell::report_unwritable_output(file, why);
    return;
  }
  calc_shell::open_log(true);
}

void manual_document() {
  write_document("TABULON_manual.txt", [] {
    if (cs::help_topics_count == cs::keyword_count) calc_help::write_program_presentation();
    calc_help::write_keyword_help();
    say({"", " >>> List of TABULON commands line arguments :", "     -----------------------------------------", ""});
    calc_help::write_command_line_arguments_help();
  });
  say({" ", "   TABULON manual stored in TABULON_manual.txt file. ", " "});
  calc_help::write_program_header();
}

void cla_document() {
  write_document("TABULON_cla.txt", [] {
    calc_shell::write_screen_and_log("");
    calc_shell::write_screen_and_log(" >>> List of TABULON commands line arguments :");
    calc_shell::write_screen_and_log("     ----------------------------------------");
    calc_shell::write_screen_and_log("");
    calc_help::write_command_line_arguments_help();
  });
  say({" ", "   TABULON commands line arguments stored in TABULON_cla.txt file. ", " "});
  calc_help::write_program_header();
}

void news_document() {
  write_document("TABULON_news.txt", [] {
    calc_shell::write_screen_and_log("");
    calc_help::write_tabulon_news("screen");
  });
  calc_shell::write_screen_and_log(" ");
  calc_shell::write_screen_and_log("   TABULON news in TABULON_news.txt file. ");
  calc_shell::write_screen_and_log(" ");
  calc_help::write_program_header();
}

// The first word of a typed line replaced by its shortcut's command, in the
// case the settings file gives it (its file names keep their case).
void expand_user_shortcut() {
  const std::string line = lsu::trim(lsu::adjustl(cs::input_line));
  const std::string word = lsu::u_case(line.substr(0, std::min(line.find(' '), std::size_t(32))));
  for (int k = 0; k < user_shortcut_table.count; ++k) {
    if (lsu::u_case(lsu::trim(user_shortcut_table.name[std::size_t(k)])) != word) continue;
    cs::input_line = lsu::trim(user_shortcut_table.command[std::size_t(k)]);
    return;
  }
}

// The words of the command line after the first, its options taken out, upper-cased.
std::vector<std::string> later_arguments() {
  std::vector<std::string> args;
  for (std::size_t i = 1; i < cs::command_words.size(); ++i) args.push_back(lsu::u_case(cs::command_words[i]));
  return args;
}

// A document asked for on the command line: the log channel on its file, the
// program header and the document, whose last lines end the run (in failure
// when it named what it could not document).
[[noreturn]] void command_line_document(const char* file, void (*body)()) {
  namespace ru = runtime_units;
  ru::close(cs::log_unit);
  std::string why;
  if (ru::open(cs::log_unit, file, {.status = "replace"}, &why) != 0) calc_shell::stop_on_log_open_error(file, why);
  calc_help::write_program_header();
  body();
  calc_shell::stop_program(calc_shell::normal_stop_status());
}

// The manual of the command line: the help of the keywords named after MAN or
// HELP, or, without any, the presentation, the help of every keyword and the
// command-line arguments with the closing note.
void write_help() {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_help");
  const bool all = cs::help_topics_count == cs::keyword_count;
  if (all) calc_help::write_program_presentation();
  calc_help::write_keyword_help();
  if (!all) return;
  say({" >>> List of TABULON commands line arguments :", "     ----------------------------------------", ""});
  calc_help::write_command_line_arguments_help();
  say({" ", " ", "   TABULON manual stored in TABULON_manual.txt file. ", " "});
}

void command_line_manual() {
  const std::vector<std::string> names = calc_shell::help_names(later_arguments());
  if (!names.empty()) {
    cs::help_topics_count = std::min<int>(cs::keyword_count, int(names.size()));
    for (int i = 0; i < cs::help_topics_count; ++i) cs::help_topics[std::size_t(i)] = names[std::size_t(i)];
  }
  command_line_document("TABULON_manual.txt", write_help);
}

void command_line_news() {
  const std::vector<std::string> a = later_arguments();
  news_year = a.empty() ? "all" : a[0].substr(0, std::min<std::size_t>(4, a[0].size()));
  command_line_document("TABULON_news.txt", [] {
    calc_help::write_tabulon_news("text");
    say({"", "TABULON news are stored in the TABULON_news.txt file.", ""});
  });
}

void command_line_cla() {
  command_line_document("TABULON_cla.txt", [] {
    say({"", " >>> List of TABULON commands line arguments :", "     -----------------------------------------", ""});
    calc_help::write_command_line_arguments_help();
    say({"", "TABULON commands line arguments are stored in the TABULON_cla.txt file.", ""});
  });
}

void command_line_keys() { command_line_document("TABULON_keys.txt", calc_shell::write_keys_file_and_stop); }

// The HTML user's guide of the command line, shown in the browser with
// browse: no redirection of the log, the program header, the guide; the run ends.
[[noreturn]] void write_tabulon_HTML(bool browse) {
  calc_help::write_program_header();
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "write_tabulon_HTML");
  cs::html_browse = browse;
  calc_help::create_TABULON_HTML();
  calc_shell::write_screen_and_log(" ");
  calc_shell::write_screen_and_log(" ");
  calc_shell::stop_program(calc_shell::normal_stop_status());
}

void expert_help() {
  if (cs::expert_mode) calc_help::write_expert_help();
}

}  // namespace

void register_settings_handlers() {
  using calc_shell::register_handler;
  register_handler("init_settings_defaults", init_settings_defaults);
  register_handler("read_ini_settings_file", read_ini_settings_file);
  register_handler("say_unused_settings_lines", say_unused_settings_lines);
  cs::X_Pattern_Range = [](float& x_min, float& x_max) { x_min = x_pattern.xmin, x_max = x_pattern.xmax; };
  register_handler("write_debug_settings", write_debug_settings);
  register_handler("write_settings_list", write_settings_list);
  register_handler("SETTING", write_settings_list);
  register_handler("SETTINGS", write_settings_list);
  // A path given with SET stands for the program of the settings file from then on.
  register_handler("keep_external_application", [] {
    const auto take = [](const std::string& given, std::string& path, bool& found) {
      if (lsu::is_blank(given)) return;
      path = lsu::trim(given);
      found = true;
    };
    take(cs::external_applications.editor, applications.editor, applications.EDITOR_found);
    take(cs::external_applications.browser, applications.browser, applications.BROWSER_found);
    take(cs::external_applications.pdflatex, applications.pdflatex, applications.PDFLATEX_found);
  });
  register_handler("EDIT", [] {
    if (calc_shell::flag("EDIT")) launch_editor();
  });
  register_handler("WEB", web_request);
  register_handler("INTERNET", web_request);
  for (const char* k : {"UPDATE", "DOWNLOAD"})
    register_handler(k, [] {
      // The run ends here; from the command line, in failure when the page could not be opened.
      launch_browser(identity.download_address);
      calc_shell::stop_program(calc_shell::normal_stop_status());
    });
  calc_help::register_help_handlers();
}

}  // namespace calc_settings

namespace calc_help {

void register_help_handlers() {
  using calc_shell::register_handler;
  register_handler("write_program_header", write_program_header);
  register_handler("write_keyword_help", write_keyword_help);
  register_handler("HELP", write_keyword_help);
  register_handler("MAN", write_keyword_help);
  register_handler("HELP_EXPERT", calc_settings::expert_help);
  register_handler("MAN_EXPERT", calc_settings::expert_help);
  register_handler("&HELP_EXPERT", write_expert_help);
  register_handler("&MAN_EXPERT", write_expert_help);
  register_handler("write_command_line_arguments_help", write_command_line_arguments_help);
  register_handler("write_program_presentation", write_program_presentation);
  register_handler("HEADER", write_program_presentation);
  register_handler("HEAD", write_program_presentation);
  // The keyword's parser has taken its BROWSE, read whole or line by line.
  register_handler("create_TABULON_HTML", create_TABULON_HTML);
  for (const char* k : {"MAN_HTML", "HTML_MAN", "HTML"}) register_handler(k, create_TABULON_HTML);
  register_handler("NEWS", calc_settings::news_request);
  register_handler("expand_user_shortcut", calc_settings::expand_user_shortcut);
  register_handler("command_line_HELP", calc_settings::command_line_manual);
  register_handler("command_line_CLA", calc_settings::command_line_cla);
  for (const char* k : {"command_line_KEY", "command_line_KEYS"}) register_handler(k, calc_settings::command_line_keys);
  register_handler("command_line_NEWS", calc_settings::command_line_news);
  register_handler("command_line_HTML", [] { calc_settings::write_tabulon_HTML(false); });
  register_handler("command_line_HTML_BROWSE", [] { calc_settings::write_tabulon_HTML(true); });
  register_handler("start_menu_3", calc_settings::manual_document);
  register_handler("start_menu_5", calc_settings::cla_document);
  register_handler("start_menu_6", calc_settings::news_document);
  register_handler("start_menu_7", [] { calc_settings::launch_browser(calc_settings::identity.web_site); });
}

}  // namespace calc_help
