# SPDX-License-Identifier: MIT
"""Puts a section into a report in place of the one of the same title, or
else before the first of the given headings that the report has (at its end
when it has none of them).

    put_section.py REPORT SECTION_FILE "## Title" ["## Next heading"]...
"""
import sys

path, section, title = sys.argv[1], open(sys.argv[2]).read(), sys.argv[3]
text = open(path).read()
if title in text:
    start = text.index(title)
    end = text.find("\n## ", start + len(title))
    text = text[:start] + (text[end + 1:] if end >= 0 else "")
for heading in sys.argv[4:]:
    at = text.find(heading)
    if at >= 0:
        text = text[:at] + section + text[at:]
        break
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
