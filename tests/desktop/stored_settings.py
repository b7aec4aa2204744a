#!/usr/bin/env python3
"""Prints the settings the app stored (quillo.settings.v1) from the web view's local storage
under the app's data folder: the SQLite files WebKit keeps, table ItemTable, values in UTF-16.

    stored_settings.py <home folder the app ran with>
"""
import pathlib
import sqlite3
import sys

KEY = "quillo.settings.v1"


def values(path):
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            for (value,) in db.execute("SELECT value FROM ItemTable WHERE key = ?", (KEY,)):
                yield value.decode("utf-16-le") if isinstance(value, bytes) else value
    except sqlite3.Error:
        return


found = [v for p in pathlib.Path(sys.argv[1]).rglob("*") if p.is_file() for v in values(p)]
if not found:
    sys.exit(1)
print(found[-1])
