#pragma once
// The host platform's object bridge: how the game reaches objects that live on the host's side
// (the current activity, a component of the ad service) without linking against them. Three
// operations: read a static field of a class, construct an object of a class, call a method by
// name. Every object comes back as a handle that may be invalid (no such class or field, a
// constructor that failed); an invalid handle stays harmless: a call on it does nothing.
//
// The game speaks this interface only. The desktop build serves it with `DesktopBridge`, which
// answers the classes the game uses and shows what they would show; a phone build would
// forward it to the host's own bridge.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// An object on the host's side; 0 names none.
struct BridgeObject {
    uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    friend bool operator==(BridgeObject, BridgeObject) = default;
};

// A constructor argument.
using BridgeValue = std::variant<BridgeObject, float, std::string>;

// The host classes the game reaches through the bridge.
namespace host {
// The host's player class; its static field `kCurrentActivity` holds the running activity.
inline constexpr std::string_view kPlayerClass = "org.lanes.host.PlayerActivity";
inline constexpr std::string_view kCurrentActivity = "currentActivity";
// The ad service's cross-promotion component; constructed with the activity as its only
// argument.
inline constexpr std::string_view kCrossPromoClass = "org.lanes.ads.CrossPromotion";
} // namespace host

class ObjectBridge {
public:
    virtual ~ObjectBridge() = default;

    // The object held by the static field `field` of `className`; invalid when there is none.
    virtual BridgeObject GetStatic(std::string_view className, std::string_view field) = 0;
    // A new object of `className` made with `args`; invalid when it cannot be made.
    virtual BridgeObject Construct(std::string_view className,
                                   std::span<const BridgeValue> args) = 0;
    // Calls `method` of `target` with `args` (an empty list: no arguments). Nothing comes back;
    // a call on an invalid handle, or of a method the object lacks, does nothing.
    virtual void Call(BridgeObject target, std::string_view method,
                      std::span<const float> args) = 0;
};

} // namespace engine
