#!/usr/bin/env python3
"""grf export against the real Vega-Lite compiler and Vega renderer.

For every graph type, with --inline and --transforms, and for an SQLite table, the
exported chart must compile and render without a warning, and the values in the
rendered view's datasets must equal the numbers grf data gives. A table of expressions
is evaluated both by grf data and by Vega (through --transforms); the expressions that
cannot be translated must give their error, and tables Vega reads differently must be
refused.

Usage: export_vega_test.py GRF NODE MODULES
MODULES is a folder holding node_modules with the pinned vega and vega-lite; when it is
empty (the build found no node or npm) the test is skipped (exit 77); when it is given, a
missing node or package fails.
"""
import datetime
import json
import math
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def run(args, cwd, stdin=None):
    return subprocess.run(args, cwd=cwd, input=stdin, capture_output=True)


TYPES = {"bar": 1, "pie": 2, "line": 3, "scatter": 4, "step": 5, "regression": 6}

TABLE = (
    "REGION,Q1,Q2,CODE,`Total sales`\n"
    "North,1,2,007,10\n"
    "South,3,,x,20\n"
    "North,4.5,x,01,0.1\n"
    "East,-2,1.25,1,0.2\n"
    "West,0.1,0.2,2,-5\n"
    "East,7,3,007,1e3\n"
)
# The header's last name holds a blank: the form writes it in backquotes, the CSV as it is.
TABLE = TABLE.replace("`Total sales`", "Total sales")

# (name, type, expressions); expressions are X (or slices), then Y1.. (or size, explode).
GRAPHS = [
    ("bar_text", "bar", ["REGION", "Q1", "Q2", "`Total sales`"]),
    ("bar_numeric", "bar", ["CODE = 7", "Q1"]),
    ("bar_mixed", "bar", ["CODE", "Q1", "Q2"]),
    ("line_numeric", "line", ["INT(Q1)", "Q1 + Q2", "Q2"]),
    ("line_same_twice", "line", ["REGION", "Q1", "Q1"]),
    ("line_uneven", "line", ["Q1 * Q1", "Q2"]),
    ("step_uneven", "step", ["INT(Q1) * 10", "Q1"]),
    ("step_rows", "step", ["", "Q1 * 2", "Q2 / Q1"]),
    ("scatter", "scatter", ["Q1", "Q2", "`Total sales` / 100"]),
    ("regression", "regression", ["Q1", "Q1 * 2 + 1", "Q2"]),
    ("regression_flat", "regression", ["1", "Q1", "IIF(Q1 > 4, Q1, 'none')"]),
    ("scatter_rows", "scatter", ["", "Q1"]),
    ("pie", "pie", ["REGION", "Q1", "Q2 > 1"]),
    ("pie_rows", "pie", ["", "`Total sales`", ""]),
    # Aggregates and deliberate gaps: aggregate steps, then calculate steps over them.
    ("bar_aggregates", "bar", ["REGION", "AVG(Q1)", "COUNT(*)", "SUM(Q1) / SUM(Q2)"]),
    ("line_aggregates", "line", ["REGION", "MAX(Q1) - MIN(Q1)", "COUNT(Q2)",
                                 "IIF(REGION = 'North', Q1, NULL)"]),
    ("step_aggregates", "step", ["INT(Q1)", "100 * SUM(Q1 > 1) / COUNT(*)", "MIN(Q2)",
                                 "IIF(COUNT(*) > 1, AVG(`Total sales`), NULL)"]),
    ("bar_gaps", "bar", ["IIF(CODE = 'x', NULL, CODE)", "SUM(Q2) / (COUNT(Q2) - 2)",
                         "AVG(IIF(Q1 > 1, Q1, .NULL.))"]),
    ("pie_aggregates", "pie", ["REGION", "AVG(`Total sales`) + 10", "SUM(Q1) > 3"]),
    ("pie_null", "pie", ["REGION", "IIF(Q1 > 0, Q1, NULL)", "NULL"]),
    # The same aggregate over the same values, twice in a series and in two.
    ("bar_same_aggregates", "bar", ["REGION", "MIN(Q1) + MAX(Q1) + SUM(Q1) + AVG(Q1)",
                                    "COUNT(Q1) + COUNT(*) + SUM(Q1)", "Q1"]),
    # Vega-Lite's median may differ from grf's in the last digit.
    ("bar_medians", "bar", ["REGION", "MEDIAN(Q1)", "MEDIAN(Q2) + COUNT(*)",
                            "MEDIAN(`Total sales`) / 2"]),
    ("step_median", "step", ["INT(Q1)", "MEDIAN(Q2 * 3)"]),
]


