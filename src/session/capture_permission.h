#pragma once
// Capturing raw Ethernet frames needs CAP_NET_RAW (or root). Without it every NIC fails to
// open with NoPermission, and both programs say so with the one command that grants the
// capability to the program itself, so that the user never has to run it as root.

#include <filesystem>
#include <string>

namespace zv {

class Transport;

// True when the machine lists NICs and every one of them was refused for want of the
// capability (a NIC that opened, or failed for another reason, makes it false).
bool capture_denied_everywhere(const Transport& transport);

// "sudo setcap cap_net_raw+ep <program>"
std::string grant_capture_command(const std::filesystem::path& program);

// One line for standard error: what is missing, and the command that grants it.
std::string missing_capture_text(const std::filesystem::path& program);

}  // namespace zv
