// Starts a program and watches it from outside, as the desktop sees it: the
// time from process start until its window is mapped on the X server, and
// until its first picture is drawn in it, and its peak resident memory; and
// what a window shows.
//
//   bench_launch startup HOLD_MS -- PROGRAM [ARGS...]
//       prints: STARTUP <ms to window mapped> <peak RSS in KiB> <window width> <height>
//               <ms to first frame>
//   bench_launch pictures WINDOW X Y W H
//       prints: PICTURES <distinct pictures of the area in 10 reads 100 ms apart>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct WindowSize {
    int width, height;
};

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_launch: %s\n", message.c_str());
    std::exit(1);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

long windowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmPid)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

struct Display {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netWmPid = 0;
    uint8_t damageEvent = 0; // the DAMAGE extension's first event code

    Display()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            fail("cannot open the X display");
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        netWmPid = atom(c, "_NET_WM_PID");
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        damageEvent = damage->first_event;
        std::free(xcb_damage_query_version_reply(c,
                                                 xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION,
                                                                          XCB_DAMAGE_MINOR_VERSION),
                                                 nullptr));
        // Top-level windows are the root's children: their mapping shows
        // here, with no window manager in between.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~Display() { xcb_disconnect(c); }

    WindowSize size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const WindowSize result{reply ? reply->width : 0, reply ? reply->height : 0};
        std::free(reply);
        return result;
    }

    // The first ordinary window of the process that gets mapped, and when
    // it is first drawn in. Every new top-level window is watched for damage
    // from its creation, as its pid is known only later.
    xcb_window_t waitForFirstFrame(pid_t pid, Clock::time_point &mappedAt, Clock::time_point &drawnAt)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        xcb_window_t mapped = 0;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
                const auto now = Clock::now();
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    xcb_damage_create(c, xcb_generate_id(c), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(c);
                } else if (type == XCB_MAP_NOTIFY && !mapped) {
                    const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!map->override_redirect && windowPid(c, map->window, netWmPid) == pid) {
                        mapped = map->window;
                        mappedAt = now;
                    }
                } else if (type == damageEvent + XCB_DAMAGE_NOTIFY && mapped) {
                    const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    if (damage->drawable == mapped) {
                        drawnAt = now;
                        std::free(event);
                        return mapped;
                    }
                }
                std::free(event);
            }
            if (xcb_connection_has_error(c))
                fail("lost the X display");
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid)
                fail("the program ended before drawing a window");
            poll(&fd, 1, 50);
        }
        fail(mapped ? "nothing drawn in the window within 30 s" : "no window within 30 s");
    }

    // A fingerprint of what the window shows in an area.
    std::size_t picture(xcb_window_t window, int x, int y, int w, int h)
    {
        xcb_get_image_reply_t *reply =
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, w, h, ~0u),
                                nullptr);
        if (!reply)
            fail("cannot read the window's picture");
        const std::string data(reinterpret_cast<char *>(xcb_get_image_data(reply)),
                               xcb_get_image_data_length(reply));
        std::free(reply);
        return std::hash<std::string>{}(data);
    }
};

pid_t start(char **argv)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

rusage stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main(int argc, char *argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pictures" && argc == 7) {
        Display display;
        const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
        std::set<std::size_t> pictures;
        for (int i = 0; i < 10; ++i) {
            pictures.insert(display.picture(window, std::atoi(argv[3]), std::atoi(argv[4]),
                                            std::atoi(argv[5]), std::atoi(argv[6])));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::printf("PICTURES %zu\n", pictures.size());
        return 0;
    }
    if (mode != "startup" || argc < 5 || std::strcmp(argv[3], "--") != 0)
        fail("usage: bench_launch startup HOLD_MS -- PROGRAM [ARGS...] | pictures WINDOW X Y W H");

    Display display;
    const int holdMs = std::atoi(argv[2]);
    const auto started = Clock::now();
    const pid_t pid = start(argv + 4);
    Clock::time_point mapped, drawn;
    const xcb_window_t window = display.waitForFirstFrame(pid, mapped, drawn);
    const WindowSize size = display.size(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    const rusage usage = stop(pid);
    std::printf("STARTUP %.1f %ld %d %d %.1f\n", seconds(mapped - started) * 1000, usage.ru_maxrss,
                size.width, size.height, seconds(drawn - started) * 1000);
    return 0;
}
