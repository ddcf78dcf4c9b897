#pragma once
// The about page: the caption, the version with its release date, our picture, the rights
// notice, the link to the project's page, the automatic scanning switch, which holds or
// frees the scan cycle at once and sets the main page's status text (for this run only),
// and the language, kept in the user's settings for the next start.

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLayout;
class QUrl;

namespace zv {
class Session;
}

namespace zv::ui {

class CoreCalls;

// How the link is opened. The browser must run as the desktop user, so a program running
// with root's rights (through sudo) starts none and says how to open the page instead.
struct LinkOpening {
  std::function<bool(const QUrl&)> open;  // null: the desktop's browser (QDesktopServices)
  bool asRoot = false;                    // the process has root's rights
};

// The owner name of the page's message boxes.
inline constexpr const char* kAboutPageWindow = "about page";

class AboutPage final : public QWidget {
  Q_OBJECT

 public:
  // `showStatus` sets the main page's status text. The session outlives the page.
  AboutPage(Session& session, CoreCalls& calls, LinkOpening link,
            std::function<void(const std::string&)> showStatus, QWidget* parent = nullptr);

  // The sheet shows the page: the switch shows the preference as it is now.
  void activate();

 private:
  // The language choice: kept in the user's settings for the next start.
  QLayout* make_language_choice(QWidget* parent);
  void on_switch(bool on);
  void on_link();

  Session& s_;
  CoreCalls& calls_;
  LinkOpening link_;
  std::function<void(const std::string&)> showStatus_;
  QCheckBox* autoScanBox_ = nullptr;
  QComboBox* languageBox_ = nullptr;
};

}  // namespace zv::ui
