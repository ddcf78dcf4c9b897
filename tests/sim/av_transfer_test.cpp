// HomePlug AV transfers: the parameter block read in chunks, and the write paths
// (modules with COMMIT_MODULES, memory with START_IMAGE), with what the adapter kept.

#include <gtest/gtest.h>

#include "pib/pib_checker.h"
#include "sim/sim_keys.h"
#include "sim_test_support.h"

namespace zv::sim::test {
namespace {

constexpr std::uint16_t kReadModule = 0xA024, kWriteModule = 0xA020, kWriteMemory = 0xA004,
                        kCommitModules = 0xA028, kStartImage = 0xA00C;

// Read payload: the module byte, a zero byte, a 16-bit length and a 32-bit offset, all
// little-endian.
Bytes read_request(std::uint8_t module, std::uint16_t length, std::uint32_t offset) {
  Bytes p{module, 0x00};
  append_le(p, length, 2);
  append_le(p, offset, 4);
  return vendor_request(kLocalMac, kPcMac, kReadModule, p);
}

// Reads a module the way the program does: 1024 at a time, the total from the block's own
// length field. Every chunk's checksum must hold.
Bytes read_parameter_block(SimulatedWire& wire, int* chunks = nullptr) {
  Bytes block;
  // Assumes 1024 until the first chunk arrives, then takes the real total from the 16-bit field at
  // block offset 4.
  std::size_t total = 1024;
  int count = 0;
  while (block.size() < total) {
    // Asks for at most 1024 bytes, fewer for the last chunk. For 15560 bytes that is 15 full
    // chunks plus one of 200, 16 in all.
    const auto want = static_cast<std::uint16_t>(std::min<std::size_t>(1024, total - block.size()));
    const auto answers = wire.exchange(read_request(2, want, static_cast<std::uint32_t>(block.size())));
    EXPECT_EQ(answers.size(), 1u);
    // Returning empty stops the loop rather than indexing a missing answer; the EXPECT above has
    // already failed the test.
    if (answers.size() != 1) return {};
    const Bytes& a = answers[0];
    EXPECT_EQ(le16(a, 15), 0xA025);
    EXPECT_EQ(a[20], 0);
    // The answer echoes module 2 at 24 and the requested offset at 28.
    EXPECT_EQ(a[24], 2);
    EXPECT_EQ(le32(a, 28), block.size());
    const std::uint16_t n = le16(a, 26);
    EXPECT_EQ(n, want);
    // The data starts at 36, and the 32-bit word at 32 must equal its XOR checksum.
    EXPECT_EQ(xor_checksum(a.data() + 36, n), le32(a, 32)) << "chunk at " << block.size();
    block.insert(block.end(), a.begin() + 36, a.begin() + 36 + n);
    // Only after the first chunk does the block size equal that chunk's length, so the total is
    // read exactly once.
    if (block.size() == n) total = le16(block, 4);
    ++count;
  }
  if (chunks) *chunks = count;
  return block;
}

// Same header as a read, followed by the XOR checksum of the slice and then the slice itself.
// Offset plus length must lie within data.
Bytes write_module_request(std::uint8_t module, const Bytes& data, std::size_t offset, std::size_t length) {
  Bytes p{module, 0x00};
  append_le(p, static_cast<std::uint32_t>(length), 2);
  append_le(p, static_cast<std::uint32_t>(offset), 4);
  append_le(p, xor_checksum(data.data() + offset, length), 4);
  p.insert(p.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
           data.begin() + static_cast<std::ptrdiff_t>(offset + length));
  return vendor_request(kLocalMac, kPcMac, kWriteModule, p);
}

AdapterConfig local_adapter() { return default_adapter(Family::HomePlugAv, kLocalMac); }

TEST(AvTransfer, ParameterBlockReadsBackWithMacAndCurrentNmk) {
  SimulatedWire wire(one_nic(local_adapter()));
  const Key nmk = av_network_key("Private-Net-1");
  // The key is set directly on the adapter, not by a frame, and is expected in the block at offset
  // 100.
  wire.adapter(kLocalMac).set_network_key(nmk);
  int chunks = 0;
  Bytes block = read_parameter_block(wire, &chunks);
  // 15560 bytes arrive in 16 chunks, the last of them 200 bytes.
  ASSERT_EQ(block.size(), 15560u);
  EXPECT_EQ(chunks, 16);
  EXPECT_EQ(block[0], 4);
  EXPECT_EQ(block[1], 4);
  EXPECT_EQ(mac_in(block, 12), kLocalMac);
  EXPECT_TRUE(std::equal(nmk.begin(), nmk.end(), block.begin() + 100));
  EXPECT_EQ(xor_checksum(block.data(), block.size()), 0u);  // the word at 8 completes it
  // The program's checker agrees that every value is in range.
  PibChecker checker;
  EXPECT_EQ(checker.pib_validate(block), kPibOk);
}

TEST(AvTransfer, FirmwareImageStartsWithAValidHeader) {
  SimulatedWire wire(one_nic(local_adapter()));
  // Module 1, the first 44 bytes from offset 0.
  const auto answers = wire.exchange(read_request(1, 44, 0));
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(le16(answers[0], 26), 44);
  // The 44 bytes XOR to zero over themselves.
  EXPECT_EQ(xor_checksum(answers[0].data() + 36, 44), 0u);
  EXPECT_NE(le32(answers[0], 36 + 36), 0u);  // another image follows
}

TEST(AvTransfer, ModuleWriteKeepsTheBlockAndCommitPutsItInUse) {
  SimulatedWire wire(one_nic(local_adapter()));
  Bytes block = read_parameter_block(wire);
  ASSERT_EQ(block.size(), 15560u);
  const Key nmk = av_network_key("Written-Net");
  // A new key goes into the block at offset 100 before the block is sent back.
  std::copy(nmk.begin(), nmk.end(), block.begin() + 100);
  // Sent in 1024-byte slices, each with its own offset and checksum.
  for (std::size_t offset = 0; offset < block.size(); offset += 1024) {
    const std::size_t n = std::min<std::size_t>(1024, block.size() - offset);
    const auto answers = wire.exchange(write_module_request(2, block, offset, n));
    ASSERT_EQ(answers.size(), 1u);
    const Bytes& a = answers[0];
    EXPECT_EQ(le16(a, 15), 0xA021);
    EXPECT_EQ(a[20], 0);
    EXPECT_EQ(a[21], 2);
    // The answer echoes the module at 21, the length at 23 and the offset at 25.
    EXPECT_EQ(le16(a, 23), n);
    EXPECT_EQ(le32(a, 25), offset);
  }
  // The stored module must equal the sent block; the key in use is checked only after
  // COMMIT_MODULES.
  EXPECT_EQ(wire.adapter(kLocalMac).writes().modules.at(2), block);
  // The one-byte payload names module 2.
  const auto commit = wire.exchange(vendor_request(kLocalMac, kPcMac, kCommitModules, {0x02}));
  ASSERT_EQ(commit.size(), 1u);
  EXPECT_EQ(le16(commit[0], 15), 0xA029);
  EXPECT_EQ(commit[0][20], 0);
  EXPECT_EQ(wire.adapter(kLocalMac).network_key(), nmk);
}

TEST(AvTransfer, BadChunkChecksumIsRefusedAndNothingKept) {
  SimulatedWire wire(one_nic(local_adapter()));
  const Bytes data(3000, 0x5A);
  Bytes request = write_module_request(2, data, 0, 1024);
  // The payload starts at 20, so byte 28 is the first checksum byte. Flipping it spoils the
  // checksum while the data stays intact.
  request[28] ^= 0xFF;
  const auto answers = wire.exchange(request);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0][20], 0);
  // No byte of the refused chunk may be stored.
  EXPECT_TRUE(wire.adapter(kLocalMac).writes().modules[2].empty());
}