# How each grouped graph's X is drawn: numbers of line and step graphs by value (an X that
# is always a number, or none), text categories and bars evenly spaced.
X_TYPES = {"bar_text": "nominal", "bar_numeric": "nominal", "line_numeric": "quantitative",
           "line_same_twice": "nominal", "line_uneven": "quantitative",
           "step_uneven": "quantitative", "step_rows": "quantitative"}


def check_x_type(name, chart):
    graph = name.split("-")[0].split(" ")[0]
    if graph not in X_TYPES:
        return
    with open(chart) as f:
        x = json.load(f)["encoding"]["x"]
    if x["type"] != X_TYPES[graph]:
        fail(f"{name}: x is {x['type']}, not {X_TYPES[graph]}")
    elif x["type"] == "nominal" and x["axis"].get("labelOverlap") != "greedy":
        fail(f"{name}: the category labels are not thinned: {x['axis']}")


def pie_table():
    # Fourteen slices, ties among the small ones, one not above 0: the nine largest stay
    # and the rest become Other.
    rows = ["K,V,E"]
    sizes = [5, 9, 1, 1, 7, 3, 8, 2, 2, 6, 4, -1, 1, 0.5]
    for i, v in enumerate(sizes):
        rows.append(f"s{i},{v},{1 if i in (2, 12) else 0}")
    rows.append("s4,1,0")
    return "\n".join(rows) + "\n"


def make_form(grf, work, name, kind, exprs):
    path = os.path.join(work, name + ".grf")
    fields = {
        "graph_type": {"code": TYPES[kind]},
        "expr": exprs,
        "page_title": "Title of " + name,
        "footnote": "A footnote",
        "x_title": "Across",
        "y_title": "Up",
    }
    r = run([grf, "new", "--from-json", "-", path], work, json.dumps(fields).encode())
    if r.returncode != 0:
        raise RuntimeError(r.stderr.decode(errors='replace'))
    return path


def grf_numbers(grf, work, form, data, extra=()):
    r = run([grf, "data", form, "--data", data, "--format", "json", *extra], work)
    if r.returncode != 0:
        raise RuntimeError(r.stderr.decode(errors='replace'))
    return json.loads(r.stdout, parse_int=float)


def rows_with(result, keys):
    """The rows of the largest dataset whose rows all carry keys."""
    best = []
    for rows in result["datasets"].values():
        if rows and all(all(k in row for k in keys) for row in rows) and len(rows) > len(best):
            best = rows
    return best


def close(a, b, tolerance):
    return abs(a - b) <= tolerance * max(abs(a), abs(b), 1e-300)


# Vega adds a transform's sums in row order, grf data exactly: they may differ in the last
# digits, so with transforms sums agree within 1e-12 relative; everything else exactly.
def same_sums(got, want, transforms):
    if len(got) != len(want):
        return False
    for g, w in zip(got, want):
        numbers = isinstance(g, (int, float)) and isinstance(w, (int, float))
        if g != w and not (transforms and numbers and close(g, w, 1e-12)):
            return False
    return True


def check_grouped(name, numbers, result, transforms):
    rows = rows_with(result, ["label", "order", "series", "value"])
    labels = []
    values = {}
    for row in sorted(rows, key=lambda r: r["order"]):
        if row["label"] not in labels:
            labels.append(row["label"])
        values[(row["label"], row["series"])] = row["value"]
    categories = numbers["categories"]
    if all(isinstance(c, (int, float)) for c in categories):
        # Numeric categories: the order is the number, the label its text form.
        orders = sorted({row["order"] for row in rows})
        if orders != categories or [float(label) for label in labels] != categories:
            fail(f"{name}: categories {labels} (by {orders}) != {categories}")
            return
    elif labels != categories:
        fail(f"{name}: categories {labels} != {categories}")
        return
    for k, series in enumerate(numbers["series"]):
        got = [values.get((c, f"y{k + 1}"), "absent") for c in labels]
        if not same_sums(got, series["values"], transforms):
            fail(f"{name}: y{k + 1} {got} != {series['values']}")


