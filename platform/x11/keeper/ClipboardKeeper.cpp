#include "platform/x11/keeper/ClipboardKeeper.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

constexpr std::size_t kIncrChunkBytes = 256 * 1024;
// A paste that has not asked for its next piece for this long has a dead or frozen reader: it is dropped,
// so that it cannot hold the keeper for good.
constexpr std::chrono::milliseconds kStalledTransfer{10000};

using SteadyClock = std::chrono::steady_clock;

using xcb::Reply;

struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, utf8, textPlainUtf8, text, incr, manager, saveTargets,
        saveProperty, stampProperty;
};

Atoms InternAll(xcb_connection_t* c) {
    const char* const names[] = {"CLIPBOARD",
                                 "TARGETS",
                                 "TIMESTAMP",
                                 "UTF8_STRING",
                                 "text/plain;charset=utf-8",
                                 "TEXT",
                                 "INCR",
                                 "CLIPBOARD_MANAGER",
                                 "SAVE_TARGETS",
                                 "_DAVLO_SAVE_TARGETS",
                                 "_DAVLO_TIMESTAMP"};
    const auto atoms = xcb::InternAtoms(c, names);
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
            atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return text;
        }
    }
}

struct Input {
    xcb_window_t owner = XCB_WINDOW_NONE;
    std::string text;
};

// False unless the whole text arrived: a stopwatch that went away while sending leaves nothing to keep.
bool ParseInput(const std::string& input, Input& out) {
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos) return false;
    char* rest = nullptr;
    const unsigned long owner = std::strtoul(input.c_str(), &rest, 10);
    const unsigned long long length = std::strtoull(rest, &rest, 10);
    if (rest != input.c_str() + lineEnd || owner == 0 || owner > UINT32_MAX) return false;
    if (input.size() - lineEnd - 1 != length) return false;
    out.owner = static_cast<xcb_window_t>(owner);
    out.text = input.substr(lineEnd + 1);
    return true;
}

