/*
 * Measures a stretch of work as elapsed and processor time, and reads the process's peak memory,
 * on Windows or elsewhere. A Stopwatch notes both clocks when made, elapsed() gives the
 * differences as Times, and median() takes the middle of several runs by one field.
 */
#pragma once
#include <QElapsedTimer>
#include <algorithm>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

// Elapsed and processor time side by side: on a shared machine the processor time is the
// steadier figure, the elapsed time the one a user feels.
struct Times {
    double wall = 0, cpu = 0;   // milliseconds
};

#ifdef _WIN32
inline double cpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    // FILETIME counts 100-nanosecond ticks, so dividing by 1e4 gives milliseconds: 20,000,000
    // ticks is 2000 ms.
    const auto ms = [](const FILETIME& t) { return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

inline double peakMb() {
    PROCESS_MEMORY_COUNTERS c{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return 0;
    return double(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
}
#else
inline double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system time, with seconds times 1e3 and microseconds divided by 1e3 to make
    // milliseconds.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

inline double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Takes ru_maxrss as kilobytes: 524288 gives 512 MB.
    return double(u.ru_maxrss) / 1024.0;
}
#endif

class Stopwatch {
public:
    Stopwatch() : m_cpu(cpuMs()) { m_wall.start(); }
    Times elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, cpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

inline double median(const std::vector<Times>& v, double Times::*which) {
    std::vector<double> x;
    for (const Times& t : v) x.push_back(t.*which);
    std::sort(x.begin(), x.end());
    // With an even count this is the upper of the two middle values: of four runs, the third
    // smallest.
    return x[x.size() / 2];
}
