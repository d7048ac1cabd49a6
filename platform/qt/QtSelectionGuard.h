#pragma once

// Stands between other X clients and Qt's answers to them while the program owns a selection. Any client
// on the display may ask for the clipboard, and what it asks is its own making: Qt 6.4 and 6.8 overrun a
// buffer on a MULTIPLE request whose list of atom pairs has an odd length (a list that its requestor can
// rewrite while Qt reads it), Qt believes an event that another client forged (SendEvent) as if the server
// had sent it, and it writes where a request names the root window. MULTIPLE and such requests are refused
// or dropped before Qt sees them; every other request reaches Qt. Nothing happens on other platforms.

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace davlo {

class QtSelectionGuard final : public QAbstractNativeEventFilter {
  public:
    // Filters the events of Qt's own X connection from now on, until destroyed; the application object
    // must exist.
    QtSelectionGuard();
    ~QtSelectionGuard() override;
    QtSelectionGuard(const QtSelectionGuard&) = delete;
    QtSelectionGuard& operator=(const QtSelectionGuard&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::uint32_t multiple_ = 0;  // The atom MULTIPLE; none where there is no X connection.
};

}  // namespace davlo
