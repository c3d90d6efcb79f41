#!/usr/bin/env bash
# Spectrograms of the six wave files and of a protected minute as the saver mixes it (the
# thunder, then the shotgun and the scream over the background, at full volume), for looking at.
#   scripts/sound-artefacts.sh GRIMSAVER SHARE_DIR OUT_DIR
# Writes OUT_DIR/sound-NAME.png for each wave, OUT_DIR/sound-protected-minute.wav and its
# picture. Ends with status 77 (skipped) without sox, 1 when the minute reaches full scale.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 GRIMSAVER SHARE_DIR OUT_DIR" >&2
  exit 2
fi
binary=$1
share=${2%/}/
out=$3
if ! command -v sox >/dev/null 2>&1; then
  echo "sox is not installed: no spectrograms" >&2
  exit 77
fi
mkdir -p "$out"

for name in thunder backgrnd scream shotgun telenear telefar; do
  width=800
  [ "$name" = backgrnd ] && width=1600
  sox "$share$name.wav" -n spectrogram -x "$width" -t "$name.wav" -c "grimsaver" \
    -o "$out/sound-$name.png"
done

# One headless run with every sound on and a password: a key during the thunder brings the
# shotgun and the prompt, a wrong password the scream.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkdir -m 700 "$run/config" "$run/config/grimsaver" "$run/runtime"
cat >"$run/config/grimsaver/Unofficial Grimvault Screen Saver.ini" <<EOF
[Preferences]
Path=$share
SoundEnabled=1
Thunder=1
BackgroundNoise=1
SoundEffects=1
Volume=4000
PWProtected=1
Password=4225
EOF
chmod 600 "$run/config/grimsaver/"*.ini
cat >"$run/script.txt" <<'EOF'
at 20000
key A
at 22500
type wrong
key ENTER
EOF
minute="$out/sound-protected-minute.wav"
rm -f "$minute"
env -i PATH="$PATH" HOME="$run" XDG_CONFIG_HOME="$run/config" XDG_RUNTIME_DIR="$run/runtime" \
  GRIMSAVER_DEVICE=headless GRIMSAVER_SCRIPT="$run/script.txt" GRIMSAVER_TIME_LIMIT=60000 \
  GRIMSAVER_TRACE="$run/trace.txt" GRIMSAVER_AUDIO_OUT="$minute" "$binary" /s
for sound in thunder shotgun scream backgrnd; do
  if ! grep -q "sound.play file=.*$sound.wav" "$run/trace.txt"; then
    echo "the minute did not play $sound.wav" >&2
    exit 1
  fi
done
sox "$minute" -n remix 1 spectrogram -x 1600 -t "protected minute, as mixed" -c "grimsaver" \
  -o "$out/sound-protected-minute.png"

stats=$(sox "$minute" -n stats 2>&1)
echo "$stats" | grep -E '^(Pk lev dB|RMS lev dB|Length s)'
peak=$(echo "$stats" | awk '/^Pk lev dB/ {print $4}')
if awk -v p="$peak" 'BEGIN { exit !(p >= -0.01) }'; then
  echo "the protected minute reaches full scale" >&2
  exit 1
fi
