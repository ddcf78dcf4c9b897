/*
 * Checks a typed device name and stores it in a record's fixed name field. It converts the name to
 * CP936, then checks the byte length, the record index, uniqueness and emptiness in that order; a
 * failed check ends the rename.
 */
#include "session/device_rename.h"

#include <string>

#include "language/translation.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

constexpr std::size_t kNameMaxBytes = 31;

// Every refusal shows a warning captioned "注意!". With owned false, the notice carries no owner.
RenameResult refuse(UserNotice& notice, std::string_view owner, const char* text, RenameResult result,
                    bool owned = true) {
  notice.show({text, N_("注意!"), NoticeIcon::Warning, NoticeButtons::Ok, owned ? std::string(owner) : ""});
  return result;
}

}  // namespace

RenameResult rename_device(DiscoveryState& s, int recordIndex, std::string_view utf8Name,
                           UserNotice& notice, std::string_view owner) {
  const std::optional<std::string> name = utf8_to_cp936_strict(utf8Name);
  // Conversion and length refusals pass owned = false, unlike the later refusals.
  if (!name)
    return refuse(notice, owner, N_("设备名称由1-31个字符组成."), RenameResult::NotConvertible, false);
  if (name->size() > kNameMaxBytes)
    return refuse(notice, owner, N_("设备名称长度限制为1-31个字符，请重新输入."), RenameResult::TooLong, false);
  // A bad index, including 0, returns NoRecord with no notice, and only after the name's text
  // checks have passed.
  if (recordIndex < 1 || recordIndex > s.deviceCount || recordIndex > kMaxDeviceRecords)
    return RenameResult::NoRecord;
  // A match on any record, the one being renamed included, refuses, so renaming to the current
  // name gives NameExists.
  if (find_device_by_name(s, *name) != 0)
    return refuse(notice, owner, N_("该用户名已经存在，请输入另外一个用户名."), RenameResult::NameExists);
  // An empty name reaches this check only when find_device_by_name did not match it.
  if (name->empty()) return refuse(notice, owner, N_("请输入用户名."), RenameResult::Empty);
  // recordIndex is 1-based; the array is 0-based.
  set_fixed_text(s.deviceRecords[static_cast<std::size_t>(recordIndex - 1)].name, *name);
  return RenameResult::Renamed;
}

}  // namespace zv
