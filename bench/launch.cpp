// Starts a program and watches it from outside, as the desktop sees it: the
// time from process start until its window is mapped on the X server, its
// peak resident memory, and the CPU time it uses while it waits.
//
//   bench_launch startup HOLD_MS -- PROGRAM [ARGS...]
//       prints: STARTUP <ms to window mapped> <peak RSS in KiB>
//   bench_launch idle SECONDS [--click X Y] [--watch X Y W H] -- PROGRAM [ARGS...]
//       prints: IDLE <CPU seconds> <wall seconds> <distinct pictures of the watched area>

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
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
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

    Display()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            fail("cannot open the X display");
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        netWmPid = atom(c, "_NET_WM_PID");
        // Top-level windows are the root's children: their mapping shows
        // here, with no window manager in between.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~Display() { xcb_disconnect(c); }

    // The first ordinary window of the process that gets mapped.
    xcb_window_t waitForMap(pid_t pid, Clock::time_point &mappedAt)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
                const auto now = Clock::now();
                const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const xcb_window_t window = isMap && !map->override_redirect ? map->window : 0;
                std::free(event);
                if (window && windowPid(c, window, netWmPid) == pid) {
                    mappedAt = now;
                    return window;
                }
            }
            if (xcb_connection_has_error(c))
                fail("lost the X display");
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid)
                fail("the program ended before showing a window");
            poll(&fd, 1, 50);
        }
        fail("no window within 30 s");
    }

    // A fingerprint of what the window shows in an area.
    std::size_t picture(xcb_window_t window, int x, int y, int w, int h)
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, w, h, ~0u), nullptr);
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

// utime + stime of the whole process, exited threads included.
double cpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 13)
        fail("cannot read /proc/" + std::to_string(pid) + "/stat");
    // Fields 14 and 15 of the file; the list here starts at field 3.
    return (std::stod(field[11]) + std::stod(field[12])) / double(sysconf(_SC_CLK_TCK));
}

void run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = start(argv.data());
    int status;
    waitpid(pid, &status, 0);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main(int argc, char *argv[])
{
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0)
        ++separator;
    if (argc < 3 || separator >= argc - 1)
        fail("usage: bench_launch startup HOLD_MS | idle SECONDS [--click X Y] [--watch X Y W H] -- PROGRAM");
    const std::string mode = argv[1];
    char **program = argv + separator + 1;

    Display display;
    if (mode == "startup") {
        const int holdMs = std::atoi(argv[2]);
        const auto started = Clock::now();
        const pid_t pid = start(program);
        Clock::time_point mapped;
        display.waitForMap(pid, mapped);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        const rusage usage = stop(pid);
        std::printf("STARTUP %.1f %ld\n", seconds(mapped - started) * 1000, usage.ru_maxrss);
        return 0;
    }
    if (mode != "idle")
        fail("unknown mode " + mode);

    const double measured = std::atof(argv[2]);
    std::vector<std::string> click;
    int watch[4] = {0, 0, 0, 0};
    for (int i = 3; i < separator; ++i) {
        if (std::strcmp(argv[i], "--click") == 0 && i + 2 < separator) {
            click = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (std::strcmp(argv[i], "--watch") == 0 && i + 4 < separator) {
            for (int k = 0; k < 4; ++k)
                watch[k] = std::atoi(argv[i + 1 + k]);
            i += 4;
        }
    }
    const pid_t pid = start(program);
    Clock::time_point mapped;
    const xcb_window_t window = display.waitForMap(pid, mapped);
    // Start-up work is over well within a second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!click.empty()) {
        run({"xdotool", "mousemove", "--window", std::to_string(window), click[0], click[1],
             "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const auto from = Clock::now();
    const double cpuFrom = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(measured));
    const double cpuTo = cpuSeconds(pid);
    const auto to = Clock::now();
    // Afterwards, so the X server's work for it does not fall in the window.
    std::set<std::size_t> pictures;
    if (watch[2] > 0)
        for (int i = 0; i < 10; ++i) {
            pictures.insert(display.picture(window, watch[0], watch[1], watch[2], watch[3]));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    stop(pid);
    std::printf("IDLE %.3f %.3f %zu\n", cpuTo - cpuFrom, seconds(to - from), pictures.size());
    return 0;
}
