/*
 * Gives the scene a framebuffer with multisampled colour and depth renderbuffers, then blits it
 * down into an ordinary one. bind() makes the buffers on demand and remakes them when the size
 * changes; resolveInto() reads what was drawn since, so it needs a bind() that returned true
 * first. Once the driver fails, refused_ makes later calls to bind() return false without asking
 * GL again.
 */
#include "platform/window/anti_aliasing.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace snow {

MultisampleTarget::~MultisampleTarget() { release(); }

void MultisampleTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = samples_ = 0;
}

bool MultisampleTarget::bind(int width, int height) {
  // An empty size does not set refused_, so a later call with a real size still tries.
  if (refused_ || width <= 0 || height <= 0) return false;
  if (fbo_ && (width != width_ || height != height_)) release();
  if (!fbo_) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    const int samples = std::min(kSamples, static_cast<int>(most));
    if (samples < 2) {
      refused_ = true;
      return false;
    }
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    samples_ = samples;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  release();
  refused_ = true;
  return false;
}

bool MultisampleTarget::resolveInto(unsigned into, bool withDepth) const {
  // Errors left by earlier calls are drained first, or the check after the blit would blame it for
  // them.
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_,
                    GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0u), GL_NEAREST);
  const bool ok = glGetError() == GL_NO_ERROR;
  // Drawing and reading both go on in `into`, even when the blit failed.
  glBindFramebuffer(GL_FRAMEBUFFER, into);
  return ok;
}

}  // namespace snow
