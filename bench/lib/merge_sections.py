#!/usr/bin/env python3
"""Puts the sections of one benchmark run into docs/benchmarks.md without
losing the sections that run did not take.

A section is a heading of level 2 or 3 ("## ", "### ") with the text up to the
next such heading. Each section of the run replaces the section of the same
heading where it stands, stamped with the run's date and commit; sections of
the old file that the run did not take stay as they were, with their own
stamps; new ones go at the end. The text before the first section is the
run's.

Usage: merge_sections.py OLD NEW STAMP  (the merged file on standard output;
OLD may be missing)
"""
import re
import sys

HEADING = re.compile(r"^#{2,3} ")


def split(text):
    """(preamble, [(key, heading, body lines)]) in file order; a key is the
    heading with the level-2 heading it stands under."""
    preamble, sections = [], []
    parent = ""
    fenced = False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        if HEADING.match(line) and not fenced:
            if line.startswith("## "):
                parent = line
            sections.append(((parent, line), line, []))
        elif sections:
            sections[-1][2].append(line)
        else:
            preamble.append(line)
    return preamble, sections


def stamped(heading, body, stamp):
    lines = list(body)
    while lines and not lines[0].strip():
        lines.pop(0)
    return heading, ["", f"_Taken {stamp}._", ""] + lines


def merge(old_text, new_text, stamp):
    _, old_sections = split(old_text)
    preamble, new_sections = split(new_text)
    taken = {key: stamped(heading, body, stamp) for key, heading, body in new_sections}
    merged, placed = [], set()
    for key, heading, body in old_sections:
        if key in taken and key not in placed:
            merged.append(taken[key])
            placed.add(key)
        elif key not in taken:
            merged.append((heading, body))
    merged += [taken[key] for key, _, _ in new_sections if key not in placed]
    out = list(preamble)
    for heading, body in merged:
        out.append(heading)
        out.extend(body)
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    old_path, new_path, stamp = sys.argv[1:4]
    try:
        with open(old_path, encoding="utf-8") as f:
            old_text = f.read()
    except FileNotFoundError:
        old_text = ""
    with open(new_path, encoding="utf-8") as f:
        new_text = f.read()
    sys.stdout.write(merge(old_text, new_text, stamp))


if __name__ == "__main__":
    main()
