#include "platform/platform_components.h"

#include "platform/component_type.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace snow {

void registerPlatformComponents(ComponentRegistry& r) {
  r.add<Canvas>("Canvas");
  r.add<Graphic>("Graphic");
  r.add<Image>("Image");
  r.add<RawImage>("RawImage");
  r.add<Text>("Text");
  r.add<Button>("Button");
  r.add<Toggle>("Toggle");
  r.add<Slider>("Slider");
  r.add<Dropdown>("Dropdown");
  r.add<EventTrigger>("EventTrigger");
}

}  // namespace snow