def days_of(x):
    """A point's x as a number: a date (grf data's text, Vega's ISO text) as its days since
    1970-01-01, computed as grf does: whole days plus the nanoseconds' fraction of a day."""
    if not isinstance(x, str):
        return x
    when = datetime.datetime.fromisoformat(x.replace("Z", "+00:00"))
    if when.tzinfo is None:
        when = when.replace(tzinfo=datetime.timezone.utc)
    since = when - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
    return since.days + (since.seconds * 1000000 + since.microseconds) * 1000 / 86400e9


def point_rows(numbers):
    rows = []
    for p in numbers["points"]:
        for k, y in enumerate(p["y"]):
            if y is not None:
                rows.append((days_of(p["x"]), f"y{k + 1}", y))
    return sorted(rows)


def check_points(name, numbers, result, transforms):
    got = sorted((days_of(r["x"]), r["series"], r["value"])
                 for r in rows_with(result, ["x", "series", "value"]))
    expected = point_rows(numbers)
    if numbers["type"] == "regression":
        # The points' dataset is the one holding every point.
        candidates = [
            sorted((days_of(r["x"]), r["series"], r["value"]) for r in rows)
            for rows in result["datasets"].values()
            if rows and all(k in rows[0] for k in ("x", "series", "value"))
        ]
        got = expected if expected in candidates else candidates
    if got != expected:
        fail(f"{name}: points {got} != {expected}")
    if numbers["type"] != "regression":
        return
    # The fitted line at the ends of the x range: over all points inline, over each
    # series' own points in Vega's regression transform.
    for k, fit in enumerate(numbers["fits"]):
        slot = f"y{k + 1}"
        xs = [x for x, s, _ in expected if s == slot] if transforms else [days_of(p["x"]) for p in numbers["points"]]
        ends = [] if fit["a"] is None else [min(xs), max(xs)]
        found = False
        for rows in result["datasets"].values():
            line = [r for r in rows if r.get("series") == slot and "x" in r and "value" in r]
            if len(line) != 2 or len(rows) > 2 * len(numbers["fits"]):
                continue
            line.sort(key=lambda r: days_of(r["x"]))
            if [days_of(r["x"]) for r in line] == ends and all(
                close(r["value"], fit["a"] + fit["b"] * days_of(r["x"]), 1e-9) for r in line
            ):
                found = True
        if ends and not found:
            fail(f"{name}: no line for {slot} from {ends} on y = {fit['a']} + {fit['b']}x")


def check_pie(name, numbers, result, transforms):
    rows = sorted(rows_with(result, ["label", "order", "size", "exploded"]), key=lambda r: r["order"])
    got = [{"label": r["label"], "size": r["size"], "exploded": bool(r["exploded"])} for r in rows]
    want = numbers["slices"]
    same = [(g["label"], g["exploded"]) for g in got] == [(w["label"], w["exploded"]) for w in want]
    if not same or not same_sums([g["size"] for g in got], [w["size"] for w in want], transforms):
        fail(f"{name}: slices {got} != {numbers['slices']}")


def nothing_to_draw(numbers):
    return numbers["type"] == "bar" and all(v is None for s in numbers["series"] for v in s["values"])


def check(name, numbers, result, transforms):
    problems = result["problems"]
    if nothing_to_draw(numbers):
        # Vega warns of an empty scale when no bar has a value; so does the picture.
        problems = [p for p in problems if "Infinite extent" not in p]
    if problems:
        fail(f"{name}: {problems}")
        return
    if result["svg_bytes"] == 0:
        fail(f"{name}: no SVG")
    kind = numbers["type"]
    if kind == "pie":
        check_pie(name, numbers, result, transforms)
    elif kind in ("scatter", "regression"):
        check_points(name, numbers, result, transforms)
    else:
        check_grouped(name, numbers, result, transforms)


