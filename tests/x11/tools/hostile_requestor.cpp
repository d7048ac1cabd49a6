// A hostile clipboard client for the tests: it asks the CLIPBOARD's owner for what no well-behaved program
// asks, or sends it events that only the X server should send, and then makes an ordinary request of the
// same owner. The owner handles its events in order, so an answer to that last request means that the
// owner has handled the hostile one and is still serving; the tool also says whether anything was written
// to the root window meanwhile.
//
// usage: hostile_requestor MODE [ARGUMENT] [--repeat K] [--bound SECONDS]
// MODE is one of
//   multiple-odd N          MULTIPLE whose ATOM_PAIR list holds N atoms, N odd: pairs of UTF8_STRING into a
//                           property of this tool's window, and UTF8_STRING once more, without a property
//   multiple-none-property  MULTIPLE with no property to find the list in
//   multiple-huge           MULTIPLE whose list holds 100 000 atoms: pairs of UTF8_STRING into one property
//   multiple-unknown-atoms  MULTIPLE whose pairs name atoms that the server never made, as targets and as
//                           properties
//   multiple-well-formed    MULTIPLE of UTF8_STRING and TARGETS, each into a property of its own; prints
//                           "pair I TARGET TYPE HEX" (HEX the bytes, "-" for none) or "pair I TARGET
//                           refused" for each pair
//   multiple-rewritten      MULTIPLE whose list a second connection of this tool rewrites all the while,
//                           between a well-formed pair of UTF8_STRING and a list of seven atoms: an owner
//                           that checks the list and then reads it again may read the one it did not check
//   forged-clear            a SelectionClear for CLIPBOARD, sent by this tool to the owner's window
//   forged-request-root [PROPERTY]
//                           a SelectionRequest for UTF8_STRING, sent by this tool to the owner's window,
//                           that names the root window as requestor and PROPERTY (_DAVLO_HOSTILE_ROOT
//                           unless given) as the property to write
//   convert-to-root [PROPERTY]
//                           a real ConvertSelection of UTF8_STRING with the root window as requestor
// --repeat K sends the request K times without waiting in between (once unless given); --bound is how long
// to wait for the owner's answers, and again for the ordinary request's (30 seconds unless given).
//
// It ends with one line, "MODE[ ARGUMENT][ xK]: [answered=A refused=R unanswered=U ]afterwards=WORD
// root=WHAT". The counts, for the MULTIPLE modes only, are of the owner's answers to them. WORD says what
// became of a TARGETS request made afterwards: "answers" (the owner's window of the start answered it),
// "refused", "gone" (the owner's window was destroyed before it answered), "new-owner", "no-owner" or
// "silent" (no answer within the bound). WHAT is "unchanged", or "changed:NAME[,NAME...]" for each root
// property (RESOURCE_MANAGER, _DAVLO_HOSTILE_ROOT and the one given) that differs from what it was before
// the first request.
// It exits 0 when it ran, 1 when the clipboard had no owner or no display was there, 2 on a usage error.

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/x11/tools/XcbTool.h"

namespace {

using davlo::xcb::Event;
using davlo::xcb::Reply;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kHugeAtoms = 100000;

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::string value;
    bool operator==(const Property& other) const {
        return type == other.type && format == other.format && value == other.value;
    }
};

Property Read(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, bool remove) {
    Property read;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 26), nullptr));
    if (!reply) return read;
    read.type = reply->type;
    read.format = reply->format;
    read.value.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    return read;
}

// Many atoms in one round trip, for the per-request properties of a repeated request.
std::vector<xcb_atom_t> InternNumbered(xcb_connection_t* c, const std::string& stem, std::size_t count) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = stem + std::to_string(i);
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()));
    }
    std::vector<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) return "atom-" + std::to_string(atom);
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// Atom numbers that name nothing on this server: ids from the top of the atom space, which a server hands
// out only after hundreds of millions of names, each checked, and a value beyond the 29 bits an atom has.
std::vector<xcb_atom_t> UnknownAtoms(xcb_connection_t* c, std::size_t count) {
    std::vector<xcb_atom_t> unknown{0xFFFFFFF0u};
    for (xcb_atom_t candidate = 0x1FFFFFFFu; unknown.size() < count; --candidate) {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, candidate), &error));
        std::free(error);
        if (!reply) unknown.push_back(candidate);
    }
    return unknown;
}

