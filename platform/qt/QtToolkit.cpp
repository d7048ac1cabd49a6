#include "platform/qt/QtToolkit.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/WholeText.h"
#include "platform/qt/ClipboardKeeperLaunch.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtHeldInput.h"
#include "platform/qt/QtLineEdit.h"
#include "platform/qt/QtListBox.h"
#include "platform/qt/QtScreenChangeWatch.h"
#include "platform/qt/QtSelectionGuard.h"
#include "platform/qt/QtTerminationSignals.h"
#include "platform/qt/QtWindowIcon.h"
#include "platform/qt/QtXcbConnection.h"
#include "platform/qt/X11Placement.h"

namespace davlo {
namespace {

// After a change of scale the window is looked at this often, this many times, and put back where it
// belongs whenever it is not: a manager may put it back at its old corner once it has taken the new size
// (openbox does, now and then), some take the size only a moment later, and Qt's own move comes in its
// rounded pixels.
constexpr int kSettleCheckMs = 50;
constexpr int kSettleChecks = 40;

const QEvent::Type kHandOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), std::ssize(text)); }

bool IsFocusChange(const QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    // A context menu borrows the keyboard for a moment; the box has not lost its focus to another control.
    return static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

// A push button that leaves the focus where it is on arrow, Home, End and Page keys: only Tab and
// Shift+Tab move it. Qt's buttons would otherwise step to the next control, into the list as well.
class ButtonWidget final : public QPushButton {
  public:
    ButtonWidget(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                event->accept();
                return;
            default:
                QPushButton::keyPressEvent(event);
        }
    }

    // Qt repaints a clicked button, and uploads it, before it emits clicked: the program's handler, and
    // its clock reading, would wait for that. With updates held off for the release, the click reaches
    // the program at once and the released button is drawn with the next update, a few milliseconds on.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const DeferredRepaint deferred(*this);
        QPushButton::mouseReleaseEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        const DeferredRepaint deferred(*this);
        QPushButton::keyReleaseEvent(event);
    }

  private:
    class DeferredRepaint {
      public:
        explicit DeferredRepaint(QWidget& button) : button_(&button), enabled_(button.updatesEnabled()) {
            if (enabled_) button.setUpdatesEnabled(false);
        }
        // Turning updates back on schedules the repaint of the whole button.
        ~DeferredRepaint() {
            if (enabled_ && button_) button_->setUpdatesEnabled(true);
        }
        DeferredRepaint(const DeferredRepaint&) = delete;
        DeferredRepaint& operator=(const DeferredRepaint&) = delete;

      private:
        QPointer<QWidget> button_;
        bool enabled_;
    };
};

// The main window refuses Qt's close: a close request is only reported, and the window stays until the
// end of the program removes it. It also tells when its scale may have changed.
class MainWindowWidget final : public QWidget {
  public:
    MainWindowWidget(std::function<void()> onCloseRequest, std::function<void()> onScaleChange)
        : onCloseRequest_(std::move(onCloseRequest)), onScaleChange_(std::move(onScaleChange)) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        onCloseRequest_();
    }

    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            // Newer Qt tells the window itself when its device pixels change, a change of the desktop's
            // scale included, and no longer by the screen's logical resolution.
            case QEvent::DevicePixelRatioChange:
#endif
                onScaleChange_();
                break;
            default:
                break;
        }
        return QWidget::event(event);
    }

  private:
    std::function<void()> onCloseRequest_;
    std::function<void()> onScaleChange_;
};

// Runs the worker's hand-overs on the user-interface thread when their wake-up arrives.
class HandOverReceiver final : public QObject {
  public:
    explicit HandOverReceiver(std::function<void()> take) : take_(std::move(take)) {}

    bool event(QEvent* event) override {
        if (event->type() != kHandOverEvent) return QObject::event(event);
        take_();
        return true;
    }

  private:
    std::function<void()> take_;
};

}  // namespace

// Turns the focus changes of the text boxes into control events. Their edits arrive through signals.
// Tab and Shift+Tab need nothing here: the list types a tab, and Qt moves the focus out on Shift+Tab.
class QtEventRelay final : public QObject {
  public:
    QtEventRelay(QtToolkit& toolkit, QObject* parent) : QObject(parent), toolkit_(toolkit) {}

    // The filter sees every event of the boxes, paints and the like forty times a second while the watch
    // runs: it looks at the type first and keeps the ids itself, so those cost a comparison and no more.
    void Watch(QObject* control, ControlId id) {
        watched_.push_back({control, id});
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsFocusChange(event)) return false;
        for (const auto& [control, id] : watched_) {
            if (control == watched) {
                toolkit_.Enqueue({EventKind::ControlEvent, id});
                break;
            }
        }
        return false;
    }

  private:
    QtToolkit& toolkit_;
    std::vector<std::pair<const QObject*, ControlId>> watched_;
};

