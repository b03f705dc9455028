"""What the scripts that write interface scenes share: the palette, and the pieces every panel is
built of (rect transforms, images, objects), so two scripts cannot drift apart on them."""
import json
import os

ACCENT = [1, 0.56, 0.12, 1]
WHITE = [1, 1, 1, 1]
DIM = [1, 1, 1, 0.7]
PANEL = [0.07, 0.08, 0.11, 0.97]


def rect(amin, amax, size, pos, pivot=None):
    r = {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "sizeDelta": size, "anchoredPosition": pos}
    if pivot:
        r["pivot"] = pivot
    return r


def full():
    return rect([0, 0], [1, 1], [0, 0], [0, 0])


def at(x, y, w, h, anchor=(0.5, 0.5)):
    return rect(list(anchor), list(anchor), [w, h], [x, y])


def image(sprite="rect", color=WHITE, rounding=0, raycast=True):
    c = {"type": "Image", "sprite": sprite, "color": color}
    if rounding:
        c["rounding"] = rounding
    if not raycast:
        c["raycastTarget"] = False
    return c


def obj(name, comps, children=None, active=True):
    o = {"name": name, "components": comps}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def write_asset(relative_path, data):
    """Writes `data` as JSON under the project's assets folder, one key a line as the scenes are kept."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "assets", relative_path), "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
