#!/usr/bin/env python3
"""grf preview on forms of every graph type: the picture parses as XML and carries the
form's titles and the RGB values of the colours it draws with.

Usage: preview_xml_test.py PATH-TO-GRF
"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PALETTE = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500",
           "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF",
           "#FFFF55", "#FFFFFF"]
SVG = "{http://www.w3.org/2000/svg}"

grf = sys.argv[1]
failures = []


def run(*args, cwd):
    return subprocess.run([grf, *args], cwd=cwd, capture_output=True, text=True)


def picture(fields, cwd, name, patch=None):
    """Creates the form from its fields (bytes patched afterwards), previews it, parses it."""
    with open(os.path.join(cwd, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(fields, f)
    made = run("new", "--from-json", name + ".json", name + ".GRF", cwd=cwd)
    assert made.returncode == 0, made.stderr
    if patch:
        with open(os.path.join(cwd, name + ".GRF"), "r+b") as f:
            for offset, value in patch.items():
                f.seek(offset)
                f.write(bytes([value]))
    shown = run("preview", name + ".GRF", "-o", name + ".svg", cwd=cwd)
    assert shown.returncode == 0, shown.stderr
    root = ET.parse(os.path.join(cwd, name + ".svg")).getroot()
    texts = ["".join(t.itertext()) for t in root.iter(SVG + "text")]
    colours = {e.get(a) for e in root.iter() for a in ("fill", "stroke") if e.get(a)}
    return root, texts, colours, shown.stderr


def expect(condition, what):
    if not condition:
        failures.append(what)


def check(fields, name, titles, colours_drawn, patch=None, notes=""):
    root, texts, colours, err = picture(fields, work, name, patch)
    expect(root.tag == SVG + "svg", f"{name}: root is {root.tag}")
    expect(any("SAMPLE DATA" in t for t in texts), f"{name}: not marked as sample data")
    for title in titles:
        expect(title in texts, f"{name}: title {title!r} not among {texts}")
    for c in colours_drawn:
        expect(PALETTE[c] in colours, f"{name}: colour {c} ({PALETTE[c]}) not in {colours}")
    expect(err == notes, f"{name}: stderr {err!r}, wanted {notes!r}")


with tempfile.TemporaryDirectory() as work:
    hostile = "Sales & <costs> \"Q3\" 'draft' Caf\u00e9"
    for graph_type in range(1, 7):
        pie = graph_type == 2
        fields = {
            "graph_type": graph_type,
            "expr": ["REGION", "AMOUNT", "AMOUNT > 1000", "TAX"],
            "page_title": hostile,
            "footnote": "Footnote <1>",
            "x_title": "Month",
            "y_title": "Dollars",
            "background_color": 0,
            "border_text_color": 14,
            "series_colors": [12, 10, 11, 13, 6, 7, 8, 9, 1, 3],
        }
        titles = [hostile, "Footnote <1>"] + ([] if pie else ["Month", "Dollars"])
        series = fields["series_colors"] if pie else fields["series_colors"][:3]
        check(fields, f"T{graph_type}", titles, [0, 14] + series)

    # Control bytes XML cannot carry become U+FFFD; the rest of the text stays.
    check({"page_title": "a\u0001b\u007fc"}, "CONTROL", ["a\ufffdb\u007fc"], [1, 15])
    # A colour number outside the palette is drawn in the field's default and noted.
    check({"expr": ["X", "Y"]}, "OUTSIDE", [], [1, 15, 2], patch={26: 23},
          notes="OUTSIDE.GRF: background_color 23 is outside 0..15, drawn as 1 (Blue)\n")

for failure in failures:
    print("FAIL:", failure)
print("ok" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
