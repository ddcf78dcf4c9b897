// The Turbo upgrade on the simulated adapters with the virtual clock.
#include "maintenance/turbo_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/bytes.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance_fixture.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills `length` bytes with i * 31 + seed, truncated to a byte; for example, seed 1 gives 1, 32,
// 63, 94.
Bytes pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return bytes;
}

class TurboUpgradeTest : public test::MaintenanceTest {
 protected:
  // Runs one TurboUpgrade on the fixture's Discovery and scan cycle and collects each progress
  // report. Automatic scanning is suspended from the road's construction. Every test using this
  // helper expects it back at 0 after run, whatever the result.
  int upgrade(const std::filesystem::path& imageFile, const std::filesystem::path& configFile) {
    TurboUpgrade road(d, cycle);
    EXPECT_EQ(cycle.autoScanSuspended, 1);
    const int result = road.run(imageFile, configFile, [&](const TurboProgress& p) { reports.push_back(p); });
    EXPECT_EQ(cycle.autoScanSuspended, 0);  // given back as soon as OK has run
    return result;
  }
  // Loader entries (0x887B, entry 0x10) the program sent, by code.
  std::vector<Bytes> loader_frames(std::uint8_t code) {
    // The size test guards the reads up to f[17]; bytes 12 and 13 are the EtherType of the
    // Ethernet frame.
    std::vector<Bytes> found;
    for (const Bytes& f : sent())
      if (f.size() > 17 && f[12] == 0x88 && f[13] == 0x7B && f[15] == 0x10 && f[17] == code) found.push_back(f);
    return found;
  }
  // The write record of the simulated adapter with localConfig.mac, holding what its loader stored
  // and committed and how often it was reset.
  sim::WriteRecord& writes() { return adapter(localConfig.mac).writes(); }

  // Tests set this adapter's faults before start(), because the adapter is built from this config
  // when it is attached.
  sim::AdapterConfig localConfig = hp10(sim::Family::Turbo, 1);
  // 2500 bytes make three chunks: two of 1024 bytes and one of 452.
  Bytes image = pattern(2500, 1);
  std::vector<TurboProgress> reports;
};

struct ConfigCase {
  const char* name;
  // flags is the commit word expected; each of its set bits is also the key of a module expected
  // to be written.
  std::size_t size;  // 0: no configuration file
  std::uint32_t flags;
};

class TurboConfigs : public TurboUpgradeTest, public ::testing::WithParamInterface<ConfigCase> {};

// The image always goes to module 0x100. Each configuration section named by the flags comes from
// a fixed range of the file: bytes 0-127 for 0x10, 128-383 for 0x20 and 448-959 for 0x80. The
// commit carries the flags once, and the adapter gets exactly one loader reset and one hardware
// reset.
TEST_P(TurboConfigs, WrittenAndVerified) {
  const ConfigCase& c = GetParam();
  start({nic(0, localConfig)});
  const Bytes config = pattern(c.size, 7);
  const auto imageFile = write_file("fw.img", image);
  const auto configFile = c.size != 0 ? write_file("fw.cfg", config) : std::filesystem::path();
  EXPECT_EQ(upgrade(imageFile, configFile), 1);
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kTurboUpgradeSucceeded});
  EXPECT_EQ(net.notice.shown[0].caption, "成功");

  std::map<std::uint32_t, Bytes> expected{{0x100, image}};
  if (c.flags & 0x10) expected[0x10] = Bytes(config.begin(), config.begin() + 128);
  if (c.flags & 0x20) expected[0x20] = Bytes(config.begin() + 128, config.begin() + 384);
  if (c.flags & 0x80) expected[0x80] = Bytes(config.begin() + 448, config.begin() + 960);
  EXPECT_EQ(writes().loaderModules, expected);
  EXPECT_EQ(writes().loaderCommits, std::vector<std::uint32_t>{c.flags});
  EXPECT_EQ(writes().loaderResets, 1u);
  EXPECT_EQ(writes().hardwareResets, 1u);
  // The image in three frames of 1054 bytes: 1024, 1024 and 452 bytes at 0, 1024, 2048.
  const auto chunks = loader_frames(0x81);
  // There are three chunk frames for the image plus one for each configuration section, hence
  // expected.size() + 2; for example, three_sections_960 has four modules and six chunk frames.
  // Every frame is 1054 bytes even when it carries 452, with a big-endian offset at 24 and a
  // length at 28.
  ASSERT_EQ(chunks.size(), expected.size() + 2);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks[i].size(), 1054u);
    EXPECT_EQ(get_be16(chunks[i].data() + 28), i < 2 ? 1024 : 452);
    EXPECT_EQ(get_be32(chunks[i].data() + 24), 1024 * i);
  }
  EXPECT_EQ(loader_frames(0x83).size(), expected.size());  // one checksum per part
  // The last progress report must show every chunk and every byte done.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().chunk, reports.back().chunks);
  EXPECT_EQ(reports.back().bytes, reports.back().totalBytes);
}

