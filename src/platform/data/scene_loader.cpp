/*
 * Loads scene files in two stages. Reading parses and checks the data of all files into plans,
 * templates and tuning values held by a `OneLoad`; making then puts these into the scene, creates
 * the objects, checks references and runs the component builds. `ReadScene` carries the `OneLoad`
 * from one stage to the other. The shared `LoadContext` gathers names, references and checks
 * during reading, and making works through the ones that need live objects.
 */
#include "platform/data/scene_loader.h"

#include "platform/data/fields.h"
#include "platform/data/json_document.h"
#include "platform/data/load_context.h"
#include "platform/data/node_parser.h"

#include <deque>
#include <map>

namespace engine {
namespace {

using nlohmann::json;

// One file during a load. `templates` and `objects` refer into `doc`, so the three must stay
// together and `doc` must not move once they are filled.
struct FileData {
    std::string_view name;
    json doc;
    std::vector<std::pair<std::string, Fields>> templates;
    std::vector<Fields> objects;
};

} // namespace

// One load, start to end: the files' top levels, then templates, then objects (Read, which
// touches no scene), then the scene (Make).
class ReadScene::OneLoad {
public:
    explicit OneLoad(const ComponentRegistry& registry) : parser_(registry) {}

    // Each text is dropped once parsed: only its document is needed from there on.
    void Read(std::vector<SceneSource>& sources) {
        // Each loop finishes for all files before the next starts, so template names and data
        // sections from every file are registered before any node is parsed, whatever the file
        // order.
        for (SceneSource& source : sources) {
            std::string_view name = context_.AddFile(source.name);
            files_.push_back({name, JsonDocument::Parse(name, source.text), {}, {}});
            // Swapping with an empty string releases the memory, which `clear()` need not do.
            std::string().swap(source.text);
        }
        for (FileData& file : files_)
            ReadTopLevel(file);
        for (FileData& file : files_)
            ParseTemplates(file);
        for (FileData& file : files_)
            ParseObjects(file);
        context_.CheckAllRead();
    }

    // Works once: it moves the names and templates out. Both go into the scene before `MakeScene`,
    // so they are there when the first build runs.
    void Make(Scene& scene) {
        for (auto& [name, value] : tuning_)
            scene.SetTuning(std::move(name), value);
        for (Template& t : templates_)
            scene.AddTemplate(std::move(t));
        tuning_.clear();
        templates_.clear();
        MakeScene(scene);
    }

private:
    void ReadTopLevel(FileData& file) {
        Fields top(context_, file.doc, file.name, "");
        top.AsObject();
        if (auto tuning = top.Find("tuning")) ReadTuning(file, tuning->AsObject());
        if (auto templates = top.Find("templates")) {
            for (const std::string& name : templates->AsObject().Keys()) {
                context_.AddTemplateName(name,
                                         {file.name, JsonDocument::Child("/templates", name)});
                file.templates.emplace_back(name, *templates->Find(name));
            }
        }
        if (auto data = top.Find("data")) {
            for (const std::string& name : data->AsObject().Keys()) {
                data->Find(name);
                // Both keys are known to exist here, so `operator[]` inserts nothing.
                context_.AddSection(name, file.doc["data"][name],
                                    {file.name, JsonDocument::Child("/data", name)});
            }
        }
        file.objects = top.GetList("objects", {});
    }

    void ReadTuning(const FileData& file, const Fields& tuning) {
        for (const std::string& name : tuning.Keys()) {
            float value = tuning.GetFloat(name);
            // `emplace` keeps the first entry when the name is taken, so `it->second` names the
            // file that set it earlier.
            auto [it, added] = tuningFiles_.emplace(name, file.name);
            if (!added)
                tuning.Fail(name, "tuning value \"" + name + "\" is already set in " +
                                      std::string(it->second));
            tuning_.emplace_back(name, value);
        }
    }

    void ParseTemplates(const FileData& file) {
        for (const auto& [name, node] : file.templates) {
            context_.EnterTemplate(name);
            NodePlan plan = parser_.Parse(node, name);
            // References are checked after the whole template is parsed, since one may point to a
            // node further down. This must also come before `plan` is moved away.
            for (const LoadContext::RefCheck& ref : context_.TakeTemplateRefs()) {
                if (!plan.FindPath(ref.path))
                    LoadContext::Fail(ref.where, "no object \"" + ref.path + "\" in template \"" +
                                                     name + "\"");
            }
            context_.LeaveTemplate();
            AddTemplate(name, std::move(plan));
        }
    }

    void AddTemplate(const std::string& name, NodePlan plan) {
        Template t{name, plan.ToTemplateNode()};
        // The plan is moved only after `ToTemplateNode` has copied from it. Shared ownership lets
        // every copy of the lambda use one plan, and keeps it alive after this load is gone.
        auto shared = std::make_shared<const NodePlan>(std::move(plan));
        t.root.build.push_back([shared](Object& self, Object& root) {
            // Parts are built throughout the instance before the first behaviour, so a behaviour's
            // build can rely on parts anywhere in it.
            shared->RunPass(BuildPass::Parts, self, root);
            shared->RunPass(BuildPass::Behaviours, self, root);
        });
        templates_.push_back(std::move(t));
    }

    void ParseObjects(const FileData& file) {
        // `ParseSiblings` catches duplicates within this file; `rootFiles_` catches those across
        // files. It returns one plan per node in order, so `plans[i]` belongs to `file.objects[i]`
        // and the error points at the right node.
        std::vector<NodePlan> plans = parser_.ParseSiblings(file.objects);
        for (size_t i = 0; i < plans.size(); ++i) {
            auto [it, added] = rootFiles_.emplace(plans[i].name, file.name);
            if (!added)
                file.objects[i].Fail("name", "a root object named \"" + plans[i].name +
                                                 "\" is already in " + std::string(it->second));
            roots_.push_back(std::move(plans[i]));
        }
    }

