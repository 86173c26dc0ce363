#include "weather/TexturePainter.h"

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/canvas_camera.h"
#include "platform/transform.h"

namespace snow {

void TexturePainter::describe(ClassBuilder<TexturePainter>& b) {
  b.field("brushCursor", &TexturePainter::brushCursor)
      .field("brushContainer", &TexturePainter::brushContainer)
      .field("canvasCam", &TexturePainter::canvasCam)
      .field("cursorPaint", &TexturePainter::cursorPaint)
      .field("cursorDecal", &TexturePainter::cursorDecal)
      .field("canvasTexture", &TexturePainter::canvasTexture)
      .field("baseMaterial", &TexturePainter::baseMaterial)
      .field("mode", &TexturePainter::mode, rule::range(0, 1))
      .field("brushSize", &TexturePainter::brushSize, rule::minimum(0))
      .field("brushColor", &TexturePainter::brushColor)
      .field("brushCounter", &TexturePainter::brushCounter)
      .field("MAX_BRUSH_COUNT", &TexturePainter::MAX_BRUSH_COUNT, rule::minimum(2))
      .field("saving", &TexturePainter::saving)
      .field("brushBox", &TexturePainter::brushBox)
      .field("memoryCleaner", &TexturePainter::memoryCleaner)
      .field("Wheels", &TexturePainter::Wheels)
      .field("Car", &TexturePainter::Car)
      .field("car", &TexturePainter::car)
      .field("_snowMaterial", &TexturePainter::_snowMaterial)
      .field("_oldSnow", &TexturePainter::_oldSnow)
      .field("target", &TexturePainter::target)
      .field("LastTarget", &TexturePainter::LastTarget)
      .field("_lm", &TexturePainter::_lm)
      .field("rutin", &TexturePainter::rutin)
      .field("Player", &TexturePainter::Player)
      .field("_stopSave", &TexturePainter::_stopSave)
      .field("cursorRot", &TexturePainter::cursorRot)
      .field("_text", &TexturePainter::_text)
      .operation("SetBrushMode", &TexturePainter::SetBrushMode)
      .operation("SetBrushSize", &TexturePainter::SetBrushSize)
      .operation("ClearTarget", &TexturePainter::ClearTarget)
      .operation("ShowCursor", &TexturePainter::ShowCursor);
}

void TexturePainter::SetBrushSize(float size) {
  brushSize = size;
  for (const auto& c : brushCursor)
    if (c) c->transform().setLocalScale(Vec3{size, size, size});
}

}  // namespace snow
