#!/usr/bin/env bash
# scripts/render-farm.sh through a real ssh connection: an OpenSSH server of the test's own on a
# loopback port, with its own host key and a user key made for the test, the known hosts written
# here. Two hosts (this machine as ":" and the ssh login) render frames byte-identical to one
# capture process; a host whose Mesa reports another version (the server's second port rewrites
# what the host says) is refused by name before anything renders.
#   tests/scripts/render-farm-test.sh BUILD_DIR     exit 0 passed, 1 failed, 77 skipped
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
sshd=$(command -v sshd || echo /usr/sbin/sshd)
for tool in parallel ssh ssh-keygen xvfb-run glxinfo python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
[ -x "$sshd" ] || { echo "SKIP: no sshd"; exit 77; }

t=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$t"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; [ -f "$t/sshd.log" ] && tail -20 "$t/sshd.log" >&2; exit 1; }

# Two free loopback ports.
read -r port fake < <(python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

ssh-keygen -q -t ed25519 -N '' -f "$t/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$t/user_key"
cp "$t/user_key.pub" "$t/authorized_keys"
chmod 600 "$t/authorized_keys"
user=$(id -un)
mkdir -p /run/sshd 2>/dev/null || true
cat > "$t/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
Port $fake
HostKey $t/host_key
PidFile $t/sshd.pid
AuthorizedKeysFile $t/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $user
UsePAM no
StrictModes no
# The sanitizer build leaves leak checks to its own test.
SetEnv ASAN_OPTIONS=detect_leaks=0
Match LocalPort $fake
  ForceCommand sh -c "\$SSH_ORIGINAL_COMMAND" | sed 's/Mesa [0-9][0-9.]*/Mesa 99.0.1/'
EOF
"$sshd" -D -e -f "$t/sshd_config" 2>"$t/sshd.log" &
server=$!

# The client as a person would set it up: a config naming the hosts, their keys in known hosts.
host_key=$(cut -d' ' -f1,2 "$t/host_key.pub")
printf '[127.0.0.1]:%s %s\n[127.0.0.1]:%s %s\n' "$port" "$host_key" "$fake" "$host_key" > "$t/known_hosts"
cat > "$t/ssh_config" <<EOF
Host farm-a farm-other-mesa
  HostName 127.0.0.1
  User $user
  IdentityFile $t/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $t/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
Host farm-a
  Port $port
Host farm-other-mesa
  Port $fake
EOF
export PARALLEL_SSH="ssh -F $t/ssh_config"
for _ in $(seq 100); do
  $PARALLEL_SSH farm-a true 2>/dev/null && break
  sleep 0.1
done
$PARALLEL_SSH farm-a true || fail "cannot log in to the test's ssh server"

range=(--from 222.5 --to 225.5 --fps 10 --size 96x60)
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a "$build/selvara-capture" "${range[@]}" --jobs 1 --out "$t/one" 2>/dev/null ||
  fail "the one-machine render failed"

# One piece at a time on each host, so that both take pieces.
bash "$root/scripts/render-farm.sh" --sshlogin 1/: --sshlogin 1/farm-a --path "$build" "${range[@]}" --pieces 4 \
  --out "$t/farm" 2>"$t/farm.log" || { cat "$t/farm.log" >&2; fail "the farm render failed"; }
[ "$(ls "$t/one" | wc -l)" -eq 13 ] || fail "the one-machine render has $(ls "$t/one" | wc -l) frames, not 13"
diff -r "$t/one" "$t/farm" >/dev/null || fail "the farm's frames differ from one machine's"
grep -q "13 frames in 4 pieces" "$t/farm.log" || fail "no piece count in: $(cat "$t/farm.log")"
# Logins: the test's own, the check of every host, and at least one piece.
logins=$(grep -c "Accepted publickey" "$t/sshd.log" || true)
[ "$logins" -ge 3 ] || fail "only $logins ssh logins: the ssh host rendered no piece"

if bash "$root/scripts/render-farm.sh" --sshlogin : --sshlogin farm-other-mesa --path "$build" "${range[@]}" \
    --out "$t/refused" 2>"$t/refused.log"; then
  fail "a host with another Mesa version was not refused"
fi
grep -q "host 'farm-other-mesa' reports .*Mesa 99.0.1" "$t/refused.log" || fail "refusal does not name the host: $(cat "$t/refused.log")"
[ ! -e "$t/refused" ] || fail "a refused render wrote output"
echo "render farm: 2 passed, 0 failed"
