// One spinning thread per core for the given seconds; ends by itself so a
// benchmark that dies cannot leave the machine loaded.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < cores; ++i)
        threads.emplace_back([deadline] {
            volatile unsigned long spin = 0;
            while (std::chrono::steady_clock::now() < deadline)
                for (int j = 0; j < 100000; ++j)
                    spin = spin + 1;
        });
    for (std::thread &thread : threads)
        thread.join();
    return 0;
}
