#!/usr/bin/env python3
"""grf render on small tables, for every graph type: the SVG parses as XML, its marks stand
in proportion to the numbers grf data gives for the same form and table, and it carries the
form's titles, the legend texts and the RGB values of the form's colours. PNG and PDF begin
with their signatures; a PNG has the asked size. Long titles and expressions on a small
picture stay inside the frame, measured with the font's advance widths; a sampled scatter
says so and its line is fitted over every point.

Usage: render_xml_test.py PATH-TO-GRF PATH-TO-dejavu_widths.inc
"""
import csv
import datetime
import io
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PALETTE = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500",
           "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF",
           "#FFFF55", "#FFFFFF"]
SVG = "{http://www.w3.org/2000/svg}"
COLOURS = [12, 10, 11, 13, 6, 7, 8, 9, 1, 3]

grf, widths_path = sys.argv[1], sys.argv[2]
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def font_tables():
    """The advance widths of DejaVu Sans and its bold, as the build compiles them in."""
    text = open(widths_path, encoding="utf-8").read()
    tables = {}
    for name, body in re.findall(r"constexpr FontMetrics (\w+) = \{(.*?)\}\};", text, re.S):
        numbers = [int(n) for n in re.findall(r"\d+", body)]
        tables[name] = numbers
    return tables["kDejaVuSans"], tables["kDejaVuSansBold"]


REGULAR, BOLD = font_tables()


def advance(table, ch):
    units, cp = table[0], ord(ch)
    widths = table[3:]
    if cp < 256:
        return widths[cp] / units
    if cp == 0x2026:
        return widths[256] / units
    if cp == 0xFFFD:
        return widths[257] / units
    return 1.0


def text_box(t):
    """The box of an SVG text element: advance widths by ascent and descent, turned."""
    table = BOLD if t.get("font-weight") == "bold" else REGULAR
    size = float(t.get("font-size"))
    content = "".join(t.itertext())
    width = sum(advance(table, c) for c in content) * size
    ascent, descent = table[1] / table[0] * size, table[2] / table[0] * size
    x, y = float(t.get("x")), float(t.get("y"))
    left = {"start": 0, "middle": -width / 2, "end": -width}[t.get("text-anchor", "start")]
    angle = 0.0
    m = re.match(r"rotate\(([-\d.]+) ", t.get("transform", ""))
    if m:
        angle = math.radians(float(m.group(1)))
    c, s = math.cos(angle), math.sin(angle)
    xs, ys = [], []
    for dx in (left, left + width):
        for dy in (-ascent, descent):
            xs.append(x + dx * c - dy * s)
            ys.append(y + dx * s + dy * c)
    return min(xs), min(ys), max(xs), max(ys)


def run(*args, cwd, stdin=None):
    return subprocess.run([grf, *args], cwd=cwd, capture_output=True, input=stdin)


