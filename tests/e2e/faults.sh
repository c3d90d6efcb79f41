# End-to-end cases for kit faults on the SDL device: the same plan as on the headless device,
# the same report on the screen, and the recoveries that show nothing.
# shellcheck shell=bash

# The copy to the screen fails at the set-up's first copy: the report is drawn above the
# splash and the still black full-screen window, the pointer shows, and OK ends the saver.
test_fault_copy_report() {
  setup_run
  setting PWProtected 1
  setting Password "$(passnum A)"
  export GRIMSAVER_FAULT=primary@1=7
  start_program /s
  wait_trace 10 'msgbox title='
  sleep 0.4
  screenshot copy-report
  ! pointer_hidden || fail "the pointer is hidden under the report"
  headless 'at 1\nsnapshot copy-report\n' /s
  same_picture "$WORK/shots/copy-report.png" "$WORK/headless/copy-report.png" "${W}x${H}+0+0" \
    copy-report
  running || fail "the saver ended before the report was answered"
  xdotool key Return
  expect_exit 5 0
  grep -q 'text="A general error has occurred:.*Error Number: 7\\rOut of memory in UpdatePrimary"' \
    "$TRACE" || fail "not the copy report: $(grep msgbox "$TRACE")"
  local steps
  steps=$(grep -Eo ' (msgbox|msgbox.close|spi action=97 param=0|form.unload name=frmScrnSavr|exit code=0)( |$)' \
    "$TRACE" | tr -d ' ' | tr '\n' ' ')
  [ "$steps" = "msgbox msgbox.close spiaction=97param=0 form.unloadname=frmScrnSavr exitcode=0 " ] ||
    fail "the steps after the report: $steps"
}

# No DirectDraw at all: the device text comes before the full-screen window is shown, so the
# splash and the box are windows of the desktop.
test_fault_device_text() {
  setup_run
  export GRIMSAVER_FAULT=DirectDrawCreate@1=DDERR_NODIRECTDRAWHW
  start_program /s
  wait_trace 10 'msgbox title='
  local geo
  geo=$(window_geometry 'The Unofficial Grimvault Screensaver')
  note "the report at $geo"
  sleep 0.4
  screenshot device-text
  headless 'at 1\nsnapshot device-text\n' /s
  same_picture "$WORK/shots/device-text.png" "$WORK/headless/device-text.png" "$geo" device-text
  xdotool key Return
  expect_exit 5 0
  grep -q 'text="The screen saver cannot detect a DirectDraw compatible video device.' "$TRACE" ||
    fail "not the device text: $(grep msgbox "$TRACE")"
}

# sky_shown FROM: "lit" when the screen showed the lightning's sheet on the sky at trace line
# FROM or at any copy to the screen after it, else "dark". The sky of the back buffer is lit by
# a copy of the sheet and made dark again by a copy of the saved sky (black once restored).
sky_shown() {
  awk -v from="$1" '
    / blt dst=offscreen#1 dx=0 dy=0 / { lit = ($0 ~ / src=litemask\.BMP /) }
    / present / { shown = lit; if (NR > from && shown) later = 1 }
    NR == from { before = shown }
    END { print ((before || later) ? "lit" : "dark") }' "$TRACE"
}

# Lost and busy surfaces, in the copies to the screen and in the scene: nothing is reported,
# the scene goes on and a key still ends it.
test_fault_recovery() {
  setup_run
  export GRIMSAVER_FAULT=lost@5,busy@8,Blt@40=DDERR_SURFACELOST,Blt@60=DDERR_SURFACEBUSY,primary@12=DDERR_SURFACELOST
  # Every Blt in the trace, to tell when lightning lights the sky.
  export GRIMSAVER_TRACE_BLT=1
  start_program /s
  wait_frames 30
  ! grep -q ' msgbox ' "$TRACE" || fail "a recovery was reported: $(grep msgbox "$TRACE")"
  # A flash of lightning draws its sheet over the black sky at any pass: the screenshot is one
  # taken while the sky was dark on the screen from before it until after it.
  local from shot i
  for ((shot = 1; ; shot++)); do
    for ((i = 0; i < 100; i++)); do
      [ "$(sky_shown "$(wc -l <"$TRACE")")" = dark ] && break
      sleep 0.05
    done
    from=$(wc -l <"$TRACE")
    screenshot recovered
    [ "$(sky_shown "$from")" = dark ] && break
    [ "$shot" -lt 10 ] || fail "lightning lit the sky at each of $shot screenshots"
    note "lightning during screenshot $shot; another one"
  done
  # The restored back buffer is black and the background is not painted again; the sheets
  # draw their pictures again, so the right flame burns on.
  local flame hall
  flame=$(convert "$WORK/shots/recovered.png" -crop 52x133+748+354 -colorspace Gray \
    -format '%[fx:int(mean*1000)]' info:)
  hall=$(convert "$WORK/shots/recovered.png" -crop 400x300+0+0 -colorspace Gray \
    -format '%[fx:int(mean*1000)]' info:)
  note "brightness after the losses: right flame $flame/1000, top left $hall/1000"
  [ "$flame" -gt 20 ] || fail "the right flame is not drawn after the losses"
  [ "$hall" -lt 5 ] || fail "the background was painted again after the losses"
  pointer_hidden || fail "the pointer is shown over the saver"
  xdotool key a
  expect_exit 5 0
}
