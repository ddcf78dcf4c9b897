// The whole window read in each language: every page and every dialog on the simulated
// network, with the English catalogue of the build loaded, shows no Chinese character in
// a text the user reads (texts, titles, tooltips, placeholders, list and column titles,
// graphs, message boxes), and no button or label whose text is wider than its room; the
// window keeps the size it has in Chinese. Without a catalogue the Chinese originals are
// where they belong.

#include <QAbstractAxis>
#include <QAbstractItemView>
#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "gui_fixture.h"
#include "language/translation.h"
#include "maintenance/av_upgrade.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"
#include "ui/av_upgrade_dialogs.h"
#include "ui/device_list.h"
#include "window_driver.h"

namespace zv::ui {
namespace {

using test::GuiOnSim;

// The program's language while it lives: English from the build's catalogue, or Chinese
// with no catalogue at all (the texts as written). Chinese again afterwards.
class ProgramLanguage {
 public:
  explicit ProgramLanguage(Language language) {
    loaded_ = language == Language::English
                  ? use_language(language, catalogue_folders(ZV_BINARY_DIR "/app/zv350"))
                  : (use_language(language, {}), true);
  }
  ~ProgramLanguage() { use_language(Language::Chinese, {}); }
  ProgramLanguage(const ProgramLanguage&) = delete;
  ProgramLanguage& operator=(const ProgramLanguage&) = delete;
  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

// The ranges the catalogue check counts as Chinese: CJK ideographs, full-width forms and
// CJK punctuation.
bool has_chinese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x3000 && u <= 0x303F)) return true;
  }
  return false;
}

