#!/bin/sh
# Runs the editor's udev rule through udev itself (udevadm test) on simulated
# devices (umockdev): the unit's hidraw node gets the "uaccess" tag; the
# unit's raw USB node and the hidraw nodes of other products do not. In a
# private mount namespace where the rule is the only one udev reads, so
# nothing of the machine's own udev set-up is touched.
#   udev-rule-test.sh RULE-FILE
# Exits 77 (skipped) where udevadm, umockdev or a mount namespace is missing.
rule=$1
for tool in udevadm umockdev-run unshare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is missing (Debian packages udev, umockdev, util-linux)" >&2
    exit 77
  fi
done
if ! unshare --mount --propagation private true 2>/dev/null &&
   ! unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  echo "SKIPPED: no private mount namespace here" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$rule" "$work/"

# A USB device with one HID interface and its hidraw node: vendor $1, product $2.
device() {
  cat <<DEV
P: /devices/pci0000:00/0000:00:14.0/usb1/1-1
N: bus/usb/001/002
E: DEVNAME=/dev/bus/usb/001/002
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
E: MAJOR=189
E: MINOR=1
A: idVendor=$1
A: idProduct=$2
A: busnum=1
A: devnum=2

P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0
E: DEVTYPE=usb_interface
E: SUBSYSTEM=usb
A: bInterfaceClass=03

P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:$1:$2.0001
E: SUBSYSTEM=hid

P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:$1:$2.0001/hidraw/hidraw0
N: hidraw0
E: DEVNAME=/dev/hidraw0
E: SUBSYSTEM=hidraw
E: MAJOR=243
E: MINOR=0
DEV
}

# What udev makes of the node at $3 of a device with vendor $1, product $2:
# its properties, the tags among them.
evaluate() {
  device "$1" "$2" >"$work/device.umockdev"
  unshare --mount --propagation private -- sh -c '
    for d in /etc/udev/rules.d /run/udev /usr/lib/udev/rules.d /usr/local/lib/udev/rules.d /dev/char; do
      [ -d "$d" ] && mount -t tmpfs none "$d"
    done
    cp "$1"/*.rules /etc/udev/rules.d/
    umockdev-run -d "$1/device.umockdev" -- udevadm test --action=add "$2" 2>/dev/null' sh "$work" "$3"
}

failed=0
check() {  # what, vendor, product, node, expected tag or none
  out=$(evaluate "$2" "$3" "$4")
  # A node udev did not find at all would carry no tag either.
  if ! printf '%s\n' "$out" | grep -q '^SUBSYSTEM='; then
    echo "FAILED: $1 ($2:$3 $4): udev did not see the simulated device"
    failed=1
    return
  fi
  got=$(printf '%s\n' "$out" | sed -n 's/^TAGS=//p')
  case "$got" in *:uaccess:*) has=uaccess ;; *) has=none ;; esac
  if [ "$has" = "$5" ]; then
    echo "ok: $1 ($2:$3 $4): $has"
  else
    echo "FAILED: $1 ($2:$3 $4): expected $5, udev tagged '$got'"
    failed=1
  fi
}
check "the unit's hidraw node" 1209 7447 /sys/class/hidraw/hidraw0 uaccess
check "the unit's raw USB node" 1209 7447 /sys/bus/usb/devices/1-1 none
check "another product of the vendor" 1209 7448 /sys/class/hidraw/hidraw0 none
check "another vendor's product of that number" 1208 7447 /sys/class/hidraw/hidraw0 none
exit $failed
