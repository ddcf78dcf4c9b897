// The HomePlug AV confirmation decoder, fed as received frames through the vendor layer's
// answer wait and directly, with no transfer, a write (module or memory path) or a read
// running. Input: mode byte, then frames (a choice byte and a piece each).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_wire.h"
#include "hpav/vendor_layer.h"
#include "support/firmware_images.h"

namespace {

using zv::fuzz::FuzzInput;

constexpr zv::MacAddress kDevice{0x00, 0xB0, 0x52, 0x11, 0x22, 0x33};

enum Mode : std::uint8_t {
  kLongHeader = 0x01,
  kTransferShift = 1,  // 2 bits: none, write module path, write memory path, read
  kReadIntoBuffer = 0x08,
};

// Frame choice bits.
enum FrameChoice : std::uint8_t {
  kFromDevice = 0x01,    // addressed from the device to the PC, EtherType 0x88E1
  kDecodeDirect = 0x02,  // decode_confirmation on exactly these bytes, not the wire
};

const std::vector<std::uint8_t>& image() {
  static const auto file =
      zv::test::image_file({{0x1000, 300, 1, 2}, {0x01000000, 2100, 3, 4}});
  return file;
}

std::vector<std::uint8_t> block() {
  std::vector<std::uint8_t> bytes(1500, 0x5A);
  bytes[4] = static_cast<std::uint8_t>(bytes.size());
  bytes[5] = static_cast<std::uint8_t>(bytes.size() >> 8);
  return bytes;
}

void send_queued(zv::VendorLayer& layer, zv::Transport& transport) {
  std::vector<std::uint8_t> frame(1514);
  const std::size_t length = layer.build_next_frame(frame.size(), frame.data());
  if (length > 1056) std::abort();  // the builder's own bound
  if (length > 0) transport.send_frame(0, frame.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input({data, size});
  const std::uint8_t mode = input.byte();
  zv::fuzz::FuzzWire wire(input);
  wire.mute();
  zv::VendorLayer layer(wire.transport);
  const int headerForm = (mode & kLongHeader) ? 4 : 0;
  layer.header_version = headerForm;

  const std::vector<std::uint8_t> parameterBlock = block();
  std::vector<std::uint8_t> readInto((mode & kReadIntoBuffer) ? 4096 : 0);
  const int transfer = (mode >> kTransferShift) & 3;
  switch (transfer) {
    case 1:
    case 2:
      layer.start_module_write(zv::fuzz::kPcMac.data(), kDevice.data(),
                               static_cast<std::uint32_t>(image().size()), image().data(),
                               static_cast<std::uint32_t>(parameterBlock.size()),
                               parameterBlock.data(), transfer == 1 ? 0x23 : 0);
      break;
    case 3:
      layer.start_module_read(zv::fuzz::kPcMac.data(), kDevice.data(), 3, readInto);
      break;
    default:
      break;
  }
  send_queued(layer, wire.transport);

  for (int frames = 0; frames < 64 && !input.empty(); ++frames) {
    const std::uint8_t choice = input.byte();
    const std::uint16_t expected = input.le16();
    const auto piece = input.piece();
    std::vector<std::uint8_t> frame(piece.begin(), piece.end());
    if (choice & kFromDevice) {
      if (frame.size() < 14) frame.resize(14, 0);
      std::copy(zv::fuzz::kPcMac.begin(), zv::fuzz::kPcMac.end(), frame.begin());
      std::copy(kDevice.begin(), kDevice.end(), frame.begin() + 6);
      frame[12] = 0x88;
      frame[13] = 0xE1;
    }
    zv::VendorResult result;
    if (choice & kDecodeDirect) {
      // Its own heap block, so that a read past its end is caught.
      auto exact = std::make_unique<std::uint8_t[]>(frame.size());
      std::copy(frame.begin(), frame.end(), exact.get());
      layer.decode_confirmation(frame.size(), exact.get(), result, headerForm);
    } else {
      wire.arrive(frame);
      layer.receive_confirmation(expected, result);
    }
    if (result.payloadLength < 0 ||
        static_cast<std::size_t>(result.payloadLength) > result.payload.size())
      std::abort();
    if (layer.transferState.readLength > readInto.size() && !readInto.empty()) std::abort();
    send_queued(layer, wire.transport);
  }
  return 0;
}
