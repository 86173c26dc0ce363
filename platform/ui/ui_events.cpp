/*
 * Finds the control each pointer change belongs to and calls its handler. dispatch() clicks
 * shortcut buttons first, then walks the changes: Down stores the handlers it finds in presses_
 * under the pointer's id, Move and Up work from that record, and hover comes last. Lists of
 * canvases and shortcut buttons are kept until the scene or its structure version changes.
 */
#include "platform/ui/ui_events.h"

#include <algorithm>

#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

namespace snow {

namespace {

// Adds a parent's graphics before its children's, the order hit() relies on. An inactive object
// cuts off its whole subtree.
void collectGraphics(SceneObject& o, std::vector<Graphic*>& out) {
  if (!o.activeInHierarchy()) return;
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->isActiveAndEnabled() && g->raycastTarget) out.push_back(g);
  for (Transform* c : o.transform().children()) collectGraphics(c->sceneObject(), out);
}

// Each kind is looked up by itself, so a button can take the press while a parent takes the drag.
// Disabled handlers are passed over and the search goes on upwards.
Component* handlerFor(SceneObject* o, PointerHandler::Kind kind) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->sceneObject().components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled() && (h->pointerKinds() & kind))
        return c.get();
  return nullptr;
}

// Stored handlers go through here when used, because a component may have been disabled since it
// was found.
PointerHandler* asHandler(const Ref<Component>& c) {
  Component* p = c.get();
  return p && p->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(p) : nullptr;
}

}  // namespace

const std::vector<Canvas*>& UiEvents::canvases(Scene& scene) const {
  if (cachedScene_ == &scene && cachedVersion_ == scene.structureVersion()) return canvases_;
  canvases_.clear();
  for (SceneObject* r : scene.roots())
    if (Canvas* c = r->getComponent<Canvas>(); c && r->activeInHierarchy()) canvases_.push_back(c);
  // Drawing order: by sorting order, then by creation.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  cachedScene_ = &scene;
  cachedVersion_ = scene.structureVersion();
  return canvases_;
}

void UiEvents::layOut(Scene& scene, Vec2 screen) {
  for (Canvas* c : canvases(scene)) c->layOut(screen);
}

Graphic* UiEvents::hit(Scene& scene, Vec2 screen) const {
  // Canvases and graphics come in drawing order, so the last match is the topmost.
  Graphic* top = nullptr;
  for (Canvas* c : canvases(scene)) {
    std::vector<Graphic*> gs;
    collectGraphics(c->sceneObject(), gs);
    for (Graphic* g : gs)
      if (RectTransform* rt = g->sceneObject().rectTransform(); rt && rt->containsWorldPoint(screen)) top = g;
  }
  return top;
}

void UiEvents::dispatchShortcuts(Scene& scene, const Input& input) {
  if (shortcutScene_ != &scene || shortcutVersion_ != scene.structureVersion()) {
    shortcutButtons_.clear();
    for (Button* b : scene.findAll<Button>())
      if (!b->shortcut.empty()) shortcutButtons_.emplace_back(b);
    shortcutScene_ = &scene;
    shortcutVersion_ = scene.structureVersion();
  }
  if (shortcutButtons_.empty()) return;
  std::vector<std::string> pressed;
  for (const Ref<Button>& r : shortcutButtons_) {
    Button* b = r.get();
    if (!b || std::find(pressed.begin(), pressed.end(), b->shortcut) != pressed.end()) continue;
    auto it = actionWasInUse_.try_emplace(b->shortcut, false).first;
    bool now = input.actionInUse(b->shortcut);
    // Only the change from not in use to in use counts, so holding the action down clicks once.
    if (now && !it->second) pressed.push_back(b->shortcut);
    it->second = now;
  }
  // One click per press: the button drawn last (on top) that can take it.
  for (const std::string& action : pressed)
    for (auto r = shortcutButtons_.rbegin(); r != shortcutButtons_.rend(); ++r)
      if (Button* b = r->get(); b && b->shortcut == action && b->isActiveAndEnabled() && b->interactable) {
        b->onPointerClick(PointerEventData{});
        break;
      }
}

