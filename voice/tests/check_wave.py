"""Checks the voice files the wave test wrote with readers of their own:
Python's wave module for PCM and sox for GSM 6.10."""
import os
import subprocess
import sys
import wave

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


with wave.open(os.path.join(out, "pcm_1s.wav"), "rb") as pcm:
    check(pcm.getnchannels() == 1, "pcm: channels %d" % pcm.getnchannels())
    check(pcm.getframerate() == 8000, "pcm: rate %d" % pcm.getframerate())
    check(pcm.getsampwidth() == 1, "pcm: sample width %d" % pcm.getsampwidth())
    check(pcm.getnframes() == 8000, "pcm: frames %d" % pcm.getnframes())


def soxi(path, option):
    return subprocess.run(["soxi", option, path], capture_output=True, text=True, check=True).stdout.strip()


for name, samples in (("gsm_60s.wav", 480000), ("gsm_full.wav", 180 * 8000)):
    path = os.path.join(out, name)
    encoding = soxi(path, "-e")
    check("GSM" in encoding, "%s: encoding %s" % (name, encoding))
    check(soxi(path, "-r") == "8000", "%s: rate %s" % (name, soxi(path, "-r")))
    check(soxi(path, "-c") == "1", "%s: channels %s" % (name, soxi(path, "-c")))
    check(soxi(path, "-s") == str(samples), "%s: samples %s" % (name, soxi(path, "-s")))
    # Decoding every block proves the data chunk holds whole GSM 6.10 blocks.
    decoded = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-"],
                             capture_output=True, check=True).stdout
    check(len(decoded) == samples * 2, "%s: decoded %d bytes" % (name, len(decoded)))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
