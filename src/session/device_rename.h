#pragma once
// Renaming a device record: the checks the user's typed name must pass, in their order,
// each refusal told through the notice seam. The caller saves the state on success.

#include <string_view>

#include "base/user_notice.h"
#include "discovery/discovery_state.h"

namespace zv {

enum class RenameResult { Renamed, TooLong, NotConvertible, NoRecord, NameExists, Empty };

// `recordIndex` is 1-based; 0 (a row without a record) keeps every name as it is.
// `utf8Name` as typed; stored as CP936 bytes, at most 31 of them. Refusals:
// more than 31 bytes "设备名称长度限制为1-31个字符，请重新输入.", a character CP936 cannot
// hold "设备名称由1-31个字符组成.", a name some record already has (this one included)
// "该用户名已经存在，请输入另外一个用户名.", empty "请输入用户名." (caption "注意!",
// warning icon, owned by `owner`).
RenameResult rename_device(DiscoveryState& s, int recordIndex, std::string_view utf8Name,
                           UserNotice& notice, std::string_view owner);

}  // namespace zv
