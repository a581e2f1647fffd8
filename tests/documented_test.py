#!/usr/bin/env python3
"""Every subcommand and option that grf's own --help lists is in its man page and is
offered by its bash completion, and every option of the editor's --help is in its page.

    python3 tests/documented_test.py GRF GRF-PAGE COMPLETION-FILE GRFEDIT GRFEDIT-PAGE
"""
import re
import subprocess
import sys


def help_of(grf, *words):
    return subprocess.run([grf, *words, "--help"], capture_output=True, text=True,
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


def main():
    grf, man_page, completion_file, grfedit, editor_page = sys.argv[1:6]
    man = page_text(man_page)
    failures = []

    editor_man = page_text(editor_page)
    editor_options = options_in(help_of(grfedit))
    if not editor_options:
        failures.append("grfedit --help lists no options")
    for option in editor_options:
        if not documents(editor_man, option):
            failures.append(f"grfedit.1 does not document {option}")

    top = help_of(grf)
    subcommands = [line.split()[0] for line in section(top, "Subcommands")]
    if not subcommands:
        failures.append("grf --help lists no subcommands")
    offered = completions(completion_file, ["grf", ""])
    for option in options_in(top):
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
        for option in options_in(help_of(grf, sub)):
            if option == "-h":
                continue
            if not documents(man, option):
                failures.append(f"grf.1 does not document {sub} {option}")
            if option not in sub_offers:
                failures.append(f"the completion does not offer {sub} {option}")

    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"grf.1 and the completion cover {len(subcommands)} subcommands and their options; "
          f"grfedit.1 covers {len(editor_options)} options")
    return 0


if __name__ == "__main__":
    sys.exit(main())
