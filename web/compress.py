#!/usr/bin/env python3
"""Writes the pre-compressed copies the server sends: compress.py FOLDER FILE... writes FILE.gz
(gzip, always) and FILE.br (Brotli, where the machine has the `brotli` command) beside each
file. A copy that would not be smaller is left out, so the server sends the file itself. The
page (index.html) gets the code's and the data's sizes for its progress bar and the loading
screen's first."""
import gzip
import os
import re
import shutil
import subprocess
import sys


def write_if_smaller(target, data, size):
    if len(data) >= size:
        if os.path.exists(target):
            os.remove(target)
        return
    tmp = target + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, target)


def sent(path):
    """What sending a file costs: its smallest copy."""
    return min(os.path.getsize(p) for p in (path, path + ".br", path + ".gz") if os.path.exists(p))


def write_sizes(folder):
    """The page's progress bar weighs the code and the data by their sizes (index.html: @sizes@)."""
    page = os.path.join(folder, "index.html")
    wasm, data = os.path.join(folder, "skybus.wasm"), os.path.join(folder, "skybus.data")
    rest = os.path.join(folder, "skybus-rest.data")
    sizes = "var sizes = { wasm: %d, wasmSent: %d, data: %d, dataSent: %d, rest: %d }; // @sizes@" % (
        os.path.getsize(wasm), sent(wasm), os.path.getsize(data), sent(data), os.path.getsize(rest))
    with open(page, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"var sizes = .*// @sizes@", sizes, text)
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    brotli = shutil.which("brotli")
    # The code and the data first: the page learns their sizes before it is compressed itself.
    names.sort(key=lambda n: n == "index.html")
    for name in names:
        if name == "index.html":
            write_sizes(folder)
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            data = f.read()
        # mtime 0: the same build gives the same bytes.
        write_if_smaller(path + ".gz", gzip.compress(data, compresslevel=9, mtime=0), len(data))
        if brotli:
            packed = subprocess.run([brotli, "-c", "-q", "11", path], check=True, stdout=subprocess.PIPE).stdout
            write_if_smaller(path + ".br", packed, len(data))
        elif os.path.exists(path + ".br"):
            os.remove(path + ".br") # never a stale copy from a machine that had it


if __name__ == "__main__":
    main()
