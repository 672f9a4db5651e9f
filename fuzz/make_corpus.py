#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: settings stores and unlock-time stores of every
key and type, in XML and binary form, written by Python's own property-list writer (not the
reader under test), plus a few broken files. Run it from anywhere; it rewrites fuzz/corpus/{settings_store,unlock_times}/seed-*."""

import datetime
import pathlib
import plistlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

APP = "com.example.notes"

# One value of every property-list type, and the texts the readers treat specially.
VALUES = {
    "string-yes": "yes",
    "string-no": "no",
    "string-YES": "YES",
    "string-empty": "",
    "string-digits": "14789",
    "string-unit": "60s",
    "string-negative": "-5",
    "string-padded": "  \t30",
    "string-huge": "99999999999999999999999",
    "string-true-word": "True",
    "string-cjk": "图形锁",
    "bool-true": True,
    "bool-false": False,
    "int-zero": 0,
    "int-one": 1,
    "int-negative": -1,
    "int-2038": 2**31,
    "int-max": 2**63 - 1,
    "int-min": -(2**63),
    "real-half": 0.5,
    "real-huge": 1e300,
    "real-negative": -2.75,
    "data": b"\x00\x01\xfe\xff",
    "date": datetime.datetime(2026, 1, 1, 0, 0, 0),
    "array": ["yes", 1],
    "dict": {"AllLockOn": "yes"},
}

SETTINGS_KEYS = ["AllLockOn", "CirclePassWordOn", "FaceIDOn", "SaveLockTime", "CirclePassWord", "AppLockLanguage", APP]

LOCKED = {
    "AllLockOn": "yes",
    "CirclePassWordOn": "yes",
    "FaceIDOn": "no",
    "SaveLockTime": "30",
    "CirclePassWord": "14789",
    "AppLockLanguage": 1,
    APP: True,
    "com.example.mail": False,
    "com.example.bank": True,
}


def settings_seeds():
    yield "locked-app", LOCKED
    yield "empty", {}
    yield "biometric", dict(LOCKED, CirclePassWordOn="no", FaceIDOn="yes")
    for key in SETTINGS_KEYS:
        for name, value in VALUES.items():
            yield f"{key}-{name}", dict(LOCKED, **{key: value})
    yield "root-array", [LOCKED]
    yield "root-string", "yes"


def times_seeds():
    yield "one-app", {APP: 1767225600}
    yield "empty", {}
    for name, value in VALUES.items():
        yield f"entry-{name}", {APP: value, "com.example.bank": 1767225590}
    yield "future", {APP: 1767225600 + 3600}
    yield "root-array", [1767225600]


def write(folder, name, value):
    folder.mkdir(parents=True, exist_ok=True)
    xml = plistlib.dumps(value, fmt=plistlib.FMT_XML)
    binary = plistlib.dumps(value, fmt=plistlib.FMT_BINARY)
    (folder / f"seed-{name}.xml.plist").write_bytes(xml)
    (folder / f"seed-{name}.bin.plist").write_bytes(binary)
    return xml, binary


def broken(folder, xml, binary):
    (folder / "seed-broken-truncated-xml").write_bytes(xml[: len(xml) // 2])
    (folder / "seed-broken-truncated-binary").write_bytes(binary[: len(binary) - 5])
    (folder / "seed-broken-empty").write_bytes(b"")
    (folder / "seed-broken-bplist-header-only").write_bytes(b"bplist00")
    (folder / "seed-broken-not-plist").write_bytes(b"<html><body>yes</body></html>")


def main():
    for kind, seeds in (("settings_store", settings_seeds), ("unlock_times", times_seeds)):
        folder = CORPUS / kind
        for old in folder.glob("seed-*"):
            old.unlink()
        last = None
        for name, value in seeds():
            last = write(folder, name, value)
        broken(folder, *last)


if __name__ == "__main__":
    main()
