#include "platform/window/depth_of_field.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/render/render_list.h"
#include "platform/window/pass_timer.h"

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
// front does not smear over the blurred hills behind it. The gather runs at half the size
// (software GL pays for its 40 reads a pixel by area); the full-size picture then takes the
// sharp pixel where the blur is under a pixel wide and the gathered one where it is wider.
// Software GL runs both sides of a branch but leaves a loop once no pixel of a block needs
// another turn: the reads a sharp pixel does not need sit in loops that end at once for it.
const char* kFragment = R"(
in vec2 uv;
out vec4 outColor;
uniform sampler2D world;
uniform sampler2D depth;
uniform sampler2D blurred;
uniform vec2 texel;
uniform float nearClip, farClip, maxRadius;
uniform float start, end;     // Gaussian, m
uniform float focus, lensCoc; // Bokeh: blur in pixels is lensCoc * |d - focus| / d
const int kTaps = 20;

float distanceAt(vec2 p) {
  float z = textureLod(depth, p, 0.0).r * 2.0 - 1.0;
  return 2.0 * nearClip * farClip / (farClip + nearClip - z * (farClip - nearClip));
}

float radiusAt(float d) {
#ifdef BOKEH
  return min(maxRadius, lensCoc * abs(d - focus) / max(d, 0.001));
#else
  return maxRadius * smoothstep(start, end, d);
#endif
}

#ifdef COMPOSITE
void main() {
  float r0 = radiusAt(distanceAt(uv));
  // The four gathered pixels round this one, filtered, but those led by something sharper
  // than this pixel (a sharp edge in front) count next to nothing.
  vec2 size = vec2(textureSize(blurred, 0));
  vec2 at = uv * size - 0.5;
  ivec2 base = ivec2(floor(at));
  vec2 f = at - floor(at);
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int once = r0 > 0.5 ? 0 : 1; once < 1; ++once) {
    for (int k = 0; k < 4; ++k) {
      ivec2 o = ivec2(k % 2, k / 2);
      vec4 b = texelFetch(blurred, clamp(base + o, ivec2(0), ivec2(size) - 1), 0);
      float w = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y) + 1e-4;
      w *= b.a * maxRadius >= r0 - 1.0 ? 1.0 : 1e-4;
      sum += b.rgb * w;
      total += w;
    }
  }
  vec3 sharp = texture(world, uv).rgb;
  outColor = vec4(total > 0.0 ? mix(sharp, sum / total, clamp(r0 - 0.5, 0.0, 1.0)) : sharp, 1.0);
}
#else
void main() {
  // Each gathered pixel lies over four of the picture's: the farthest of them leads, so a sharp
  // edge in front never leaks into the blur the pixels beside it take.
  vec2 centre = uv;
  float d0 = -1.0;
  for (int k = 0; k < 4; ++k) {
    vec2 q = uv + vec2(k % 2 == 0 ? -0.5 : 0.5, k < 2 ? -0.5 : 0.5) * texel;
    float d = distanceAt(q);
    centre = d > d0 ? q : centre;
    d0 = max(d, d0);
  }
  float r0 = radiusAt(d0);
  vec3 sum = textureLod(world, centre, 0.0).rgb;
  float total = 1.0;
  // Under half a pixel wide the picture takes the sharp pixel: nothing to gather. The taps' own
  // loop keeps its fixed length, so their angles and weights are worked out once, not per pixel.
  for (int once = r0 > 0.5 ? 0 : 1; once < 1; ++once) {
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
      sum += textureLod(world, p, 0.0).rgb * w;
      total += w;
    }
  }
  // How wide the blur of the pixel that led it is, for the full-size picture to weigh it by.
  outColor = vec4(sum / total, r0 / max(maxRadius, 0.001));
}
#endif
)";

constexpr float kFrameHeight = 0.024f;  // m: a 35 mm film frame's height

}  // namespace

bool DepthOfFieldPass::init(std::string& error) {
  for (int i = 0; i < 4; ++i) {
    const bool bokeh = i % 2 == 1, composite = i >= 2;
    const std::string source = std::string("#version 330 core\n") + (bokeh ? "#define BOKEH\n" : "") +
                               (composite ? "#define COMPOSITE\n" : "") + kFragment;
    GlProgram& p = composite ? composite_[bokeh ? 1 : 0] : gather_[bokeh ? 1 : 0];
    if (!p.build(kVertex, source.c_str(), error)) {
      error = std::string("depth of field (") + (bokeh ? "Bokeh" : "Gaussian") + ") shader: " + error;
      return false;
    }
  }
  return true;
}

void DepthOfFieldPass::draw(const GlFrameTarget& world, int worldWidth, int worldHeight, const CameraItem& camera,
                            const PostItem& post) {
  const DepthOfFieldItem& d = post.depth;
  const int mode = post.depthOfFieldMode == "Bokeh" ? 1 : 0;
  GLint screen = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int halfWidth = std::max(1, worldWidth / 2), halfHeight = std::max(1, worldHeight / 2);
  if (timer_) timer_->begin("blur");
  const bool halved = blurred_.bind(halfWidth, halfHeight);
  if (halved) glViewport(0, 0, halfWidth, halfHeight);
  else glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
  world.bindColor(0);
  world.bindDepth(1);
  for (GlProgram* p : {&gather_[mode], &composite_[mode]}) setUniforms(*p, worldWidth, worldHeight, camera, d);
  gather_[mode].use();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Without a buffer for the half-size gather, the full-size one is the picture.
  if (!halved) return;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (timer_) timer_->begin("depth of field");
  blurred_.bindColor(2);
  composite_[mode].use();
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void DepthOfFieldPass::setUniforms(GlProgram& p, int worldWidth, int worldHeight, const CameraItem& camera,
                                   const DepthOfFieldItem& d) {
  const auto height = static_cast<float>(worldHeight);
  p.use();
  p.setInt("world", 0);
  p.setInt("depth", 1);
  p.setInt("blurred", 2);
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
}

}  // namespace snow
