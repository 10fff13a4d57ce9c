#pragma once
// Reads one component's fields (or a data section) from scene data, with the default at the read
// site: `fields.GetFloat("speed", 2.0f)`.
//
// Contract:
// - A read without a default is required: an absent key is an error ("missing field"). A read
//   with a default returns it when the key is absent. A key that is present with the wrong type
//   is always an error ("expected a number, got a string"); null counts as present, except for
//   optional references, where it means none.
// - Every key of every object read from must be read: a key no parser read is an
//   "unknown field" error at the end of parsing, so a typo never passes silently. `Has` does not
//   count as a read.
// - Every error is a `LoadError` naming the file and the JSON path of the value.
// - References are checked at load (see object_ref.h, template_ref.h, button_binding.h): an
//   object path inside a template against the template's own tree once it is parsed, a scene
//   path once every scene object exists, a template name at once, a button handler once every
//   build of the scene has run.
//
// Value formats: numbers are JSON numbers (an int must be whole); a Vec3 is [x, y, z]; a colour
// is "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels in 0..1.
//
// NOTE: a Fields is only valid while the parse function it was given to runs; copy the values
// out, never the reader.
#include "platform/core/math.h"
#include "platform/data/button_binding.h"
#include "platform/data/object_ref.h"
#include "platform/data/template_ref.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LoadContext;
class Scene;

class Fields {
public:
    // Made by the loader for each component and data section.
    Fields(LoadContext& context, const nlohmann::json& value, std::string_view file,
           std::string path);

    std::string_view File() const { return file_; }
    const std::string& Path() const { return path_; }
    // Whether the object has `key` (not a read).
    bool Has(std::string_view key) const;
    // The object's keys, sorted (not a read).
    std::vector<std::string> Keys() const;
    // The member `key` as a reader (a read), or empty when absent: for fields of more than one
    // type. Fails if this value is not an object.
    std::optional<Fields> Find(std::string_view key) const;
    // A LoadError at this value, or at its member `key`, with the caller's message: for the
    // checks a component makes itself ("needs at least 4 entries").
    [[noreturn]] void Fail(std::string_view message) const;
    [[noreturn]] void Fail(std::string_view key, std::string_view message) const;
    // For a check that needs the whole scene (a value that must fit another component's):
    // `check` runs once every build of the scene has run, before any creation step, and a
    // non-empty result fails the load at the member `key` with that message.
    void CheckInScene(std::string_view key, std::function<std::string(Scene&)> check) const;

    // --- members of an object ---------------------------------------------------------------
    float GetFloat(std::string_view key) const;
    float GetFloat(std::string_view key, float fallback) const;
    int GetInt(std::string_view key) const;
    int GetInt(std::string_view key, int fallback) const;
    bool GetBool(std::string_view key) const;
    bool GetBool(std::string_view key, bool fallback) const;
    std::string GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback) const;
    Vec3 GetVec3(std::string_view key) const;
    Vec3 GetVec3(std::string_view key, Vec3 fallback) const;
    Color GetColor(std::string_view key) const;
    Color GetColor(std::string_view key, Color fallback) const;
    // References; the `nullptr` forms are optional and read as none when absent or null.
    ObjectRef GetRef(std::string_view key) const;
    ObjectRef GetRef(std::string_view key, std::nullptr_t) const;
    TemplateRef GetTemplate(std::string_view key) const;
    TemplateRef GetTemplate(std::string_view key, std::nullptr_t) const;
    ButtonBinding GetBinding(std::string_view key) const;
    ButtonBinding GetBinding(std::string_view key, std::nullptr_t) const;
    // A nested object.
    Fields GetObject(std::string_view key) const;
    // The elements of an array; the two-argument forms read an absent key as `fallback`.
    std::vector<Fields> GetList(std::string_view key) const;
    std::vector<Fields> GetList(std::string_view key, std::vector<Fields> fallback) const;
    std::vector<float> GetFloats(std::string_view key) const;
    std::vector<float> GetFloats(std::string_view key, std::vector<float> fallback) const;
    std::vector<int> GetInts(std::string_view key) const;
    std::vector<int> GetInts(std::string_view key, std::vector<int> fallback) const;
    std::vector<std::string> GetStrings(std::string_view key) const;
    std::vector<std::string> GetStrings(std::string_view key,
                                        std::vector<std::string> fallback) const;
    std::vector<Vec3> GetVec3s(std::string_view key) const;
    std::vector<Color> GetColors(std::string_view key) const;
    std::vector<Color> GetColors(std::string_view key, std::vector<Color> fallback) const;
    std::vector<ObjectRef> GetRefs(std::string_view key) const;
    std::vector<ObjectRef> GetRefs(std::string_view key, std::vector<ObjectRef> fallback) const;
    std::vector<TemplateRef> GetTemplates(std::string_view key) const;
    std::vector<ButtonBinding> GetBindings(std::string_view key) const;
    std::vector<ButtonBinding> GetBindings(std::string_view key,
                                           std::vector<ButtonBinding> fallback) const;

    // A free data section of the scene files (`"data": {"<name>": ...}`), by name.
    Fields Section(std::string_view name) const;

    // --- this value itself (list elements, sections) ----------------------------------------
    bool IsNull() const;
    bool IsNumber() const;
    float AsFloat() const;
    int AsInt() const;
    bool AsBool() const;
    std::string AsString() const;
    Vec3 AsVec3() const;
    Color AsColor() const;
    ObjectRef AsRef() const;
    TemplateRef AsTemplate() const;
    ButtonBinding AsBinding() const;
    Argument AsArgument() const;
    // This value, checked to be an object.
    Fields AsObject() const;
    // This value's elements, checked to be an array.
    std::vector<Fields> Items() const;

private:
    // The member `key`, marked read; fails when absent. Fails if this is not an object.
    Fields Required(std::string_view key) const;
    Fields Wrap(const nlohmann::json& value, std::string path) const;
    [[noreturn]] void Expected(std::string_view what) const;
    ObjectRef ParseRef(const std::string& text) const;

    LoadContext* context_;
    const nlohmann::json* value_;
    std::string_view file_;
    std::string path_;
};

} // namespace engine
