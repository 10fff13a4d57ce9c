#include "platform/mobile/rating_card.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/view/label.h"

namespace engine {

RatingCard::~RatingCard() {
    MobileViews& views = scene().Service<MobileViews>();
    if (views.ratingCard == this) views.ratingCard = nullptr;
}

void RatingCard::Attached() {
    scene().Service<MobileViews>().ratingCard = this;
}

void RatingCard::CollectControls() {
    controls_ = stars;
    controls_.push_back(close);
}

void RatingCard::Show(Answer answer) {
    CollectControls();
    answer_ = std::move(answer);
    answered_ = false;
    StopAllRoutines();
    Paint(0);
    Open();
}

void RatingCard::Paint(int chosen) {
    for (size_t i = 0; i < stars.size(); ++i) {
        Object* star = stars[i].Get();
        if (auto* label = star ? star->Get<Label>() : nullptr)
            label->SetColor(static_cast<int>(i) < chosen ? starOn : starOff);
    }
}

void RatingCard::Pressed(Object& control) {
    if (answered_) return; // the chosen stars are showing; the card is about to close
    if (close.Get() == &control) {
        Finish(0);
        return;
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        if (stars[i].Get() != &control) continue;
        answered_ = true;
        Paint(static_cast<int>(i) + 1);
        StartRoutine(AnswerAfterAMoment(static_cast<int>(i) + 1));
        return;
    }
}

// NOTE: waits on real frames' scaled time; a rating asked at a finish runs at the time scale
// of the run, which is never 0 there.
Routine RatingCard::AnswerAfterAMoment(int chosen) {
    co_await WaitSeconds(kAnswerSeconds);
    Finish(chosen);
}

void RatingCard::Finish(int chosen) {
    Close();
    Answer answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(chosen);
}

} // namespace engine