// A button's text as drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
QString drawn_text(const QString& text) {
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

int widest_line(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The width a button leaves to its text: its own width less what its style draws around
// a text (frame and margins, the check box's indicator and spacing, an icon).
int text_room(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QSize nothing(0, button.fontMetrics().height());
  int around = 0;
  if (qobject_cast<const QCheckBox*>(&button) != nullptr || qobject_cast<const QRadioButton*>(&button) != nullptr) {
    option.text = button.text();  // the spacing beside the indicator counts only with a text
    const auto type = qobject_cast<const QCheckBox*>(&button) != nullptr ? QStyle::CT_CheckBox : QStyle::CT_RadioButton;
    around = button.style()->sizeFromContents(type, &option, nothing, &button).width();
  } else if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
    // Without a text, so the style's least width of a labelled button is not counted.
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
    around = button.style()->sizeFromContents(QStyle::CT_PushButton, &option, nothing, &button).width();
    if (!button.icon().isNull()) around += button.iconSize().width() + 4;
  }
  return button.width() - around;
}

int text_room(const QLabel& label) {
  int indent = label.indent();
  if (indent < 0) indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(u'x') / 2 : 0;
  return label.contentsRect().width() - 2 * label.margin() - indent;
}

const QHeaderView* column_titles(const QAbstractItemView& view) {
  if (const auto* table = qobject_cast<const QTableView*>(&view)) return table->horizontalHeader();
  if (const auto* tree = qobject_cast<const QTreeView*>(&view)) return tree->header();
  return nullptr;
}

// What the windows showed: every text under a key "<window>/<widget>:<what>", the texts
// with a Chinese character, and the buttons and labels too narrow for their text.
class Reading {
 public:
  void look(QWidget& window) {
    // Widgets shown or hidden since the last turn of the loop have their place only then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString where = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                         : window.objectName();
    note(where + ":title", window.windowTitle());
    look_at(window, where);
    for (QWidget* widget : window.findChildren<QWidget*>()) look_at(*widget, where);
  }

  std::map<QString, QString> texts;
  std::set<std::string> chinese;
  std::set<std::string> tooWide;
  // Column titles wider than their column.
  std::set<std::string> narrowColumns;

 private:
  void note(const QString& key, const QString& text) {
    if (text.isEmpty()) return;
    texts[key] = text;
    if (has_chinese(text)) chinese.insert((key + " reads \"" + text + "\"").toStdString());
  }

  void fits(const QString& key, const QString& text, int needed, int room) {
    if (needed > room)
      tooWide.insert((key + " \"" + text + "\" needs " + QString::number(needed) + " px, has " +
                      QString::number(room))
                         .toStdString());
  }

  void look_at(QWidget& w, const QString& where) {
    const QString key = where + "/" +
                        (w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName());
    note(key + ":tooltip", w.toolTip());
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
      note(key + (w.objectName().isEmpty() ? "(" + button->text() + ")" : QString()), button->text());
      if (w.isVisible() && !button->text().isEmpty()) {
        const QString drawn = drawn_text(button->text());
        fits(key, drawn, widest_line(button->fontMetrics(), drawn), text_room(*button));
      }
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
      note(key + (w.objectName().isEmpty() ? "(" + label->text() + ")" : QString()), label->text());
      if (w.isVisible() && !label->wordWrap() && !label->text().isEmpty() && !Qt::mightBeRichText(label->text())) {
        const QString drawn = label->buddy() != nullptr ? drawn_text(label->text()) : label->text();
        fits(key, drawn, widest_line(label->fontMetrics(), drawn), text_room(*label));
      }
    } else if (auto* group = qobject_cast<QGroupBox*>(&w)) {
      note(key, group->title());
    } else if (auto* line = qobject_cast<QLineEdit*>(&w)) {
      note(key + ":placeholder", line->placeholderText());  // what is typed is the user's
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
      for (int i = 0; i < combo->count(); ++i) {
        // The language choice names each language in itself, so that its reader finds it.
        if (combo->objectName() == "languageBox" && combo->itemData(i).toString() == "zh") continue;
        note(key + ":item " + QString::number(i), combo->itemText(i));
      }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
      for (int i = 0; i < tabs->count(); ++i) note(key + ":tab " + QString::number(i), tabs->tabText(i));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(&w);
               view != nullptr && qobject_cast<QHeaderView*>(view) == nullptr) {
      // The column titles; the cells hold data (names, addresses, the report's lines).
      QAbstractItemModel* model = view->model();
      const QHeaderView* header = column_titles(*view);
      for (int c = 0; model != nullptr && c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        note(key + ":column " + QString::number(c), title);
        if (header == nullptr || !header->isVisible() || header->isSectionHidden(c) || title.isEmpty()) continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
        if (needed > header->sectionSize(c))
          narrowColumns.insert((key + ":column " + QString::number(c)).toStdString());
      }
    } else if (auto* chartView = qobject_cast<QChartView*>(&w)) {
      QChart* chart = chartView->chart();
      note(key + ":chart title", chart->title());
      for (int i = 0; i < chart->series().size(); ++i)
        note(key + ":series " + QString::number(i), chart->series()[i]->name());
      for (int i = 0; i < chart->axes().size(); ++i)
        note(key + ":axis " + QString::number(i), chart->axes()[i]->titleText());
    }
  }
};

// The message boxes of the real notice seam are read, then answered with their default
// button.
void read_boxes(GuiOnSim& s, Reading& reading) {
  s.gui->qt_notice().beforeShow = [&reading](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&reading, &box] {
      reading.look(box);
      box.defaultButton()->click();
    });
  };
}

