#!/usr/bin/env python3
"""Checks what the built zorvane_desktop.exe carries: the GUI subsystem, the
two GPU exports with the value 1, the icon group, the version block and the
manifest. Prints 'N passed, N failed'.

Usage: check_binary.py zorvane_desktop.exe
"""
import struct
import sys

import pefile

failures = []
passed = 0


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)
        print("FAILED:", what)


def resource(pe, type_id, name_id):
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if t.id != type_id:
            continue
        for n in t.directory.entries:
            if n.id == name_id or name_id is None:
                lang = n.directory.entries[0]
                return pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return None


def main(path):
    pe = pefile.PE(path)
    check(pe.OPTIONAL_HEADER.Subsystem == 2, "GUI subsystem")
    check(pe.FILE_HEADER.Machine == 0x8664, "x86-64")

    exports = {e.name.decode(): e.address for e in pe.DIRECTORY_ENTRY_EXPORT.symbols}
    for name in ("NvOptimusEnablement", "AmdPowerXpressRequestHighPerformance"):
        check(name in exports, f"export {name}")
        if name in exports:
            value = struct.unpack("<I", pe.get_data(exports[name], 4))[0]
            check(value == 1, f"{name} is 1 (found {value})")

    group = resource(pe, 14, 32512)  # RT_GROUP_ICON
    check(group is not None, "icon group 32512")
    if group:
        _, _, count = struct.unpack_from("<HHH", group)
        entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        sizes = [e[0] or 256 for e in entries]
        check(sizes == [32, 16, 24, 48, 64, 256], f"icon sizes {sizes}")
        check(all(e[5] == 32 for e in entries), "32-bit icon images")
        check(all(e[0] == e[1] for e in entries), "square icon images")

    fixed = pe.VS_FIXEDFILEINFO[0]
    check((fixed.FileVersionMS, fixed.FileVersionLS) == (0x00010000, 0), "file version 1.0.0.0")
    check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x00010000, 0), "product version 1.0.0.0")
    check(fixed.FileOS == 0x00040004, "VOS_NT_WINDOWS32")
    check(fixed.FileType == 1, "VFT_APP")
    check(fixed.FileFlags == 0, "no flags")

    tables = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
    check(list(tables) == ["000004b0"], f"one string block 000004b0 ({list(tables)})")
    strings = tables.get("000004b0", {})
    expected = {
        "CompanyName": "Tessaly Works",
        "FileDescription": "Zorvane",
        "FileVersion": "1.0.0",
        "ProductName": "Zorvane",
        "ProductVersion": "1.0.0",
    }
    for key, value in expected.items():
        check(strings.get(key) == value, f"{key} = {value!r} (found {strings.get(key)!r})")
    check(bool(strings.get("LegalCopyright")), "LegalCopyright present")

    manifest = resource(pe, 24, 1)  # RT_MANIFEST
    check(manifest is not None, "manifest")
    if manifest:
        text = manifest.decode("utf-8")
        check('name="Microsoft.Windows.Common-Controls"' in text, "Common-Controls dependency")
        check('version="6.0.0.0"' in text, "Common-Controls 6.0.0.0")

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
