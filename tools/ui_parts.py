"""Builders for user-interface objects of the pack's scene files, shared by the garage and the maps."""

WHITE = [1, 1, 1, 1]
INK = [0.93, 0.96, 1, 1]
DIM = [0.7, 0.78, 0.88, 1]
PANEL = [0.08, 0.11, 0.16, 0.88]
BUTTON = [0.2, 0.32, 0.5, 1]
GO = [0.2, 0.6, 0.3, 1]
WARN = [0.75, 0.2, 0.15, 1]


def rect(pos, size, anchor=(0.5, 0.5), pivot=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor), "size": list(size), "position": list(pos)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def text(name, value, pos, size, font=36, colour=INK, anchor=(0.5, 0.5), align=None, active=True):
    c = {"type": "Text", "text": value, "fontSize": font, "color": colour, "raycastTarget": False}
    if align:
        c["alignment"] = align
    return {"name": name, "active": active, "rect": rect(pos, size, anchor), "components": [c]}


def image(name, pos, size, colour, anchor=(0.5, 0.5), children=None, extra=None, active=True, raycast=False):
    o = {"name": name, "active": active, "rect": rect(pos, size, anchor),
         "components": [{"type": "Image", "color": colour, "raycastTarget": raycast}] + (extra or [])}
    if children:
        o["children"] = children
    return o


def button(name, label, pos, size, calls, colour=BUTTON, anchor=(0.5, 0.5), font=36, active=True, children=None):
    o = {"include": "shared/button.json", "name": name, "active": active, "rect": rect(pos, size, anchor),
         "overrides": [{"path": "./Label", "type": "Text", "field": "text", "value": label},
                       {"path": "./Label", "type": "Text", "field": "fontSize", "value": font},
                       {"path": ".", "type": "Image", "field": "color", "value": colour},
                       {"path": ".", "type": "Button", "field": "onClick", "value": calls}]}
    if children:
        o["children"] = children
    return o


def call(target, op, *args):
    c = {"target": target, "op": op}
    if args:
        c["args"] = [str(a) for a in args]
    return c
