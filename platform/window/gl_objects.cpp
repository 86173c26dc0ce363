/*
 * Wraps the GL objects the renderer draws with: shader programs, meshes and their per-copy data, a
 * stream of UI triangles, textures and offscreen framebuffers. The buffers, textures and
 * framebuffers get their GL names on first use and keep them until the destructor or a change of
 * size, so a GL context must be current for both. GlMesh records the GlInstanceBuffer in its
 * vertex array, which ties the two together. The texture binds that take a unit put unit 0 back as
 * the active one, where the upload code then works.
 */
#include "platform/window/gl_objects.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "platform/render/material.h"
#include "platform/render/mesh_data.h"
#include "platform/window/mip_maps.h"

namespace snow {

namespace {

// Writes `error` only on failure, and cuts the driver's log to what the 2048-byte buffer holds.
bool compile(GLuint shader, const char* source, std::string& error) {
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = log;
  return false;
}

// With a buffer bound, GL reads the pointer arguments of its attribute and element calls as byte
// offsets into that buffer.
const void* byteOffset(std::size_t n) { return reinterpret_cast<const void*>(n); }

// A 2-D texture without mip levels, its storage made, left bound on the active unit.
GLuint newTexture(GLint internal, int width, int height, GLenum format, GLenum type, GLint filter, GLint wrap) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // A null pointer reserves the storage and leaves its contents undefined, so it has to be drawn
  // into before it is read.
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return id;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
  // The fragment shader is not compiled when the vertex shader fails, so `error` holds the log of
  // the first failure.
  bool ok = compile(vs, vertexSource, error) && compile(fs, fragmentSource, error);
  if (ok) {
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    GLint linked = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[2048] = {};
      glGetProgramInfoLog(id_, sizeof log, nullptr, log);
      error = log;
      // id_ stays set after a failed link, and the destructor deletes the program.
      ok = false;
    }
  }
  // A shader still attached is only marked for deletion and goes with its program, so both can be
  // let go here whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return ok;
}

void GlProgram::use() const { glUseProgram(id_); }

// Looks each name up in GL once and caches the answer, including the -1 for a uniform the program
// does not use. GL ignores writes to -1, so a caller may set one list of uniforms on programs that
// each use only some of them.
int GlProgram::location(const char* name) {
  auto it = locations_.find(std::string_view(name));
  if (it != locations_.end()) return it->second;
  int loc = glGetUniformLocation(id_, name);
  locations_.emplace(name, loc);
  return loc;
}

// The setters write to whichever program is current, while the location comes from this one, so
// use() must come first. GL_FALSE means the matrices are already stored column by column.
void GlProgram::setMat4(const char* name, const float* m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, m); }
void GlProgram::setMat3(const char* name, const float* m) { glUniformMatrix3fv(location(name), 1, GL_FALSE, m); }
void GlProgram::setVec2(const char* name, Vec2 v) { glUniform2f(location(name), v.x, v.y); }
void GlProgram::setVec3(const char* name, Vec3 v) { glUniform3f(location(name), v.x, v.y, v.z); }
void GlProgram::setVec4(const char* name, Color c) { glUniform4f(location(name), c.r, c.g, c.b, c.a); }
void GlProgram::setFloat(const char* name, float v) { glUniform1f(location(name), v); }
void GlProgram::setInt(const char* name, int v) { glUniform1i(location(name), v); }

GlMesh::~GlMesh() {
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

GlInstanceBuffer::~GlInstanceBuffer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

unsigned GlInstanceBuffer::id() {
  if (!vbo_) {
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Never empty: a mesh's arrays point here even while it draws one copy.
    std::vector<float> one(kFloats, 0.0f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(one.size() * sizeof(float)), one.data(), GL_STREAM_DRAW);
  }
  return vbo_;
}

// Replaces the buffer's storage but keeps its name, so the vertex arrays that point at it stay
// valid and read the new copies.
void GlInstanceBuffer::fill(const std::vector<float>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
               GL_STREAM_DRAW);
}

