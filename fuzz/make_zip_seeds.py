#!/usr/bin/env python3
# Writes the seed corpus of the zip unpacking target (fuzz/corpus/unpack_zip/):
# small archives shaped like a plugin package, and the hostile shapes the
# unpacker must refuse. Run it again after changing the list.
import io
import os
import stat
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "unpack_zip")


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.create_system = 3  # unix, so the mode bits below are read
            info.external_attr = mode << 16
            z.writestr(info, data)
    return buffer.getvalue()


FILE = stat.S_IFREG | 0o644
FOLDER = stat.S_IFDIR | 0o755
LINK = stat.S_IFLNK | 0o777

SEEDS = {
    "plugin-package.zip": archive([
        ("Varonel/", b"", FOLDER),
        ("Varonel/version.txt", b"1.4.2\n", FILE),
        ("Varonel/win_x64/Varonel.xpl", b"\x7fELF" + bytes(200), FILE),
        ("Varonel/resources/readme.txt", b"lights\n" * 40, FILE),
    ]),
    "stored.zip": archive([("a.txt", b"stored, not deflated\n", FILE)], zipfile.ZIP_STORED),
    "dot-dot.zip": archive([("../escape.txt", b"out\n", FILE)]),
    "absolute.zip": archive([("/tmp/absolute.txt", b"out\n", FILE)]),
    "symlink.zip": archive([("link", b"../../etc/passwd", LINK), ("link/inside.txt", b"x\n", FILE)]),
    "file-then-folder.zip": archive([("a", b"file\n", FILE), ("a/b.txt", b"under a file\n", FILE)]),
    "bomb.zip": archive([("zeros.bin", bytes(9 << 20), FILE)]),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
