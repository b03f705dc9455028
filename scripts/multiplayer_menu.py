#!/usr/bin/env python3
"""Writes assets/prefabs/MultiplayerMenu.json, the main menu's multiplayer panels: the player's
name, the region list, the lobby's room list, the room-creation panel, the password window and
the nickname window. Run it again after changing it:
    scripts/multiplayer_menu.py
"""
import json
import os

ACCENT = [1, 0.56, 0.12, 1]
WHITE = [1, 1, 1, 1]
DIM = [1, 1, 1, 0.7]
PANEL = [0.07, 0.08, 0.11, 0.97]
ROW = [0.13, 0.15, 0.2, 0.95]
FIELD = [0.05, 0.06, 0.08, 1]

MAPS = ["Roofs", "Area", "Zone", "Towers", "Office", "Sunset", "Streets", "Chamber", "Storage",
        "Streets_2", "Parking", "Skyscrapper", "Constraction", "Escape"]
REGIONS = ["Russia", "Europe", "South America", "USA East", "USA West", "Korea", "Canada", "Asia"]


def rect(amin, amax, size, pos):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "sizeDelta": size, "anchoredPosition": pos}


def at(x, y, w, h, anchor=(0.5, 0.5)):
    return rect(list(anchor), list(anchor), [w, h], [x, y])


def full():
    return rect([0, 0], [1, 1], [0, 0], [0, 0])


def label(text, size=28, color=WHITE, align="MiddleCenter"):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "alignment": align, "markup": False}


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


def call(target, method):
    return [{"target": target, "method": method}]


def text_button(name, x, y, w, h, text, target, method, anchor=(0.5, 0.5), color=(0.18, 0.2, 0.25, 0.95), size=28):
    return obj(name, [at(x, y, w, h, anchor), image("rounded", list(color), 16),
                      {"type": "Button", "onClick": call(target, method)}],
               [obj("Caption", [full(), label(text, size)])])


def entry(name, x, y, w, h, placeholder, anchor=(0.5, 0.5), **events):
    c = {"type": "InputField", "placeholder": placeholder, "fontSize": 26, "backgroundColor": FIELD}
    for k, v in events.items():
        c[k] = v
    return obj(name, [at(x, y, w, h, anchor), c])


def dropdown(name, x, y, w, h, options, target, method, anchor=(0.5, 0.5)):
    return obj(name, [at(x, y, w, h, anchor), image("rounded", ROW, 12),
                      {"type": "Dropdown", "options": options, "onValueChanged": call(target, method)}])


def caption(name, x, y, w, text, anchor=(0, 1), size=24, color=DIM):
    # Left-aligned text starts at x: the box grows rightwards from there.
    box = at(x, y, w, 36, anchor)
    if anchor[0] == 0:
        box["pivot"] = [0, 0.5]
    return obj(name, [box, label(text, size, color, "MiddleLeft" if anchor[0] == 0 else "MiddleCenter")])


def room_row():
    me = "Panel/Rooms/List/Template"
    return obj("Template", [rect([0, 1], [1, 1], [0, 56], [0, 0]) | {"pivot": [0.5, 1]}, image("rounded", ROW, 12),
                            {"type": "Button", "onClick": call(me, "RoomListing.PressJoin")},
                            {"type": "RoomListing", "_roomName": me + "/Name", "_mapName": me + "/Map",
                             "playersCount": me + "/Players", "locked": me + "/Lock"}],
               [obj("Name", [rect([0, 0], [0.5, 1], [-20, 0], [10, 0]), label("", 24, WHITE, "MiddleLeft")]),
                obj("Map", [rect([0.5, 0], [0.78, 1], [0, 0], [0, 0]), label("", 22, DIM, "MiddleLeft")]),
                obj("Players", [rect([0.78, 0], [0.92, 1], [0, 0], [0, 0]), label("", 22)]),
                obj("Lock", [at(-30, 0, 28, 34, (1, 0.5))],
                    [obj("Shackle", [at(0, 7, 18, 20), image("ring", ACCENT, raycast=False)]),
                     obj("Body", [at(0, -6, 26, 18), image("rounded", ACCENT, 4, raycast=False)])])], active=False)


def rooms():
    return obj("Rooms", [at(30, -130, 700, 560, (0, 1)) | {"pivot": [0, 1]}, image("rounded", PANEL, 24)], [
        caption("Title", 24, -30, 300, "Rooms", size=32, color=WHITE),
        text_button("Refresh", -90, -30, 150, 46, "Refresh", "Panel/Rooms/List", "RoomLayoutGroup.Refresh", (1, 1), size=24),
        obj("List", [rect([0, 0], [1, 1], [-40, -90], [0, -35]),
                     {"type": "RoomLayoutGroup", "roomList": "Panel/Rooms/List/Template", "rowHeight": 62}],
            [room_row()]),
    ])