# Expressions evaluated by both: numbers as Y1 of a bar graph without X (one category per
# row, a gap where the value is missing), texts as the X of a bar graph counting rows.
EXPR_TABLE = (
    "A,B,T,D,N,V\n"
    "3,2,abc,2024-02-29,-2.5,1e\n"
    "-7.5,0,Hello World,2023-02-29,0.125,1.\n"
    "1e3,x,  pad\t,2020-12-31 10:00,007,.5\n"
    ",4,yes,bad,1e15, +1 \n"
    "0.1,0.2,T,1999-12-31T23,-0,-.5e-3\n"
    "1e-7,-3,no,2000-02-30,2.675,1e400\n"
    "2,2,Y,2000-02-29,1e-7,0x10\n"
    "3,3,TRUE,2100-02-29,1e21,inf\n"
    "4,4,t r,0000-01-01,9007199254740993,1e-400\n"
    "5,5,0,2000-13-01,123456789012345680000,\"1,234\"\n"
)
NUMBER_CASES = [
    "A + B", "A - B", "A * B", "A / B", "A % B", "-A", "+A", "0.1 + 0.2", "1e300 * A",
    "A = B", "A == 3", "A <> B", "A != B", "A # B", "A < B", "A <= B", "A > B", "A >= B",
    "T < 'b'", "T >= 'Hello'", "N = 0.125", "A = T", "T = 'yes'", "N < 'x'", "1 < 2 < 3",
    "(A > 0) = .T.", "A > 0 AND B > 0", "A > 0 and B > 0", "A > 0 OR B > 0", ".T. .AND. .F.",
    ".F. .OR. A", "NOT A > 0", "!(A > 0)", ".NOT. TRUE", "not false", "2 + 3 * 4",
    "(2 + 3) * 4", "2 - 3 - 4", "12 / 3 / 2", "-7 % 3", "A + TRUE", "T", "N", "B",
    "LEN(T)", "LEN(A)", "LEN(N)", "LEN('')", "VAL(T)", "VAL(N)", "VAL(' 12 ')", "ABS(N)",
    "INT(N)", "INT(-N)", "ROUND(N)", "ROUND(-N)", "ROUND(N, 2)", "ROUND(A, -1)",
    "ROUND(N, 0)", "ROUND(2.5)", "ROUND(-2.5)", "ROUND(0.49999999999999994)", "MIN(A, B)",
    "MAX(A, B)", "IIF(A > B, A, B)", "IIF(T = 'yes', 1, 0)", "IIF(B = 0, 0, A / B)",
    "YEAR(D)", "MONTH(D)", "DAY(D)", "YEAR('2024-01-01x')", "IIF(T, 1, 0)", "A / 0",
    "A / B > 1 OR .T.", "A / B > 1 AND .F.", "NOT A / B", "VAL(V)", "V + 0", "IIF(V, 1, 0)", "V = 1", "V = '1e'", "LEN(V)", "N * 1e300",
    "NULL", "A + NULL", "IIF(A > 2, A, NULL)", "IIF(T = 'yes', NULL, B / A)", "MIN(NULL, A / 0)",
    "NULL = NULL",
]
TEXT_CASES = [
    "UPPER(T)", "LOWER(T)", "TRIM(T)", "LEFT(T, 2)", "LEFT(T, 0)", "LEFT(T, 2.9)",
    "RIGHT(T, 3)", "RIGHT(T, 99)", "SUBSTR(T, 2, 3)", "SUBSTR(T, 0)", "SUBSTR(T, 2)",
    "SUBSTR(T, -1, 2)", "STR(N)", "STR(A * 1e12)", "STR(N / 1e7)", "STR(1e15 + A)",
    "STR(A * 1e20)", "STR(A)", "T + 'x'", "T + A", "IIF(A > 0, T, 'neg')", "A > 2",
    "UPPER(A)", "N", "LEFT(N, 2)", "STR(-0)", "'a' + 'b'", "T = N", "V", "STR(VAL(V))",
    "STR(N * 3)", "STR(N / 3)", "N + ''",
]
UNTRANSLATABLE = [
    ("A ^ 2", "the power operator ^ cannot be translated"),
    ("A ** 2", "the power operator ^ cannot be translated"),
    ("STR(A, 2)", "STR with decimals cannot be translated"),
    ("ROUND(A, B)", "ROUND with decimals other than a number written in the expression"),
    # A form's texts are single bytes, which UTF-8 data never holds alone.
    ("T = '\u00e9'", "is not UTF-8, and Vega compares only UTF-8 texts as bytes"),
]


