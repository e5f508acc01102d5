# Puts a section into a report in place of the one under the same title,
# or before "## Reproducing" when the report has none.
#   put_section.py REPORT SECTION_FILE
import sys

path, section = sys.argv[1], open(sys.argv[2]).read()
title = section.split("\n", 1)[0]
text = open(path).read()
if title in text:
    start = text.index(title)
    end = text.find("\n## ", start + len(title))
    text = text[:start] + (text[end + 1:] if end >= 0 else "")
at = text.find("## Reproducing")
text = text[:at] + section + text[at:] if at >= 0 else text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
