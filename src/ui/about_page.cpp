/*
 * Builds the about page: caption, version, web address and notice texts beside a picture, plus a
 * preferences box with the auto-scan switch and the language choice. Texts come from about_texts
 * over the session's preferences. The check box and link button are wired to on_switch and
 * on_link, which do their core work while a CoreCall object is alive, and a failed or refused link
 * opening is shown as a notice.
 */
#include "ui/about_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "records/fixed_text.h"
#include "report/about_page.h"
#include "report/build_date.h"
#include "session/program_files.h"
#include "session/session.h"
#include "ui/bitmap_display.h"
#include "ui/core_calls.h"
#include "ui/language_setting.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// Each sentence is translated and then followed by the address in on_link's notice.
constexpr const char* kRootText = N_("本程序以 root 身份运行，不会以 root 打开浏览器。请以桌面用户在浏览器中打开:\n");
constexpr const char* kNotOpenedText = N_("无法打开浏览器。请在浏览器中打开:\n");

QLabel* make_label(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

AboutPage::AboutPage(Session& session, CoreCalls& calls, LinkOpening link,
                     std::function<void(const std::string&)> showStatus, QWidget* parent)
    : QWidget(parent), s_(session), calls_(calls), link_(std::move(link)), showStatus_(std::move(showStatus)) {
  setObjectName("aboutPage");
  // With no opener given, the desktop's default handler opens the address.
  if (!link_.open) link_.open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  const AboutTexts texts = about_texts(s_.prefs, build_date());

  auto* caption = make_label("captionText", QString::fromStdString(texts.caption), this);
  QFont bigger = caption->font();
  // One and a half times the inherited size: 10 pt becomes 15 pt.
  bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
  bigger.setBold(true);
  caption->setFont(bigger);

  auto* linkButton = new QPushButton(QString::fromStdString(texts.webAddress), this);
  linkButton->setObjectName("webLink");
  linkButton->setFlat(true);
  // A flat button with a hand cursor that acts as a link and never becomes the default button on
  // Enter.
  linkButton->setAutoDefault(false);
  linkButton->setCursor(Qt::PointingHandCursor);
  linkButton->setToolTip(QString::fromStdString(texts.webAddress));

  auto* preferences = new QGroupBox(qtr("参数选择: "), this);
  preferences->setObjectName("preferencesBox");
  autoScanBox_ = new QCheckBox(qtr("自动扫描"), preferences);
  autoScanBox_->setObjectName("autoScanBox");
  autoScanBox_->setChecked(auto_scan_on(s_.prefs));
  auto* preferencesLayout = new QVBoxLayout(preferences);
  preferencesLayout->addWidget(autoScanBox_, 0, Qt::AlignLeft);
  preferencesLayout->addLayout(make_language_choice(preferences));

  auto* textGrid = new QGridLayout;
  textGrid->addWidget(caption, 0, 0, 1, 2);
  textGrid->addWidget(make_label("versionLabel", qtr("版本:"), this), 1, 0);
  textGrid->addWidget(make_label("versionText", QString::fromStdString(texts.versionText), this), 1, 1);
  textGrid->addWidget(linkButton, 2, 0, 1, 2, Qt::AlignLeft);
  textGrid->addWidget(make_label("noticeText", QString::fromStdString(texts.noticeText), this), 3, 0, 1, 2);
  textGrid->setColumnStretch(1, 1);

  auto* top = new QHBoxLayout;
  top->addLayout(textGrid, 1);
  // The picture's path is looked up in the program folder from the session setup.
  const std::string picture = find_program_file(s_.setup.programFolder, "cert.bmp").string();
  top->addWidget(new PictureBadge(QString::fromStdString(picture), "aboutPicture", this), 0, Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(16);
  layout->addWidget(preferences, 0, Qt::AlignLeft);
  layout->addStretch();

  // clicked, not toggled: the setChecked calls in the constructor and activate() change the box
  // without calling set_auto_scan.
  connect(autoScanBox_, &QCheckBox::clicked, this, &AboutPage::on_switch);
  connect(linkButton, &QPushButton::clicked, this, &AboutPage::on_link);
}

QLayout* AboutPage::make_language_choice(QWidget* parent) {
  languageBox_ = new QComboBox(parent);
  languageBox_->setObjectName("languageBox");
  // Each language's own name, so that a user who cannot read the other finds theirs.
  languageBox_->addItem(qtr("跟随系统"), QString());
  languageBox_->addItem(QStringLiteral("中文"), QString::fromLatin1(language_code(Language::Chinese)));  // not translated
  languageBox_->addItem(QStringLiteral("English"), QString::fromLatin1(language_code(Language::English)));
  const std::optional<Language> saved = saved_language();
  languageBox_->setCurrentIndex(saved ? languageBox_->findData(QString::fromLatin1(language_code(*saved))) : 0);
  // activated fires only on a user's choice, so the setCurrentIndex above saves nothing.
  connect(languageBox_, &QComboBox::activated, this, [this](int index) {
    save_language(parse_language(languageBox_->itemData(index).toString().toStdString()));
  });
  auto* row = new QHBoxLayout;
  row->addWidget(make_label("languageLabel", qtr("语言:"), parent));
  row->addWidget(languageBox_);
  row->addWidget(make_label("languageNote", qtr("在下次启动时生效."), parent));
  row->addStretch();
  return row;
}

// Re-reads the preference, so the box matches an auto-scan setting changed since the page was
// built.
void AboutPage::activate() { autoScanBox_->setChecked(auto_scan_on(s_.prefs)); }

void AboutPage::on_switch(bool on) {
  CoreCall call(calls_);
  // set_auto_scan gets the prefs and the scan cycle; its returned status text goes to the status
  // callback when one is set.
  const char* status = set_auto_scan(s_.prefs, s_.cycle, on);
  if (showStatus_) showStatus_(status);
}

void AboutPage::on_link() {
  // The address comes from the preferences, not from the button's text.
  const std::string address(fixed_text(s_.prefs.webAddress));
  const char* why = nullptr;
  // Running as root, no browser is tried at all; otherwise only a failed open gives a notice.
  if (link_.asRoot)
    why = kRootText;
  else if (!link_.open(QUrl(QString::fromStdString(address))))
    why = kNotOpenedText;
  // A successful open shows nothing.
  if (why == nullptr) return;
  CoreCall call(calls_);
  // The address is no text to translate: the box is given the sentence already translated.
  s_.notice().show(
      {translate(why) + address, N_("提示信息"), NoticeIcon::Information, NoticeButtons::Ok, kAboutPageWindow});
}

}  // namespace zv::ui
