#pragma once
// Answers of device services (ad events, the network time, a finished disk write) enter the game
// at one place: a service posts an answer from any thread, and the scene hands every posted
// answer to the game in the frame's "service answers" phase, on the main thread, in the order
// they were posted. So no behaviour is ever called from another thread, from inside another
// behaviour's step, or from inside the call that caused the answer.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class ServiceAnswers {
public:
    using Answer = std::function<void()>;

    // Thread-safe. An answer posted while the phase runs (by an answer itself) waits for the
    // next frame's phase, so one phase always ends.
    void Post(Answer answer) {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(answer));
    }

    // A service that needs a turn in every phase (one that steps its own waits, such as a
    // simulated ad network) adds a pump. Main thread only, never from inside a pump. Pumps run
    // at the start of every phase, in the order added; what they post waits for the next phase.
    // Returns the id that removes it.
    int AddPump(std::function<void()> pump) {
        pumps_.push_back({++lastPump_, std::move(pump)});
        return lastPump_;
    }
    void RemovePump(int id) {
        std::erase_if(pumps_, [id](const Pump& p) { return p.id == id; });
    }

    // Main thread only: runs the pumps, then the answers posted before this call. Returns how
    // many answers ran.
    size_t Deliver() {
        {
            std::lock_guard lock(mutex_);
            delivering_.swap(posted_);
        }
        for (Pump& pump : pumps_)
            pump.run();
        for (auto& answer : delivering_)
            answer();
        size_t count = delivering_.size();
        delivering_.clear(); // keeps its capacity: a steady frame allocates nothing here
        return count;
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return posted_.empty();
    }

private:
    struct Pump {
        int id;
        std::function<void()> run;
    };

    mutable std::mutex mutex_;
    std::vector<Answer> posted_;
    std::vector<Answer> delivering_;
    std::vector<Pump> pumps_;
    int lastPump_ = 0;
};

} // namespace engine
