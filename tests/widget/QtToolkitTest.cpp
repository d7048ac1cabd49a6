#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "app/MainWindow.h"
#include "platform/QtTimeDisplay.h"
#include "platform/QtToolkit.h"

namespace davlo {
namespace {

// The real widgets under Qt's offscreen platform, built as the program builds them.
class QtToolkitTest : public ::testing::Test {
  protected:
    QtToolkitTest() {
        EXPECT_TRUE(BuildMainWindow(toolkit));
        window = toolkit.Window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Drain();
    }

    // The events queued so far, taken without blocking.
    std::vector<Event> Drain() {
        QCoreApplication::processEvents();
        std::vector<Event> events;
        while (const std::optional<Event> event = toolkit.TakeEventIfAny()) events.push_back(*event);
        return events;
    }
    std::vector<ControlId> DrainIds() {
        std::vector<ControlId> ids;
        for (const Event& event : Drain()) {
            EXPECT_EQ(event.kind, EventKind::ControlEvent);
            ids.push_back(event.id);
        }
        return ids;
    }
    QWidget* W(ControlId id) { return toolkit.Control(id); }
    QPlainTextEdit* List() { return static_cast<QPlainTextEdit*>(W(kLapList)); }
    QString Focused() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? QString::number(focus->property("davloControlId").toInt()) : QStringLiteral("none");
    }
    void ClickAt(QPoint clientPoint) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, clientPoint);
    }

    QtToolkit toolkit;
    QWidget* window = nullptr;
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

TEST_F(QtToolkitTest, ControlsMatchTheTable) {
    const struct {
        ControlId id;
        const char* kind;
        QRect place;
        const char* text;
        const char* tooltip;
        bool visible;
    } table[] = {
        {1, "QPushButton", {10, 53, 70, 40}, "Start", "Start Stop Watch", true},
        {2, "QPushButton", {10, 53, 70, 40}, "Stop", "Final Stop of running Stop Watch", false},
        {3, "QPushButton", {100, 53, 70, 40}, "Lap Time", "add lap time to edit box", false},
        {31, "QPushButton", {100, 53, 70, 40}, "Exit", "Exit this App", true},
        {4, "QPushButton", {10, 53, 70, 40}, "Clear", "Clear time/lap times", false},
        {10, "QLineEdit", {10, 10, 160, 33}, "00:00:00", nullptr, true},
        {11, "QPlainTextEdit", {10, 103, 160, 70}, "", "Click for copy lap times to clip board", true},
    };
    for (const auto& row : table) {
        QWidget* control = W(row.id);
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_STREQ(control->metaObject()->className(), row.kind) << row.id;
        EXPECT_EQ(control->geometry(), row.place) << row.id;
        EXPECT_EQ(control->isVisible(), row.visible) << row.id;
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), row.text);
        }
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(line->text(), row.text);
        }
        if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            EXPECT_EQ(box->toPlainText(), row.text);
        }
        if (row.tooltip) {
            EXPECT_EQ(control->accessibleDescription(), row.tooltip) << row.id;
        }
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
    EXPECT_EQ(W(kStartButton)->font(), QApplication::font()) << "buttons keep the stock font";

    ASSERT_TRUE(toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", 30, 700}));
    EXPECT_EQ(W(kTimeDisplay)->font().pixelSize(), 30);
    EXPECT_EQ(W(kTimeDisplay)->size(), QSize(160, 33)) << "a font keeps the control's size";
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

TEST_F(QtToolkitTest, TabVisitsVisibleControlsInCreationOrderAndWraps) {
    W(kStartButton)->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << Focused();
    }
    EXPECT_EQ(visited, (QStringList{"31", "10", "11", "11"}));
    EXPECT_EQ(List()->toPlainText(), "\t") << "Tab in the list types a tab";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "10");
    W(kStartButton)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "11") << "Shift+Tab wraps from the first to the last";
}

TEST_F(QtToolkitTest, FocusStaysInTheButtonPlaceWhenItsButtonIsSwapped) {
    W(kStartButton)->setFocus(Qt::OtherFocusReason);
    // What Start does to the buttons: the focus follows the place, not the chain.
    toolkit.SetVisible(kStartButton, false);
    toolkit.SetVisible(kStopButton, true);
    toolkit.SetVisible(kLapButton, true);
    toolkit.SetVisible(kExitButton, false);
    EXPECT_EQ(Focused(), "2");
    toolkit.SetVisible(kStopButton, false);
    toolkit.SetVisible(kClearButton, true);
    EXPECT_EQ(Focused(), "4");
    toolkit.SetVisible(kLapButton, false);  // Not focused: the focus stays where it is.
    EXPECT_EQ(Focused(), "4");
    EXPECT_TRUE(DrainIds().empty()) << "moving the focus between buttons raises nothing";
}

TEST_F(QtToolkitTest, ClicksReachTheVisibleButtonOnly) {
    ClickAt({40, 73});
    ClickAt({130, 73});
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kStartButton, kExitButton}));

    toolkit.SetVisible(kStartButton, false);
    toolkit.SetVisible(kStopButton, true);
    ClickAt({40, 73});
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kStopButton}));
}

// Input that arrives in one batch, as on a busy machine, while the program has not yet taken the event of
// the first: each later click or key acts on what the handler of the one before has left on the screen.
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
            // The display's focus events, from a focused button being hidden, mean nothing to the program.
            if (event->id != kTimeDisplay) taken.push_back(event->id);
            handle(event->id);
        }
        EXPECT_EQ(taken, row.expected);
    }
}

