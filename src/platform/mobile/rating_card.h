#pragma once
// The desktop rating dialog: a card over the game with five stars and a close control. A tap on
// a star fills the stars up to it and, a moment later, closes the card with that answer; the
// close control closes it with none. The answer goes to whoever opened it.
//
// Scene data (`RatingCard`): `stars` (five objects carrying a Label, the first is one star),
// `close` (an object), `starOn` and `starOff` (colours of a chosen and an open star).
#include "platform/core/math.h"
#include "platform/mobile/service_overlay.h"

#include <functional>

namespace engine {

class RatingCard final : public ServiceOverlay {
public:
    static constexpr float kAnswerSeconds = 0.6f; // the chosen stars show this long

    // 1..5 stars, or 0: closed without a rating.
    using Answer = std::function<void(int stars)>;

    ~RatingCard() override;

    void Show(Answer answer);

    std::vector<Handle> stars;
    Handle close;
    Color starOn{1, 0.78f, 0.25f, 1};
    Color starOff{1, 1, 1, 0.35f};

    void Pressed(Object& control) override;

protected:
    // The overlay starts inactive: it makes itself known to its service when attached.
    void Attached() override;
    const std::vector<Handle>& Controls() const override { return controls_; }

private:
    void CollectControls();
    void Paint(int chosen);
    Routine AnswerAfterAMoment(int stars);
    void Finish(int stars);

    std::vector<Handle> controls_;
    Answer answer_;
    bool answered_ = false;
};

} // namespace engine