def random_expressions(count, seed=20261222):
    """Expressions made at random (fixed seed) from the table's columns, literals of every
    kind and every translatable operator and function, at most 60 bytes as a form holds."""
    rng = random.Random(seed)
    atoms = ["A", "B", "T", "D", "N", "V", "0", "1", "2.5", "1e3", ".5", "0.1", "'abc'",
             "'1'", "''", "' 2 '", "'T'", "'yes'", "'2024-02-29'", "'Jan 5 2024 9:30'",
             "'2024-01-01T00:30:00.5+01:00'", "20240105", ".T.", ".F."]
    operators = ["+", "-", "*", "/", "%", "=", "<>", "<", "<=", ">", ">=", "AND", "OR"]
    functions = {"UPPER": 1, "LOWER": 1, "TRIM": 1, "LEN": 1, "LEFT": 2, "RIGHT": 2,
                 "SUBSTR": 3, "STR": 1, "VAL": 1, "ABS": 1, "INT": 1, "ROUND": 1, "MIN": 2,
                 "MAX": 2, "IIF": 3, "YEAR": 1, "MONTH": 1, "DAY": 1, "DATE": 1, "QUARTER": 1,
                 "WEEKDAY": 1, "WEEK": 1, "HOUR": 1, "DAYS": 1}

    def make(depth):
        r = rng.random()
        if depth == 0 or r < 0.2:
            return rng.choice(atoms)
        if r < 0.55:
            return f"({make(depth - 1)} {rng.choice(operators)} {make(depth - 1)})"
        if r < 0.65:
            return rng.choice(["-{}", "(NOT {})", "+{}"]).format(make(depth - 1))
        name = rng.choice(sorted(functions))
        return f"{name}({', '.join(make(depth - 1) for _ in range(functions[name]))})"

    made = []
    while len(made) < count:
        e = make(rng.randint(1, 3))
        if len(e) <= 60:
            made.append((e, rng.choice(["number", "text"])))
    return made


# Dates as X: two spellings of one day, a zone that moves a time to another day, a fraction.
DATED_TABLE = (
    "W,V,U\n"
    "2024-01-05,1,2\n"
    "Jan 2 2024,2,\n"
    "5 jan 2024,4,1\n"
    "2024-01-05T10:30:00.25Z,8,3\n"
    "2023-12-31T23:30-01:00,16,5\n"
    "\"March 1, 2024 06:00\",3,1\n"
)
# Dates in every form and their refusals, with numbers that are dates for the functions.
DATE_TABLE = "W,O\n" + "".join(f"\"{w}\",{o}\n" for w, o in [
    ("2024-01-05", "DMY"), ("2024/02/29 10:30", "mdy"), ("2024-03", "x"), ("Jan 5 2024", "DMY"),
    ("jan 5, 2024 23:59:59.5", "MDY"), ("5 SEPTEMBER 2024", "DMY"), ("December 31 1999", "DMY"),
    ("2024-01-05T10:30:00.25Z", "DMY"), ("2024-01-01T00:30+01:00", "DMY"),
    ("2024-12-31 23:30 -0130", "DMY"), ("2024-02-29T10", "DMY"), ("2024-01-05 (Fri)", "DMY"),
    ("0000-01-01", "DMY"), ("9999-12-31T23:30-01:00", "DMY"), ("2023-02-29", "DMY"),
    ("2024-01-05 24:00", "DMY"), ("2024-01-05 10:30 PM", "DMY"), ("2024-01-05T10:30+01", "DMY"),
    ("05/01/2024", "DMY"), ("05/01/2024 9:05", "MDY"), ("25.12.2024", "MDY"), ("1-2-2024", "DMY"),
    ("20240105", "DMY"), ("20240230", "DMY"), ("2021-01-03", "DMY"), ("2019-12-30 12:00", "DMY"),
    ("2024-01-05T10:30:00.123456789", "DMY"), ("  2024-01-05\t", "DMY"), ("", "DMY"),
    ("Sept 5 2024", "DMY"), ("2024-1-05", "DMY"), ("1970-01-01T00:00:00.000001", "DMY"),
])
DATE_NUMBER_CASES = [f"{f}(W)" for f in
                     ("YEAR", "MONTH", "DAY", "QUARTER", "WEEKDAY", "WEEK", "HOUR", "DAYS")]
