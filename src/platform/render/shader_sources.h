#pragma once
// GLSL bodies shared by desktop OpenGL 3.3 and OpenGL ES 3.0; ShaderProgram adds the version
// line (and precision) for each.

namespace engine::shaders {

// The start of both mesh programs' vertex shaders (boxes and spheres, sprites): per vertex a
// position and a normal, per instance a model matrix, a colour and a sprite shape (corner radius,
// softness, ring, 1 when shaped; see SpriteShape).
inline constexpr const char* kMeshVertexCommon = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aShape;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec3 vFromCamera;
// The vertex in world space, placed on the screen.
vec4 Place(mat4 model) {
    vec4 world = model * vec4(aPosition, 1.0);
    vFromCamera = world.xyz - uCameraPosition;
    gl_Position = uViewProjection * world;
    return world;
}
)";

// The start of both mesh programs' fragment shaders: distance fog into the sky behind, whose
// colour at the fragment's row it takes (the sky's own gradient).
inline constexpr const char* kMeshFragmentCommon = R"(
in vec3 vFromCamera;
uniform vec3 uFog;       // start and end distance (end 0: no fog), 1 / screen height in pixels
uniform vec3 uFogBottom; // the sky at the bottom, middle and top of the screen
uniform vec3 uFogMiddle;
uniform vec3 uFogTop;
layout(location = 0) out vec4 fragColor;
vec3 Fogged(vec3 rgb) {
    if (uFog.y <= 0.0) return rgb;
    float t = clamp(gl_FragCoord.y * uFog.z, 0.0, 1.0);
    vec3 sky = t < 0.5 ? mix(uFogBottom, uFogMiddle, t * 2.0)
                       : mix(uFogMiddle, uFogTop, t * 2.0 - 1.0);
    return mix(rgb, sky, smoothstep(uFog.x, uFog.y, length(vFromCamera)));
}
)";

// Boxes and spheres, lit by one directional light per vertex (a box's faces are flat; a sphere
// is fine enough that its shading runs smooth between vertices).
inline constexpr const char* kSolidVertex = R"(
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // For model = R * S, R * S^-1 * n points the way the inverse transpose would take n,
    // without inverting a matrix per vertex.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vec3 normal = mat3(model) * (aNormal / max(scale2, vec3(1e-12)));
    float len = length(normal);
    vec3 n = len > 0.0 ? normal / len : vec3(0.0, 1.0, 0.0);
    float facing = max(dot(n, -uLightDirection), 0.0);
    vColor = vec4(aColor.rgb * (uAmbient + uLightColor * facing), aColor.a);
    Place(model);
}
)";

inline constexpr const char* kSolidFragment = R"(
in vec4 vColor;
void main() { fragColor = vec4(Fogged(vColor.rgb), vColor.a); }
)";

// Unlit sprites, with their shape's coverage per fragment.
inline constexpr const char* kSpriteVertex = R"(
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vShape;
void main() {
    vec2 size = vec2(length(aModel0.xyz), length(aModel1.xyz));
    vLocal = aPosition.xy * size;
    vHalf = 0.5 * size;
    vShape = aShape;
    vColor = aColor;
    Place(mat4(aModel0, aModel1, aModel2, aModel3));
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vShape;

// Coverage of the sprite's shape at this fragment, anti-aliased over one pixel.
float ShapeAlpha() {
    float side = 2.0 * min(vHalf.x, vHalf.y);
    float radius = clamp(vShape.x, 0.0, 0.5) * side;
    vec2 q = abs(vLocal) - vHalf + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float ring = vShape.z * side;
    d = ring > 0.0 ? abs(d + 0.5 * ring) - 0.5 * ring : d;
    float pixel = max(fwidth(d), 1e-6);
    float soft = vShape.y * side;
    return soft > 0.0 ? 1.0 - smoothstep(-soft, 0.5 * pixel, d) : clamp(0.5 - d / pixel, 0.0, 1.0);
}

void main() {
    float alpha = vColor.a * (vShape.w > 0.5 ? ShapeAlpha() : 1.0);
    if (alpha <= 0.0) discard;
    fragColor = vec4(Fogged(vColor.rgb), alpha);
}
)";

