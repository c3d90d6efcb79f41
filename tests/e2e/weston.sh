# The program under Weston, as a user of a Wayland desktop meets it. Weston runs on its X11
# backend in the test's Xvfb, which gives it a seat (its headless backend has none): xdotool on
# the Xvfb types and moves the pointer into Weston, and a screenshot of the Xvfb is what Weston
# shows. GRIM_DRIVER picks SDL's video driver: x11 (through XWayland, SDL's own choice in a
# Wayland session) or wayland.
#
# Sourced by run.sh after lib.sh.

WESTON_SOCKET=grim-wayland

# start_weston: Weston on the display, in its own runtime folder, up before the program starts.
start_weston() {
  command -v weston >/dev/null 2>&1 || skip "weston is not installed"
  local driver=${GRIM_DRIVER:?GRIM_DRIVER names no driver}
  local extra=()
  if [ "$driver" = x11 ]; then
    command -v Xwayland >/dev/null 2>&1 || skip "Xwayland is not installed"
    extra=(--xwayland)
  fi
  WESTON_RUNTIME=$WORK/weston-runtime
  mkdir -p "$WESTON_RUNTIME"
  chmod 700 "$WESTON_RUNTIME"
  # No idle time: Weston would fade the screen out and lock it in a slow run.
  XDG_RUNTIME_DIR=$WESTON_RUNTIME weston --backend=x11-backend.so --width="$W" --height="$H" \
    --use-pixman --no-config --idle-time=0 --socket=$WESTON_SOCKET --log="$WORK/weston.log" \
    "${extra[@]}" >"$WORK/weston.out" 2>&1 </dev/null &
  WESTON=$!
  _pids+=($WESTON)
  local i
  XWAYLAND_DISPLAY=
  for ((i = 0; i < 100; i++)); do
    if [ -S "$WESTON_RUNTIME/$WESTON_SOCKET" ]; then
      [ "$driver" != x11 ] && break
      XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$WORK/weston.log" 2>/dev/null | head -n1)
      [ -n "$XWAYLAND_DISPLAY" ] && break
    fi
    kill -0 "$WESTON" 2>/dev/null || break
    sleep 0.1
  done
  weston_alive "at its start"
  [ -S "$WESTON_RUNTIME/$WESTON_SOCKET" ] || fail "Weston opened no socket: $(weston_said)"
  [ "$driver" != x11 ] || [ -n "$XWAYLAND_DISPLAY" ] || fail "Weston started no XWayland: $(weston_said)"
  # The desktop's panel and background come from a client of Weston's own.
  sleep 1
  note "Weston up on $DISPLAY${XWAYLAND_DISPLAY:+, XWayland on $XWAYLAND_DISPLAY}"
}

weston_said() {
  tail -n 5 "$WORK/weston.log" "$WORK/weston.out" 2>/dev/null
}

# weston_alive WHAT: Weston still runs (a client can end it: an assertion of its XWayland
# window manager, for one).
weston_alive() {
  kill -0 "$WESTON" 2>/dev/null || fail "Weston ended $1: $(weston_said)"
}