    static Object& MakeTree(Scene& scene, const NodePlan& plan, Object* parent) {
        Object& object = scene.Create(plan.name, parent);
        object.SetTag(plan.tag);
        object.SetLocalPosition(plan.position);
        object.SetLocalRotation(plan.rotation);
        object.SetLocalScale(plan.scale);
        // Children are created in plan order, because `RunPass` pairs them with the plan by
        // position.
        for (const NodePlan& child : plan.children)
            MakeTree(scene, child, &object);
        if (!plan.active) object.SetActive(false);
        return object;
    }

    void MakeScene(Scene& scene) {
        scene.BeginLoad();
        // `made[i]` is the object of `roots_[i]`; the build loop below depends on this.
        std::vector<Object*> made;
        for (const NodePlan& plan : roots_)
            made.push_back(&MakeTree(scene, plan, nullptr));
        // All trees exist by now, so a reference may point to an object from a later file.
        // Checking before the builds means they find the objects they resolve.
        for (const LoadContext::RefCheck& ref : context_.SceneRefs()) {
            if (!scene.Find(ref.path))
                LoadContext::Fail(ref.where, "no object \"" + ref.path + "\" in the scene");
        }
        // The pass is the outer loop: all roots get their parts before any root gets a behaviour.
        for (BuildPass pass : {BuildPass::Parts, BuildPass::Behaviours}) {
            for (size_t i = 0; i < roots_.size(); ++i)
                roots_[i].RunPass(pass, *made[i], *made[i]);
        }
        // Handlers are looked up on live behaviours, so this has to follow the build passes.
        for (const LoadContext::HandlerCheck& check : context_.Handlers())
            CheckHandler(scene, check);
        for (const LoadContext::SceneCheck& check : context_.SceneChecks()) {
            if (std::string problem = check.check(scene); !problem.empty())
                LoadContext::Fail(check.where, problem);
        }
        scene.EndLoad();
    }

    static void CheckHandler(Scene& scene, const LoadContext::HandlerCheck& check) {
        if (Object* target = scene.Find(check.target)) {
            // The first behaviour with the method decides: if it rejects the argument, the load
            // fails without trying the others. A missing target and a missing method end in the
            // same error below.
            for (auto& behaviour : target->Behaviours()) {
                if (!behaviour->HasMethod(check.handler)) continue;
                std::string wrong = behaviour->CheckArgument(check.handler, check.argument);
                if (!wrong.empty()) LoadContext::Fail(check.argumentWhere, wrong);
                return;
            }
        }
        LoadContext::Fail(check.where,
                          "unknown handler \"" + check.handler + "\" on \"" + check.target + "\"");
    }

    NodeParser parser_;
    LoadContext context_;
    std::deque<FileData> files_; // Fields point into the documents: never moved
    std::map<std::string, std::string_view, std::less<>> tuningFiles_;
    std::map<std::string, std::string_view, std::less<>> rootFiles_;
    std::vector<std::pair<std::string, float>> tuning_;
    std::vector<Template> templates_;
    std::vector<NodePlan> roots_;
};

ReadScene::ReadScene(std::unique_ptr<OneLoad> load) : load_(std::move(load)) {}
// Defined here, where `OneLoad` is complete, as destroying through the `unique_ptr` requires.
ReadScene::~ReadScene() = default;
ReadScene::ReadScene(ReadScene&&) noexcept = default;
ReadScene& ReadScene::operator=(ReadScene&&) noexcept = default;

ReadScene SceneLoader::Read(const ComponentRegistry& registry, std::vector<SceneSource> files) {
    auto load = std::make_unique<ReadScene::OneLoad>(registry);
    load->Read(files);
    return ReadScene(std::move(load));
}

// Taking `read` by value uses it up: its remaining plans go with it, while the templates' plans
// live on in their builds.
void SceneLoader::Make(ReadScene read) {
    read.load_->Make(scene_);
}

void SceneLoader::Load(const std::vector<SceneSource>& files) {
    // `Read` gets its own copy of the list, so emptying the texts while parsing does not touch the
    // caller's.
    Make(Read(registry_, files));
}

void SceneLoader::LoadAssets(const std::filesystem::path& assetsDir) {
    Make(ReadAssets(registry_, assetsDir));
}

ReadScene SceneLoader::ReadAssets(const ComponentRegistry& registry,
                                  const std::filesystem::path& assetsDir) {
    // The manifest has a context of its own, apart from the one `Read` creates for the scene
    // files.
    LoadContext context;
    std::filesystem::path manifestPath = assetsDir / "manifest.json";
    std::string_view name = context.AddFile(manifestPath.lexically_normal().string());
    json manifest = JsonDocument::Load(manifestPath, name);
    Fields top(context, manifest, name, "");
    top.AsObject();
    std::vector<std::string> relatives;
    for (const Fields& entry : top.GetList("scene")) {
        relatives.push_back(entry.AsString());
        // An empty entry would otherwise lead to the assets dir itself.
        if (relatives.back().empty()) entry.Fail("empty file name");
    }
    context.CheckAllRead();
    std::vector<SceneSource> sources;
    // Manifest order is kept, and with it the order in which root objects are created.
    for (const std::string& relative : relatives) {
        std::filesystem::path path = assetsDir / relative;
        std::string shown = path.lexically_normal().string();
        sources.push_back({shown, JsonDocument::ReadText(path, shown)});
    }
    return Read(registry, std::move(sources));
}

} // namespace engine
