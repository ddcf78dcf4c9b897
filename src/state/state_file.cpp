/*
 * Saves and loads the program's state file. save_state encodes the station blocks, device records,
 * currentNic and the device list's layout, writes them to a temporary file, flushes it and renames
 * it over the state file. load_state decodes the file into a separate StateFile first and copies
 * into the live tables only when decoding found no fault. A file with a fault is renamed aside and
 * the tables are reset, while a file that cannot be opened just resets them. reset_state gives the
 * shared empty state.
 */
#include "state/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "base/file_descriptor.h"
#include "base/file_writes.h"
#include "language/translation.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"

namespace zv {
namespace {

// Every notice here has the same text, Ok button and owner; callers choose only the caption and
// the icon.
void show_unexpected_error(StateContext& context, const char* caption, NoticeIcon icon) {
  context.transport.notice().show(
      Notice{kUnexpectedErrorText, caption, icon, NoticeButtons::Ok, kMainPageOwner});
}

}  // namespace

// The old state file is touched only by the final rename, so any failure before it leaves that
// file as it was.
SaveResult save_state(StateContext& context) {
  RecordTables& d = context.records;
  // Returning here, before the encoder, keeps the old file and reports NothingToSave rather than
  // Failed.
  if (d.deviceCount == 0) return SaveResult::NothingToSave;
  const auto bytes = encode_state_file(context.transport.currentNic, d.stationBlocks, d.deviceCount,
                                       d.deviceRecords, context.deviceList.list_layout());
  // A count the file could not hold is never written: the file would not load again.
  if (bytes.empty()) return SaveResult::Failed;

  // Because the temporary file sits in the same folder, the rename stays within one filesystem.
  const std::filesystem::path temporary = context.stateFile.string() + ".tmp";
  ::unlink(temporary.c_str());  // a leftover of an interrupted save
  // O_EXCL and O_NOFOLLOW refuse an existing file or symlink at the temporary path. That is why
  // the unlink above must come first: otherwise a leftover would make every later save fail.
  FileDescriptor fd(::open(temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return SaveResult::Failed;
  // The mode given to open is reduced by the process umask, so fchmod sets 0600 again explicitly.
  if (::fchmod(fd.get(), 0600) != 0 || !write_all(fd.get(), bytes)) {
    fd.close();
    ::unlink(temporary.c_str());
    return SaveResult::Failed;
  }
  // The flush result is checked only after close, so the descriptor is released either way.
  const bool synced = flush_to_disk(fd.get()) == 0;
  if (!fd.close() || !synced) {
    ::unlink(temporary.c_str());
    show_unexpected_error(context, N_("错误"), NoticeIcon::Error);
    return SaveResult::Failed;
  }
  // The hook runs with the complete temporary file in place and the old state file untouched.
  if (context.beforeReplace) context.beforeReplace();
  if (::rename(temporary.c_str(), context.stateFile.c_str()) != 0) {
    ::unlink(temporary.c_str());
    show_unexpected_error(context, N_("错误"), NoticeIcon::Error);
    return SaveResult::Failed;
  }
  // Its result is not checked: the save counts as done once the rename succeeded.
  sync_folder(context.stateFile.parent_path());
  return SaveResult::Saved;
}

// The descriptor closes at the end of the inner scope, before decoding, and at most
// kStateFileMaxSize bytes are read.
std::optional<StateFileFault> read_state_file(const std::filesystem::path& file, StateFile& state) {
  std::vector<std::uint8_t> bytes;
  {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // A file that cannot be opened gives nullopt, which load_state treats as no file.
    if (fd.get() < 0) return std::nullopt;
    // A read error counts as a file that ends there.
    if (!read_up_to(fd.get(), kStateFileMaxSize, bytes)) bytes.clear();
  }
  // An empty buffer, for example after a read error, decodes as ShortRead at the version.
  return decode_state_file(bytes, state);
}

LoadOutcome load_state(StateContext& context) {
  LoadOutcome outcome;
  // The StateFile holds the 131928-byte station table and every record slot, so it is allocated
  // rather than placed on the stack.
  auto file = std::make_unique<StateFile>();
  file->layout = context.deviceList.list_layout();
  const auto fault = read_state_file(context.stateFile, *file);
  // With no file the outcome stays NoFile and the tables are emptied.
  if (!fault) {
    reset_state(context);
    return outcome;
  }
  outcome.fault = *fault;
  // Only a fault-free decode reaches the live tables, so a partly read file never mixes with the
  // current ones.
  if (outcome.fault == StateFileFault::None) {
    RecordTables& d = context.records;
    context.transport.currentNic = file->currentNic;
    d.stationBlocks = file->stationBlocks;
    d.deviceCount = file->deviceCount;
    d.deviceRecords = file->deviceRecords;  // entries past the count were read as zero
    context.deviceList.apply_list_layout(file->layout);
    outcome.result = LoadResult::Loaded;
    return outcome;
  }

  outcome.result = LoadResult::KeptAside;
  // The file is renamed before the reset, so a later save cannot overwrite it; the path is empty
  // when the rename failed.
  outcome.keptAsidePath = keep_aside(context.stateFile, kKeptAsideInfix);
  reset_state(context);
  // ShortRead and NegativeCurrentNic fall through here and show no notice.
  if (outcome.fault == StateFileFault::OldVersion)
    show_unexpected_error(context, N_("注意!"), NoticeIcon::Warning);
  else if (outcome.fault == StateFileFault::BadDeviceCount)
    show_unexpected_error(context, N_("错误"), NoticeIcon::Warning);
  return outcome;
}

void reset_state(StateContext& context) {
  context.transport.open_all_nics();
  RecordTables& d = context.records;
  for (StationBlock& block : d.stationBlocks) {
    block = StationBlock{};
    // Each block is zeroed first, then given the default password text as its network name.
    set_fixed_text(block.networkName, kAvDefaultNetworkPassword);
    block.stationCount = 0;
  }
  std::fill(d.deviceRecords.begin(), d.deviceRecords.end(), DeviceRecord{});
  d.deviceCount = 0;
  context.transport.currentNic = 0;
}

}  // namespace zv
