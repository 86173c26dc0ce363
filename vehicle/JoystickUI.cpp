/*
 * Turns one finger's touch into a movement vector and publishes it to listeners. Creation checks
 * for the thumb image, and the first frame derives the radius values and hooks pointer events to a
 * touch surface: the thumb itself, or a wide area in dynamic mode. Finger-down claims the joystick
 * for one pointer, drags move the thumb and publish its offset over the radius, and finger-up
 * recentres it and publishes zero. The frame update only fades the images in dynamic mode.
 */
#include "vehicle/JoystickUI.h"

#include <algorithm>
#include <cmath>

#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void JoystickUI::describe(ClassBuilder<JoystickUI>& b) {
  b.field("joystickImage", &JoystickUI::joystickImage)
      .field("joystickArkaplanImage", &JoystickUI::joystickArkaplanImage)
      .field("joystickImageTR", &JoystickUI::joystickImageTR)
      .field("joystickArkaplanImageTR", &JoystickUI::joystickArkaplanImageTR)
      .field("work", &JoystickUI::work)
      .field("_hareketAlaniYaricapDeger", &JoystickUI::_hareketAlaniYaricapDeger, rule::minimum(0))
      .field("hareketEkseni", &JoystickUI::hareketEkseni)
      .field("dinamikKonumlandir", &JoystickUI::dinamikKonumlandir)
      .field("dinamikJoystickHareketAlani", &JoystickUI::dinamikJoystickHareketAlani)
      .field("joystickeDokunuluyor", &JoystickUI::joystickeDokunuluyor)
      .field("joystickeDokunanParmakID", &JoystickUI::joystickeDokunanParmakID)
      .field("parmakDeltaPosition", &JoystickUI::parmakDeltaPosition)
      .field("arkaplanDeltaPosition", &JoystickUI::arkaplanDeltaPosition)
      .field("_1BoluHareketAlaniYaricap", &JoystickUI::_1BoluHareketAlaniYaricap)
      .field("hareketAlaniYaricapKaresi", &JoystickUI::hareketAlaniYaricapKaresi)
      .field("merkezNoktasi", &JoystickUI::merkezNoktasi)
      .field("gorunurluk", &JoystickUI::gorunurluk)
      .field("joystickHareketEvent", &JoystickUI::joystickHareketEvent)
      .field("_sonucDeger", &JoystickUI::_sonucDeger)
      .value("hareketAlaniYaricap", [](const JoystickUI& j) { return j.hareketAlaniYaricap(); })
      .value("sonucX", [](const JoystickUI& j) { return j.sonuc().x; })
      .value("sonucY", [](const JoystickUI& j) { return j.sonuc().y; });
}

// Keeps the inverse and the square in step with the radius. Writing the radius field alone would
// leave both at their old values, and the drag calculation uses all three.
void JoystickUI::setHareketAlaniYaricap(float r) {
  _hareketAlaniYaricapDeger = r;
  // A zero radius gives a zero factor, so the published value stays 0 instead of dividing by zero.
  _1BoluHareketAlaniYaricap = r != 0 ? 1 / r : 0;
  hareketAlaniYaricapKaresi = r * r;
}

void JoystickUI::setAlpha(float a) {
  for (Image* img : {joystickImage.get(), joystickArkaplanImage.get()})
    if (img) img->color.a = a;
}

void JoystickUI::onCreate() {
  if (!joystickImage) {
    // Disabling alone is not relied on: the first-frame, frame and pointer methods test this flag
    // before they reach for the missing thumb.
    broken_ = true;
    log().error("Joystick scriptine joystick Image'ını değer olarak vermelisin!");
    setEnabled(false);
    return;
  }
  joystickImageTR = joystickImage->transform().asRect();
  if (joystickArkaplanImage) joystickArkaplanImageTR = joystickArkaplanImage->transform().asRect();
  if (dinamikKonumlandir) {
    // Dynamic mode starts invisible and fades in from here at the first touch.
    gorunurluk = 0;
    setAlpha(0);
  }
}

