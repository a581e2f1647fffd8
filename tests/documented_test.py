#!/usr/bin/env python3
"""grf's man page and bash completion and the editor's man page say what the programs take,
both ways: every subcommand and option that a program's own --help lists is in its man page
(and for grf, offered by the completion), and every subcommand and option that a page names
in its synopsis, its commands or its options, or that the completion offers, is one the
program takes there. The synopses of grf.1 and of the README give each subcommand a line
of its own and name each of its options once, no more. The summaries of the subcommands
that read a table name every kind of table that --data-format takes. The README's function
list and the page's list of aggregates name exactly the functions of the language's
function table (read from its source), the README in the table's words. Last, the checks
are shown to catch a stale option put into a copy of the page and of the completion, an
option named twice in a copy of the synopsis, and a function missing from a copy of the
README.

    python3 tests/documented_test.py GRF GRF-PAGE COMPLETION-FILE GRFEDIT GRFEDIT-PAGE \
        README FUNCTION-TABLE-SOURCE
"""
import os
import re
import subprocess
import sys
import tempfile


def help_of(program, *words):
    return subprocess.run([program, *words, "--help"], capture_output=True, text=True,
                          check=True).stdout


def section(text, title):
    """The lines of a --help section, up to the next blank line."""
    lines = text.split(title + ":\n", 1)[1].split("\n\n", 1)[0]
    return lines.splitlines()


def options_in(help_text):
    """Each option spelling of the Options section, as -v and --verbose."""
    found = []
    for line in section(help_text, "Options"):
        names = re.split(r"[,\s]+", line.strip().split("  ")[0])
        found += [name for name in names if name.startswith("-")]
    return found


def option_groups(help_text):
    """The options of the Options section but the help flag, each as its spellings."""
    groups = []
    for line in section(help_text, "Options"):
        if re.match(r"  -", line):
            spellings = line.split()[0].split(",")
            if "--help" not in spellings:
                groups.append(spellings)
    return groups


def completions(completion_file, words):
    """What the completion offers for the words, the last one being completed."""
    script = (f'source "{completion_file}"; COMP_WORDS=({" ".join(repr(w) for w in words)}); '
              'COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _grf; printf "%s\\n" "${COMPREPLY[@]}"')
    return subprocess.run(["bash", "-c", script], capture_output=True, text=True,
                          check=True).stdout.split()


def page_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read().replace("\\-", "-")


def documents(man, option):
    return re.search(rf"^\.B[RI]? .*{re.escape(option)}(?![\w-])", man, re.M) is not None


def man_section(man, title):
    """The lines of a man page section, up to the next .SH."""
    parts = re.split(rf"^\.SH {title}\n", man, maxsplit=1, flags=re.M)
    if len(parts) < 2:
        return []
    return re.split(r"^\.SH ", parts[1], maxsplit=1, flags=re.M)[0].splitlines()


def options_named(line):
    """The option spellings a line of the page names, as -o and --output."""
    return re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*|--)(?![\w-])", line)


def page_mentions(man, program, subcommands):
    """What the page says the program takes: (command, option) pairs, command "" being the
    top level, and the subcommands it names; each with where it says so."""
    options, named = [], []
    command = None
    for line in man_section(man, "SYNOPSIS"):
        words = line.split()
        if words[:2] == [".B", program]:
            # "grf SUB" starts a subcommand's line; "grf" alone or with options, the top's.
            command = words[2] if len(words) > 2 and not words[2].startswith("-") else ""
            if command:
                named.append((command, f"SYNOPSIS: {line}"))
            words = words[3:] if command else words[2:]
            line = " ".join(words)
        if command is not None:
            options += [(command, o, f"SYNOPSIS: {line}") for o in options_named(line)]
    for line in man_section(man, "COMMANDS"):
        match = re.match(r'\.BI "(\w+)[ "]', line)
        if match:
            named.append((match.group(1), f"COMMANDS: {line}"))
            rest = line[match.end():]
            options += [(match.group(1), o, f"COMMANDS: {line}") for o in options_named(rest)]
    lines = man_section(man, "OPTIONS")
    for i, line in enumerate(lines):
        if line != ".TP" or i + 1 >= len(lines):
            continue
        item = lines[i + 1]
        # "(data, render)" under the item: the subcommands it belongs to; else the top's.
        where = []
        j = i + 2
        if j < len(lines) and lines[j].startswith(".RB ( "):
            while j < len(lines):
                where += re.findall(r"\b(\w+) [,)]", lines[j])
                if lines[j].endswith(")"):
                    break
                j += 1
        for option in options_named(item):
            for command in where or [""]:
                options.append((command, option, f"OPTIONS: {item}"))
            # The help flag is every subcommand's too.
            if not where and option in ("-h", "--help"):
                options += [(sub, option, f"OPTIONS: {item}") for sub in subcommands]
    return options, named