QtToolkit::QtToolkit() : keeperLaunch_(std::make_unique<ClipboardKeeperLaunch>()) {
    // Qt's shared-memory backing store synchronises with the X server before each paint, a round trip
    // that also wakes Qt's reader thread. It pays off for large images; the program repaints a few
    // kilobytes at a time, which one plain PutImage carries more cheaply, with no reply to wait for. Qt
    // reads the variable once, when the application object connects; a value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    // Nothing in the window grows unless the whole window is enlarged: fonts given in points and the
    // style's measures follow 96 pixels per inch, and Qt's scaling of the window does the rest. Where Qt
    // does not scale (scaling switched off, or a factor rounded down to 1), the window then looks exactly
    // as at 96, instead of keeping its size while its texts grow out of their boxes.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // Under GNOME Qt reads the desktop's settings through GTK, whose start probes OpenGL for its visuals:
    // in a session where no GTK program ran before, that loads Mesa's software renderer and LLVM, some
    // 50 MB, into a program that draws nothing with OpenGL. GTK is told to leave OpenGL alone, for the
    // start only (nothing the program starts inherits it); a value the user set is kept.
    const bool quietGtkGl = !qEnvironmentVariableIsSet("GDK_GL");
    if (quietGtkGl) qputenv("GDK_GL", "disable");
    static char programName[] = "davlo-stopwatch";
    argv_[0] = programName;
    argv_[1] = nullptr;
    application_ = std::make_unique<QApplication>(argc_, argv_);
    if (quietGtkGl) qunsetenv("GDK_GL");
    QGuiApplication::setQuitOnLastWindowClosed(false);
    selectionGuard_ = std::make_unique<QtSelectionGuard>();
    QGuiApplication::setDesktopFileName(QStringLiteral("example.davlo.StopWatch"));
    RegisterFaceStandIns();
    // Never inside a nested loop (a context menu, a drag): nothing there would ever replay it.
    heldInput_ = std::make_unique<QtHeldInput>(
        [this] { return !queue_.Empty() && QThread::currentThread()->loopLevel() == 0; });
    handOverReceiver_ = new HandOverReceiver([this] { TakeHandOver(); });
    handOver_.SetWakeUp([receiver = handOverReceiver_] {
        QCoreApplication::postEvent(receiver, new QEvent(kHandOverEvent));
    });
}

void QtToolkit::TakeTerminationSignals() {
    signalWatch_ = std::make_unique<QtTerminationSignals>([this] { Enqueue({EventKind::CloseRequest, 0}); });
}

QtToolkit::~QtToolkit() {
    DestroyMainWindow();
    delete handOverReceiver_;
    heldInput_.reset();
    signalWatch_.reset();
    selectionGuard_.reset();
    application_.reset();
}