void JoystickUI::onFirstFrame() {
  if (broken_) return;
  // The radius may come from the scene's data, so its derived values are worked out before any
  // touch is handled.
  setHareketAlaniYaricap(_hareketAlaniYaricapDeger);
  // The ring must not catch touches meant for the surface chosen below.
  if (Image* bg = joystickArkaplanImage.get()) bg->raycastTarget = false;
  Transform& thumb = joystickImage->transform();
  SceneObject* surface = nullptr;
  if (dinamikKonumlandir) {
    joystickImage->raycastTarget = false;
    // Taken before any touch moves the images, so the ring keeps its laid-out offset wherever the
    // joystick is placed.
    if (joystickArkaplanImage) arkaplanDeltaPosition = joystickArkaplanImage->transform().position() - thumb.position();
    if (!dinamikJoystickHareketAlani) {
      SceneObject& area = scene().createObject("Dinamik Joystick Hareket Alani", nullptr, true);
      area.addComponent<Image>();
      if (Canvas* canvas = joystickImage->sceneObject().getComponentInParent<Canvas>()) {
        area.transform().setParent(&canvas->transform(), false);
        // As first sibling the area lies beneath the canvas's other children instead of covering
        // them.
        area.transform().setAsFirstSibling();
      }
      RectTransform& r = *area.rectTransform();
      // Anchors at opposite corners with zero size difference stretch the area over its whole
      // parent, whatever the screen size.
      r.setAnchors({0, 0}, {1, 1});
      r.setSizeDelta({0, 0});
      r.setAnchoredPosition({0, 0});
      dinamikJoystickHareketAlani = &r;
    }
    SceneObject& area = dinamikJoystickHareketAlani->sceneObject();
    Image* img = area.getComponent<Image>();
    if (!img) img = &area.addComponent<Image>();
    img->sprite = joystickImage->sprite;
    // Zero alpha keeps the area unseen, while the raycast flag still lets it receive the pointer
    // events.
    img->color = Color{1, 1, 1, 0};
    img->raycastTarget = true;
    surface = &area;
  } else {
    joystickImage->raycastTarget = true;
    // In fixed mode the thumb's resting place on the first frame is the centre for good; a layout
    // change after this would not move it.
    merkezNoktasi = thumb.position();
    surface = &joystickImage->sceneObject();
  }
  EventTrigger* trigger = surface->getComponent<EventTrigger>();
  if (!trigger) trigger = &surface->addComponent<EventTrigger>();
  EventSisteminiHazirla(*trigger);
}

void JoystickUI::EventSisteminiHazirla(EventTrigger& trigger) {
  // Works on a copy of the trigger's entries, or an empty list, so that callbacks already
  // registered there are kept.
  std::vector<EventTrigger::Entry> entries = trigger.triggers.value_or(std::vector<EventTrigger::Entry>{});
  // The callbacks hold a reference instead of a bare pointer: the trigger may outlive the
  // joystick, and they then do nothing.
  Ref<JoystickUI> self(this);
  EventEkle(entries, EventTrigger::EventType::PointerDown, [self](const PointerEventData& e) {
    if (JoystickUI* j = self.get()) j->ParmakDokundu(e);
  });
  EventEkle(entries, EventTrigger::EventType::PointerUp, [self](const PointerEventData& e) {
    if (JoystickUI* j = self.get()) j->ParmakKalkti(e);
  });
  EventEkle(entries, EventTrigger::EventType::Drag, [self](const PointerEventData& e) {
    if (JoystickUI* j = self.get()) j->ParmakSuruklendi(e);
  });
  trigger.triggers = std::move(entries);
}

