#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "app/MainWindow.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtLineEdit.h"
#include "platform/qt/QtToolkit.h"
#include "stopwatch/Controls.h"
#include "tests/contract/ToolkitContract.h"
#include "tests/widget/QtDriver.h"

namespace davlo {
namespace {

using namespace contract;  // The contract suite's names, which its macros spell unqualified.
using testing::QtDriver;

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ToolkitContract, QtDriver);

// What only the Qt binding does, on the same widgets.
class QtToolkitTest : public ::testing::Test {
  protected:
    std::vector<Event> Drain() { return driver.Drain(); }
    std::vector<ControlId> DrainIds() { return DrainControlIds(driver); }
    QWidget* W(ControlId id) { return toolkit.Control(id); }
    QPlainTextEdit* List() { return static_cast<QPlainTextEdit*>(W(kLapList)); }
    QString Focused() {
        const std::optional<ControlId> focus = driver.Focused();
        return focus ? QString::number(*focus) : QStringLiteral("none");
    }
    void ClickAt(QPoint clientPoint) { driver.ClickAt(clientPoint); }

    QtDriver driver;
    QtToolkit& toolkit = driver.toolkit;
    QWidget* window = driver.window;
};

TEST_F(QtToolkitTest, WindowIsAFixedTopmostWindowWithOnlyACloseBox) {
    EXPECT_EQ(window->windowTitle(), "DAVLO StopWatch");
    EXPECT_EQ(window->size(), QSize(180, 180));
    EXPECT_EQ(window->minimumSize(), QSize(180, 180));
    EXPECT_EQ(window->maximumSize(), QSize(180, 180));
    const Qt::WindowFlags flags = window->windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(QtToolkitTest, TheWindowShowsTheIconAskedForInEverySize) {
    const QIcon shown = window->windowIcon();
    for (int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(shown.availableSizes().contains(QSize(size, size))) << size;
    }
    toolkit.SetWindowIcon(99);  // No such icon: the window keeps the one it has.
    EXPECT_EQ(window->windowIcon().cacheKey(), shown.cacheKey());
}

// The controls the build asked for, as Qt made them: the table is the build's own.
TEST_F(QtToolkitTest, ControlsAreWhatTheBuildAskedFor) {
    const std::map<ControlKind, const char*> classes = {{ControlKind::Button, "QPushButton"},
                                                        {ControlKind::LineEdit, "QLineEdit"},
                                                        {ControlKind::MultiLineBox, "QPlainTextEdit"}};
    for (const ControlRow& row : MainWindowControls()) {
        QWidget* control = W(row.id);
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_TRUE(control->inherits(classes.at(row.kind))) << row.id;
        EXPECT_EQ(control->geometry(), QRect(row.place.x, row.place.y, row.place.width, row.place.height))
            << row.id;
        EXPECT_EQ(control->isVisible(), row.shownAtStart) << row.id;
        EXPECT_EQ(driver.ShownText(row.id), row.text) << row.id;
        EXPECT_EQ(control->accessibleDescription().toStdString(),
                  row.tooltip ? row.tooltip : DisplayTooltip())
            << row.id;
    }
    EXPECT_TRUE(W(kTimeDisplay)->accessibleDescription().startsWith("DAVLO Quintabel 1.0.0 from http"));
    EXPECT_EQ(List()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(List()->isReadOnly());
}

TEST_F(QtToolkitTest, DisplayIsBoldArialGreenOnBlack) {
    const QFont font = W(kTimeDisplay)->font();
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_EQ(font.weight(), QFont::Bold);
    const QPalette palette = W(kTimeDisplay)->palette();
    EXPECT_EQ(palette.color(QPalette::Text), QColor(29, 223, 4));
    EXPECT_EQ(palette.color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(palette.color(QPalette::Highlight), QApplication::palette().color(QPalette::Highlight));
    for (ControlId id : {kStartButton, kLapList}) {
        EXPECT_EQ(W(id)->font().family(), QApplication::font().family()) << "the desktop's family, id " << id;
        EXPECT_EQ(W(id)->font().pixelSize(), 11) << "the stock GUI font's 8 points at 96, id " << id;
    }

    ASSERT_TRUE(toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", 20, 700, ""}));
    EXPECT_EQ(W(kTimeDisplay)->font().pixelSize(), 20);
    EXPECT_EQ(W(kTimeDisplay)->size(), QSize(160, 33)) << "a font keeps the control's size";
}

TEST_F(QtToolkitTest, TheWidestTextFitsTheDisplayWhateverTheFont) {
    // Far too large for the box: the font is made smaller until the widest text fits, caret and all.
    ASSERT_TRUE(toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", 48, 700, "00:00:00.00"}));
    auto* display = static_cast<QtLineEdit*>(W(kTimeDisplay));
    const QFontMetricsF metrics(display->font());
    EXPECT_LT(display->font().pixelSize(), 48);
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("00:00:00.00")) + 1, display->TextRoom());
    // With no widest text given, the height asked for is kept.
    ASSERT_TRUE(toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", 48, 700, ""}));
    EXPECT_EQ(display->font().pixelSize(), 48);
}

TEST_F(QtToolkitTest, EveryCaptionFitsItsButtonWithRoomOnBothSides) {
    // A caption far wider than its button, as a large desktop font would make it, is set smaller.
    toolkit.SetText(kExitButton, "Exit+Copy Exit+Copy");
    const QFontMetricsF metrics(W(kExitButton)->font());
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("Exit+Copy Exit+Copy")), 70 - 2 * kCaptionMarginPx);
    toolkit.SetText(kExitButton, "Exit");
    EXPECT_EQ(W(kExitButton)->font().pixelSize(), 11) << "a short caption takes the stock size again";
}

TEST_F(QtToolkitTest, TooltipsShowLiterallyAndTheLastOneWins) {
    toolkit.SetTooltip(kExitButton, "first");
    toolkit.SetTooltip(kExitButton, "<b>Exit & copy</b>");
    EXPECT_EQ(W(kExitButton)->accessibleDescription(), "<b>Exit & copy</b>");
    EXPECT_TRUE(W(kExitButton)->toolTip().contains("&lt;b&gt;Exit &amp; copy&lt;/b&gt;"));
    EXPECT_FALSE(W(kExitButton)->toolTip().contains("first"));
    EXPECT_TRUE(W(kExitButton)->toolTip().contains("white-space:pre")) << "one line however long";
    EXPECT_TRUE(window->testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(QtToolkitTest, ScreenReadersGetNamesAndDescriptionsThatFollowTheState) {
    auto spoken = [this](ControlId id) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(W(id));
        EXPECT_NE(face, nullptr) << id;
        return face ? std::pair{face->text(QAccessible::Name), face->text(QAccessible::Description)}
                    : std::pair<QString, QString>{};
    };
    EXPECT_EQ(spoken(kStartButton), std::pair(QString("Start"), QString("Start Stop Watch")));
    EXPECT_EQ(spoken(kExitButton), std::pair(QString("Exit"), QString("Exit this App")));
    EXPECT_EQ(spoken(kLapList).first, "Lap times");
    EXPECT_EQ(spoken(kLapList).second, "Click for copy lap times to clip board");
    EXPECT_EQ(spoken(kTimeDisplay).first, "Elapsed time");
    EXPECT_TRUE(spoken(kTimeDisplay).second.startsWith("DAVLO Quintabel 1.0.0 from "));

    // As Stop leaves the Exit button.
    toolkit.SetText(kExitButton, "Exit+Copy");
    toolkit.SetTooltip(kExitButton, "Exit this App and copy time/lap times");
    EXPECT_EQ(spoken(kExitButton),
              std::pair(QString("Exit+Copy"), QString("Exit this App and copy time/lap times")));
    for (ControlId id : {kStopButton, kLapButton, kClearButton}) EXPECT_FALSE(spoken(id).first.isEmpty());
}

TEST_F(QtToolkitTest, BatchedInputActsOnWhatTheHandlerBeforeItLeft) {
    // What the handlers do to the buttons, as far as this test needs it.
    const auto handle = [this](ControlId id) {
        const std::map<ControlId, std::vector<std::pair<ControlId, bool>>> swaps = {
            {kStartButton,
             {{kStartButton, false}, {kStopButton, true}, {kLapButton, true}, {kExitButton, false}}},
            {kStopButton,
             {{kStopButton, false}, {kClearButton, true}, {kLapButton, false}, {kExitButton, true}}},
            {kClearButton, {{kClearButton, false}, {kStartButton, true}}},
        };
        if (const auto found = swaps.find(id); found != swaps.end()) {
            for (const auto& [control, visible] : found->second) toolkit.SetVisible(control, visible);
        }
    };
    const QPoint left(40, 73), right(130, 73);
    const struct {
        const char* what;
        std::vector<ControlId> before;  // Handled one by one first, to reach the state the batch meets.
        std::function<void()> batch;
        std::vector<ControlId> expected;
    } table[] = {
        {"double click on Start", {}, [&] { ClickAt(left), ClickAt(left); }, {kStartButton, kStopButton}},
        {"double click on Stop",
         {kStartButton},
         [&] { ClickAt(left), ClickAt(left); },
         {kStopButton, kClearButton}},
        {"Start, then the right place",
         {},
         [&] { ClickAt(left), ClickAt(right); },
         {kStartButton, kLapButton}},
        {"Stop, then the right place",
         {kStartButton},
         [&] { ClickAt(left), ClickAt(right); },
         {kStopButton, kExitButton}},
        {"Stop, then into the list",
         {kStartButton},
         [&] {
             ClickAt(left), ClickAt({80, 138});
         },
         {kStopButton, kLapList}},
        {"Space twice on Start",
         {},
         [&] {
             QTest::keyClick(window->windowHandle(), Qt::Key_Space);
             QTest::keyClick(window->windowHandle(), Qt::Key_Space);
         },
         {kStartButton, kStopButton}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        for (ControlId id : {kStopButton, kLapButton, kClearButton}) toolkit.SetVisible(id, false);
        for (ControlId id : {kStartButton, kExitButton}) toolkit.SetVisible(id, true);
        W(kStartButton)->setFocus(Qt::OtherFocusReason);
        for (ControlId id : row.before) handle(id);
        Drain();
        row.batch();
        std::vector<ControlId> taken;
        while (const std::optional<Event> event = toolkit.TakeEventIfAny()) {
            taken.push_back(event->id);
            handle(event->id);
        }
        EXPECT_EQ(taken, row.expected);
    }
}

// Keys given while an event waits are held and replayed after it, modifiers and all: Ctrl+A still
// selects the whole list instead of typing an "a" into it.
TEST_F(QtToolkitTest, HeldKeysKeepTheirModifiers) {
    toolkit.SetText(kLapList, "12:34");
    ClickAt({80, 130});  // Into the list: its focus event waits to be taken.
    ASSERT_EQ(toolkit.QueuedEvents(), 1u);
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList})) << "selecting changes nothing";
    EXPECT_EQ(List()->toPlainText(), "12:34");
    EXPECT_EQ(List()->textCursor().selectedText(), "12:34");
}

TEST_F(QtToolkitTest, SpaceClicksAFocusedButtonAndReturnOrEscapeDoNothing) {
    W(kStartButton)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(W(kStartButton), Qt::Key_Return);
    QTest::keyClick(W(kStartButton), Qt::Key_Enter);
    QTest::keyClick(W(kStartButton), Qt::Key_Escape);
    EXPECT_TRUE(DrainIds().empty());
    QTest::keyClick(W(kStartButton), Qt::Key_Space);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kStartButton}));
}