// The first call builds the vertex array; later calls only replace the vertices and indices.
// `instances` is therefore used just once: the mesh goes on reading that buffer, which must live
// as long as the mesh is drawn.
void GlMesh::upload(const MeshData& mesh, GlInstanceBuffer& instances) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, uv)));
    // An attribute remembers the buffer bound when its pointer is set, so attributes 4 to 10 read
    // the instance buffer while 0 to 3 keep reading the vertices.
    glBindBuffer(GL_ARRAY_BUFFER, instances.id());
    // One copy takes 16 floats of model matrix and then 9 of normal matrix, so kFloats must be at
    // least 25. The normal matrix's last column starts at float 22, byte 88.
    constexpr GLsizei kStride = GlInstanceBuffer::kFloats * sizeof(float);
    for (GLuint i = 0; i < 4; ++i) {  // the model matrix's columns
      glEnableVertexAttribArray(4 + i);
      glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, kStride, byteOffset(i * 4 * sizeof(float)));
      // A divisor of 1 moves the attribute on once per copy instead of once per vertex.
      glVertexAttribDivisor(4 + i, 1);
    }
    for (GLuint i = 0; i < 3; ++i) {  // the normal matrix's
      glEnableVertexAttribArray(8 + i);
      glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, kStride, byteOffset((16 + i * 3) * sizeof(float)));
      glVertexAttribDivisor(8 + i, 1);
    }
    // Without this the vertices uploaded below would overwrite the instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  } else {
    // The index buffer comes back with the vertex array, but the GL_ARRAY_BUFFER binding is not
    // part of it and has to be set again.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  count_ = static_cast<int>(mesh.indices.size());
  // Unbound so that an index buffer bound later by other code does not replace this mesh's own.
  glBindVertexArray(0);
}

// Without instancing, the per-copy attributes read the first entry of the instance buffer, so that
// entry must hold this mesh's matrices if the shader uses them.
void GlMesh::draw() const {
  if (!count_) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

// Draws several stretches of the index buffer in one call. `firsts` counts indices, so 300 becomes
// byte 1200. The number of draws comes from `counts`, and `firsts` must have an entry for each.
void GlMesh::drawRanges(const std::vector<int>& counts, const std::vector<std::uint32_t>& firsts) const {
  if (!count_ || counts.empty()) return;
  std::vector<const void*> offsets;
  offsets.reserve(firsts.size());
  for (std::uint32_t f : firsts) offsets.push_back(byteOffset(f * sizeof(std::uint32_t)));
  glBindVertexArray(vao_);
  glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                      static_cast<GLsizei>(counts.size()));
  glBindVertexArray(0);
}

// The instance buffer must already hold at least `count` copies, since the draw reads one entry
// for each.
void GlMesh::drawInstanced(int count) const {
  if (!count_ || count <= 0) return;
  glBindVertexArray(vao_);
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
  glBindVertexArray(0);
}

GlUiStream::~GlUiStream() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Every call writes its triangles from the start of the same buffer and draws them at once, so
// nothing is kept between calls but the storage.
void GlUiStream::draw(const std::vector<UiVertex>& triangles) {
  if (triangles.empty()) return;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byteOffset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byteOffset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byteOffset(offsetof(UiVertex, color)));
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  std::size_t bytes = triangles.size() * sizeof(UiVertex);
  if (bytes > capacity_) {
    // At least doubling keeps reallocations rare as the UI grows: from 1000 bytes, a need of 1200
    // gives 2000 and a need of 5000 gives 5000.
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), triangles.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
  glBindVertexArray(0);
}

GlTexture::~GlTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

void GlTexture::uploadAlpha(int width, int height, const std::uint8_t* pixels) {
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Rows of one-byte pixels are packed without padding; at the default alignment of 4, a row 10
  // wide would be read as 12 bytes and the picture would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlTexture::bind() const {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id_);
}

GlColorTexture::~GlColorTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