bool QtToolkit::OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) {
    auto window = std::make_unique<MainWindowWidget>(
        [this] {
            Enqueue({EventKind::CloseRequest, 0});
        },
        [this] { FollowScaleSoon(); });
    window->setWindowTitle(FromUtf8(title));
    // The close box is the only caption button the window asks for; the frame is fixed.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(clientWidth, clientHeight);
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    relay_ = new QtEventRelay(*this, window.get());
    window_ = std::move(window);
    PlaceCentred(clientWidth, clientHeight);
    window_->show();
    window_->activateWindow();
    new QtScreenChangeWatch(*window_);
    heldInput_->Watch(window_->windowHandle());
    builtScale_ = WindowScale();
    // The desktop's scale (Xft/DPI from its settings daemon) changes a screen's logical resolution, as
    // Qt 6.4 reports it; newer Qt tells the window (see MainWindowWidget).
    auto followScaleOf = [this](QScreen* screen) {
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, relay_, [this] { FollowScaleSoon(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) followScaleOf(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, relay_, followScaleOf);
    return true;
}

void QtToolkit::SettlePlace(std::optional<Point> kept, Point old, Size client, int checksLeft) {
    if (!window_) return;
    const std::optional<ShownPlace> now = ShownWindowPlace(*window_);
    if (!now) return;
    const Point wanted = kept.value_or(now->Centred(client));
    // Anywhere but where it was or where it goes, the user has moved it since: it stays there. Where it
    // stands already, it is looked at again all the same: Qt's own move, in its rounded pixels, may still
    // come after the manager has taken the size.
    if (!Near(now->corner, old) && !Near(now->corner, wanted)) return;
    if (!(now->corner == wanted)) MoveShownWindow(*window_, wanted);
    if (checksLeft > 0) {
        QTimer::singleShot(kSettleCheckMs, relay_, [this, kept, old, client, checksLeft] {
            SettlePlace(kept, old, client, checksLeft - 1);
        });
    }
}

void QtToolkit::FollowScaleSoon() {
    // Once Qt has rescaled, after the change has been handled.
    if (relay_) QTimer::singleShot(0, relay_, [this] { FollowScale(); });
}

void QtToolkit::FollowScale() {
    const double scale = WindowScale();
    if (!window_ || scale <= 0 || builtScale_ <= 0 || scale == builtScale_) return;
    // Judged before anything moves: a window the user has put elsewhere stays there, to the pixel. Qt may
    // have sized the window anew already, keeping its corner: centred at the size it was built with, it
    // still counts as centred.
    const QSize logical = window_->size();
    auto device = [&](double at) {
        return Size{static_cast<int>(std::lround(logical.width() * at)),
                    static_cast<int>(std::lround(logical.height() * at))};
    };
    const std::optional<ShownPlace> before = ShownWindowPlace(*window_);
    const bool centred = before && (Near(before->corner, before->Centred(device(builtScale_))) ||
                                    Near(before->corner, before->Centred(before->client)));
    const double ratio = scale / builtScale_;
    builtScale_ = scale;
    // A size of one pixel more and back again: the same size would be no change to Qt, which would then
    // neither size the native window nor its fixed-size hints in the new device pixels.
    window_->setFixedSize(logical + QSize(1, 1));
    window_->setFixedSize(logical);
    // Qt resizes the window's image only when the window's own size changes: the image of the same size
    // in Qt's pixels is made anew in the new device pixels, and then painted whole.
    if (QBackingStore* image = window_->backingStore()) image->resize(logical);
    for (auto& [id, spec] : fontSpecs_) {
        FontSpec scaled = spec;
        scaled.pixelHeight = std::max(1, static_cast<int>(std::lround(spec.pixelHeight * ratio)));
        SetFont(id, scaled);
    }
    for (const auto& [id, control] : controls_) {
        if (auto* button = qobject_cast<QAbstractButton*>(control.data())) {
            button->setFont(FitCaption(StockGuiFont(), button->text(), button->width()));
        }
    }
    if (before)
        SettlePlace(centred ? std::nullopt : std::optional<Point>(before->corner), before->corner,
                    device(scale), kSettleChecks);
    QPixmapCache::clear();
    // Every widget, the list's viewport too: updating the window alone leaves a child's old pixels.
    window_->update();
    for (QWidget* widget : window_->findChildren<QWidget*>()) widget->update();
}

void QtToolkit::PlaceCentred(int clientWidth, int clientHeight) {
    window_->winId();  // The native window must exist for the window manager to tell its frame.
    PlaceCentredWithFrame(*window_, QSize(clientWidth, clientHeight));
}

void QtToolkit::MakeTopmost() {
    if (!window_) return;
    const Qt::WindowFlags flags = window_->windowFlags() | Qt::WindowStaysOnTopHint;
    // QWidget::setWindowFlags would hide the shown window; the native window takes the flag in place.
    window_->overrideWindowFlags(flags);
    if (QWindow* native = window_->windowHandle()) native->setFlags(flags);
}

void QtToolkit::SetWindowIcon(int number) {
    if (window_) SetWindowIconFromResources(*window_, number);
}

void QtToolkit::AddControl(ControlId id, QWidget* control, Rect place) {
    control->setGeometry(place.x, place.y, place.width, place.height);
    control->show();
    controls_[id] = control;
}

bool QtToolkit::CreateButton(ControlId id, Rect place, const std::string& caption) {
    if (!window_) return false;
    auto* button = new ButtonWidget(FromUtf8(caption), window_.get());
    button->setFont(FitCaption(StockGuiFont(), button->text(), place.width));
    // Space on a focused button clicks it; Return and Escape mean nothing to this window.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QAbstractButton::clicked, relay_, [this, id, button] {
        // A hidden button raises nothing, whatever path a click took to it.
        if (button->isVisible()) Enqueue({EventKind::ControlEvent, id});
    });
    AddControl(id, button, place);
    return true;
}

