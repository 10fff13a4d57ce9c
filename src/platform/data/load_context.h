#pragma once
// What one load of scene data shares between every `Fields` reader: which keys of which objects
// were read, the names known before any component is parsed (templates, data sections), the
// scope references are relative to, and the checks that can only run later (references into the
// scene, button handlers).
//
// Internal to the loader; components only see `Fields`.
#include "platform/core/behaviour.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

class Scene;

class LoadContext {
public:
    // A place in the data: file and JSON path.
    struct Where {
        std::string_view file;
        std::string path;
    };
    struct Section {
        const nlohmann::json* value;
        Where where;
    };
    // An object reference to check: `path` is scene-absolute or template-relative.
    struct RefCheck {
        Where where;
        std::string path;
    };
    struct HandlerCheck {
        Where where; // of the handler name
        std::string target;
        std::string handler;
        Argument argument;
        Where argumentWhere; // of "arg" (of the binding when it has none)
    };
    // A check of the whole made scene: a non-empty result is the message of the load's error.
    struct SceneCheck {
        Where where;
        std::function<std::string(Scene&)> check;
    };

    // Keeps a file name for the life of the load; Fields and checks point at it.
    std::string_view AddFile(std::string name);

    // --- unknown fields ---------------------------------------------------------------------
    // Notes that `object` is being read from; every key of it must be read by `CheckAllRead`.
    void Open(const nlohmann::json& object, const Where& where);
    // Notes that `member`, a value held in an object, was read.
    void MarkRead(const nlohmann::json& member) { read_.insert(&member); }
    // Throws for the first key (in the order objects were opened) nobody read.
    void CheckAllRead() const;

    // --- names known before parsing ---------------------------------------------------------
    void AddTemplateName(const std::string& name, const Where& where);
    bool HasTemplate(std::string_view name) const { return templates_.contains(name); }
    void AddSection(const std::string& name, const nlohmann::json& value, const Where& where);
    const Section* FindSection(std::string_view name) const;

    // --- scope and deferred checks ----------------------------------------------------------
    // Between these, references without a leading "/" are relative to the template's root.
    void EnterTemplate(std::string name) { template_ = std::move(name); }
    void LeaveTemplate() { template_.clear(); }
    bool InTemplate() const { return !template_.empty(); }
    const std::string& TemplateName() const { return template_; }

    void NoteTemplateRef(RefCheck check) { templateRefs_.push_back(std::move(check)); }
    std::vector<RefCheck> TakeTemplateRefs() { return std::exchange(templateRefs_, {}); }
    void NoteSceneRef(RefCheck check) { sceneRefs_.push_back(std::move(check)); }
    const std::vector<RefCheck>& SceneRefs() const { return sceneRefs_; }
    void NoteHandler(HandlerCheck check) { handlers_.push_back(std::move(check)); }
    const std::vector<HandlerCheck>& Handlers() const { return handlers_; }
    void NoteSceneCheck(SceneCheck check) { sceneChecks_.push_back(std::move(check)); }
    const std::vector<SceneCheck>& SceneChecks() const { return sceneChecks_; }

    [[noreturn]] static void Fail(const Where& where, std::string_view message);

private:
    struct Opened {
        const nlohmann::json* object;
        Where where;
    };

    std::deque<std::string> files_;
    std::vector<Opened> opened_;
    std::unordered_set<const nlohmann::json*> openedObjects_;
    // The members read, of every object: a document's values stay where they are while it is
    // loaded, so a member is known by its address (no key is copied per read).
    std::unordered_set<const nlohmann::json*> read_;
    std::map<std::string, Where, std::less<>> templates_;
    std::map<std::string, Section, std::less<>> sections_;
    std::string template_;
    std::vector<RefCheck> templateRefs_;
    std::vector<RefCheck> sceneRefs_;
    std::vector<HandlerCheck> handlers_;
    std::vector<SceneCheck> sceneChecks_;
};

} // namespace engine