DATE_NUMBER_CASES += ["DAYS(W) - DAYS('2024-01-01')", "YEAR(DATE(W, O))", "DAYS(20240105)"]
DATE_TEXT_CASES = ["DATE(W)", "DATE(W, O)", "DATE(W, 'DMY')", "DATE(W, 'MDY')",
                   "DATE(2024, 2, 29)", "DATE(2023, 2, 29)", "DATE(YEAR(W), 12, DAY(W))",
                   "DATE(1999.5, 1, 1)"]

# Texts beyond ASCII: bytes counted and cased as grf data does, compared as UTF-8.
UTF8_TABLE = "T,U\n\u00e9t\u00e9,\u20ac5\nabc,\u00c9\n\u00e9,z\n"
UTF8_NUMBER_CASES = ["LEN(T)", "LEN(U)", "T < U", "T = U", "U > 'y'"]
UTF8_TEXT_CASES = ["UPPER(T)", "LOWER(U)", "T + U", "TRIM(U)"]
# Tables refused because the translation relies on what they break.
UTF8_REFUSED = [
    ("LEFT(T, 1)", "\u00e9\n", "line 3: text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes"),
    ("IIF(T < 'a', 1, 0)", "\U0001F600\n", "line 3: a character beyond U+FFFF"),
]
# Tables that Vega's CSV reader would read differently from grf data.
REFUSED_TABLES = [
    ("bom", b"\xef\xbb\xbfA,B\n1,2\n", "line 1: a byte-order mark"),
    ("lone_cr", b"A,B\n1,2\r3,4\n", "line 2: a carriage return without a line feed"),
    ("empty_line", b"A,B\n1,2\n\n3,4\n", "line 3: an empty line"),
    ("ragged", b"A,B\n1,2\n3\n", "line 3: the row has 1 fields, the header 2"),
    ("after_quote", b'A,B\n"1"x,2\n', "line 2: text after a closing quote"),
    ("not_utf8", b"A,B\n\xe9,2\n", "line 2: bytes that are not UTF-8"),
]