# weston_program ARGS...: the program as a client of Weston, by the driver asked for. A Wayland
# session gives its X11 clients the address of both displays.
weston_program() {
  local outer=$DISPLAY asan=${ASAN_OPTIONS-}
  export WAYLAND_DISPLAY=$WESTON_RUNTIME/$WESTON_SOCKET
  if [ "$GRIM_DRIVER" = wayland ]; then
    export SDL_VIDEODRIVER=wayland
    unset DISPLAY
    # In the sanitizer build: SDL unloads the Wayland libraries when its video ends, and what
    # they never freed is then unreachable, from frames that no suppression can name. The same
    # flows run with leaks checked on X11.
    [ -z "$asan" ] || export ASAN_OPTIONS="$asan:detect_leaks=0"
  else
    export SDL_VIDEODRIVER=x11 DISPLAY=$XWAYLAND_DISPLAY
  fi
  start_program "$@"
  export DISPLAY=$outer
  [ -z "$asan" ] || export ASAN_OPTIONS="$asan"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# weston_ended CODE WHAT: the program ended with CODE, Weston still runs; what SDL printed is
# kept for a person to read.
weston_ended() {
  local said
  said=$(grep -v '^-- ' "$WORK/stderr.txt")
  [ -z "$said" ] || note "$2: the program printed: $said"
  [ "$CODE" -eq "$1" ] || fail "$2: exit code $CODE, expected $1; stderr: $(cat "$WORK/stderr.txt")"
  weston_alive "after $2"
}

# saver_up WHAT: the saver's frames are on the screen, and nothing ended it on the way.
saver_up() {
  local i
  for ((i = 0; i < 300; i++)); do
    if [ "$(trace_count ' present n=5$')" -ge 1 ]; then
      sleep 0.3
      return 0
    fi
    running || fail "$1: the saver ended by itself at its start: $(grep -v ' present ' "$TRACE")"
    sleep 0.05
  done
  fail "$1: no frames of the saver in 15 s: $(grep -v ' present ' "$TRACE")"
}

weston_shot() {
  screenshot "weston-$GRIM_DRIVER-$1"
}

# The saver under Weston: it covers the whole screen, the panel too, and runs until its time
# limit when nobody touches anything; a key ends it, and so does a real move of the pointer
# (moves of two pixels do not). One Weston for all three runs, as one desktop session.
test_weston_saver() {
  setup_run
  start_weston
  xdotool mousemove 200 200
  sleep 0.3
  weston_shot desktop
  local way start
  for way in limit key move; do
    [ "$way" = limit ] && export GRIMSAVER_TIME_LIMIT=5000
    # The pointer rests where the moves start: only they may end the saver.
    xdotool mousemove 200 200
    weston_program /s
    unset GRIMSAVER_TIME_LIMIT
    start=$(date +%s%N)
    saver_up "$way"
    case $way in
      limit)
        weston_shot saver
        # Weston's panel is a strip along the top of its desktop; the saver stands above it.
        local strip="${W}x32+0+0" n
        n=$(differing "$WORK/shots/weston-$GRIM_DRIVER-desktop.png" \
          "$WORK/shots/weston-$GRIM_DRIVER-saver.png" "$strip")
        [ $((n * 10)) -ge $((W * 32 * 9)) ] ||
          fail "the panel shows above the saver: only $n pixels of the strip changed"
        expect_exit 15 0
        grep -q 'form.unload name=frmScrnSavr' "$TRACE" || fail "limit: the saver was not closed"
        # Anything that ends the saver as the user does shows the pointer first.
        ! grep -q 'cursor count=0' "$TRACE" ||
          fail "the saver ended before its time limit: $(grep -v ' present ' "$TRACE")"
        [ $((($(date +%s%N) - start) / 1000000)) -ge 4000 ] || fail "the saver ended early"
        ;;
      key)
        xdotool key space
        expect_exit 5 0
        ;;
      move)
        move 202 200
        move 204 200
        move 206 202
        running || fail "moves of two pixels ended the saver: $(grep -v ' present ' "$TRACE")"
        move 209 202
        expect_exit 5 0
        ;;
    esac
    weston_ended 0 "$way"
    note "$way: ended as it should"
  done
}

# settings_place: finds the settings window on Weston's screen by its title bar, the one
# stretch of the title colour there; SETUP_GEO, SX, SY as start_settings has them.
settings_place() {
  headless 'at 500\nsnapshot settings\n' /c
  local window bar
  window=$(desktop_box "$WORK/headless/settings.png")
  bar=$(title_bar "$WORK/headless/settings.png")
  weston_shot settings
  local real
  real=$(title_bar "$WORK/shots/weston-$GRIM_DRIVER-settings.png")
  [ "${real%%+*}" = "${bar%%+*}" ] || fail "no settings window on the screen (title bar $real)"
  local -a w b r
  IFS='x+' read -r -a w <<<"$window"
  IFS='x+' read -r -a b <<<"$bar"
  IFS='x+' read -r -a r <<<"$real"
  SX=$((r[2] - (b[2] - w[2])))
  SY=$((r[3] - (b[3] - w[3])))
  SETUP_GEO="${w[0]}x${w[1]}+$SX+$SY"
  note "settings window at $SETUP_GEO (the program put it at $window)"
}

# The rectangle of the active title bar's colour in a picture.
title_bar() {
  convert "$1" -fill black +opaque '#000080' -fill white -opaque '#000080' -format '%@' info:
}

# keyboard_back WHAT: with the X11 driver, waits until a window of the program has XWayland's
# keyboard focus again. Weston's XWayland window manager gives it back to the window below
# only a while after a window closes, and resets any focus a client gives itself.
keyboard_back() {
  [ "$GRIM_DRIVER" = x11 ] || return 0
  local i
  for ((i = 0; i < 50; i++)); do
    if [ -n "$(DISPLAY=$XWAYLAND_DISPLAY xdotool getwindowfocus 2>/dev/null)" ]; then
      ((i == 0)) || note "$1: the keyboard came back after $((i * 100)) ms"
      return 0
    fi
    sleep 0.1
  done
  fail "$1: no window has the keyboard"
}

