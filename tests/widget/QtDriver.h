#pragma once

// The user and the window system for the Qt binding's tests: it builds the window as the program builds
// it, on the real widgets under Qt's offscreen platform, clicks and types through QTest, and reads back
// what the widgets show. It is the driver that the contract suite asks for (tests/contract).

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "platform/qt/QtLineEdit.h"
#include "platform/qt/QtToolkit.h"
#include "stopwatch/Controls.h"
#include "tests/contract/ToolkitContract.h"

namespace davlo::testing {

using contract::Key;

// Plays the user on the real widgets under Qt's offscreen platform, built as the program builds them.
class QtDriver {
  public:
    QtDriver() {
        EXPECT_TRUE(BuildMainWindow(toolkit));
        window = toolkit.Window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Drain();
    }

    Toolkit& Kit() { return toolkit; }
    std::vector<Event> Drain() {
        QCoreApplication::processEvents();
        std::vector<Event> events;
        while (const std::optional<Event> event = toolkit.TakeEventIfAny()) events.push_back(*event);
        return events;
    }
    // The real wait, under a watchdog: a wait that does not return within the bound is ended by a close
    // request, so a lost hand-over fails the test instead of hanging it.
    std::optional<Event> NextEvent() {
        bool hung = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this, &hung] {
            hung = true;
            window->close();
        });
        watchdog.start(std::chrono::seconds(20));
        const Event event = toolkit.WaitForEvent();
        if (hung) return std::nullopt;
        return event;
    }
    void Click(ControlId id) { ClickAt(W(id)->geometry().center()); }
    void ClickTwice(ControlId id) {
        const QPoint centre = W(id)->geometry().center();
        ClickAt(centre);
        ClickAt(centre);
    }
    void Focus(ControlId id) { W(id)->setFocus(Qt::OtherFocusReason); }
    std::optional<ControlId> Focused() {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return std::nullopt;
        for (ControlId id :
             {kStartButton, kStopButton, kLapButton, kExitButton, kClearButton, kTimeDisplay, kLapList}) {
            if (toolkit.Control(id) == focus) return id;
        }
        return ControlId{0};  // The window itself, or a widget that is no control.
    }
    void Press(Key key) {
        static const std::map<Key, Qt::Key> keys = {
            {Key::Tab, Qt::Key_Tab},       {Key::ShiftTab, Qt::Key_Backtab},  {Key::Space, Qt::Key_Space},
            {Key::Left, Qt::Key_Left},     {Key::Right, Qt::Key_Right},       {Key::Up, Qt::Key_Up},
            {Key::Down, Qt::Key_Down},     {Key::Home, Qt::Key_Home},         {Key::End, Qt::Key_End},
            {Key::PageUp, Qt::Key_PageUp}, {Key::PageDown, Qt::Key_PageDown},
        };
        QTest::keyClick(window->windowHandle(), keys.at(key),
                        key == Key::ShiftTab ? Qt::ShiftModifier : Qt::NoModifier);
    }
    void RequestClose() { window->close(); }
    bool WindowShown() { return window->isVisible(); }
    std::string ShownText(ControlId id) {
        QWidget* control = W(id);
        if (auto* display = dynamic_cast<QtLineEdit*>(control)) return display->ShownText().toStdString();
        if (auto* line = qobject_cast<QLineEdit*>(control)) return line->text().toStdString();
        if (auto* button = qobject_cast<QPushButton*>(control)) return button->text().toStdString();
        if (auto* box = qobject_cast<QPlainTextEdit*>(control)) return box->toPlainText().toStdString();
        return {};
    }
    std::optional<std::string> ClipboardText() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText()) return std::nullopt;
        return data->text().toStdString();
    }
    int ListCaret(ControlId id) { return qobject_cast<QPlainTextEdit*>(W(id))->textCursor().position(); }

    QWidget* W(ControlId id) { return toolkit.Control(id); }
    void ClickAt(QPoint clientPoint) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, clientPoint);
    }

    QtToolkit toolkit;
    QWidget* window = nullptr;
};

}  // namespace davlo::testing
