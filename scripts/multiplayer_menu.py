#!/usr/bin/env python3
"""Writes assets/prefabs/MultiplayerMenu.json, the main menu's multiplayer panels: the player's
name, the region list, the lobby's room list, the room-creation panel, the password window and
the nickname window. Run it again after changing it:
    scripts/multiplayer_menu.py
"""
from ui_builders import ACCENT, DIM, PANEL, WHITE, at, full, image, obj, rect, write_asset

ROW = [0.13, 0.15, 0.2, 0.95]
FIELD = [0.05, 0.06, 0.08, 1]

MAPS = ["Roofs", "Area", "Zone", "Towers", "Office", "Sunset", "Streets", "Chamber", "Storage",
        "Streets_2", "Parking", "Skyscrapper", "Constraction", "Escape"]
REGIONS = ["Russia", "Europe", "South America", "USA East", "USA West", "Korea", "Canada", "Asia"]


def label(text, size=28, color=WHITE, align="MiddleCenter"):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "alignment": align, "markup": False}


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
    return obj("Rooms", [at(30, -130, 620, 560, (0, 1)) | {"pivot": [0, 1]}, image("rounded", PANEL, 24)], [
        caption("Title", 24, -30, 300, "Rooms", size=32, color=WHITE),
        text_button("Refresh", -90, -30, 150, 46, "Refresh", "Panel/Rooms/List", "RoomLayoutGroup.Refresh", (1, 1), size=24),
        obj("List", [rect([0, 0], [1, 1], [-40, -90], [0, -35]),
                     {"type": "RoomLayoutGroup", "roomList": "Panel/Rooms/List/Template", "rowHeight": 62}],
            [room_row()]),
    ])


def create():
    # Two rows of picker above the entries: the map's picture with its name on it, then the
    # map and player-limit lists side by side, the room name, the private switch beside the
    # password, and the create button. Inner width 542 (24 each side of a 590 panel).
    me = "Panel/Create"
    return obj("Create", [at(-30, -130, 590, 560, (1, 1)) | {"pivot": [1, 1]}, image("rounded", PANEL, 24),
                          {"type": "CreateRoom", "field": me + "/RoomName", "_mapName": me + "/Preview/Strip/MapName",
                           "passwordField": me + "/Password", "createButton": me + "/Create",
                           "createLabel": me + "/Create/Caption", "maxPlayer": 5},
                          {"type": "ChangeSprite", "createRoom": me, "source": me + "/Preview"}], [
        caption("Title", 24, -30, 400, "Create a room", size=32, color=WHITE),
        # The previews are 480x176: 520x190 keeps their shape.
        obj("Preview", [at(0, -153, 520, 190, (0.5, 1)), image("previews/level1", WHITE, raycast=False)], [
            obj("Strip", [rect([0, 0], [1, 0], [0, 40], [0, 20]), image("rect", [0, 0, 0, 0.6], raycast=False)], [
                obj("MapName", [rect([0, 0], [1, 1], [-28, 0], [0, 0]), label("Roofs", 26, ACCENT, "MiddleLeft")])])]),
        caption("MapCaption", 24, -268, 200, "Map"),
        caption("PlayersCaption", 400, -268, 160, "Players"),
        obj("Map", [at(24, -302, 356, 46, (0, 1)) | {"pivot": [0, 0.5]}, image("rounded", ROW, 12),
                    {"type": "Dropdown", "options": MAPS, "itemHeight": 28, "fontSize": 24,
                     "onValueChanged": call(me, "ChangeSprite.ChangeSpr")}]),
        obj("Players", [at(400, -302, 166, 46, (0, 1)) | {"pivot": [0, 0.5]}, image("rounded", ROW, 12),
                        {"type": "Dropdown", "options": ["5", "4", "3", "2"], "fontSize": 24,
                         "onValueChanged": call(me, "CreateRoom.ChangeMaxPlayers")}]),
        caption("NameCaption", 24, -348, 400, "Room name"),
        entry("RoomName", 0, -382, 542, 46, "", (0.5, 1)),
        # The toggle draws its box as tall as itself, at its left; the caption follows it.
        obj("Private", [at(24, -440, 220, 40, (0, 1)) | {"pivot": [0, 0.5]},
                        {"type": "Toggle", "onValueChanged": call(me, "CreateRoom.ChangePrivateStatus")}],
            [obj("Box", [at(17, 0, 34, 34, (0, 0.5)), image("rounded", ROW, 8)],
                 [obj("Check", [at(0, 0, 22, 22), image("check", ACCENT, raycast=False)], active=False)]),
             obj("Caption", [rect([0, 0], [1, 1], [-52, 0], [26, 0]), label("Private room", 24, WHITE, "MiddleLeft")])]),
        obj("Password", [at(-24, -440, 310, 46, (1, 1)) | {"pivot": [1, 0.5]},
                         {"type": "InputField", "placeholder": "Password", "fontSize": 24, "backgroundColor": FIELD,
                          "onValueChanged": call(me, "CreateRoom.SetPassword")}]),
        text_button("Create", 0, 45, 542, 64, "Create", me, "CreateRoom.OnClick_CreateRoom", (0.5, 0), ACCENT, 32),
    ])


