"""Builders for the sound objects of the pack's scenes: the menus' music, the interface's sounds,
the wind and the results' sounds. The garage, the maps and the driving course call them, so every
scene sounds alike; the clips are the app's, made by make_sounds.py."""

# Source volumes, 0..1, before the settings' volume: the music and the wind sit under the engine
# and the interface, so nothing clips when they all sound at once.
MUSIC_VOLUME = 0.45
UI_VOLUME = 0.8


def music(clip="MenuTheme"):
    """The scene's music: a loop heard the same everywhere, from the scene's start."""
    return {"name": "Music", "components": [
        {"type": "AudioSource", "clip": clip, "loop": True, "playOnAwake": True, "volume": MUSIC_VOLUME}]}


def ui_sounds():
    """Components for a canvas object: every button under it taps, and the game confirms and
    refuses through it."""
    return [{"type": "AudioSource", "playOnAwake": False, "volume": UI_VOLUME},
            {"type": "UiSounds", "tap": "Tap", "confirm": "Purchase", "refuse": "Refuse"}]


def flash():
    """A child that covers its parent and flashes when what the parent shows is bought; it goes
    last, so it draws over the parent's other children."""
    return {"name": "Flash", "active": False, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [{"type": "Image", "color": [1, 0.93, 0.72, 0], "raycastTarget": False},
                           {"type": "Flash", "duration": 0.6, "peak": 0.85}]}


def wind(weather):
    """The wind bed of a map, following the weather controller at path `weather`."""
    return {"name": "Wind", "components": [
        {"type": "AudioSource", "clip": "Wind", "loop": True, "playOnAwake": True, "volume": 0.12},
        {"type": "WindBed", "_we": weather, "ClearVolume": 0.12, "SnowVolume": 0.3, "HeavyVolume": 0.55}]}


def results_sounds(owner):
    """What a level's GameEngine on object `owner` sounds its results with: its fields and the
    audio source to add beside it (figures counting, completion, failure)."""
    fields = {"_as": f"{owner}:AudioSource", "_clips": ["CountUp", "MissionComplete", "MissionFailed"]}
    return fields, {"type": "AudioSource", "playOnAwake": False, "volume": UI_VOLUME}


def add_course_sounds(scene, canvas="Canvas", weather=None):
    """Wires a driving course's sounds into its scene (a dict of "objects"): the interface's
    sounds on its canvas, the results' sounds on any GameEngine with a results layer (WinLayer),
    and, where it has a weather controller at path `weather`, the wind. Returns the scene."""
    for o in scene["objects"]:
        if o.get("name") == canvas:
            o.setdefault("components", []).extend(ui_sounds())
        components = o.get("components", [])
        level = next((c for c in components if c.get("type") == "GameEngine" and c.get("WinLayer")), None)
        if level:
            fields, source = results_sounds(o["name"])
            level.update(fields)
            components.append(source)
    if weather:
        scene["objects"].append(wind(weather))
    return scene
