#include "platform/net/network_time.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace engine {
namespace {

using SteadyTime = std::chrono::steady_clock;

std::atomic<bool> busy{false};
std::atomic<int> running{0};
std::atomic<int> peak{0};

// What the worker and the main thread share; each holds it, so either may go first.
struct Pending {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<ntp::QueryResult> result;
    SteadyTime::time_point deadline;

    void Publish(ntp::QueryResult answer) {
        {
            std::lock_guard lock(mutex);
            if (!result) result = std::move(answer);
        }
        ready.notify_all();
    }
    // The result if in, else a failure once the deadline has passed (the lookup is abandoned).
    std::optional<ntp::QueryResult> Take(bool waitForIt) {
        std::unique_lock lock(mutex);
        if (waitForIt) ready.wait_until(lock, deadline, [this] { return result.has_value(); });
        if (!result && SteadyTime::now() >= deadline)
            result = ntp::QueryResult{0, "no answer within the time server timeout"};
        return result;
    }
};

void Work(const std::shared_ptr<Pending>& pending, const NetworkTime::Request& request) {
    int now = running.fetch_add(1) + 1;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    ntp::QueryResult result =
        ntp::Query(request.server, pending->deadline, request.receiveTimeout, request.resolve);
    running.fetch_sub(1);
    // Free before the answer is out: whoever reads it may ask again at once.
    busy.store(false);
    pending->Publish(std::move(result));
}

// Posted into the service-answers phase until its frame has come and the answer is there.
struct Delivery {
    Scene* scene;
    std::shared_ptr<Pending> pending;
    std::optional<uint64_t> answerFrame; // fixed-step runs only
    NetworkTime::Done done;

    void operator()() {
        std::optional<ntp::QueryResult> result;
        if (!answerFrame || scene->Frame() >= *answerFrame)
            result = pending->Take(answerFrame.has_value());
        if (!result) {
            Scene* target = scene;
            target->answers().Post(std::move(*this)); // nothing of *this is used after this
            return;
        }
        done(*result);
    }
};

} // namespace

void NetworkTime::Ask(Scene& scene, Request request, Done done) {
    auto pending = std::make_shared<Pending>();
    double timeout = std::clamp(request.timeoutSeconds, 0.0, 60.0);
    pending->deadline = SteadyTime::now() + std::chrono::duration_cast<SteadyTime::duration>(
                                                std::chrono::duration<double>(timeout));
    std::optional<uint64_t> answerFrame;
    if (scene.time().FixedStep()) answerFrame = scene.Frame() + kFixedStepFrames;
    if (busy.exchange(true)) {
        pending->Publish({0, "an earlier time query is still running"});
    } else {
        try {
            std::thread(Work, pending, std::move(request)).detach();
        } catch (const std::system_error& e) {
            busy.store(false);
            pending->Publish({0, std::string("no worker for the time query: ") + e.what()});
        }
    }
    scene.answers().Post(Delivery{&scene, std::move(pending), answerFrame, std::move(done)});
}

int NetworkTime::RunningWorkers() {
    return running.load();
}

int NetworkTime::PeakWorkers() {
    return peak.load();
}

} // namespace engine
