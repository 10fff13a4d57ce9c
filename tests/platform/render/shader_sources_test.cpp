// The programs meant to share one set of fragment inputs declare it alike, as the driver lists
// each fragment stage's inputs: a program that declared one more input, or one of another size,
// or stopped reading its row, would have the software driver build one more set-up routine at the
// first frame. (The listing of a fragment stage linked on its own holds every input it declares;
// that each is read too the driver does not say.)
#include "gl_target.h"
#include "platform/render/gl_api.h"
#include "platform/render/shader_sources.h"
#include "platform/render/window.h"

#include <GLES3/gl31.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

class FragmentInputsTest : public testing::GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        interfaceiv = Load<PFNGLGETPROGRAMINTERFACEIVPROC>("glGetProgramInterfaceiv");
        resourceiv = Load<PFNGLGETPROGRAMRESOURCEIVPROC>("glGetProgramResourceiv");
        resourceName = Load<PFNGLGETPROGRAMRESOURCENAMEPROC>("glGetProgramResourceName");
        parameteri = Load<PFNGLPROGRAMPARAMETERIPROC>("glProgramParameteri");
        if (!interfaceiv || !resourceiv || !resourceName || !parameteri)
            GTEST_SKIP() << "this context cannot list a program's inputs (" << window->GlVersion()
                         << ")";
    }

    template <typename F>
    static F Load(const char* name) {
        return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    }

    // The active inputs of the program's fragment stage linked on its own: a built-in by its name
    // (the row is gl_FragCoord), every other input by its type and array size, sorted.
    std::vector<std::string> FragmentInputs(const shaders::ProgramSource& source) {
        const char* parts[] = {window->IsGles() ? "#version 300 es\nprecision highp float;\n"
                                                : "#version 330 core\n",
                               source.fragment[0], source.fragment[1]};
        GLuint shader = gl.CreateShader(GL_FRAGMENT_SHADER);
        gl.ShaderSource(shader, 3, parts, nullptr);
        gl.CompileShader(shader);
        GLuint program = gl.CreateProgram();
        parameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        gl.AttachShader(program, shader);
        gl.LinkProgram(program);
        GLint linked = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        std::vector<std::string> inputs;
        if (linked == GL_TRUE) {
            GLint count = 0;
            interfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &count);
            for (GLint i = 0; i < count; ++i) {
                const GLenum properties[] = {GL_TYPE, GL_ARRAY_SIZE};
                GLint values[2] = {};
                resourceiv(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 2, properties, 2,
                           nullptr, values);
                char name[128] = {};
                resourceName(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), sizeof name,
                             nullptr, name);
                const std::string n = name;
                inputs.push_back(n.starts_with("gl_") ? n
                                                      : "type " + std::to_string(values[0]) + " x" +
                                                            std::to_string(values[1]));
            }
        } else {
            ADD_FAILURE() << source.name << ": its fragment stage does not link on its own";
        }
        gl.DeleteProgram(program);
        gl.DeleteShader(shader);
        std::sort(inputs.begin(), inputs.end());
        return inputs;
    }

    PFNGLGETPROGRAMINTERFACEIVPROC interfaceiv = nullptr;
    PFNGLGETPROGRAMRESOURCEIVPROC resourceiv = nullptr;
    PFNGLGETPROGRAMRESOURCENAMEPROC resourceName = nullptr;
    PFNGLPROGRAMPARAMETERIPROC parameteri = nullptr;
};

// Types by name, as the listing gives them.
std::string Of(GLenum type) {
    return "type " + std::to_string(type) + " x1";
}

TEST_F(FragmentInputsTest, SolidTextAndSkyProgramsReadOneSetOfFragmentInputs) {
    const std::vector<std::string> solid = FragmentInputs(shaders::kSolidProgram);
    // Three values, a colour's four and the row.
    EXPECT_EQ(solid,
              (std::vector<std::string>{"gl_FragCoord", Of(GL_FLOAT_VEC3), Of(GL_FLOAT_VEC4)}));
    for (const shaders::ProgramSource* program : shaders::kOneFragmentInputSet)
        EXPECT_EQ(FragmentInputs(*program), solid) << program->name;
    // The listing tells sets apart: the sprite's shape is another.
    EXPECT_NE(FragmentInputs(shaders::kSpriteProgram), solid);
}

} // namespace
} // namespace engine
