"""Python's configparser reads the INI files settings blocks write, and
settings blocks read the files configparser writes."""
import configparser
import os
import subprocess
import sys
import tempfile

tool = sys.argv[1]
failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


with tempfile.TemporaryDirectory() as d:
    ours = os.path.join(d, "ours.ini")
    subprocess.run([tool, "write", ours], check=True)
    cp = configparser.ConfigParser()
    with open(ours) as f:
        cp.read_file(f)
    expect("sections", cp.sections(), ["MODE_FILE", "MODE_0"])
    expect("NumModes", cp["MODE_FILE"].getint("NumModes"), 1)
    expect("Version", cp["MODE_FILE"].getint("Version"), -3)
    expect("Width", cp["MODE_0"].getint("width"), 640)
    expect("floatRate text", cp["MODE_0"]["floatRate"], "59.500000")
    expect("floatRate", cp["MODE_0"].getfloat("floatRate"), 59.5)
    expect("doublePrecise", cp["MODE_0"].getfloat("doublePrecise"), 0.125)
    expect("Depth", cp["MODE_0"].getint("Depth"), 16)

    theirs = os.path.join(d, "theirs.ini")
    cp = configparser.ConfigParser()
    cp.optionxform = str  # keep the keys' case
    cp["MODE_FILE"] = {"NumModes": "2", "Version": "7"}
    cp["MODE_0"] = {"Width": "320", "Height": "-200", "floatRate": "29.97", "doublePrecise": "0.1"}
    with open(theirs, "w") as f:
        f.write("; written by configparser\n")
        cp.write(f)  # "key = value" with blanks; Depth is missing
    out = subprocess.run([tool, "read", theirs], check=True, capture_output=True, text=True).stdout
    got = dict(line.split("=", 1) for line in out.splitlines())
    want = {
        "MODE_FILE.NumModes": "2",
        "MODE_FILE.Version": "7",
        "MODE_0.Width": "320",
        "MODE_0.Height": "-200",
        "MODE_0.floatRate": "29.969999",  # as a float holds it
        "MODE_0.doublePrecise": "0.100000000",
        "MODE_0.Depth": "0",
    }
    expect("values read", got, want)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
