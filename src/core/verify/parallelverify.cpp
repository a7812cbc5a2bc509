#include "verify/parallelverify.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

int VerifyListInParallel(const TVerifyList& list, int jobs, const std::function<void(int index)>& onDone,
                         const std::atomic<bool>* stop) {
    const int count = list.Count();
    auto stopped = [stop] { return stop && stop->load(); };
    jobs = std::clamp(jobs, 1, std::max(count, 1));
    if (jobs == 1) {
        int reported = 0;
        for (int i = 0; i < count && !stopped(); ++i) {
            VerifyChecksumEntry(list, list.At(i));
            if (onDone)
                onDone(i);
            ++reported;
        }
        return reported;
    }

    // Entries are handed out in list order, under the lock so that a stop seen by the reporting loop
    // is seen by every worker too. Distinct entries are distinct leaves: workers never share an object.
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::vector<char> done(size_t(count), 0);
    int next = 0;

    auto worker = [&] {
        for (;;) {
            int i = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopped() || next >= count)
                    break;
                i = next++;
            }
            VerifyChecksumEntry(list, list.At(i));
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[size_t(i)] = 1;
            }
            doneChanged.notify_all();
        }
        doneChanged.notify_all();
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(jobs));
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back(worker);

    // After a stop the entries already taken still finish and are reported; the first entry no
    // worker took ends the reporting. The timed wait covers a stop set while every worker is busy.
    int reported = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done[size_t(i)] && !(stopped() && i >= next))
            doneChanged.wait_for(lock, std::chrono::milliseconds(50));
        if (!done[size_t(i)])
            break;
        lock.unlock();
        if (onDone)
            onDone(i);
        ++reported;
    }
    for (std::thread& t : threads)
        t.join();
    return reported;
}
