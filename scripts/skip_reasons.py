#!/usr/bin/env python3
"""Each test that a ctest run did not run, with the reason it gave.

    skip_reasons.py JUNIT_XML...

Reads the files of `ctest --output-junit` and prints one line a test that was
skipped or not run: "NAME: REASON". The reason is the test's own line about
it (a GoogleTest skip's message, a script's "SKIPPED: ..."), or else what
ctest says (a skip code, a missing program, a disabled test).
"""
import re
import sys
import xml.etree.ElementTree as ET

# A script's "SKIPPED: why", "skipped: why", "SKIP: why"; Qt Test's "SKIP   : test() why".
SKIP_LINE = re.compile(r'\bSKIP(PED)?\b\s*\]?\s*:?\s*(?P<why>.*)', re.IGNORECASE)
# GoogleTest: "file:line: Skipped" (or "file(line): Skipped"), the message on the lines after it.
GTEST_SKIP = re.compile(r'^\S+[:(]\d+\)?: Skipped$')
GTEST_RESULT = re.compile(r'^\[  SKIPPED \] \S+ \(\d+ ms\)$')


def reason(output, fallback):
    lines = [line.strip() for line in output.splitlines()]
    for at, line in enumerate(lines):
        if GTEST_SKIP.match(line):
            # The message's lines, up to GoogleTest's next line of its own.
            message = []
            for text in lines[at + 1:]:
                if not text or text.startswith('['):
                    break
                message.append(text)
            if message:
                return ' '.join(message)
    for line in lines:
        if GTEST_RESULT.match(line):
            continue
        match = SKIP_LINE.search(line)
        if match and match.group('why'):
            return match.group('why')
    return fallback or 'no reason given'


def main(paths):
    for path in paths:
        try:
            suite = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as error:
            print(f'{path}: unreadable ({error})')
            continue
        for case in suite.iter('testcase'):
            status = case.get('status')
            if status not in ('notrun', 'disabled'):
                continue
            skipped = case.find('skipped')
            fallback = skipped.get('message') if skipped is not None else status
            output = case.findtext('system-out') or ''
            print(f"{case.get('name')}: {reason(output, fallback)}")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
