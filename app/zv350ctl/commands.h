#pragma once
// The subcommands of zv350ctl: each file adds its own to the application.

#include <CLI/CLI.hpp>

#include "cli_context.h"

namespace zv {

void add_nics_command(CLI::App& app, CliContext& context);
void add_devices_command(CLI::App& app, CliContext& context);
void add_scan_commands(CLI::App& app, CliContext& context);  // scan, connect
void add_record_commands(CLI::App& app, CliContext& context);  // rename, delete
void add_network_commands(CLI::App& app, CliContext& context);  // set-network, device-password, add-device
void add_reset_command(CLI::App& app, CliContext& context);
void add_upgrade_command(CLI::App& app, CliContext& context);
void add_upgrade_turbo_command(CLI::App& app, CliContext& context);
void add_autoscan_command(CLI::App& app, CliContext& context);
void add_report_command(CLI::App& app, CliContext& context);
void add_history_command(CLI::App& app, CliContext& context);
void add_monitor_command(CLI::App& app, CliContext& context);
void add_audit_command(CLI::App& app, CliContext& context);

using AddCommand = void (*)(CLI::App&, CliContext&);
// In the order --help lists them.
inline constexpr AddCommand kCommands[] = {
    add_nics_command,
    add_scan_commands,
    add_devices_command,
    add_record_commands,
    add_network_commands,
    add_reset_command,
    add_upgrade_command,
    add_upgrade_turbo_command,
    add_autoscan_command,
    add_report_command,
    add_history_command,
    add_monitor_command,
    add_audit_command,
};

}  // namespace zv
