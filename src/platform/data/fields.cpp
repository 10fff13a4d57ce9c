/*
 * Reads typed values out of a JSON tree and reports a bad one with its file and path. A `Fields`
 * is a light view that points to the JSON value and to a shared `LoadContext`, so both must
 * outlive it. The Get methods go through `Find`, which marks the member as read, and then through
 * an As method, which checks the type and converts. Template names are looked up at once, while
 * object references and scene button handlers are checked for form and noted in the context for
 * later.
 */
#include "platform/data/fields.h"

#include "platform/data/json_document.h"
#include "platform/data/load_context.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace engine {
namespace {

using nlohmann::json;

// Returns -1 for a character that is no hex digit, so that it cannot be confused with the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA"; false if malformed.
bool ParseHexColor(const std::string& text, Color& color) {
    // Both lengths leave whole pairs after the "#", so `text[i + 1]` below stays inside the text
    // and `c` never passes 3.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0; with no fourth pair, alpha
        // keeps its 1.
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Splits an object path into segments; false if one is empty or ".".
bool WellFormedPath(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // On the last segment `slash` is npos, and `substr` cuts the huge count down to the end of
        // the text. "a//b" and "a/" are both refused for an empty segment.
        std::string_view segment = path.substr(start, slash - start);
        if (segment.empty() || segment == ".") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

} // namespace

Fields::Fields(LoadContext& context, const json& value, std::string_view file, std::string path)
    : context_(&context), value_(&value), file_(file), path_(std::move(path)) {
    // Only objects are opened, as only they have keys that a parser could leave unread.
    if (value.is_object()) context.Open(value, {file_, path_});
}

// Does not mark the key as read, so a parser that only asks with this has not consumed the field.
// A value that is no object gives false instead of failing.
bool Fields::Has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

// Marks nothing as read either. The names come sorted, as nlohmann::json stores members by key,
// not in the order of the file.
std::vector<std::string> Fields::Keys() const {
    std::vector<std::string> keys;
    if (!value_->is_object()) return keys;
    for (auto& [key, value] : value_->items())
        keys.push_back(key);
    return keys;
}

void Fields::Fail(std::string_view message) const {
    LoadContext::Fail({file_, path_}, message);
}

// Stores the check together with the place of `key`; nothing is run here.
void Fields::CheckInScene(std::string_view key, std::function<std::string(Scene&)> check) const {
    context_->NoteSceneCheck({{file_, JsonDocument::Child(path_, key)}, std::move(check)});
}

// The place is built from the key's name without a lookup, so it also works for a key that is
// absent, as `Required` needs.
void Fields::Fail(std::string_view key, std::string_view message) const {
    LoadContext::Fail({file_, JsonDocument::Child(path_, key)}, message);
}

// The As methods go straight on to convert after calling this, so they depend on `Fail` leaving by
// an exception and never returning.
void Fields::Expected(std::string_view what) const {
    Fail("expected " + std::string(what) + ", got " + std::string(JsonDocument::Describe(*value_)));
}

Fields Fields::Wrap(const json& value, std::string path) const {
    return Fields(*context_, value, file_, std::move(path));
}

// An absent key gives nullopt, but a key whose value is null gives a `Fields` that answers true to
// `IsNull`. The member is marked as read before its type is checked.
std::optional<Fields> Fields::Find(std::string_view key) const {
    if (!value_->is_object()) Expected("an object");
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    context_->MarkRead(*it);
    return Wrap(*it, JsonDocument::Child(path_, key));
}

// `Fail` must not return here, or an empty optional would be dereferenced.
Fields Fields::Required(std::string_view key) const {
    std::optional<Fields> member = Find(key);
    if (!member) Fail(key, "missing field");
    return *member;
}

// --- members --------------------------------------------------------------------------------

float Fields::GetFloat(std::string_view key) const {
    return Required(key).AsFloat();
}
// The fallback stands in only for an absent key. A value that is present but wrong, null included,
// still fails; the other value getters with a fallback follow the same rule.
float Fields::GetFloat(std::string_view key, float fallback) const {
    auto m = Find(key);
    return m ? m->AsFloat() : fallback;
}
int Fields::GetInt(std::string_view key) const {
    return Required(key).AsInt();
}
int Fields::GetInt(std::string_view key, int fallback) const {
    auto m = Find(key);
    return m ? m->AsInt() : fallback;
}
bool Fields::GetBool(std::string_view key) const {
    return Required(key).AsBool();
}
bool Fields::GetBool(std::string_view key, bool fallback) const {
    auto m = Find(key);
    return m ? m->AsBool() : fallback;
}
std::string Fields::GetString(std::string_view key) const {
    return Required(key).AsString();
}
std::string Fields::GetString(std::string_view key, std::string_view fallback) const {
    auto m = Find(key);
    return m ? m->AsString() : std::string(fallback);
}
Vec3 Fields::GetVec3(std::string_view key) const {
    return Required(key).AsVec3();
}
Vec3 Fields::GetVec3(std::string_view key, Vec3 fallback) const {
    auto m = Find(key);
    return m ? m->AsVec3() : fallback;
}
Color Fields::GetColor(std::string_view key) const {
    return Required(key).AsColor();
}
Color Fields::GetColor(std::string_view key, Color fallback) const {
    auto m = Find(key);
    return m ? m->AsColor() : fallback;
}
ObjectRef Fields::GetRef(std::string_view key) const {
    return Required(key).AsRef();
}
// The nullptr overloads make a reference optional: an absent key and an explicit null both give an
// empty one. The overload without it fails on either.
ObjectRef Fields::GetRef(std::string_view key, std::nullptr_t) const {
    auto m = Find(key);
    return m && !m->IsNull() ? m->AsRef() : ObjectRef();
}
TemplateRef Fields::GetTemplate(std::string_view key) const {
    return Required(key).AsTemplate();
}
TemplateRef Fields::GetTemplate(std::string_view key, std::nullptr_t) const {
    auto m = Find(key);
    return m && !m->IsNull() ? m->AsTemplate() : TemplateRef();
}
ButtonBinding Fields::GetBinding(std::string_view key) const {
    return Required(key).AsBinding();
}
ButtonBinding Fields::GetBinding(std::string_view key, std::nullptr_t) const {
    auto m = Find(key);
    return m && !m->IsNull() ? m->AsBinding() : ButtonBinding();
}
Fields Fields::GetObject(std::string_view key) const {
    return Required(key).AsObject();
}
std::vector<Fields> Fields::GetList(std::string_view key) const {
    return Required(key).Items();
}
// The explicit move is needed because a parameter named inside a conditional expression would
// otherwise be copied.
std::vector<Fields> Fields::GetList(std::string_view key, std::vector<Fields> fallback) const {
    auto m = Find(key);
    return m ? m->Items() : std::move(fallback);
}

// --- lists of values ------------------------------------------------------------------------

namespace {

// Applies one As method, passed as a member pointer, to each item in order. The items carry their
// own index in their path, so a failure names the element and not just the list; the first bad one
// ends the read.
template <class T, class Read>
std::vector<T> Map(const std::vector<Fields>& items, Read read) {
    std::vector<T> values;
    values.reserve(items.size());
    for (const Fields& item : items)
        values.push_back((item.*read)());
    return values;
}

} // namespace

std::vector<float> Fields::GetFloats(std::string_view key) const {
    return Map<float>(GetList(key), &Fields::AsFloat);
}
std::vector<float> Fields::GetFloats(std::string_view key, std::vector<float> fallback) const {
    auto m = Find(key);
    return m ? Map<float>(m->Items(), &Fields::AsFloat) : std::move(fallback);
}
std::vector<int> Fields::GetInts(std::string_view key) const {
    return Map<int>(GetList(key), &Fields::AsInt);
}
std::vector<int> Fields::GetInts(std::string_view key, std::vector<int> fallback) const {
    auto m = Find(key);
    return m ? Map<int>(m->Items(), &Fields::AsInt) : std::move(fallback);
}
std::vector<std::string> Fields::GetStrings(std::string_view key) const {
    return Map<std::string>(GetList(key), &Fields::AsString);
}
std::vector<std::string> Fields::GetStrings(std::string_view key,
                                            std::vector<std::string> fallback) const {
    auto m = Find(key);
    return m ? Map<std::string>(m->Items(), &Fields::AsString) : std::move(fallback);
}
std::vector<Vec3> Fields::GetVec3s(std::string_view key) const {
    return Map<Vec3>(GetList(key), &Fields::AsVec3);
}
std::vector<Color> Fields::GetColors(std::string_view key) const {
    return Map<Color>(GetList(key), &Fields::AsColor);
}
std::vector<Color> Fields::GetColors(std::string_view key, std::vector<Color> fallback) const {
    auto m = Find(key);
    return m ? Map<Color>(m->Items(), &Fields::AsColor) : std::move(fallback);
}
std::vector<ObjectRef> Fields::GetRefs(std::string_view key) const {
    return Map<ObjectRef>(GetList(key), &Fields::AsRef);
}
std::vector<ObjectRef> Fields::GetRefs(std::string_view key,
                                       std::vector<ObjectRef> fallback) const {
    auto m = Find(key);
    return m ? Map<ObjectRef>(m->Items(), &Fields::AsRef) : std::move(fallback);
}
std::vector<TemplateRef> Fields::GetTemplates(std::string_view key) const {
    return Map<TemplateRef>(GetList(key), &Fields::AsTemplate);
}
std::vector<ButtonBinding> Fields::GetBindings(std::string_view key) const {
    return Map<ButtonBinding>(GetList(key), &Fields::AsBinding);
}
std::vector<ButtonBinding> Fields::GetBindings(std::string_view key,
                                               std::vector<ButtonBinding> fallback) const {
    auto m = Find(key);
    return m ? Map<ButtonBinding>(m->Items(), &Fields::AsBinding) : std::move(fallback);
}

// The returned view takes the file and path where the section itself stands, not those of this
// value, so errors inside it point to the right place.
Fields Fields::Section(std::string_view name) const {
    const LoadContext::Section* section = context_->FindSection(name);
    if (!section) Fail("no data section \"" + std::string(name) + "\"");
    return Fields(*context_, *section->value, section->where.file, section->where.path);
}

// --- this value -----------------------------------------------------------------------------

bool Fields::IsNull() const {
    return value_->is_null();
}

bool Fields::IsNumber() const {
    return value_->is_number();
}

float Fields::AsFloat() const {
    if (!value_->is_number()) Expected("a number");
    // The range is tested as a double before narrowing: 1e39 is finite as a double but above
    // FLT_MAX (about 3.4e38), and converting it would be undefined.
    double value = value_->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        Fail("number out of range: " + value_->dump());
    return static_cast<float>(value);
}

int Fields::AsInt() const {
    if (!value_->is_number()) Expected("a whole number");
    // A number written with a fraction or exponent is accepted if it is whole: 3.0 gives 3, 3.5
    // fails.
    if (value_->is_number_float()) {
        double value = value_->get<double>();
        if (value != std::floor(value)) Fail("expected a whole number, got " + value_->dump());
        // Must come before the cast, since converting an out-of-range double to int is undefined.
        if (value < INT_MIN || value > INT_MAX) Fail("number out of range: " + value_->dump());
        return static_cast<int>(value);
    }
    // Large unsigned values are caught before the signed read below, where 18446744073709551615
    // would turn into -1 and pass the range test.
    if (value_->is_number_unsigned() && value_->get<uint64_t>() > INT_MAX)
        Fail("number out of range: " + value_->dump());
    int64_t value = value_->get<int64_t>();
    if (value < INT_MIN || value > INT_MAX) Fail("number out of range: " + value_->dump());
    return static_cast<int>(value);
}

bool Fields::AsBool() const {
    if (!value_->is_boolean()) Expected("a boolean");
    return value_->get<bool>();
}

std::string Fields::AsString() const {
    if (!value_->is_string()) Expected("a string");
    return value_->get<std::string>();
}

Vec3 Fields::AsVec3() const {
    // The size is settled first, so the three indexed reads below stay in range.
    if (!value_->is_array() || value_->size() != 3) Expected("[x, y, z]");
    std::vector<Fields> items = Items();
    return {items[0].AsFloat(), items[1].AsFloat(), items[2].AsFloat()};
}

Color Fields::AsColor() const {
    static constexpr std::string_view kFormats =
        "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1)";
    Color color;
    if (value_->is_string()) {
        if (!ParseHexColor(value_->get<std::string>(), color))
            Fail("expected " + std::string(kFormats) + ", got \"" + value_->get<std::string>() +
                 "\"");
        return color;
    }
    // Three channels are enough: [1, 0.5, 0] keeps the alpha of 1 set below.
    if (!value_->is_array() || value_->size() < 3 || value_->size() > 4) Expected(kFormats);
    float channels[4] = {1, 1, 1, 1};
    std::vector<Fields> items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        channels[i] = items[i].AsFloat();
        // Fails through the item, not through this value, so that the message carries the index of
        // the wrong channel.
        if (channels[i] < 0 || channels[i] > 1)
            items[i].Fail("colour channel out of 0..1: " + items[i].value_->dump());
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// Decides what a path starts from. Inside a template "a/b" is relative to the template's root and
// "/a/b" to the scene; outside one, both mean "a/b" in the scene. "." is accepted only as a
// template-relative path.
ObjectRef Fields::ParseRef(const std::string& text) const {
    bool absolute = !text.empty() && text[0] == '/';
    std::string path = absolute ? text.substr(1) : text;
    bool relative = context_->InTemplate() && !absolute;
    if (!(relative && path == ".") && !WellFormedPath(path))
        Fail("malformed object path \"" + text + "\"");
    // Only the form is checked here; whether the object exists is left to the noted check. The
    // check takes a copy of `path`, which is moved into the returned reference afterwards.
    LoadContext::RefCheck check{{file_, path_}, path};
    if (relative) {
        context_->NoteTemplateRef(std::move(check));
        return ObjectRef(ObjectRef::Base::Root, std::move(path));
    }
    context_->NoteSceneRef(std::move(check));
    return ObjectRef(ObjectRef::Base::Scene, std::move(path));
}

ObjectRef Fields::AsRef() const {
    if (!value_->is_string()) Expected("an object path");
    return ParseRef(value_->get<std::string>());
}

// Unlike object paths, the name is looked up at once, so the context must know the templates
// before a field that names one is read.
TemplateRef Fields::AsTemplate() const {
    if (!value_->is_string()) Expected("a template name");
    std::string name = value_->get<std::string>();
    if (!context_->HasTemplate(name)) Fail("unknown template \"" + name + "\"");
    return TemplateRef(std::move(name));
}

// "target" and "handler" are required. "arg" may be absent, which leaves the default argument, but
// a null "arg" fails in `AsArgument`.
ButtonBinding Fields::AsBinding() const {
    Fields binding = AsObject();
    ButtonBinding result;
    result.target = binding.GetRef("target");
    result.handler = binding.GetString("handler");
    if (result.handler.empty()) binding.Fail("handler", "empty handler name");
    if (auto arg = binding.Find("arg")) result.argument = arg->AsArgument();
    // Handlers are noted only for targets in the scene; for a template-relative target just the
    // path has been noted, by `GetRef` above.
    if (result.target.base() == ObjectRef::Base::Scene) {
        // The argument's place is noted beside the handler's. With no "arg" in the data, the place
        // of the whole binding is used instead.
        std::string argPath =
            binding.Find("arg") ? JsonDocument::Child(binding.path_, "arg") : binding.path_;
        context_->NoteHandler({{file_, JsonDocument::Child(binding.path_, "handler")},
                               result.target.Path(),
                               result.handler,
                               result.argument,
                               {file_, argPath}});
    }
    return result;
}

// The JSON spelling picks the type: 3 becomes an int, 3.0 a float. Floats must be tested first,
// because `is_number` is true for them too.
Argument Fields::AsArgument() const {
    if (value_->is_boolean()) return value_->get<bool>();
    if (value_->is_number_float()) return AsFloat();
    if (value_->is_number()) return AsInt();
    if (value_->is_string()) return value_->get<std::string>();
    // Null, arrays and objects end here; there is no return value because `Expected` does not come
    // back.
    Expected("a boolean, number or string");
}

// Returns a copy of the view, not of the JSON, so reads through it mark the same members.
Fields Fields::AsObject() const {
    if (!value_->is_object()) Expected("an object");
    return *this;
}

// Each item gets its index added to the path, and wrapping opens the items that are objects, so
// unread keys inside a list are tracked as well. An empty array gives an empty list, not an error.
std::vector<Fields> Fields::Items() const {
    if (!value_->is_array()) Expected("an array");
    std::vector<Fields> items;
    items.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i)
        items.push_back(Wrap((*value_)[i], JsonDocument::Child(path_, i)));
    return items;
}

} // namespace engine
