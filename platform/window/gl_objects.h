#pragma once
// Owners of the GL objects the renderer uses. GL names are plain unsigned ints here so that no
// GL header leaks out of the .cpp files. Every call needs the window's context current.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/math.h"

namespace snow {

struct MeshData;
class Texture;

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with `error` holding the compiler's log.
  [[nodiscard]] bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
  void use() const;
  void setMat4(const char* name, const float* columnMajor16);
  void setMat3(const char* name, const float* columnMajor9);
  void setVec2(const char* name, Vec2 v);
  void setVec3(const char* name, Vec3 v);
  void setVec4(const char* name, Color c);
  void setFloat(const char* name, float v);
  void setInt(const char* name, int v);

 private:
  int location(const char* name);
  unsigned id_ = 0;
  std::map<std::string, int, std::less<>> locations_;
};

/// Per-instance placements for instanced draws: a model matrix (attributes 4 to 7) and a normal
/// matrix (8 to 10) each, refilled for every batch.
class GlInstanceBuffer {
 public:
  /// Floats an instance takes.
  static constexpr int kFloats = 16 + 9;
  GlInstanceBuffer() = default;
  ~GlInstanceBuffer();
  GlInstanceBuffer(const GlInstanceBuffer&) = delete;
  GlInstanceBuffer& operator=(const GlInstanceBuffer&) = delete;

  /// Its GL name, made on first use.
  unsigned id();
  void fill(const std::vector<float>& instances);

 private:
  unsigned vbo_ = 0;
};

/// A static triangle mesh: position, normal and colour per vertex.
class GlMesh {
 public:
  GlMesh() = default;
  ~GlMesh();
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;

  /// `instances` is where its instanced draws read their placements.
  void upload(const MeshData& mesh, GlInstanceBuffer& instances);
  void draw() const;
  /// Runs of its indices in one call: `counts[i]` indices from index `firsts[i]`.
  void drawRanges(const std::vector<int>& counts, const std::vector<std::uint32_t>& firsts) const;
  /// `count` copies, placed by the instance buffer's first `count` entries.
  void drawInstanced(int count) const;
  bool empty() const { return count_ == 0; }

 private:
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int count_ = 0;
};

/// One vertex of the user interface, in screen pixels.
struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

/// A stream of user-interface triangles, refilled for every batch.
class GlUiStream {
 public:
  GlUiStream() = default;
  ~GlUiStream();
  GlUiStream(const GlUiStream&) = delete;
  GlUiStream& operator=(const GlUiStream&) = delete;

  void draw(const std::vector<UiVertex>& triangles);

 private:
  unsigned vao_ = 0, vbo_ = 0;
  std::size_t capacity_ = 0;
};

/// A one-channel texture (an alpha mask: glyphs, or a single white texel).
class GlTexture {
 public:
  GlTexture() = default;
  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  void uploadAlpha(int width, int height, const std::uint8_t* pixels);
  void bind() const;

 private:
  unsigned id_ = 0;
};

/// An RGBA texture mirroring a render-model Texture; uploads only the rectangles written
/// since the last upload. Colour textures have a full chain of mip levels, and `limit` of
/// them dropped (each halving the size uploaded; see mip_maps.h). Float textures hold data
/// (heights): they keep full precision and size and have no mip levels.
class GlColorTexture {
 public:
  GlColorTexture() = default;
  ~GlColorTexture();
  GlColorTexture(const GlColorTexture&) = delete;
  GlColorTexture& operator=(const GlColorTexture&) = delete;

  /// Brings the GL copy up to date with `texture`, all of it again when `limit` changed;
  /// returns the number of uploads it made.
  int update(const Texture& texture, int limit = 0);
  void bind(int unit) const;
  /// Its GL name, 0 before the first update.
  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
  int width_ = 0, height_ = 0;
  int limit_ = 0;
  /// The texture's version this copy holds.
  std::uint64_t seen_ = 0;
};

/// A depth-only buffer to render the sun's shadow map into, sampled with comparison.
class GlShadowMap {
 public:
  GlShadowMap() = default;
  ~GlShadowMap();
  GlShadowMap(const GlShadowMap&) = delete;
  GlShadowMap& operator=(const GlShadowMap&) = delete;

  /// Binds it for drawing, `side` x `side`; false when the driver refuses it.
  [[nodiscard]] bool bind(int side);
  void bindTexture(int unit) const;
  int side() const { return side_; }

 private:
  unsigned fbo_ = 0, depth_ = 0;
  int side_ = 0;
};

/// An offscreen colour and depth buffer; the colour may be a texture to draw from.
class GlFrameTarget {
 public:
  GlFrameTarget() = default;
  /// `sampled`: the colour is a texture (nearest filtering) that bindColor() binds;
  /// `sampledDepth`: so is the depth, for bindDepth().
  explicit GlFrameTarget(bool sampled, bool sampledDepth = false) : sampled_(sampled), sampledDepth_(sampledDepth) {}
  ~GlFrameTarget();
  GlFrameTarget(const GlFrameTarget&) = delete;
  GlFrameTarget& operator=(const GlFrameTarget&) = delete;

  /// Binds it for drawing and reading, sized `width` x `height` (resized when it differs);
  /// false when the driver refuses it.
  [[nodiscard]] bool bind(int width, int height);
  /// Back to the window's own buffer.
  static void unbind();
  /// A sampled target's colour on texture `unit`.
  void bindColor(int unit) const;
  /// A target with sampled depth: its depth (0 near to 1 far) on texture `unit`.
  void bindDepth(int unit) const;

 private:
  void release();
  bool sampled_ = false;
  bool sampledDepth_ = false;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace snow
