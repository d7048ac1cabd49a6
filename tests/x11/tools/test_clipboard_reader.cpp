// A clipboard reader for the tests: asks the CLIPBOARD's owner for one or more targets at once, each into
// a property of its own on one window, takes large answers piece by piece (INCR), and writes what each
// target brought to PREFIX.N (N from 0, in the order given).
//
// usage: test_clipboard_reader PREFIX TARGET... [--hold-after-first]
// It prints "piece" after the first piece of an incremental answer; with --hold-after-first it then asks
// for no more until a line arrives on its input. For each target it prints "end N BYTES" when the answer
// is complete, or "refused N" when the owner refused. It exits 0 once every answer is complete, and 1 when
// nothing has arrived for ten seconds, after printing "stalled N BYTES" for each answer still open.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/x11/tools/XcbTool.h"

namespace {

constexpr int kStallMs = 10000;

struct Answer {
    xcb_atom_t property = XCB_ATOM_NONE;
    std::string data;
    bool incremental = false;
    bool done = false;
};

// Reads a property, deleting it unless told otherwise; false when it is missing.
bool Take(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, bool remove, xcb_atom_t* type,
          std::string* out) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 26), nullptr);
    if (!reply) return false;
    *type = reply->type;
    out->assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return *type != XCB_ATOM_NONE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string prefix = argv[1];
    bool hold = false;
    std::vector<const char*> targets;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold-after-first") == 0) {
            hold = true;
        } else {
            targets.push_back(argv[i]);
        }
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_window_t window = CreateSelectionWindow(c);
    const xcb_atom_t clipboard = InternAtom(c, "CLIPBOARD"), incr = InternAtom(c, "INCR");
    std::vector<Answer> answers(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        answers[i].property = InternAtom(c, ("_TEST_READER_" + std::to_string(i)).c_str());
        xcb_convert_selection(c, window, clipboard, InternAtom(c, targets[i]), answers[i].property,
                              XCB_CURRENT_TIME);
    }
    xcb_flush(c);

    const auto finish = [&](std::size_t i) {
        answers[i].done = true;
        if (FILE* out = std::fopen((prefix + "." + std::to_string(i)).c_str(), "wb")) {
            std::fwrite(answers[i].data.data(), 1, answers[i].data.size(), out);
            std::fclose(out);
        }
        std::printf("end %zu %zu\n", i, answers[i].data.size());
        std::fflush(stdout);
    };
    bool firstPiece = true;
    std::size_t open = answers.size();
    while (open > 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c)) return 1;
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            if (poll(&descriptor, 1, kStallMs) == 0) {
                for (std::size_t i = 0; i < answers.size(); ++i) {
                    if (!answers[i].done) std::printf("stalled %zu %zu\n", i, answers[i].data.size());
                }
                return 1;
            }
            continue;
        }
        const int type = event->response_type & 0x7f;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            Answer& answer = answers[i];
            if (answer.done) continue;
            if (type == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->property != answer.property && notify->property != XCB_ATOM_NONE) continue;
                if (notify->property == XCB_ATOM_NONE) {
                    if (notify->target != InternAtom(c, targets[i])) continue;
                    answer.done = true;
                    --open;
                    std::printf("refused %zu\n", i);
                    std::fflush(stdout);
                    continue;
                }
                xcb_atom_t kind = XCB_ATOM_NONE;
                std::string value;
                // Deleting the INCR property asks for the first piece.
                Take(c, window, answer.property, true, &kind, &value);
                if (kind == incr) {
                    answer.incremental = true;
                } else {
                    answer.data = value;
                    finish(i);
                    --open;
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (!answer.incremental || notify->atom != answer.property ||
                    notify->state != XCB_PROPERTY_NEW_VALUE)
                    continue;
                xcb_atom_t kind = XCB_ATOM_NONE;
                std::string piece;
                const bool holding = hold && firstPiece;
                if (!Take(c, window, answer.property, !holding, &kind, &piece)) continue;
                if (firstPiece) {
                    firstPiece = false;
                    std::printf("piece\n");
                    std::fflush(stdout);
                    if (holding) {
                        char line[16];
                        if (!std::fgets(line, sizeof line, stdin)) return 1;
                        xcb_delete_property(c, window, answer.property);
                    }
                }
                if (piece.empty()) {
                    finish(i);
                    --open;
                } else {
                    answer.data += piece;
                }
            }
        }
        std::free(event);
        xcb_flush(c);
    }
    return 0;
}