// A 960-byte file gives all three sections, while 1024 and 384 bytes give only 0x10 and 0x20.
INSTANTIATE_TEST_SUITE_P(Sizes, TurboConfigs,
                         ::testing::Values(ConfigCase{"no_configuration", 0, 0x100},
                                           ConfigCase{"three_sections_960", 960, 0x1B0},
                                           ConfigCase{"two_sections_1024", 1024, 0x130},
                                           ConfigCase{"two_sections_384", 384, 0x130}),
                         test::CaseName());

struct BadTurboFiles {
  const char* name;
  std::size_t imageSize;
  long configSize;  // -1: none; -2: a folder
  // When imagePathGiven is false, the test passes an empty path instead of writing an image file.
  bool imagePathGiven;
  std::vector<std::string> texts;
};

class TurboRefusal : public TurboUpgradeTest, public ::testing::WithParamInterface<BadTurboFiles> {};

// Every refusal happens before the first frame: the count of sent frames after the first scan does
// not grow, and the loader is never reset.
TEST_P(TurboRefusal, NothingIsSent) {
  const BadTurboFiles& c = GetParam();
  start({nic(0, localConfig)});
  const std::size_t before = sent().size();
  const auto imageFile = c.imagePathGiven ? write_file("fw.img", pattern(c.imageSize, 1)) : std::filesystem::path();
  std::filesystem::path configFile;
  if (c.configSize >= 0) configFile = write_file("fw.cfg", pattern(static_cast<std::size_t>(c.configSize), 2));
  if (c.configSize == -2) configFile = files;
  EXPECT_EQ(upgrade(imageFile, configFile), 0);
  EXPECT_EQ(notices(), c.texts);
  EXPECT_EQ(sent().size(), before);
  EXPECT_EQ(writes().loaderResets, 0u);
}

// An empty image and one shorter than kMinTurboImageSize are refused as unopenable. So are
// configuration files of 383 or 1025 bytes and a folder. Each of these is followed by the
// failed-sending text.
INSTANTIATE_TEST_SUITE_P(
    Files, TurboRefusal,
    ::testing::Values(
        BadTurboFiles{"no_image_chosen", 0, -1, false, {texts::kNoImageFile}},
        BadTurboFiles{"empty_image", 0, -1, true, {texts::kCannotOpenImage, texts::kImageSendingFailed}},
        BadTurboFiles{"image_shorter_than_a_chunk", kMinTurboImageSize - 1, -1, true,
                      {texts::kCannotOpenImage, texts::kImageSendingFailed}},
        BadTurboFiles{"short_configuration", 2500, 383, true, {texts::kCannotOpenConfig, texts::kImageSendingFailed}},
        BadTurboFiles{"long_configuration", 2500, 1025, true, {texts::kCannotOpenConfig, texts::kImageSendingFailed}},
        BadTurboFiles{"configuration_is_a_folder", 2500, -2, true, {texts::kCannotOpenConfig, texts::kImageSendingFailed}}),
    test::CaseName());

// The adapter refuses chunk 1 once. The same frame is resent with only its first six bytes, the
// destination, changed to kSecondaryLoaderMac, and the later chunks go there too. Four frames thus
// carry three chunks, the image is still stored whole, and the NIC record takes the new address.
TEST_F(TurboUpgradeTest, RefusedChunkGoesOnceMoreToTheLoaderAddress) {
  localConfig.faults.errorOnChunk = 1;
  start({nic(0, localConfig)});
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 1);
  const auto chunks = loader_frames(0x81);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(mac_at(chunks[0].data()), localConfig.mac);
  EXPECT_EQ(chunks[1], [&] { Bytes f = chunks[0]; std::copy(kSecondaryLoaderMac.begin(), kSecondaryLoaderMac.end(), f.begin()); return f; }());
  EXPECT_EQ(mac_at(chunks[3].data()), kSecondaryLoaderMac);
  EXPECT_EQ(writes().loaderModules.at(0x100), image);
  EXPECT_EQ(d.transport.nicRecords[0].localMac, kSecondaryLoaderMac);  // until the next scan
}