def make_form(cwd, name, fields):
    with open(os.path.join(cwd, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(fields, f)
    made = run("new", "--from-json", name + ".json", name + ".GRF", cwd=cwd)
    assert made.returncode == 0, made.stderr


def numbers(cwd, form, data):
    got = run("data", form, "--data", data, "--format", "json", cwd=cwd)
    assert got.returncode == 0, got.stderr
    return json.loads(got.stdout)


def picture(cwd, form, data, *extra):
    out = form.replace(".GRF", ".svg")
    drawn = run("render", form, "--data", data, "-o", out, *extra, cwd=cwd)
    assert drawn.returncode == 0, drawn.stderr
    root = ET.parse(os.path.join(cwd, out)).getroot()
    expect(root.tag == SVG + "svg", f"{form}: root is {root.tag}")
    return root


def texts_of(root):
    return ["".join(t.itertext()) for t in root.iter(SVG + "text")]


def colours_of(root):
    return {e.get(a) for e in root.iter() for a in ("fill", "stroke") if e.get(a)}


def affine(pairs, what):
    """Checks that drawn = alpha + beta * value for every (value, drawn) pair."""
    pairs = [(v, d) for v, d in pairs if v is not None]
    (v0, d0), (v1, d1) = min(pairs), max(pairs)
    expect(v1 != v0, f"{what}: not enough distinct values")
    if v1 == v0:
        return None
    beta = (d1 - d0) / (v1 - v0)
    alpha = d0 - beta * v0
    for v, d in pairs:
        expect(abs(alpha + beta * v - d) < 0.02, f"{what}: {v} drawn at {d}, not {alpha + beta * v}")
    return alpha, beta


def series_values(data):
    return [s["values"] for s in data["series"]]


def by_colour(root, tag, colour, attribute="fill"):
    return [e for e in root.iter(SVG + tag) if e.get(attribute) == colour]


def check_common(root, name, fields, data):
    texts = texts_of(root)
    pie = fields["graph_type"] == 2
    for title in [fields["page_title"], fields["footnote"]] + ([] if pie else
                                                                 [fields["x_title"], fields["y_title"]]):
        expect(title in texts, f"{name}: title {title!r} not among {texts}")
    colours = colours_of(root)
    used = COLOURS[:len(data.get("slices", []))] if pie else COLOURS[:len(data["series"])]
    for c in [0, 14] + used:
        expect(PALETTE[c] in colours, f"{name}: colour {c} not drawn")
    if not pie:
        for s in data["series"]:
            expect(s["expression"] in texts, f"{name}: legend lacks {s['expression']!r}")


def drawn(work, name, fields):
    """Makes the form, asks grf data for its numbers and grf render for its picture."""
    make_form(work, name, fields)
    data = numbers(work, name + ".GRF", "d.csv")
    root = picture(work, name + ".GRF", "d.csv")
    check_common(root, name, fields, data)
    return data, root


TABLE = """region,month,a,b,c
North,1,10,4,1
South,2,20,-6,2
East,3,15,,3
North,4,5,8,4
West,5,-8,2,5
South,6,12,5,6
"""

with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "d.csv"), "w") as f:
        f.write(TABLE)
    base = {"footnote": "Source: ledgers", "x_title": "Region", "y_title": "Dollars",
            "background_color": 0, "border_text_color": 14, "series_colors": COLOURS}

    # Bars: heights in proportion on the value axis, negative sums hanging below 0.
    fields = dict(base, graph_type=1, page_title="Bars", expr=["region", "a", "b"])
    data, root = drawn(work, "BAR", fields)
    expect(all(c in texts_of(root) for c in data["categories"]), "BAR: category labels")
    for k, values in enumerate(series_values(data)):
        rects = by_colour(root, "rect", PALETTE[COLOURS[k]])[1:]  # the legend's swatch first
        present = [v for v in values if v is not None]
        expect(len(rects) == len(present), f"BAR: series {k}: {len(rects)} bars for {present}")
        # The value's end of a bar, and its base, which lies on 0.
        tops = [(v, float(r.get("y")) + (float(r.get("height")) if v < 0 else 0))
                for v, r in zip(present, rects)]
        bottoms = [(v, float(r.get("y")) + (float(r.get("height")) if v > 0 else 0))
                   for v, r in zip(present, rects)]
        affine(tops + [(0, b) for _, b in bottoms], f"BAR series {k}")

    # Lines and steps: points in proportion, broken at the gap.
    for code, name in ((3, "LINE"), (5, "STEP")):
        fields = dict(base, graph_type=code, page_title=name, expr=["month", "a", "b"])
        data, root = drawn(work, name, fields)
        for k, values in enumerate(series_values(data)):
            lines = by_colour(root, "polyline", PALETTE[COLOURS[k]], "stroke")
            runs = [len(list(g)) for present, g in __import__("itertools").groupby(
                values, lambda v: v is not None) if present]
            expect(len(lines) == len(runs), f"{name}: series {k}: {len(lines)} lines for runs {runs}")
            ys = [float(p.split(",")[1]) for line in lines for p in line.get("points").split()]
            if code == 3:
                affine(list(zip([v for v in values if v is not None], ys)), f"{name} series {k}")
            else:
                # Each value is one level of the steps, and the levels are in proportion.
                levels = sorted(set(round(y, 2) for y in ys))
                expect(len(levels) == len(set(v for v in values if v is not None)),
                       f"{name} series {k}: levels {levels}")

    # Numeric X of lines and steps placed by value: 1, 2, 10 and 100 at distances in
    # proportion, with nice ticks; a legend key is a short line; markers only on few points.
    with open(os.path.join(work, "u.csv"), "w") as f:
        f.write("x,a\n1,5\n2,7\n10,6\n100,9\n")
    with open(os.path.join(work, "many.csv"), "w") as f:
        f.write("x,a\n" + "".join(f"{1958 + i / 12},{i % 5}\n" for i in range(741)))
    for code, name in ((3, "ULINE"), (5, "USTEP")):
        make_form(work, name, dict(base, graph_type=code, page_title=name, expr=["x", "a"]))
        data = numbers(work, name + ".GRF", "u.csv")
        root = picture(work, name + ".GRF", "u.csv")
        colour = PALETTE[COLOURS[0]]
        points = [tuple(map(float, p.split(","))) for line in
                  by_colour(root, "polyline", colour, "stroke") for p in line.get("points").split()]
        xs = sorted({round(x, 2) for x, _ in points})
        affine(list(zip(data["categories"], xs)), f"{name}: x by value")
        expect(len(xs) == len(data["categories"]), f"{name}: x positions {xs}")
        expect("100" in texts_of(root) and "1" not in texts_of(root), f"{name}: ticks not nice")
        expect(len(by_colour(root, "circle", colour)) == 4, f"{name}: not a marker per point")
        expect(not by_colour(root, "rect", colour) and by_colour(root, "line", colour, "stroke"),
               f"{name}: the legend key is not a line")
        root = picture(work, name + ".GRF", "many.csv")
        expect(not by_colour(root, "circle", colour), f"{name}: 741 points marked")
        expect(not any("1958.1" in t for t in texts_of(root)), f"{name}: fractional labels")

    # Date X placed on a time axis: lines and steps at distances in proportion to the days
    # between their categories (two spellings of one day are one category), scatter points
    # at their instants; the ticks are labelled as calendars are, never as day counts.
    with open(os.path.join(work, "dates.csv"), "w") as f:
        f.write("day,a\n2024-01-01,5\nJan 2 2024,7\n2024/01/10,6\n2024-04-10T12:00,9\n"
                "2024-01-02,1\n")
    calendar = re.compile(r"^(Jan|Feb|Mar|Apr|May) (\d{1,2}|2024)$")

    def days(text):
        instant = datetime.datetime.fromisoformat(text).replace(tzinfo=datetime.timezone.utc)
        return instant.timestamp() / 86400

    for code, name in ((3, "DLINE"), (5, "DSTEP"), (4, "DSCATTER")):
        make_form(work, name, dict(base, graph_type=code, page_title=name, expr=["day", "a"]))
        data = numbers(work, name + ".GRF", "dates.csv")
        root = picture(work, name + ".GRF", "dates.csv")
        colour = PALETTE[COLOURS[0]]
        if code == 4:
            instants = [days(p["x"]) for p in data["points"]]
            xs = [float(d.get("cx")) for d in by_colour(root, "circle", colour)]
        else:
            expect(data["category_kind"] == "date" and len(data["categories"]) == 4,
                   f"{name}: categories {data['categories']}")
            instants = [days(c) for c in data["categories"]]
            xs = sorted({round(float(p.split(",")[0]), 2) for line in
                         by_colour(root, "polyline", colour, "stroke")
                         for p in line.get("points").split()})
        expect(len(xs) == len(instants), f"{name}: x positions {xs} for {instants}")
        affine(list(zip(sorted(instants), sorted(xs))), f"{name}: x by instant")
        labels = [t for t in texts_of(root) if calendar.match(t)]
        expect(len(labels) >= 3, f"{name}: no calendar ticks in {texts_of(root)}")
        expect(not any(t.startswith("197") for t in texts_of(root)), f"{name}: day counts shown")

    # Pie: wedge angles in proportion to the sizes, the exploded wedge moved out.
    fields = dict(base, graph_type=2, page_title="Pie", expr=["region", "a + 10", "b < 0"])
    data, root = drawn(work, "PIE", fields)
    slices = data["slices"]
    total = sum(s["size"] for s in slices)
    wedges = [p for p in root.iter(SVG + "path")]
    expect(len(wedges) == len(slices), f"PIE: {len(wedges)} wedges for {len(slices)} slices")
    centres = []
    for s, w in zip(slices, wedges):
        n = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", w.get("d"))]
        cx, cy, x1, y1, r, x2, y2 = n[0], n[1], n[2], n[3], n[4], n[-2], n[-1]
        a1 = math.atan2(x1 - cx, cy - y1) % (2 * math.pi)
        a2 = math.atan2(x2 - cx, cy - y2) % (2 * math.pi)
        sweep = (a2 - a1) % (2 * math.pi)
        expect(abs(sweep - s["size"] / total * 2 * math.pi) < 0.01, f"PIE: {s} sweeps {sweep}")
        centres.append((cx, cy, (a1 + sweep / 2), s["exploded"]))
        label = f"{s['label']}  {100 * s['size'] / total:.1f}%"
        expect(label in texts_of(root), f"PIE: legend lacks {label!r}")
    still = [(cx, cy) for cx, cy, _, e in centres if not e]
    for cx, cy, middle, exploded in centres:
        if exploded:
            dx, dy = cx - still[0][0], cy - still[0][1]
            expect(math.hypot(dx, dy) > 1 and abs(math.atan2(dx, -dy) % (2 * math.pi) - middle) < 0.01,
                   "PIE: exploded wedge not moved out along its middle")
    expect(len(set(still)) == 1 and any(e for *_, e in centres), "PIE: explode")

    # Scatter and regression: points in proportion on both axes; the line is the fit.
    for code, name in ((4, "SCATTER"), (6, "REGRESS")):
        fields = dict(base, graph_type=code, page_title=name, expr=["month", "a", "c"])
        data, root = drawn(work, name, fields)
        xs = [p["x"] for p in data["points"]]
        for k in range(2):
            dots = by_colour(root, "circle", PALETTE[COLOURS[k]])
            ys = [p["y"][k] for p in data["points"]]
            expect(len(dots) == len(ys), f"{name}: {len(dots)} points")
            mx = affine(list(zip(xs, [float(d.get("cx")) for d in dots])), f"{name} x")
            my = affine(list(zip(ys, [float(d.get("cy")) for d in dots])), f"{name} y {k}")
            if code == 6 and mx and my:
                fit = data["fits"][k]
                line = by_colour(root, "line", PALETTE[COLOURS[k]], "stroke")[-1]
                for end in ("1", "2"):
                    x = (float(line.get("x" + end)) - mx[0]) / mx[1]
                    y = (float(line.get("y" + end)) - my[0]) / my[1]
                    expect(abs(fit["a"] + fit["b"] * x - y) < 0.05 * (1 + abs(y)),
                           f"{name}: line end ({x}, {y}) off the fit {fit}")

    # A sampled scatter: 10,000 points drawn, all of them counted, the fit over all.
    with open(os.path.join(work, "big.csv"), "w") as f:
        f.write("x,y\n" + "".join(f"{i},{2 * i + 1 + (i % 7)}\n" for i in range(12345)))
    fields = dict(base, graph_type=6, page_title="Many", expr=["x", "y"])
    make_form(work, "MANY", fields)
    root = picture(work, "MANY.GRF", "big.csv")
    texts = texts_of(root)
    expect("10,000 of 12,345 points shown" in texts, f"MANY: no sampling note in {texts[-8:]}")
    expect(len(by_colour(root, "circle", PALETTE[COLOURS[0]])) == 10000, "MANY: not 10,000 points")
    expect("12,000" in texts or "14,000" in texts, "MANY: the x-axis does not span every point")
    fit = numbers(work, "MANY.GRF", "big.csv")["fits"][0]
    equation = f"y = {fit['a']:.4g} + {fit['b']:.4g}x, r\u00b2 = {fit['r2']:.3g}"
    expect(equation in texts, f"MANY: the legend lacks the fit over every point, {equation!r}")

    # Long titles and expressions at 400x300: every text inside the frame.
    long_title = ("An eighty character title that keeps going on and on until it is eighty wide" +
                  "!!!!")[:80]
    long_y = ["a" + " + b" * 13 + " + 10.5", "c" + " - a" * 13 + " * 2.25"]
    assert all(len(e) == 60 for e in long_y)
    for code in range(1, 7):
        name = f"LONG{code}"
        expr = ["region" if code in (1, 2) else "month"] + long_y
        fields = dict(base, graph_type=code, page_title=long_title, footnote=long_title,
                      x_title=long_title, y_title=long_title, expr=expr)
        make_form(work, name, fields)
        root = picture(work, name + ".GRF", "d.csv", "--size", "400x300")
        for t in root.iter(SVG + "text"):
            left, top, right, bottom = text_box(t)
            expect(left >= 0 and top >= 0 and right <= 400 and bottom <= 300,
                   f"{name}: {''.join(t.itertext())!r} leaves the frame: {left, top, right, bottom}")

    # PNG and PDF: signatures, the PNG's size, standard output with --format.
    png = run("render", "BAR.GRF", "--data", "d.csv", "-o", "b.png", "--size", "640x360", cwd=work)
    expect(png.returncode == 0, f"PNG: {png.stderr}")
    head = open(os.path.join(work, "b.png"), "rb").read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (640, 360),
           f"PNG: header {head!r}")
    pdf = run("render", "BAR.GRF", "--data", "d.csv", "-o", "-", "--format", "pdf", cwd=work)
    expect(pdf.returncode == 0 and pdf.stdout.startswith(b"%PDF-"), f"PDF: {pdf.stderr}")
    expect(b"/MediaBox [ 0 0 800 500 ]" in pdf.stdout, "PDF: page not 800x500 points")

    # Usage errors: exit 2, nothing written.
    for args in (["-o", "x.svg", "--size", "99x100"], ["-o", "x.svg", "--size", "800x10001"],
                 ["-o", "x.svg", "--size", "big"], ["-o", "-"], ["-o", "x.jpg"],
                 ["-o", "x.svg", "--format", "gif"]):
        r = run("render", "BAR.GRF", "--data", "d.csv", *args, cwd=work)
        expect(r.returncode == 2, f"usage {args}: exit {r.returncode}, {r.stderr!r}")
        expect(not os.path.exists(os.path.join(work, "x.svg")), f"usage {args}: wrote x.svg")

for failure in failures:
    print("FAIL:", failure)
print("ok" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