def create():
    me = "Panel/Create"
    return obj("Create", [at(-30, -130, 480, 560, (1, 1)) | {"pivot": [1, 1]}, image("rounded", PANEL, 24),
                          {"type": "CreateRoom", "field": me + "/RoomName", "_mapName": me + "/MapName",
                           "passwordField": me + "/Password", "createButton": me + "/Create",
                           "createLabel": me + "/Create/Caption", "maxPlayer": 5}], [
        caption("Title", 24, -30, 400, "Create a room", size=32, color=WHITE),
        caption("NameCaption", 24, -80, 400, "Room name"),
        entry("RoomName", 0, -120, 430, 50, "", (0.5, 1)),
        caption("MapCaption", 24, -170, 200, "Map"),
        obj("MapName", [at(-24, -170, 200, 36, (1, 1)) | {"pivot": [1, 0.5]}, label("Roofs", 24, ACCENT, "MiddleRight")]),
        dropdown("Map", 0, -210, 430, 50, MAPS, me, "CreateRoom.ChangeSpr", (0.5, 1)),
        caption("PlayersCaption", 24, -260, 300, "Players"),
        dropdown("Players", 0, -300, 430, 50, ["5", "4", "3", "2"], me, "CreateRoom.ChangeMaxPlayers", (0.5, 1)),
        obj("Private", [at(24, -360, 300, 40, (0, 1)) | {"pivot": [0, 0.5]},
                        {"type": "Toggle", "onValueChanged": call(me, "CreateRoom.ChangePrivateStatus")}],
            [obj("Box", [at(20, 0, 34, 34, (0, 0.5)), image("rounded", ROW, 8)],
                 [obj("Check", [at(0, 0, 22, 22), image("check", ACCENT, raycast=False)], active=False)]),
             obj("Caption", [rect([0, 0], [1, 1], [-50, 0], [25, 0]), label("Private room", 24, WHITE, "MiddleLeft")])]),
        entry("Password", 0, -410, 430, 50, "Password", (0.5, 1),
              onValueChanged=call(me, "CreateRoom.SetPassword")),
        text_button("Create", 0, 50, 430, 70, "Create", me, "CreateRoom.OnClick_CreateRoom", (0.5, 0), ACCENT, 32),
    ])


def password():
    return obj("Password", [full(), image("rect", [0, 0, 0, 0.6])], [
        obj("Box", [at(0, 0, 560, 250), image("rounded", PANEL, 24)], [
            caption("Title", 0, -40, 500, "This room has a password", (0.5, 1), 30, WHITE),
            entry("Entry", 0, -120, 480, 56, "Password", (0.5, 1),
                  onSubmit=call(".", "LobbyNetwork.EnterPassword")),
            text_button("Close", 0, 40, 200, 56, "Cancel", ".", "LobbyNetwork.ClosePasswordWindow", (0.5, 0), size=24),
        ])], active=False)


def nickname():
    return obj("Nickname", [full(), image("rect", [0, 0, 0, 0.6])], [
        obj("Box", [at(0, 0, 560, 220), image("rounded", PANEL, 24)], [
            caption("Title", 0, -40, 500, "Your name", (0.5, 1), 30, WHITE),
            entry("Entry", 0, -120, 480, 56, "Nickname", (0.5, 1),
                  onSubmit=call(".", "NetworkMenuLogic.AcceptPlayerNickname")),
        ])], active=False)


def main():
    top = [
        obj("Title", [at(30, -50, 420, 60, (0, 1)) | {"pivot": [0, 0.5]}, label("MULTIPLAYER", 48, ACCENT, "MiddleLeft")]),
        obj("Name", [at(480, -50, 300, 50, (0, 1)) | {"pivot": [0, 0.5]}, label("", 28, WHITE, "MiddleLeft")]),
        text_button("Rename", 800, -50, 150, 50, "Rename", ".", "NetworkMenuLogic.OpenNickname", (0, 1), size=24),
        obj("Region", [at(-250, -50, 220, 50, (1, 1)), image("rounded", ROW, 12),
                       {"type": "Dropdown", "options": REGIONS, "value": 1,
                        "onValueChanged": call("Panel/Region", "ChangeRegion.RegionChange")},
                       {"type": "ChangeRegion", "dropValue": "Panel/Region"}]),
        text_button("Back", -80, -50, 110, 50, "Back", ".", "NetworkMenuLogic.BackToMenu", (1, 1), size=24),
    ]
    panel = obj("Panel", [full(), image("rect", [0.09, 0.11, 0.16, 1])],
                top + [rooms(), create(), password(), nickname()], active=False)
    root = obj("MultiplayerMenu", [full(),
                                   {"type": "NetworkMenuLogic", "mpMenu": "Panel", "sMenu": "/Canvas/Main",
                                    "nicknamePanel": "Panel/Nickname", "playerName": "Panel/Name"},
                                   {"type": "LobbyNetwork", "enabled": False, "passwordUI": "Panel/Password",
                                    "passwordField": "Panel/Password/Box/Entry"}],
               [panel])
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "assets", "prefabs", "MultiplayerMenu.json"), "w") as f:
        json.dump(root, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