TEST(AvTransfer, ErrorStatusOnTheKthChunkThenTheRetryIsTaken) {
  AdapterConfig local = local_adapter();
  // The second chunk written is answered with status 0x30.
  local.faults.errorOnChunk = 2;
  local.faults.errorStatus = 0x30;
  SimulatedWire wire(one_nic(local));
  const Bytes data(3000, 0x11);
  std::vector<std::uint8_t> statuses;
  // Offset 1024 is sent twice: the first attempt is the failing second chunk and the retry is
  // accepted. The last chunk is 3000 - 2048 = 952 bytes.
  for (std::size_t offset : {0, 1024, 1024, 2048}) {
    const auto answers = wire.exchange(write_module_request(2, data, offset, std::min<std::size_t>(1024, 3000 - offset)));
    ASSERT_EQ(answers.size(), 1u);
    statuses.push_back(answers[0][20]);
  }
  EXPECT_EQ(statuses, (std::vector<std::uint8_t>{0, 0x30, 0, 0}));
  // The refused attempt leaves no trace, and the stored module equals all 3000 bytes.
  EXPECT_EQ(wire.adapter(kLocalMac).writes().modules.at(2), data);
}

TEST(AvTransfer, MemoryWriteThenStartImage) {
  SimulatedWire wire(one_nic(local_adapter()));
  const std::uint32_t load = 0x01000000;
  Bytes image(1500);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t offset = 0; offset < image.size(); offset += 1024) {
    const std::size_t n = std::min<std::size_t>(1024, image.size() - offset);
    Bytes p;
    // Memory-write payload: a 32-bit address, a 32-bit length, then the data. The 1500 bytes go in
    // as 1024 and 476.
    append_le(p, load + static_cast<std::uint32_t>(offset), 4);
    append_le(p, static_cast<std::uint32_t>(n), 4);
    p.insert(p.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
             image.begin() + static_cast<std::ptrdiff_t>(offset + n));
    const auto answers = wire.exchange(vendor_request(kLocalMac, kPcMac, kWriteMemory, p));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(le16(answers[0], 15), 0xA005);
    EXPECT_EQ(answers[0][20], 0);
    // The answer echoes the address at 21 and the length at 25.
    EXPECT_EQ(le32(answers[0], 21), load + offset);
    EXPECT_EQ(le32(answers[0], 25), n);
  }
  EXPECT_EQ(read_memory(wire.adapter(kLocalMac).writes(), load, image.size()), image);

  // START_IMAGE payload: a leading byte 1 and three zero bytes, the load address, the length and
  // two more words. The adapter records 0x22222222 as word5.
  auto start = [&](std::uint32_t length) {
    Bytes p{0x01, 0x00, 0x00, 0x00};
    append_le(p, load, 4);
    append_le(p, length, 4);
    append_le(p, 0x11111111, 4);
    append_le(p, 0x22222222, 4);
    const auto answers = wire.exchange(vendor_request(kLocalMac, kPcMac, kStartImage, p));
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(le16(answers.at(0), 15), 0xA00D);
    return answers.at(0)[20];
  };
  EXPECT_NE(start(4000), 0);  // more than was written
  EXPECT_EQ(start(1500), 0);
  // Only the accepted start is recorded.
  ASSERT_EQ(wire.adapter(kLocalMac).writes().started.size(), 1u);
  EXPECT_EQ(wire.adapter(kLocalMac).writes().started[0].word5, 0x22222222u);
}

}  // namespace
}  // namespace zv::sim::test