void JoystickUI::EventEkle(std::vector<EventTrigger::Entry>& entries, EventTrigger::EventType type,
                           const EventTrigger::Callback& callback) {
  // Joins an existing entry of the same event type, creating its callback list if it has none; a
  // new entry is added only when no type matches.
  for (EventTrigger::Entry& e : entries) {
    if (e.eventID != type) continue;
    if (e.callback) e.callback->push_back(callback);
    else e.callback = std::make_shared<EventTrigger::CallbackList>(EventTrigger::CallbackList{callback});
    return;
  }
  entries.push_back({type, std::make_shared<EventTrigger::CallbackList>(EventTrigger::CallbackList{callback})});
}

void JoystickUI::ParmakDokundu(const PointerEventData& e) {
  // A second finger is ignored while one holds the joystick. The work flag is tested only here, so
  // clearing it during a touch does not cut that touch short.
  if (broken_ || !work || joystickeDokunuluyor) return;
  joystickeDokunuluyor = true;
  joystickeDokunanParmakID = e.pointerId;
  Vec3 finger{e.position.x, e.position.y, 0};
  Transform& thumb = joystickImage->transform();
  if (dinamikKonumlandir) {
    parmakDeltaPosition = {};
    // The landing point becomes the centre, so the offset starts at zero.
    merkezNoktasi = finger;
    thumb.setPosition(merkezNoktasi);
    if (joystickArkaplanImage) joystickArkaplanImage->transform().setPosition(merkezNoktasi + arkaplanDeltaPosition);
  } else {
    // Keeps the thumb from jumping to the finger. With the thumb at x = 100 and the finger landing
    // at 110 the difference is -10, so a drag to 150 puts the thumb at 140.
    parmakDeltaPosition = thumb.position() - finger;
  }
}

void JoystickUI::ParmakSuruklendi(const PointerEventData& e) {
  if (broken_ || !joystickeDokunuluyor || e.pointerId != joystickeDokunanParmakID) return;
  JoystickDegeriniHesapla(Vec3{e.position.x, e.position.y, 0} + parmakDeltaPosition);
}

void JoystickUI::ParmakKalkti(const PointerEventData& e) {
  // Only the finger that claimed the joystick may release it.
  if (broken_ || !joystickeDokunuluyor || e.pointerId != joystickeDokunanParmakID) return;
  joystickeDokunuluyor = false;
  joystickImage->transform().setPosition(merkezNoktasi);
  // Listeners hear of changes only through events, so the return to rest has to be published too.
  publish({0, 0});
}

void JoystickUI::JoystickDegeriniHesapla(Vec3 p) {
  Vec3 d = p - merkezNoktasi;
  d.z = 0;
  // The blocked axis is dropped before the length test, so it uses up none of the range: (100,
  // 300) limited to X stays at 100 and, with a radius of 128, publishes about 0.78.
  if (hareketEkseni == HareketModu::SadeceX) d.y = 0;
  if (hareketEkseni == HareketModu::SadeceY) d.x = 0;
  // With a radius of 128, an offset of (192, 256) is 320 long and is cut to (76.8, 102.4),
  // published as (0.6, 0.8). Comparing squares spares the root for offsets within range.
  if (d.lengthSquared() > hareketAlaniYaricapKaresi) d = d.normalized() * _hareketAlaniYaricapDeger;
  joystickImage->transform().setPosition(merkezNoktasi + d);
  publish({d.x * _1BoluHareketAlaniYaricap, d.y * _1BoluHareketAlaniYaricap});
}

void JoystickUI::publish(Vec2 v) {
  // Stored before the event fires, so a listener that reads the result gets the new value.
  _sonucDeger = v;
  joystickHareketEvent.invoke(log(), formatFloat(v.x) + " " + formatFloat(v.y));
}

void JoystickUI::onFrame() {
  if (broken_ || !dinamikKonumlandir) return;
  // Four per second makes a full fade last 0.25 s; the clamp stops it at either end.
  float step = 4 * time().deltaTime();
  gorunurluk = std::clamp(gorunurluk + (joystickeDokunuluyor ? step : -step), 0.0f, 1.0f);
  setAlpha(gorunurluk);
}

}  // namespace snow