def stale_in_page(man, program, takes):
    """Each subcommand or option the page names that the program does not take."""
    failures = []
    page = os.path.basename(program) + ".1"
    options, named = page_mentions(man, os.path.basename(program), [c for c in takes if c])
    for command, where in named:
        if command not in takes:
            failures.append(f"{page} names a subcommand {command} that is not one ({where})")
    for command, option, where in options:
        if command in takes and option not in takes[command]:
            shown = f"{command} {option}" if command else option
            failures.append(f"{page} names {shown}, which is not an option there ({where})")
    return failures


def stale_in_completion(completion_file, takes):
    """Each subcommand or option the completion offers that grf does not take."""
    failures = []
    for word in completions(completion_file, ["grf", ""]):
        if word not in takes and word not in takes[""]:
            failures.append(f"the completion offers {word}, which grf does not take")
    for command in (c for c in takes if c):
        for option in completions(completion_file, ["grf", command, "-"]):
            if option not in takes[command]:
                failures.append(f"the completion offers {command} {option}, "
                                "which is not an option there")
    return failures


def missing(man, completion_file, editor_man, takes):
    """Each subcommand or option of the programs that the pages or the completion lack."""
    failures = []
    if not takes["grfedit"]:
        failures.append("grfedit --help lists no options")
    for option in takes["grfedit"]:
        if not documents(editor_man, option):
            failures.append(f"grfedit.1 does not document {option}")

    subcommands = [c for c in takes["grf"] if c]
    if not subcommands:
        failures.append("grf --help lists no subcommands")
    summary = takes["grf summary"]
    for sub in subcommands:
        if not re.search(rf"\b{sub}\b", summary):
            failures.append(f"grf --help's summary ({summary!r}) does not name {sub}")
    offered = completions(completion_file, ["grf", ""])
    for option in takes["grf"][""]:
        if not documents(man, option):
            failures.append(f"grf.1 does not document {option}")
    for option in ["--help", "--version"]:
        if option not in offered:
            failures.append(f"the completion does not offer {option}")

    for sub in subcommands:
        if not re.search(rf"^\.B grf {sub}\b", man, re.M):
            failures.append(f"grf.1 has no synopsis line for {sub}")
        if not re.search(rf"^\.BI? \"?{sub}\b", man, re.M):
            failures.append(f"grf.1 does not describe {sub} under COMMANDS")
        if sub not in offered:
            failures.append(f"the completion does not offer {sub}")
        sub_offers = completions(completion_file, ["grf", sub, "-"])
        for option in takes["grf"][sub]:
            if option == "-h":
                continue
            if not documents(man, option):
                failures.append(f"grf.1 does not document {sub} {option}")
            if option not in sub_offers:
                failures.append(f"the completion does not offer {sub} {option}")
    return failures


def man_synopses(man, program):
    """Each subcommand's options as the page's SYNOPSIS names them, in order, and each
    subcommand whose line does not start a line of its own."""
    synopses, run_on = {}, []
    command, previous = None, None
    for raw in man_section(man, "SYNOPSIS"):
        line = raw
        words = line.split()
        if words[:2] == [".B", program] and len(words) > 2 and not words[2].startswith("-"):
            command = words[2]
            if previous is not None and previous != ".br":
                run_on.append(command)
            synopses[command] = []
            line = " ".join(words[3:])
        elif words[:2] == [".B", program]:
            command = None
        if command is not None:
            synopses[command] += options_named(line)
        previous = raw
    return synopses, run_on