// Brings the GL copy up to date with `t` and returns how many uploads to the largest level that
// took, 0 when nothing had changed. New storage is made only when it must be; otherwise just the
// changed rectangles go up, reduced first if a limit applies.
int GlColorTexture::update(const Texture& t, int limit) {
  static_assert(sizeof(Color) == 4 * sizeof(float), "Color must be four packed floats");
  const bool data = t.isFloat();
  const GLenum internal = data ? GL_RGBA32F : GL_RGBA8;
  // Float textures go up at full size whatever the limit, and a negative limit counts as none.
  if (data || limit < 0) limit = 0;
  // The changes have to be asked for before seen_ moves on to the current version, or none would
  // be found.
  const Texture::Changes changes = t.changesSince(seen_);
  seen_ = t.version();
  // width_ and height_ hold the source's size, not the reduced one, so they compare directly with
  // `t`. A new limit also needs new storage, since the uploaded size may differ.
  bool fresh = !id_ || changes.whole || width_ != t.width() || height_ != t.height() || limit_ != limit;
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const int w = reducedSide(t.width(), limit), h = reducedSide(t.height(), limit);
  int uploads = 0;
  if (fresh) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<Color> reduced;
    if (limit > 0) reduced = reducedPixels(t, limit, {0, 0, w, h});
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_RGBA, GL_FLOAT,
                 limit > 0 ? reduced.data() : t.pixels().data());
    const bool chain = !data && t.hasMipmaps();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, chain ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // With one level only, the maximum is 0 so that GL does not expect smaller ones; 1000 is GL's
    // own default.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, chain ? 1000 : 0);
    width_ = t.width();
    height_ = t.height();
    limit_ = limit;
    uploads = 1;
  } else if (limit == 0) {
    // Only what was written goes up: a brush stroke on a height map is a few hundred texels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
    for (const Texture::Rect& r : changes.rects) {
      // The row length set above makes GL step by whole picture rows, so a rectangle can be read
      // in place: at x 3, y 2 in a picture 100 wide it starts at texel 203.
      const Color* first = t.pixels().data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(t.width()) +
                           static_cast<std::size_t>(r.x);
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_FLOAT, first);
      ++uploads;
    }
    // The row length belongs to the context, and uploadAlpha() does not set it, so it must not
    // stay changed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (const Texture::Rect& r : changes.rects) {
      // The changed rectangle is mapped to the reduced picture and only that part is worked out
      // again; its rows are tightly packed, hence the row length of 0.
      const Texture::Rect at = reducedRect(t, limit, r);
      const std::vector<Color> reduced = reducedPixels(t, limit, at);
      glTexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, at.width, at.height, GL_RGBA, GL_FLOAT, reduced.data());
      ++uploads;
    }
  }
  // With no upload the smaller levels still match the largest, so they are left alone.
  if (data || !t.hasMipmaps() || uploads == 0) return uploads;
  // Set levels are sized from the full picture and would not fit under a reduced one, so with a
  // limit GL makes the levels instead.
  if (t.hasSetLevels() && limit == 0) {
    // Levels the game set go up as they are (the rest made as the GL would).
    for (int level = 1; level < t.mipCount(); ++level) {
      const std::vector<Color> texels = t.levelPixels(level);
      glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), Texture::levelSide(t.width(), level),
                   Texture::levelSide(t.height(), level), 0, GL_RGBA, GL_FLOAT, texels.data());
    }
    return uploads;
  }
  // The smaller levels follow what the largest now holds.
  glGenerateMipmap(GL_TEXTURE_2D);
  return uploads;
}

void GlColorTexture::bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, id_);
  // Code such as update() binds to whichever unit is active, so leaving another one selected would
  // make it replace that unit's texture.
  glActiveTexture(GL_TEXTURE0);
}

GlShadowMap::~GlShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteTextures(1, &depth_);
}

// Leaves the map's framebuffer bound, ready for drawing, and tells whether it is complete; the
// viewport is the caller's to set. A new side length means new storage.
bool GlShadowMap::bind(int side) {
  if (fbo_ && side != side_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
  }
  if (!fbo_) {
    depth_ = newTexture(GL_DEPTH_COMPONENT24, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, GL_LINEAR, GL_CLAMP_TO_BORDER);
    // Lookups outside the map get depth 1, the farthest, which passes the less-or-equal test set
    // below.
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    // There is no colour attachment to write or read. The setting belongs to this framebuffer, so
    // once is enough.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindTexture(GL_TEXTURE_2D, 0);
    side_ = side;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlShadowMap::bindTexture(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, depth_);
  glActiveTexture(GL_TEXTURE0);
}

GlFrameTarget::~GlFrameTarget() { release(); }

// Textures and renderbuffers are numbered separately, so each name must go to the delete call of
// its own kind, or an unrelated object with the same number could be deleted. Zeroing the names
// makes the next bind() build everything again.
void GlFrameTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_ && sampled_) glDeleteTextures(1, &color_);
  else if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_ && sampledDepth_) glDeleteTextures(1, &depth_);
  else if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

// Makes the attachments on first use or after a change of size, as textures where they are to be
// sampled and renderbuffers otherwise. The framebuffer stays bound even when the result is false,
// so the caller has to bind another one before drawing on; the viewport is not touched.
bool GlFrameTarget::bind(int width, int height) {
  if (fbo_ && (width != width_ || height != height_)) release();
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    if (!sampledDepth_) {
      glGenRenderbuffers(1, &depth_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (sampled_) {
      // Nearest: software GL stretches it over the screen in half the time filtering takes.
      color_ = newTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_CLAMP_TO_EDGE);
      // newTexture() leaves the texture bound; unbinding it keeps a draw into this framebuffer
      // from sampling its own target through that unit.
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    } else {
      glGenRenderbuffers(1, &color_);
      glBindRenderbuffer(GL_RENDERBUFFER, color_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    }
    if (sampledDepth_) {
      // Unlike the shadow map it has no compare mode, so a shader reads the stored depth itself,
      // as the depth of field does to work out distances.
      depth_ =
          newTexture(GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    } else {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Framebuffer 0 is the window's own, which need not be the one bound before bind().
void GlFrameTarget::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void GlFrameTarget::bindColor(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  // A renderbuffer cannot be sampled, so the unit is cleared instead of being given a name of the
  // wrong kind.
  glBindTexture(GL_TEXTURE_2D, sampled_ ? color_ : 0);
  glActiveTexture(GL_TEXTURE0);
}

void GlFrameTarget::bindDepth(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, sampledDepth_ ? depth_ : 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace snow
