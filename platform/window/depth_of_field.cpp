#include "platform/window/depth_of_field.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/render/render_list.h"

namespace snow {
namespace {

const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// One gather over a spiral of taps round each pixel, as wide as the pixel's own blur. A tap
// nearer than the pixel counts only as far as its own blur reaches back, so a sharp truck in
// front does not smear over the blurred hills behind it.
const char* kFragment = R"(
in vec2 uv;
out vec4 outColor;
uniform sampler2D world;
uniform sampler2D depth;
uniform vec2 texel;
uniform float nearClip, farClip, maxRadius;
uniform float start, end;     // Gaussian, m
uniform float focus, lensCoc; // Bokeh: blur in pixels is lensCoc * |d - focus| / d
const int kTaps = 20;

float distanceAt(vec2 p) {
  float z = texture(depth, p).r * 2.0 - 1.0;
  return 2.0 * nearClip * farClip / (farClip + nearClip - z * (farClip - nearClip));
}

float radiusAt(float d) {
#ifdef BOKEH
  return min(maxRadius, lensCoc * abs(d - focus) / max(d, 0.001));
#else
  return maxRadius * smoothstep(start, end, d);
#endif
}

void main() {
  float d0 = distanceAt(uv);
  float r0 = radiusAt(d0);
  vec3 sum = texture(world, uv).rgb;
  float total = 1.0;
  for (int i = 1; i <= kTaps; ++i) {
    float t = (float(i) - 0.5) / float(kTaps);
    float angle = float(i) * 2.39996;  // the golden angle spreads the taps evenly
    vec2 offset = vec2(cos(angle), sin(angle)) * sqrt(t) * r0;
    vec2 p = uv + offset * texel;
    float d = distanceAt(p);
    float w = d < d0 ? clamp(radiusAt(d) - length(offset) + 1.0, 0.0, 1.0) : 1.0;
#ifndef BOKEH
    w *= exp(-2.5 * t);
#endif
    sum += texture(world, p).rgb * w;
    total += w;
  }
  outColor = vec4(sum / total, 1.0);
}
)";

constexpr float kFrameHeight = 0.024f;  // m: a 35 mm film frame's height

}  // namespace

bool DepthOfFieldPass::init(std::string& error) {
  const std::string gaussian = std::string("#version 330 core\n") + kFragment;
  const std::string bokeh = std::string("#version 330 core\n#define BOKEH\n") + kFragment;
  if (!gaussian_.build(kVertex, gaussian.c_str(), error)) {
    error = "depth of field (Gaussian) shader: " + error;
    return false;
  }
  if (!bokeh_.build(kVertex, bokeh.c_str(), error)) {
    error = "depth of field (Bokeh) shader: " + error;
    return false;
  }
  return true;
}

void DepthOfFieldPass::draw(const GlFrameTarget& world, int worldWidth, int worldHeight, const CameraItem& camera,
                            const PostItem& post) {
  const DepthOfFieldItem& d = post.depth;
  GlProgram& p = post.depthOfFieldMode == "Bokeh" ? bokeh_ : gaussian_;
  const auto height = static_cast<float>(worldHeight);
  p.use();
  p.setInt("world", 0);
  p.setInt("depth", 1);
  p.setVec2("texel", {1.0f / static_cast<float>(worldWidth), 1.0f / height});
  p.setFloat("nearClip", camera.nearClip);
  p.setFloat("farClip", std::max(camera.farClip, camera.nearClip + 0.01f));
  p.setFloat("maxRadius", d.maxRadius * height);
  p.setFloat("start", d.start);
  p.setFloat("end", std::max(d.end, d.start + 0.01f));
  // A thin lens: the blur circle on the frame is A f |d - F| / (d (F - f)), A = f / N.
  const float f = d.focalLength / 1000.0f;
  const float focus = std::max(d.focusDistance, f + 0.01f);
  p.setFloat("focus", focus);
  p.setFloat("lensCoc", f * f / d.aperture / (focus - f) / kFrameHeight * height);
  world.bindColor(0);
  world.bindDepth(1);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace snow
