#pragma once
#include <vector>

#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/graphics.h"

namespace snow {

/// Axis restriction of the joystick.
enum class HareketModu { XveY, SadeceX, SadeceY };
inline std::vector<std::string> enumNames(HareketModu) { return {"XveY", "SadeceX", "SadeceY"}; }

/// Fired with every new value, given as "x y".
using JoystickEvent = CallList;

/// The on-foot movement joystick: a finger's offset from the centre, as a vector of length at
/// most 1. Fixed in place, or placed where the finger lands (dynamic placement).
class JoystickUI : public Component {
 public:
  /// The thumb; without it the joystick logs once and never reacts.
  Ref<Image> joystickImage;
  /// The background ring.
  Ref<Image> joystickArkaplanImage;
  /// Taken on creation.
  Ref<RectTransform> joystickImageTR, joystickArkaplanImageTR;
  /// Finger-down is accepted only while set (on foot).
  bool work = false;
  /// Pixels.
  float _hareketAlaniYaricapDeger = 128;
  HareketModu hareketEkseni = HareketModu::XveY;
  /// The joystick is placed where the finger lands.
  bool dinamikKonumlandir = false;
  /// Touch area for dynamic placement; made over the whole canvas when missing.
  Ref<RectTransform> dinamikJoystickHareketAlani;
  bool joystickeDokunuluyor = false;
  int joystickeDokunanParmakID = -99;
  /// Pixels: thumb minus finger at finger-down (zero in dynamic mode).
  Vec3 parmakDeltaPosition;
  /// Pixels: background minus thumb, taken on the first frame.
  Vec3 arkaplanDeltaPosition;
  float _1BoluHareketAlaniYaricap = 0;
  float hareketAlaniYaricapKaresi = 0;
  /// Pixels, screen.
  Vec3 merkezNoktasi;
  /// 0..1, the images' alpha in dynamic mode.
  float gorunurluk = 1;
  JoystickEvent joystickHareketEvent;
  Vec2 _sonucDeger;

  /// Pixels.
  float hareketAlaniYaricap() const { return _hareketAlaniYaricapDeger; }
  void setHareketAlaniYaricap(float r);
  Vec2 sonuc() const { return _sonucDeger; }

  void ParmakDokundu(const PointerEventData& e);
  void ParmakKalkti(const PointerEventData& e);
  void ParmakSuruklendi(const PointerEventData& e);
  void EventSisteminiHazirla(EventTrigger& trigger);
  static void EventEkle(std::vector<EventTrigger::Entry>& entries, EventTrigger::EventType type,
                        const EventTrigger::Callback& callback);
  void JoystickDegeriniHesapla(Vec3 p);

  static void describe(ClassBuilder<JoystickUI>& b);
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void setAlpha(float a);
  void publish(Vec2 v);
  bool broken_ = false;
};

}  // namespace snow
