#!/usr/bin/env bash
# End-to-end tests of the program on the SDL device under Xvfb. Usage: run.sh TEST
# Each test compares what the real display shows with the headless device's pictures.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"

# Positions within the settings window (from its design; the window itself is found on the
# display, so only these offsets are fixed).
SETUP_OK=(51 415)
SETUP_ABOUT=(291 415)
SETUP_ORDER=(214 133)
SETUP_PASSWORD_CHECK=(41 175)
SETUP_SET_PASSWORD=(252 175)
SETUP_ENABLE_SOUND=(29 237)
SETUP_CANCEL=(131 415)

# The saver is up and shows the hall over the whole screen, under a window manager too: the
# same picture as the headless device, apart from what moves (flames, souls, the runner, a
# flash of lightning).
test_saver_scene() {
  setup_run
  start_program /s
  wait_frames 10
  screenshot saver
  pointer_hidden || fail "the pointer is shown over the saver"
  local geo
  geo=$(window_geometry "$SAVER_TITLE")
  [ "$geo" = "${W}x${H}+0+0" ] || fail "the saver's window is at $geo, not over the screen"
  [ "$(probe top "$SAVER_TITLE")" = yes ] || fail "a window stands above the saver"
  local mean
  mean=$(convert "$WORK/shots/saver.png" -colorspace Gray -format '%[fx:int(mean*1000)]' info:)
  [ "$mean" -gt 20 ] || fail "the screen is black (mean brightness $mean/1000)"
  headless 'at 1500\nsnapshot saver\n' /s
  # The sky's clouds drift from frame to frame; the hall below them holds still but for its
  # flames, souls and runner.
  local hall="${W}x$((H / 2))+0+$((H / 2))" n
  n=$(differing "$WORK/shots/saver.png" "$WORK/headless/saver.png" "$hall")
  note "$n of $((W * H / 2)) pixels of the hall differ from the headless scene"
  [ $((n * 100)) -lt $((W * H / 2 * 8)) ] || fail "$n pixels of the hall differ from headless"
  xdotool key a
  expect_exit 5 0
}

test_saver_ends_on_key() {
  setup_run
  start_program /s
  wait_frames
  xdotool key space
  expect_exit 5 0
}

# The first mouse event of a run only arms the rule; a window appearing under the pointer may
# already have sent it, so the click ends the saver at the latest the second time.
test_saver_ends_on_click() {
  setup_run
  start_program /s
  wait_frames
  xdotool click 1
  if ! wait_exit 2; then
    xdotool click 1
  fi
  expect_exit 5 0
}

test_saver_ends_on_move() {
  setup_run
  start_program /s
  wait_frames
  move 200 200
  move 202 200
  move 204 200
  move 206 202
  running || fail "moves of two pixels ended the saver"
  move 209 202
  expect_exit 5 0
}

test_saver_small_moves_go_on() {
  setup_run
  start_program /s
  wait_frames
  local x
  for x in 300 302 304 306 308 310; do move "$x" 300; done
  sleep 1
  running || fail "moves of two pixels ended the saver"
  local before
  before=$(trace_count ' present ')
  sleep 1
  [ "$(trace_count ' present ')" -gt "$before" ] || fail "the scene stopped"
  xdotool key a
  expect_exit 5 0
}

# A protected saver: the prompt is drawn above the scene and takes the typed text.
start_protected() {
  setup_run
  setting PWProtected 1
  setting Password "$(passnum "$1")"
  start_program /s
  wait_frames
}

# Opens the prompt with a key; checks it against the headless prompt over the frozen scene.
open_prompt() {
  xdotool key a
  wait_trace 5 'form.show name=frmEnterPass'
  sleep 0.4
  running || fail "the saver ended instead of asking for the password"
  screenshot prompt
  same_picture "$WORK/shots/prompt.png" "$WORK/headless/prompt.png" "$PROMPT_BOX" prompt
}

# The headless pictures of the prompt (empty and with TEXT typed) and of the notice.
headless_prompt() {
  headless "at 1500\nsnapshot before\nkey A\nat 1600\nsnapshot prompt\ntype $1\nat 1700\nsnapshot typed\nkey ENTER\nat 1800\nsnapshot notice\n" /s
  [ -f "$WORK/headless/prompt.png" ] || fail "the headless run showed no prompt"
  PROMPT_BOX=$(difference_box "$WORK/headless/before.png" "$WORK/headless/prompt.png")
  NOTICE_BOX=$(difference_box "$WORK/headless/before.png" "$WORK/headless/notice.png")
  note "prompt at $PROMPT_BOX, notice at $NOTICE_BOX"
}

