# Writes the property-list fixtures with Python's plistlib: python3 make_plists.py
import plistlib

catalogue = {
    "title": "Tellosaur — Ünïcode ✓",
    "count": 3,
    "negative": -42,
    "large": 2**40,
    "ratio": 0.1,
    "scale": -2.5,
    "enabled": True,
    "hidden": False,
    "blob": bytes([0, 1, 2, 254, 255]),
    "empty": [],
    "nothing": {},
    "games": [
        {"name": "Lumipuck", "storeId": "1234567890", "order": 1},
        {"name": "Hueblade", "storeId": "0987654321", "order": 2, "tags": ["arcade", "saws"]},
    ],
}

with open("catalogue.plist", "wb") as f:
    plistlib.dump(catalogue, f, fmt=plistlib.FMT_XML)
with open("catalogue.bplist", "wb") as f:
    plistlib.dump(catalogue, f, fmt=plistlib.FMT_BINARY)