TEST_F(QtToolkitTest, OnlyTabAndShiftTabMoveTheFocusFromAButton) {
    toolkit.PutOnClipboard("another program's");
    for (ControlId id : {kStartButton, kExitButton}) {
        W(id)->setFocus(Qt::OtherFocusReason);
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_PageUp, Qt::Key_PageDown}) {
            QTest::keyClick(window->windowHandle(), key);
            EXPECT_EQ(Focused().toStdString(), std::to_string(id)) << "key " << key;
        }
    }
    EXPECT_TRUE(DrainIds().empty()) << "the list never had the focus, so nothing was reported";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "another program's");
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

TEST_F(QtToolkitTest, ProgramsOwnChangesRaiseNothingButRemovingAllLines) {
    toolkit.SetText(kTimeDisplay, "00:00:01.00");
    toolkit.SetText(kExitButton, "Exit+Copy");
    toolkit.SetTooltip(kExitButton, "Exit this App and copy time/lap times");
    toolkit.SetVisible(kClearButton, true);
    toolkit.InsertLineAtTop(kLapList, "00:00:01.00");
    toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", 24, 700});
    toolkit.SetTextColour(kTimeDisplay, Rgb{1, 2, 3});
    toolkit.PutOnClipboard("x");
    EXPECT_TRUE(Drain().empty());

    toolkit.RemoveAllLines(kLapList);
    EXPECT_EQ(DrainIds(), (std::vector<ControlId>{kLapList}));
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "");
}

TEST_F(QtToolkitTest, InsertedLinesGoOnTopWithTheCaretAfterTheBreak) {
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "");
    toolkit.InsertLineAtTop(kLapList, "00:00:01.50");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:01.50\r\n");
    toolkit.InsertLineAtTop(kLapList, "00:00:03.25");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:03.25\r\n00:00:01.50\r\n");
    EXPECT_EQ(List()->textCursor().position(), 12);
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

TEST_F(QtToolkitTest, ClipboardGetsPlainTextAndTheEmptyTextIsAnOffer) {
    toolkit.PutOnClipboard("00:00:04.00\r\n00:00:01.50\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "00:00:04.00\r\n00:00:01.50\r\n");
    toolkit.PutOnClipboard("");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), "");
    EXPECT_FALSE(data->hasHtml());
}

TEST_F(QtToolkitTest, CloseIsReportedAndRefused) {
    window->close();
    const std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::CloseRequest);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QtToolkitTest, TheWaitTakesHandOversAndTheirTextRaisesNothing) {
    std::thread worker([this] {
        toolkit.UiHandOver().RunOnUiThread([this] { toolkit.SetText(kTimeDisplay, "00:00:00.25"); });
        toolkit.UiHandOver().RunOnUiThread([this] { window->close(); });
    });
    const Event event = toolkit.WaitForEvent();  // Blocks until the second hand-over has closed.
    worker.join();
    EXPECT_EQ(event.kind, EventKind::CloseRequest);
    EXPECT_EQ(static_cast<QLineEdit*>(W(kTimeDisplay))->text(), "00:00:00.25");
    EXPECT_EQ(toolkit.QueuedEvents(), 0u);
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
    auto* display = dynamic_cast<QtTimeDisplay*>(W(kTimeDisplay));
    ASSERT_NE(display, nullptr);
    W(kStartButton)->setFocus();
    const auto look = [&] { return window->grab(display->geometry()).toImage(); };
    for (const char* text : {"00:00:00.00", "00:01:01.23", "12:34:56.78", "99:59:59.99", "11:11:11.11",
                             "47:47:47.47", "00:00:00"}) {
        SCOPED_TRACE(text);
        display->ShowText(QString::fromLatin1(text));
        const QImage own = look();
        display->ShowRunningTime(QString::fromLatin1(text));
        EXPECT_TRUE(display->DrawsCheaply());
        EXPECT_EQ(look(), own);
    }
    // One running time after another, each drawn only from its first changed character on: what reaches
    // the window adds up to the whole picture of the last.
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        const QRect place = display->geometry();
        return window->screen()
            ->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height())
            .toImage();
    };
    for (const char* text : {"00:00:09.98", "00:00:09.99", "00:00:10.01", "00:00:59.99", "00:01:00.02",
                             "00:01:00.02", "09:59:59.99", "10:00:00.00", "10:00:00.01", "00:00:00"}) {
        SCOPED_TRACE(text);
        display->ShowRunningTime(QString::fromLatin1(text));
        EXPECT_TRUE(display->DrawsCheaply());
        EXPECT_EQ(onScreen(), look());
    }
    display->ShowText(QStringLiteral("00:00:00"));
    EXPECT_EQ(onScreen(), look());
    display->ShowRunningTime(QStringLiteral("00:00:07.50"));
    display->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.50");
    // Focused, it is the line edit itself that shows the running time, caret and all.
    display->ShowRunningTime(QStringLiteral("00:00:07.52"));
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.52");
    // A handler's text ends the cheap way too.
    W(kStartButton)->setFocus();
    display->ShowRunningTime(QStringLiteral("00:00:07.55"));
    EXPECT_TRUE(display->DrawsCheaply());
    toolkit.SetText(kTimeDisplay, "00:00:07.56");
    EXPECT_FALSE(display->DrawsCheaply());
    EXPECT_EQ(display->text(), "00:00:07.56");
}

}  // namespace
}  // namespace davlo