test_saver_password_right() {
  start_protected 'Grim-42'
  headless_prompt 'wrong'
  open_prompt
  # Backspace erases the character typed last, as on the headless device.
  xdotool type --delay 60 'Grim-42x'
  xdotool key BackSpace
  sleep 0.3
  screenshot typed-right
  xdotool key Return
  expect_exit 5 0
  grep -q 'spi action=97 param=0' "$TRACE" || fail "the running state was not cleared"
}

test_saver_password_wrong() {
  start_protected 'Grim-42'
  headless_prompt 'wrong'
  open_prompt
  xdotool type --delay 60 'wrong'
  sleep 0.3
  screenshot typed
  same_picture "$WORK/shots/typed.png" "$WORK/headless/typed.png" "$PROMPT_BOX" typed
  xdotool key Return
  wait_trace 5 'form.show name=frmWrongPass'
  sleep 0.4
  screenshot notice
  same_picture "$WORK/shots/notice.png" "$WORK/headless/notice.png" "$NOTICE_BOX" notice
  xdotool key Return
  wait_trace 5 'form.unload name=frmWrongPass'
  sleep 1
  running || fail "the saver ended after a wrong password"
  local before
  before=$(trace_count ' present ')
  sleep 1
  [ "$(trace_count ' present ')" -gt "$before" ] || fail "the scene did not go on after the notice"
  # And the right one still ends it.
  xdotool key a
  wait_trace 5 'form.show name=frmEnterPass.*' 
  sleep 0.3
  xdotool type --delay 60 'Grim-42'
  xdotool key Return
  expect_exit 5 0
}

SAVER_TITLE='Unofficial Grimvault Screen Saver Main Form'

# probe COMMAND ARGS...: the X11 probe, or a skip where it was not built.
probe() {
  [ -n "${GRIM_PROBE:-}" ] || skip "the X11 probe was not built"
  "$GRIM_PROBE" "$@"
}

# the_saver_holds WHAT: the protected saver has both grabs and its window on top.
the_saver_holds() {
  local grabs top
  grabs=$(probe grabs)
  [ "$grabs" = "keyboard held pointer held" ] || fail "$1: the grabs are not held: $grabs"
  top=$(probe top "$SAVER_TITLE")
  [ "$top" = yes ] || fail "$1: $top is above the saver"
  running || fail "$1: the saver ended"
}

# While a protected saver runs, other clients cannot take the keyboard, the pointer or the top
# of the screen from it, nor close it; its password is still what ends it. The process makes no
# core dump.
test_saver_protected_holds() {
  start_protected 'Grim-42'
  grep -q 'spi action=97 param=1' "$TRACE" || fail "the running state was not set"
  no_core_dump "the saver"
  the_saver_holds "at the start"

  # A client that gives itself the focus and tries for the grabs for a second.
  probe steal 3 >"$WORK/steal.txt" 2>&1 &
  _pids+=($!)
  sleep 1.5
  [ "$(cat "$WORK/steal.txt")" = "keyboard refused pointer refused" ] ||
    fail "another client got: $(cat "$WORK/steal.txt")"
  the_saver_holds "after another client took the focus"

  # A window mapped above everything.
  probe map 3 >/dev/null 2>&1 &
  _pids+=($!)
  sleep 0.5
  the_saver_holds "after another window was mapped"
  screenshot protected-held
  local magenta
  magenta=$(convert "$WORK/shots/protected-held.png" -crop 200x120+40+40 +repage \
    -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' -format '%[fx:int(mean*100)]' info:)
  [ "$magenta" -eq 0 ] || fail "another window shows above the saver ($magenta% of its area)"

  # A window manager's close request, as another client sends it.
  probe close "$SAVER_TITLE" >/dev/null || fail "no saver window to send the close request to"
  sleep 1
  the_saver_holds "after a close request"
  ! grep -q 'form.unload name=frmScrnSavr' "$TRACE" || fail "the close request was passed on"

  # The keyboard still reaches the saver, and the password ends it.
  xdotool key a
  wait_trace 5 'form.show name=frmEnterPass'
  sleep 0.3
  xdotool type --delay 60 'Grim-42'
  xdotool key Return
  expect_exit 5 0
  grep -q 'spi action=97 param=0' "$TRACE" || fail "the running state was not cleared"
}

# The platform still closes a protected saver from outside: a signal, the time limit; and a
# window manager's close request reaches a saver that is not protected.
test_saver_closed_from_outside() {
  local way
  for way in TERM INT limit close-unprotected; do
    setup_run
    if [ "$way" != close-unprotected ]; then
      setting PWProtected 1
      setting Password "$(passnum 'Grim-42')"
    fi
    [ "$way" = limit ] && export GRIMSAVER_TIME_LIMIT=4000
    start_program /s
    unset GRIMSAVER_TIME_LIMIT
    wait_frames
    case $way in
      TERM | INT) kill -s "$way" "$PROG" ;;
      close-unprotected) probe close "$SAVER_TITLE" >/dev/null || fail "no saver window" ;;
    esac
    expect_exit 8 0
    grep -q 'form.unload name=frmScrnSavr' "$TRACE" || fail "$way: the saver window was not closed"
    [ "$way" = close-unprotected ] || grep -q 'spi action=97 param=0' "$TRACE" ||
      fail "$way: the running state was not cleared"
    note "$way: closed"
    end_run
  done
}