TEST_F(QtToolkitTest, TextBoxesReportFocusAndTheUsersEdits) {
    ClickAt({80, 130});  // Into the list.
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList}));
    QTest::keyClicks(List(), "ab");
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList, kLapList}));
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(DrainIds().empty()) << "undo is a change of the content";

    ClickAt({80, 25});  // Into the display: the list loses the focus first.
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList, kTimeDisplay}));
    QTest::keyClicks(W(kTimeDisplay), "x");
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kTimeDisplay}));
}

TEST_F(QtToolkitTest, FocusInTheListThenLapTimeReportsTheListFirst) {
    toolkit.SetVisible(kExitButton, false);
    toolkit.SetVisible(kLapButton, true);
    ClickAt({80, 130});
    DrainIds();
    ClickAt({130, 73});
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList, kLapButton}));
}

TEST_F(QtToolkitTest, DeactivatingAndReactivatingTheWindowMovesTheListsFocus) {
    List()->setFocus(Qt::OtherFocusReason);
    DrainIds();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList, kLapList}));
    EXPECT_EQ(Focused(), "11");
}

TEST_F(QtToolkitTest, WholeTextKeepsWhatTheUserTypedAndUndoStaysConsistent) {
    List()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(List(), "abc");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "abc\r\n");
    List()->insertPlainText(QString::fromUtf8("\tz\u00A0\u00E9\u20AC"));
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "abc\tz\xC2\xA0\xC3\xA9\xE2\x82\xAC\r\n");
    QTest::keyClick(List(), Qt::Key_Return, Qt::ShiftModifier);  // A line separator is a line break too.
    QTest::keyClicks(List(), "d");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "abc\tz\xC2\xA0\xC3\xA9\xE2\x82\xAC\r\nd\r\n");

    List()->selectAll();
    QTest::keyClick(List(), Qt::Key_Delete);
    QTest::keyClicks(List(), "typed");
    toolkit.InsertLineAtTop(kLapList, "00:00:02.00");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:02.00\r\ntyped\r\n");
    List()->undo();
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "typed\r\n");
    List()->redo();
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:02.00\r\ntyped\r\n");
}

