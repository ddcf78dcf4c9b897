/*
 * Shows a one-button notice through the transport's user notice and returns the answer.
 */
#include "keys/key_operations.h"

namespace zv {

NoticeAnswer KeyOperations::tell(const char* text, const char* caption, NoticeIcon icon,
                                 const std::string& owner) {
  return notice().show({text, caption, icon, NoticeButtons::Ok, owner});
}

}  // namespace zv
