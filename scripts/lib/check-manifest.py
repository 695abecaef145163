#!/usr/bin/env python3
"""Checks the application manifest of a player: present as resource 1 of
type 24, well-formed XML, per-monitor DPI aware (PerMonitorV2 with the
older dpiAware fallback), common controls 6, the supported Windows
versions and asInvoker.
    check-manifest.py WINDRES PLAYER
Prints what is wrong and exits 1, or exits 0."""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

windres, player = sys.argv[1:3]
rc = subprocess.run([windres, "-i", player, "-O", "rc"], capture_output=True, text=True, errors="replace").stdout
block = re.search(r"^1 24 .*?\nBEGIN\n(.*?)\nEND", rc, re.S | re.M)
if not block:
    sys.exit(f"{player}: no manifest resource (1, type 24)")
text = "".join(
    bytes(line.strip()[1:-1].replace('""', '"'), "latin-1").decode("unicode_escape")
    for line in block.group(1).splitlines())
try:
    root = ET.fromstring(text.encode("latin-1"))
except ET.ParseError as error:
    sys.exit(f"{player}: the manifest is not well-formed XML: {error}")

def find(tag):
    return [e for e in root.iter() if e.tag.split("}")[-1] == tag]

problems = []
aware = [e.text or "" for e in find("dpiAwareness")]
if not any("PerMonitorV2" in a for a in aware):
    problems.append("no PerMonitorV2 dpiAwareness")
if not any((e.text or "").strip().lower() in ("true/pm", "per monitor") for e in find("dpiAware")):
    problems.append("no per-monitor dpiAware fallback")
if not any(e.get("name") == "Microsoft.Windows.Common-Controls" and e.get("version", "").startswith("6.")
           for e in find("assemblyIdentity")):
    problems.append("no common controls 6 dependency")
if not find("supportedOS"):
    problems.append("no supported Windows versions")
if not any(e.get("level") == "asInvoker" for e in find("requestedExecutionLevel")):
    problems.append("not asInvoker")
if problems:
    sys.exit(f"{player}: " + "; ".join(problems))