def readme_synopses(readme, subcommands):
    """Each subcommand's options as the README's synopsis of it names them: an indented
    line "grf SUB ..." and the lines indented further that go on with it."""
    synopses = {}
    lines = readme.splitlines()
    for i, line in enumerate(lines):
        match = re.match(r"^    grf (\S+)", line)
        if not match or match.group(1) not in subcommands:
            continue
        named = options_named(line[match.end():])
        for more in lines[i + 1:]:
            if not re.match(r"^     +\S", more):
                break
            named += options_named(more)
        synopses[match.group(1)] = named
    return synopses


def synopsis_failures(where, synopses, groups, takes):
    """Each option a synopsis names twice, leaves out or names though not taken there."""
    failures = []
    for command, named in synopses.items():
        for option in sorted(set(named)):
            if option not in takes[command]:
                failures.append(f"{where}'s synopsis of {command} names {option}, "
                                "which is not an option there")
            elif named.count(option) > 1:
                failures.append(f"{where}'s synopsis of {command} names {option} "
                                f"{named.count(option)} times")
        for spellings in groups[command]:
            if not any(s in named for s in spellings):
                failures.append(f"{where}'s synopsis of {command} lacks {spellings[-1]}")
    return failures


def synopses_failures(man, readme, takes):
    """What is wrong with the synopses of grf.1 and of the README."""
    synopses, run_on = man_synopses(man, "grf")
    failures = [f"grf.1's synopsis of {c} goes on from the line before it (no .br)"
                for c in run_on]
    failures += synopsis_failures("grf.1", synopses, takes["grf groups"], takes["grf"])
    readme_found = readme_synopses(readme, takes["grf groups"])
    if not readme_found:
        failures.append("the README has no synopsis of a subcommand")
    failures += synopsis_failures("the README", readme_found, takes["grf groups"], takes["grf"])
    return failures


def summary_failures(takes):
    """Each kind of table that the summary of a subcommand that needs one does not name."""
    failures = []
    for command, kinds in takes["grf formats"].items():
        summary = takes["grf summaries"][command]
        for kind in kinds + ["postgresql"]:
            if kind not in summary.lower():
                failures.append(f"grf --help's summary of {command} ({summary!r}) "
                                f"does not name {kind}")
    return failures


def stale(grf, man, completion_file, grfedit, editor_man, takes):
    return (stale_in_page(man, grf, takes["grf"]) +
            stale_in_completion(completion_file, takes["grf"]) +
            stale_in_page(editor_man, grfedit, {"": takes["grfedit"]}))


def catches_stale_copies(grf, man, completion_file, takes):
    """The failures of the checks themselves: a stale option put into a copy of the page
    and of the completion must each be reported."""
    failures = []
    doubled = man.replace(".B grf diff\n", ".B grf diff\n.RB [ --bytes ]\n", 1)
    if not any("diff names --bytes 2 times" in f
               for f in synopsis_failures("grf.1", man_synopses(doubled, "grf")[0],
                                          takes["grf groups"], takes["grf"])):
        failures.append("the check missed an option named twice in a copy of grf.1's synopsis")
    stale_page = man.replace(".SH OPTIONS\n", ".SH OPTIONS\n.TP\n.B --stale\n.RB ( data )\n"
                             "An option grf no longer takes.\n", 1)
    if not any("data --stale" in f for f in stale_in_page(stale_page, grf, takes["grf"])):
        failures.append("the check missed a stale option in a copy of grf.1")
    with open(completion_file, encoding="utf-8") as f:
        script = f.read()
    with tempfile.NamedTemporaryFile("w", suffix=".bash", encoding="utf-8") as copy:
        copy.write(script.replace('json) echo "', 'json) echo "--stale ', 1))
        copy.flush()
        if not any("json --stale" in f for f in stale_in_completion(copy.name, takes["grf"])):
            failures.append("the check missed a stale option in a copy of the completion")
    return failures


FUNCTION_ROW = re.compile(r'^\s*\{"(?P<name>[A-Z]+)", ExpressionOp::k\w+, \d+, \d+, '
                          r'FunctionKind::k(?P<kind>\w+), (?:\{\}|DatePart::k\w+), '
                          r'"(?P<meaning>.*)"\},$', re.M)


def function_table(source):
    """The rows of the function table: (name, kind, meaning)."""
    rows = [(m["name"], m["kind"], m["meaning"]) for m in FUNCTION_ROW.finditer(source)]
    return rows