void UiEvents::dispatch(Scene& scene, const std::vector<PointerChange>& changes, const Input* input) {
  if (input) dispatchShortcuts(scene, *input);
  for (const PointerChange& ch : changes) {
    PointerEventData e;
    e.pointerId = ch.id;
    e.position = ch.position;
    switch (ch.kind) {
      case PointerChange::Kind::Down: {
        Graphic* g = hit(scene, ch.position);
        if (!g) break;
        SceneObject* o = &g->sceneObject();
        Press p;
        p.down = handlerFor(o, PointerHandler::Down);
        p.click = handlerFor(o, PointerHandler::Click);
        p.drag = handlerFor(o, PointerHandler::Drag);
        // last starts at the press position, so the first Move's delta is measured from there.
        p.pressPosition = p.last = ch.position;
        e.pressPosition = ch.position;
        presses_[ch.id] = p;
        if (PointerHandler* h = asHandler(p.down)) h->onPointerDown(e);
        break;
      }
      case PointerChange::Kind::Move: {
        auto it = presses_.find(ch.id);
        if (it == presses_.end()) break;
        Press& p = it->second;
        e.pressPosition = p.pressPosition;
        e.delta = ch.position - p.last;
        p.last = ch.position;
        if (PointerHandler* h = asHandler(p.down)) {
          Graphic* g = hit(scene, ch.position);
          // Compares handlers, not graphics, so moving between a button's own background and label
          // still counts as over it.
          bool over = g && handlerFor(&g->sceneObject(), PointerHandler::Down) == p.down.get();
          if (over != p.over) {
            p.over = over;
            if (over) h->onPointerEnter(e);
            else h->onPointerExit(e);
          }
        }
        if (PointerHandler* h = asHandler(p.drag)) {
          // The first Move begins the drag, whatever its distance, and also delivers the first
          // onDrag.
          if (!p.dragging) {
            p.dragging = true;
            h->onBeginDrag(e);
          }
          h->onDrag(e);
        }
        break;
      }
      case PointerChange::Kind::Up: {
        auto it = presses_.find(ch.id);
        if (it == presses_.end()) break;
        // Copied and erased before any handler runs, so nothing below depends on the map entry,
        // and updateHover() sees the press as gone.
        Press p = it->second;
        presses_.erase(it);
        e.pressPosition = p.pressPosition;
        e.delta = ch.position - p.last;
        // When nothing took the press, the click handler hears of the release instead.
        if (PointerHandler* h = asHandler(p.down ? p.down : p.click)) {
          h->onPointerUp(e);
          // A finger lifted is gone; a hovering mouse comes back in through the hover.
          if (p.over && p.down) h->onPointerExit(e);
          // The exit has been sent by now, here or in a Move, so forgetting the control lets
          // updateHover() send a new enter if the mouse is still over it.
          if (p.down == hovered_) hovered_ = nullptr;
          hoverStale_ = true;
        }
        if (p.click) {
          Graphic* g = hit(scene, ch.position);
          // A click needs press and release to lead to the same click handler. Having dragged in
          // between does not cancel it, and onEndDrag follows the click.
          if (g && handlerFor(&g->sceneObject(), PointerHandler::Click) == p.click.get())
            if (PointerHandler* h = asHandler(p.click)) h->onPointerClick(e);
        }
        if (p.dragging)
          if (PointerHandler* h = asHandler(p.drag)) h->onEndDrag(e);
        break;
      }
    }
  }
  updateHover(scene);
}

void UiEvents::updateHover(Scene& scene) {
  // While a pointer is held the press decides what is over what.
  if (!presses_.empty()) return;
  // With the mouse away but a control still hovered, the work goes on so that the control gets its
  // exit.
  if (!hover_ && !hovered_) return;
  // The walk over the graphics only when the mouse moved or the scene changed.
  if (!hoverStale_ && hover_ == lastHover_ && scene.structureVersion() == hoverVersion_) return;
  hoverStale_ = false;
  lastHover_ = hover_;
  // Noted before the handlers run, so a structure change they make brings a new search at the next
  // dispatch.
  hoverVersion_ = scene.structureVersion();
  Component* now = nullptr;
  if (hover_)
    if (Graphic* g = hit(scene, *hover_)) now = handlerFor(&g->sceneObject(), PointerHandler::Hover);
  if (now == hovered_.get()) return;
  PointerEventData e;
  if (hover_) e.position = *hover_;
  // The old control hears of the exit before the new one hears of the entry.
  if (PointerHandler* h = asHandler(hovered_)) h->onPointerExit(e);
  hovered_ = now;
  if (PointerHandler* h = asHandler(hovered_)) h->onPointerEnter(e);
}

}  // namespace snow
