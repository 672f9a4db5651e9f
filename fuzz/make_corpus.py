#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: settings stores and unlock-time stores of every
key and type, in XML and binary form, written by Python's own property-list writer (not the
reader under test), plus a few broken files; the same stores and hand-written cases in the old
text form; the host lines of every scenario file, one seed per file and host; a few tiny
pictures. Run it from anywhere; it rewrites the seed-* files of fuzz/corpus/*."""

import datetime
import pathlib
import plistlib
import re
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
SCENARIOS = HERE.parent / "tests" / "scenarios"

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


def openstep(value):
    """The old text form of a value; numbers and booleans become the strings they read as."""
    if isinstance(value, dict):
        return "{ " + " ".join(f"{openstep(str(k))} = {openstep(v)};" for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "(" + ", ".join(openstep(v) for v in value) + ")"
    if isinstance(value, bytes):
        return "<" + value.hex() + ">"
    if isinstance(value, bool):
        return "YES" if value else "NO"
    text = str(value)
    if text and re.fullmatch(r"[A-Za-z0-9_$+/:.-]+", text):
        return text
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


OPENSTEP_CASES = {
    "example": '{ AllLockOn = yes; "com.example.notes" = 1; }',
    "strings-file": 'AllLockOn = yes;\n"com.example.notes" = 1;\n',
    "comments": '// settings\n{ /* master */ AllLockOn = yes; CirclePassWordOn = "yes" ; // style\n}',
    "array-trailing-comma": '{ List = (a, "b c", <0fbd 77>, (), {},); }',
    "escapes": '{ Text = "tab\\t quote\\" octal\\101\\377 unicode\\U00e9\\Ud83d\\Ude00 lone\\Ud800"; }',
    "single-quotes": "{ 'com.example.bank' = 'YES'; }",
    "no-last-semicolon": "{ a = b }",
    "data-odd": "{ d = <0fb>; }",
    "unterminated-comment": "{ a = b; /* }",
    "unterminated-string": '{ a = "b; }',
    "nested": "{ a = { b = { c = (d, (e, (f))); }; }; }",
    "bom": "\ufeff{ AllLockOn = yes; }",
    "top-array": "(yes, 1, <00>)",
}


def openstep_seeds():
    folder = CORPUS / "openstep"
    folder.mkdir(parents=True, exist_ok=True)
    for name, text in OPENSTEP_CASES.items():
        (folder / f"seed-{name}.txt").write_bytes(text.encode("utf-8"))
    # The stores of the gate's targets in the old form too: readers accept any format.
    for name, value in (("locked-app", LOCKED), ("biometric", dict(LOCKED, CirclePassWordOn="no", FaceIDOn="yes"))):
        text = openstep(value).encode("utf-8")
        (folder / f"seed-store-{name}.txt").write_bytes(text)
        (CORPUS / "settings_store" / f"seed-{name}.openstep.plist").write_bytes(text)
    (CORPUS / "unlock_times" / "seed-one-app.openstep.plist").write_bytes(openstep({APP: 1767225600}).encode("utf-8"))


def host_line_seeds():
    """The lines each scenario file sends to a host, without the host word: one seed per file."""
    for host in ("springboard", "settings"):
        folder = CORPUS / f"{host}_lines"
        folder.mkdir(parents=True, exist_ok=True)
        for scenario in sorted(SCENARIOS.glob("*.qms")):
            lines = [line.strip()[len(host) + 1:] for line in scenario.read_text().splitlines() if line.strip().startswith(host + " ")]
            if lines:
                (folder / f"seed-{scenario.stem}").write_text("\n".join(lines) + "\n")


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def picture_seeds():
    folder = CORPUS / "pictures"
    folder.mkdir(parents=True, exist_ok=True)
    rows = b"".join(b"\x00" + b"".join(bytes([x * 60, y * 60, 128, 255 - x * 40]) for x in range(4)) for y in range(4))
    (folder / "seed-rgba-4x4.png").write_bytes(png(4, 4, rows))
    # A header that claims a huge picture over a few bytes: refused before any pixel is made.
    (folder / "seed-claims-30000x30000.png").write_bytes(png(30000, 30000, b"\x00" * 16))
    (folder / "seed-claims-9000x9000.png").write_bytes(png(9000, 9000, b"\x00" * 16))
    gif = (b"GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02D\x01\x00;")
    (folder / "seed-red-blue-2x2.gif").write_bytes(gif)
    bmp_pixels = b"\x00\x00\xff\x00" * 2 + b"\xff\x00\x00\x00" * 2
    bmp = b"BM" + struct.pack("<IHHI", 54 + len(bmp_pixels), 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 32, 0, len(bmp_pixels), 2835, 2835, 0, 0) + bmp_pixels
    (folder / "seed-2x2.bmp").write_bytes(bmp)


def main():
    for kind, seeds in (("settings_store", settings_seeds), ("unlock_times", times_seeds)):
        folder = CORPUS / kind
        for old in folder.glob("seed-*"):
            old.unlink()
        last = None
        for name, value in seeds():
            last = write(folder, name, value)
        broken(folder, *last)
    for kind in ("openstep", "springboard_lines", "settings_lines", "pictures"):
        for old in (CORPUS / kind).glob("seed-*"):
            old.unlink()
    openstep_seeds()
    host_line_seeds()
    picture_seeds()


if __name__ == "__main__":
    main()
