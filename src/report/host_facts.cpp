/*
 * Gathers the facts a report shows about this computer and process. read_host_facts is the only
 * function here that reads the running system: the host name, the real user id with the sudo and
 * pkexec variables, the login name, uname, /proc/cpuinfo and os-release. It hands each raw text to
 * a parser that needs no system, so the parsers can be tried on their own. Host and user names are
 * cut to kNameLimit bytes without splitting a UTF-8 character.
 */
#include "report/host_facts.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "transport/capture_library.h"

namespace zv {
namespace {

// Byte limit for the host and user names, applied through cut_utf8.
constexpr std::size_t kNameLimit = 80;
// More than any os-release file, and more than /proc/cpuinfo needs to reach its first
// model name.
constexpr std::size_t kReadLimit = 64 * 1024;

// A file that cannot be opened or read gives an empty string, because gcount is then 0; a longer
// file is cut at kReadLimit bytes.
std::string read_bounded(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kReadLimit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read early, and gcount holds the bytes actually read,
  // so the zero padding is dropped.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Strips spaces and tabs at both ends and a carriage return at the end, so lines ending in CRLF
// compare like LF lines.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A shell-style value of os-release: "double quoted" with backslash escapes, 'single
// quoted', or bare.
std::string unquote(std::string_view value) {
  value = trim(value);
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return std::string(value.substr(1, value.size() - 2));
  // A lone quote character or an unquoted value comes back as it is; for example a value of just
  // `"` returns `"`.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  value = value.substr(1, value.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash is dropped and the character after it is kept as is, so `"a\"b"` gives `a"b`; a
    // backslash in the last place has nothing after it and is kept.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// The value of `key` in an os-release text; empty when absent.
std::string release_value(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // On the last line without a newline, end is npos and substr takes the whole rest; text then
    // becomes empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The '=' must follow the key directly, so the key NAME matches neither "PRETTY_NAME=" nor
    // "NAMEX="; the first matching line wins.
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
      return unquote(line.substr(key.size() + 1));
  }
  return "";
}

// Parses leading decimal digits and moves `s` past them; when there are no digits or the number
// overflows int, it returns 0 and leaves `s` as it was.
int leading_number(std::string_view& s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc()) return 0;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return value;
}

std::string account_name(unsigned uid) {
  passwd entry{};
  passwd* found = nullptr;
  // When the entry does not fit this buffer, getpwuid_r fails and the name is empty.
  std::vector<char> buffer(16384);
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return "";
  return found->pw_name != nullptr ? found->pw_name : "";
}

// An unset variable gives an empty view; a set one views the environment's own storage.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// Example: "aé" is the bytes 61 C3 A9; cut to 2 bytes, text[2] is the continuation byte A9, so n
// backs off to 1 and the result is "a".
std::string cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  std::size_t n = bytes;
  // Back off continuation bytes (10xxxxxx) so the cut falls before a character's start.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

std::string os_name_from_release(std::string_view osRelease) {
  // A present, non-empty PRETTY_NAME alone decides; NAME and VERSION are then not read.
  if (std::string pretty = release_value(osRelease, "PRETTY_NAME"); !pretty.empty()) return pretty;
  std::string name = release_value(osRelease, "NAME");
  const std::string version = release_value(osRelease, "VERSION");
  // Without NAME the result is "Linux", even when VERSION is present.
  if (name.empty()) return "Linux";
  if (!version.empty()) name += " " + version;
  return name;
}

KernelVersion parse_kernel_release(std::string_view release) {
  KernelVersion v;
  // The pointer table lets one loop fill all three fields. "6.1.0-18-amd64" gives 6, 1 and 0,
  // stopping at '-'. "5.15" ends before the third number, so patch stays 0.
  int* parts[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (release.empty() || release.front() != '.') break;
      release.remove_prefix(1);
    }
    *parts[i] = leading_number(release);
  }
  return v;
}

int processor_type_of(std::string_view machine) {
  struct Row {
    std::string_view machine;
    int type;
  };
  // i686 reports 586, the same as i586.
  static constexpr Row kRows[] = {{"x86_64", 8664}, {"amd64", 8664}, {"i386", 386}, {"i486", 486},
                                  {"i586", 586},    {"i686", 586},   {"ia64", 2200}};
  for (const Row& row : kRows)
    if (row.machine == machine) return row.type;
  return 0;
}

std::string cpu_model_from_cpuinfo(std::string_view cpuinfo) {
  while (!cpuinfo.empty()) {
    const std::size_t end = cpuinfo.find('\n');
    const std::string_view line = cpuinfo.substr(0, end);
    cpuinfo = end == std::string_view::npos ? std::string_view() : cpuinfo.substr(end + 1);
    const std::size_t colon = line.find(':');
    // The key before the colon is trimmed, so "model name\t: X" matches; the first processor's
    // line wins.
    if (colon != std::string_view::npos && trim(line.substr(0, colon)) == "model name")
      return std::string(trim(line.substr(colon + 1)));
  }
  return "";
}

std::string desktop_user(const UserClues& clues) {
  const auto name_of = [&clues](unsigned uid) {
    return clues.nameOfUid != nullptr ? clues.nameOfUid(uid) : std::string();
  };
  // A user other than root is reported directly: the account name, or the uid as decimal text when
  // there is no account.
  if (clues.uid != 0) {
    const std::string name = name_of(clues.uid);
    return name.empty() ? std::to_string(clues.uid) : name;
  }
  // A SUDO_USER of "root" tells nothing new and is passed over.
  if (!clues.sudoUser.empty() && clues.sudoUser != "root") return std::string(clues.sudoUser);
  unsigned pkexecUid = 0;
  const auto [end, error] =
      std::from_chars(clues.pkexecUid.data(), clues.pkexecUid.data() + clues.pkexecUid.size(), pkexecUid);
  // PKEXEC_UID must be decimal digits to its end: "1000x" and 0 are rejected, and an id without an
  // account falls through to the login name.
  if (error == std::errc() && end == clues.pkexecUid.data() + clues.pkexecUid.size() && pkexecUid != 0)
    if (std::string name = name_of(pkexecUid); !name.empty()) return name;
  if (!clues.loginName.empty()) return std::string(clues.loginName);
  // The last resort is uid 0's account name, or the literal "root".
  const std::string root = name_of(0);
  return root.empty() ? "root" : root;
}

HostFacts read_host_facts() {
  HostFacts facts;
  char host[256] = {};
  // Passing size - 1 keeps the last byte zero, so a cut name still ends with a terminator.
  if (gethostname(host, sizeof host - 1) == 0) facts.hostName = cut_utf8(host, kNameLimit);

  char login[256] = {};
  // When getlogin_r fails, the login clue is empty.
  const std::string_view loginName = getlogin_r(login, sizeof login) == 0 ? std::string_view(login) : "";
  // The fields are filled in declaration order: uid, SUDO_USER, PKEXEC_UID, login name, then
  // account_name as the lookup function.
  facts.userName = cut_utf8(desktop_user({getuid(), environment("SUDO_USER"), environment("PKEXEC_UID"),
                                          loginName, account_name}),
                            kNameLimit);

  utsname system{};
  if (uname(&system) == 0) {
    facts.processorType = processor_type_of(system.machine);
    // The machine name comes first and the cpuinfo model is appended after it, giving for example
    // "x86_64, <model>".
    facts.processorName = system.machine;
    const KernelVersion kernel = parse_kernel_release(system.release);
    facts.osMajor = kernel.major;
    facts.osMinor = kernel.minor;
    facts.osBuild = kernel.patch;
  }
  if (const std::string model = cpu_model_from_cpuinfo(read_bounded("/proc/cpuinfo")); !model.empty())
    facts.processorName += (facts.processorName.empty() ? "" : ", ") + model;

  std::string osRelease = read_bounded("/etc/os-release");
  // Falls back to the second os-release path only when the first gave no text.
  if (osRelease.empty()) osRelease = read_bounded("/usr/lib/os-release");
  facts.osName = os_name_from_release(osRelease);
  facts.captureLibrary = capture_library_version();
  return facts;
}

}  // namespace zv