// The sky at the far plane: two bands across the screen, bottom to middle and middle to top, two
// triangles each, every vertex with its stop's colour, so the gradient is the bands' own
// interpolation. Its vertex stage is the text program's (see kSkyProgram): the renderer hands it
// twelve vertices in the text layout, already in clip space (an identity view), their atlas
// coordinate and edge 0.
// NOTE: the fragment stage takes the inputs of the solid and text programs (three values, a
// colour and the row; see kOneFragmentInputSet), and the vertex stage is the text program's own:
// at its first draw the software driver then builds only the sky's fragment routine (some 0.6 ms)
// where a vertex stage of the sky's own cost it 4 ms more of the first frame. The three values
// are zero and the row is never below 0, so reading them changes no pixel.
inline constexpr const char* kSkyFragment = R"(
in vec3 vGlyph;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb + vGlyph, vColor.a * step(0.0, gl_FragCoord.y));
}
)";

// Line ribbons: positions already in world space, a colour per vertex.
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Camera-facing particles: a corner of the unit square per vertex, centre, size and colour per
// instance.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vOffset;
out vec4 vColor;
void main() {
    vec3 world = aCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCenterSize.w;
    vOffset = aCorner * 2.0;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vOffset;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float alpha = vColor.a * (1.0 - smoothstep(0.55, 1.0, length(vOffset)));
    if (alpha <= 0.0) discard;
    fragColor = vec4(vColor.rgb, alpha);
}
)";

// Glyph quads: positions in world space, from the single-channel glyph atlas either coverage
// (edge below 0) or an outline glyph's distance field, covered above the edge and anti-aliased
// over one pixel.
// NOTE: the fragment shader reads its row (gl_FragCoord.y, never below 0) as the solid program's
// fog does, and its coordinate and edge as one three-value input, so both take the same fragment
// inputs (three values, a colour, the row): the software driver builds its per-triangle set-up
// routine once per such set, at the first draw, and the first frame then builds one less.
inline constexpr const char* kTextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aEdge;
uniform mat4 uViewProjection;
out vec3 vGlyph; // the atlas coordinate, then the edge
out vec4 vColor;
void main() {
    vGlyph = vec3(aUv, aEdge);
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kTextFragment = R"(
in vec3 vGlyph;
in vec4 vColor;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 fragColor;
void main() {
    float texel = texture(uAtlas, vGlyph.xy).r;
    float ring = clamp((texel - vGlyph.z) / max(fwidth(texel), 1e-3) + 0.5, 0.0, 1.0);
    float coverage = vGlyph.z < 0.0 ? texel : ring;
    if (coverage <= 0.0 || gl_FragCoord.y < 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Each program's two stages, each in two parts that follow one another (the second empty where
// one part is the whole stage), as the renderer builds them.
struct ProgramSource {
    const char* name;
    const char* vertex[2];
    const char* fragment[2];
};

inline constexpr ProgramSource kSolidProgram{
    "solid", {kMeshVertexCommon, kSolidVertex}, {kMeshFragmentCommon, kSolidFragment}};
inline constexpr ProgramSource kSpriteProgram{
    "sprite", {kMeshVertexCommon, kSpriteVertex}, {kMeshFragmentCommon, kSpriteFragment}};
inline constexpr ProgramSource kSkyProgram{"sky", {kTextVertex, ""}, {kSkyFragment, ""}};
inline constexpr ProgramSource kLineProgram{"line", {kColorVertex, ""}, {kColorFragment, ""}};
inline constexpr ProgramSource kParticleProgram{
    "particle", {kParticleVertex, ""}, {kParticleFragment, ""}};
inline constexpr ProgramSource kTextProgram{"text", {kTextVertex, ""}, {kTextFragment, ""}};

// The programs that take one set of fragment inputs, so the software driver builds one
// per-triangle set-up routine for all of them at the first frame. The sprite's shape is another
// set: the solid program would have to read its eight values for nothing in every fragment,
// which costs every frame more than the set-up routine costs once.
inline constexpr const ProgramSource* kOneFragmentInputSet[] = {&kSolidProgram, &kTextProgram,
                                                                &kSkyProgram};

} // namespace engine::shaders
