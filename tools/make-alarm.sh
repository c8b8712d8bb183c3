#!/usr/bin/env bash
# Makes the default alarm sound: two alternating tones, then a pause; the player loops it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../assets/audio"
sox -n -r 44100 -c 1 -C 128 defaultAlarm.mp3 \
  synth 0.25 square 880 synth 0.25 square 660 : synth 0.25 square 880 : synth 0.25 square 660 : synth 1 sine 0 vol 0.4
