#pragma once

// Hands the clipboard's text to the clipboard keeper, a small detached process that goes on offering it
// after this program has ended: on X11 a selection vanishes with its owner.

#include <string>

class QClipboard;

namespace davlo {

class ClipboardKeeperLaunch {
  public:
    // Takes, at once, every descriptor that starting the keeper will need: at the end of the program
    // there may be none to spare (fonts that Qt opened on the way, a low limit), and the text would be
    // lost without a word. Where they cannot be had, Launch does nothing.
    ClipboardKeeperLaunch();
    ~ClipboardKeeperLaunch();
    ClipboardKeeperLaunch(const ClipboardKeeperLaunch&) = delete;
    ClipboardKeeperLaunch& operator=(const ClipboardKeeperLaunch&) = delete;

    // Starts the keeper with text, the text that this program offers on the clipboard, and waits until
    // the keeper owns the clipboard and this program has seen it lose it, or the keeper has given up
    // (another program has copied meanwhile, or there is no keeper to start). The wait runs the event
    // loop, so this program goes on serving the clipboard while the keeper starts, however slow its link
    // to the X server; it is bounded generously, for a keeper that hangs. Once only: the descriptors go
    // to the keeper. Returns true when the keeper has confirmed that it owns the clipboard.
    bool Launch(const std::string& text);

  private:
    // Starts the keeper on the pipes' far ends and closes them here, whether or not it started.
    bool Spawn();
    // Writes input to the keeper while the event loop runs, until the keeper owns the clipboard and this
    // program has seen it lose it, the keeper has given up, or the bound has passed. Returns whether the
    // keeper confirmed.
    bool HandOver(const std::string& input, QClipboard& clipboard);
    void CloseAll();

    // The keeper's input and its answer, both pipes, and /dev/null for its error output.
    int textRead_ = -1, textWrite_ = -1, confirmRead_ = -1, confirmWrite_ = -1, nowhere_ = -1;
};

}  // namespace davlo