// A selection that nobody owns offers data without a single format: the list takes nothing from it, as it
// takes nothing from data that holds no text, and still takes text.
TEST_F(QtToolkitTest, APasteOfNothingLeavesTheListAsItWas) {
    toolkit.InsertLineAtTop(kLapList, "00:00:01.50");
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* image = new QMimeData;
    image->setData("image/png", "\x89PNG");
    for (QMimeData* offered : {new QMimeData, image}) {
        clipboard->setMimeData(offered);
        ASSERT_FALSE(List()->canPaste()) << offered->formats().join(' ').toStdString();
        List()->paste();
        EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:01.50\r\n");
    }
    clipboard->setText("pasted");
    EXPECT_TRUE(List()->canPaste());
    List()->paste();
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:01.50\r\npasted\r\n");
}

TEST_F(QtToolkitTest, TheClipboardIsOfferedAsPlainTextOnly) {
    for (const char* text : {"00:00:04.00\r\n00:00:01.50\r\n", ""}) {
        toolkit.PutOnClipboard(text);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->formats(), QStringList{"text/plain"}) << text;
    }
}

TEST_F(QtToolkitTest, DestroyingTheWindowDropsWaitingEvents) {
    ClickAt({40, 73});
    QCoreApplication::processEvents();
    ASSERT_EQ(toolkit.QueuedEvents(), 1u);
    toolkit.DestroyMainWindow();
    EXPECT_EQ(toolkit.Window(), nullptr);
    EXPECT_EQ(toolkit.Control(kStartButton), nullptr);
    EXPECT_EQ(toolkit.QueuedEvents(), 0u);
    toolkit.SetText(kTimeDisplay, "ignored");  // Operations on controls that are gone do nothing.
}