bool QtToolkit::CreateLineEdit(ControlId id, Rect place, const std::string& text) {
    if (!window_) return false;
    auto* edit = new QtLineEdit(FromUtf8(text), window_.get());
    edit->setFont(StockGuiFont());
    relay_->Watch(edit, id);
    // textEdited is the user's alone: setText does not raise it.
    QObject::connect(edit, &QLineEdit::textEdited, relay_, [this, id] {
        Enqueue({EventKind::ControlEvent, id});
    });
    AddControl(id, edit, place);
    return true;
}

bool QtToolkit::CreateMultiLineBox(ControlId id, Rect place) {
    if (!window_) return false;
    // A plain-text box: inserting at the top stays cheap however long the list grows.
    auto* edit = new QtListBox(window_.get());
    edit->setFont(StockGuiFont());
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(false);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    relay_->Watch(edit, id);
    QObject::connect(edit, &QPlainTextEdit::textChanged, relay_, [this, id] {
        if (!changingList_) Enqueue({EventKind::ControlEvent, id});
    });
    AddControl(id, edit, place);
    return true;
}

QWidget* QtToolkit::Window() const { return window_.get(); }

QWidget* QtToolkit::Control(ControlId id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.data();
}

void QtToolkit::SetText(ControlId id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(FromUtf8(text));
        button->setFont(FitCaption(StockGuiFont(), button->text(), button->width()));
    } else if (auto* display = dynamic_cast<QtLineEdit*>(control)) {
        // A running time held back until the hand-over ends is older than this text: it is not shown.
        if (deferredRunningText_ && deferredRunningText_->first == id) deferredRunningText_.reset();
        display->ShowText(FromUtf8(text));
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        changingList_ = true;
        box->setPlainText(FromUtf8(text));
        changingList_ = false;
    }
}

void QtToolkit::SetRunningText(ControlId id, const std::string& text) {
    auto* display = dynamic_cast<QtLineEdit*>(Control(id));
    if (!display) {
        SetText(id, text);
    } else if (takingHandOver_) {
        // The worker that handed the text over waits until its work is done: it is shown once the worker
        // is on its way again, before anything else happens here.
        deferredRunningText_ = {id, FromUtf8(text)};
    } else {
        display->ShowRunningText(FromUtf8(text));
    }
}

void QtToolkit::TakeHandOver() {
    takingHandOver_ = true;
    handOver_.TakePending();
    takingHandOver_ = false;
    if (!deferredRunningText_) return;
    const auto [id, text] = *std::exchange(deferredRunningText_, std::nullopt);
    if (auto* display = dynamic_cast<QtLineEdit*>(Control(id))) display->ShowRunningText(text);
}

void QtToolkit::SetVisible(ControlId id, bool visible) {
    QWidget* control = Control(id);
    if (!control) return;
    // Buttons that share a place take turns there, and the focus stays with the place.
    const QRect geometry = control->geometry();
    const Rect place{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    if (!visible) {
        focusPlace_.Hiding(place, control->hasFocus());
        // Qt would hand the focus of a hidden control to the next one in the tab order, often a text box,
        // which would report gaining and losing it: the program's own change raises nothing. The control
        // shown next in this place takes the focus instead, or no control has it.
        if (control->hasFocus()) control->clearFocus();
    } else if (!control->isVisible() && focusPlace_.ShowingTakesFocus(place)) {
        control->setVisible(true);
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    control->setVisible(visible);
}

void QtToolkit::SetTooltip(ControlId id, const std::string& text) {
    QWidget* control = Control(id);
    if (!control) return;
    const QString plain = FromUtf8(text);
    // Escaped and preformatted: shown literally, markup included, and on one line however long.
    control->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(plain.toHtmlEscaped()));
    control->setAccessibleDescription(plain);
}

void QtToolkit::SetAccessibleName(ControlId id, const std::string& name) {
    if (QWidget* control = Control(id)) control->setAccessibleName(FromUtf8(name));
}

double QtToolkit::WindowScale() const {
    if (window_) return window_->devicePixelRatioF();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 0;
}

int QtToolkit::LogicalDpiY() {
    // What counts is how far the window is really enlarged, not what the screen reports: with Qt's
    // scaling switched off, a screen set to 144 enlarges nothing, and the display's font must not grow.
    const double scale = WindowScale();
    if (scale <= 0) return 0;
    return static_cast<int>(std::lround(96 * scale));
}

bool QtToolkit::SetFont(ControlId id, const FontSpec& spec) {
    QWidget* control = Control(id);
    const double scale = WindowScale();
    if (!control || spec.pixelHeight <= 0 || scale <= 0) return false;
    QFont font(FromUtf8(spec.face));
    // The height is in the window's own pixels; Qt's are those before its scaling.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pixelHeight / scale))));
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (auto* display = dynamic_cast<QtLineEdit*>(control); display && !spec.widestText.empty())
        font = FitWidestText(font, FromUtf8(spec.widestText), display->TextRoom());
    control->setFont(font);
    fontSpecs_[id] = spec;
    return true;
}

void QtToolkit::SetTextColour(ControlId id, Rgb colour) { SetPaletteColour(id, QPalette::Text, colour); }

void QtToolkit::SetBackgroundColour(ControlId id, Rgb colour) {
    SetPaletteColour(id, QPalette::Base, colour);
}

void QtToolkit::SetPaletteColour(ControlId id, QPalette::ColorRole role, Rgb colour) {
    QWidget* control = Control(id);
    if (!control) return;
    QPalette palette = control->palette();
    palette.setColor(role, QColor(colour.red, colour.green, colour.blue));
    control->setPalette(palette);
}

void QtToolkit::InsertLineAtTop(ControlId id, const std::string& text) {
    auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
    if (!box) return;
    changingList_ = true;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::Start);
    // One undo step of its own, so the user's undo history stays consistent around it.
    cursor.beginEditBlock();
    cursor.insertText(FromUtf8(text));
    cursor.insertBlock();
    cursor.endEditBlock();
    box->setTextCursor(cursor);
    changingList_ = false;
}

