#!/usr/bin/env python3
"""Makes the sounds of the default game folder: the effects in sfx/, the
streamed clips in snd/ and the front-end tune in music/.

A sound is made again only when its entry (or the tool that makes it) has
changed since it was last made, so an unchanged table is not spoken again.
Without espeak-ng the spoken sounds are left out; the game skips missing
clips.
"""
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile


def read_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                rows.append(line.split(None, 2))
    return rows


def read_teams(path):
    teams = []
    pattern = re.compile(r'^TEAM\((\d+),\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)"\)')
    with open(path) as f:
        for line in f:
            m = pattern.match(line.strip())
            if m:
                teams.append({"id": int(m.group(1)), "place": m.group(2), "club": m.group(5)})
    return sorted(teams, key=lambda t: t["id"])


def expand_clips(rows, teams):
    """(clip id, kind, argument) for every clip of the table."""
    clips = []
    for row in rows:
        if row[0] in ("@clubs", "@teams"):
            first, kind, text = row[1].split(None, 1)[0], row[2].split(None, 1)[0], row[2].split(None, 1)[1]
            for t in teams:
                if row[0] == "@clubs" and t["id"] >= 28:
                    continue
                clips.append((int(first) + t["id"], kind, text.format(place=t["place"], club=t["club"])))
        else:
            clips.append((int(row[0]), row[1], row[2]))
    return clips


def digest(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(str(p).encode())
        h.update(b"\0")
    return h.hexdigest()


def tool_stamp(path):
    """The tool's contents: relinking it unchanged makes nothing again."""
    if not path or not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def speak(espeak, text, out_wav):
    subprocess.run([espeak, "-v", "en-us", "-s", "165", "-w", out_wav, text], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def to_game_rate(sox, wav, tmp):
    """espeak-ng speaks at 22050 Hz mono already; sox makes sure of it."""
    if not sox:
        return wav
    out = os.path.join(tmp, "rate.wav")
    subprocess.run([sox, wav, "-r", "22050", "-c", "1", "-b", "16", out], check=True)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--effects", required=True)
    ap.add_argument("--clips", required=True, action="append")
    ap.add_argument("--teams", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--fadwrite", required=True)
    ap.add_argument("--wavwrite", required=True)
    ap.add_argument("--soundsynth", required=True)
    ap.add_argument("--espeak", default="")
    ap.add_argument("--sox", default="")
    a = ap.parse_args()

    espeak = a.espeak if a.espeak and os.path.exists(a.espeak) else ""
    if not espeak:
        print("espeak-ng not found: the spoken sounds are left out of the game folder "
              "(install the Debian package espeak-ng)", file=sys.stderr)
    for d in ("sfx", "snd", "music"):
        os.makedirs(os.path.join(a.out, d), exist_ok=True)
    manifest_path = os.path.join(a.out, "snd", "sounds.manifest")
    try:
        with open(manifest_path) as f:
            manifest = json.load(f)
    except (OSError, ValueError):
        manifest = {}

    jobs = []  # (output path, kind, argument, seed, writer)
    for name, kind, arg in read_table(a.effects):
        jobs.append((os.path.join("sfx", name), kind, arg, 1, "wav"))
    clip_rows = [row for path in a.clips for row in read_table(path)]
    for clip, kind, arg in expand_clips(clip_rows, read_teams(a.teams)):
        seed = 1
        if kind == "crowd":
            recipe, seed = arg.split()
            arg, seed = "crowd_" + recipe, int(seed)
        jobs.append((os.path.join("snd", "sfx%04d.fad" % clip), kind, arg, seed, "fad"))
    jobs.append((os.path.join("music", "mn_exib.fad"), "synth", "tune", 1, "fad"))

    tools = {"say": digest(tool_stamp(espeak), tool_stamp(a.fadwrite), tool_stamp(a.wavwrite)),
             "synth": digest(tool_stamp(a.soundsynth)), "crowd": digest(tool_stamp(a.soundsynth))}
    made = skipped = left_out = 0
    with tempfile.TemporaryDirectory() as tmp:
        for rel, kind, arg, seed, writer in jobs:
            out = os.path.join(a.out, rel)
            key = digest(kind, arg, seed, tools[kind])
            if manifest.get(rel) == key and os.path.exists(out):
                skipped += 1
                continue
            if kind == "say":
                if not espeak:
                    left_out += 1
                    continue
                wav = os.path.join(tmp, "say.wav")
                speak(espeak, arg, wav)
                wav = to_game_rate(a.sox, wav, tmp)
                tool = a.fadwrite if writer == "fad" else a.wavwrite
                subprocess.run([tool, wav, out], check=True)
            else:
                subprocess.run([a.soundsynth, arg, out, str(seed)], check=True)
            manifest[rel] = key
            made += 1
    with open(manifest_path, "w") as f:
        json.dump(manifest, f, indent=0, sort_keys=True)
    print("sounds: %d made, %d unchanged, %d left out" % (made, skipped, left_out))


if __name__ == "__main__":
    main()
