# End-to-end tests under a desktop that places windows itself: the placer of the X11 probe puts
# each window elsewhere than the program asked, with or without a window manager (GRIM_WM), as
# such a desktop does after the window maps. Sourced by run.sh.

# Where the about window's OK is, from the window's outer top-left (from its design).
ABOUT_OK=(422 308)
# A spot of the settings window with no control on it which, in the program's own terms, lies
# on the about window's OK: the program puts both windows in the middle of the screen.
SETUP_OVER_ABOUT_OK=(320 365)

# place_geometry TITLE: WxH+X+Y of the window once the placer has put it somewhere.
place_geometry() {
  wait_placed "$1"
  window_geometry "$1"
}

# The settings run on a placing desktop, its about window open: a click on the settings window,
# on an empty spot or on a button, changes nothing, nor does a press on OK that comes up on the
# settings window; the keyboard opens and closes the dialogs, and OK where the desktop put it
# closes the about window. The windows stay where the desktop put them.
test_settings_placed_dialogs() {
  setup_run 1024x768
  start_placer 'Screen Saver Settings=20,20' 'About Box=420,300'
  start_settings
  [ "${SETUP_GEO#*+}" != "$(((W - 345) / 2))+$(((H - 450) / 2))" ] ||
    fail "the settings window stands where the program asked: $SETUP_GEO"
  click $((SX + SETUP_ABOUT[0])) $((SY + SETUP_ABOUT[1]))
  wait_trace 5 'form.show name=frmAboutBox modal=1'
  local about ax ay
  about=$(place_geometry 'About Box')
  ax=${about#*+}
  ax=${ax%+*}
  ay=${about##*+}
  note "settings window at $SETUP_GEO, about window at $about"
  screenshot placed-about
  local -a presses=(
    "an empty spot of the settings window:$((SX + SETUP_OVER_ABOUT_OK[0])) $((SY + SETUP_OVER_ABOUT_OK[1]))"
    "the settings window's Cancel:$((SX + SETUP_CANCEL[0])) $((SY + SETUP_CANCEL[1]))"
    "the settings window's About:$((SX + SETUP_ABOUT[0])) $((SY + SETUP_ABOUT[1]))"
  )
  local press what
  for press in "${presses[@]}"; do
    what=${press%%:*}
    read -r x y <<<"${press#*:}"
    click "$x" "$y"
    sleep 0.4
    running || fail "a click on $what ended the program"
    [ "$(trace_count 'form.unload name=frmAboutBox')" -eq 0 ] ||
      fail "a click on $what closed the about window"
  done
  # OK held down, then let go over the settings window.
  xdotool mousemove $((ax + ABOUT_OK[0])) $((ay + ABOUT_OK[1]))
  sleep 0.15
  xdotool mousedown 1
  sleep 0.15
  xdotool mousemove $((SX + SETUP_OVER_ABOUT_OK[0])) $((SY + SETUP_OVER_ABOUT_OK[1]))
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
  [ "$(trace_count 'form.unload name=frmAboutBox')" -eq 0 ] ||
    fail "OK let go of over the settings window closed the about window"
  [ "$(window_geometry 'Screen Saver Settings')" = "$SETUP_GEO" ] ||
    fail "the settings window went to $(window_geometry 'Screen Saver Settings')"
  # The keyboard: Enter closes the about window, Esc opens it again, Enter closes it.
  local n=1 key
  for key in Return Escape Return; do
    xdotool key "$key"
    n=$((n + 1))
    wait_trace 5 'form\.(show|unload) name=frmAboutBox' "$n"
    sleep 0.4
  done
  [ "$(trace_count 'form.show name=frmAboutBox')" -eq 2 ] || fail "Esc did not open the about window"
  # OK where the desktop put the window closes it.
  click $((SX + SETUP_ABOUT[0])) $((SY + SETUP_ABOUT[1]))
  wait_trace 5 'form.show name=frmAboutBox' 3
  sleep 0.6
  about=$(window_geometry 'About Box')
  ax=${about#*+}
  ax=${ax%+*}
  ay=${about##*+}
  click $((ax + ABOUT_OK[0])) $((ay + ABOUT_OK[1]))
  wait_trace 5 'form.unload name=frmAboutBox' 3
  sleep 0.3
  click $((SX + SETUP_CANCEL[0])) $((SY + SETUP_CANCEL[1]))
  expect_exit 5 0
}

# saver_moved_window WAY: the saver's full-screen window moved under a still pointer and back,
# as a compositor moves it while it settles; the pointer then moves by two pixels at a time.
# WAY: key, move (a real move ends it) or limit (nobody touches anything: it runs to its time
# limit).
saver_moved_window() {
  setup_run
  [ "$1" = limit ] && export GRIMSAVER_TIME_LIMIT=5000
  xdotool mousemove 400 300
  start_program /s
  unset GRIMSAVER_TIME_LIMIT
  wait_frames
  if [ "$1" != limit ]; then
    move 400 300
    move 401 300
  fi
  probe move "$SAVER_TITLE" 48 32 >/dev/null || fail "cannot move the saver's window"
  sleep 0.4
  screenshot "moved-saver-$1-away"
  [ "$1" = limit ] || move 402 301
  probe move "$SAVER_TITLE" 0 0 >/dev/null || fail "cannot move the saver's window"
  sleep 0.4
  [ "$1" = limit ] || move 403 302
  running || fail "the saver ended when its window moved"
  screenshot "moved-saver-$1"
  case $1 in
    key) xdotool key a ;;
    move) move 407 302 ;;
  esac
  expect_exit 8 0
  local ended
  ended=$(grep -m1 'form.unload name=frmScrnSavr' "$TRACE" | cut -d' ' -f1)
  if [ "$1" = limit ]; then
    [ "${ended:-0}" -ge 4900 ] || fail "the saver ended at $ended ms, before its time limit"
  fi
  note "$1: ended at $ended ms"
}

test_saver_moved_window() {
  local way
  for way in key move limit; do
    saver_moved_window "$way"
    end_run
  done
}