def readme_functions(readme):
    """Each row of the README's table of the language's constructs: the functions its first
    cell names (`NAME(`) and its meaning."""
    lines = readme.split("| Construct | Meaning |\n", 1)[1].split("\n\n", 1)[0].splitlines()
    rows = []
    for line in lines[1:]:
        cells = line.strip("|").split(" | ", 1)
        if len(cells) == 2:
            rows.append((set(re.findall(r"`([A-Z]+)\(", cells[0])), cells[1]))
    return rows


def page_aggregates(man):
    """The aggregates the page's description of data lists."""
    listed = man.split("may use the aggregates\n", 1)[1].split("\ncomputed over", 1)[0]
    return set(re.findall(r"^\.BR? (\w+)", listed, re.M))


def functions_undocumented(readme, man, rows):
    """Each function of the table that the README or the page lacks or says otherwise, and
    each that they name and the table has not."""
    failures = []
    if not rows:
        return ["the function table has no rows"]
    documented = readme_functions(readme)
    names = {name for name, _, _ in rows}
    for name, _, meaning in rows:
        cells = [cell for named, cell in documented if name in named]
        if not cells:
            failures.append(f"README's function list does not name {name}")
        elif not any(meaning in cell for cell in cells):
            failures.append(f"README's function list does not say of {name}: {meaning!r}")
    for named, _ in documented:
        for name in sorted(named - names):
            failures.append(f"README's function list names {name}, which is no function")
    aggregates = {name for name, kind, _ in rows if kind == "Aggregate"}
    listed = page_aggregates(man)
    for name in sorted(aggregates - listed):
        failures.append(f"grf.1 does not list the aggregate {name}")
    for name in sorted(listed - aggregates):
        failures.append(f"grf.1 lists an aggregate {name} that is not one")
    return failures


def catches_missing_function(readme, man, rows):
    """The failure of the function check itself: a function dropped from a copy of the
    README, and from a copy of the page, must be reported."""
    failures = []
    lines = readme.splitlines(keepends=True)
    dropped = "".join(line for line in lines if not line.startswith("| `MEDIAN(e)` |"))
    if not any("MEDIAN" in f for f in functions_undocumented(dropped, man, rows)):
        failures.append("the check missed a function missing from a copy of the README")
    page = man.replace(".BR MEDIAN ( e )\n", "", 1)
    if not any("MEDIAN" in f for f in functions_undocumented(readme, page, rows)):
        failures.append("the check missed an aggregate missing from a copy of grf.1")
    return failures


def main():
    grf, man_page, completion_file, grfedit, editor_page, readme_file, table_file = sys.argv[1:8]
    man = page_text(man_page)
    editor_man = page_text(editor_page)
    with open(readme_file, encoding="utf-8") as f:
        readme = f.read()
    with open(table_file, encoding="utf-8") as f:
        rows = function_table(f.read())

    # What each program takes: its subcommands' options, and the top level's under "".
    top = help_of(grf)
    takes = {"grf": {"": options_in(top)}, "grfedit": options_in(help_of(grfedit)),
             "grf summary": top.splitlines()[0], "grf groups": {}, "grf summaries": {},
             "grf formats": {}}
    for line in section(top, "Subcommands"):
        sub, summary = line.split(None, 1)
        sub_help = help_of(grf, sub)
        takes["grf"][sub] = options_in(sub_help)
        takes["grf groups"][sub] = option_groups(sub_help)
        takes["grf summaries"][sub] = summary.strip()
        formats = re.search(r"--data-format TEXT:\{([^}]*)\}", sub_help)
        if formats and re.search(r"^  --data \S+ REQUIRED", sub_help, re.M):
            takes["grf formats"][sub] = formats.group(1).split(",")

    failures = (missing(man, completion_file, editor_man, takes) +
                stale(grf, man, completion_file, grfedit, editor_man, takes) +
                synopses_failures(man, readme, takes) + summary_failures(takes) +
                functions_undocumented(readme, man, rows))
    if not failures:
        failures = (catches_stale_copies(grf, man, completion_file, takes) +
                    catches_missing_function(readme, man, rows))
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"grf.1 and the completion cover exactly the {len(takes['grf']) - 1} subcommands and "
          f"their options; grfedit.1 covers exactly its {len(takes['grfedit'])} options; README "
          f"and grf.1 the {len(rows)} rows of the function table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
