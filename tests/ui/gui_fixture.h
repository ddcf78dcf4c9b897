#pragma once
// The real window on a simulated network of a scenario file, on the virtual clock, with
// the scan cycle ticked by hand and the notices recorded: the tests drive its widgets.

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "discovery/scan_timer.h"
#include "sim/simulated_environment.h"
#include "state/preferences.h"
#include "ui/gui_system.h"

namespace zv::test {

inline std::string scenario_path(const std::string& name) {
  return std::string(ZV_SOURCE_DIR "/sim/scenarios/") + name + ".json";
}

// A fresh folder, removed afterwards.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-ui-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// A program folder with the pictures of the build and a Prefs.dat of `prefs`.
inline void make_program_folder(const std::filesystem::path& folder, const PrefsRecord& prefs) {
  for (const auto& entry : std::filesystem::directory_iterator(ZV_BINARY_DIR "/app/zv350"))
    if (entry.path().extension() == ".bmp") std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  const auto bytes = encode_preferences(prefs);
  std::ofstream(folder / kPrefsFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class GuiOnSim {
 public:
  // `configure` may change the window's setup before it is built.
  explicit GuiOnSim(const std::string& scenario, const PrefsRecord& prefs = default_preferences(),
                    const std::filesystem::path& dataFolder = {},
                    std::function<void(ui::GuiSetup&)> configure = {})
      : env_(std::make_unique<sim::SimulatedEnvironment>(sim::load_scenario_file(scenario_path(scenario)))),
        configure_(std::move(configure)) {
    make_program_folder(program.path, prefs);
    open(env_->backend, env_->clock, dataFolder.empty() ? data.path : dataFolder);
  }
  // The window on another wire (no simulated adapters); `realTimer`: the scan tick on the
  // event loop, as in the program.
  GuiOnSim(CaptureBackend& backend, Clock& clock, bool realTimer = false) {
    make_program_folder(program.path, default_preferences());
    open(backend, clock, data.path, realTimer);
  }

  // Shows the window and runs the page's first scan.
  void start() {
    gui->sheet().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&gui->sheet()));
    gui->main_page().start();
  }
  // `cycles` whole scan cycles.
  void run_cycles(int cycles) { timer.tick(cycles * (2 * session().cycle.timerUnit + 4)); }

  Session& session() { return gui->session(); }
  ui::MainPage& page() { return gui->main_page(); }
  ui::DeviceList& list() { return gui->main_page().device_list(); }
  template <typename Widget>
  Widget* find(const char* name) {
    return gui->sheet().findChild<Widget*>(name);
  }
  sim::SimulatedEnvironment& env() { return *env_; }

  // The wire outlives the window on it.
  std::unique_ptr<sim::SimulatedEnvironment> env_;
  ScratchFolder program, data;
  RecordingNotice notice;
  ManualTimer timer;
  std::unique_ptr<ui::GuiSystem> gui;

 private:
  std::function<void(ui::GuiSetup&)> configure_;

  void open(CaptureBackend& backend, Clock& clock, const std::filesystem::path& dataFolder,
            bool realTimer = false) {
    ui::GuiSetup setup;
    setup.session = SessionSetup{program.path, dataFolder};
    setup.notice = &notice;
    setup.timer = realTimer ? nullptr : &timer;
    if (configure_) configure_(setup);
    gui = std::make_unique<ui::GuiSystem>(backend, clock, setup);
    gui->session().discovery.trace = nullptr;
  }
};

}  // namespace zv::test
