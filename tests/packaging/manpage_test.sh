#!/usr/bin/env bash
# The manual page of the console, written by hand, against the program: every option that
# `karvelt-console --help` and each command's --help list has an entry in the page's section of
# that command (OPTIONS, RUN, MERGE, CONVERT, COMPARE) and the page has no entry
# for an option the program does not take; every script command the console knows has an entry
# under SCRIPT COMMANDS, and every command there is one the console takes. Both pages render
# without a warning.
# Usage: manpage_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
console=$build/karvelt-console
page=$build/packaging/man/karvelt-console.1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/common.sh"

check_manpage "$page" karvelt-console
check_manpage "$build/packaging/man/karvelt.1" karvelt
! grep -n '@[A-Z_]*@' "$build"/packaging/man/*.1 || fail "a placeholder left in a page"
version=$(sed -n 's/^\.TH [^ ]* 1 "[^"]*" "KARVELT \([^"]*\)".*/\1/p' "$page")
[ "$("$console" --version)" = "karvelt-console $version" ] ||
  fail "the page's version '$version' is not the program's: $("$console" --version)"

"$console" --help > "$tmp/help.txt"
for command in run merge convert compare; do "$console" $command --help > "$tmp/help-$command.txt"; done
grep -oE 'c == "[a-z][a-z-]*"' "$source/src/console/console_script.cpp" | sed 's/c == "//; s/"$//' |
  sort -u > "$tmp/commands.txt"

python3 - "$page" "$tmp" <<'EOF'
import re, sys

page, tmp = sys.argv[1], sys.argv[2]

def plain(roff):
    """The text of a roff line as it reads: no macro, fonts or quotes."""
    text = re.sub(r'^\.[A-Z]+\s*', '', roff)
    text = re.sub(r'\\f[BIRP]|\\%|\\&|\\\||"', '', text)
    return text.replace('\\-', '-').replace('\\e', '\\').strip()

# The tag of every entry (.TP, then the tag line), by the section it is in.
tags, section, lines = {}, None, open(page).read().splitlines()
for i, line in enumerate(lines):
    if line.startswith('.SH '):
        section = line[4:].strip().strip('"')
    elif line == '.TP' and i + 1 < len(lines):
        tags.setdefault(section, []).append(plain(lines[i + 1]))

def options(text):
    return set(re.findall(r'(?<![\w-])(--?[a-zA-Z][\w-]*)', text))

def help_options(path, command):
    """The options a help text lists for COMMAND (None: the program's own)."""
    block, inside = [], command is None
    for line in open(path).read().splitlines():
        if command is None:
            if line.startswith('Subcommands:'):
                break
        elif line and not line[0].isspace():
            inside = line.strip() == command
            continue
        if inside:
            block.append(line)
    found = set()
    for line in block:
        m = re.match(r'\s+(-[\w,-]+)', line)
        if m:
            found |= set(name for name in m.group(1).split(',') if name)
    return found

faults = []
for command, section, path in [(None, 'OPTIONS', 'help.txt'), ('run', 'RUN', 'help-run.txt'),
                               ('merge', 'MERGE', 'help-merge.txt'),
                               ('convert', 'CONVERT', 'help-convert.txt'),
                               ('compare', 'COMPARE', 'help-compare.txt')]:
    listed = help_options(f'{tmp}/{path}', command)
    if not listed:
        faults.append(f'{path}: no options found for {command or "the program"}')
    documented = set().union(*[options(t) for t in tags.get(section, [])])
    for o in sorted(listed - documented):
        faults.append(f'{o} of {command or "the program"} has no entry under {section}')
    for o in sorted(documented - listed):
        faults.append(f'{section} has an entry for {o}, '
                      f'which {command or "the program"} does not take')

# Script commands: a tag names one or more (separated by commas), then the arguments.
documented = set()
for tag in tags.get('SCRIPT COMMANDS', []):
    words = tag.split()
    documented.add(words[0].rstrip(','))
    for i, word in enumerate(words[:-1]):
        if word.endswith(','):
            documented.add(words[i + 1].rstrip(','))
known = set(open(f'{tmp}/commands.txt').read().split())
if len(known) < 20:
    faults.append(f'only {len(known)} commands found in console_script.cpp: {sorted(known)}')
for c in sorted(known - documented):
    faults.append(f'the script command {c} has no entry under SCRIPT COMMANDS')
open(f'{tmp}/documented.txt', 'w').write('\n'.join(sorted(documented)) + '\n')
if faults:
    sys.exit('FAIL: ' + '\n      '.join(faults))
print(f'{len(documented)} script commands and the options of every command documented')
EOF

# Each documented command, given alone to the console in an empty folder, is a command: a wrong
# argument or a missing problem is reported otherwise than a line that is not one.
mkdir "$tmp/run"
echo nonsense-command > "$tmp/script"
(cd "$tmp/run" && "$console" "$tmp/script" > out.txt 2>&1) || true
grep -q "not a command" "$tmp/run/out.txt" ||
  fail "an unknown command is not reported so: $(cat "$tmp/run/out.txt")"
while read -r command; do
  rm -rf "$tmp/run" && mkdir "$tmp/run"
  echo "$command" > "$tmp/script"
  (cd "$tmp/run" && timeout 60 "$console" "$tmp/script" < /dev/null > out.txt 2>&1) || true
  ! grep -q "not a command" "$tmp/run/out.txt" ||
    fail "the page documents $command, which the console does not take: $(cat "$tmp/run/out.txt")"
done < "$tmp/documented.txt"
echo "every documented script command is one the console takes"
