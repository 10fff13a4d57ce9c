#pragma once
// The desktop's object bridge. It answers what the game asks of the host: the current
// activity (the player class's static "currentActivity") and the construction of the ad
// service's cross-promotion component with that activity. The component's four methods it
// serves itself:
//   "showCrossPromoMRec" (x, y, width, height, rotation): the tilted promotion square;
//   "hideCrossPromoMRec" (): the square goes;
//   "loadAndShowInterstitialAd" (): a full-screen cross-promotion with a close control;
//   "cancelInterstitialShow" (): that interstitial goes (shown or pending).
// Anything else (another class, a field, a method, wrong arguments) gives an invalid handle or
// does nothing, with a log line.
//
// How the square is placed: x and y are the square's top-left corner before the tilt, in
// percent of the screen's width and height from the top-left corner; width and height are
// percent of half the screen's width (the desktop draws the medium rectangle at half size, a
// card that fits beside the menus); rotation is in degrees, positive turning clockwise on the
// screen, about the square's centre. Like a phone's component, which keeps its rectangle off
// the app's controls, the square never covers a text of the UI pass or an object with one of
// the tags `avoidTags` (the scene's buttons): where the asked place would, it moves down the
// screen in steps of 2 % of its height to the first place clear of them (and stays where asked
// if there is none). The place is found again every frame, as the screens under it change.
//
// Every call is a `promo` line in the trace (`call`: "static", "construct" or "method", then
// `class` and `field`, or `method` and `args`, then `ok`). With `draws` (a window) the square
// and the interstitial are objects of the UI pass in front of every screen, and a tap on either
// is theirs: it is logged (and traced as a `promo` line with `call` "tap"), and the scene's
// buttons behind do not see it, because the ray of the tap meets the promotion first. Without
// `draws` (headless) nothing is drawn and nothing catches taps.
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/device/object_bridge.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Scene;
class Object;

class DesktopBridge final : public ObjectBridge {
public:
    struct Options {
        bool draws = false;
        // What the square promotes, one text per show in turn (lines split by "\n").
        std::vector<std::string> squareTexts{"PROMOTION"};
        std::string interstitialText = "PROMOTION";
        // Objects with these tags (and a collider) are kept clear of the square.
        std::vector<std::string> avoidTags{"Button"};
    };

    // The placement a "showCrossPromoMRec" asked for, as given.
    struct Square {
        float x = 0, y = 0, width = 0, height = 0, rotation = 0;
    };

    DesktopBridge(Scene& scene, Options options);
    ~DesktopBridge() override;

    BridgeObject GetStatic(std::string_view className, std::string_view field) override;
    BridgeObject Construct(std::string_view className, std::span<const BridgeValue> args) override;
    void Call(BridgeObject target, std::string_view method, std::span<const float> args) override;

    bool SquareShowing() const { return square_.has_value(); }
    const std::optional<Square>& ShownSquare() const { return square_; }
    bool InterstitialShowing() const { return interstitialShowing_; }
    int SquareTaps() const { return squareTaps_; }
    // The square's four corners on the screen in pixels (origin top-left), tilt included; empty
    // while no square shows.
    std::optional<std::array<Vec2, 4>> SquareCorners() const;
    // The square's object while one is drawn (windows only), else none.
    Handle SquareObject() const { return squareObject_; }
    Handle InterstitialObject() const { return interstitialObject_; }

    // A tap the promotion caught (the square's or the interstitial's close control).
    void SquareTapped();
    void CloseTapped();

private:
    void ShowSquare(const Square& square);
    // How far down (pixels) the square must move to cover nothing it must keep clear of.
    float ClearShift(const Square& square) const;
    void PlaceSquare();
    void HideSquare();
    void ShowInterstitial();
    void HideInterstitial();
    void Trace(std::string_view call, std::string_view first, std::string_view firstValue,
               std::string_view second, std::string_view secondValue, bool ok);
    Object& Overlay();
    void BuildSquare(const Square& square, const std::string& text);
    void BuildInterstitial();

    Scene& scene_;
    Options options_;
    static constexpr uint64_t kActivity = 1;
    std::vector<uint64_t> components_; // cross-promotion components constructed
    uint64_t nextId_ = 2;
    std::optional<Square> square_;
    bool interstitialShowing_ = false;
    size_t shows_ = 0;
    int squareTaps_ = 0;
    Handle overlay_;
    Handle squareObject_;
    Handle interstitialObject_;
};

} // namespace engine
