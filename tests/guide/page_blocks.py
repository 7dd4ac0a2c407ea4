"""Runs the blocks of one language of a page of docs/ as a reader runs them: in the page's order,
in one session of that language (bash, python or R), in a copy of examples/. Each block must
print what the ```text block after it shows (one that has none prints nothing), every picture the
page shows as ![...](NAME.svg) must be drawn again by the blocks with the same points, and every
decimal number of the page's prose must be one that an output it shows holds.

usage: page_blocks.py PAGE LANGUAGE INTERPRETER
  LANGUAGE sh, python or r; INTERPRETER the bash, python3 or R that runs its blocks. The
  console, the Python package and the R package are found on PATH, PYTHONPATH and R_LIBS."""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import xml.etree.ElementTree as ET

FENCE = re.compile(r"^( *)```(\w*)\n(.*?)^\1```\n", re.M | re.S)
MARKER = "@@karvelt-page-block-%d@@"
CODE = {"sh", "python", "r"}
NUMBER = re.compile(r"(?<![\w.])\d+\.\d+(?![\w.])")


def blocks(page):
    """(line, language, code, the output shown or None) of each code block."""
    fences = list(FENCE.finditer(page))
    found, outputs = [], set()
    for i, m in enumerate(fences):
        language = m.group(2)
        line = page.count("\n", 0, m.start()) + 1
        if language == "text":
            before = page[:m.start()].rstrip("\n").rsplit("\n", 1)[-1]
            if i not in outputs and not before.startswith("<!-- file:"):
                fail("line %d: a text block that no block before it prints" % line)
            continue
        if language not in CODE:
            fail("line %d: a ```%s block, which no test runs" % (line, language))
        shown = None
        if i + 1 < len(fences) and fences[i + 1].group(2) == "text":
            before = page[:fences[i + 1].start()].rstrip("\n").rsplit("\n", 1)[-1]
            if not before.startswith("<!-- file:"):
                shown = textwrap.dedent(fences[i + 1].group(3))
                outputs.add(i + 1)
        found.append((line, language, textwrap.dedent(m.group(3)), shown))
    return found


def session(language, code_blocks):
    """The script that runs the blocks in turn, printing a marker line before each."""
    if language == "sh":
        parts = ["set -e -o pipefail"]
        for line, code in code_blocks:
            parts += ["echo '%s'" % (MARKER % line), code]
        return "\n".join(parts) + "\n"
    if language == "python":
        return ("import sys\nnamespace = {'__name__': '__main__'}\n"
                "for line, code in %r:\n"
                "    print(%r %% line, flush=True)\n"
                "    exec(compile(code, 'block at line %%d' %% line, 'exec'), namespace)\n"
                "    sys.stdout.flush()\n" % (code_blocks, MARKER))
    parts = []
    for line, code in code_blocks:
        parts += ['cat("%s\\n")' % (MARKER % line), code]
    return "\n".join(parts) + "\n"


def command(language, interpreter, script):
    if language == "sh":
        return [interpreter, str(script)]
    if language == "python":
        return [interpreter, str(script)]
    return [interpreter, "--vanilla", "-s", "-f", str(script)]


def lines(text):
    return [l.rstrip() for l in text.strip("\n").splitlines()] if text.strip() else []


def marks(path):
    """The error points (circles) and RF points (8-pixel squares) of a k plot's SVG."""
    out = []
    for e in ET.parse(path).iter():
        tag = e.tag.rsplit("}", 1)[-1]
        if tag == "circle":
            out.append(("circle", float(e.get("cx")), float(e.get("cy"))))
        elif tag == "rect" and e.get("width") == "8":
            out.append(("square", float(e.get("x")), float(e.get("y"))))
    return out


failures = []


def fail(message):
    failures.append(message)


def main():
    page_path, language, interpreter = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    if language not in CODE:
        sys.exit("the language is sh, python or r, not %s" % language)
    page = page_path.read_text()
    found = blocks(page)
    mine = [(line, code) for line, lang, code, _ in found if lang == language]
    if not mine:
        fail("the page has no %s block" % language)
    shown = {line: text for line, lang, _, text in found if lang == language}

    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp) / "examples"
        folder.mkdir()
        for f in (page_path.parent.parent / "examples").iterdir():
            if f.is_file():
                shutil.copy(f, folder / f.name)
        script = pathlib.Path(tmp) / "session"
        script.write_text(session(language, mine))
        done = subprocess.run(command(language, interpreter, script), cwd=folder,
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            fail("the %s blocks ended with status %d:\n%s\n%s"
                 % (language, done.returncode, done.stdout[-3000:], done.stderr[-3000:]))
        pieces = re.split(r"^@@karvelt-page-block-(\d+)@@\n", done.stdout, flags=re.M)
        if lines(pieces[0]):
            fail("printed before the first block:\n" + pieces[0])
        printed = {int(pieces[i]): pieces[i + 1] for i in range(1, len(pieces) - 1, 2)}
        for line, _ in mine:
            if line not in printed:
                fail("the block at line %d did not run" % line)
                continue
            want = lines(shown[line]) if shown[line] is not None else []
            if lines(printed[line]) != want:
                fail("the block at line %d printed\n%s\nwhere the page shows\n%s"
                     % (line, printed[line], "\n".join(want)))

        for name in re.findall(r"!\[[^\]]*\]\(([^)\s]+\.svg)\)", page):
            drawn = folder / name
            if not drawn.exists():
                fail("the %s blocks drew no %s" % (language, name))
                continue
            if not (page_path.parent / name).exists():
                fail("the page shows %s, which is not beside it" % name)
                continue
            want = marks(page_path.parent / name)
            if not want or marks(drawn) != want:
                fail("%s as the %s blocks draw it has other points than the page's:\n%s\n%s"
                     % (name, language, marks(drawn), want))

    # The prose quotes only numbers that an output shown holds.
    prose = re.sub(r"<!--.*?-->", "", FENCE.sub("", page), flags=re.S)
    held = {float(n) for _, _, _, text in found if text for n in NUMBER.findall(text)}
    for n in NUMBER.findall(prose):
        if float(n) not in held:
            fail("the prose quotes %s, which no output shown holds" % n)

    for f in failures:
        print("%s: %s" % (page_path.name, f), file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
