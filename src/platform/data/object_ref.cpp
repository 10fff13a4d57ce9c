/*
 * Turns a stored path into a live object, with the base choosing whether the search covers the
 * scene or one instance.
 */
#include "platform/data/object_ref.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace engine {

Object* ObjectRef::Resolve(Object& root) const {
    switch (base_) {
    case Base::None:
        return nullptr;
    case Base::Scene:
        return root.scene().Find(path_);
    case Base::Root:
        return path_ == "." ? &root : root.Find(path_);
    }
    return nullptr;
}

} // namespace engine
