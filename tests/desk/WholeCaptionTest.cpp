// Captions that tell things apart at the main window's default size on a
// 1024 x 768 screen, opened through the program's menus: the MIB table
// window's tab captions, shortened to the room of a row, never leave two
// tables alike and each tab's tool tip tells its whole table name; the
// lists of the monitor and the MIB table window show their whole default
// item, measured with the font they draw in.

#include "SmallScreenProgram.h"

#include "platform/Twips.h"
#include "UI/workbench/forms/TabRowBar.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolTip>

#include <set>
#include <vector>

namespace {

using namespace smallscreen;

const QChar kEllipsis(0x2026);

// The main window at its size when nothing was saved.
void expectDefaultMainSize(MDI& window) {
    const double dpi = window.logicalDpiX() > 0 ? window.logicalDpiX() : 96;
    EXPECT_EQ(window.size(), QSize(qplat::twipsToPixels(MDI::kDefaultWidthTwips, dpi),
                                   qplat::twipsToPixels(MDI::kDefaultHeightTwips, dpi)));
}

TEST(WholeCaption, MibTabCaptionsTellTablesApartAndTheirToolTipsTheWholeName) {
    SmallScreenProgram p("IC=1\r\n");
    expectDefaultMainSize(p.window());
    QMdiSubWindow* s = p.open("mnuMIB", "frmMIB2");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(deskwin::waitFor([s] { return s->isMaximized(); }, qtest::kWaitMs));
    auto* tabs = s->widget()->findChild<QTabWidget*>("SSMIB2");
    ASSERT_NE(tabs, nullptr);
    auto* bar = dynamic_cast<TabRowBar*>(tabs->tabBar());
    ASSERT_NE(bar, nullptr);
    std::vector<QString> names;
    std::vector<QString> shown;
    for (int i = 0; i < tabs->count(); ++i) {
        names.push_back(tabs->tabText(i));
        shown.push_back(bar->shownText(i));
    }
    int shortened = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString() + " shown as " + shown[i].toStdString());
        if (shown[i] != names[i]) {
            ++shortened;
        }
        // A shortened caption is a start and an end of its name; no other
        // table's name has both, so no two tabs look alike.
        const QString start = shown[i].section(kEllipsis, 0, 0);
        const QString end = shown[i].contains(kEllipsis) ? shown[i].section(kEllipsis, -1) : QString();
        EXPECT_TRUE(names[i].startsWith(start) && names[i].endsWith(end));
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j == i) {
                continue;
            }
            EXPECT_NE(shown[i], shown[j]) << names[j].toStdString();
            const bool couldBe = shown[i].contains(kEllipsis) ? names[j].size() >= start.size() + end.size() &&
                                                                    names[j].startsWith(start) && names[j].endsWith(end)
                                                              : names[j] == shown[i];
            EXPECT_FALSE(couldBe) << "could be " << names[j].toStdString();
        }
        // The tool tip where the tab is drawn, as hovering there shows it.
        const QPoint at = bar->rowTabRect(static_cast<int>(i)).center();
        QHelpEvent hover(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QCoreApplication::sendEvent(bar, &hover);
        EXPECT_EQ(QToolTip::text(), names[i]);
        QToolTip::hideText();
    }
    EXPECT_GT(shortened, 0) << "at this size some captions need shortening";
    tabs->setCurrentIndex(7);  // PMLineInitCurrT
    p.picture("whole_caption_mib_tabs_default.png");
}

// The room a combo box's field gives its item: the field less the pixel
// the style keeps free on either side of the text.
int itemRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = combo.currentText();
    option.subControls = QStyle::SC_All;
    return combo.style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
               .adjusted(1, 0, -1, 0)
               .width();
}

TEST(WholeCaption, ListsShowTheirWholeDefaultItem) {
    // The main window as large as the screen, for pictures of whole tabs.
    SmallScreenProgram p("IC=1\r\nMDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=15360\r\nMDI_HEIGHT=11520\r\n");
    const struct {
        const char* menu;
        const char* form;
        std::vector<std::pair<const char*, const char*>> named;  // lists the operator named, their default item
    } windows[] = {
        {"mnuMonitor",
         "frmMonitor",
         {{"cmbFormat", "0-ByReference"}, {"cmbSpec", "Default:DS Limit=1000,US Limit=1000"}}},
        {"mnuMIB", "frmMIB2", {{"cmbSCStatusSegmentT", "1-xdsl2SCStatusSegmentLinRealImg"}}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.form);
        QMdiSubWindow* s = p.open(w.menu, w.form);
        ASSERT_NE(s, nullptr);
        for (const auto& [name, item] : w.named) {
            auto* combo = s->widget()->findChild<QComboBox*>(name);
            ASSERT_NE(combo, nullptr) << name;
            EXPECT_EQ(combo->currentText(), item);
        }
        int checked = 0;
        std::set<const QWidget*> pages;  // the tabs that hold the lists checked
        for (QComboBox* combo : s->widget()->findChildren<QComboBox*>()) {
            if (combo->objectName().isEmpty() || combo->isHidden() || combo->isEditable()) {
                continue;
            }
            SCOPED_TRACE(combo->objectName().toStdString() + " \"" + combo->currentText().toStdString() + "\"");
            ++checked;
            for (const QWidget* w = combo; w != nullptr; w = w->parentWidget()) {
                pages.insert(w);
            }
            EXPECT_GE(itemRoom(*combo), combo->fontMetrics().horizontalAdvance(combo->currentText()))
                << "in a list " << combo->width() << " px wide";
        }
        EXPECT_GT(checked, 0);
        // Each tab, where the lists lie.
        auto* tabs = s->widget()->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < (tabs != nullptr ? tabs->count() : 1); ++i) {
            if (tabs != nullptr) {
                if (pages.count(tabs->widget(i)) == 0) {
                    continue;
                }
                tabs->setCurrentIndex(i);
            }
            p.picture(std::string("whole_caption_lists_") + w.form + "_tab" + std::to_string(i) + ".png");
        }
    }
}

}  // namespace