# The settings run under Weston by keyboard alone: Esc opens the about window and Enter
# closes it, Enter presses the focused "Reward the Author" for the order window and closes
# that, Tab and Space tick the password box and press "Set Password", Esc closes its window,
# and Tab and Space press Cancel. Each time the window below has the keyboard again; the same
# keys do the same headless.
test_weston_settings_keys() {
  setup_run
  start_weston
  xdotool mousemove 3 300
  # Each key, and whether it opens or closes a window.
  local -a steps=("Escape 1" "Return 1" "Return 1" "Return 1" "Tab 0" "Tab 0" "Tab 0" "Tab 0"
    "Tab 0" "space 0" "Tab 0" "space 1" "Escape 1" "Tab 0" "Tab 0" "Tab 0" "Tab 0" "Tab 0"
    "space 0")
  weston_program /c
  wait_trace 10 'form.show name=frmSetup'
  sleep 0.5
  settings_place
  local step key counts n=0 script='at 500\n'
  for step in "${steps[@]}"; do
    read -r key counts <<<"$step"
    case $key in
      Escape) script+='key ESC\n' ;;
      Return) script+='key ENTER\n' ;;
      *) script+="key ${key^^}\n" ;;
    esac
    script+='wait 500\n'
    xdotool key "$key"
    sleep 0.2
    [ "$counts" -eq 1 ] || continue
    n=$((n + 1))
    wait_trace 5 'form\.(show|unload) name=frm(AboutBox|Order|Password)' "$n"
    sleep 0.5
    ((n % 2 == 1)) && weston_shot "dialog-$n"
    ((n % 2 == 0)) && keyboard_back "after key $n"
    running || fail "the program ended after key $n ($key)"
  done
  expect_exit 5 0
  weston_ended 0 "the settings run"
  rm -f "$WORK/headless-trace.txt"
  headless "$script" /c
  local real ours
  real=$(grep -Eo 'form\.(load|show|unload) name=[A-Za-z]+' "$TRACE")
  ours=$(grep -Eo 'form\.(load|show|unload) name=[A-Za-z]+' "$WORK/headless-trace.txt")
  [ "$real" = "$ours" ] || fail "the keys did otherwise than headless: $real; headless: $ours"
  local form
  for form in AboutBox Order Password; do
    grep -q "form.unload name=frm$form" "$TRACE" || fail "the keys did not open and close frm$form"
  done
}

# While a dialog is open the settings window takes no input: clicks on it, where the dialog
# does not cover it, change nothing. One of them is where the about window's OK would be if
# the click were read by where the program put its windows rather than by the window it came
# to (Weston places windows itself). The keyboard then closes the dialog and the settings.
test_weston_settings_click_under_dialog() {
  # A screen on which Weston puts the settings window so that the spot over the about
  # window's OK is in view.
  setup_run 1024x768
  start_weston
  xdotool mousemove 3 300
  weston_program /c
  wait_trace 10 'form.show name=frmSetup'
  sleep 0.5
  settings_place
  local -a w
  IFS='x+' read -r -a w <<<"$SETUP_GEO"
  xdotool key Escape
  wait_trace 5 'form.show name=frmAboutBox'
  sleep 0.5
  weston_shot about
  # Below the panel, whose clock may have changed in between.
  local shown below="${W}x$((H - 32))+0+32"
  convert "$WORK/shots/weston-$GRIM_DRIVER-settings.png" -crop "$below" +repage "$WORK/crop-a.png"
  convert "$WORK/shots/weston-$GRIM_DRIVER-about.png" -crop "$below" +repage "$WORK/crop-b.png"
  shown=$(difference_box "$WORK/crop-a.png" "$WORK/crop-b.png")
  local -a d
  IFS='x+' read -r -a d <<<"$shown"
  d[3]=$((d[3] + 32))
  note "the about window stands in ${d[0]}x${d[1]}+${d[2]}+${d[3]}"
  local -a spots=(
    "over-about-ok ${SETUP_OVER_ABOUT_OK[*]}"
    "picture 40 40"
    "enable-sound ${SETUP_ENABLE_SOUND[*]}"
    "settings-ok ${SETUP_OK[*]}"
    "about-button ${SETUP_ABOUT[*]}"
  )
  local spot name dx dy x y clicked=0
  for spot in "${spots[@]}"; do
    read -r name dx dy <<<"$spot"
    x=$((SX + dx))
    y=$((SY + dy))
    if ((dx < 0 || dy < 0 || dx >= w[0] || dy >= w[1])); then
      note "$name: not on the settings window"
      continue
    fi
    if ((x >= d[2] && x < d[2] + d[0] && y >= d[3] && y < d[3] + d[1])); then
      note "$name: under the about window"
      continue
    fi
    click "$x" "$y"
    sleep 0.5
    clicked=$((clicked + 1))
    running || fail "a click on the settings window ($name) ended the program"
    [ "$(trace_count 'form.unload name=frmAboutBox')" -eq 0 ] ||
      fail "a click on the settings window ($name) closed the about window"
    note "$name: clicked at ($x, $y), nothing happened"
  done
  [ "$clicked" -gt 0 ] || fail "the about window covers every spot of the settings window tried"
  xdotool key Return
  wait_trace 5 'form.unload name=frmAboutBox'
  sleep 0.5
  keyboard_back "after the about window"
  # The focus is where it was, on "Reward the Author": two Tabs on is Cancel.
  xdotool key Tab Tab space
  expect_exit 5 0
  weston_ended 0 "the settings run"
  ! grep -q 'setting.save' "$TRACE" || fail "a click changed a setting: $(grep 'setting.save' "$TRACE")"
  [ "$(trace_count 'form.show name=frm')" -eq 2 ] ||
    fail "a click opened a window: $(grep 'form.show' "$TRACE")"
}
