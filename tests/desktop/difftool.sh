#!/bin/bash
# `git difftool` with the one-line configuration of the README: in a small repository with one
# changed file, the tool opens the app with git's temporary copy of the old version and the
# working file compared; closing the window lets difftool finish with status 0.
#   difftool.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "difftool" "$@"

# `quillo` on the PATH, as installed.
mkdir -p "$work/bin" "$work/repo"
ln -s "$app" "$work/bin/quillo"
cd "$work/repo"
export HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_CONFIG_HOME=$work/config WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1
export PATH="$work/bin:$PATH" GIT_CONFIG_NOSYSTEM=1
git init -q . && git config user.email t@example.invalid && git config user.name t
printf '# 说明\n旧的一行\n不变的一行\n' >notes.md
git add notes.md && git commit -qm first
printf '# 说明\n新的一行\n不变的一行\n' >notes.md
git config difftool.quillo.cmd 'quillo "$LOCAL" "$REMOTE"'

git difftool --no-prompt --tool=quillo >"$log" 2>&1 &
difftool=$!
app_pid=$difftool
wait_window || fail "git difftool opened no window"
app_pid="$difftool $(xdotool getwindowpid "$window")"
wait_compared "$artifacts/desktop-difftool.png" || fail "the two versions were not compared"
kill -0 "$difftool" 2>/dev/null || fail "git difftool returned while the window was open"

close_and_wait "$window" "$difftool"
status=$?
[ "$status" -eq 0 ] || fail "git difftool exited $status"
echo "desktop difftool: ok"
