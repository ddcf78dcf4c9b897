#pragma once
// The command-line front end's user notices: "[caption] text" on standard error. A box
// that asks before something that cannot be undone (Yes/No, OK/Cancel) is answered Yes/OK
// only by --yes; without it the question is asked on the terminal, and refused when there
// is none. Other boxes take their first button.

#include "base/user_notice.h"

namespace zv {

class CliNotice final : public UserNotice {
 public:
  NoticeAnswer show(const Notice& notice) override;
  void show_progress(const std::string& text) override;

  bool assumeYes = false;
  // The text of the last box that was no question, for a command's outcome document.
  std::string lastMessage;
};

}  // namespace zv