def password():
    return obj("Password", [full(), image("rect", [0, 0, 0, 0.6])], [
        obj("Box", [at(0, 0, 560, 250), image("rounded", PANEL, 24)], [
            caption("Title", 0, -40, 500, "This room has a password", (0.5, 1), 30, WHITE),
            entry("Entry", 0, -120, 480, 56, "Password", (0.5, 1),
                  onSubmit=call(".", "LobbyNetwork.EnterPassword")),
            text_button("Close", -120, 40, 200, 56, "Cancel", ".", "LobbyNetwork.ClosePasswordWindow", (0.5, 0), size=24),
            # Touch keyboards may have no return key: the button submits the entry too.
            text_button("Join", 120, 40, 200, 56, "Join", ".", "LobbyNetwork.SubmitPassword", (0.5, 0), ACCENT, 24),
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
        obj("Title", [at(30, -50, 330, 60, (0, 1)) | {"pivot": [0, 0.5]}, label("MULTIPLAYER", 48, ACCENT, "MiddleLeft")]),
        # The signed-in user's picture replaces the plain disc when there is one.
        obj("Icon", [at(400, -50, 48, 48, (0, 1)), image("circle", ROW, raycast=False)]),
        obj("Name", [at(440, -50, 250, 50, (0, 1)) | {"pivot": [0, 0.5]}, label("", 28, WHITE, "MiddleLeft")]),
        text_button("Rename", 765, -50, 130, 50, "Rename", ".", "NetworkMenuLogic.OpenNickname", (0, 1), size=24),
        obj("Achievements", [at(875, -50, 70, 50, (0, 1)), image("rounded", [0.18, 0.2, 0.25, 0.95], 16),
                             {"type": "Button", "onClick": call(".", "NetworkMenuLogic.OpenAchiv")}],
            [obj("Star", [at(0, 0, 34, 34), image("star", ACCENT, raycast=False)])]),
        obj("Region", [at(-250, -50, 220, 50, (1, 1)), image("rounded", ROW, 12),
                       {"type": "Dropdown", "options": REGIONS, "value": 1,
                        "onValueChanged": call("Panel/Region", "ChangeRegion.RegionChange")},
                       {"type": "ChangeRegion", "dropValue": "Panel/Region"}]),
        text_button("Back", -80, -50, 110, 50, "Back", ".", "NetworkMenuLogic.BackToMenu", (1, 1), size=24),
    ]
    panel = obj("Panel", [full(), image("rect", [0.09, 0.11, 0.16, 1]),
                          {"type": "LobbyCanvas", "roomLayoutGroup": "Panel/Rooms/List"}],
                top + [rooms(), create(), password(), nickname()], active=False)
    root = obj("MultiplayerMenu", [full(),
                                   {"type": "NetworkMenuLogic", "mpMenu": "Panel", "sMenu": "/Canvas/Main",
                                    "nicknamePanel": "Panel/Nickname", "playerName": "Panel/Name",
                                    "playerIcon": "Panel/Icon"},
                                   {"type": "MainCanvasManage", "lobbyCanvas": "Panel"},
                                   {"type": "LobbyNetwork", "enabled": False, "passwordUI": "Panel/Password",
                                    "passwordField": "Panel/Password/Box/Entry"}],
               [panel])
    write_asset("prefabs/MultiplayerMenu.json", root)


if __name__ == "__main__":
    main()
