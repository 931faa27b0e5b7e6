/*
 * Measures how idle each processor is by reading the kernel's counters twice and comparing the
 * differences, then binds the caller to the best one it is allowed to use. ReadTicks() supplies
 * both snapshots; PinToIdleProcessor() sleeps between them, so it blocks for the whole look.
 */
#include "bench/IdleProcessor.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sched.h>

namespace zunk::bench {

namespace {

struct Ticks {
    unsigned long long idle = 0;
    unsigned long long total = 0;
};

// Per processor, the ticks spent idle (idle and waiting for I/O) and in all, from /proc/stat.
std::map<int, Ticks> ReadTicks()
{
    std::map<int, Ticks> ticks;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        // The digit test drops the summary line, which has a space after "cpu", as well as lines
        // for other counters.
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream fields(line.substr(3));
        int cpu = 0;
        fields >> cpu;
        Ticks t;
        unsigned long long value = 0;
        // user nice system idle iowait irq softirq steal; guest time is already in user.
        for (int column = 0; column < 8 && fields >> value; ++column) {
            // For "cpu0 100 0 50 800 50 0 0 0" this yields a total of 1000 and, from columns 3 and
            // 4, 850 idle.
            t.total += value;
            if (column == 3 || column == 4)
                t.idle += value;
        }
        ticks[cpu] = t;
    }
    return ticks;
}

} // namespace

PinnedProcessor PinToIdleProcessor(double lookSeconds)
{
    PinnedProcessor result;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        result.error = "cannot read this process's processors";
        return result;
    }
    const std::map<int, Ticks> before = ReadTicks();
    std::this_thread::sleep_for(std::chrono::duration<double>(lookSeconds));
    const std::map<int, Ticks> after = ReadTicks();

    // Starts below any share, so that a processor with no idle time can still be chosen.
    double best = -1.0;
    for (const auto& [cpu, end] : after) {
        const auto start = before.find(cpu);
        // Skips processors that appeared between the snapshots or that this process may not use.
        // The size check comes before CPU_ISSET, which must stay within the set.
        if (start == before.end() || cpu >= CPU_SETSIZE || !CPU_ISSET(static_cast<std::size_t>(cpu), &allowed))
            continue;
        const unsigned long long total = end.total - start->second.total;
        // If 45 of 50 new ticks were idle, the share is 0.9. No new ticks counts as 0, which
        // avoids dividing by zero.
        const double share = total == 0 ? 0.0 : double(end.idle - start->second.idle) / double(total);
        // Ties go to the higher number: processor 0 takes more of the system's interrupts.
        if (share >= best) {
            best = share;
            result.cpu = cpu;
        }
    }
    if (result.cpu < 0) {
        result.error = "no processor counters in /proc/stat";
        return result;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(result.cpu), &one);
    // Pid 0 means the calling thread; threads it starts afterwards inherit the mask.
    if (::sched_setaffinity(0, sizeof one, &one) != 0) {
        result.error = "cannot pin to processor " + std::to_string(result.cpu);
        result.cpu = -1;
        return result;
    }
    result.idleShare = best;
    return result;
}

} // namespace zunk::bench