void QtToolkit::RemoveAllLines(ControlId id) {
    auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
    if (!box) return;
    changingList_ = true;
    box->clear();
    changingList_ = false;
    // Emptying the list is the one change of the program's own that is reported, like an edit.
    Enqueue({EventKind::ControlEvent, id});
}

std::string QtToolkit::ReadWholeText(ControlId id) {
    auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
    if (!box) return {};
    // The raw text keeps no-break spaces; paragraph and line separators both end a line.
    QString raw = box->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return WholeTextOfLines(raw.toStdString());
}

void QtToolkit::PutOnClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    const QString copied = FromUtf8(text);
    // The clipboard holds this very text of ours already: copying it again would change nothing for a
    // paste, yet clipboard managers would list it twice, and KDE's Wayland session, which takes an X11
    // program's copy over only while one of its windows is active, drops a copy made later (the list's
    // loss of the focus to a Wayland window) and the earlier good one with it.
    if (clipboard->ownsClipboard()) {
        const QMimeData* offered = clipboard->mimeData(QClipboard::Clipboard);
        if (offered && offered->hasText() && offered->text() == copied) return;
    }
    clipboard->setText(copied, QClipboard::Clipboard);
}

void QtToolkit::Enqueue(Event event) {
    // What arrives from outside behind held input (a close request, a deactivation) keeps its place
    // after that input. The program's own events, raised by a handler, come next as they are.
    if (waiting_ && heldInput_->HasHeld()) {
        heldInput_->HoldStep([this, event] { queue_.Push(event); });
        return;
    }
    queue_.Push(event);
}

std::optional<Event> QtToolkit::TakeEventIfAny() {
    // Held input goes in one event at a time: the next is replayed only once the one before has been
    // taken and handled, so it meets what that handler left on the screen.
    while (queue_.Empty() && heldInput_->HasHeld()) heldInput_->ReplayOldest();
    return queue_.Take();
}

Event QtToolkit::WaitForEvent() {
    for (;;) {
        if (const std::optional<Event> event = TakeEventIfAny()) return *event;
        waiting_ = true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        waiting_ = false;
    }
}

void QtToolkit::DestroyMainWindow() {
    if (!window_) return;
    // The keeper takes the clipboard over while the window still exists and is the active one: KDE's
    // Wayland session passes an X11 program's copy to Wayland programs only while one of its windows is
    // active, and would ignore the keeper's claim made after the window had gone.
    HandOffClipboard();
    QToolTip::hideText();
    heldInput_->Watch(nullptr);
    controls_.clear();
    fontSpecs_.clear();
    relay_ = nullptr;
    window_.reset();
    queue_.Clear();
    FlushWindowSystem();
}

void QtToolkit::HandOffClipboard() {
    // Whatever the program offers at its end is kept: the list's text, or what the user copied from a
    // text box with Ctrl+C.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard()) return;
    const QMimeData* offered = clipboard->mimeData();
    if (!offered || !offered->hasText()) return;
    // Where no keeper takes the clipboard over (none installed, or it failed), Qt's own hand-over is what
    // remains: when the application object goes, Qt asks a running clipboard manager to save the text,
    // for five seconds at most.
    keeperLaunch_->Launch(offered->text().toStdString());
}

}  // namespace davlo
