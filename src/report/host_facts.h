#pragma once
// What the report says about the computer: its name, the desktop user, the processor,
// the operating system and the capture library. Read from the running Linux system by
// read_host_facts; the parsers below take the files' text so they can be tried alone.

#include <string>
#include <string_view>

namespace zv {

struct HostFacts {
  std::string hostName;  // at most 80 bytes
  std::string userName;  // the desktop user, also when the program runs through sudo
  // The processor kind as the number the report has always printed (586 for a 32-bit x86,
  // 8664 for x86-64, 0 for others), and what the system calls it ("x86_64, <model>").
  int processorType = 0;
  std::string processorName;
  std::string osName;  // "Debian GNU/Linux 12 (bookworm)"
  int osMajor = 0, osMinor = 0, osBuild = 0;  // of the kernel release, "6.1.0-18-amd64"
  std::string captureLibrary;  // the capture library's own version text
};

// The facts of this computer and process. Never fails: what cannot be read stays empty
// (or 0).
HostFacts read_host_facts();

// The operating system's name from the text of /etc/os-release: PRETTY_NAME, else NAME
// and VERSION, else "Linux". Quotes and backslash escapes are undone.
std::string os_name_from_release(std::string_view osRelease);

struct KernelVersion {
  int major = 0, minor = 0, patch = 0;
};
// The leading numbers of a kernel release text; missing or unreadable ones are 0.
KernelVersion parse_kernel_release(std::string_view release);

// The report's processor number for a machine name of uname.
int processor_type_of(std::string_view machine);

// The first "model name" of /proc/cpuinfo's text; empty when there is none.
std::string cpu_model_from_cpuinfo(std::string_view cpuinfo);

// How the desktop user is found. The process's real user, unless that is root: then the
// user who ran sudo (SUDO_USER), the one pkexec ran for (PKEXEC_UID), the login name of
// the session, and only then root itself.
struct UserClues {
  unsigned uid = 0;
  std::string_view sudoUser;   // $SUDO_USER
  std::string_view pkexecUid;  // $PKEXEC_UID
  std::string_view loginName;  // getlogin()
  // The account name of a user id; empty when there is none.
  std::string (*nameOfUid)(unsigned uid) = nullptr;
};
std::string desktop_user(const UserClues& clues);

// `text` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string cut_utf8(std::string_view text, std::size_t bytes);

}  // namespace zv