// The running display's cheap way draws what the line edit draws, for every kind of digit and width, and
// hands the text over to the line edit as soon as the user can reach it.
TEST_F(QtToolkitTest, RunningTimesLookAsTheLineEditDrawsThemAndReachTheLineEditOnFocus) {
    auto* display = dynamic_cast<QtLineEdit*>(W(kTimeDisplay));
    ASSERT_NE(display, nullptr);
    W(kStartButton)->setFocus();
    const auto look = [&] { return window->grab(display->geometry()).toImage(); };
    for (const char* text : {"00:00:00.00", "00:01:01.23", "12:34:56.78", "99:59:59.99", "11:11:11.11",
                             "47:47:47.47", "00:00:00"}) {
        SCOPED_TRACE(text);
        display->ShowText(QString::fromLatin1(text));
        const QImage own = look();
        display->ShowRunningText(QString::fromLatin1(text));
        EXPECT_TRUE(display->DrawsCheaply());
        EXPECT_EQ(look(), own);
    }
    // One running time after another, each drawn only where its characters changed or moved: what reaches
    // the window adds up to the whole picture of the last.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        // The whole window, cut to the box in device pixels: the window's scale is the test's setting.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        const qreal ratio = window->devicePixelRatio();
        const QRectF place = QRectF(display->geometry());
        QImage box = shown.copy(QRectF(place.topLeft() * ratio, place.size() * ratio).toAlignedRect());
        box.setDevicePixelRatio(ratio);
        return box;
    };
    // Among them pairs that the font kerns ("11" in Arial and its stand-ins): a change of a character moves
    // the ones after it, and a character that stays but moves is drawn anew too.
    for (const char* text :
         {"00:00:09.98", "00:00:09.99", "00:00:10.01", "00:00:59.99", "00:01:00.02", "00:01:00.02",
          "09:59:59.99", "10:00:00.00", "10:00:00.01", "00:00:11.11", "00:00:11.12", "00:00:12.11",
          "00:00:11.11", "11:11:11.11", "21:11:11.11", "11:11:11.11", "00:00:00"}) {
        SCOPED_TRACE(text);
        display->ShowRunningText(QString::fromLatin1(text));
        EXPECT_TRUE(display->DrawsCheaply());
        EXPECT_EQ(onScreen(), look());
    }
    display->ShowText(QStringLiteral("00:00:00"));
    EXPECT_EQ(onScreen(), look());
    display->ShowRunningText(QStringLiteral("00:00:07.50"));
    display->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.50");
    // Focused, it is the line edit itself that shows the running time, caret and all.
    display->ShowRunningText(QStringLiteral("00:00:07.52"));
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.52");
    // A handler's text ends the cheap way too.
    W(kStartButton)->setFocus();
    display->ShowRunningText(QStringLiteral("00:00:07.55"));
    EXPECT_TRUE(display->DrawsCheaply());
    toolkit.SetText(kTimeDisplay, "00:00:07.56");
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.56");
}

}  // namespace
}  // namespace davlo