void click(QWidget& root, const char* name) {
  auto* button = root.findChild<QAbstractButton*>(name);
  if (button == nullptr) {
    ADD_FAILURE() << "no button " << name;
    return;
  }
  QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks `button` on `root`; the window named `window` it opens is read, `inside` runs in
// it (it ends the window).
void open_and_read(QWidget& root, const char* button, const char* window, Reading& reading,
                   std::function<void(QWidget&)> inside) {
  test::when_shown(QString::fromLatin1(window), [&reading, inside = std::move(inside)](QWidget& shown) {
    reading.look(shown);
    inside(shown);
  }, test::kDialogGiveUpMs, [window] { ADD_FAILURE() << "never shown: " << window; });
  click(root, button);
}

// The records' names are the user's data, shown as they were typed in any language: the
// walk gives them plain letters, so that any Chinese left on the screen is the program's.
void name_records_in_letters(GuiOnSim& s) {
  RecordTables& records = s.session().records();
  for (int i = 0; i < records.deviceCount; ++i)
    set_fixed_text(records.deviceRecords[static_cast<std::size_t>(i)].name, "Station " + std::to_string(i + 1));
  s.run_cycles(1);
}

void read_every_page(GuiOnSim& s, Reading& reading) {
  QTabWidget& tabs = s.gui->sheet().tabs();
  for (int i = 0; i < tabs.count(); ++i) {
    tabs.setCurrentIndex(i);
    QApplication::processEvents();
    reading.look(s.gui->sheet());
  }
  tabs.setCurrentIndex(0);
}

// Every page, and every dialog and a few boxes of a HomePlug AV network.
void walk_av_network(GuiOnSim& s, Reading& reading, bool& printer) {
  s.run_cycles(3);
  name_records_in_letters(s);
  QWidget& page = s.page();
  reading.look(s.gui->sheet());

  open_and_read(page, "addButton", "addDeviceDialog", reading, [](QWidget& dialog) {
    click(dialog, "saveButton");  // no name: refused in a box
    click(dialog, "cancelButton");
  });
  s.list().selectRow(0);
  open_and_read(page, "passwordButton", "passwordDialog", reading,
                [](QWidget& dialog) { click(dialog, "cancelButton"); });
  open_and_read(page, "resetButton", "resetDialog", reading,
                [](QWidget& dialog) { click(dialog, "resetCloseButton"); });
  open_and_read(page, "upgradeButton", "avFilesDialog", reading, [&reading](QWidget& dialog) {
    open_and_read(dialog, "pibBrowseButton", kPibFile.dialogName, reading,
                  [](QWidget& files) { static_cast<QFileDialog&>(files).reject(); });
    click(dialog, "avFilesCancelButton");
  });
  {
    // The transfer's dialog as it opens; its stage lines come from the upgrade.
    AvUpgrade upgrade(s.session().discovery, s.session().cycle);
    AvProgressDialog progress(s.session(), upgrade, &page);
    progress.show();
    QApplication::processEvents();
    reading.look(progress);
    progress.hide();
  }
  s.list().clearSelection();
  click(page, "renameButton");  // nothing selected: a box says so

  read_every_page(s, reading);
  QTabWidget& tabs = s.gui->sheet().tabs();
  tabs.setCurrentWidget(s.find<QWidget>("linkHistoryPage"));
  // The export's file dialog is Qt's own, named after its class.
  open_and_read(*s.find<QWidget>("linkHistoryPage"), "exportButton", "QFileDialog", reading,
                [](QWidget& files) { static_cast<QFileDialog&>(files).reject(); });
  tabs.setCurrentWidget(s.find<QWidget>("diagnosticsPage"));
  printer = false;
  click(*s.find<QWidget>("diagnosticsPage"), "printReportButton");  // says a printer is needed
  printer = true;
  open_and_read(*s.find<QWidget>("diagnosticsPage"), "printReportButton", "printReportDialog", reading,
                [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
  tabs.setCurrentWidget(s.find<QWidget>("aboutPage"));
  click(*s.find<QWidget>("aboutPage"), "webLink");  // no browser: a box says how to open it
}

void walk_turbo_network(GuiOnSim& s, Reading& reading, bool&) {
  s.run_cycles(3);
  name_records_in_letters(s);
  reading.look(s.gui->sheet());
  open_and_read(s.page(), "upgradeButton", "turboDialog", reading,
                [](QWidget& dialog) { click(dialog, "turboCancelButton"); });
  read_every_page(s, reading);
}

void walk_pages(GuiOnSim& s, Reading& reading, bool&) {
  s.run_cycles(1);
  read_every_page(s, reading);
}

struct Walk {
  const char* scenario;
  void (*walk)(GuiOnSim&, Reading&, bool& printer);
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.scenario; }

const Walk kWalks[] = {
    {"av-home", walk_av_network},
    {"turbo-network", walk_turbo_network},
    {"no-adapter", walk_pages},
};

struct Window {
  Reading reading;
  QSize size;
};

Window read_window(const Walk& walk) {
  Window window;
  bool printer = false;
  GuiOnSim s(walk.scenario, default_preferences(), {}, [&printer](GuiSetup& setup) {
    setup.notice = nullptr;  // real boxes, read as they show
    setup.asRoot = false;
    setup.openLink = [](const QUrl&) { return false; };
    setup.printing.hasPrinter = [&printer] { return printer; };
  });
  read_boxes(s, window.reading);
  s.start();
  walk.walk(s, window.reading, printer);
  window.size = s.gui->sheet().size();
  return window;
}

// Texts in both languages where they belong: key, Chinese, English.
struct Spot {
  const char* scenario;
  const char* key;
  const char* chinese;
  const char* english;
};

const Spot kSpots[] = {
    {"av-home", "propertySheet/pages:tab 0", "主页", "Main"},
    {"av-home", "propertySheet/pages:tab 2", "链路历史", "Link History"},
    {"av-home", "propertySheet/closeButton", "关闭", "Close"},
    {"av-home", "propertySheet/upgradeButton", "软件升级", "Firmware Upgrade"},
    {"av-home", "propertySheet/passwordButton", "输入密码", "Enter Password"},
    {"av-home", "propertySheet/deviceList:column 0", "设备名称", "Device name"},
    {"av-home", "propertySheet/securityFixButton", "设置私有网络...", "Set Private Network..."},
    {"av-home", "propertySheet/setAllButton", "设置所有设备", "Set All Devices"},
    {"av-home", "propertySheet/spanBox:item 0", "最近一小时", "Last hour"},
    {"av-home", "propertySheet/chart 00:B0:52:0A:00:02:series 2", "速率", "Rate"},
    {"av-home", "propertySheet/deleteButton", "删除", "Delete"},
    {"av-home", "propertySheet/autoScanBox", "自动扫描", "Scan automatically"},
    {"av-home", "addDeviceDialog:title", "添加设备", "Add Device"},
    {"av-home", "addDeviceDialog/saveButton", "保存", "Save"},
    {"av-home", "passwordDialog/okButton", "确定", "OK"},
    {"av-home", "resetDialog/resetConfirmButton", "确认", "Confirm"},
    {"av-home", "avFilesDialog/pibBrowseButton", "浏览...", "Browse..."},
    {"av-home", "avProgressDialog/avProgressCancelButton", "取消", "Cancel"},
    {"av-home", "QFileDialog:title", "导出链路历史", "Export Link History"},
    // The last box: the about page's link without a browser.
    {"av-home", "noticeBox:title", "提示信息", "Information"},
    {"av-home", "noticeBox/qt_msgbox_label", "无法打开浏览器。请在浏览器中打开:\nhttps://zv350.example.org/",
     "No browser could be opened. Open this address in a browser:\nhttps://zv350.example.org/"},
    {"turbo-network", "propertySheet/pages:tab 4", "关于", "About"},
    {"turbo-network", "turboDialog/imageBrowseButton", "Browse....", "Browse...."},
};

std::string lines(const std::set<std::string>& found) {
  std::string all;
  for (const std::string& line : found) all += "\n  " + line;
  return all;
}

class WindowLanguage : public testing::TestWithParam<Walk> {};

TEST_P(WindowLanguage, EveryPageAndDialogReadsInTheLanguageAndFits) {
  const Walk walk = GetParam();
  Window chinese, english;
  {
    const ProgramLanguage language(Language::Chinese);
    chinese = read_window(walk);
  }
  {
    const ProgramLanguage language(Language::English);
    ASSERT_TRUE(language.loaded()) << "no English catalogue beside " ZV_BINARY_DIR "/app/zv350";
    english = read_window(walk);
  }
  EXPECT_TRUE(english.reading.chinese.empty()) << lines(english.reading.chinese);
  EXPECT_TRUE(english.reading.tooWide.empty()) << lines(english.reading.tooWide);
  EXPECT_TRUE(chinese.reading.tooWide.empty()) << lines(chinese.reading.tooWide);
  std::set<std::string> cutInEnglishOnly;
  std::ranges::set_difference(english.reading.narrowColumns, chinese.reading.narrowColumns,
                              std::inserter(cutInEnglishOnly, cutInEnglishOnly.end()));
  EXPECT_TRUE(cutInEnglishOnly.empty()) << "column titles cut in English only:" << lines(cutInEnglishOnly);
  EXPECT_TRUE(chinese.reading.narrowColumns.empty()) << "column titles cut:" << lines(chinese.reading.narrowColumns);
  // The window keeps its size: its pages make room for the English inside it.
  EXPECT_EQ(english.size.width(), chinese.size.width());
  EXPECT_EQ(english.size.height(), chinese.size.height());
  for (const Spot& spot : kSpots) {
    if (std::string_view(spot.scenario) != walk.scenario) continue;
    const QString key = QString::fromLatin1(spot.key);
    EXPECT_EQ(chinese.reading.texts[key].toStdString(), spot.chinese) << spot.key;
    EXPECT_EQ(english.reading.texts[key].toStdString(), spot.english) << spot.key;
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, WindowLanguage, testing::ValuesIn(kWalks), [](const auto& param) {
  std::string name = param.param.scenario;
  std::erase(name, '-');
  return name;
});

// A row without a record (the table is full) reads in English, but the add still compares
// a typed password with the text as written.
TEST(EnglishDeviceList, RowsWithoutRecordReadInEnglishAndKeepTheirTextAsWritten) {
  const ProgramLanguage language(Language::English);
  ASSERT_TRUE(language.loaded());
  GuiOnSim s("av-home");
  s.start();
  RecordTables& records = s.session().records();
  records.deviceCount = kMaxDeviceRecords;
  for (int i = 0; i < kMaxDeviceRecords; ++i)
    records.deviceRecords[static_cast<std::size_t>(i)].mac = MacAddress{0x02, 0, 0, 0, 1, static_cast<std::uint8_t>(i)};
  s.run_cycles(1);
  DeviceList& list = s.list();
  ASSERT_EQ(list.rowCount(), 2);
  for (int row = 0; row < list.rowCount(); ++row) {
    EXPECT_TRUE(list.text(row, 0).startsWith("Device ")) << list.text(row, 0).toStdString();
    EXPECT_EQ(list.text(row, list.columns().password_column()), "none");
    EXPECT_EQ(list.rowPasswordTexts()[static_cast<std::size_t>(row)], utf8_to_cp936("无"));
  }
}

// A name the user gave is data: one that happens to read like a catalogue entry ("错误",
// "Error" in English) stays as written on the main page and in the diagnostics history.
TEST(EnglishDiagnostics, NamesThatReadLikeCatalogueEntriesStayAsWritten) {
  const ProgramLanguage language(Language::English);
  ASSERT_TRUE(language.loaded());
  GuiOnSim s("av-home");
  s.start();
  s.run_cycles(1);
  RecordTables& records = s.session().records();
  const int index = find_device_by_mac_text(records, "00:B0:52:0A:00:02");
  ASSERT_GT(index, 0);
  set_fixed_text(records.deviceRecords[static_cast<std::size_t>(index - 1)].name, utf8_to_cp936("错误"));
  s.run_cycles(1);
  const auto has_name = [](QAbstractItemView& list) {
    const QAbstractItemModel& rows = *list.model();
    for (int r = 0; r < rows.rowCount(); ++r)
      if (rows.index(r, 1).data().toString() == "00:B0:52:0A:00:02") return rows.index(r, 0).data().toString() == "错误";
    return false;
  };
  EXPECT_TRUE(has_name(s.list()));
  s.gui->sheet().tabs().setCurrentWidget(s.find<QWidget>("diagnosticsPage"));
  EXPECT_TRUE(has_name(*s.find<QTableWidget>("historyList")));
}

}  // namespace
}  // namespace zv::ui