def main():
    grf, node, modules = sys.argv[1], sys.argv[2], sys.argv[3]
    if not modules:
        print("SKIPPED: node or npm was missing when the build was configured, so the "
              "Vega-Lite export tests did not run (scripts/install-deps test installs them; "
              "then configure again)")
        return SKIP
    node = shutil.which(node) or node
    if not os.path.exists(node):
        print(f"FAIL: node not found ({node}), though GRF_VEGA_MODULES is set")
        return 1
    for package in ("vega", "vega-lite"):
        if not os.path.isdir(os.path.join(modules, "node_modules", package)):
            print(f"FAIL: {package} is not installed in {modules}/node_modules")
            return 1
    script = os.path.join(modules, "render.mjs")
    shutil.copy(os.path.join(HERE, "render.mjs"), script)

    with tempfile.TemporaryDirectory() as work:
        def write(name, content):
            with open(os.path.join(work, name), "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())

        write("table.csv", TABLE)
        # The same table as a JSON array: a cell that converts is a number, others strings.
        def json_cell(cell):
            try:
                return float(cell)
            except ValueError:
                return cell
        header, *lines = TABLE.splitlines()
        write("table.json", json.dumps([dict(zip(header.split(","), map(json_cell, line.split(","))))
                                        for line in lines]))
        write("pie.csv", pie_table())
        write("expr.csv", EXPR_TABLE)
        db = sqlite3.connect(os.path.join(work, "table.db"))
        db.execute('CREATE TABLE sales (REGION TEXT, Q1 REAL, Q2, CODE TEXT, "Total sales" REAL)')
        for line in TABLE.splitlines()[1:]:
            cells = [c if c != "" else None for c in line.split(",")]
            db.execute("INSERT INTO sales VALUES (?, ?, ?, ?, ?)", cells)
        db.commit()
        db.close()

        jobs = []  # (name, numbers, chart file, transforms)

        def export(name, form, data, mode, extra=()):
            chart = os.path.join(work, f"chart{len(jobs)}.vl.json")
            r = run([grf, "export", form, "--data", data, mode, "-o", chart, *extra], work)
            if r.returncode != 0:
                fail(f"{name}: grf export exited {r.returncode}: {r.stderr.decode(errors='replace')}")
                return
            jobs.append((name, grf_numbers(grf, work, form, data, extra), chart, mode == "--transforms"))

        # Names Vega-Lite would read as paths, unless escaped.
        write("dated.csv", DATED_TABLE)
        write("paths.csv", "K,a.b,c[0],d\\e\nx,1,2,3\ny,3,4,5\nx,5,,6\n")
        special = {
            "pie_other": ("pie", ["K", "V", "E"], "pie.csv"),
            "paths": ("bar", ["K", "`a.b`", "`c[0]`", "`d\\e`"], "paths.csv"),
            "bar_dates": ("bar", ["W", "V", "U"], "dated.csv"),
            "line_dates": ("line", ["W", "V", "U"], "dated.csv"),
            "step_dates": ("step", ["W", "V"], "dated.csv"),
            "scatter_dates": ("scatter", ["W", "V", "U"], "dated.csv"),
            "regression_dates": ("regression", ["W", "V", "U"], "dated.csv"),
        }
        graphs = [(n, k, e, "table.csv") for n, k, e in GRAPHS]
        graphs += [(n, k, e, d) for n, (k, e, d) in special.items()]
        for name, kind, exprs, data in graphs:
            form = make_form(grf, work, name, kind, exprs)
            for mode in ("--inline", "--transforms"):
                export(f"{name}{mode}", form, data, mode)
            if data == "table.csv":
                export(f"{name}-sqlite", form, "table.db", "--inline")
                export(f"{name}-json", form, "table.json", "--transforms")

        # Another separator: Vega reads the table as delimiter-separated values.
        write("semicolons.csv", TABLE.replace(",", ";"))
        for name, kind, exprs in GRAPHS:
            form = os.path.join(work, name + ".grf")
            export(f"{name} with ;", form, "semicolons.csv", "--transforms", ("--separator", ";"))

        # An absolute --data path that the chart names by the URL its page loads.
        form = os.path.join(work, "bar_text.grf")
        chart = os.path.join(work, f"chart{len(jobs)}.vl.json")
        r = run([grf, "export", form, "--data", os.path.join(work, "table.csv"), "--transforms",
                 "--data-url", "table.csv", "-o", chart], work)
        if r.returncode != 0:
            fail(f"--data-url: exit {r.returncode}: {r.stderr.decode(errors='replace')}")
        else:
            with open(chart) as f:
                if json.load(f)["data"]["url"] != "table.csv":
                    fail("--data-url: data.url is not the URL given")
            jobs.append(("--data-url", grf_numbers(grf, work, form, "table.csv"), chart, True))

        write("utf8.csv", UTF8_TABLE)
        cases = [(e, "number", "expr.csv") for e in NUMBER_CASES]
        cases += [(e, "text", "expr.csv") for e in TEXT_CASES]
        cases += [(e, "number", "utf8.csv") for e in UTF8_NUMBER_CASES]
        cases += [(e, "text", "utf8.csv") for e in UTF8_TEXT_CASES]
        cases += [(e, kind, "expr.csv") for e, kind in random_expressions(150)]
        write("dates.csv", DATE_TABLE)
        cases += [(e, "number", "dates.csv") for e in DATE_NUMBER_CASES]
        cases += [(e, "text", "dates.csv") for e in DATE_TEXT_CASES]
        for i, (expression, kind, data) in enumerate(cases):
            exprs = ["", expression] if kind == "number" else [expression, "1"]
            form = make_form(grf, work, f"expr{i}", "bar", exprs)
            export(f"expression {expression!r} ({kind}, {data})", form, data, "--transforms")

        # Without --data the table is the user's to bind: the rows of table.csv as texts.
        header, *lines = TABLE.splitlines()
        bound = [dict(zip(header.split(","), line.split(","))) for line in lines]
        for name, kind, exprs in GRAPHS:
            form = os.path.join(work, name + ".grf")
            chart = os.path.join(work, f"chart{len(jobs)}.vl.json")
            r = run([grf, "export", form, "-o", chart], work)
            if r.returncode != 0:
                fail(f"{name} without data: exit {r.returncode}: {r.stderr.decode(errors='replace')}")
                continue
            with open(chart) as f:
                if json.load(f)["data"] != {"name": "table"}:
                    fail(f"{name} without data: the data is not named table")
            write(os.path.basename(chart) + ".table", json.dumps(bound))
            jobs.append((name + " bound", grf_numbers(grf, work, form, "table.csv"), chart, True))

        # More points than grf render draws: the same sample of 10,000.
        write("many.csv", "X,Y\n" + "".join(f"{i},{(i * 7919) % 1000}\n" for i in range(10050)))
        many = make_form(grf, work, "many", "scatter", ["X", "Y"])
        chart = os.path.join(work, "many.vl.json")
        r = run([grf, "export", many, "--data", "many.csv", "-o", chart], work)
        with open(chart) as f:
            sample = json.load(f)["data"]["values"]
        everything = set(point_rows(grf_numbers(grf, work, many, "many.csv")))
        if len(sample) != 10000 or not all((p["x"], p["series"], p["value"]) in everything for p in sample):
            fail(f"the sample of 10,050 points has {len(sample)} points, or points not in the data")

        # Many categories: the labels turned upright, and thinned where they still overlap.
        write("categories.csv", "K,V\n" + "".join(f"category {i:02},{i}\n" for i in range(40)))
        crowded = make_form(grf, work, "crowded", "bar", ["K", "V"])
        for mode in ("--inline", "--transforms"):
            export(f"crowded{mode}", crowded, "categories.csv", mode)
        crowded_charts = [chart for name, _, chart, _ in jobs if name.startswith("crowded")]

        results = run([node, script] + [chart for _, _, chart, _ in jobs], work)
        if results.returncode != 0:
            fail(f"node failed: {results.stderr.decode()}")
        lines = results.stdout.decode().splitlines()
        for (name, numbers, chart, transforms), line in zip(jobs, lines):
            # Numbers as doubles on both sides: JavaScript writes 1.2e20 as 120000000000000000000.
            check(name, numbers, json.loads(line, parse_int=float), transforms)
            check_x_type(name, chart)
        if len(lines) != len(jobs):
            fail(f"node rendered {len(lines)} of {len(jobs)} charts")
        for chart in crowded_charts:
            with open(chart + ".svg") as f:
                picture = f.read()
            if "rotate(-90)" not in picture or "rotate(0)" in picture:
                fail(f"{chart}: 40 category labels are not turned upright")

        for expression, message in UNTRANSLATABLE:
            form = make_form(grf, work, "refused", "bar", ["", expression])
            r = run([grf, "export", form, "--data", "expr.csv", "--transforms"], work)
            err = r.stderr.decode(errors='replace')
            if r.returncode != 1 or message not in err or r.stdout:
                fail(f"{expression!r}: exit {r.returncode}, {err!r}; wanted {message!r}")
            os.remove(form)

        for i, (expression, row, message) in enumerate(UTF8_REFUSED):
            form = make_form(grf, work, f"utf8_refused{i}", "bar", ["", expression])
            write(f"utf8_refused{i}.csv", "T\nabc\n" + row)
            r = run([grf, "export", form, "--data", f"utf8_refused{i}.csv", "--transforms"], work)
            err = r.stderr.decode(errors='replace')
            if r.returncode != 1 or message not in err or r.stdout:
                fail(f"{expression!r} on {row!r}: exit {r.returncode}, {err!r}; wanted {message!r}")

        form = make_form(grf, work, "plain", "bar", ["A", "B"])
        r = run([grf, "export", os.path.join(work, "bar_text.grf"), "--data", "table.db", "--transforms"], work)
        if r.returncode != 1 or b"--transforms reads CSV files only" not in r.stderr or r.stdout:
            fail(f"--transforms of an SQLite table: exit {r.returncode}, {r.stderr!r}")
        for name, content, message in REFUSED_TABLES:
            write(name + ".csv", content)
            r = run([grf, "export", form, "--data", name + ".csv", "--transforms"], work)
            err = r.stderr.decode(errors='replace')
            if r.returncode != 1 or message not in err or r.stdout:
                fail(f"table {name}: exit {r.returncode}, {err!r}; wanted {message!r}")

    print(f"{len(jobs)} exported charts rendered by Vega, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
