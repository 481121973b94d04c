"""A benchmark run's sections go into docs/benchmarks.md in their places,
stamped; every section the run did not take stays as it was."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench", "lib"))
import merge_sections  # noqa: E402

OLD = """# Benchmarks

Old preamble.

## Machine

_Taken 2026-01-01 10:00 UTC, commit 1111111._

old machine

## Start-up and memory

old start-up

## The update check's two requests

old update

### The pool lent to one request at a time

a note of an earlier change

## Flash first frame

Taken apart from `bench/run_all`.

```
## Machine
```

## Windows program under Wine

old windows

### Machine

old windows machine
"""

RUN = """# Benchmarks

New preamble.

## Machine

new machine

## Start-up and memory

new start-up

## The update check's two requests

new update

## A new section

new figures
"""

STAMP = "2026-12-18 15:00 UTC, commit abcdef0"


def headings(text):
    found, fenced = [], False
    for line in text.splitlines():
        fenced = fenced != line.startswith("```")
        if line.startswith("#") and not fenced:
            found.append(line)
    return found


def section(text, heading):
    lines = text.splitlines()
    start = lines.index(heading) + 1
    end, fenced = start, False
    while end < len(lines):
        fenced = fenced != lines[end].startswith("```")
        if lines[end].startswith("##") and not fenced:
            break
        end += 1
    return "\n".join(lines[start:end]).strip()


class MergeTest(unittest.TestCase):
    def setUp(self):
        self.merged = merge_sections.merge(OLD, RUN, STAMP)

    def test_sections_not_taken_stay_in_their_places(self):
        self.assertEqual(headings(self.merged), [
            "# Benchmarks", "## Machine", "## Start-up and memory", "## The update check's two requests",
            "### The pool lent to one request at a time", "## Flash first frame", "## Windows program under Wine",
            "### Machine", "## A new section"])
        self.assertEqual(section(self.merged, "### The pool lent to one request at a time"),
                         "a note of an earlier change")
        # A line of output that looks like a run's heading is no heading.
        self.assertIn("```\n## Machine\n```", section(self.merged, "## Flash first frame"))
        self.assertEqual(section(self.merged, "## Windows program under Wine"), "old windows")
        self.assertEqual(section(self.merged, "### Machine"), "old windows machine")

    def test_sections_taken_are_replaced_and_stamped_once(self):
        for heading, body in (("## Machine", "new machine"), ("## Start-up and memory", "new start-up"),
                              ("## A new section", "new figures")):
            with self.subTest(heading=heading):
                self.assertEqual(section(self.merged, heading), f"_Taken {STAMP}._\n\n{body}")
        self.assertNotIn("1111111", self.merged)
        self.assertIn("New preamble.", self.merged)
        self.assertNotIn("Old preamble.", self.merged)

    def test_a_second_run_gives_the_same_page(self):
        self.assertEqual(merge_sections.merge(self.merged, RUN, STAMP), self.merged)

    def test_a_first_run_is_the_run_itself_stamped(self):
        merged = merge_sections.merge("", RUN, STAMP)
        self.assertEqual(headings(merged), headings(RUN))


if __name__ == "__main__":
    unittest.main()
