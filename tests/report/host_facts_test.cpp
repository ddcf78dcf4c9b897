// Host facts: the readers of os-release, the kernel release and cpuinfo, the desktop user
// behind sudo or pkexec, and the facts of this machine.

#include <gtest/gtest.h>

#include "report/host_facts.h"

namespace zv {
namespace {

// Each case checks how a PRETTY_NAME value, quoted or not, wins over NAME and VERSION. Backslash
// escapes inside double quotes are undone. Comment lines are skipped. Without PRETTY_NAME, NAME
// and VERSION are joined by one space. A last line without a newline is still read. Keys must
// match whole, so PRETTY_NAME_X counts for nothing. With no usable key the name is "Linux".
TEST(HostFacts, OsNameFromOsRelease) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"\n", "Say \"hi\" \\ $HOME"},
      {"# comment\nNAME=Fedora\nVERSION=\"39 (Workstation)\"\n", "Fedora 39 (Workstation)"},
      {"NAME=Alpine", "Alpine"},
      {"PRETTY_NAME_X=no\nNAME_X=no\n", "Linux"},
      {"", "Linux"},
      {"PRETTY_NAME=\"\n", "\""},  // an unmatched quote is taken as it is
  };
  for (const auto& c : cases) EXPECT_EQ(os_name_from_release(c.text), c.name) << c.text;
}

TEST(HostFacts, KernelRelease) {
  const struct {
    const char* release;
    int major, minor, patch;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0}, {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133}, {"6.8", 6, 8, 0},
      {"", 0, 0, 0},               {"x.y", 0, 0, 0},  {"99999999999.1.2", 0, 0, 0}};
  for (const auto& c : cases) {
    const KernelVersion v = parse_kernel_release(c.release);
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.patch, c.patch) << c.release;
  }
}

// Machine names that aren't listed, such as aarch64, give 0. The model is the text after "model
// name" and its colon, and empty when that line is absent.
TEST(HostFacts, ProcessorNumberAndModel) {
  EXPECT_EQ(processor_type_of("x86_64"), 8664);
  EXPECT_EQ(processor_type_of("i686"), 586);
  EXPECT_EQ(processor_type_of("i386"), 386);
  EXPECT_EQ(processor_type_of("aarch64"), 0);
  EXPECT_EQ(cpu_model_from_cpuinfo("processor\t: 0\nvendor_id\t: X\nmodel name\t: Sim CPU @ 2.00GHz\n"),
            "Sim CPU @ 2.00GHz");
  EXPECT_EQ(cpu_model_from_cpuinfo("processor : 0\nBogoMIPS : 50.00\n"), "");
}

// Stands in for the account lookup: uid 0 and 1000 have names, any other uid has none (empty).
std::string account(unsigned uid) {
  switch (uid) {
    case 0: return "root";
    case 1000: return "alice";
    default: return "";
  }
}

// The expected names show the order of the clues. A nonzero uid is resolved by the lookup and the
// other clues are ignored ("mallory" loses to "alice"). A uid without an account comes back as its
// number. Under uid 0 a non-root sudo name wins, then a numeric pkexec id resolved by lookup, then
// the last name, and finally "root". A pkexec id with trailing garbage like "10x" is not used.
TEST(HostFacts, DesktopUserAlsoBehindSudo) {
  const struct {
    const char* what;
    UserClues clues;
    const char* user;
  } cases[] = {
      {"ordinary user", {1000, "mallory", "", "", account}, "alice"},
      {"user without account", {1234, "", "", "", account}, "1234"},
      {"sudo", {0, "bob", "", "carol", account}, "bob"},
      {"sudo from root", {0, "root", "", "carol", account}, "carol"},
      {"pkexec", {0, "", "1000", "", account}, "alice"},
      {"pkexec of a bad id", {0, "", "10x", "", account}, "root"},
      {"su in a login session", {0, "", "", "carol", account}, "carol"},
      {"root itself", {0, "", "", "", account}, "root"},
      {"no account lookup", {0, "", "", "", nullptr}, "root"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_user(c.clues), c.user) << c.what;
}

// The limit is in bytes: in "ab设备" the 2 bytes of "ab" plus 3 for 设 need 5, so a limit of 4 stops
// before 设.
TEST(HostFacts, NamesAreCutBetweenCharacters) {
  EXPECT_EQ(cut_utf8("abcdef", 4), "abcd");
  EXPECT_EQ(cut_utf8("ab设备", 4), "ab");  // 设 is 3 bytes: it does not fit whole
  EXPECT_EQ(cut_utf8("ab设备", 5), "ab设");
  EXPECT_EQ(cut_utf8("short", 80), "short");
}

// Reads the real machine, so it checks only non-empty values and bounds, not exact text.
TEST(HostFacts, OfThisMachine) {
  const HostFacts facts = read_host_facts();
  EXPECT_FALSE(facts.hostName.empty());
  EXPECT_FALSE(facts.userName.empty());
  EXPECT_LE(facts.hostName.size(), 80u);
  EXPECT_FALSE(facts.osName.empty());
  EXPECT_GT(facts.osMajor, 0);
  EXPECT_NE(facts.captureLibrary.find("libpcap"), std::string::npos) << facts.captureLibrary;
}

}  // namespace
}  // namespace zv
