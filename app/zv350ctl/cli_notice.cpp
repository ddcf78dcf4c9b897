#include "cli_notice.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "language/translation.h"

namespace zv {
namespace {

bool is_question(NoticeButtons buttons) {
  return buttons == NoticeButtons::YesNo || buttons == NoticeButtons::OkCancel ||
         buttons == NoticeButtons::YesNoCancel;
}

NoticeAnswer agree(NoticeButtons buttons) {
  return buttons == NoticeButtons::OkCancel ? NoticeAnswer::Ok : NoticeAnswer::Yes;
}

NoticeAnswer refuse(NoticeButtons buttons) {
  return buttons == NoticeButtons::OkCancel ? NoticeAnswer::Cancel : NoticeAnswer::No;
}

// Asks on the controlling terminal; false when there is none or no "y" came back.
bool ask_terminal() {
  if (::isatty(STDIN_FILENO) == 0) return false;
  std::fprintf(stderr, "continue? [y/N] ");
  std::fflush(stderr);
  char line[16] = {};
  if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
  return line[0] == 'y' || line[0] == 'Y';
}

// Sentences printed beside the roads' texts that say too little on their own.
struct Explanation {
  std::string_view text;
  const char* explanation;
};
constexpr Explanation kExplanations[] = {
    {"无法设置远程设备的NMK!",  // not translated: compared with the road's original
     "no adapter took the network key sent under the typed device password: check that it is the password "
     "printed on the new adapter and that the adapter is plugged in on the same mains wiring"},
};

}  // namespace

NoticeAnswer CliNotice::show(const Notice& notice) {
  // The roads pass their texts as written; they are read in the program's language.
  const std::string text = translate(notice.text);
  std::fprintf(stderr, "[%s] %s\n", translate(notice.caption).c_str(), text.c_str());
  for (const Explanation& e : kExplanations)
    if (notice.text == e.text) std::fprintf(stderr, "zv350ctl: %s\n", translate(e.explanation));
  if (!is_question(notice.buttons)) {
    lastMessage = text;
    return default_answer(notice.buttons);
  }
  if (assumeYes || ask_terminal()) return agree(notice.buttons);
  if (::isatty(STDIN_FILENO) == 0) std::fprintf(stderr, "zv350ctl: not confirmed (no terminal; --yes answers)\n");
  return refuse(notice.buttons);
}

void CliNotice::show_progress(const std::string& text) {
  std::fprintf(stderr, "%s\n", translate(text).c_str());
}

}  // namespace zv
