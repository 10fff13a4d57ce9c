#pragma once
// A reference from scene data to an object, by path. The loader checks at load that the object
// exists; the component's build resolves it.
//
// - Scene-based: an absolute path from a root object of the scene ("Menu/Title"). In scene
//   files every path is absolute; in a template a path starting with "/" is ("/Menu/Title").
// - Root-based: a path inside a template, relative to the template's root object ("Visible",
//   "Body/Shadow"; "." is the root itself), resolved in the instance being built.
// - None: an optional reference left out (or null).
#include "platform/core/handle.h"

#include <string>

namespace engine {

class Object;

class ObjectRef {
public:
    enum class Base : uint8_t { None, Scene, Root };

    ObjectRef() = default;
    ObjectRef(Base base, std::string path) : base_(base), path_(std::move(path)) {}

    bool IsSet() const { return base_ != Base::None; }
    Base base() const { return base_; }
    const std::string& Path() const { return path_; }

    // The object, found below `root` (the instance being built) for a root-based path and in
    // `root`'s scene for a scene-based one; nullptr for none.
    // NOTE: a checked reference finds its object during the build; later on the object may
    // have been destroyed, so keep the result as a Handle.
    Object* Resolve(Object& root) const;
    Handle ResolveHandle(Object& root) const { return Handle(Resolve(root)); }

private:
    Base base_ = Base::None;
    std::string path_;
};

} // namespace engine