// The server's present time, from the notice of a zero-length append to a property of our own window: a
// forged event with it is no older than the owner's claim.
xcb_timestamp_t ServerTime(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(c);
    while (Event event{xcb_wait_for_event(c)}) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window == window && notify->atom == property) return notify->time;
    }
    return XCB_CURRENT_TIME;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    return hex.empty() ? "-" : hex;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: hostile_requestor MODE [ARGUMENT] [--repeat K] [--bound SECONDS]\n"
        "MODE: multiple-odd N | multiple-none-property | multiple-huge | multiple-unknown-atoms |\n"
        "      multiple-well-formed | multiple-rewritten | forged-clear | forged-request-root [PROPERTY] |\n"
        "      convert-to-root [PROPERTY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    std::vector<std::string> arguments;
    unsigned long repeat = 1;
    long boundSeconds = 30;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--bound") == 0 && i + 1 < argc) {
            boundSeconds = std::strtol(argv[++i], nullptr, 10);
        } else {
            arguments.emplace_back(argv[i]);
        }
    }
    const bool multiple = mode.rfind("multiple-", 0) == 0;
    const bool toRoot = mode == "forged-request-root" || mode == "convert-to-root";
    unsigned long oddCount = 0;
    if (mode == "multiple-odd") {
        if (arguments.size() != 1) return Usage();
        oddCount = std::strtoul(arguments[0].c_str(), nullptr, 10);
        if (oddCount % 2 == 0) return Usage();
    } else if (toRoot) {
        if (arguments.size() > 1) return Usage();
    } else if (!arguments.empty() || (mode != "multiple-none-property" && mode != "multiple-huge" &&
                                      mode != "multiple-unknown-atoms" && mode != "multiple-well-formed" &&
                                      mode != "multiple-rewritten" && mode != "forged-clear")) {
        return Usage();
    }
    if (repeat == 0 || boundSeconds <= 0) return Usage();
    const auto bound = std::chrono::seconds(boundSeconds);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::printf("%s: no display\n", mode.c_str());
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = CreateSelectionWindow(c);
    const char* const names[] = {"CLIPBOARD",
                                 "MULTIPLE",
                                 "ATOM_PAIR",
                                 "UTF8_STRING",
                                 "TARGETS",
                                 "RESOURCE_MANAGER",
                                 "_DAVLO_HOSTILE_ROOT",
                                 "_DAVLO_HOSTILE_TIME",
                                 "_DAVLO_HOSTILE_CHECK"};
    const auto atoms = davlo::xcb::InternAtoms(c, names);
    const xcb_atom_t clipboard = atoms[0], multipleAtom = atoms[1], atomPair = atoms[2], utf8 = atoms[3],
                     targets = atoms[4], resourceManager = atoms[5], hostileRoot = atoms[6],
                     timeProperty = atoms[7], check = atoms[8];
    const xcb_atom_t rootProperty =
        arguments.empty() || !toRoot ? hostileRoot : InternAtom(c, arguments[0].c_str());

    const Reply<xcb_get_selection_owner_reply_t> ownerReply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    const xcb_window_t owner = ownerReply ? ownerReply->owner : xcb_window_t{XCB_WINDOW_NONE};
    // The owner's window going away is how its death shows: its windows go with its connection.
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t* watchError =
        owner == XCB_WINDOW_NONE ? nullptr
                                 : xcb_request_check(c, xcb_change_window_attributes_checked(
                                                            c, owner, XCB_CW_EVENT_MASK, &structure));
    if (owner == XCB_WINDOW_NONE || watchError) {
        std::free(watchError);
        std::printf("%s: the clipboard has no owner\n", mode.c_str());
        return 1;
    }
    const xcb_timestamp_t now = ServerTime(c, window, timeProperty);

    std::map<xcb_atom_t, Property> rootBefore;
    for (const xcb_atom_t property : {resourceManager, hostileRoot, rootProperty}) {
        rootBefore[property] = Read(c, root, property, false);
    }

    // The lists of the MULTIPLE requests, each on a property of its own: an owner may write a list back
    // with the pairs that it could not convert, and a later request must still find the list as sent.
    std::vector<xcb_atom_t> list;
    std::vector<xcb_atom_t> pairProperties;
    if (mode == "multiple-odd") {
        pairProperties = InternNumbered(c, "_DAVLO_HOSTILE_PAIR_", oddCount / 2);
        for (const xcb_atom_t property : pairProperties) list.insert(list.end(), {utf8, property});
        list.push_back(utf8);
    } else if (mode == "multiple-huge") {
        const xcb_atom_t property = InternAtom(c, "_DAVLO_HOSTILE_PAIR_0");
        for (std::size_t i = 0; i < kHugeAtoms / 2; ++i) list.insert(list.end(), {utf8, property});
    } else if (mode == "multiple-unknown-atoms") {
        const std::vector<xcb_atom_t> unknown = UnknownAtoms(c, 4);
        const xcb_atom_t property = InternAtom(c, "_DAVLO_HOSTILE_PAIR_0");
        list = {unknown[0], unknown[1], utf8, unknown[2], unknown[3], property, utf8, unknown[0]};
    } else if (mode == "multiple-well-formed") {
        pairProperties = InternNumbered(c, "_DAVLO_HOSTILE_PAIR_", 2);
        list = {utf8, pairProperties[0], targets, pairProperties[1]};
    } else if (mode == "multiple-rewritten") {
        pairProperties = InternNumbered(c, "_DAVLO_HOSTILE_PAIR_", 2);
        list = {utf8, pairProperties[0]};
    }
    std::vector<xcb_atom_t> listProperties;
    if (multiple && mode != "multiple-none-property") {
        const bool rewritten = mode == "multiple-rewritten";
        listProperties = InternNumbered(c, "_DAVLO_HOSTILE_MULTIPLE_", rewritten ? 1 : repeat);
        for (const xcb_atom_t property : listProperties) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, atomPair, 32,
                                static_cast<uint32_t>(list.size()), list.data());
        }
    }

    // The rewriter: each rewrite waits for the server, so that the owner's reads fall between rewrites.
    std::atomic<bool> rewriting{mode == "multiple-rewritten"};
    std::thread rewriter;
    if (rewriting) {
        const xcb_atom_t odd[] = {utf8, pairProperties[0], utf8,       pairProperties[1],
                                  utf8, pairProperties[1], 0xFFFFFFF1u};
        rewriter = std::thread([&rewriting, odd, list, window, atomPair, property = listProperties[0]] {
            xcb_connection_t* rc = xcb_connect(nullptr, nullptr);
            for (unsigned long n = 0; rewriting && !xcb_connection_has_error(rc); ++n) {
                const bool even = n % 2 == 1;
                xcb_change_property(rc, XCB_PROP_MODE_REPLACE, window, property, atomPair, 32,
                                    even ? static_cast<uint32_t>(list.size()) : 7u, even ? list.data() : odd);
                std::free(xcb_get_input_focus_reply(rc, xcb_get_input_focus(rc), nullptr));
            }
            xcb_disconnect(rc);
        });
    }

    for (unsigned long i = 0; i < repeat; ++i) {
        if (mode == "multiple-rewritten") {
            xcb_convert_selection(c, window, clipboard, multipleAtom, listProperties[0], now);
        } else if (multiple) {
            xcb_convert_selection(c, window, clipboard, multipleAtom,
                                  listProperties.empty() ? xcb_atom_t{XCB_ATOM_NONE} : listProperties[i],
                                  now);
        } else if (mode == "forged-clear") {
            xcb_selection_clear_event_t clear{};
            clear.response_type = XCB_SELECTION_CLEAR;
            clear.time = now;
            clear.owner = owner;
            clear.selection = clipboard;
            xcb_send_event(c, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&clear));
        } else if (mode == "forged-request-root") {
            xcb_selection_request_event_t request{};
            request.response_type = XCB_SELECTION_REQUEST;
            request.time = XCB_CURRENT_TIME;
            request.owner = owner;
            request.requestor = root;
            request.selection = clipboard;
            request.target = utf8;
            request.property = rootProperty;
            xcb_send_event(c, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
        } else {
            xcb_convert_selection(c, root, clipboard, utf8, rootProperty, now);
        }
    }
    xcb_flush(c);

    bool gone = false;
    const auto waitFor = [&](xcb_atom_t target, const auto& answered) {
        const auto deadline = SteadyClock::now() + bound;
        for (;;) {
            Event event{xcb_poll_for_event(c)};
            if (!event) {
                if (xcb_connection_has_error(c)) return false;
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
                if (left.count() <= 0) return false;
                pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
                continue;
            }
            const int type = event->response_type & 0x7f;
            if (type == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == owner) {
                gone = true;
                return false;
            }
            if (type != XCB_SELECTION_NOTIFY) continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor == window && notify->selection == clipboard && notify->target == target &&
                answered(*notify))
                return true;
        }
    };

    std::string counts;
    if (multiple) {
        unsigned long accepted = 0, refused = 0;
        xcb_atom_t firstAnswered = XCB_ATOM_NONE;
        waitFor(multipleAtom, [&](const xcb_selection_notify_event_t& notify) {
            if (notify.property == XCB_ATOM_NONE) {
                ++refused;
            } else {
                if (accepted++ == 0) firstAnswered = notify.property;
            }
            return accepted + refused == repeat;
        });
        rewriting = false;
        if (rewriter.joinable()) rewriter.join();
        counts = "answered=" + std::to_string(accepted) + " refused=" + std::to_string(refused) +
                 " unanswered=" + std::to_string(repeat - accepted - refused) + " ";
        if (mode == "multiple-well-formed" && firstAnswered != XCB_ATOM_NONE) {
            // The owner writes the list back with None for each pair that it could not convert.
            const Property back = Read(c, window, firstAnswered, true);
            std::vector<xcb_atom_t> answeredList(back.value.size() / sizeof(xcb_atom_t));
            std::memcpy(answeredList.data(), back.value.data(), answeredList.size() * sizeof(xcb_atom_t));
            for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
                const bool converted = back.type == XCB_ATOM_NONE ||
                                       (i + 1 < answeredList.size() && answeredList[i + 1] != XCB_ATOM_NONE);
                const Property pair = Read(c, window, list[i + 1], true);
                if (converted && pair.type != XCB_ATOM_NONE) {
                    std::printf("pair %zu %s %s %s\n", i / 2, AtomName(c, list[i]).c_str(),
                                AtomName(c, pair.type).c_str(), Hex(pair.value).c_str());
                } else {
                    std::printf("pair %zu %s refused\n", i / 2, AtomName(c, list[i]).c_str());
                }
            }
        }
    }

    // The ordinary request that comes after the hostile ones in the owner's queue.
    std::string afterwards = "silent";
    if (gone) {
        afterwards = "gone";
    } else {
        xcb_convert_selection(c, window, clipboard, targets, check, XCB_CURRENT_TIME);
        xcb_flush(c);
        xcb_atom_t answer = XCB_ATOM_NONE;
        const bool heard = waitFor(targets, [&](const xcb_selection_notify_event_t& notify) {
            answer = notify.property;
            return true;
        });
        const Reply<xcb_get_selection_owner_reply_t> ownerNow(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
        const xcb_window_t nowOwner = ownerNow ? ownerNow->owner : xcb_window_t{XCB_WINDOW_NONE};
        if (gone) {
            afterwards = "gone";
        } else if (heard && nowOwner == XCB_WINDOW_NONE) {
            afterwards = "no-owner";
        } else if (heard && nowOwner != owner) {
            afterwards = "new-owner";
        } else if (heard) {
            afterwards = answer == XCB_ATOM_NONE ? "refused" : "answers";
        }
    }

    std::string changed;
    for (const auto& [property, before] : rootBefore) {
        if (Read(c, root, property, false) == before) continue;
        changed += (changed.empty() ? "changed:" : ",") + AtomName(c, property);
    }
    std::string shown = mode;
    for (const std::string& argument : arguments) shown += " " + argument;
    if (repeat > 1) shown += " x" + std::to_string(repeat);
    std::printf("%s: %safterwards=%s root=%s\n", shown.c_str(), counts.c_str(), afterwards.c_str(),
                changed.empty() ? "unchanged" : changed.c_str());
    xcb_disconnect(c);
    return 0;
}
