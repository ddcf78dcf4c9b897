// The check on a simulated network after a scan: what it finds, and that getting there
// sent nothing that changes an adapter.

#include <gtest/gtest.h>

#include "audit/network_audit.h"
#include "hpav/vendor_frame.h"
#include "session/session_fixture.h"

namespace zv::test {
namespace {

class AuditSession : public SessionTest {};

TEST_F(AuditSession, TheHomeNetworkIsPublicAndNothingChangingWasSent) {
  open("av-home");
  page->start();
  run_cycles(2);
  const auto findings = audit_network(session->records(), session->transport.currentNic);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].id, "public-network");

  const std::uint16_t changing[] = {mmtype::SET_KEY, mmtype::WRITE_MEMORY, mmtype::WRITE_MODULE,
                                    mmtype::COMMIT_MODULES, mmtype::START_IMAGE, mmtype::RESTORE_DEFAULTS};
  const auto& sent = env->backend.sent("sim0");
  ASSERT_FALSE(sent.empty());
  for (const auto& frame : sent) {
    ASSERT_GE(frame.size(), 17u);
    if (frame[12] != 0x88 || frame[13] != 0xE1) continue;
    const auto type = static_cast<std::uint16_t>(frame[15] | frame[16] << 8);
    for (const std::uint16_t c : changing) EXPECT_NE(type, c);
  }
}

}  // namespace
}  // namespace zv::test
