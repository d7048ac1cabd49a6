// davlo-clipboard-keeper: goes on offering the stopwatch's clipboard text after the stopwatch has ended.
//
// It reads the text (UTF-8) on its input until the end, takes the CLIPBOARD selection, confirms with "1"
// on its output, and then serves the text until another program takes the selection or the X server goes
// away. Where a clipboard manager runs it hands the text over to it and ends. The stopwatch starts it on
// its way out; it has no options.

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kIncrChunkBytes = 256 * 1024;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;

struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, utf8, textPlainUtf8, text, string, incr, manager, saveTargets,
        saveProperty, stampProperty, integer, atom;
};

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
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
};

class Keeper {
  public:
    Keeper(xcb_connection_t* connection, std::string text) : c_(connection), utf8_(std::move(text)) {
        latin1_ = ToLatin1(utf8_);
        a_ = {Intern(c_, "CLIPBOARD"),
              Intern(c_, "TARGETS"),
              Intern(c_, "TIMESTAMP"),
              Intern(c_, "UTF8_STRING"),
              Intern(c_, "text/plain;charset=utf-8"),
              Intern(c_, "TEXT"),
              XCB_ATOM_STRING,
              Intern(c_, "INCR"),
              Intern(c_, "CLIPBOARD_MANAGER"),
              Intern(c_, "SAVE_TARGETS"),
              Intern(c_, "_DAVLO_SAVE_TARGETS"),
              Intern(c_, "_DAVLO_TIMESTAMP"),
              XCB_ATOM_INTEGER,
              XCB_ATOM_ATOM};
    }

    // Takes the selection; true when the server confirms this keeper as its owner.
    bool Own() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "davlo-clipboard-keeper";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        // A zero-length append to a property of our own yields the server's current time.
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, a_.stampProperty, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(c_);
        while (EventPtr event{xcb_wait_for_event(c_)}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (notify->window == window_ && notify->atom == a_.stampProperty) {
                time_ = notify->time;
                break;
            }
        }
        if (time_ == XCB_CURRENT_TIME) return false;
        xcb_set_selection_owner(c_, window_, a_.clipboard, time_);
        std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.clipboard), nullptr));
        return owner && owner->owner == window_;
    }

    // Where a clipboard manager runs, asks it to save the text now; it will fetch it from us.
    void OfferToManager() {
        std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> manager(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a_.manager), nullptr));
        if (!manager || manager->owner == XCB_WINDOW_NONE) return;
        const xcb_atom_t saved[] = {a_.utf8, a_.textPlainUtf8, a_.string};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, a_.saveProperty, XCB_ATOM_ATOM, 32, 3, saved);
        xcb_convert_selection(c_, window_, a_.manager, a_.saveTargets, a_.saveProperty, time_);
        xcb_flush(c_);
    }

    // Serves until the selection is taken, a manager has saved the text, or the server goes away.
    void Serve() {
        while (EventPtr event{xcb_wait_for_event(c_)}) {
            switch (event->response_type & 0x7f) {
                case XCB_SELECTION_REQUEST:
                    Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
                    break;
                case XCB_SELECTION_CLEAR:
                    if (reinterpret_cast<xcb_selection_clear_event_t*>(event.get())->selection ==
                        a_.clipboard)
                        return;
                    break;
                case XCB_SELECTION_NOTIFY: {
                    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
                    if (notify->selection == a_.manager && notify->property != XCB_ATOM_NONE) return;
                    break;
                }
                case XCB_PROPERTY_NOTIFY:
                    Continue(*reinterpret_cast<xcb_property_notify_event_t*>(event.get()));
                    break;
                default:
                    break;
            }
            xcb_flush(c_);
        }
    }

  private:
    void Answer(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        const xcb_atom_t target = request.target;
        if (request.selection != a_.clipboard) {
            property = XCB_ATOM_NONE;
        } else if (target == a_.targets) {
            const xcb_atom_t offered[] = {a_.targets,       a_.timestamp, a_.utf8,
                                          a_.textPlainUtf8, a_.text,      a_.string};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, a_.atom, 32,
                                sizeof offered / sizeof offered[0], offered);
        } else if (target == a_.timestamp) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, a_.integer, 32, 1,
                                &time_);
        } else if (target == a_.utf8 || target == a_.textPlainUtf8 || target == a_.text) {
            Send(request.requestor, property, target == a_.text ? a_.utf8 : target, utf8_);
        } else if (target == a_.string) {
            Send(request.requestor, property, a_.string, latin1_);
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
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<uint32_t>(data.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.incr, 32, 1, &size);
        transfers_[{requestor, property}] = Transfer{type, &data, 0};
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
        // The zero-length piece that follows the last one ends the transfer.
        if (length == 0) {
            const uint32_t none = 0;
            xcb_change_window_attributes(c_, notify.window, XCB_CW_EVENT_MASK, &none);
            transfers_.erase(found);
        }
    }

    xcb_connection_t* c_;
    std::string utf8_;
    std::string latin1_;
    Atoms a_{};
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

}  // namespace

int main() {
    // Nothing of the stopwatch's but the two pipes: no inherited descriptor keeps a reader waiting.
    close_range(3, ~0U, 0);
    const std::string text = ReadAll(STDIN_FILENO);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 0;
    Keeper keeper(connection, text);
    const bool owned = keeper.Own();
    if (owned) {
        const char confirmed = '1';
        [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, &confirmed, 1);
    }
    close(STDOUT_FILENO);
    close(STDIN_FILENO);
    if (owned) {
        keeper.OfferToManager();
        keeper.Serve();
    }
    xcb_disconnect(connection);
    return 0;
}
