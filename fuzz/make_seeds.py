#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the data the unit tests
already hold: the URL conformance cases, the admission and origin test tables, the
asset-resolution table and the accelerator texts. Run it again after those tables change;
the output is committed so that a fuzz run needs nothing else."""

import hashlib
import json
import pathlib
import re
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
KEY = "5f3c9a0e7b21d4c8a6f09e3b7d15c2a4e8b06f9d3a7c1e5b2d8f04a6c9e3b7d1"  # the router target's key
TOKEN = "a81f0c6e2d4b9375e1c08f6a2b7d9e34c5f1a06b8d2e7c93f4a1b05e6d8c2f97"  # its live document's token

LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def c_literal(text):
    """The bytes of a C++ string literal's body (the escapes the test files use)."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        n = text[i + 1]
        if n == "x":
            m = re.match(r"[0-9a-fA-F]+", text[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
            continue
        out += {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0"}.get(n, n.encode())
        i += 2
    return bytes(out)


def row_literals(path, first_only=True):
    """The string literals that open the rows of a test's tables ('{"...", ...}')."""
    found = []
    for line in (ROOT / path).read_text(encoding="utf-8").splitlines():
        stripped = line.strip()
        if not stripped.startswith('{"'):
            continue
        literals = LITERAL.findall(stripped)
        found += literals[:1] if first_only else literals
    return [c_literal(text) for text in found]


def write(target, seeds):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for seed in dict.fromkeys(seeds):  # distinct, in order
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    print(f"{target}: {len(list(folder.iterdir()))} seeds")


def url_cases():
    cases = json.loads((ROOT / "tests/data/wpt-url/urltestdata.json").read_text(encoding="utf-8"))
    return [case for case in cases if isinstance(case, dict)]


def utf8(text):
    return text.encode("utf-8", "surrogatepass")


def origin_seeds():
    seeds = [utf8(case["input"]) for case in url_cases()]
    seeds += [utf8(case["base"]) for case in url_cases() if case.get("base")]
    seeds += row_literals("tests/unit/context/admission_test.cpp", first_only=False)
    seeds += row_literals("tests/unit/context/origin_test.cpp")
    return [seed for seed in seeds if seed and not seed.startswith(b"plugin:")]


def local_origin_seeds():
    paths = row_literals("tests/unit/assets/local_origin_test.cpp")
    return [b"shell://localhost" + p for p in paths] + [b"http://shell.localhost" + p for p in paths] + paths


def router_seeds():
    commands = ["load_snapshot", "save_snapshot", "no_such_command", "plugin:app|version",
                "plugin:notification|notify", "plugin:notification|", "plugin:app", "plugin:image|new",
                "plugin:global-shortcut|register", "plugin:__SHELL_CHANNEL__|fetch", "PLUGIN:app|version"]
    bodies = ['"args":{}', '"args":{"json":"{}"}', '"args":[1,"x",null]', '"bytes":[0,255,7]',
              '"bytes":[300]', '"bytes":"x"', '"args":{"n":1},"options":{"headers":{}}',
              # the bridge script's own shape, and near misses of it
              '"args":{},"options":null', '"args":{"n":[1,{"s":"\\"}]},"options":null', '"args":null,"options":null',
              '"args":{},"options":null,"token":"x","options":null', '"args":{} ,"options":null']
    seeds = [f'{{"key":"{KEY}","token":"{TOKEN}","cmd":"{cmd}",{body}}}' for cmd in commands for body in bodies]
    seeds += [f'{{"key":"{KEY}","token":"{TOKEN}"}}', f'{{"key":"{KEY}","token":"{TOKEN}","cmd":7}}',
              f'{{"key":"{KEY[:63]}","token":"{TOKEN}","cmd":"load_snapshot"}}',
              f'{{"key":"{KEY}","cmd":"load_snapshot"}}', f'{{"key":"{KEY}","token":"{TOKEN[:-1]}","cmd":"x"}}',
              f'{{"key":"{KEY}","hello":true}}', f'{{"key":"{KEY}","hello":1}}', f'{{"hello":true,"key":"{KEY}"}}',
              f'{{"key":"{KEY}","hello":true,"resume":"{TOKEN}"}}', f'{{"key":"{KEY}","hello":true,"resume":7}}',
              '{"cmd":"load_snapshot","args":{}}', f'{{"key":7,"cmd":"x"}}', '["an","array"]', "not json"]
    return [seed.encode() for seed in seeds]


def json_argument_seeds():
    texts = ['{"json":"{\\"day\\":\\"2024-05-01\\"}"}', '{"json":""}', '{"json":1}', '{"json":null}',
             '{"other":"x"}', '[]', '"json"', '{"event":"tray"}', '{"event":5}',
             '{"title":"Запись","body":"Клиент","icon":"","id":7}', '{"title":"","id":2147483648}',
             '{"options":{"title":"x","actionTypeId":"t"}}', '{"id":1.5}',
             '{"notifications":[1,{"id":2},-2147483648]}', '{"notifications":[{"x":1}]}',
             '{"notifications":null}', '{"types":[{"id":"t","actions":[{"id":"a","title":"Открыть"},{"id":"b"}]},{"id":"t"}]}',
             '{"types":[{"id":1}]}', '{"types":{}}', '\x00\xff raw bytes']
    return [utf8(text) for text in texts]


def utf8_seeds():
    return [b"", b"{\"day\":\"2024-05-01\"}", "Снимок дня €𝄞".encode(), b"\xef\xbb\xbf{}", b"\xc0\xaf",
            b"\xe0\x80\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xf0\x9f\x98", b"\xff", b"\xc2", b"a\x80b"]


def accelerator_seeds():
    literals = LITERAL.findall((ROOT / "tests/unit/shell/hot_keys_test.cpp").read_text(encoding="utf-8"))
    texts = [c_literal(t) for t in literals if len(t) < 40 and "/" not in t and " " not in t.strip()]
    return texts + [b"CmdOrCtrl+N", b"CmdOrCtrl+F", b"CmdOrCtrl+1", b"CmdOrCtrl+2", b"CmdOrCtrl+T",
                    b" Alt + Shift + KeyT ", b"Ctrl+Alt+Shift+Super+F1", b"ArrowRight", b"Ctrl+\tEnd"]


if __name__ == "__main__":
    write("origin", origin_seeds())
    write("local_origin", local_origin_seeds())
    write("command_router", router_seeds())
    write("json_arguments", json_argument_seeds())
    write("utf8", utf8_seeds())
    write("accelerator", accelerator_seeds())