# A second saver finds the first one's window and ends at once.
test_saver_second_instance() {
  setup_run
  start_program /s
  wait_frames
  local second=$WORK/second-trace.txt start end code
  start=$(date +%s%N)
  GRIMSAVER_DEVICE=sdl GRIMSAVER_TRACE=$second timeout 10 "$GRIM_BIN" /s </dev/null \
    >/dev/null 2>&1
  code=$?
  end=$(date +%s%N)
  [ "$code" -eq 0 ] || fail "the second saver ended with $code"
  [ $(((end - start) / 1000000)) -lt 2000 ] || fail "the second saver took $(((end - start) / 1000000)) ms"
  ! grep -q 'form.load name=frmScrnSavr' "$second" || fail "the second saver opened its window"
  running || fail "the first saver ended"
  xdotool key a
  expect_exit 5 0
}

# start_settings: the settings run with its window up; the window at SETUP_GEO, its corner
# at (SX, SY).
start_settings() {
  start_program /c
  wait_trace 5 'form.show name=frmSetup'
  wait_placed 'Screen Saver Settings'
  SETUP_GEO=$(window_geometry 'Screen Saver Settings')
  note "settings window at $SETUP_GEO"
  SX=${SETUP_GEO#*+}
  SX=${SX%+*}
  SY=${SETUP_GEO##*+}
}

# The settings run: a real desktop window at its place, the same picture as headless; its OK
# writes what was changed to the store.
test_settings_ok() {
  setup_run
  start_settings
  sleep 0.3
  screenshot settings
  headless 'at 500\nsnapshot settings\n' /c
  same_window "$WORK/shots/settings.png" "$SETUP_GEO" "$WORK/headless/settings.png" \
    "$(desktop_box "$WORK/headless/settings.png")" settings
  click $((SX + SETUP_ENABLE_SOUND[0])) $((SY + SETUP_ENABLE_SOUND[1]))
  sleep 0.3
  click $((SX + SETUP_OK[0])) $((SY + SETUP_OK[1]))
  expect_exit 5 0
  grep -q '^SoundEnabled=1' "$(settings_file)" || fail "OK did not save: $(cat "$(settings_file)")"
}

# Dragging the settings window's title bar moves it, on a desktop with no window manager to do
# it: the desktop window goes as far as the pointer at each step, shows the same picture as
# headless at its new place, and takes clicks there. The program hears nothing of the move.
test_settings_window_moves() {
  setup_run
  start_settings
  local x=$((SX + 60)) y=$((SY + 10)) i size=${SETUP_GEO%%+*}
  local to="$((x - 80)) $((y + 40))"
  headless "at 500\nmousemove $x $y\nmousedown\nmousemove $to\nmouseup\nwait 100\nsnapshot moved\nat 1000\nclick frmSetup.cmdCancel\n" /c
  local heard
  heard=$(grep -vc ' present ' "$TRACE")
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  # In small steps, as a hand moves it: each step's event comes while the window is still
  # on its way from the one before.
  for ((i = 1; i <= 40; i++)); do
    xdotool mousemove $((x - 2 * i)) $((y + i))
    ((i % 10 == 0)) || continue
    sleep 0.2
    [ "$(window_geometry 'Screen Saver Settings')" = "$size+$((SX - 2 * i))+$((SY + i))" ] ||
      fail "after $i steps the window is at $(window_geometry 'Screen Saver Settings')"
  done
  xdotool mouseup 1
  sleep 0.3
  local moved
  moved=$(window_geometry 'Screen Saver Settings')
  [ "$moved" = "$size+$((SX - 80))+$((SY + 40))" ] || fail "the window ended at $moved"
  screenshot moved
  same_window "$WORK/shots/moved.png" "$moved" "$WORK/headless/moved.png" \
    "$(desktop_box "$WORK/headless/moved.png")" moved
  [ "$(grep -vc ' present ' "$TRACE")" -eq "$heard" ] ||
    fail "the move reached the program: $(grep -v ' present ' "$TRACE" | tail -n +$((heard + 1)))"
  click $((SX - 80 + SETUP_ENABLE_SOUND[0])) $((SY + 40 + SETUP_ENABLE_SOUND[1]))
  sleep 0.3
  click $((SX - 80 + SETUP_OK[0])) $((SY + 40 + SETUP_OK[1]))
  expect_exit 5 0
  grep -q '^SoundEnabled=1' "$(settings_file)" || fail "the moved window's clicks went astray"
}

# The settings window's dialogs, each its own desktop window, the same pictures as headless.
dialog_window() {
  local before=$1 id i
  for ((i = 0; i < 50; i++)); do
    id=$(xdotool getwindowfocus 2>/dev/null)
    [ -n "$id" ] && [ "$id" != "$before" ] && break
    sleep 0.1
  done
  [ "$id" != "$before" ] || fail "no dialog window took the focus"
  wait_placed "$(xdotool getwindowname "$id")"
  window_geometry "$id"
}

test_settings_dialogs() {
  setup_run
  # Each dialog headless, and the settings window as it is below it (the button that opened
  # it has the focus), to find where the headless device drew the dialog.
  headless 'at 500\nclick frmSetup.cmdAbout\nat 1000\nsnapshot about\nkey ENTER\nwait 100\nsnapshot about-below\nat 1500\nclick frmSetup.cmdOrder\nat 2000\nsnapshot order\nkey ENTER\nwait 100\nsnapshot order-below\nat 2500\nclick frmSetup.chkPassword\nclick frmSetup.cmdPassword\nat 3000\nsnapshot password\nkey ESC\nwait 100\nsnapshot password-below\nat 3500\nclick frmSetup.cmdCancel\n' /c
  start_settings
  local main
  main=$(xdotool search --name '^Screen Saver Settings$' | head -n1)
  local -a steps=(
    "about ${SETUP_ABOUT[*]} Return"
    "order ${SETUP_ORDER[*]} Return"
    "password ${SETUP_SET_PASSWORD[*]} Escape"
  )
  local step name dx dy key box
  for step in "${steps[@]}"; do
    read -r name dx dy key <<<"$step"
    if [ "$name" = password ]; then
      click $((SX + SETUP_PASSWORD_CHECK[0])) $((SY + SETUP_PASSWORD_CHECK[1]))
      sleep 0.3
    fi
    click $((SX + dx)) $((SY + dy))
    wait_trace 5 "form.show name=frm[A-Za-z]+ modal=1\$"
    box=$(dialog_window "$main")
    note "$name window at $box"
    sleep 0.4
    screenshot "$name"
    same_window "$WORK/shots/$name.png" "$box" "$WORK/headless/$name.png" \
      "$(difference_box "$WORK/headless/$name-below.png" "$WORK/headless/$name.png")" "$name"
    xdotool key "$key"
    sleep 0.5
    running || fail "closing the $name window ended the program"
  done
  click $((SX + SETUP_CANCEL[0])) $((SY + SETUP_CANCEL[1]))
  expect_exit 5 0
}

# The settings run by keyboard alone: Esc opens the about window, Enter closes it, and the
# settings window has the keyboard again each time. The same keys do the same as on the
# headless device (Enter then presses the button with the focus, the first in the tab order).
# The pointer rests on the desktop, outside every window, so nothing but the program gives
# the keyboard to its windows.
test_settings_keys_after_dialogs() {
  setup_run
  headless 'at 500\nkey ESC\nat 1000\nkey ENTER\nat 1500\nkey ESC\nat 2000\nkey ENTER\nat 2500\nkey ENTER\nat 3000\nkey ENTER\nat 3500\nclick frmSetup.cmdCancel\n' /c
  xdotool mousemove 3 3
  start_settings
  sleep 0.3
  local n=0 key
  for key in Escape Return Escape Return Return Return; do
    n=$((n + 1))
    xdotool key "$key"
    # Each key opens or closes a window.
    wait_trace 5 'form\.(show|unload) name=frm(AboutBox|Order)' "$n"
    sleep 0.4
    [ "$n" -eq 1 ] && screenshot about-by-key
    running || fail "the program ended after key $n"
  done
  click $((SX + SETUP_CANCEL[0])) $((SY + SETUP_CANCEL[1]))
  expect_exit 5 0
  local real ours
  real=$(grep -Eo 'form\.(load|show|unload) name=[A-Za-z]+' "$TRACE")
  ours=$(grep -Eo 'form\.(load|show|unload) name=[A-Za-z]+' "$WORK/headless-trace.txt")
  [ "$real" = "$ours" ] || fail "the keys did otherwise than headless: $real; headless: $ours"
  [ "$(trace_count 'form.show name=frmAboutBox')" -eq 2 ] || fail "the about window did not open twice"
}

# A wrong old password: the message box takes the keyboard, and once it is closed the
# change-password window has it again, so the right one can be typed. The passwords typed
# here are kept from a core dump as the saver's are.
test_settings_wrong_old_password() {
  setup_run
  setting PWProtected 1
  setting Password "$(passnum 'Grim-42')"
  start_settings
  no_core_dump "the settings run"
  click $((SX + SETUP_SET_PASSWORD[0])) $((SY + SETUP_SET_PASSWORD[1]))
  wait_trace 5 'form.show name=frmPassword'
  sleep 0.4
  xdotool type --delay 60 'wrong'
  xdotool key Return
  wait_trace 5 'msgbox title="Change Password".*The Old Password is not correct'
  sleep 0.4
  screenshot wrong-old
  xdotool key Return
  wait_trace 5 'msgbox.close'
  sleep 0.4
  # The wrong entry is selected in the old box, so typing replaces it.
  xdotool type --delay 60 'Grim-42'
  xdotool key Tab
  xdotool type --delay 60 'Grim-43'
  xdotool key Tab
  xdotool type --delay 60 'Grim-43'
  xdotool key Return
  wait_trace 5 "setting.save .*key=Password value=$(passnum 'Grim-43')"
  wait_trace 5 'form.unload name=frmPassword'
  sleep 0.4
  # The focus is back on the settings window's OK.
  xdotool key Return
  expect_exit 5 0
  grep -q "^Password=$(passnum 'Grim-43')" "$(settings_file)" ||
    fail "the new password was not stored: $(cat "$(settings_file)")"
}

# Sound through SDL's disk driver: what the program plays reaches the output, and a run
# without sound writes silence.
audio_run() {
  setup_run
  setting SoundEnabled 1
  setting BackgroundNoise "$1"
  setting Thunder "$2"
  setting SoundEffects 0
  setting Volume 4000
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/audio.raw
  start_program /s
  wait_frames
}

first_sound_byte() {
  # cmp names the first byte that is not zero; none when the file is silent.
  cmp "$SDL_DISKAUDIOFILE" /dev/zero 2>/dev/null | sed -n 's/.* byte \([0-9]*\),.*/\1/p'
}

test_audio_background() {
  audio_run 1 0
  sleep 2
  xdotool key a
  expect_exit 5 0
  grep -q 'sound.play file=[^ ]*backgrnd' "$TRACE" || fail "the background was not played"
  [ -s "$SDL_DISKAUDIOFILE" ] || fail "nothing reached the audio output"
  local at
  at=$(first_sound_byte)
  [ -n "$at" ] || fail "the audio output is silent"
  # 4 bytes a frame at 44100 a second: the background starts within the first second.
  [ "$at" -lt 176400 ] || fail "the background reached the output only at byte $at"
}

test_audio_thunder() {
  audio_run 0 1
  # Thunder comes at random, about once in a hundred frames.
  wait_trace 90 'sound.play file=[^ ]*thunder'
  sleep 1.5
  xdotool key a
  expect_exit 5 0
  local at
  at=$(first_sound_byte)
  [ -n "$at" ] || fail "the thunder did not reach the audio output"
  note "first sound at byte $at of $(stat -c %s "$SDL_DISKAUDIOFILE")"
}

# No sound device: the program's own notice, above the still scene, then the saver without sound.
test_no_audio_device() {
  setup_run
  setting SoundEnabled 1
  setting BackgroundNoise 1
  export SDL_AUDIODRIVER=none-such
  start_program /s
  wait_trace 10 'msgbox title='
  sleep 0.4
  screenshot no-sound
  GRIMSAVER_NO_AUDIO=1 headless 'at 1\nsnapshot no-sound\n' /s
  same_picture "$WORK/shots/no-sound.png" "$WORK/headless/no-sound.png" "${W}x${H}+0+0" no-sound
  xdotool key Return
  wait_trace 5 'msgbox.close'
  wait_frames 5
  xdotool key a
  expect_exit 5 0
  grep -q '^SoundEnabled=0' "$(settings_file)" || fail "sound was not switched off"
}

# Without a display the default device says so and the run fails, whatever the switch; only an
# explicit GRIMSAVER_DEVICE=headless runs without one.
test_no_display() {
  setup_folders
  local args code lines
  for args in /s /c /p "/c GRIMSAVER_DEVICE=sdl" "/s DISPLAY=:999"; do
    read -r -a words <<<"$args"
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${words[@]:1}" \
      GRIMSAVER_TRACE="$WORK/trace.txt" "$GRIM_BIN" "${words[0]}" \
      >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" </dev/null
    code=$?
    [ "$code" -eq 1 ] || fail "$args without a display ended with $code"
    lines=$(wc -l <"$WORK/stderr.txt")
    [ "$lines" -eq 1 ] && grep -q 'no display.*GRIMSAVER_DEVICE=headless' "$WORK/stderr.txt" ||
      fail "$args without a display said: $(cat "$WORK/stderr.txt")"
    [ ! -s "$WORK/stdout.txt" ] || fail "$args printed: $(cat "$WORK/stdout.txt")"
    [ ! -e "$WORK/trace.txt" ] || fail "$args ran: $(cat "$WORK/trace.txt")"
  done
  env -u DISPLAY -u WAYLAND_DISPLAY GRIMSAVER_DEVICE=headless GRIMSAVER_TIME_LIMIT=100 \
    "$GRIM_BIN" /c </dev/null >/dev/null 2>&1 || fail "the headless device did not run"
  env -u DISPLAY -u WAYLAND_DISPLAY GRIMSAVER_DEVICE=none-such "$GRIM_BIN" /s </dev/null \
    >/dev/null 2>"$WORK/stderr.txt"
  code=$?
  [ "$code" -eq 1 ] && grep -q 'names no device' "$WORK/stderr.txt" ||
    fail "an unknown device ended with $code: $(cat "$WORK/stderr.txt")"
}

# "make run" without a display asks for the headless device itself.
test_run_saver_headless() {
  setup_folders
  mkdir -p "$WORK/stage/bin"
  ln -s "$GRIM_BIN" "$WORK/stage/bin/grimsaver"
  env -u DISPLAY -u WAYLAND_DISPLAY -u GRIMSAVER_DEVICE GRIMSAVER_SNAPSHOTS="$WORK/shots" \
    timeout 60 bash "$here/../../scripts/run-saver.sh" "$WORK/stage" </dev/null \
    >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || fail "run-saver.sh failed: $(cat "$WORK/stderr.txt")"
  grep -q 'headless' "$WORK/stdout.txt" || fail "run-saver.sh did not say so: $(cat "$WORK/stdout.txt")"
  [ -s "$WORK/shots/saver-29500.png" ] || fail "no snapshots: $(ls "$WORK/shots")"
  cp "$WORK/shots/saver-29500.png" "$GRIM_ARTEFACTS/e2e-run-saver-headless.png" 2>/dev/null || true
}

# shellcheck source=faults.sh
. "$here/faults.sh"
# shellcheck source=placing.sh
. "$here/placing.sh"
# shellcheck source=weston.sh
. "$here/weston.sh"

name=${1:?test name}
declare -F "test_$name" >/dev/null || fail "no test $name"
"test_$name"
echo "PASS: $name"
