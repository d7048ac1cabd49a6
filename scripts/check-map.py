#!/usr/bin/env python3
"""Checks the README's folder map (the first code block under "For contributors") against the tracked tree.

An entry is a line that starts with a folder (`platform/qt/`); the indented lines below it describe it. In
an entry's description, a word that ends in a slash (`fakes/`, `win32/tools/`) names a folder below the
entry, and a word with a source file's ending (`Controls.h`, `windows/make-icon.py`) a file below it. The
map must then say what is there, and nothing that is not:
- every entry and every folder and file it names exists among the tracked files;
- every tracked folder (but hidden ones) is an entry or is named in the entry it belongs to;
- every header of the program's own rooms (app/, stopwatch/, platform/...) is named, by its file name or
  its component's name, in the entry of its folder.
Prints each mismatch and exits with 1 if there is any. Run from anywhere inside the repository.
"""

import pathlib
import re
import subprocess
import sys

NAME = r"[A-Za-z0-9_.+-]+"
# A folder or a file as a word of the map: preceded by a space or an opening bracket, followed by a space,
# a punctuation mark or the end of the line.
BEFORE = r"(?:^|(?<=[\s(]))"
AFTER = r"(?=[\s,;:).]|$)"
FOLDER_WORD = re.compile(BEFORE + rf"((?:{NAME}/)+)" + AFTER)
FILE_WORD = re.compile(BEFORE + rf"((?:{NAME}/)*{NAME}\.(?:h|cpp|sh|py|cmake|in|md|txt))" + AFTER)
# The folders whose headers are components of the program, each to be named in its entry.
PROGRAM_ROOMS = ("app", "stopwatch", "platform")


def tracked_files(top):
    listing = subprocess.run(["git", "-C", str(top), "ls-files", "-z"], check=True, capture_output=True)
    return [path for path in listing.stdout.decode().split("\0") if path]


def read_map(readme):
    lines = readme.read_text(encoding="utf-8").splitlines()
    start = lines.index("## For contributors")
    opening = next(i for i in range(start, len(lines)) if lines[i].startswith("```"))
    closing = next(i for i in range(opening + 1, len(lines)) if lines[i].startswith("```"))
    entries = {}  # folder -> description
    current = None
    for line in lines[opening + 1 : closing]:
        if line and not line[0].isspace():
            folder, _, text = line.partition(" ")
            current = folder.rstrip("/")
            entries[current] = text
        elif current is not None:
            entries[current] += " " + line.strip()
    return entries


def main():
    top = pathlib.Path(
        subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True, text=True,
                       cwd=pathlib.Path(__file__).resolve().parent).stdout.strip())
    files = tracked_files(top)
    folders = {str(pathlib.PurePosixPath(path).parent) for path in files} - {"."}
    folders |= {str(parent) for folder in list(folders) for parent in pathlib.PurePosixPath(folder).parents}
    folders = {f for f in folders if f != "." and not any(part.startswith(".") for part in f.split("/"))}
    file_set = set(files)
    entries = read_map(top / "README.md")
    problems = []
    named_folders = set()

    for entry, text in entries.items():
        if entry not in folders:
            problems.append(f"{entry}/: in the map, but no such folder")
            continue
        named_folders.add(entry)
        for word in FOLDER_WORD.findall(text):
            folder = f"{entry}/{word.rstrip('/')}"
            if folder in folders:
                named_folders.add(folder)
            else:
                problems.append(f"{entry}/: names {word}, but there is no {folder}/")
        for word in FILE_WORD.findall(text):
            below = [path for path in files if path.startswith(entry + "/")]
            if f"{entry}/{word}" not in file_set and not any(path.endswith("/" + word) for path in below):
                problems.append(f"{entry}/: names {word}, but there is no such file in {entry}/")

    for folder in sorted(folders - named_folders):
        problems.append(f"{folder}/: in the tree, but not in the map")

    for path in sorted(file_set):
        parent = str(pathlib.PurePosixPath(path).parent)
        if not path.endswith(".h") or parent.split("/")[0] not in PROGRAM_ROOMS:
            continue
        name = pathlib.PurePosixPath(path).name
        stem = name[: -len(".h")]
        text = entries.get(parent)
        if text is None:
            problems.append(f"{path}: its folder {parent}/ has no entry of its own in the map")
        elif not re.search(rf"(?<![\w/]){re.escape(stem)}(?:\.h)?(?!\w)", text):
            problems.append(f"{path}: not named in the map's entry for {parent}/")

    for problem in problems:
        print(f"check-map: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
