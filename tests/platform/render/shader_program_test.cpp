// Programs handed to the driver together and checked afterwards: each one's failure is named
// with its stage or its link, and the others are not disturbed.
#include "gl_target.h"
#include "platform/render/gl_api.h"
#include "platform/render/shader_program.h"
#include "platform/render/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace engine {
namespace {

constexpr const char* kVertex =
    "layout(location = 0) in vec3 aPosition;\n"
    "out vec3 vColor;\n"
    "void main() { vColor = aPosition; gl_Position = vec4(aPosition, 1); }\n";
constexpr const char* kFragment = "in vec3 vColor;\nuniform vec4 uTint;\nout vec4 fragColor;\n"
                                  "void main() { fragColor = vec4(vColor, 1) * uTint; }\n";
// A fragment stage without main(): each stage compiles, the link fails.
constexpr const char* kNoMain = "out vec4 fragColor;\nvoid paint() { fragColor = vec4(1); }\n";

using ShaderProgramTest = testing::GlContextTest;

TEST_F(ShaderProgramTest, ProgramsStartedTogetherAreEachCheckedByName) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* error; // the start of the message; empty: it builds
    };
    const Case cases[] = {
        {"good", kVertex, kFragment, ""},
        {"bad-vertex", "void main() { gl_Position = nowhere; }\n", kFragment,
         "shader program 'bad-vertex' failed: vertex shader: "},
        {"bad-fragment", kVertex, "out vec4 fragColor;\nvoid main() { fragColor = 1.0 + ; }\n",
         "shader program 'bad-fragment' failed: fragment shader: "},
        {"no-main", kVertex, kNoMain, "shader program 'no-main' failed: link: "},
        {"good-too", kVertex, kFragment, ""},
    };
    const bool es = window->IsGles();
    ShaderProgram programs[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        programs[i].Start(gl, es, cases[i].name, cases[i].vertex, cases[i].fragment);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string error;
        const bool built = programs[i].Finish(error);
        const std::string expected = cases[i].error;
        EXPECT_EQ(built, expected.empty()) << error;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        EXPECT_EQ(programs[i].Id() != 0, built);
        if (built) {
            EXPECT_GE(programs[i].Uniform("uTint"), 0);
        }
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace engine