// ISO Latin-1 for the old STRING target: characters beyond it become "?".
std::string ToLatin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        if (i + length > utf8.size()) length = 1;
        if (length == 1) {
            out.push_back(lead < 0x80 ? static_cast<char>(lead) : '?');
        } else if (length == 2) {
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

// A large text goes out in pieces, each sent when the requestor has deleted the previous one.
struct Transfer {
    xcb_atom_t type;
    const std::string* data;
    std::size_t offset;
    SteadyClock::time_point lastProgress;
};

class Keeper {
  public:
    Keeper(xcb_connection_t* connection, std::string text)
        : c_(connection), utf8_(std::move(text)), latin1_(ToLatin1(utf8_)), a_(InternAll(c_)) {}

    // Takes the selection with a time at which the stopwatch's window still owned it, so that the X server
    // refuses the claim if another program has copied since; true when the server confirms this keeper as
    // the owner. A selection without an owner (the stopwatch died after handing the text over) is taken too.
    bool Own(xcb_window_t stopwatch) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "davlo-clipboard-keeper";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        // A zero-length append to a property of our own yields the server's current time; the owner asked
        // for after it is the owner at a moment no earlier than that time.
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, a_.stampProperty, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.clipboard), nullptr));
        while (time_ == XCB_CURRENT_TIME) {
            xcb::Event event{xcb_wait_for_event(c_)};
            if (!event) return false;
            if (xcb::SentByAClient(*event) || xcb::EventType(*event) != XCB_PROPERTY_NOTIFY) continue;
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (notify->window == window_ && notify->atom == a_.stampProperty) time_ = notify->time;
        }
        if (!owner || (owner->owner != stopwatch && owner->owner != XCB_WINDOW_NONE)) return false;
        xcb_set_selection_owner(c_, window_, a_.clipboard, time_);
        Reply<xcb_get_selection_owner_reply_t> now(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.clipboard), nullptr));
        return now && now->owner == window_;
    }

    // Where a clipboard manager runs, asks it to save the text now; it will fetch it from us. Its answer
    // alone ends nothing: a manager that has really saved the text takes the selection.
    void OfferToManager() {
        Reply<xcb_get_selection_owner_reply_t> manager(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.manager), nullptr));
        if (!manager || manager->owner == XCB_WINDOW_NONE) return;
        const xcb_atom_t saved[] = {a_.utf8, a_.textPlainUtf8, XCB_ATOM_STRING};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, a_.saveProperty, XCB_ATOM_ATOM, 32, 3, saved);
        xcb_convert_selection(c_, window_, a_.manager, a_.saveTargets, a_.saveProperty, time_);
        xcb_flush(c_);
    }

    // Serves until another program has taken the selection and every paste that had begun has ended, or
    // the server goes away.
    void Serve() {
        const int fd = xcb_get_file_descriptor(c_);
        for (;;) {
            DropStalled();
            if (!owning_ && transfers_.empty()) break;
            // Sending a large piece can block, and xcb reads the events that arrive meanwhile into its
            // queue: take those before waiting on the connection, or the reader's next request would sit
            // there until the wait timed out.
            xcb_flush(c_);
            if (xcb::Event event{xcb_poll_for_event(c_)}) {
                Handle(*event);
                continue;
            }
            if (xcb_connection_has_error(c_)) return;
            pollfd descriptor{fd, POLLIN, 0};
            poll(&descriptor, 1, MillisecondsToNextStall());
        }
        // A round trip before the end: the server has carried out the last piece, the end of a paste, before
        // this connection closes, whatever it still had to send us.
        Reply<xcb_get_input_focus_reply_t> synced(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

  private:
    void Handle(const xcb_generic_event_t& event) {
        // Every event the keeper acts on comes from the X server itself. Any client can send one of its
        // own making (SendEvent): a forged clear would end the keeper with the text, a forged request
        // would have it write where the forger says.
        if (xcb::SentByAClient(event)) return;
        switch (xcb::EventType(event)) {
            case XCB_SELECTION_REQUEST:
                Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR:
                if (reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection == a_.clipboard)
                    owning_ = false;
                break;
            case XCB_PROPERTY_NOTIFY:
                Continue(reinterpret_cast<const xcb_property_notify_event_t&>(event));
                break;
            case XCB_DESTROY_NOTIFY:
                // A reader that has gone takes its pastes with it.
                DropWindow(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
                break;
            default:
                break;
        }
    }

    void Answer(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        const xcb_atom_t target = request.target;
        // A requestor names its own window; the root window is nobody's, and writing its properties
        // would change the desktop's settings (RESOURCE_MANAGER, say).
        const bool ours = owning_ && request.selection == a_.clipboard && request.requestor != root_ &&
                          (request.time == XCB_CURRENT_TIME || request.time >= time_);
        if (!ours) {
            property = XCB_ATOM_NONE;
        } else if (target == a_.targets) {
            const xcb_atom_t offered[] = {a_.targets,       a_.timestamp, a_.utf8,
                                          a_.textPlainUtf8, a_.text,      XCB_ATOM_STRING};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                sizeof offered / sizeof offered[0], offered);
        } else if (target == a_.timestamp) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32,
                                1, &time_);
        } else if (target == a_.utf8 || target == a_.textPlainUtf8 || target == a_.text) {
            Send(request.requestor, property, target == a_.text ? a_.utf8 : target, utf8_);
        } else if (target == XCB_ATOM_STRING) {
            Send(request.requestor, property, XCB_ATOM_STRING, latin1_);
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = target;
        notify.property = property;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    void Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const std::string& data) {
        if (data.size() <= kIncrChunkBytes) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                                static_cast<uint32_t>(data.size()), data.data());
            return;
        }
        // Property changes tell us when to send the next piece; the window's end, that the reader is gone.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<uint32_t>(data.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.incr, 32, 1, &size);
        transfers_[{requestor, property}] = Transfer{type, &data, 0, SteadyClock::now()};
    }

    void Continue(const xcb_property_notify_event_t& notify) {
        if (notify.state != XCB_PROPERTY_DELETE) return;
        const auto found = transfers_.find({notify.window, notify.atom});
        if (found == transfers_.end()) return;
        Transfer& transfer = found->second;
        const std::size_t length = std::min(kIncrChunkBytes, transfer.data->size() - transfer.offset);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, notify.window, notify.atom, transfer.type, 8,
                            static_cast<uint32_t>(length), transfer.data->data() + transfer.offset);
        transfer.offset += length;
        transfer.lastProgress = SteadyClock::now();
        // The zero-length piece that follows the last one ends the transfer.
        if (length == 0) {
            transfers_.erase(found);
            ReleaseIfIdle(notify.window);
        }
    }

    // Stops listening to a requestor's window once no transfer to it is left: another property of the same
    // window may still be receiving its pieces.
    void ReleaseIfIdle(xcb_window_t window) {
        const auto next = transfers_.lower_bound({window, XCB_ATOM_NONE});
        if (next != transfers_.end() && next->first.first == window) return;
        const uint32_t none = 0;
        xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &none);
    }

    void DropWindow(xcb_window_t window) {
        for (auto it = transfers_.lower_bound({window, XCB_ATOM_NONE});
             it != transfers_.end() && it->first.first == window;) {
            it = transfers_.erase(it);
        }
    }

    void DropStalled() {
        const auto now = SteadyClock::now();
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            if (now - it->second.lastProgress < kStalledTransfer) {
                ++it;
                continue;
            }
            const xcb_window_t window = it->first.first;
            it = transfers_.erase(it);
            ReleaseIfIdle(window);
        }
    }

    // How long the wait for the next event may last: for good without transfers, else until the next one
    // would count as stalled.
    int MillisecondsToNextStall() const {
        if (transfers_.empty()) return -1;
        auto earliest = SteadyClock::time_point::max();
        for (const auto& [key, transfer] : transfers_) earliest = std::min(earliest, transfer.lastProgress);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(earliest + kStalledTransfer -
                                                                                SteadyClock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)) + 1;
    }

    xcb_connection_t* c_;
    std::string utf8_;
    std::string latin1_;
    Atoms a_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    bool owning_ = true;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

}  // namespace

int RunClipboardKeeper() {
    // The stopwatch may be gone before it reads the confirmation: that must not end the keeper.
    std::signal(SIGPIPE, SIG_IGN);
    // Nothing of the stopwatch's but the two pipes: no inherited descriptor keeps a reader waiting, and
    // no folder it was started in stays busy (a removable disk could not be unmounted while it lives).
    close_range(3, ~0U, 0);
    [[maybe_unused]] const int moved = chdir("/");
    Input input;
    const bool complete = ParseInput(ReadAll(STDIN_FILENO), input);
    close(STDIN_FILENO);
    if (!complete) return 0;

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 0;
    Keeper keeper(connection, std::move(input.text));
    const bool owned = keeper.Own(input.owner);
    if (owned) {
        const char confirmed = '1';
        // EPIPE when the stopwatch has stopped waiting: the text is kept all the same.
        [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, &confirmed, 1);
    }
    close(STDOUT_FILENO);
    if (owned) {
        keeper.OfferToManager();
        keeper.Serve();
    }
    xcb_disconnect(connection);
    return 0;
}

}  // namespace davlo
