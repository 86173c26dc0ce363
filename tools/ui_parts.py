"""Builders for user-interface objects of the pack's scene files, shared by the garage and the maps."""



def srgb(hex_colour, alpha=1.0):
    """A palette colour from its sRGB hex form."""
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


WHITE = [1, 1, 1, 1]
INK = srgb("#F2F5F8")
DIM = [0.7, 0.78, 0.88, 1]
PANEL = srgb("#1E2A3A", 0.9)
BUTTON = srgb("#34506F")
ACCENT = srgb("#F29A1F")
GO = srgb("#2E9E4F")
WARN = srgb("#C8372D")
# Local units of the corners' rounding: panels, then buttons and plates.
PANEL_RADIUS = 22
BUTTON_RADIUS = 16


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


def image(name, pos, size, colour, anchor=(0.5, 0.5), children=None, extra=None, active=True, raycast=False,
          radius=None):
    """A flat image; panels (the palette's panel colour) get rounded corners unless `radius` says."""
    if radius is None:
        radius = PANEL_RADIUS if colour == PANEL else 0
    img = {"type": "Image", "color": colour, "raycastTarget": raycast}
    if radius:
        img["cornerRadius"] = radius
    o = {"name": name, "active": active, "rect": rect(pos, size, anchor), "components": [img] + (extra or [])}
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


# Icons: vector shapes in sprite pixels from the centre (rounded rectangles and convex outlines),
# a clear base so only the shapes show.
def sprite(size, rects=(), polygons=(), colour=None):
    return {"texture": "", "color": colour or [1, 1, 1, 0], "size": list(size), "rects": list(rects),
            "polygons": list(polygons)}


def box(x0, y0, x1, y1, colour, radius=0):
    r = {"min": [x0, y0], "max": [x1, y1], "color": colour}
    if radius:
        r["radius"] = radius
    return r


def disc(x, y, r, colour):
    return box(x - r, y - r, x + r, y + r, colour, r)


def poly(points, colour):
    return {"points": [list(p) for p in points], "color": colour}


SLATE = srgb("#1E2A3A")


def target_marker():
    """Where the target is on screen: an accent ring on a dark plate, a dark centre."""
    return sprite([64, 64], [disc(0, 0, 30, SLATE), disc(0, 0, 24, ACCENT), disc(0, 0, 11, SLATE)])


def target_arrow():
    """The target off screen: an arrow pointing up (the indicator turns it), outlined dark."""
    return sprite([64, 64], [box(-13, -31, 13, 2, SLATE, 4), box(-8, -27, 8, 2, ACCENT, 2)],
                  [poly([(0, 32), (-31, -2), (31, -2)], SLATE), poly([(0, 25), (-23, -1), (23, -1)], ACCENT)])


def fuel_icon(colour=INK):
    """A fuel can: body, spout and handle hole."""
    return sprite([48, 48], [box(-15, -20, 13, 12, colour, 4), box(-9, 3, 5, 8, SLATE, 2),
                             box(-6, -12, 6, -2, SLATE, 1)],
                  [poly([(5, 12), (13, 12), (20, 22), (14, 22)], colour)])


# Vehicle silhouettes side on, facing right: (cab boxes, load boxes, wheel x positions).
SILHOUETTES = {
    "pickup": ([(-4, -6, 18, 10), (18, -6, 34, 2)], [(-34, -6, -4, 2)], [-22, 22]),
    "tractor": ([(12, -8, 34, 20)], [(-36, -4, 10, 18)], [-28, -14, 24]),
    "6x6": ([(14, -6, 34, 16)], [(-36, -6, 12, 2)], [-26, -10, 22]),
    "ambulance": ([(16, -8, 34, 8)], [(-36, -8, 14, 20)], [-22, 24]),
    "recovery": ([(14, -8, 34, 14)], [(-34, -8, 12, 0), (-30, 0, -24, 22)], [-24, 22]),
    "8x8": ([(16, -6, 34, 16)], [(-36, -6, 14, 2)], [-28, -16, 10, 24]),
    "timber": ([(16, -8, 34, 14)], [(-36, -4, 12, 10), (-34, 10, -30, 20), (6, 10, 10, 20)], [-28, -16, 24]),
}


def silhouette(kind, colour=INK):
    cab, load, wheels = SILHOUETTES[kind]
    rects = [box(*b, colour, 3) for b in load + cab]
    rects += [disc(x, -10, 7, colour) for x in wheels] + [disc(x, -10, 3, SLATE) for x in wheels]
    return sprite([80, 48], rects)


def mission_icon(kind, colour=INK):
    """One look per kind of mission: a crate, a glass, a flame, logs, a cross."""
    if kind == "delivery":
        rects = [box(-16, -16, 16, 14, colour, 3), box(-16, 2, 16, 5, SLATE), box(-2, -16, 2, 14, SLATE)]
        return sprite([44, 44], rects)
    if kind == "fragile":
        return sprite([44, 44], [box(-2, -12, 2, 2, colour), box(-10, -17, 10, -13, colour, 2)],
                      [poly([(-12, 18), (12, 18), (8, 4), (0, 0), (-8, 4)], colour)])
    if kind == "gas":
        return sprite([44, 44], [disc(0, -6, 12, colour), disc(0, -8, 5, SLATE)],
                      [poly([(0, 20), (11, -2), (-11, -2)], colour)])
    if kind == "logs":
        return sprite([44, 44], [disc(x, y, 7, colour) for x, y in [(-8, -10), (8, -10), (0, 4)]]
                      + [disc(x, y, 3, SLATE) for x, y in [(-8, -10), (8, -10), (0, 4)]])
    if kind == "patient":
        red = WARN
        return sprite([44, 44], [disc(0, 0, 19, colour), box(-4, -13, 4, 13, red, 1), box(-13, -4, 13, 4, red, 1)])
    raise ValueError(f"mission_icon: no icon for the kind {kind!r}")


def licence_badge(letter_colour=INK):
    """A licence card's plate behind its letter: a rounded card with a stripe."""
    return sprite([64, 44], [box(-30, -20, 30, 20, SLATE, 6), box(-30, 12, 30, 16, ACCENT)])