// The reply to request 2 comes 30 ms late. The road must wait and match it to its own chunk rather
// than resend, so exactly three chunk frames go out and none goes to the loader address.
TEST_F(TurboUpgradeTest, LateReplyIsWaitedForAndTakenForItsOwnChunk) {
  localConfig.faults.transfer.lateRequest = 2;
  localConfig.faults.transfer.lateMs = 30;
  start({nic(0, localConfig)});
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 1);
  EXPECT_EQ(loader_frames(0x81).size(), 3u);  // nothing sent twice, nothing to the loader address
  for (const Bytes& f : sent()) EXPECT_NE(mac_at(f.data()), kSecondaryLoaderMac);
}

TEST_F(TurboUpgradeTest, RepeatedReplyIsNotCreditedToALaterChunk) {
  // Chunk 2's reply comes again while chunk 4 waits, after chunk 4's own; chunk 5 is
  // refused once. Taken for chunk 5, the repeat would leave chunk 5 unwritten.
  image = pattern(6000, 3);
  // 6000 bytes make six chunks, five of 1024 and one of 880. The single refusal of chunk 5 adds
  // one resend, giving seven chunk frames, and the stored image must match whole.
  localConfig.faults.transfer.repeatRequest = 2;
  localConfig.faults.transfer.lateMs = 25;
  localConfig.faults.errorOnChunk = 5;
  start({nic(0, localConfig)});
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 1);
  EXPECT_EQ(writes().loaderModules.at(0x100), image);
  EXPECT_EQ(loader_frames(0x81).size(), 7u);
}

// After two requests the adapter stops answering. The road must give up with the no-response text
// within 4 s of the virtual clock, and it never sends a frame with code 0x82.
TEST_F(TurboUpgradeTest, SilentAdapterEndsWithoutResponseWithinABound) {
  localConfig.faults.transfer.silentAfter = 2;
  start({nic(0, localConfig)});
  const std::uint64_t begin = net.clock.now_us();
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{texts::kNoResponse, texts::kImageSendingFailed}));
  EXPECT_LE(net.clock.now_us() - begin, 4'000'000u);
  EXPECT_TRUE(loader_frames(0x82).empty());
}

// An AV adapter on the NIC is refused with kCannotUpgrade alone, and nothing more is sent.
TEST_F(TurboUpgradeTest, OnlyATurboAdapterIsUpgradedHere) {
  start({nic(0, av(1))});
  const std::size_t before = sent().size();
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 0);
  EXPECT_EQ(notices(), std::vector<std::string>{texts::kCannotUpgrade});
  EXPECT_EQ(sent().size(), before);
}

// The adapter spoils the upgrade after taking the chunks: it refuses the commit, or it
// stored a chunk wrong (only the checksum it computes shows that). The road fails with its
// text, never says it succeeded, and does not restart the adapter into what it holds.
struct SpoiltCase {
  const char* name;
  void (*fault)(sim::TransferFaults&);
  const char* text;
};

class TurboSpoilt : public TurboUpgradeTest, public ::testing::WithParamInterface<SpoiltCase> {};

// Only the last notice is fixed per case; the success text must not appear anywhere in the list.
TEST_P(TurboSpoilt, FailsWithItsTextNeverWithSuccess) {
  GetParam().fault(localConfig.faults.transfer);
  start({nic(0, localConfig)});
  EXPECT_EQ(upgrade(write_file("fw.img", image), {}), 0);
  const std::vector<std::string> shown = notices();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), GetParam().text);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(texts::kTurboUpgradeSucceeded)), 0);
  EXPECT_EQ(writes().hardwareResets, 0u);
}

// A refused commit must end in kCommitFailed, and a wrongly stored chunk in
// kImageVerificationFailed.
INSTANTIATE_TEST_SUITE_P(
    Answers, TurboSpoilt,
    ::testing::Values(SpoiltCase{"commit_refused", [](sim::TransferFaults& f) { f.refuseFinal = true; },
                                 texts::kCommitFailed},
                      SpoiltCase{"chunk_stored_wrong", [](sim::TransferFaults& f) { f.corruptWrite = 2; },
                                 texts::kImageVerificationFailed}),
    test::CaseName());

// The checksum XORs little-endian 32-bit words, pads the last partial word with zeros and inverts
// the result. For example, 01 02 03 04 05 gives the words 0x04030201 and 0x00000005. With no data
// the XOR is 0, so the result is all ones.
TEST(LoaderChecksum, CompletesTheLastWordWithZeros) {
  const Bytes data{0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(loader_checksum(data), ~(0x04030201u ^ 0x00000005u));
  EXPECT_EQ(loader_checksum({}), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zv
